// Screen benchmarks need a GUI application (run with QT_QPA_PLATFORM=offscreen).

#include <benchmark/benchmark.h>

#include <QApplication>

int main(int argc, char** argv) {
  QApplication App(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
