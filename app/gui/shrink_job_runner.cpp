/*
 * Runs the shrink job on a pool thread after a delay and reports its status. Arm restarts a
 * single-shot timer. TimerFired then takes the input from the Input callback, asks Confirm when
 * the memory estimate reaches the warning limit, and starts the work. If a run is still going, it
 * marks a restart for when that run ends. Progress leaves the worker as queued signals tagged with
 * a run number, and RunEnded, on this object's thread, publishes the image or the error. Halting
 * sets the run's shared abort flag, which the worker polls.
 */
#include "app/gui/shrink_job_runner.h"

#include <QLocale>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <exception>
#include <limits>

#include "pgraphic/qt/millisecond_clock.h"

namespace kv {

namespace {

// The status bar is redrawn at most this often while a step runs.
constexpr std::uint64_t ProgressIntervalMs = 20;

// The product is taken in 64 bits so Step * 100 cannot overflow, and a Max of 0 counts as 1:
// Percent(1, 3) gives 33.
int Percent(int Step, int Max) { return static_cast<int>(static_cast<std::int64_t>(Step) * 100 / (Max == 0 ? 1 : Max)); }

}  // namespace

TKVShrinkJobRunner::TKVShrinkJobRunner(QObject* Parent) : QObject(Parent) {
  FTimer.setSingleShot(true);
  connect(&FTimer, &QTimer::timeout, this, &TKVShrinkJobRunner::TimerFired);
  connect(&FWatcher, &QFutureWatcherBase::finished, this, &TKVShrinkJobRunner::RunEnded);
  // progressed is emitted on the worker thread; queuing runs ShowProgress in this object's event
  // loop.
  connect(this, &TKVShrinkJobRunner::progressed, this, &TKVShrinkJobRunner::ShowProgress, Qt::QueuedConnection);
}

// The worker's lambda captures this, so it must finish before the object goes away.
TKVShrinkJobRunner::~TKVShrinkJobRunner() { Shutdown(); }

QString TKVShrinkJobRunner::StepName(TShrinkStep Step) {
  switch (Step) {
    case TShrinkStep::Stretch: return tr("Stretching");
    case TShrinkStep::Sharpen: return tr("Sharpening");
    case TShrinkStep::Border: return tr("Border");
    case TShrinkStep::OptimizedPalette: return tr("Create optimized palette");
    case TShrinkStep::Mapping: return tr("Map to palette");
  }
  return {};
}

// Rounds up to whole megabytes, or whole gigabytes from 10 GB on: one byte gives "1 MB", and 10 GB
// plus one byte gives "11 GB".
QString MemoryText(std::int64_t Bytes) {
  constexpr std::int64_t MB = std::int64_t{1} << 20, GB = std::int64_t{1} << 30;
  const QLocale Locale;
  if (Bytes >= 10 * GB) return TKVShrinkJobRunner::tr("%1 GB").arg(Locale.toString((Bytes + GB - 1) / GB));
  return TKVShrinkJobRunner::tr("%1 MB").arg(Locale.toString((std::max<std::int64_t>(Bytes, 0) + MB - 1) / MB));
}

QString TKVShrinkJobRunner::MemoryWarningText(std::int64_t Bytes) {
  return tr("The estimated memory consumption for this calculation is %1. It can take some time to allocate "
            "large amounts of memory. Memory allocations can also fail. \r\rContinue anyway?\r\r(You can set the "
            "limit for this warning in the options dialog.)")
      .arg(MemoryText(Bytes));
}

QString TKVShrinkJobRunner::SizeRefusal(int SourceWidth, int SourceHeight, int Width, int Height,
                                        std::int64_t MachineBytes) {
  const QLocale Locale;
  if (Width <= 0 || Height <= 0)
    return tr("The result would be %1 × %2 pixels.")
        .arg(Locale.toString(std::max(Width, 0)), Locale.toString(std::max(Height, 0)));
  // Every step works on a true-colour image of the result's size; the library keeps an
  // image's pixels in one block whose size fits 32 bits.
  const std::int64_t Stride = (std::int64_t{24} * Width + 31) / 32 * 4;
  // Rows are padded to multiples of 4 bytes: a width of 3 gives (72 + 31) / 32 * 4 = 12 bytes.
  const std::int64_t Image = Stride * Height;
  constexpr std::int64_t MaxImage = std::numeric_limits<std::int32_t>::max();
  // Short enough for the status bar: the size asked for is in the edits above it.
  if (Image > MaxImage)
    return tr("The result would need %1; a picture can hold %2.").arg(MemoryText(Image), MemoryText(MaxImage));
  const std::int64_t Estimate = ShrinkMemoryEstimate(SourceWidth, SourceHeight, Width, Height);
  if (MachineBytes > 0 && Estimate > MachineBytes)
    return tr("The result would need %1; this computer has %2.").arg(MemoryText(Estimate), MemoryText(MachineBytes));
  return {};
}

void TKVShrinkJobRunner::Arm() {
  Halt();
  FDeclined = false;
  emit statusChanged(TJobStatus::Waiting, 0, {});
  FTimer.start(FDelayMs);
}

void TKVShrinkJobRunner::Stop() {
  // Waiting is emitted only when something was pending before the halt.
  const bool WasPending = Pending();
  Halt();
  if (WasPending) emit statusChanged(TJobStatus::Waiting, 0, {});
}

void TKVShrinkJobRunner::Halt() {
  FTimer.stop();
  FStartWhenEnded = false;
  // FAbort stays null until the first run starts.
  if (FAbort) FAbort->store(true);
}

void TKVShrinkJobRunner::Shutdown() {
  Halt();
  FWatcher.waitForFinished();
}

void TKVShrinkJobRunner::TimerFired() {
  if (Running()) {
    // The stopped run ends after its current row.
    FStartWhenEnded = true;
    return;
  }
  // Without an Input callback the input has no source, so nothing starts.
  const TKVJobInput In = Input ? Input() : TKVJobInput{};
  const pg::TPixelGraphic* Source = In.Source.get();
  const int SW = Source ? Source->GetWidth() : 0, SH = Source ? Source->GetHeight() : 0;
  const int RW = In.Params.Shrink.Width, RH = In.Params.Shrink.Height;
  const std::int64_t Estimate = ShrinkMemoryEstimate(SW, SH, RW, RH);
  if (Estimate >= In.MemoryWarningBytes && !Confirmed(In)) {
    // A missing Confirm callback counts as a no.
    const bool Yes = Confirm && Confirm(MemoryWarningText(Estimate));
    // A change while the question was open armed the job anew.
    if (FTimer.isActive()) return;
    if (!Yes) {
      FDeclined = true;
      emit statusChanged(TJobStatus::Aborted, 0, {});
      return;
    }
    // The confirmation covers this source and size, so it is not asked for again; lock() shows a
    // weak reference that does not keep the source alive.
    FConfirmedSource = In.Source;
    FConfirmedWidth = RW;
    FConfirmedHeight = RH;
  }
  if (SW <= 0 || SH <= 0 || FTimer.isActive()) return;
  Start(In);
}

bool TKVShrinkJobRunner::Confirmed(const TKVJobInput& In) const {
  return In.Source && FConfirmedSource.lock() == In.Source && FConfirmedWidth == In.Params.Shrink.Width &&
         FConfirmedHeight == In.Params.Shrink.Height;
}

void TKVShrinkJobRunner::Start(const TKVJobInput& In) {
  // Each run gets its own flag, so halting a later run leaves the worker's copy of an earlier one
  // untouched.
  FAbort = std::make_shared<std::atomic_bool>(false);
  FRunParams = In.Params;
  // The number lets ShowProgress drop reports from earlier runs.
  const int Run = ++FRun;
  TShrinkParams Params = In.Params.Shrink;
  // The steps whose rows are independent use every core; the result is the same.
  Params.Threads = std::max(1, QThread::idealThreadCount());
  auto Work = [this, Source = In.Source, Params, Abort = FAbort, Run]() {
    auto Outcome = std::make_shared<TOutcome>();
    int Step = 0, Shown = -1;
    std::uint64_t ShownAt = 0;
    TShrinkObserver Observer;
    Observer.OnStep = [&](TShrinkStep S) {
      Step = static_cast<int>(S);
      Shown = 0;
      ShownAt = pg::SteadyMilliseconds();
      emit progressed(Run, Step, 0);
    };
    Observer.OnProgress = [&](pg::TObject*, int Done, int Max, bool& AbortNow) {
      const int P = Percent(Done, Max);
      const std::uint64_t Now = pg::SteadyMilliseconds();
      // A new percentage is sent only at 100 or once 20 ms have passed since the last report, so a
      // change 5 ms after a report is skipped.
      if (P != Shown && (P == 100 || Now - ShownAt >= ProgressIntervalMs)) {
        Shown = P;
        ShownAt = Now;
        emit progressed(Run, Step, P);
      }
      // The abort flag is read at every progress report, which is where the job can stop.
      AbortNow = Abort->load();
    };
    try {
      TShrinkResult Result = RunShrinkJob(*Source, Params, Observer);
      // The image is kept only if neither the job nor the runner aborted; its progress handler is
      // cleared because the observer's captures end with Work.
      if (Result.Image && !Result.Aborted && !Abort->load()) {
        Result.Image->SetOnProgress(nullptr);
        Outcome->Image = std::move(Result.Image);
      }
    } catch (const std::exception& E) {
      // The error travels in the outcome to RunEnded rather than escaping the pool thread.
      Outcome->Error = QString::fromUtf8(E.what());
    }
    return Outcome;
  };
  FWatcher.setFuture(QtConcurrent::run(std::move(Work)));
}

void TKVShrinkJobRunner::ShowProgress(int Run, int Step, int Percent) {
  // Reports of a stopped run arrive late; the status already says waiting.
  if (Run != FRun || !FAbort || FAbort->load()) return;
  emit statusChanged(TJobStatus::Busy, Percent, StepName(static_cast<TShrinkStep>(Step)));
}

void TKVShrinkJobRunner::RunEnded() {
  const std::shared_ptr<TOutcome> Outcome = FWatcher.result();
  // Stopped is read before the store, so it tells a halted run from a finished one.
  const bool Stopped = FAbort->load();
  FAbort->store(true);  // late progress reports of this run are dropped
  if (!Outcome->Error.isEmpty()) {
    emit statusChanged(TJobStatus::Waiting, 0, {});
    emit failed(Outcome->Error);
  } else if (Stopped || !Outcome->Image) {
    // An aborted or superseded run: the old result stays, and whoever stopped it has
    // said what comes next.
  } else {
    FResult = {std::move(Outcome->Image), FRunParams};
    emit resultReady();
  }
  // Set when TimerFired found this run still going; the delayed start happens now.
  if (FStartWhenEnded) {
    FStartWhenEnded = false;
    TimerFired();
  }
}

}  // namespace kv
