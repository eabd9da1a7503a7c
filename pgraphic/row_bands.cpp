/*
 * Splits a row range into near-equal bands and runs band 0 on the calling thread and each other
 * band on its own thread, all sharing one atomic row counter and one stop flag. Each band's
 * exception is stored by band index, and the first stored one is rethrown after every thread has
 * joined.
 */
#include "pgraphic/row_bands.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

namespace pg {

void RunInBands(int First, int Last, int Bands,
                const std::function<void(int From, int To, const std::function<bool()>& RowDone)>& Band,
                const std::function<bool(int Done)>& Progress) {
  const int Rows = Last - First + 1;
  Bands = std::clamp(Bands, 1, std::max(Rows, 1));
  std::atomic<int> Done{0};
  std::atomic<bool> Stop{false};
  std::vector<std::exception_ptr> Errors(static_cast<std::size_t>(Bands));
  // Band b starts at First + Rows * b / Bands, computed in 64 bits; 10 rows in 3 bands start at
  // offsets 0, 3 and 6, and the end is 10.
  const auto From = [&](int b) { return First + static_cast<int>(static_cast<long long>(Rows) * b / Bands); };
  const auto RunBand = [&](int b, const std::function<bool()>& RowDone) {
    try {
      Band(From(b), From(b + 1) - 1, RowDone);
    } catch (...) {
      Errors[static_cast<std::size_t>(b)] = std::current_exception();
      Stop = true;
    }
  };

  std::vector<std::thread> Others;
  Others.reserve(static_cast<std::size_t>(Bands - 1));
  const std::function<bool()> Counted = [&] {
    ++Done;
    return Stop.load();
  };
  for (int b = 1; b < Bands; ++b) Others.emplace_back([&, b] { RunBand(b, Counted); });
  int Reported = 0;
  RunBand(0, [&] {
    ++Done;
    // Once any band has stopped, Progress is not called again.
    if (Stop) return true;
    Reported = Done;
    if (Progress(Reported)) Stop = true;
    return Stop.load();
  });
  for (auto& T : Others) T.join();
  for (const auto& E : Errors)
    if (E) std::rethrow_exception(E);
  // The rows the other bands finished after the first: the last report says all are done.
  if (!Stop && Done > Reported) Progress(Done);
}

}  // namespace pg
