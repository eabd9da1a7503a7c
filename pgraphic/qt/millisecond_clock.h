#pragma once
// The millisecond clock that background work throttles its progress reports by. The
// producers' hand-over to the GUI thread lives in background_producer.h.

#include <chrono>
#include <cstdint>

namespace pg {

inline std::uint64_t SteadyMilliseconds() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace pg
