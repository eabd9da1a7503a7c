// The pixel writer of palette images: nearest index, or serpentine Floyd-Steinberg
// error diffusion with the error carried through a limit curve (optionally soft-kneed)
// that keeps small palettes from smearing colour errors across the image.

#include <algorithm>

#include "pgraphic/clamp_table.h"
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
  const std::uint8_t* Clamp;   // ClampTable()
  bool Gray;                   // grey palette: one error, in the green slot
  bool Weighted;               // RGB weighting of grey values
};

// Columns of one row through the pixel writer, in serpentine order: error diffusion
// when D is given (the error left at a pixel goes 7/16 to the pixel ahead, 3/16, 5/16
// and 1/16 to the next row behind, below and ahead of it), otherwise the nearest index
// of each colour. StoreIndex(X, k) puts index k at column X. The accumulators of the
// pixel ahead stay in registers as well as in the row: the next pixel of a contiguous
// run reads them without waiting for the store, the wait that bounds this loop.
// The functors come by value: copies the compiler can keep in registers, where
// references would be reloaded after every store into the error rows.
template <typename Nearest, typename Entry, typename Store>
[[gnu::flatten]] void WriteIndices(const TDitherRow* D, int Y, const int* Columns, std::size_t Count,
                                   const std::uint8_t* BGR, Nearest NearestIndex, Entry PaletteEntry, Store StoreIndex) {
  const bool Back = (Y & 1) != 0;
  if (!D) {
    for (std::size_t i = 0; i < Count; ++i) {
      const std::size_t c = Back ? Count - 1 - i : i;
      const std::uint8_t* P = BGR + 3 * c;
      StoreIndex(Columns[c], NearestIndex(RGBColor(P[2], P[1], P[0])));
    }
    return;
  }
  const std::uint8_t* Clamp = D->Clamp;
  const std::int32_t* Limit = D->Limit;
  const auto Curve = [Limit](std::int32_t a) { return Limit[std::clamp(a, -MaxAccumulated, MaxAccumulated)]; };
  const int Step = Back ? -1 : 1;
  const std::ptrdiff_t Ahead = 3 * Step;
  int AheadX = -2;  // the column whose accumulators A0 .. A2 hold; -2 for none
  std::int32_t A0 = 0, A1 = 0, A2 = 0;
  for (std::size_t i = 0; i < Count; ++i) {
    const std::size_t c = Back ? Count - 1 - i : i;
    const int X = Columns[c];
    const std::uint8_t* P = BGR + 3 * c;
    std::int32_t* Cur = D->Cur + 3 * (static_cast<std::ptrdiff_t>(X) + 1);
    std::int32_t* Next = D->Next + 3 * (static_cast<std::ptrdiff_t>(X) + 1);
    const bool Carried = X == AheadX;
    AheadX = X + Step;
    const auto Spread = [&](int Ch, int d, std::int32_t& Carry) {
      Carry = Cur[Ahead + Ch] + 7 * d;
      Cur[Ahead + Ch] = Carry;
      Next[-Ahead + Ch] += 3 * d;
      Next[Ch] += 5 * d;
      Next[Ahead + Ch] += d;
    };
    int k;
    if (!D->Gray) {
      const std::int32_t a0 = Carried ? A0 : Cur[0], a1 = Carried ? A1 : Cur[1], a2 = Carried ? A2 : Cur[2];
      const int R1 = Clamp[Curve(a0) + P[2]], G1 = Clamp[Curve(a1) + P[1]], B1 = Clamp[Curve(a2) + P[0]];
      k = NearestIndex(RGBColor(R1, G1, B1));
      const TRGB E = PaletteEntry(k);
      Spread(0, R1 - RedOf(E), A0);
      Spread(1, G1 - GreenOf(E), A1);
      Spread(2, B1 - BlueOf(E), A2);
    } else {
      const std::int32_t a1 = Carried ? A1 : Cur[1];
      const int v = Clamp[GrayValue(RGBColor(P[2], P[1], P[0]), D->Weighted) / 3 + Curve(a1)];
      k = NearestIndex(RGBColor(v, v, v));
      Spread(1, v - GreenOf(PaletteEntry(k)), A1);
    }
    StoreIndex(X, k);
  }
}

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
  const TDitherRow D{FDitherErrors.data(), FDitherNextErrors.data(), FDitherLimits.data() + MaxAccumulated,
                     ClampTable(), FIsGray, FRGBWeighting};
  const std::uint8_t BGR[3] = {static_cast<std::uint8_t>(B), static_cast<std::uint8_t>(G), static_cast<std::uint8_t>(R)};
  WriteIndices(&D, Y, &X, 1, BGR, [this](TRGB C) { return NearestPaletteIndex(C); },
               [this](int i) { return GetPaletteEntry(i); }, [this, Y](int Column, int k) { SetPixel(Column, Y, k); });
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

  const TRGB* Pal = FPalette.data();
  const auto PalCount = static_cast<unsigned>(FPalette.size());
  const auto Entry = [Pal, PalCount](int k) {
    if (static_cast<unsigned>(k) >= PalCount) throw EPGInvalidPaletteIndex(PGLangStr(3));
    return Pal[k];
  };
  const TDitherRow Rows{FDitherErrors.data(), FDitherNextErrors.data(), FDitherLimits.data() + MaxAccumulated,
                        ClampTable(), FIsGray, FRGBWeighting};
  const TDitherRow* D = FDitherErrors.empty() ? nullptr : &Rows;
  // Each depth gets a loop of its own, so the store is no switch per pixel.
  const auto RunWith = [&](auto NearestIndex, auto PaletteEntry) {
    switch (FBitCountNum) {
      case 0:
        WriteIndices(D, Y, Columns, Count, BGR, NearestIndex, PaletteEntry,
                     [Row](int X, int k) { StorePixel(Row, 0, X, k); });
        break;
      case 1:
        WriteIndices(D, Y, Columns, Count, BGR, NearestIndex, PaletteEntry,
                     [Row](int X, int k) { StorePixel(Row, 1, X, k); });
        break;
      default:
        WriteIndices(D, Y, Columns, Count, BGR, NearestIndex, PaletteEntry,
                     [Row](int X, int k) { Row[X] = static_cast<std::uint8_t>(k); });
    }
  };

  // The searches below give what NearestPaletteIndex gives, without its per-call
  // dispatch; its one-colour memo cannot change a result, only save a search.
  const auto Run = [&](auto NearestIndex) { RunWith(NearestIndex, Entry); };
  if (D && FIsGray && !StandardPalette(FPaletteIdent).empty()) {
    // Diffusion into a standard grey palette asks only for greys: one look-up each.
    const nearest::TGrayMap& Map = nearest::GrayMap(FPaletteIdent, FRGBWeighting);
    Run([&Map](TRGB C) { return static_cast<int>(Map[static_cast<std::size_t>(GreenOf(C))]); });
    return;
  }
  if (nearest::WithStandard(FPaletteIdent, FRGBWeighting, Run)) return;
  if (FPaletteIdent == pUnknown && !FPalette.empty()) {
    if (FColorCache) {
      if (FColorCacheStale) FillColorCache();
      const std::uint8_t* Table = FColorCacheTable.get();
      const std::uint8_t* Filled = FColorCacheFilled.get();
      Run([this, Table, Filled](TRGB C) {
        const int n = ((RedOf(C) >> 3) << 11) + ((GreenOf(C) >> 2) << 5) + (BlueOf(C) >> 3);
        return (Filled[n >> 3] >> (n & 7)) & 1 ? static_cast<int>(Table[n]) : SearchCached(C);
      });
    } else {
      // The exhaustive search's answers, by the palette sorted once per row.
      const TSortedSearch Search(FPalette);
      TRGB Last = -1;
      int LastIndex = 0;
      Run([&](TRGB C) {
        if (C != Last) Last = C, LastIndex = Search.Nearest(C);
        return LastIndex;
      });
    }
    return;
  }
  RunWith([this](TRGB C) { return NearestPaletteIndex(C); }, [this](int k) { return GetPaletteEntry(k); });
}

}  // namespace pg
