// Timings of drawing an image on screen: a repaint of a 1200 x 800 viewport showing a
// 6000 x 4000 image at 1:1, the same image fitted into the viewport, a small exposed
// band, and an 8-bit image, each into a backing-store-like target.

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include "bench/qt_bench_images.h"
#include "pgraphic/qt/draw.h"

using namespace pg;

namespace {

void Repaint(benchmark::State& State, int BitCountNum, QRect Target, QRect Exposed) {
  TPixelGraphic& G = BenchPhoto(BitCountNum);
  QImage Viewport(1200, 800, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : State) {
    QPainter P(&Viewport);
    P.setClipRect(Exposed);
    DrawToDC(G, P, Target);
    P.end();
    benchmark::DoNotOptimize(Viewport.constBits());
  }
}

const QRect Viewport(0, 0, 1200, 800);
// 1:1, scrolled to the middle of the image.
const QRect OneToOne(-2400, -1600, 6000, 4000);
const QRect Fitted(0, 0, 1200, 800);

}  // namespace

BENCHMARK_CAPTURE(Repaint, full_1to1_24bit, 3, OneToOne, Viewport)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Repaint, full_fitted_24bit, 3, Fitted, Viewport)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Repaint, band_1to1_24bit, 3, OneToOne, QRect(0, 780, 1200, 20))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Repaint, full_1to1_8bit, 2, OneToOne, Viewport)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Repaint, full_fitted_8bit, 2, Fitted, Viewport)->Unit(benchmark::kMillisecond);
