// Tables that answer the nearest-index searches of the fixed palettes in one look-up
// where the searches take several steps; built once from those searches, so they give
// exactly what the searches give.

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "pgraphic/nearest_index.h"

namespace pg::nearest {

namespace {

// Squared distance from channel value c to the closest and the farthest value of Lo .. Hi.
int NearSquare(int c, int Lo, int Hi) {
  const int d = c < Lo ? Lo - c : c > Hi ? c - Hi : 0;
  return d * d;
}
int FarSquare(int c, int Lo, int Hi) {
  const int d = std::max(c - Lo, Hi - c);
  return d * d;
}

// On the heap: half a megabyte is too much for a worker thread's stack.
std::unique_ptr<const TSpecial252Fine> MakeSpecial252Fine() {
  const TSpecial252Cells& Cells = Special252Cells();
  auto Made = std::make_unique<TSpecial252Fine>();
  TSpecial252Fine& F = *Made;
  std::vector<TPacked> Kept;
  constexpr int Bits = SpecialFineBits, Side = 1 << Bits, Width = 256 / Side;
  for (int n = 0; n < Side * Side * Side; ++n) {
    const int r0 = (n >> (2 * Bits)) * Width, g0 = ((n >> Bits) & (Side - 1)) * Width, b0 = (n & (Side - 1)) * Width;
    // Every colour of the fine cell lies in one coarse cell: the coarse cells begin at
    // channel values 16 + 32 k, multiples of the fine cells' width.
    const int c = 81 * ((r0 + 16) >> 5) + 9 * ((g0 + 16) >> 5) + ((b0 + 16) >> 5);
    const int First = Cells.Start[static_cast<std::size_t>(c)], Last = Cells.Start[static_cast<std::size_t>(c) + 1];
    const auto Near = [&](TRGB E) {
      return NearSquare(RedOf(E), r0, r0 + Width - 1) + NearSquare(GreenOf(E), g0, g0 + Width - 1) + NearSquare(BlueOf(E), b0, b0 + Width - 1);
    };
    const auto Far = [&](TRGB E) {
      return FarSquare(RedOf(E), r0, r0 + Width - 1) + FarSquare(GreenOf(E), g0, g0 + Width - 1) + FarSquare(BlueOf(E), b0, b0 + Width - 1);
    };
    Kept.clear();
    int Bound = 1 << 30;
    for (int i = First; i < Last; ++i)
      Bound = std::min(Bound, Far(Special252Colors[Cells.Entries[static_cast<std::size_t>(i)]]));
    // An entry farther from the whole cell than another entry is from any of its
    // colours is nearest to none of them; the rest keep the coarse list's order, which
    // decides between equally near entries.
    for (int i = First; i < Last; ++i) {
      const std::uint8_t e = Cells.Entries[static_cast<std::size_t>(i)];
      if (Near(Special252Colors[e]) <= Bound) Kept.push_back(Pack(e, Special252Colors[e]));
    }
    auto& K = F[static_cast<std::size_t>(n)];
    if (Kept.size() > K.size()) {
      K.fill(NoCandidates);
      continue;
    }
    for (std::size_t j = 0; j < K.size(); ++j) K[j] = Kept[std::min(j, Kept.size() - 1)];
  }
  return Made;
}

}  // namespace

const TSpecial252Fine& Special252Fine() {
  static const std::unique_ptr<const TSpecial252Fine> Fine = MakeSpecial252Fine();
  return *Fine;
}

const TSys16Packed& Sys16Packed() {
  static const TSys16Packed Cells = [] {
    TSys16Packed P;
    for (std::size_t n = 0; n < P.size(); ++n)
      for (std::size_t j = 0; j < P[n].size(); ++j) {
        const std::uint8_t e = Sys16Candidates[n][j];
        P[n][j] = Pack(e, Special252Colors[e]);
      }
    return P;
  }();
  return Cells;
}

const TGrayMap& GrayMap(TPaletteIdent Ident, bool Weighted) {
  static std::array<std::array<TGrayMap, 2>, pSource + 1> Maps;
  static std::array<std::array<std::once_flag, 2>, pSource + 1> Made;
  TGrayMap& Map = Maps[Ident][Weighted];
  std::call_once(Made[Ident][Weighted], [&] {
    Map.fill(0);
    WithStandard(Ident, Weighted, [&](auto Nearest) {
      for (int v = 0; v < 256; ++v) Map[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(Nearest(RGBColor(v, v, v)));
    });
  });
  return Map;
}

}  // namespace pg::nearest
