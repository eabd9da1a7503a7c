// The pixel writer of palette images: nearest index, or serpentine Floyd-Steinberg
// error diffusion with the error carried through a limit curve (optionally soft-kneed)
// that keeps small palettes from smearing colour errors across the image.

#include <algorithm>
#include <array>
#include <type_traits>

#include "pgraphic/exceptions.h"
#include "pgraphic/lang_str.h"
#include "pgraphic/nearest_index.h"
#include "pgraphic/pixel_graphic.h"
#include "pgraphic/pixel_store.h"
#include "pgraphic/sorted_search.h"

namespace pg {

namespace {

// The error limit the palette's identity calls for, with the soft knee on.
int AutoErrorLimit(TPaletteIdent Ident) {
  switch (Ident) {
    case pBlackWhite: return 255;
    case pSysGray4:
    case pSys16:
    case pGray4: return 128;
    case pGray236: return 3;
    case pGray256: return 2;
    case pSpecial125:
    case pSpecial252: return 104;
    case pSpecial216: return 86;
    default: return 32;
  }
}

// Accumulated sixteenths rounded to channel steps, halves away from zero.
inline int RoundError(std::int32_t a) { return a >= 0 ? (a + 8) >> 4 : -((8 - a) >> 4); }

// An accumulator receives at most 16 sixteenths of errors of at most 255 steps.
constexpr int MaxAccumulated = 16 * 256;

// Raw state of one error-diffusion row, so the hot loop works on plain pointers.
struct TDitherRow {
  std::int32_t* Cur;           // errors of this row, column -1 at index 0
  std::int32_t* Next;          // errors of the next row
  const std::int32_t* Limit;   // limited error in channel steps per accumulator value
  bool Gray;                   // grey palette: one error, in the green slot
  bool Weighted;               // RGB weighting of grey values
};

// A channel value plus its limited error, clamped to the channel range: what
// ClampTable gives. Most sums lie in the range already, and a branch the processor
// predicts keeps the clamp off the path from one pixel's error to the next pixel's
// search, where a look-up or conditional moves would lengthen it.
inline int ClampChannel(int v) {
  if (static_cast<unsigned>(v) > 255u) [[unlikely]] v = v < 0 ? 0 : 255;
  return v;
}

// Columns of one row through the pixel writer, in serpentine order: error diffusion
// when D is given (the error left at a pixel goes 7/16 to the pixel ahead, 3/16, 5/16
// and 1/16 to the next row behind, below and ahead of it), otherwise the nearest index
// of each colour. NearestEntry(R, G, B) gives the packed nearest entry of a colour,
// whose index must be below PalCount; StoreIndex(X, k) puts index k at column X. The
// functors come by value: copies the compiler can keep in registers, where references
// would be reloaded after every store into the error rows.
template <typename Nearest, typename Store>
[[gnu::flatten]] void WriteIndices(const TDitherRow* D, int Y, const int* Columns, std::size_t Count,
                                   const std::uint8_t* BGR, Nearest NearestEntry, unsigned PalCount, Store StoreIndex) {
  const bool Back = (Y & 1) != 0;
  if (!D) {
    for (std::size_t i = 0; i < Count; ++i) {
      const std::size_t c = Back ? Count - 1 - i : i;
      const std::uint8_t* P = BGR + 3 * c;
      StoreIndex(Columns[c], nearest::IndexOf(NearestEntry(P[2], P[1], P[0])));
    }
    return;
  }
  const std::int32_t* Limit = D->Limit;
  // The accumulators stay within the table unless columns repeat within a row; a
  // branch the processor predicts keeps that check off the path through the pixels.
  const auto Curve = [Limit](std::int32_t a) {
    if (static_cast<std::uint32_t>(a + MaxAccumulated) > 2u * MaxAccumulated) [[unlikely]]
      a = std::clamp(a, -MaxAccumulated, MaxAccumulated);
    return Limit[a];
  };
  const auto Entry = [PalCount](nearest::TPacked E) {
    if (static_cast<unsigned>(nearest::IndexOf(E)) >= PalCount) [[unlikely]]
      throw EPGInvalidPaletteIndex(PGLangStr(3));
    return nearest::ColorOf(E);
  };
  std::int32_t* const CurRow = D->Cur;
  std::int32_t* const NextRow = D->Next;
  const bool Weighted = D->Weighted;
  const int Step = Back ? -1 : 1;
  const std::ptrdiff_t Ahead = 3 * Step;
  const std::ptrdiff_t Pixel = Back ? -3 : 3;  // from one source pixel to the next in serpentine order
  // A loop for grey palettes and one for the others, each with only its own work.
  const auto Diffuse = [&](auto GrayPalette) {
    constexpr bool Gray = decltype(GrayPalette)::value;
    std::size_t i = 0;
    while (i < Count) {
      // A run of neighbouring columns: the accumulators of the pixel ahead stay in
      // registers from one pixel to the next, so that no pixel waits for the store of
      // its own accumulators, the wait that would bound this loop.
      const std::size_t c0 = Back ? Count - 1 - i : i;
      const int X0 = Columns[c0];
      std::size_t Run = 1;
      while (i + Run < Count && Columns[Back ? c0 - Run : c0 + Run] == X0 + Step * static_cast<int>(Run)) ++Run;
      std::int32_t* Cur = CurRow + 3 * (static_cast<std::ptrdiff_t>(X0) + 1);
      std::int32_t* Next = NextRow + 3 * (static_cast<std::ptrdiff_t>(X0) + 1);
      const std::uint8_t* P = BGR + 3 * c0;
      std::int32_t A[3] = {Cur[0], Cur[1], Cur[2]};
      const auto Spread = [&](int k, int d) {
        A[k] = Cur[Ahead + k] + 7 * d;
        Cur[Ahead + k] = A[k];
        Next[-Ahead + k] += 3 * d;
        Next[k] += 5 * d;
        Next[Ahead + k] += d;
      };
      int X = X0;
      for (std::size_t j = 0; j < Run; ++j, X += Step, Cur += Ahead, Next += Ahead, P += Pixel) {
        nearest::TPacked K;
        if constexpr (!Gray) {
          const int R1 = ClampChannel(Curve(A[0]) + P[2]), G1 = ClampChannel(Curve(A[1]) + P[1]),
                    B1 = ClampChannel(Curve(A[2]) + P[0]);
          K = NearestEntry(R1, G1, B1);
          const TRGB E = Entry(K);
          Spread(0, R1 - RedOf(E));
          Spread(1, G1 - GreenOf(E));
          Spread(2, B1 - BlueOf(E));
        } else {
          const int v = ClampChannel(GrayValue(RGBColor(P[2], P[1], P[0]), Weighted) / 3 + Curve(A[1]));
          K = NearestEntry(v, v, v);
          Spread(1, v - GreenOf(Entry(K)));
        }
        StoreIndex(X, nearest::IndexOf(K));
      }
      i += Run;
    }
  };
  if (D->Gray) Diffuse(std::true_type{});
  else Diffuse(std::false_type{});
}

// The general search and the palette's own entry check, for identities without a
// table of their own. Pack keeps the low byte of the index, all that a store keeps.
nearest::TPacked SearchedEntry(TPixelGraphic& G, TRGB C) {
  const int k = G.NearestPaletteIndex(C);
  return nearest::Pack(k, G.GetPaletteEntry(k));
}

// The index check of WriteIndices left to GetPaletteEntry.
constexpr unsigned AnyIndex = 256;

}  // namespace

void TPixelGraphic::InitDither() {
  const std::size_t n = 3 * (static_cast<std::size_t>(FWidth) + 2);
  FDitherErrors.assign(n, 0);
  FDitherNextErrors.assign(n, 0);
  FIsGray = std::all_of(FPalette.begin(), FPalette.end(),
                        [](TRGB C) { return RedOf(C) == BlueOf(C) && GreenOf(C) == BlueOf(C); });

  const bool Auto = FDitherErrorLimitAuto;
  const int L = Auto ? AutoErrorLimit(FPaletteIdent) : FDitherErrorLimit;
  const bool Soft = Auto || FDitherErrorLimitSoft;
  int T[256];
  for (int i = 0; i < 256; ++i) T[i] = i < L ? i : L;
  if (Soft)
    for (int i = L / 2; i <= 3 * L / 2 && i < 255; ++i) T[i] = i / 2 + L / 4;
  // Indexed by the accumulator itself, so that rounding and limiting are one look-up.
  FDitherLimits.assign(2 * MaxAccumulated + 1, 0);
  for (int a = -MaxAccumulated; a <= MaxAccumulated; ++a) {
    const int e = std::clamp(RoundError(a), -255, 255);
    FDitherLimits[static_cast<std::size_t>(a + MaxAccumulated)] = e >= 0 ? T[e] : -T[-e];
  }
}

void TPixelGraphic::NextDitherRow() {
  std::swap(FDitherErrors, FDitherNextErrors);
  std::fill(FDitherNextErrors.begin(), FDitherNextErrors.end(), 0);
}

void TPixelGraphic::FreeDitherBuffers() {
  FDitherErrors = {};
  FDitherNextErrors = {};
  FDitherLimits = {};
}

void TPixelGraphic::DitherPixel(int X, int Y, int R, int G, int B) {
  if (X < 0 || X >= FWidth || Y < 0 || Y >= FHeight || FDitherErrors.empty()) return;
  const TDitherRow D{FDitherErrors.data(), FDitherNextErrors.data(), FDitherLimits.data() + MaxAccumulated, FIsGray,
                     FRGBWeighting};
  const std::uint8_t BGR[3] = {static_cast<std::uint8_t>(B), static_cast<std::uint8_t>(G), static_cast<std::uint8_t>(R)};
  WriteIndices(
      &D, Y, &X, 1, BGR, [this](int R, int G, int B) { return SearchedEntry(*this, RGBColor(R, G, B)); }, AnyIndex,
      [this, Y](int Column, int k) { SetPixel(Column, Y, k); });
}

void TPixelGraphic::WriteRow(int Y, const int* Columns, std::size_t Count, const std::uint8_t* BGR) {
  if (Y < 0 || Y >= FHeight || !FBits) return;
  std::uint8_t* Row = GetScanLine(Y);
  if (FBitCountNum == 3) {
    for (std::size_t c = 0; c < Count; ++c) {
      std::uint8_t* P = Row + 3 * static_cast<std::size_t>(Columns[c]);
      P[0] = BGR[3 * c], P[1] = BGR[3 * c + 1], P[2] = BGR[3 * c + 2];
    }
    return;
  }
  if (Count == 0) return;

  // Every index 0 .. 255 packed with its entry (black past the palette's end, where
  // the index check in WriteIndices throws before the colour is used).
  const auto PalCount = static_cast<unsigned>(FPalette.size());
  std::array<nearest::TPacked, 256> Packed;
  for (unsigned i = 0; i < Packed.size(); ++i)
    Packed[i] = nearest::Pack(static_cast<int>(i), i < PalCount ? FPalette[i] : 0);
  const TDitherRow Rows{FDitherErrors.data(), FDitherNextErrors.data(), FDitherLimits.data() + MaxAccumulated, FIsGray,
                        FRGBWeighting};
  const TDitherRow* D = FDitherErrors.empty() ? nullptr : &Rows;
  // Each depth gets a loop of its own, so the store is no switch per pixel.
  const auto RunChecked = [&](auto NearestEntry, unsigned Below) {
    switch (FBitCountNum) {
      case 0:
        WriteIndices(D, Y, Columns, Count, BGR, NearestEntry, Below, [Row](int X, int k) { StorePixel(Row, 0, X, k); });
        break;
      case 1:
        WriteIndices(D, Y, Columns, Count, BGR, NearestEntry, Below, [Row](int X, int k) { StorePixel(Row, 1, X, k); });
        break;
      default:
        WriteIndices(D, Y, Columns, Count, BGR, NearestEntry, Below,
                     [Row](int X, int k) { Row[X] = static_cast<std::uint8_t>(k); });
    }
  };
  const auto Run = [&](auto NearestEntry) { RunChecked(NearestEntry, PalCount); };
  // Searches that give an index; the palette images' searches give no index past 255.
  const auto RunIndexed = [&](auto NearestIndex) {
    Run([&Packed, NearestIndex](int R, int G, int B) {
      return Packed[static_cast<std::size_t>(NearestIndex(R, G, B))];
    });
  };

  // The searches below give what NearestPaletteIndex gives, without its per-call
  // dispatch; its one-colour memo cannot change a result, only save a search. A
  // standard identity holds exactly the standard entries (SetPaletteIdent and
  // UpdatePaletteInfo see to that), so the tables with their colours hold this
  // palette's colours.
  if (D && FIsGray && !StandardPalette(FPaletteIdent).empty()) {
    // Diffusion into a standard grey palette asks only for greys: one look-up each.
    const nearest::TGrayMap& Map = nearest::GrayMap(FPaletteIdent, FRGBWeighting);
    std::array<nearest::TPacked, 256> Grays;
    for (std::size_t v = 0; v < Grays.size(); ++v) Grays[v] = Packed[Map[v]];
    Run([&Grays](int, int G, int) { return Grays[static_cast<std::size_t>(G)]; });
    return;
  }
  if (FPaletteIdent == pSys16) {
    const nearest::TSys16Packed& Cells = nearest::Sys16Packed();
    Run([&Cells](int R, int G, int B) { return nearest::Sys16Entry(Cells, R, G, B); });
    return;
  }
  if (FPaletteIdent == pSpecial252) {
    const nearest::TSpecial252Fine& Fine = nearest::Special252Fine();
    const TSpecial252Cells& Cells = Special252Cells();
    Run([&Fine, &Cells](int R, int G, int B) { return nearest::Special252Entry(Fine, Cells, R, G, B); });
    return;
  }
  if (nearest::WithStandard(FPaletteIdent, FRGBWeighting, [&](auto NearestIndex) {
        RunIndexed([NearestIndex](int R, int G, int B) { return NearestIndex(RGBColor(R, G, B)); });
      }))
    return;
  if (FPaletteIdent == pUnknown && !FPalette.empty()) {
    if (FColorCache) {
      if (FColorCacheStale) FillColorCache();
      const std::uint8_t* Table = FColorCacheTable.get();
      const std::uint8_t* Filled = FColorCacheFilled.get();
      RunIndexed([this, Table, Filled](int R, int G, int B) {
        const int n = ((R >> 3) << 11) + ((G >> 2) << 5) + (B >> 3);
        return (Filled[n >> 3] >> (n & 7)) & 1 ? static_cast<int>(Table[n]) : SearchCached(RGBColor(R, G, B));
      });
    } else {
      // The exhaustive search's answers, by the palette sorted once per row.
      const TSortedSearch Search(FPalette);
      TRGB Last = -1;
      int LastIndex = 0;
      RunIndexed([&](int R, int G, int B) {
        const TRGB C = RGBColor(R, G, B);
        if (C != Last) Last = C, LastIndex = Search.Nearest(C);
        return LastIndex;
      });
    }
    return;
  }
  // Without diffusion no entry is looked up, so none is checked.
  if (D) {
    RunChecked([this](int R, int G, int B) { return SearchedEntry(*this, RGBColor(R, G, B)); }, AnyIndex);
  } else {
    RunChecked([this](int R, int G, int B) { return nearest::Pack(NearestPaletteIndex(RGBColor(R, G, B)), 0); },
               AnyIndex);
  }
}

}  // namespace pg
