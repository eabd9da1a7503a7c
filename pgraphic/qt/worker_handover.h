#pragma once
// How the background producers hand their images to the GUI thread, and the clock
// their progress reports are throttled by.

#include <QMetaObject>
#include <QObject>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "pgraphic/pixel_graphic.h"

namespace pg {

inline std::uint64_t SteadyMilliseconds() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Queues OnReady(Image) on Context's thread. The image rides in the queued call: it is
// freed with the call when Context goes first, or when Terminated is set by then (the
// producer was stopped and its result is stale).
inline void PostImage(QObject* Context, const std::shared_ptr<std::atomic<bool>>& Terminated,
                      const std::function<void(std::unique_ptr<TPixelGraphic>)>& OnReady,
                      std::unique_ptr<TPixelGraphic> Image) {
  if (!Context) return;
  QMetaObject::invokeMethod(
      Context,
      [Terminated, OnReady, Image = std::move(Image)]() mutable {
        if (!Terminated->load() && OnReady) OnReady(std::move(Image));
      },
      Qt::QueuedConnection);
}

}  // namespace pg
