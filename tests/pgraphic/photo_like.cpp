/*
 * Builds a 24-bit picture from smooth sine and cosine shadings, a red-up, blue-down patch on every
 * fifth diagonal of 37 by 29 pixel cells and xorshift noise of -8 to 7 per channel, clamped to
 * 0..255; equal seeds give equal bytes.
 */
#include "tests/pgraphic/photo_like.h"

#include <algorithm>
#include <cmath>

namespace pg::test {

void MakePhotoLike(TPixelGraphic& G, int W, int H, std::uint32_t Seed) {
  G.SetFormat(W, H, 3);
  // Setting the low bit keeps the xorshift state nonzero; a zero state would stay zero.
  std::uint32_t Rand = Seed | 1;
  for (int y = 0; y < H; ++y) {
    std::uint8_t* P = G.GetScanLine(y);
    for (int x = 0; x < W; ++x, P += 3) {
      const double u = static_cast<double>(x) / W, v = static_cast<double>(y) / H;
      int R = static_cast<int>(120 + 90 * std::sin(5 * u + 1) * v);
      int Gr = static_cast<int>(100 + 80 * std::cos(4 * v) - 40 * u);
      int B = static_cast<int>(200 - 170 * v + 30 * std::sin(9 * u * v));
      if ((x / 37 + y / 29) % 5 == 0) R += 60, B -= 50;
      Rand ^= Rand << 13, Rand ^= Rand >> 17, Rand ^= Rand << 5;
      R += static_cast<int>(Rand & 15) - 8;
      Gr += static_cast<int>((Rand >> 4) & 15) - 8;
      B += static_cast<int>((Rand >> 8) & 15) - 8;
      P[0] = static_cast<std::uint8_t>(std::clamp(B, 0, 255));
      P[1] = static_cast<std::uint8_t>(std::clamp(Gr, 0, 255));
      P[2] = static_cast<std::uint8_t>(std::clamp(R, 0, 255));
    }
  }
}

}  // namespace pg::test
