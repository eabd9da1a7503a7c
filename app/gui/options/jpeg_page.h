#pragma once
// The JPEG page: DCT methods for writing and reading, quality and progressive writing,
// and the test of these choices on the result image. The test runs on a worker: the
// dialog stays usable meanwhile, shows what the test does, and ignores further clicks
// on the test button until the result is shown.

#include <QFutureWatcher>

#include <array>
#include <functional>
#include <memory>

#include "app/gui/options/jpeg_test.h"
#include "app/gui/options/options_page.h"

class QPushButton;

namespace pg {
class TPixelGraphic;
}

namespace kv {

class TKVJPEGPreviewForm;
class TJPEGSettingsGuard;

class TKVJPEGPage : public TKVOptionsPage {
  Q_OBJECT

public:
  // Shows the finished preview form.
  using TShowPreview = std::function<void(TKVJPEGPreviewForm& Form)>;
  // Reports a failed test.
  using TShowError = std::function<void(const QString& Message)>;
  // Called on the worker before the test file is written.
  using TWorkerGate = std::function<void()>;

  // ResultImage is what the test writes: null or empty disables the test.
  explicit TKVJPEGPage(const pg::TPixelGraphic* ResultImage);
  ~TKVJPEGPage() override;

  void TransferIn(const TKVSettings& Settings) override;
  void TransferOut(TKVSettings& Settings) const override;
  TKVFieldCheck Check() const override { return CheckOf(FQualityEdit); }
  void ShowChecks(bool AllNumbers) override;

  void SetShowPreview(TShowPreview Value) { FShowPreview = std::move(Value); }
  void SetShowError(TShowError Value) { FShowError = std::move(Value); }
  void SetWorkerGate(TWorkerGate Value) { FWorkerGate = std::move(Value); }

  // The test button: starts the test with the page's choices, unless one runs.
  void TestClick();
  bool TestRunning() const { return FSettingsDuringTest != nullptr; }
  // Waits for a running test and drops its result; the library's settings are back then.
  void AbandonTest();

signals:
  // A test ended: its preview was shown or its failure reported.
  void TestFinished();

protected:
  void RetranslateUi() override;

private:
  // A panel with a heading over the fast, precise and float buttons named Names.
  QFrame* AddMethodPanel(const char* PanelName, QLabel*& Heading, const char* HeadingName, QButtonGroup* Group,
                         const std::array<const char*, 3>& Names);
  bool HasTestImage() const;
  void UpdateTestButton();
  void ShowAction(const QString& Text);
  void EndTest();
  void TestDone();
  void ShowPreview(TKVJPEGTestResult& Result);

  const pg::TPixelGraphic* FResultImage;
  QLabel* FWriteLabel;
  QLabel* FReadLabel;
  QLabel* FQualityLabel;
  QLineEdit* FQualityEdit;
  QCheckBox* FProgressive;
  QPushButton* FTestButton;
  QLabel* FActionLabel;
  // Method codes as ids: 0 slow (precise) integer, 1 fast integer, 2 floating point.
  QButtonGroup* FWriteMethodGroup;
  QButtonGroup* FReadMethodGroup;
  bool FAllNumbers = true;

  TShowPreview FShowPreview;
  TShowError FShowError;
  TWorkerGate FWorkerGate;
  QFutureWatcher<TKVJPEGTestResult> FWatcher;
  // The library's JPEG settings while a test runs with the page's choices.
  std::unique_ptr<TJPEGSettingsGuard> FSettingsDuringTest;
};

}  // namespace kv
