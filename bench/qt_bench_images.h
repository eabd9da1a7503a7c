#pragma once
// The 6000 x 4000 image the screen benchmarks draw, made once per depth.

#include <cstdint>

#include "pgraphic/pixel_graphic.h"

inline pg::TPixelGraphic& BenchPhoto(int BitCountNum) {
  static pg::TPixelGraphic Images[4];
  pg::TPixelGraphic& G = Images[BitCountNum];
  if (G.GetEmpty()) {
    G.SetFormat(6000, 4000, BitCountNum);
    if (BitCountNum < 3) G.SetPaletteIdent(pg::pSpecial216);
    std::uint8_t* Bits = G.GetBits();
    for (int i = 0; i < G.ImageSize(); ++i) Bits[i] = static_cast<std::uint8_t>(((i * 2654435761u) >> 24) % 216);
  }
  return G;
}
