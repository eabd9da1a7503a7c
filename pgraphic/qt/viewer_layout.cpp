#include "pgraphic/qt/viewer_layout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace pg {

namespace {

int ClampToInt(std::int64_t V) {
  return static_cast<int>(
      std::clamp<std::int64_t>(V, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Round half to even (the current rounding mode is the default, to nearest), and Trunc
// toward zero, both saturating at the int range.
int RoundToInt(long double V) {
  const long double R = std::nearbyint(V);
  if (!(R > std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  if (!(R < std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  return static_cast<int>(R);
}

int TruncToInt(long double V) {
  if (!(V > std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  if (!(V < std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  return static_cast<int>(V);
}

// Floor and ceiling of A / B for B > 0, any sign of A.
std::int64_t FloorDiv(std::int64_t A, std::int64_t B) { return A >= 0 ? A / B : -((-A + B - 1) / B); }
std::int64_t CeilDiv(std::int64_t A, std::int64_t B) { return -FloorDiv(-A, B); }

}  // namespace

TLayout ComputeLayout(const TLayoutInput& In) {
  TLayout L;
  const int IW = In.ImageWidth, IH = In.ImageHeight, W = In.AreaWidth, H = In.AreaHeight;
  const int HB = In.HScrollBarHeight, VB = In.VScrollBarWidth;
  int PW = IW, PH = IH;
  long double S = 1.0L;

  if (IW > 0 && IH > 0 && W > 0 && H > 0) {
    const long double B = static_cast<long double>(W) / H;   // box aspect
    const long double A = static_cast<long double>(IW) / IH;  // image aspect

    const auto Fit = [&] {
      if (B >= A) {  // the image is relatively taller (or equal): full height
        PH = H;
        PW = TruncToInt(H * A);
        S = static_cast<long double>(PH) / IH;
      } else {
        PW = W;
        PH = TruncToInt(W / A);
        S = static_cast<long double>(PW) / IW;
      }
    };
    // Fit, unless that leaves a side shorter than the area less a scroll bar: then the
    // longer edge fills the area beside one scroll bar and the image scrolls the other way.
    const auto FitLongerEdge = [&] {
      Fit();
      if (PW >= W - VB && PH >= H - HB) return;
      if (A < B) {  // scrolls vertically
        PW = W - VB;
        PH = TruncToInt(PW / A);
        S = static_cast<long double>(PW) / IW;
      } else {  // scrolls horizontally
        PH = H - HB;
        PW = TruncToInt(PH * A);
        S = static_cast<long double>(PH) / IH;
      }
    };
    const auto ShrinkLongerEdge = [&] {
      if ((IW > W && H - HB < IH) || (W - VB < IW && IH > H)) FitLongerEdge();
    };

    switch (In.Stretch) {
      case sNeverKAR:
        break;
      case sAlways:
        PW = W;
        PH = H;
        S = -1.0L;
        break;
      case sAlwaysKAR:
        Fit();
        break;
      case sShrink:
        if (IW > W) {
          PW = W;
          S = -1.0L;
        }
        if (IH > H) {
          PH = H;
          S = -1.0L;
        }
        break;
      case sShrinkKAR:
        if (IW > W || IH > H) Fit();
        break;
      case sEnlarge: {
        const int c = IW > W ? H - HB : H;
        const int d = IH > H ? W - VB : W;
        if (IW < d) {
          PW = d;
          S = -1.0L;
        }
        if (IH < c) {
          PH = c;
          S = -1.0L;
        }
        break;
      }
      case sEnlargeKAR:
        if (IW < W && IH < H) Fit();
        break;
      case sAlwaysLongerEdgeKAR:
        FitLongerEdge();
        break;
      case sShrinkLongerEdgeKAR:
        ShrinkLongerEdge();
        break;
      case sEnlargeShrinkLongerEdgeKAR:
        if (IW < W && IH < H) Fit();
        else ShrinkLongerEdge();
        break;
      case sEnlargeLongerEdgeKAR:
        if (IW < W || IH < H) FitLongerEdge();
        break;
      case sZoomKAR:
        if (In.ZoomFactor > 0) S = In.ZoomFactor;
        PW = RoundToInt(IW * S);
        PH = RoundToInt(IH * S);
        break;
    }
  }

  L.PicBoxWidth = PW;
  L.PicBoxHeight = PH;
  L.Scale = S;

  // Centring: the area less the scroll bars the box will need; a bar across one side
  // can make the other side need its bar too, hence two passes.
  if (In.Center) {
    int c = H, d = W;
    for (int Pass = 0; Pass < 2; ++Pass) {
      if (d < PW && !L.HBarCounted) {
        c -= HB;
        L.HBarCounted = true;
      }
      if (c < PH && !L.VBarCounted) {
        d -= VB;
        L.VBarCounted = true;
      }
    }
    if (PH < c) L.Y0 = (c - PH) / 2;
    if (PW < d) L.X0 = (d - PW) / 2;
  }
  return L;
}

int PicBoxFromImage(int ImageCoord, int ImageSize, int PicBoxSize) {
  if (ImageSize <= 0) return 0;
  return ClampToInt(static_cast<std::int64_t>(ImageCoord) * PicBoxSize / ImageSize);
}

int ImageFromPicBox(int PicBoxCoord, int ImageSize, int PicBoxSize) {
  if (PicBoxSize <= 0) return 0;
  return ClampToInt(static_cast<std::int64_t>(PicBoxCoord) * ImageSize / PicBoxSize);
}

QSize ComputeAutoSize(const TAutoSizeInput& In) {
  std::int64_t w = static_cast<std::int64_t>(In.ImageWidth) + 2 * static_cast<std::int64_t>(In.Border);
  std::int64_t h = static_cast<std::int64_t>(In.ImageHeight) + 2 * static_cast<std::int64_t>(In.Border);
  bool HBar = false, VBar = false;
  for (int Pass = 0; Pass < 2; ++Pass) {
    if (w > In.MaxWidth && !HBar) {
      h += In.HScrollBarHeight;
      HBar = true;
    }
    if (h > In.MaxHeight && !VBar) {
      w += In.VScrollBarWidth;
      VBar = true;
    }
  }
  const std::int64_t Width = std::max<std::int64_t>(std::min<std::int64_t>(w, In.MaxWidth), In.MinWidth);
  const std::int64_t Height = std::max<std::int64_t>(std::min<std::int64_t>(h, In.MaxHeight), In.MinHeight);
  return QSize(ClampToInt(Width), ClampToInt(Height));
}

std::vector<QRect> MarginBands(const QRect& R, const QRect& Client) {
  const int CL = Client.x(), CT = Client.y(), CR = Client.x() + Client.width(), CB = Client.y() + Client.height();
  const int RL = R.x(), RT = R.y(), RR = R.x() + R.width(), RB = R.y() + R.height();
  // Built from exclusive edges, clipped to the client, kept when non-empty.
  const auto Band = [&](int L, int T, int Rt, int B) {
    L = std::max(L, CL);
    T = std::max(T, CT);
    Rt = std::min(Rt, CR);
    B = std::min(B, CB);
    return QRect(L, T, Rt - L, B - T);
  };
  std::vector<QRect> Bands;
  for (const QRect& B : {Band(CL, CT, CR, RT), Band(CL, RB, CR, CB), Band(CL, CT, RL, CB), Band(RR, CT, CR, CB)})
    if (B.width() > 0 && B.height() > 0) Bands.push_back(B);
  return Bands;
}

TTilePlan PlanTiles(const QRect& R, const QRect& Client, const QRect& Clip, TTiling Tiling, bool FlipHorizontal,
                    bool FlipVertical) {
  TTilePlan Plan;
  const std::int64_t w = R.width(), h = R.height();
  if (w <= 0 || h <= 0) return Plan;
  const std::int64_t RL = R.x(), RT = R.y(), RR = RL + w, RB = RT + h;

  // The tile range: R alone, or with tiling as far as the client reaches on each side.
  std::int64_t FirstCol = 0, LastCol = 0, FirstRow = 0, LastRow = 0;
  if (Tiling != tNone) {
    const std::int64_t CL = Client.x(), CT = Client.y();
    const std::int64_t CR = CL + Client.width(), CB = CT + Client.height();
    if (RT > CT) FirstRow = -CeilDiv(RT - CT, h);
    if (CB > RB) LastRow = CeilDiv(CB - RB, h);
    if (RL > CL) FirstCol = -CeilDiv(RL - CL, w);
    if (CR > RR) LastCol = CeilDiv(CR - RR, w);
  }

  // Only the tiles meeting the clip, edges inclusive: tile j spans [RT + j·h, RT + j·h + h)
  // and is kept when its top <= the clip's (exclusive) bottom and its (exclusive) bottom
  // >= the clip's top; so j from ceil((clipTop - RT - h) / h) to floor((clipBottom - RT) / h).
  const std::int64_t KL = Clip.x(), KT = Clip.y(), KR = KL + Clip.width(), KB = KT + Clip.height();
  FirstRow = std::max(FirstRow, CeilDiv(KT - RT - h, h));
  LastRow = std::min(LastRow, FloorDiv(KB - RT, h));
  FirstCol = std::max(FirstCol, CeilDiv(KL - RL - w, w));
  LastCol = std::min(LastCol, FloorDiv(KR - RL, w));

  const bool MirrorColumns = Tiling == tMirrorHorizontal || Tiling == tMirror;
  const bool MirrorRows = Tiling == tMirrorVertical || Tiling == tMirror;
  for (std::int64_t j = FirstRow; j <= LastRow; ++j)
    for (std::int64_t i = FirstCol; i <= LastCol; ++i) {
      TTile T;
      T.Column = static_cast<int>(i);
      T.Row = static_cast<int>(j);
      T.Rect = QRect(ClampToInt(RL + i * w), ClampToInt(RT + j * h), static_cast<int>(w), static_cast<int>(h));
      T.FlipHorizontal = FlipHorizontal != (MirrorColumns && (i & 1) != 0);
      T.FlipVertical = FlipVertical != (MirrorRows && (j & 1) != 0);
      if (T.FlipHorizontal && T.FlipVertical) ++Plan.Both;
      else if (T.FlipHorizontal) ++Plan.HorizontalOnly;
      else if (T.FlipVertical) ++Plan.VerticalOnly;
      Plan.Tiles.push_back(T);
    }
  return Plan;
}

namespace {

// Byte tables for reversing sub-byte rows: bits reversed (1 bit), nibbles swapped (4 bits).
constexpr std::array<std::uint8_t, 256> MakeReverseTable(int Bits) {
  std::array<std::uint8_t, 256> T{};
  for (int b = 0; b < 256; ++b) {
    int r = 0;
    if (Bits == 1) {
      for (int k = 0; k < 8; ++k)
        if (b & (1 << k)) r |= 0x80 >> k;
    } else {
      r = ((b << 4) | (b >> 4)) & 0xFF;
    }
    T[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(r);
  }
  return T;
}
constexpr auto ReverseBits1 = MakeReverseTable(1);
constexpr auto ReverseBits4 = MakeReverseTable(4);

// Reverses the pixel order of a 1- or 4-bit row of Width pixels: the used bytes are
// reversed with their pixels, which leaves the source's pad bits in front; a shift of
// the whole row by their count puts the first pixel at the most significant bits and
// zeros behind the last.
void ReverseSubByteRow(const std::uint8_t* Src, std::uint8_t* Dst, int Width, int Bits,
                       std::vector<std::uint8_t>& Tmp) {
  const auto& Table = Bits == 1 ? ReverseBits1 : ReverseBits4;
  const std::size_t Used = (static_cast<std::size_t>(Width) * static_cast<std::size_t>(Bits) + 7) / 8;
  const int Pad = static_cast<int>(Used * 8 - static_cast<std::size_t>(Width) * static_cast<std::size_t>(Bits));
  for (std::size_t k = 0; k < Used; ++k) Tmp[k] = Table[Src[Used - 1 - k]];
  Tmp[Used] = 0;
  if (Pad == 0) {
    std::memcpy(Dst, Tmp.data(), Used);
    return;
  }
  for (std::size_t k = 0; k < Used; ++k)
    Dst[k] = static_cast<std::uint8_t>((Tmp[k] << Pad) | (Tmp[k + 1] >> (8 - Pad)));
}

}  // namespace

std::unique_ptr<TPixelGraphic> MirroredCopy(const TPixelGraphic& Source, bool Horizontal, bool Vertical) {
  auto Copy = std::make_unique<TPixelGraphic>();
  const int W = Source.GetWidth(), H = Source.GetHeight(), Num = Source.GetBitCountNum();
  Copy->SetFormat(W, H, Num);
  Copy->CopyPaletteFrom(Source);
  if (Source.GetEmpty() || Copy->GetEmpty()) return Copy;

  const std::size_t Stride = static_cast<std::size_t>(Source.BytesPerLine());
  const std::size_t Width = static_cast<std::size_t>(W);
  std::vector<std::uint8_t> Tmp(Stride + 1);
  for (int y = 0; y < H; ++y) {
    const std::uint8_t* Src = Source.GetScanLine(Vertical ? H - 1 - y : y);
    std::uint8_t* Dst = Copy->GetScanLine(y);
    if (!Horizontal) {
      std::memcpy(Dst, Src, Stride);
      continue;
    }
    switch (Num) {
      case 3:
        for (std::size_t x = 0; x < Width; ++x) std::memcpy(Dst + 3 * x, Src + 3 * (Width - 1 - x), 3);
        break;
      case 2:
        for (std::size_t x = 0; x < Width; ++x) Dst[x] = Src[Width - 1 - x];
        break;
      default:
        ReverseSubByteRow(Src, Dst, W, Source.GetBitCount(), Tmp);
        break;
    }
  }
  return Copy;
}

}  // namespace pg
