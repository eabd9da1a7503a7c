#pragma once
// Nearest palette index of a colour for each standard palette, as closed formulas or
// small candidate searches. Shared by NearestPaletteIndex and the row writers of the
// conversion engine, which call them without the per-call overhead.

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "pgraphic/palettes.h"

namespace pg::nearest {

constexpr int Dist2(TRGB A, TRGB B) {
  const int dr = RedOf(A) - RedOf(B), dg = GreenOf(A) - GreenOf(B), db = BlueOf(A) - BlueOf(B);
  return dr * dr + dg * dg + db * db;
}

// A nearest-entry answer with the entry itself: its colour in the low 24 bits (the
// channel accessors ignore the rest) and its index in the top 8. Error diffusion needs
// both, and carrying the colour saves a palette look-up on the path from one pixel's
// error to the next pixel's search.
using TPacked = std::uint32_t;
constexpr TPacked Pack(int Index, TRGB Color) {
  return (static_cast<std::uint32_t>(Color) & 0xFFFFFFu) | (static_cast<std::uint32_t>(Index) << 24);
}
constexpr int IndexOf(TPacked P) { return static_cast<int>(P >> 24); }
constexpr TRGB ColorOf(TPacked P) { return static_cast<TRGB>(P & 0xFFFFFFu); }

// Dist2 to a packed entry with the squares looked up: the candidate searches
// compute several distances at once, and the processor runs more loads than
// multiplications at a time; so it reads the entry's channels as bytes, the order
// in which a little-endian processor stores them, rather than shifting them out.
inline constexpr auto Squares = [] {
  std::array<int, 511> T{};
  for (int d = -255; d <= 255; ++d) T[static_cast<std::size_t>(d + 255)] = d * d;
  return T;
}();
static_assert(std::endian::native == std::endian::little);
inline int TableDist2(int R, int G, int B, const TPacked& E) {
  const int* Sq = Squares.data() + 255;
  const auto* Bytes = reinterpret_cast<const unsigned char*>(&E);
  return Sq[R - Bytes[0]] + Sq[G - Bytes[1]] + Sq[B - Bytes[2]];
}

// Sys16Candidates with their colours.
using TSys16Packed = std::array<std::array<TPacked, 3>, 64>;
const TSys16Packed& Sys16Packed();

// The channels come apart, so that the caller's channel values reach the search
// without being packed into a colour and taken out again.
inline TPacked Sys16Entry(const TSys16Packed& Cells, int R, int G, int B) {
  const auto& Cand = Cells[static_cast<std::size_t>(((R >> 6) << 4) + ((G >> 6) << 2) + (B >> 6))];
  // Many cells list one entry three times, among them the mid-tones of photos.
  if (Cand[0] == Cand[1] && Cand[1] == Cand[2]) return Cand[0];
  // The first nearest of the three; a repeated candidate is never nearer than itself,
  // so the comparisons need no branch.
  const int d0 = TableDist2(R, G, B, Cand[0]), d1 = TableDist2(R, G, B, Cand[1]), d2 = TableDist2(R, G, B, Cand[2]);
  const int Best = d1 < d0 ? d1 : d0;
  const TPacked Result = d1 < d0 ? Cand[1] : Cand[0];
  return d2 < Best ? Cand[2] : Result;
}

inline int Special252(const TSpecial252Cells& Cells, TRGB Color) {
  const int n = 81 * ((RedOf(Color) + 16) >> 5) + 9 * ((GreenOf(Color) + 16) >> 5) + ((BlueOf(Color) + 16) >> 5);
  const int First = Cells.Start[static_cast<std::size_t>(n)], Last = Cells.Start[static_cast<std::size_t>(n) + 1];
  int Result = Cells.Entries[static_cast<std::size_t>(First)];
  int Best = Dist2(Color, Special252Colors[static_cast<std::size_t>(Result)]);
  for (int i = First + 1; i < Last; ++i) {
    const int e = Cells.Entries[static_cast<std::size_t>(i)];
    const int d = Dist2(Color, Special252Colors[static_cast<std::size_t>(e)]);
    if (d < Best) {
      Best = d;
      Result = e;
    }
  }
  return Result;
}

// pSpecial252 candidates on the finer grid of the top five bits of each channel, cell
// n = 1024 (r >> 3) + 32 (g >> 3) + (b >> 3): the coarse cell's list without the
// entries nearest to no colour of the fine cell, in the coarse list's order and padded
// to four with its last entry (a later equal entry never wins), packed with their
// colours; NoCandidates first where more than four remain. Most cells hold one or two,
// and four distances without a branch beat a loop whose length the processor cannot
// predict. An exact answer for every colour: the table only leaves out entries that
// cannot be nearest.
constexpr TPacked NoCandidates = 0xFFFFFFFFu;  // index 255: no pSpecial252 entry
constexpr int SpecialFineBits = 5;
constexpr std::size_t SpecialCandidates = 4;
using TSpecial252Fine = std::array<std::array<TPacked, SpecialCandidates>, 1 << (3 * SpecialFineBits)>;
const TSpecial252Fine& Special252Fine();

// Same entry as Special252, mostly by the finer grid.
inline TPacked Special252Entry(const TSpecial252Fine& Fine, const TSpecial252Cells& Cells, int R, int G, int B) {
  constexpr int Drop = 8 - SpecialFineBits;
  const auto& K =
      Fine[static_cast<std::size_t>(((R >> Drop) << (2 * SpecialFineBits)) | ((G >> Drop) << SpecialFineBits) | (B >> Drop))];
  if (K[0] == NoCandidates) [[unlikely]] {
    const int k = Special252(Cells, RGBColor(R, G, B));
    return Pack(k, Special252Colors[static_cast<std::size_t>(k)]);
  }
  TPacked Result = K[0];
  int Best = TableDist2(R, G, B, K[0]);
  for (std::size_t j = 1; j < SpecialCandidates; ++j) {
    const int d = TableDist2(R, G, B, K[j]);
    Result = d < Best ? K[j] : Result;
    Best = d < Best ? d : Best;
  }
  return Result;
}

inline int Special252Fast(const TSpecial252Fine& Fine, const TSpecial252Cells& Cells, TRGB Color) {
  return IndexOf(Special252Entry(Fine, Cells, RedOf(Color), GreenOf(Color), BlueOf(Color)));
}

// Index of a standard palette nearest to grey RGB(v, v, v), per v: what WithStandard's
// search gives, in one look-up.
using TGrayMap = std::array<std::uint8_t, 256>;
const TGrayMap& GrayMap(TPaletteIdent Ident, bool Weighted);

inline int Special125Level(int c) { return ((c == 224 ? 225 : c) + 31) / 64; }

// Calls F with a functor TRGB -> index for a standard palette identity and returns
// true; returns false (without calling F) for the others.
template <typename F>
bool WithStandard(TPaletteIdent Ident, bool Weighted, F&& Use) {
  const auto Gray = [Weighted](TRGB C) { return GrayValue(C, Weighted); };
  switch (Ident) {
    case pBlackWhite: Use([=](TRGB C) { return (Gray(C) + 1) / 384; }); return true;
    case pSysGray4:
      Use([=](TRGB C) {
        const int v = Gray(C);
        return v < 193 ? 0 : v < 481 ? 1 : v < 671 ? 2 : 3;
      });
      return true;
    case pSys16: {
      const TSys16Packed& Cells = Sys16Packed();
      Use([&Cells](TRGB C) { return IndexOf(Sys16Entry(Cells, RedOf(C), GreenOf(C), BlueOf(C))); });
      return true;
    }
    case pGray4: Use([=](TRGB C) { return (Gray(C) + 127) / 255; }); return true;
    case pGray16: Use([=](TRGB C) { return (Gray(C) + 25) / 51; }); return true;
    case pGray236: {
      const std::uint8_t* L = Gray236Lookup().data();
      Use([=](TRGB C) { return static_cast<int>(L[Gray(C)]); });
      return true;
    }
    case pGray256: Use([=](TRGB C) { return (Gray(C) + 1) / 3; }); return true;
    case pSpecial125:
      Use([](TRGB C) { return 25 * Special125Level(RedOf(C)) + 5 * Special125Level(GreenOf(C)) + Special125Level(BlueOf(C)); });
      return true;
    case pSpecial216:
      Use([](TRGB C) { return 36 * ((RedOf(C) + 24) / 51) + 6 * ((GreenOf(C) + 24) / 51) + (BlueOf(C) + 24) / 51; });
      return true;
    case pSpecial252: {
      const TSpecial252Fine& Fine = Special252Fine();
      const TSpecial252Cells& Cells = Special252Cells();
      Use([&Fine, &Cells](TRGB C) { return Special252Fast(Fine, Cells, C); });
      return true;
    }
    default: return false;
  }
}

}  // namespace pg::nearest
