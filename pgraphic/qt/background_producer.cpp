#include "pgraphic/qt/background_producer.h"

#include <stdexcept>

#include "pgraphic/qt/millisecond_clock.h"

namespace pg {

TBackgroundProducer::~TBackgroundProducer() {
  Terminate();
  WaitFor();
}

void TBackgroundProducer::SetTarget(TTarget Target, bool PostMessages) {
  FTarget = std::move(Target);
  FPostMessages = PostMessages;
}

void TBackgroundProducer::Resume() {
  if (FNoWork || FStarted) return;
  // Without posting, the result would be handed over on the worker.
  if (!FPostMessages) throw std::logic_error("TBackgroundProducer::Resume: a production that does not post");
  FStarted = true;
  FThread = std::thread([this] { Work(); });
}

void TBackgroundProducer::WaitFor() {
  if (FThread.joinable()) FThread.join();
}

void TBackgroundProducer::BeginProduction() {
  FStage = 1;
  FLastPercentage = 0;
  FLastTick = Now();
}

std::uint64_t TBackgroundProducer::Now() const { return FTick ? FTick() : SteadyMilliseconds(); }

void TBackgroundProducer::Report(int Percentage, std::uint64_t Tick) {
  FLastPercentage = Percentage;
  FLastTick = Tick;
  if (FPostMessages && FTarget.OnProgress)
    Post([OnProgress = FTarget.OnProgress, Stage = FStage, Percentage] { OnProgress(Stage, Percentage); });
}

TPGProgressEvent TBackgroundProducer::ProgressHandler() {
  return [this](TObject* Sender, int Step, int Max, bool& Abort) { Progress(Sender, Step, Max, Abort); };
}

void TBackgroundProducer::HandOver(std::unique_ptr<TPixelGraphic> Image) {
  if (!Image || Terminated()) return;
  Image->SetOnProgress(nullptr);
  if (!FPostMessages) {
    if (FTarget.OnReady) FTarget.OnReady(std::move(Image));
    return;
  }
  // The image rides in the queued call: it is freed with the call when Context goes
  // first, or when the producer is terminated by then (its result is stale).
  Post([OnReady = FTarget.OnReady, Image = std::move(Image)]() mutable {
    if (OnReady) OnReady(std::move(Image));
  });
}

}  // namespace pg
