#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "pgraphic/orientation.h"
#include "pgraphic/pixel_graphic.h"

using namespace pg;

namespace {

// Where the upright pixel (x, y) of a W x H stored picture comes from, as EXIF defines
// the values: written per orientation from the definition, not from the code.
struct Source {
  int X, Y;
};
using TMap = std::function<Source(int x, int y, int W, int H)>;

const TMap Maps[9] = {
    nullptr,
    [](int x, int y, int, int) { return Source{x, y}; },
    [](int x, int y, int W, int) { return Source{W - 1 - x, y}; },          // mirror left-right
    [](int x, int y, int W, int H) { return Source{W - 1 - x, H - 1 - y}; },  // half turn
    [](int x, int y, int, int H) { return Source{x, H - 1 - y}; },          // mirror top-bottom
    [](int x, int y, int, int) { return Source{y, x}; },                    // transpose
    [](int x, int y, int, int H) { return Source{y, H - 1 - x}; },          // quarter turn clockwise
    [](int x, int y, int W, int H) { return Source{W - 1 - y, H - 1 - x}; },  // transverse
    [](int x, int y, int W, int) { return Source{W - 1 - y, x}; },          // quarter turn counter-clockwise
};

// Pixel values that differ between neighbours and along both axes.
int Value(int x, int y, int Num) {
  const int V = x * 7 + y * 13 + (x * y) % 5;
  switch (Num) {
    case 0: return (x * 3 + y * 5 + x / 2) % 2;
    case 1: return V % 16;
    case 2: return V % 256;
    default: return static_cast<int>(RGBColor(x * 11 % 256, y * 17 % 256, (x + 2 * y) % 256));
  }
}

void Fill(TPixelGraphic& G, int W, int H, int Num) {
  G.SetFormat(W, H, Num);
  if (Num == 0) G.SetPaletteIdent(pBlackWhite);
  if (Num == 1) {
    G.SetPaletteCount(16);
    for (int i = 0; i < 16; ++i) G.SetPaletteEntry(i, RGBColor(i * 16, 255 - i * 16, i));
  }
  if (Num == 2) G.SetPaletteIdent(pGray256);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) G.SetPixel(x, y, Value(x, y, Num));
}

TEST(Orientation, EveryValueAtEveryDepthMatchesTheDefinition) {
  struct Size {
    int W, H;
  };
  // Odd sizes, sizes crossing byte and 32-bit boundaries of packed rows, and sizes
  // spanning several tiles of the quarter turns with ragged edges.
  const Size Sizes[] = {{5, 3}, {1, 7}, {33, 9}, {130, 67}};
  for (const int Num : {0, 1, 2, 3})
    for (const Size S : Sizes)
      for (int O = 1; O <= 8; ++O) {
        const std::string Name = std::to_string(NumToBitCount(Num)) + " bits " + std::to_string(S.W) + "x" +
                                 std::to_string(S.H) + " orientation " + std::to_string(O);
        TPixelGraphic Stored, G;
        Fill(Stored, S.W, S.H, Num);
        Fill(G, S.W, S.H, Num);
        const TPaletteIdent Ident = G.PaletteIdent();
        const std::vector<TRGB> Palette(G.GetPaletteData(), G.GetPaletteData() + G.PaletteCount());
        ApplyOrientation(G, O);
        const bool Swap = O >= 5;
        ASSERT_EQ(G.GetWidth(), Swap ? S.H : S.W) << Name;
        ASSERT_EQ(G.GetHeight(), Swap ? S.W : S.H) << Name;
        EXPECT_EQ(G.GetBitCountNum(), Num) << Name;
        EXPECT_EQ(G.PaletteIdent(), Ident) << Name;
        EXPECT_EQ(std::vector<TRGB>(G.GetPaletteData(), G.GetPaletteData() + G.PaletteCount()), Palette) << Name;
        int Bad = 0;
        for (int y = 0; y < G.GetHeight(); ++y)
          for (int x = 0; x < G.GetWidth(); ++x) {
            const Source From = Maps[O](x, y, S.W, S.H);
            if (G.GetPixel(x, y) != Stored.GetPixel(From.X, From.Y) && Bad++ == 0)
              ADD_FAILURE() << Name << ": first mismatch at " << x << "," << y;
          }
        EXPECT_EQ(Bad, 0) << Name;
      }
}

TEST(Orientation, ValuesOutsideTwoToEightAndEmptyImagesAreLeftAlone) {
  for (const int O : {-1, 0, 1, 9, 256}) {
    TPixelGraphic Stored, G;
    Fill(Stored, 5, 3, 3);
    Fill(G, 5, 3, 3);
    ApplyOrientation(G, O);
    ASSERT_EQ(G.GetWidth(), 5);
    ASSERT_EQ(G.GetHeight(), 3);
    EXPECT_EQ(std::vector<std::uint8_t>(G.GetBits(), G.GetBits() + G.ImageSize()),
              std::vector<std::uint8_t>(Stored.GetBits(), Stored.GetBits() + Stored.ImageSize()))
        << O;
  }
  TPixelGraphic Empty;
  ApplyOrientation(Empty, 6);
  EXPECT_TRUE(Empty.GetEmpty());
}

TEST(Orientation, EachTurnUndoneByItsInverseGivesTheStoredBytes) {
  // Turning upright and turning back must restore the memory exactly, padding included.
  const int Inverse[9] = {0, 1, 2, 3, 4, 5, 8, 7, 6};
  for (const int Num : {0, 1, 2, 3})
    for (int O = 2; O <= 8; ++O) {
      TPixelGraphic Stored, G;
      Fill(Stored, 7, 5, Num);
      Fill(G, 7, 5, Num);
      ApplyOrientation(G, O);
      ApplyOrientation(G, Inverse[O]);
      EXPECT_EQ(std::vector<std::uint8_t>(G.GetBits(), G.GetBits() + G.ImageSize()),
                std::vector<std::uint8_t>(Stored.GetBits(), Stored.GetBits() + Stored.ImageSize()))
          << NumToBitCount(Num) << " bits, orientation " << O;
    }
}

}  // namespace
