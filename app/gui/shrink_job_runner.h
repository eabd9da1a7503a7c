#pragma once
// TKVShrinkJobRunner: the shrink job behind the window. A change arms it; when the delay
// has passed without a further change it asks the memory question if the run is large
// (once per source and size: a Yes holds until one of them changes) and runs the job on
// a worker thread, on a copy of the source that nothing changes. A change during a run
// stops it after its current row and arms anew; the old result stays until a run
// completes. The worker reports its progress by queued signal, at most every few
// milliseconds, and its result arrives on this object's thread.

#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "app/gui/result_controls.h"

namespace kv {

// Aborted: the memory question was answered No; the result shown is an older one.
enum class TJobStatus { Ready, Busy, Aborted, Waiting };

// What a run starts from; asked for when the delay has passed.
struct TKVJobInput {
  // A copy of the source that stays unchanged; nullptr or empty: no run.
  std::shared_ptr<const pg::TPixelGraphic> Source;
  TKVResultParams Params;
  std::int64_t MemoryWarningBytes = 0;        // a run needing this much or more asks first
};

// A completed run's image and the parameters it was computed with.
struct TKVJobResult {
  std::unique_ptr<pg::TPixelGraphic> Image;
  TKVResultParams Params;
};

class TKVShrinkJobRunner : public QObject {
  Q_OBJECT

public:
  static constexpr int DefaultDelayMs = 1500;

  explicit TKVShrinkJobRunner(QObject* Parent = nullptr);
  // Stops and waits for the worker.
  ~TKVShrinkJobRunner() override;

  // The inputs of the next run, read on this thread when the delay has passed.
  std::function<TKVJobInput()> Input;
  // The memory question; true to go on.
  std::function<bool(const QString& Text)> Confirm;

  void SetDelay(int Ms) { FDelayMs = Ms; }
  // Something the run depends on changed: a running job stops after its current row,
  // the status becomes waiting and a new run starts after the delay.
  void Arm();
  // No run until the next Arm; a running job stops after its current row. A run that
  // was due shows as waiting.
  void Stop();
  // Stop, and wait until the worker has ended.
  void Shutdown();

  bool Running() const { return FWatcher.isRunning(); }
  // A run is due or running.
  bool Pending() const { return FTimer.isActive() || Running(); }
  // The memory question was answered No, and the job was not armed since.
  bool Declined() const { return FDeclined; }
  const QTimer& Timer() const { return FTimer; }
  // The result of the run that completed last; empty after it was taken.
  TKVJobResult TakeResult() { return std::move(FResult); }

  // The step names and the memory question as the window shows them.
  static QString StepName(TShrinkStep Step);
  static QString MemoryWarningText(std::int64_t Bytes);
  // Why a result of Width x Height pixels from a SourceWidth x SourceHeight source cannot
  // be made on a machine with MachineBytes of memory; empty when it can.
  static QString SizeRefusal(int SourceWidth, int SourceHeight, int Width, int Height, std::int64_t MachineBytes);

signals:
  void statusChanged(kv::TJobStatus Status, int Percent, const QString& StepName);
  // A run completed; TakeResult hands its image over.
  void resultReady();
  // A run ended with an error (the library's message).
  void failed(const QString& Message);
  // From the worker, queued: the run's step and progress.
  void progressed(int Run, int Step, int Percent);

private:
  struct TOutcome {
    std::unique_ptr<pg::TPixelGraphic> Image;
    QString Error;
  };

  void Halt();
  void TimerFired();
  bool Confirmed(const TKVJobInput& In) const;
  void Start(const TKVJobInput& Input);
  void RunEnded();
  void ShowProgress(int Run, int Step, int Percent);

  QTimer FTimer;
  int FDelayMs = DefaultDelayMs;
  QFutureWatcher<std::shared_ptr<TOutcome>> FWatcher;
  // The running run's abort flag and number; a flag set stays with its run.
  std::shared_ptr<std::atomic_bool> FAbort;
  int FRun = 0;
  TKVResultParams FRunParams;
  // The delay passed while a stopped run was still ending: start when it has.
  bool FStartWhenEnded = false;
  TKVJobResult FResult;
  // The source and size the memory question was last answered Yes for.
  std::weak_ptr<const pg::TPixelGraphic> FConfirmedSource;
  int FConfirmedWidth = -1, FConfirmedHeight = -1;
  bool FDeclined = false;
};

// A memory amount as the window shows it: whole megabytes, from 10 GB on whole
// gigabytes, rounded up ("73 MB", "13 GB").
QString MemoryText(std::int64_t Bytes);

}  // namespace kv
