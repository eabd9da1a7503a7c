#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pgraphic/optimized_palette.h"
#include "pgraphic/palette_refinement.h"
#include "tests/pgraphic/photo_like.h"

using namespace pg;

namespace {

std::vector<TRGB> PaletteOf(const TPixelGraphic& G) {
  return std::vector<TRGB>(G.GetPaletteData(), G.GetPaletteData() + G.PaletteCount());
}

// Sum of squared channel differences between each pixel and its nearest entry.
std::int64_t NearestError(const TPixelGraphic& Src, TPixelGraphic& Pal) {
  Pal.SetColorCache(false);
  std::int64_t Sum = 0;
  for (int y = 0; y < Src.GetHeight(); ++y)
    for (int x = 0; x < Src.GetWidth(); ++x) {
      const TRGB C = Src.GetPixel(x, y), P = Pal.GetPaletteEntry(Pal.NearestPaletteIndex(C));
      const int dr = RedOf(C) - RedOf(P), dg = GreenOf(C) - GreenOf(P), db = BlueOf(C) - BlueOf(P);
      Sum += dr * dr + dg * dg + db * db;
    }
  return Sum;
}

}  // namespace

// Small pictures whose passes can be followed by hand: entries move to the rounded mean
// of the colours nearest to them, fixed entries stay but keep their colours, an entry
// without colours or one whose colours a neighbour takes over cheaply moves to split the
// cluster of greatest error, and a colour as near to two entries goes to the lower index.
TEST(PaletteRefinement, MovesEntriesToTheMeanOfTheirColours) {
  struct TCase {
    const char* Name;
    std::vector<TRGB> Pixels, Palette;
    int Movable, Passes;
    std::vector<TRGB> Expected;
  };
  const TCase Cases[] = {
      {"two clusters", {RGBColor(10, 10, 10), RGBColor(20, 10, 10), RGBColor(200, 0, 0), RGBColor(201, 0, 0)},
       {RGBColor(0, 0, 0), RGBColor(255, 0, 0)}, 2, 8,
       {RGBColor(15, 10, 10), RGBColor(201, 0, 0)}},  // 200.5 rounds up
      {"fixed entry takes its colours", {RGBColor(0, 0, 0), RGBColor(100, 100, 100), RGBColor(250, 250, 250)},
       {RGBColor(90, 90, 90), RGBColor(255, 255, 255)}, 1, 8,
       {RGBColor(50, 50, 50), RGBColor(255, 255, 255)}},
      // (0, 0, 50) is split along blue by 0.8 deviations to 42 and 58, then each takes one.
      {"entry without colours splits", {RGBColor(0, 0, 40), RGBColor(0, 0, 60)},
       {RGBColor(0, 0, 0), RGBColor(0, 255, 0)}, 2, 8,
       {RGBColor(0, 0, 40), RGBColor(0, 0, 60)}},
      // Giving (200, 0, 0)'s colour to (204, 0, 0) costs far less than (0, 0, 50) errs.
      {"little-used entry splits",
       {RGBColor(0, 0, 0), RGBColor(0, 0, 100), RGBColor(200, 0, 0), RGBColor(204, 0, 0)},
       {RGBColor(0, 0, 50), RGBColor(200, 0, 0), RGBColor(204, 0, 0)}, 3, 8,
       {RGBColor(0, 0, 0), RGBColor(0, 0, 100), RGBColor(202, 0, 0)}},
      {"tie to the lower index", {RGBColor(10, 0, 0)},
       {RGBColor(0, 0, 0), RGBColor(20, 0, 0)}, 2, 1,
       {RGBColor(10, 0, 0), RGBColor(20, 0, 0)}},
      {"nothing movable", {RGBColor(10, 0, 0)}, {RGBColor(0, 0, 0)}, 0, 8, {RGBColor(0, 0, 0)}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TPixelGraphic Src, Dest;
    Src.SetFormat(static_cast<int>(C.Pixels.size()), 1, 3);
    for (std::size_t x = 0; x < C.Pixels.size(); ++x) Src.SetPixel(static_cast<int>(x), 0, C.Pixels[x]);
    Dest.SetFormat(1, 1, 2);
    Dest.SetPaletteCount(static_cast<int>(C.Palette.size()));
    for (std::size_t i = 0; i < C.Palette.size(); ++i) Dest.SetPaletteEntry(static_cast<int>(i), C.Palette[i]);
    RefinePalette(Dest, Src, C.Movable, C.Passes);
    EXPECT_EQ(PaletteOf(Dest), C.Expected);
  }
}

// On a photo-like picture the refined palette fits better than the chosen one, the
// system colours stay where they were, and a second run gives the same entries.
TEST(PaletteRefinement, RefinedPaletteFitsAPhotoBetter) {
  TPixelGraphic Photo;
  test::MakePhotoLike(Photo, 300, 200, 99);
  for (const int Count : {16, 64, 256}) {
    SCOPED_TRACE("size " + std::to_string(Count));
    const bool Sys = Count > 16;
    TPixelGraphic Chosen, Refined, Again;
    for (TPixelGraphic* G : {&Chosen, &Refined, &Again}) G->SetFormat(1, 1, 2);
    CreateOptimizedPalette(Chosen, Photo, Count, Sys);
    CreateOptimizedPalette(Refined, Photo, Count, Sys, true);
    CreateOptimizedPalette(Again, Photo, Count, Sys, true);
    ASSERT_EQ(Refined.PaletteCount(), Chosen.PaletteCount());
    EXPECT_EQ(PaletteOf(Again), PaletteOf(Refined));
    EXPECT_NE(PaletteOf(Refined), PaletteOf(Chosen));
    if (Sys) {
      for (int i = Count - 16; i < Count; ++i) EXPECT_EQ(Refined.GetPaletteEntry(i), Chosen.GetPaletteEntry(i)) << i;
    }
    EXPECT_LT(NearestError(Photo, Refined), NearestError(Photo, Chosen) * 9 / 10);
  }
}

// A palette source has no colours of its own to refine towards: its palette stays.
TEST(PaletteRefinement, PaletteSourceLeftAlone) {
  TPixelGraphic Src, Plain, Refined;
  Src.SetFormat(4, 1, 2);
  Src.SetPaletteIdent(pSpecial216);
  for (int x = 0; x < 4; ++x) Src.SetPixel(x, 0, 40 * x);
  for (TPixelGraphic* G : {&Plain, &Refined}) G->SetFormat(1, 1, 2);
  CreateOptimizedPalette(Plain, Src, 8, false);
  CreateOptimizedPalette(Refined, Src, 8, false, true);
  EXPECT_EQ(PaletteOf(Refined), PaletteOf(Plain));
}
