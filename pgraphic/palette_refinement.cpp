#include "pgraphic/palette_refinement.h"

#include "pgraphic/sorted_search.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace pg {

namespace {

// The source colours are gathered in cells of the top six bits of each channel; a
// cell holds its pixel count and channel sums, so its mean is exact.
constexpr int CellBits = 6;
constexpr int CellCount = 1 << (3 * CellBits);

struct TCell {
  std::uint64_t Count = 0, RSum = 0, GSum = 0, BSum = 0;
};

// A counted cell with its mean colour, the point the passes assign.
struct TPoint {
  TCell Sums;
  int R, G, B;
};

int RoundedMean(std::uint64_t Sum, std::uint64_t Count) { return static_cast<int>((Sum + Count / 2) / Count); }

// The counted cells of Source, or an empty list after an abort.
std::vector<TPoint> CountCells(TPixelGraphic& Dest, const TPixelGraphic& Source) {
  std::vector<TCell> Cells(CellCount);
  const int Width = Source.GetWidth(), Height = Source.GetHeight();
  constexpr int Drop = 8 - CellBits;
  for (int y = 0; y < Height; ++y) {
    const std::uint8_t* P = Source.GetScanLine(y);
    const std::uint8_t* const End = P + 3 * static_cast<std::size_t>(Width);
    for (; P != End; P += 3) {
      TCell& C = Cells[static_cast<std::size_t>(((P[2] >> Drop) << (2 * CellBits)) | ((P[1] >> Drop) << CellBits) |
                                                (P[0] >> Drop))];
      ++C.Count;
      C.RSum += P[2];
      C.GSum += P[1];
      C.BSum += P[0];
    }
    if (Dest.Progress(y, Height - 1)) return {};
  }
  std::vector<TPoint> Points;
  for (const TCell& C : Cells)
    if (C.Count != 0)
      Points.push_back({C, RoundedMean(C.RSum, C.Count), RoundedMean(C.GSum, C.Count), RoundedMean(C.BSum, C.Count)});
  return Points;
}

}  // namespace

void RefinePalette(TPixelGraphic& Dest, const TPixelGraphic& Source, int Movable, int Passes) {
  const int Count = Dest.PaletteCount();
  Movable = std::min(Movable, Count);
  if (Source.GetBitCountNum() != 3 || Movable < 1 || Source.GetWidth() < 1 || Source.GetHeight() < 1) return;
  const std::vector<TPoint> Points = CountCells(Dest, Source);
  if (Points.empty()) return;

  std::vector<TCell> Sums(static_cast<std::size_t>(Count));
  for (int Pass = 0; Pass < Passes; ++Pass) {
    // Each counted cell goes to the entry nearest its mean, the lowest index among equals.
    const TSortedSearch Search(std::vector<TRGB>(Dest.GetPaletteData(), Dest.GetPaletteData() + Count));
    std::fill(Sums.begin(), Sums.end(), TCell{});
    for (const TPoint& P : Points) {
      TCell& S = Sums[static_cast<std::size_t>(Search.Nearest(RGBColor(P.R, P.G, P.B)))];
      S.Count += P.Sums.Count;
      S.RSum += P.Sums.RSum;
      S.GSum += P.Sums.GSum;
      S.BSum += P.Sums.BSum;
    }
    bool Moved = false;
    for (int k = 0; k < Movable; ++k) {
      const TCell& S = Sums[static_cast<std::size_t>(k)];
      if (S.Count == 0) continue;
      const TRGB E = RGBColor(RoundedMean(S.RSum, S.Count), RoundedMean(S.GSum, S.Count), RoundedMean(S.BSum, S.Count));
      if (E == Dest.GetPaletteEntry(k)) continue;
      Dest.SetPaletteEntry(k, E);
      Moved = true;
    }
    if (!Moved) break;
  }
}

}  // namespace pg
