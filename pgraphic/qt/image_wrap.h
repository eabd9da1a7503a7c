#pragma once
// QImage views of a TPixelGraphic's pixel memory.

#include <QImage>

#include "pgraphic/pixel_graphic.h"

namespace pg {

// The image's colour table as Qt colours (the bitmap's own table, MaxPaletteCount
// entries); empty for true-colour images.
QList<QRgb> ColorTableOf(const TPixelGraphic& Graphic);

// The pixel memory as a QImage without copying (1 bit Format_Mono, 8 bits
// Format_Indexed8, 24 bits Format_BGR888); 4-bit rows are expanded into an 8-bit copy.
// The rows are in memory order, bottom row first, so the QImage is upside down: draw it
// flipped. It stays valid while the image keeps its memory. Null for an empty image.
QImage WrapBottomUp(const TPixelGraphic& Graphic);

// A top-down copy that owns its pixels: what other programs are given.
QImage ToQImage(const TPixelGraphic& Graphic);

}  // namespace pg
