/*
 * Checks the nearest-palette-entry search of TPixelGraphic, and the tables behind it, against
 * FirstNearest, a plain scan that keeps the lowest index among equally near entries. The tests
 * cover where standard palettes switch from one entry to the next, true colour and missing
 * palettes, the forgetting of remembered answers when the entries, ident or weighting change, a
 * model of the colour cache's 5-6-5 cells, the tables used by the fast searches and the dithering
 * writer, and TSortedSearch. Where several entries may be equally near, the tests compare Dist2
 * distances instead of indices.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "pgraphic/exceptions.h"
#include "pgraphic/nearest_index.h"
#include "pgraphic/pixel_graphic.h"
#include "pgraphic/sorted_search.h"

using namespace pg;

namespace {

using nearest::Dist2;

// Reference search. The strict less-than keeps the first of equally near entries, so duplicates
// answer with their lowest index. An empty span returns 0 without reading any entry.
int FirstNearest(std::span<const TRGB> Pal, TRGB C) {
  int Index = 0;
  for (int e = 1; e < static_cast<int>(Pal.size()); ++e)
    if (Dist2(C, Pal[static_cast<std::size_t>(e)]) < Dist2(C, Pal[static_cast<std::size_t>(Index)])) Index = e;
  return Index;
}

// Spreads Sum over three channels that differ by at most 1, so a case can step the channel sum by
// exactly one; e.g. 382 gives 127, 127, 128.
TRGB Gray3(int Sum) { return RGBColor(Sum / 3, (Sum + 1) / 3, (Sum + 2) / 3); }  // R + G + B = Sum

}  // namespace

TEST(ColorSearch, StandardPalettes) {
  struct Case { TPaletteIdent Ident; bool Weighted; TRGB Color; int Index; };
  // Each pair brackets the point where the answer moves to the next entry. For pBlackWhite the
  // channel sums 0 and 765 meet at 382.5, so 382 stays at 0 and 383 goes to 1. The pGray16 pair
  // shows that weighting alone moves pure red from entry 5 to entry 4.
  const Case Cases[] = {
      {pBlackWhite, false, Gray3(382), 0},        {pBlackWhite, false, Gray3(383), 1},
      {pSysGray4, false, Gray3(192), 0},          {pSysGray4, false, Gray3(193), 1},
      {pSysGray4, false, Gray3(480), 1},          {pSysGray4, false, Gray3(481), 2},
      {pSysGray4, false, Gray3(670), 2},          {pSysGray4, false, Gray3(671), 3},
      {pSpecial125, true, RGBColor(224, 0, 0), 100}, {pSpecial125, true, RGBColor(223, 0, 0), 75},
      {pSpecial125, true, RGBColor(0, 32, 0), 0}, {pSpecial125, true, RGBColor(0, 33, 0), 5},
      {pSpecial216, true, RGBColor(0, 0, 26), 0}, {pSpecial216, true, RGBColor(0, 0, 27), 1},
      {pSpecial216, true, RGBColor(255, 255, 255), 215},
      {pGray16, true, RGBColor(255, 0, 0), 4},    {pGray16, false, RGBColor(255, 0, 0), 5},
      {pGray4, false, Gray3(127), 0},             {pGray4, false, Gray3(128), 1},
      {pGray236, false, Gray3(18), 5},            {pGray256, false, Gray3(4), 1},
      {pSys16, true, RGBColor(200, 200, 200), 7}, {pSys16, true, RGBColor(255, 255, 250), 15},
      {pSpecial252, true, RGBColor(0x40, 0x40, 0x41), 40},
  };
  for (const auto& C : Cases) {
    TPixelGraphic G;
    // A 1 x 1 palette format is enough, since only the palette and its search are used, never the
    // pixels.
    G.SetFormat(1, 1, 2);
    G.SetPaletteIdent(C.Ident);
    G.SetRGBWeighting(C.Weighted);
    EXPECT_EQ(G.NearestPaletteIndex(C.Color), C.Index) << "ident " << int(C.Ident) << " colour " << std::hex << C.Color;
  }
}

TEST(ColorSearch, Special252CandidatesGiveTheNearestEntry) {
  TPixelGraphic G;
  G.SetFormat(1, 1, 2);
  G.SetPaletteIdent(pSpecial252);
  const auto Pal = StandardPalette(pSpecial252);
  // Steps of 3, 5 and 7 with different starts sample the colour cube without visiting all 2^24
  // colours.
  for (int r = 0; r < 256; r += 3)
    for (int g = 1; g < 256; g += 5)
      for (int b = 2; b < 256; b += 7) {
        const TRGB C = RGBColor(r, g, b);
        const int Got = G.NearestPaletteIndex(C);
        // Distances are compared rather than indices, because several entries may be equally near.
        ASSERT_EQ(Dist2(C, Pal[static_cast<std::size_t>(Got)]), Dist2(C, Pal[static_cast<std::size_t>(FirstNearest(Pal, C))]))
            << r << "," << g << "," << b;
      }
}

TEST(ColorSearch, SpecialIdentities) {
  TPixelGraphic G;
  G.SetFormat(1, 1, 3);
  // In true-colour format the search returns the colour itself as the index.
  EXPECT_EQ(G.NearestPaletteIndex(RGBColor(1, 2, 3)), RGBColor(1, 2, 3));
  G.SetFormat(1, 1, 2);
  G.SetPaletteIdent(pNone);
  EXPECT_THROW(G.NearestPaletteIndex(0), EPGNoPalette);
  // An unknown palette without entries has nothing to choose from.
  G.SetPaletteIdent(pUnknown);
  // Both the cached and the uncached path must refuse the empty palette.
  for (bool Cache : {true, false}) {
    G.SetColorCache(Cache);
    EXPECT_THROW(G.NearestPaletteIndex(0), EPGNoPalette);
  }
  G.SetPaletteIdent(pGray16);
  // pSource leaves the current palette in place: the ident stays pGray16 with its 16 entries.
  G.SetPaletteIdent(pSource);
  EXPECT_EQ(G.PaletteIdent(), pGray16);
  EXPECT_EQ(G.PaletteCount(), 16);
}

TEST(ColorSearch, MemoIsInvalidatedByPaletteChanges) {
  TPixelGraphic G;
  G.SetFormat(1, 1, 2);
  // Two entries, the second white; the expectation shows grey 200 is nearer to white than to entry
  // 0.
  G.SetPaletteCount(2);
  G.SetPaletteEntry(1, RGBColor(255, 255, 255));
  const TRGB C = RGBColor(200, 200, 200);
  EXPECT_EQ(G.NearestPaletteIndex(C), 1);
  // Making entry 0 exactly C must change the answer, so an answer remembered for C cannot outlive
  // SetPaletteEntry.
  G.SetPaletteEntry(0, C);
  EXPECT_EQ(G.NearestPaletteIndex(C), 0);
  // A new ident must also drop the answers found for the previous palette.
  G.SetPaletteIdent(pBlackWhite);
  EXPECT_EQ(G.NearestPaletteIndex(C), 1);
  G.SetPaletteIdent(pGray16);
  // The answer depends on the weighting: the same red gives 4 weighted and 5 unweighted, so
  // toggling it must not reuse an old answer.
  G.SetRGBWeighting(true);
  EXPECT_EQ(G.NearestPaletteIndex(RGBColor(255, 0, 0)), 4);
  G.SetRGBWeighting(false);
  EXPECT_EQ(G.NearestPaletteIndex(RGBColor(255, 0, 0)), 5);
}

TEST(ColorSearch, CachedUnknownPalette) {
  TPixelGraphic G;
  G.SetFormat(1, 1, 2);
  G.SetPaletteCount(2);
  G.SetPaletteEntry(1, RGBColor(255, 255, 255));
  EXPECT_EQ(G.NearestPaletteIndex(RGBColor(100, 100, 100)), 0);
  EXPECT_EQ(G.NearestPaletteIndex(RGBColor(200, 200, 200)), 1);
  // Growing the palette must let the new entry win for colours asked about again.
  G.SetPaletteCount(3);
  G.SetPaletteEntry(2, RGBColor(200, 200, 200));
  EXPECT_EQ(G.NearestPaletteIndex(RGBColor(201, 201, 201)), 2);
  // Duplicates are found at their first index.
  G.SetPaletteEntry(0, RGBColor(200, 200, 200));
  EXPECT_EQ(G.NearestPaletteIndex(RGBColor(200, 200, 200)), 0);
}

// The cache answers a colour with the entry whose own 5-6-5 cell is nearest in cell
// steps (at most 4, lowest index on a tie); a cell no entry reaches takes the exact
// answer for the first colour asked in it and keeps it for the rest of the cell.
TEST(ColorSearch, CacheMatchesItsModelOnRandomPalettes) {
  // A fixed seed repeats the palettes and probes, and with them the order in which each cell is
  // first asked.
  std::mt19937 Rng(1234);
  for (int Size : {2, 7, 16, 100, 256}) {
    TPixelGraphic G;
    G.SetFormat(1, 1, 2);
    G.SetPaletteCount(Size);
    std::vector<TRGB> Pal;
    for (int i = 0; i < Size; ++i) {
      Pal.push_back(static_cast<TRGB>(Rng() & 0xFFFFFF));
      G.SetPaletteEntry(i, Pal.back());
    }
    // Cell coordinates on the 5-6-5 grid: top 5 bits of red and blue, top 6 bits of green.
    const auto CellOf = [](TRGB C) { return std::array{RedOf(C) >> 3, GreenOf(C) >> 2, BlueOf(C) >> 3}; };
    // One slot per cell, indexed (red cell << 11) + (green cell << 5) + blue cell; -1 marks a cell
    // not yet asked.
    std::vector<int> FirstAnswer(32 * 64 * 32, -1);
    TPixelGraphic Plain;
    Plain.SetFormat(1, 1, 2);
    // The same palette with the cache off gives the exact answer the model falls back on.
    Plain.CopyPaletteFrom(G);
    Plain.SetColorCache(false);
    for (int n = 0; n < 20000; ++n) {
      const TRGB C = static_cast<TRGB>(Rng() & 0xFFFFFF);
      const auto Cell = CellOf(C);
      // Starting the best distance at 5 lets only entries at most 4 cells away claim the colour;
      // the strict less-than keeps the lowest index on a tie.
      int Claim = -1, ClaimDist = 5;
      for (int e = 0; e < Size; ++e) {
        const auto EC = CellOf(Pal[static_cast<std::size_t>(e)]);
        // Chebyshev distance in cells: an entry in cell (10, 20, 5) and a colour in cell (12, 17,
        // 5) are max(2, 3, 0) = 3 steps apart.
        const int d = std::max({std::abs(EC[0] - Cell[0]), std::abs(EC[1] - Cell[1]), std::abs(EC[2] - Cell[2])});
        if (d < ClaimDist) {
          ClaimDist = d;
          Claim = e;
        }
      }
      const int Exact = FirstNearest(Pal, C);
      ASSERT_EQ(Plain.NearestPaletteIndex(C), Exact);
      int Expected = Claim;
      // When no entry claims the cell, the first colour asked there fixes the answer for every
      // later colour in that cell.
      if (Claim < 0) {
        int& First = FirstAnswer[static_cast<std::size_t>((Cell[0] << 11) + (Cell[1] << 5) + Cell[2])];
        if (First < 0) First = Exact;
        Expected = First;
      }
      ASSERT_EQ(G.NearestPaletteIndex(C), Expected) << "palette size " << Size << " colour " << std::hex << C;
    }
  }
}

// The look-up tables behind the fast searches answer every colour (grey level) as the
// searches they stand for.
TEST(ColorSearch, LookUpTablesMatchTheSearches) {
  // Compares the fast and the plain pSpecial252 search over all 2^24 colours. Counting continues
  // past the fifth mismatch, but only the first five are reported.
  const nearest::TSpecial252Fine& Fine = nearest::Special252Fine();
  const TSpecial252Cells& Cells = Special252Cells();
  int Mismatches = 0;
  for (int r = 0; r < 256; ++r)
    for (int g = 0; g < 256; ++g)
      for (int b = 0; b < 256; ++b) {
        const TRGB C = RGBColor(r, g, b);
        if (nearest::Special252Fast(Fine, Cells, C) != nearest::Special252(Cells, C) && ++Mismatches <= 5)
          ADD_FAILURE() << "pSpecial252 at " << r << ", " << g << ", " << b;
      }
  EXPECT_EQ(Mismatches, 0);
  for (const TPaletteIdent Ident : {pBlackWhite, pSysGray4, pGray4, pGray16, pGray236, pGray256})
    for (const bool Weighted : {false, true}) {
      // The grey map holds, for each grey level, the index the search returns for that grey.
      const nearest::TGrayMap& Map = nearest::GrayMap(Ident, Weighted);
      TPixelGraphic G;
      // The format follows the ident: pBlackWhite takes format 0, idents ordered up to pGray16
      // take format 1, and the rest take format 2.
      G.SetFormat(1, 1, Ident == pBlackWhite ? 0 : Ident <= pGray16 ? 1 : 2);
      G.SetPaletteIdent(Ident);
      G.SetRGBWeighting(Weighted);
      for (int v = 0; v < 256; ++v)
        ASSERT_EQ(Map[static_cast<std::size_t>(v)], G.NearestPaletteIndex(RGBColor(v, v, v)))
            << "ident " << int{Ident} << (Weighted ? " weighted" : "") << ", grey " << v;
    }
}

// The packed answers the dithering pixel writer takes for pSys16 and pSpecial252 name
// an entry as near as the one their search stands for, with that entry's colour, on a
// grid of 64 values per channel that meets every remainder mod 4. pSpecial252 stands
// for the search through every entry; pSys16 looks among the three entries its table
// lists for the colour's cell only.
TEST(ColorSearch, PackedEntriesAreNearestWithTheirColours) {
  const nearest::TSys16Packed& Sys16 = nearest::Sys16Packed();
  const nearest::TSpecial252Fine& Fine = nearest::Special252Fine();
  const TSpecial252Cells& Cells = Special252Cells();
  // The search pSys16's table stands for. The cell is built from the top two bits of each channel,
  // so (200, 100, 30) is cell 3 * 16 + 1 * 4 + 0 = 52. The nearest of that cell's listed values,
  // compared by their Special252Colors colours, is returned as the listed value.
  const auto Sys16Listed = [](TRGB C) {
    const auto& Cand = Sys16Candidates[static_cast<std::size_t>(((RedOf(C) >> 6) << 4) + ((GreenOf(C) >> 6) << 2) +
                                                                (BlueOf(C) >> 6))];
    std::vector<TRGB> Listed;
    for (const int e : Cand) Listed.push_back(Special252Colors[static_cast<std::size_t>(e)]);
    return static_cast<int>(Cand[static_cast<std::size_t>(FirstNearest(Listed, C))]);
  };
  struct TCase {
    TPaletteIdent Ident;
    std::function<nearest::TPacked(int, int, int)> Entry;
    std::function<int(TRGB)> Search;
  };
  const TCase Cases[] = {
      {pSys16, [&](int R, int G, int B) { return nearest::Sys16Entry(Sys16, R, G, B); }, Sys16Listed},
      {pSpecial252, [&](int R, int G, int B) { return nearest::Special252Entry(Fine, Cells, R, G, B); },
       [](TRGB C) { return FirstNearest(StandardPalette(pSpecial252), C); }},
  };
  for (const TCase& Case : Cases) {
    const auto Pal = StandardPalette(Case.Ident);
    int Mismatches = 0;
    for (int i = 0; i < 64; ++i)
      for (int j = 0; j < 64; ++j)
        for (int k = 0; k < 64; ++k) {
          // Each channel steps by 4 and adds a remainder cycling through 0 to 3, with green and
          // blue shifted by one and two. This meets every remainder mod 4 and tops out at 4 * 63 +
          // 3 = 255.
          const int R = 4 * i + i % 4, G = 4 * j + (j + 1) % 4, B = 4 * k + (k + 2) % 4;
          const TRGB C = RGBColor(R, G, B);
          const nearest::TPacked P = Case.Entry(R, G, B);
          const auto Index = static_cast<std::size_t>(nearest::IndexOf(P));
          // An answer passes if its index is in range, its packed colour is that entry's colour,
          // and it is as near as the search's answer, so a tie with another entry is accepted.
          const bool Good = Index < Pal.size() && nearest::ColorOf(P) == Pal[Index] &&
                            Dist2(C, Pal[Index]) == Dist2(C, Pal[static_cast<std::size_t>(Case.Search(C))]);
          if (!Good && ++Mismatches <= 5)
            ADD_FAILURE() << "ident " << int{Case.Ident} << " at " << R << ", " << G << ", " << B << ": index "
                          << Index;
        }
    EXPECT_EQ(Mismatches, 0) << "ident " << int{Case.Ident};
  }
}

// The sorted search finds the entry the search through every entry finds, the lowest
// index among equally near ones, on palettes with repeated entries and greens.
TEST(ColorSearch, SortedSearchMatchesTheExhaustiveSearch) {
  std::mt19937 Rng(77);
  // Counts range from a single entry up to 256.
  for (const int Count : {1, 2, 16, 100, 256}) {
    TPixelGraphic G;
    G.SetFormat(1, 1, 2);
    G.SetPaletteCount(Count);
    for (int i = 0; i < Count; ++i) {
      // Few levels per channel, so that equal distances and repeated entries occur.
      const auto Level = [&] { return static_cast<int>(Rng() % 9) * 32; };
      G.SetPaletteEntry(i, RGBColor(Level(), Level(), Level()));
    }
    // The cache may answer with an entry other than the exact one, so it is off for this
    // comparison.
    G.SetColorCache(false);
    // Built from a copy of the palette entries.
    const TSortedSearch Search(std::vector<TRGB>(G.GetPaletteData(), G.GetPaletteData() + Count));
    for (int n = 0; n < 20000; ++n) {
      const TRGB C = static_cast<TRGB>(Rng() & 0xFFFFFF);
      ASSERT_EQ(Search.Nearest(C), G.NearestPaletteIndex(C)) << Count << " entries, colour " << std::hex << C;
    }
  }
}
