#pragma once
// The canvas of a TPixelGraphic: a QPainter over the image's own pixel memory, so that
// Qt drawing lands in the image. Qt paints into true-colour memory only; palette images
// have a canvas without a painter.

#include <QImage>
#include <QPainter>

#include <memory>
#include <vector>

#include "pgraphic/pixel_graphic.h"

namespace pg {

class TPGCanvas : public TPGCanvasBase {
public:
  explicit TPGCanvas(TPixelGraphic& Graphic);
  ~TPGCanvas() override;
  TPGCanvas(const TPGCanvas&) = delete;
  TPGCanvas& operator=(const TPGCanvas&) = delete;

  // The painter, begun on first use with the image's top row at y = 0; nullptr for an
  // empty or palette image.
  QPainter* Painter();
  bool HasHandle() const { return FPainter != nullptr; }
  TPixelGraphic& PixelGraphic() const { return FPixelGraphic; }

  // Ends the painter, so the pixels hold everything drawn, and reports the change.
  void Flush() override;
  // Ends the painter and forgets the memory it painted into (the image's format or
  // memory is about to change).
  void FreeHandle() override;

private:
  TPixelGraphic& FPixelGraphic;
  QImage FImage;
  std::unique_ptr<QPainter> FPainter;
};

// The image's canvas, created on first use; marks the canvas in use, so that direct
// pixel access flushes it first.
TPGCanvas& GetCanvas(TPixelGraphic& Graphic);

// The canvases that hold a painter now.
std::vector<TPGCanvas*> CanvasList();
// Ends every canvas's painter: at shutdown and before the shrink job touches images.
void ReleaseAllCanvasDCs();

}  // namespace pg
