#pragma once
// Small images with distinct pixels for the Qt layer's tests.

#include <QImage>

#include <memory>

#include "pgraphic/pixel_graphic.h"

namespace kvtest {

// An image of the given depth index whose pixel values differ from their neighbours and
// whose palette (for palette depths) has distinct, non-grey colours.
inline std::unique_ptr<pg::TPixelGraphic> PatternImage(int BitCountNum, int Width, int Height) {
  auto G = std::make_unique<pg::TPixelGraphic>();
  G->SetFormat(Width, Height, BitCountNum);
  const int Colors = G->MaxPaletteCount();
  if (Colors > 0) {
    G->SetPaletteCount(Colors);
    for (int i = 0; i < Colors; ++i) G->SetPaletteEntry(i, pg::RGBColor((i * 37) & 255, (i * 91 + 40) & 255, 255 - i));
  }
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) {
      const int v = x * 7 + y * 13 + x * y;
      G->SetPixel(x, y, Colors > 0 ? v % Colors : pg::RGBColor(v & 255, (v * 3) & 255, (x * 40 + y) & 255));
    }
  return G;
}

inline QRgb QtColor(pg::TRGB C) { return qRgb(pg::RedOf(C), pg::GreenOf(C), pg::BlueOf(C)); }

}  // namespace kvtest
