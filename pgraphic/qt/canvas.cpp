#include "pgraphic/qt/canvas.h"

#include <algorithm>
#include <mutex>

namespace pg {

namespace {

// The canvases holding a painter. Canvases live on the thread that draws their image,
// but images of worker threads may have canvases too, hence the lock.
struct TCanvasRegistry {
  std::mutex Lock;
  std::vector<TPGCanvas*> Canvases;
};

TCanvasRegistry& Registry() {
  static TCanvasRegistry Instance;
  return Instance;
}

void Register(TPGCanvas* Canvas) {
  auto& R = Registry();
  const std::lock_guard Guard(R.Lock);
  R.Canvases.push_back(Canvas);
}

void Unregister(TPGCanvas* Canvas) {
  auto& R = Registry();
  const std::lock_guard Guard(R.Lock);
  std::erase(R.Canvases, Canvas);
}

}  // namespace

TPGCanvas::TPGCanvas(TPixelGraphic& Graphic) : FPixelGraphic(Graphic) {}

TPGCanvas::~TPGCanvas() { FreeHandle(); }

QPainter* TPGCanvas::Painter() {
  if (FPainter) return FPainter.get();
  if (FPixelGraphic.GetBitCountNum() != 3 || FPixelGraphic.GetEmpty()) return nullptr;
  // The memory is bottom-up: wrap it as it lies and flip the painter.
  FImage = QImage(FPixelGraphic.GetBits(), FPixelGraphic.GetWidth(), FPixelGraphic.GetHeight(),
                  FPixelGraphic.BytesPerLine(), QImage::Format_BGR888);
  auto P = std::make_unique<QPainter>();
  if (!P->begin(&FImage)) {
    FImage = QImage();
    return nullptr;
  }
  P->translate(0, FPixelGraphic.GetHeight());
  P->scale(1, -1);
  FPainter = std::move(P);
  FPixelGraphic.SetCanvasInUse(true);
  Register(this);
  return FPainter.get();
}

void TPGCanvas::Flush() {
  if (!FPainter) return;
  FreeHandle();
  FPixelGraphic.Changed();
}

void TPGCanvas::FreeHandle() {
  if (!FPainter) return;
  FPainter->end();
  FPainter.reset();
  FImage = QImage();
  Unregister(this);
}

TPGCanvas& GetCanvas(TPixelGraphic& Graphic) {
  auto* Canvas = dynamic_cast<TPGCanvas*>(Graphic.GetCanvasObject());
  if (!Canvas) {
    auto Owned = std::make_unique<TPGCanvas>(Graphic);
    Canvas = Owned.get();
    Graphic.SetCanvasObject(std::move(Owned));
  }
  Graphic.SetCanvasInUse(true);
  return *Canvas;
}

std::vector<TPGCanvas*> CanvasList() {
  auto& R = Registry();
  const std::lock_guard Guard(R.Lock);
  return R.Canvases;
}

void ReleaseAllCanvasDCs() {
  for (TPGCanvas* Canvas : CanvasList()) Canvas->FreeHandle();
}

}  // namespace pg
