/*
 * Builds the JPEG options page and runs its test, which writes and reads the result image with the
 * page's choices on a worker thread. TestClick copies the image, saves the library's four global
 * JPEG settings in a guard, sets them to the page's choices and starts RunJPEGTest through
 * QtConcurrent. The watcher's finished signal leads to TestDone, which drops the guard to restore
 * the globals and then shows the preview or the error. The guard's presence marks a running test,
 * so clicks during one do nothing, and the destructor waits for a running worker before the
 * globals are restored.
 */
#include "app/gui/options/jpeg_page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <array>
#include <cstdint>

#include "app/gui/jpeg_preview_form.h"
#include "pgraphic/pixel_graphic.h"
#include "pgraphic/qt/pg_image.h"
#include "pgraphic/settings.h"

namespace kv {

// Keeps the library's four JPEG settings and puts them back when it goes.
class TJPEGSettingsGuard {
public:
  TJPEGSettingsGuard() = default;
  // The destructor writes back the values the members took when the guard was built.
  ~TJPEGSettingsGuard() {
    pg::JPEGCompMethod = FCompMethod;
    pg::JPEGCompQuality = FCompQuality;
    pg::JPEGCompProgressive = FCompProgressive;
    pg::JPEGDecompMethod = FDecompMethod;
  }
  TJPEGSettingsGuard(const TJPEGSettingsGuard&) = delete;
  TJPEGSettingsGuard& operator=(const TJPEGSettingsGuard&) = delete;

private:
  // These default initialisers run when the guard is constructed, so they capture the globals as
  // they were just before the test changed them.
  const std::uint8_t FCompMethod = pg::JPEGCompMethod;
  const std::uint8_t FCompQuality = pg::JPEGCompQuality;
  const bool FCompProgressive = pg::JPEGCompProgressive;
  const std::uint8_t FDecompMethod = pg::JPEGDecompMethod;
};

TKVJPEGPage::TKVJPEGPage(const pg::TPixelGraphic* ResultImage)
    : TKVOptionsPage("JPEGTabSheet"),
      FResultImage(ResultImage),
      FWriteMethodGroup(new QButtonGroup(this)),
      FReadMethodGroup(new QButtonGroup(this)) {
  QFrame* WritePanel = AddMethodPanel("JPEGWPanel", FWriteLabel, "JPEGWLabel", FWriteMethodGroup,
                                      {"JPEGWIntFastRB", "JPEGWIntPreciseRB", "JPEGWFloatRB"});
  FQualityLabel = NewLabel(WritePanel, "JPEGWQualityLabel");
  FQualityEdit = AddIntegerEdit(WritePanel, "JPEGWQualityEdit", 4, 0, 100);
  // Stands until TransferIn replaces it with the library's quality.
  FQualityEdit->setText(QStringLiteral("80"));
  FProgressive = NewCheckBox(WritePanel, "JPEGWProgressiveCB");
  // Set once here rather than in RetranslateUi, so this text is the same in every language.
  FProgressive->setText(QStringLiteral("Progressive"));
  auto* QualityRow = new QHBoxLayout;
  QualityRow->addWidget(FQualityLabel);
  QualityRow->addWidget(FQualityEdit);
  QualityRow->addStretch(1);
  // The cast holds because AddMethodPanel gave the panel a QVBoxLayout.
  auto* WLayout = static_cast<QVBoxLayout*>(WritePanel->layout());
  WLayout->addLayout(QualityRow);
  WLayout->addWidget(FProgressive);
  WLayout->addStretch(1);

  QFrame* ReadPanel = AddMethodPanel("JPEGRPanel", FReadLabel, "JPEGRLabel", FReadMethodGroup,
                                     {"JPEGRIntFastRB", "JPEGRIntPreciseRB", "JPEGRFloatRB"});
  static_cast<QVBoxLayout*>(ReadPanel->layout())->addStretch(1);

  FTestButton = new QPushButton(this);
  FTestButton->setObjectName(QStringLiteral("JPEGPrevButton"));
  connect(FTestButton, &QPushButton::clicked, this, [this] { TestClick(); });
  FActionLabel = NewLabel(this, "JPEGPrevActionLabel");
  connect(&FWatcher, &QFutureWatcher<TKVJPEGTestResult>::finished, this, [this] { TestDone(); });

  auto* Panels = new QHBoxLayout;
  Panels->addWidget(WritePanel, 1);
  Panels->addWidget(ReadPanel, 1);
  auto* TestRow = new QHBoxLayout;
  TestRow->addWidget(FTestButton);
  TestRow->addWidget(FActionLabel, 1);
  auto* Layout = new QVBoxLayout(this);
  Layout->addLayout(Panels);
  Layout->addLayout(TestRow);
  Layout->addStretch(1);
}

// Waiting here means no worker outlives the page and the library's settings are restored before
// the page goes.
TKVJPEGPage::~TKVJPEGPage() { AbandonTest(); }

QFrame* TKVJPEGPage::AddMethodPanel(const char* PanelName, QLabel*& Heading, const char* HeadingName,
                                    QButtonGroup* Group, const std::array<const char*, 3>& Names) {
  QFrame* Panel = NewPanel(this, PanelName);
  Heading = NewLabel(Panel, HeadingName);
  auto* Layout = new QVBoxLayout(Panel);
  Layout->addWidget(Heading);
  // Fast, precise, float, each with its method code as id.
  const int Ids[3] = {1, 0, 2};
  // RetranslateUi finds the buttons through these ids, so the two places must agree.
  for (int i = 0; i < 3; ++i) Layout->addWidget(AddRadio(Panel, Names[i], Group, Ids[i]));
  return Panel;
}

void TKVJPEGPage::TransferIn(const TKVSettings&) {
  CheckId(FWriteMethodGroup, pg::JPEGCompMethod);
  FQualityEdit->setText(QString::number(pg::JPEGCompQuality));
  FProgressive->setChecked(pg::JPEGCompProgressive);
  CheckId(FReadMethodGroup, pg::JPEGDecompMethod);
}

void TKVJPEGPage::TransferOut(TKVSettings&) const {
  pg::JPEGCompMethod = static_cast<std::uint8_t>(CheckedId(FWriteMethodGroup, pg::JPEGCompMethod));
  TakeInteger(FQualityEdit, pg::JPEGCompQuality);
  pg::JPEGCompProgressive = FProgressive->isChecked();
  pg::JPEGDecompMethod = static_cast<std::uint8_t>(CheckedId(FReadMethodGroup, pg::JPEGDecompMethod));
}

void TKVJPEGPage::ShowChecks(bool AllNumbers) {
  FAllNumbers = AllNumbers;
  UpdateTestButton();
}

bool TKVJPEGPage::HasTestImage() const {
  // A null pointer, an empty graphic or a zero width or height each leave no image to test.
  return FResultImage && !FResultImage->GetEmpty() && FResultImage->GetWidth() > 0 && FResultImage->GetHeight() > 0;
}

void TKVJPEGPage::UpdateTestButton() {
  // The button needs all numbers valid as last reported through ShowChecks, a valid quality field
  // on this page, and an image to test.
  FTestButton->setEnabled(FAllNumbers && Check() == TKVFieldCheck::Valid && HasTestImage());
}

void TKVJPEGPage::ShowAction(const QString& Text) {
  FActionLabel->setText(Text);
  // Painted at once, so that each step shows even when the next follows quickly.
  FActionLabel->repaint();
}

void TKVJPEGPage::RetranslateUi() {
  SetTitle(QT_TR_NOOP("JPEG file format"));
  FWriteLabel->setText(Text(QT_TR_NOOP("Write")));
  FReadLabel->setText(Text(QT_TR_NOOP("Read")));
  for (QButtonGroup* Group : {FWriteMethodGroup, FReadMethodGroup}) {
    Group->button(1)->setText(Text(QT_TR_NOOP("Integer, fast")));
    Group->button(0)->setText(Text(QT_TR_NOOP("Integer, precise")));
    Group->button(2)->setText(Text(QT_TR_NOOP("Float")));
  }
  FQualityLabel->setText(Text(QT_TR_NOOP("Quality (0...100)")));
  FTestButton->setText(Text(QT_TR_NOOP("Test...")));
}

// ---- the test -----------------------------------------------------------------------

void TKVJPEGPage::TestClick() {
  const auto Quality = IntegerValueOf(FQualityEdit);
  // A second click while a test runs, a quality that yields no integer, or no image makes the
  // click do nothing.
  if (TestRunning() || !Quality || !HasTestImage()) return;

  // The worker gets its own copy, so it never reads FResultImage while the test runs.
  auto Copy = std::make_shared<pg::TPixelGraphic>();
  Copy->Assign(FResultImage);
  // The worker reads the library's settings: they hold the page's choices until the
  // test has ended, on this thread.
  FSettingsDuringTest = std::make_unique<TJPEGSettingsGuard>();
  pg::JPEGCompMethod = static_cast<std::uint8_t>(CheckedId(FWriteMethodGroup, pg::JPEGCompMethod));
  pg::JPEGCompQuality = static_cast<std::uint8_t>(*Quality);
  pg::JPEGCompProgressive = FProgressive->isChecked();
  pg::JPEGDecompMethod = static_cast<std::uint8_t>(CheckedId(FReadMethodGroup, pg::JPEGDecompMethod));

  window()->setCursor(Qt::BusyCursor);
  ShowAction(Text(QT_TR_NOOP("Writing test-file!")));
  // Translated here, so the worker only forwards a ready string.
  const QString Reading = Text(QT_TR_NOOP("Reading test-file!"));
  // The step is shown on this thread; a page that is gone by then drops it.
  auto OnReading = [this, Reading] {
    // The TestRunning check also drops a step that arrives after TestDone or AbandonTest ended the
    // test, so the cleared label is not filled again.
    QMetaObject::invokeMethod(this, [this, Reading] { if (TestRunning()) ShowAction(Reading); }, Qt::QueuedConnection);
  };
  // FWorkerGate is copied into the task, so setting a new gate later does not touch a running
  // test; an empty gate is skipped.
  FWatcher.setFuture(QtConcurrent::run([Copy, OnReading, Gate = FWorkerGate] {
    if (Gate) Gate();
    return RunJPEGTest(Copy, OnReading);
  }));
}

void TKVJPEGPage::EndTest() {
  // Dropping the guard restores the library's settings; both callers reach this only after the
  // worker has returned.
  FSettingsDuringTest.reset();
  FActionLabel->clear();
  window()->unsetCursor();
}

void TKVJPEGPage::AbandonTest() {
  if (!TestRunning()) return;
  // Blocks this thread until the worker returns, so the settings are not restored while it still
  // reads them.
  FWatcher.waitForFinished();
  EndTest();
}

void TKVJPEGPage::TestDone() {
  // A test abandoned after its worker ended still reports: there is nothing left to do.
  if (!TestRunning()) return;
  TKVJPEGTestResult Result = FWatcher.future().takeResult();
  // The test ends before the preview or error is shown, so the cursor is normal and the library's
  // settings are back while either is open.
  EndTest();
  if (Result.Error.isEmpty())
    ShowPreview(Result);
  else
    FShowError(Result.Error);
  // Emitted only after the preview or error handler has returned.
  emit TestFinished();
}

void TKVJPEGPage::ShowPreview(TKVJPEGTestResult& Result) {
  // The form lives on the stack: FShowPreview must finish with it before this method returns.
  TKVJPEGPreviewForm Preview(window());
  Preview.setWindowTitle(Text(QT_TR_NOOP("Test of JPEG-settings")));
  const QString Seconds = Text(QT_TR_NOOP(" sec."));
  Preview.WTimeLabel->setText(Text(QT_TR_NOOP("Write: ")) + SecondsText(Result.WriteTime) + Seconds);
  Preview.RTimeLabel->setText(Text(QT_TR_NOOP("Read: ")) + SecondsText(Result.ReadTime) + Seconds);
  Preview.FSizeLabel->setText(Text(QT_TR_NOOP("File-size: ")) + KilobytesText(Result.FileSize) +
                              QStringLiteral(" KB."));
  // The image is moved out of Result, which is why Result is passed by non-const reference.
  Preview.SetImage(std::move(Result.Image), Result.FileName);
  FShowPreview(Preview);
}

}  // namespace kv
