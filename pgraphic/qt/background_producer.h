#pragma once
// What the background producers (the viewer's display copy, the file dialogs' preview)
// have in common: one worker thread per production, stopping by a shared flag,
// terminate-then-wait, the hand-over of the finished image to the owner's thread by a
// queued call, and progress reports queued the same way, throttled by a millisecond
// clock that tests can replace.
//
// A derived producer computes its stages in Work() and decides in Progress() when a
// report is due; the rest lives here.

#include <QMetaObject>
#include <QObject>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "pgraphic/pixel_graphic.h"

namespace pg {

class TBackgroundProducer {
public:
  // Where results go. When posting, the worker hands them to Context's thread by queued
  // calls. A result or progress report still queued when its producer is terminated, or
  // when Context is gone, is dropped and the image it carries freed, even if the
  // producer object is gone by then. Context must outlive the producer's worker (stop
  // the producer before destroying it). The owner terminates the old producer before
  // starting a new one, so a result that arrives always comes from the production the
  // owner is waiting for. Without posting, OnReady is called directly and no progress
  // is reported.
  struct TTarget {
    QObject* Context = nullptr;
    std::function<void(std::unique_ptr<TPixelGraphic> Image)> OnReady;
    std::function<void(int Stage, int Percent)> OnProgress;
  };

  TBackgroundProducer(const TBackgroundProducer&) = delete;
  TBackgroundProducer& operator=(const TBackgroundProducer&) = delete;

  // Starts the worker running the production; nothing for an idle producer or when
  // started already. A production that does not post runs on the owner's thread
  // instead (Resume raises std::logic_error for it).
  void Resume();
  void Terminate() { FTerminated->store(true); }
  bool Terminated() const { return FTerminated->load(); }
  // Joins the worker; safe to call repeatedly and on a never-started producer.
  void WaitFor();

  // The millisecond clock that progress reports are throttled by (for tests).
  void SetTickSource(std::function<std::uint64_t()> Tick) { FTick = std::move(Tick); }
  // Progress handler of the images in production: reports when the producer's rule
  // says so; Abort := terminated.
  virtual void Progress(TObject* Sender, int Step, int Max, bool& Abort) = 0;

protected:
  // NoWork: the idle producer every owner keeps, so that stopping is always valid.
  explicit TBackgroundProducer(bool NoWork) : FNoWork(NoWork) {}
  // Terminates and waits. A derived producer does the same in its own destructor,
  // before the members its worker uses are gone.
  virtual ~TBackgroundProducer();

  // The production, on the worker.
  virtual void Work() = 0;

  bool NoWork() const { return FNoWork; }
  bool Started() const { return FStarted; }
  void SetTarget(TTarget Target, bool PostMessages);

  // Stage 1, nothing reported yet, the clock read: a production begins.
  void BeginProduction();
  void NextStage() { ++FStage; }
  int Stage() const { return FStage; }

  std::uint64_t Now() const;
  int LastPercentage() const { return FLastPercentage; }
  std::uint64_t LastTick() const { return FLastTick; }
  // Records the report and queues OnProgress(stage, Percentage) when posting.
  void Report(int Percentage, std::uint64_t Tick);
  // Calls Progress; for the images in production.
  TPGProgressEvent ProgressHandler();

  // Hands the finished image to the owner (dropped when terminated by now). The
  // image's progress handler goes first: the image outlives this object.
  void HandOver(std::unique_ptr<TPixelGraphic> Image);

  // Queues Call on the target's thread; dropped with what it holds when the producer
  // is terminated by then or Context is gone. Call owns what it carries: it may run
  // after this object is gone.
  template <class F>
  void Post(F Call) {
    if (!FTarget.Context) return;
    QMetaObject::invokeMethod(
        FTarget.Context,
        [Terminated = FTerminated, Call = std::move(Call)]() mutable {
          if (!Terminated->load()) Call();
        },
        Qt::QueuedConnection);
  }

private:
  bool FNoWork;
  bool FStarted = false;
  bool FPostMessages = true;
  TTarget FTarget;
  int FStage = 1;
  int FLastPercentage = 0;
  std::uint64_t FLastTick = 0;
  // Shared with the queued calls, which may run after this object is gone.
  std::shared_ptr<std::atomic<bool>> FTerminated = std::make_shared<std::atomic<bool>>(false);
  std::function<std::uint64_t()> FTick;
  std::thread FThread;
};

}  // namespace pg
