#pragma once
// A deterministic photo-like 24-bit test picture.

#include <cstdint>

#include "pgraphic/pixel_graphic.h"

namespace pg::test {

// Smooth shading, a few hard-edged patches and sensor-like noise (from Seed): the mix
// of near and far colours a photo gives palettes and colour searches.
void MakePhotoLike(TPixelGraphic& G, int W, int H, std::uint32_t Seed);

}  // namespace pg::test
