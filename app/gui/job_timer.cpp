// The shrink job in the window: armed 1.5 s after the last change, run on this thread
// with the window kept usable by processing events after every row, aborted by any
// change, and its progress shown in the status bar.

#include <QApplication>
#include <QCheckBox>
#include <QTabWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>


#include "app/gui/main_form.h"
#include "app/gui/status_bar_panel.h"
#include "app/shrink/palette_choices.h"
#include "pgraphic/qt/worker_handover.h"

namespace kv {

namespace {

// Wait after the last change before a job starts.
constexpr int JobDelayMs = 1500;
// Retry delay when the timer fires while a job is still running.
constexpr int JobRetryMs = 100;
// Least time between two redraws of the progress bar's text.
constexpr std::uint64_t BarUpdateMs = 20;

// Clears a flag however the scope ends.
class TFlagScope {
public:
  // Sets the flag at once and clears it in the destructor, so an early return or an exception
  // cannot leave it set.
  explicit TFlagScope(bool& Flag) : FFlag(Flag) { FFlag = true; }
  ~TFlagScope() { FFlag = false; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

private:
  bool& FFlag;
};

}  // namespace

// Each change restarts the delay, so a burst of changes gives one job 1.5 s after the last change.
// A running job is told to abort, and saving stays off until a new result is ready.
void TKVMainForm::ArmJob() {
  StopJobTimer();
  SetStatus(TJobStatus::Waiting);
  FThreadStartTimer.start(JobDelayMs);
  ResultSaveToFileAsBitBtn->setEnabled(false);
  ResultSaveToClipboardBitBtn->setEnabled(false);
}

void TKVMainForm::StopJobTimer() {
  FThreadStartTimer.stop();
  if (FJobRunning) FAbortRequested = true;
}

// The abort flag is read before events are processed, so a change made during processEvents is
// seen at the next call.
void TKVMainForm::JobProgress(pg::TObject*, int Step, int Max, bool& Abort) {
  SetStatus(TJobStatus::Busy, Step, Max);
  Abort = FAbortRequested;
  QApplication::processEvents();
}

void TKVMainForm::ThreadStartTimerTimer() {
  FThreadStartTimer.stop();
  if (FJobRunning) {
    // Fired from the event processing of the running job: try again shortly.
    FThreadStartTimer.start(JobRetryMs);
    return;
  }
  // Width and height are 0 when no source is loaded; that case returns below, after the memory
  // check.
  const pg::TPixelGraphic* Source = FSourcePGImage->PixelGraphicNoWait();
  const int SW = Source ? Source->GetWidth() : 0, SH = Source ? Source->GetHeight() : 0;
  const int RW = EditPixels(*ResultWidthPixelsEdit), RH = EditPixels(*ResultHeightPixelsEdit);
  const std::int64_t Estimate = ShrinkMemoryEstimate(SW, SH, RW, RH);
  // MemWarning is in megabytes: with 100 the question comes from 104857600 bytes on, and answering
  // no ends the job before it starts.
  if (Estimate >= static_cast<std::int64_t>(FSettings.MemWarning) * 1048576 &&
      !FAsk.YesNo(QString::fromStdString(ShrinkMemoryWarningText(Estimate, German()))))
    return;

  // FJobRunning stays set until this function returns, so a timer firing from the processed events
  // retries instead of starting a second job.
  const TFlagScope Running(FJobRunning);
  if (SW <= 0 || SH <= 0) return;
  ReadPaletteChoice();
  // Cleared only after the question, so abort requests made before this point are dropped.
  FAbortRequested = false;
  // The job works on a copy: the source may be replaced while events are processed.
  pg::TPixelGraphic Copy;
  Copy.Assign(Source);

  TShrinkParams Params;
  Params.Width = RW;
  Params.Height = RH;
  Params.MinimizeInterference = InterferenceCB->isChecked();
  Params.StretchMode = static_cast<pg::TStretchMode>(FSettings.StretchMode);
  Params.Sharpen = FSettings.Sharpen;
  Params.DoBorder = FSettings.DoBorder;
  Params.BorderEllipse = FSettings.BorderEllipse;
  Params.BorderWidth = FSettings.BorderWidth;
  Params.BorderColor = FSettings.BorderColor;
  Params.Selection = FSettings.Selection;
  Params.OptimizedPaletteSize = FSettings.OptimizedPaletteSize;
  Params.OptimizedPaletteIncludeSys = FSettings.OptimizedPaletteIncludeSys;
  Params.Dithering = FSettings.Dithering;
  Params.RGBWeighting = FSettings.RGBWeighting;
  Params.FastUnknownPalette = FSettings.FastUnknownPalette;
  if (const pg::TPixelGraphic* Palette = FSettings.IndividualPalette.get())
    Params.IndividualPalette.assign(Palette->GetPaletteData(), Palette->GetPaletteData() + Palette->PaletteCount());

  TShrinkObserver Observer;
  Observer.OnStep = [this](TShrinkStep Step) { FJobStepName = QString::fromUtf8(ShrinkStepName(Step, German())); };
  Observer.OnProgress = [this](pg::TObject* Sender, int Step, int Max, bool& Abort) {
    JobProgress(Sender, Step, Max, Abort);
  };

  TShrinkResult Result;
  try {
    Result = RunShrinkJob(Copy, Params, Observer);
  } catch (...) {
    SetStatus(TJobStatus::Waiting);
    throw;
  }
  // A change during the run throws the result away; ArmJob has already restarted the timer for the
  // next run.
  if (FAbortRequested || Result.Aborted || !Result.Image) {
    SetStatus(TJobStatus::Waiting);
    return;
  }
  Result.Image->SetOnProgress(nullptr);
  FResultPGImage->TakePixelGraphic(std::move(Result.Image));
  SetStatus(TJobStatus::Ready);
  FResultPGImage->GetPalette();
  const pg::TPixelGraphic* Shown = FResultPGImage->PixelGraphicNoWait();
  if (Shown && Shown->GetWidth() > 0 && Shown->GetHeight() > 0) SetResultCommandsEnabled(true);
  // Only percentages the settings store takes back: a 0 kept would end the next load.
  if (const auto V = EditNumber(*ResultWidthPercentEdit); V && *V > 0) FSettings.WidthPercent = *V;
  if (const auto V = EditNumber(*ResultHeightPercentEdit); V && *V > 0) FSettings.HeightPercent = *V;
}

void TKVMainForm::SetStatus(TJobStatus Kind, int Step, int Max) {
  auto Panel = [this](int i) { return FStatusPanels[static_cast<std::size_t>(i)]; };
  if (Kind == TJobStatus::Busy) {
    Panel(0)->setText(German() ? QStringLiteral("BESCHÄFTIGT") : QStringLiteral("BUSY"));
    // The product is computed in 64 bits: Step 37 of Max 200 gives 3700 / 200 = 18 %, and a Max of
    // 0 divides by 1.
    const int Percent = static_cast<int>(static_cast<std::int64_t>(Step) * 100 / (Max == 0 ? 1 : Max));
    Panel(1)->setText(QString::number(Percent) + "%");
    const QString Bar = QString::number(Percent);
    const std::uint64_t Now = pg::SteadyMilliseconds();
    // The bar text is redrawn at most every 20 ms and only when it differs, but 100 % is always
    // shown.
    if (Percent == 100 || (Now - FLastBarUpdate > BarUpdateMs && Panel(2)->text() != Bar)) {
      Panel(2)->setText(Bar);
      FLastBarUpdate = Now;
    }
    Panel(3)->setText(FJobStepName);
    return;
  }
  const char* Words[][2] = {{"READY", "FERTIG"}, {"BUSY", "BESCHÄFTIGT"}, {"ABORTED", "ABGEBROCHEN"}, {"WAITING", "WARTE"}};
  // Indexes the rows by the value of Kind, and the columns by language: 0 for English, 1 for
  // German.
  Panel(0)->setText(QString::fromUtf8(Words[static_cast<int>(Kind)][German() ? 1 : 0]));
  // Clearing the percent panel lets ShowQualityHint write into panel 3.
  for (int i = 1; i < 4; ++i) Panel(i)->clear();
  ShowQualityHint();
}

void TKVMainForm::ShowQualityHint() {
  // The percent panel holds text only while a job runs, and then panel 3 shows the step name.
  if (!FStatusPanels[1]->text().isEmpty()) return;
  const pg::TPGImage* Viewer = PageControl->currentWidget() == SourceTabSheet ? FSourcePGImage : FResultPGImage;
  const pg::TPixelGraphic* Image = Viewer->PixelGraphicNoWait();
  // The hint shows when the image's colour class is above the screen's, for example a true-colour
  // result on a screen with a lower class.
  const bool Better = Image && Image->GetBitCountNum() > FSettings.ScreenColorClass && Image->GetWidth() > 0 &&
                      Image->GetHeight() > 0;
  FStatusPanels[3]->setText(!Better ? QString()
                            : German() ? QStringLiteral("Bildqualität ist besser als angezeigt!")
                                       : QStringLiteral("Quality of picture is better than displayed!"));
}

}  // namespace kv
