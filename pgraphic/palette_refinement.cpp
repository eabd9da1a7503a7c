#include "pgraphic/palette_refinement.h"

#include "pgraphic/nearest_index.h"
#include "pgraphic/sorted_search.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <vector>

namespace pg {

namespace {

// The source colours are gathered in cells of the top six bits of each channel; a
// cell holds its pixel count and channel sums, so its mean is exact.
constexpr int CellBits = 6;
constexpr int CellCount = 1 << (3 * CellBits);

// Rounds of splits between the runs of passes, and the most entries one round moves:
// enough to lift a photo's palette out of the local fit its start left it in, and
// cheap next to the mapping that follows.
constexpr int SplitRounds = 6;
constexpr int SplitsPerRound = 16;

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

// Lloyd passes over the counted cells, and the moves of little-used entries between them.
class TRefinement {
public:
  TRefinement(TPixelGraphic& Dest, std::vector<TPoint> Points, int Movable)
      : FDest(Dest), FPoints(std::move(Points)), FOwners(FPoints.size()), FMovable(Movable),
        FCount(static_cast<std::size_t>(Dest.PaletteCount())) {}

  // Up to Passes passes; stops early once no entry moves.
  void Passes(int Passes) {
    for (int p = 0; p < Passes; ++p)
      if (!Pass()) break;
  }

  // Moves up to SplitsPerRound entries whose colours the entries nearest to them would
  // take at the least cost into the clusters of greatest error, each such cluster split
  // along its widest channel; false when no move pays. Reads the owners of the last pass.
  bool Split() {
    Measure();
    // Dropping an entry hands its colours to the entry with colours that takes them at
    // the least cost, Ward's n1 n2 / (n1 + n2) d^2; an entry without colours is free.
    std::vector<double> Cost(FCount, 0);
    std::vector<std::size_t> Heir(FCount, NoHeir);
    const TRGB* Pal = FDest.GetPaletteData();
    for (std::size_t a = 0; a < static_cast<std::size_t>(FMovable); ++a) {
      const auto na = static_cast<double>(FClusters[a].Count);
      if (na == 0) continue;
      Cost[a] = HUGE_VAL;
      for (std::size_t b = 0; b < FCount; ++b) {
        const auto nb = static_cast<double>(FClusters[b].Count);
        if (b == a || nb == 0) continue;
        const double c = na * nb / (na + nb) * nearest::Dist2(Pal[a], Pal[b]);
        if (c < Cost[a]) Cost[a] = c, Heir[a] = b;
      }
    }
    std::vector<std::size_t> Drops(static_cast<std::size_t>(FMovable)), Worst(FCount);
    std::iota(Drops.begin(), Drops.end(), 0);
    std::iota(Worst.begin(), Worst.end(), 0);
    std::stable_sort(Drops.begin(), Drops.end(), [&](std::size_t a, std::size_t b) { return Cost[a] < Cost[b]; });
    std::stable_sort(Worst.begin(), Worst.end(),
                     [&](std::size_t a, std::size_t b) { return FClusters[a].Error() > FClusters[b].Error(); });

    // An entry, its heir and a split cluster take part in one move per round at most.
    std::vector<bool> Used(FCount, false);
    int Moves = 0;
    auto w = Worst.begin();
    for (const std::size_t d : Drops) {
      if (Moves == SplitsPerRound) break;
      if (Used[d]) continue;
      while (w != Worst.end() && (Used[*w] || *w == d)) ++w;
      // A split takes back about half its cluster's error at best.
      if (w == Worst.end() || Cost[d] >= 0.5 * static_cast<double>(FClusters[*w].Error())) break;
      Used[d] = Used[*w] = true;
      if (Heir[d] != NoHeir) Used[Heir[d]] = true;
      SplitInto(*w, d);
      ++Moves;
    }
    return Moves > 0;
  }

private:
  static constexpr std::size_t NoHeir = std::numeric_limits<std::size_t>::max();

  // Pixel count and squared error per channel of the colours an entry takes.
  struct TCluster {
    std::uint64_t Count = 0;
    std::array<std::uint64_t, 3> Err{};
    std::uint64_t Error() const { return Err[0] + Err[1] + Err[2]; }
  };

  // Assigns every point to its nearest entry, then moves each movable entry that has
  // colours to their mean; false when no entry moved.
  bool Pass() {
    const TRGB* Pal = FDest.GetPaletteData();
    const TSortedSearch Search(std::vector<TRGB>(Pal, Pal + FCount));
    std::vector<TCell> Sums(FCount);
    for (std::size_t i = 0; i < FPoints.size(); ++i) {
      // Each counted cell goes to the entry nearest its mean, the lowest index among equals.
      const TPoint& P = FPoints[i];
      FOwners[i] = Search.Nearest(RGBColor(P.R, P.G, P.B));
      TCell& S = Sums[static_cast<std::size_t>(FOwners[i])];
      S.Count += P.Sums.Count;
      S.RSum += P.Sums.RSum;
      S.GSum += P.Sums.GSum;
      S.BSum += P.Sums.BSum;
    }
    bool Moved = false;
    for (int k = 0; k < FMovable; ++k) {
      const TCell& S = Sums[static_cast<std::size_t>(k)];
      if (S.Count == 0) continue;
      const TRGB E = RGBColor(RoundedMean(S.RSum, S.Count), RoundedMean(S.GSum, S.Count), RoundedMean(S.BSum, S.Count));
      if (E == Pal[k]) continue;
      FDest.SetPaletteEntry(k, E);
      Moved = true;
    }
    return Moved;
  }

  // The clusters of the last pass's owners around the entries as they stand now.
  void Measure() {
    const TRGB* Pal = FDest.GetPaletteData();
    FClusters.assign(FCount, TCluster{});
    for (std::size_t i = 0; i < FPoints.size(); ++i) {
      const TPoint& P = FPoints[i];
      const TRGB E = Pal[FOwners[i]];
      TCluster& C = FClusters[static_cast<std::size_t>(FOwners[i])];
      const std::array<int, 3> d{P.R - RedOf(E), P.G - GreenOf(E), P.B - BlueOf(E)};
      C.Count += P.Sums.Count;
      for (std::size_t c = 0; c < 3; ++c) C.Err[c] += P.Sums.Count * static_cast<std::uint64_t>(d[c] * d[c]);
    }
  }

  // Splits the cluster of entry Host along its widest channel: Host (when movable) and
  // Freed go to 0.8 deviations below and above it, near the means of its two halves.
  void SplitInto(std::size_t Host, std::size_t Freed) {
    const TCluster& C = FClusters[Host];
    const auto Ch = static_cast<std::size_t>(std::max_element(C.Err.begin(), C.Err.end()) - C.Err.begin());
    const auto Offset =
        static_cast<int>(std::lround(0.8 * std::sqrt(static_cast<double>(C.Err[Ch]) / static_cast<double>(C.Count))));
    const TRGB H = FDest.GetPaletteEntry(static_cast<int>(Host));
    std::array<int, 3> Low{RedOf(H), GreenOf(H), BlueOf(H)}, High = Low;
    Low[Ch] = std::max(Low[Ch] - Offset, 0);
    High[Ch] = std::min(High[Ch] + Offset, 255);
    if (Host < static_cast<std::size_t>(FMovable))
      FDest.SetPaletteEntry(static_cast<int>(Host), RGBColor(Low[0], Low[1], Low[2]));
    FDest.SetPaletteEntry(static_cast<int>(Freed), RGBColor(High[0], High[1], High[2]));
  }

  TPixelGraphic& FDest;
  std::vector<TPoint> FPoints;
  std::vector<int> FOwners;  // nearest entry of each point in the last pass
  std::vector<TCluster> FClusters;
  int FMovable;
  std::size_t FCount;
};

}  // namespace

void RefinePalette(TPixelGraphic& Dest, const TPixelGraphic& Source, int Movable, int Passes) {
  Movable = std::min(Movable, Dest.PaletteCount());
  if (Source.GetBitCountNum() != 3 || Movable < 1 || Passes < 1 || Source.GetWidth() < 1 || Source.GetHeight() < 1)
    return;
  std::vector<TPoint> Points = CountCells(Dest, Source);
  if (Points.empty()) return;
  TRefinement R(Dest, std::move(Points), Movable);
  R.Passes(Passes);
  for (int Round = 0; Round < SplitRounds && R.Split(); ++Round) R.Passes(Passes);
}

}  // namespace pg
