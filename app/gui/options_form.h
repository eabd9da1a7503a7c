#pragma once
// TKVOptionsForm: the options dialog. It edits the settings the main window has no
// controls for, in memory: the caller transfers them in, runs the dialog and transfers
// them out when the user confirms with OK:
//
//   TKVOptionsForm Form(Parent, ResultImage);
//   Form.TransferIn(Settings);
//   if (Form.exec() == QDialog::Accepted) Form.TransferOut(Settings);
//
// Each page of the dialog is a class of its own (app/gui/options/) that builds its
// controls and edits its settings; the dialog holds the pages, OK and Cancel. The fields
// are checked while the user types; OK stays disabled while any of them is invalid. The
// JPEG page tests the chosen JPEG settings on the result image on a worker thread.

#include <QColor>
#include <QDialog>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/gui/language.h"

class QColorDialog;
class QPushButton;
class QTabWidget;
class QTranslator;

namespace pg {
class TPixelGraphic;
}

namespace kv {

struct TKVSettings;
class TKVJPEGPreviewForm;
class TKVOptionsPage;
class TKVLanguagePage;
class TKVFramePage;
class TKVJPEGPage;

class TKVOptionsForm : public QDialog {
  Q_OBJECT

public:
  // Shows the finished preview form; by default modally (exec).
  using TShowPreview = std::function<void(TKVJPEGPreviewForm& Form)>;
  // Asks for a colour starting from Initial; no value when the user cancels. By default
  // the dialog's colour dialog, modally.
  using TChooseColor = std::function<std::optional<QColor>(const QColor& Initial)>;
  // Reports a failed JPEG test; by default in a message box.
  using TShowError = std::function<void(const QString& Message)>;
  // Called on the JPEG test's worker before it writes; tests hold the worker there.
  using TWorkerGate = std::function<void()>;

  // ResultImage is the image the JPEG test writes: null or empty disables the test. It
  // is only read, and must stay alive and unchanged while the dialog exists.
  TKVOptionsForm(QWidget* Parent, const pg::TPixelGraphic* ResultImage);
  ~TKVOptionsForm() override;

  // Fills the controls from the application settings and the library-wide ones, and
  // captions the dialog in the language of Settings.
  void TransferIn(const TKVSettings& Settings);
  // Writes the controls back. A field whose text is not valid leaves its setting as it
  // was (OK is disabled then anyway); an unchanged gamma text keeps the exact value.
  void TransferOut(TKVSettings& Settings) const;

  // Captions every control: German for LanguageGerman, English for any other value.
  void ApplyLanguage(int Language);
  int CaptionLanguage() const { return FLanguage; }
  // Enables OK and the test button and shows the system-colour check box as the texts
  // of the edits allow.
  void ValidateInputs();

  void SetShowPreview(TShowPreview Value);
  void SetChooseColor(TChooseColor Value);
  void SetShowError(TShowError Value);
  void SetJPEGTestGate(TWorkerGate Value);

  // The colour button and the JPEG test button, as the user would click them. The test
  // runs on a worker; JPEGTestFinished tells when its result or failure was shown.
  void FrameChooseColorBtnClick();
  void JPEGPrevButtonClick();
  bool JPEGTestRunning() const;

  // Closing waits for a running JPEG test and drops its result.
  void done(int Result) override;

signals:
  void JPEGTestFinished();

protected:
  // Every showing starts on the language page with fresh checks.
  void showEvent(QShowEvent* Event) override;
  // A new program language recaptions the dialog in the language chosen in it.
  void changeEvent(QEvent* Event) override;

private:
  template <typename TPage, typename... TArgs>
  TPage* AddPage(TArgs&&... Args);
  void CreateButtons();
  void CreateColorDialog();

  int FLanguage = LanguageEnglish;
  // The dialog's captions in FLanguage; null for English.
  std::unique_ptr<QTranslator> FTranslator;

  QTabWidget* FPageControl;
  std::vector<TKVOptionsPage*> FPages;  // owned by FPageControl
  TKVLanguagePage* FLanguagePage = nullptr;
  TKVFramePage* FFramePage = nullptr;
  TKVJPEGPage* FJPEGPage = nullptr;
  QPushButton* FOKButton = nullptr;
  QPushButton* FCancelButton = nullptr;
  QColorDialog* FColorDialog = nullptr;
};

}  // namespace kv
