#pragma once
// Drawing a TPixelGraphic with a QPainter: the whole image stretched into a rectangle
// with nearest-neighbour sampling (rows and columns are repeated or dropped, colours are
// never mixed), in the painter's composition mode.

#include <QPainter>
#include <QRect>

#include <array>

#include "pgraphic/pixel_graphic.h"

namespace pg {

// The colour table of the palette images drawn in one paint. A palette image is drawn
// through a table of Qt colours built from its colour table; with SkipRealizePalette set,
// a later draw of the same image in the same paint reuses the table instead of building
// it again.
struct TPGPaintPalette {
  const TPixelGraphic* Graphic = nullptr;  // whose table Colors holds
  std::array<QRgb, 256> Colors{};
  int Realizations = 0;                    // how often a table was built
};

// Draws the image stretched into Rect (logical coordinates of the painter). Nothing
// happens for an empty image. Under a translating, scaling or mirroring transform the
// image is sampled at the device's resolution, and only the part inside the painter's
// clip and the device is converted, so a repaint costs what it shows. A rotated or
// sheared painter, or a print target of more than 64 million device pixels, gets the
// whole image at its own resolution.
void DrawToDC(TPixelGraphic& Graphic, QPainter& Painter, const QRect& Rect, TPGPaintPalette* Palette = nullptr);

// The canvas form: the same with no paint-wide palette.
inline void Draw(TPixelGraphic& Graphic, QPainter& Painter, const QRect& Rect) { DrawToDC(Graphic, Painter, Rect); }

}  // namespace pg
