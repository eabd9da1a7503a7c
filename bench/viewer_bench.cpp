// Timings of the image viewer showing a 6000 x 4000 true-colour image in a 1200 x 800
// viewport: a full repaint at zoom 1, one scroll step (the viewport scrolls and paints
// the exposed band), and the precise display copy of the image fitted into the viewport
// as the paint thread makes it.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>

#include "bench/qt_bench_images.h"
#include "pgraphic/qt/paint_thread.h"
#include "pgraphic/qt/pg_image.h"

using namespace pg;

namespace {

std::unique_ptr<TPGImage> Viewer() {
  auto V = std::make_unique<TPGImage>();
  V->setFrameStyle(QFrame::NoFrame);
  V->resize(1200, 800);
  V->SetCenter(true);
  auto Copy = std::make_unique<TPixelGraphic>();
  Copy->Assign(&BenchPhoto(3));
  V->TakePixelGraphic(std::move(Copy));
  V->show();
  QApplication::processEvents();
  return V;
}

void ViewerRepaint(benchmark::State& State) {
  const auto V = Viewer();
  for (auto _ : State) V->viewport()->repaint();
}

void ViewerScrollStep(benchmark::State& State) {
  const auto V = Viewer();
  QScrollBar* Bar = V->horizontalScrollBar();
  int Direction = 1;
  for (auto _ : State) {
    if (Bar->value() + Direction * Bar->singleStep() > Bar->maximum() || Bar->value() - Bar->singleStep() < 0)
      Direction = -Direction;
    Bar->setValue(Bar->value() + Direction * Bar->singleStep());
    QApplication::processEvents();  // paints what the scroll exposed
  }
}

void PreciseDisplayCopy(benchmark::State& State) {
  TPaintSettings Settings;
  Settings.StretchMode = smPrecise;
  for (auto _ : State) {
    TCreatePaintPGThread Producer(true);
    std::unique_ptr<TPixelGraphic> Result;
    TCreatePaintPGThread::TTarget Target;
    Target.OnReady = [&](std::unique_ptr<TPixelGraphic> Image) { Result = std::move(Image); };
    Producer.Prepare(BenchPhoto(3), QSize(1200, 800), Settings, false, std::move(Target));
    Producer.DoTheWork();
    benchmark::DoNotOptimize(Result.get());
  }
}

}  // namespace

BENCHMARK(ViewerRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(ViewerScrollStep)->Unit(benchmark::kMillisecond);
BENCHMARK(PreciseDisplayCopy)->Unit(benchmark::kMillisecond);
