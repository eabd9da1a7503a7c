#include "pgraphic/orientation.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace pg {

namespace {

// Edge of the square tiles of a quarter turn: 64 source rows of a tile stay in the cache
// while the tile's destination rows are written.
constexpr int Tile = 64;

using TRows = std::vector<const std::uint8_t*>;
using TMutRows = std::vector<std::uint8_t*>;

// Pixels of Bytes bytes each from Src (W x H, row pointers top row first) into Dst.
// Every mapping is "destination (x, y) from source (sx, sy)".
template <int Bytes>
void CopyPixel(std::uint8_t* D, const std::uint8_t* S) {
  if constexpr (Bytes == 1) *D = *S;
  else std::memcpy(D, S, Bytes);
}

template <int Bytes>
void MirrorAndFlip(const TRows& Src, const TMutRows& Dst, int W, int H, bool MirrorX, bool FlipY) {
  const std::size_t RowBytes = static_cast<std::size_t>(W) * Bytes;
  for (int y = 0; y < H; ++y) {
    const std::uint8_t* S = Src[static_cast<std::size_t>(FlipY ? H - 1 - y : y)];
    std::uint8_t* D = Dst[static_cast<std::size_t>(y)];
    if (!MirrorX) {
      std::memcpy(D, S, RowBytes);
      continue;
    }
    const std::uint8_t* From = S + RowBytes - Bytes;
    for (int x = 0; x < W; ++x, D += Bytes, From -= Bytes) CopyPixel<Bytes>(D, From);
  }
}

// Quarter turns and transposes: destination W' = H, H' = W. Destination row y reads
// source column sx(y); destination column x reads source row sy(x).
template <int Bytes>
void Transpose(const TRows& Src, const TMutRows& Dst, int W, int H, bool ReverseColumns, bool ReverseRows) {
  const int DW = H, DH = W;
  std::vector<const std::uint8_t*> SrcRowOf(static_cast<std::size_t>(DW));
  for (int x = 0; x < DW; ++x) SrcRowOf[static_cast<std::size_t>(x)] = Src[static_cast<std::size_t>(ReverseRows ? H - 1 - x : x)];
  for (int ty = 0; ty < DH; ty += Tile) {
    const int YEnd = std::min(ty + Tile, DH);
    for (int tx = 0; tx < DW; tx += Tile) {
      const int XEnd = std::min(tx + Tile, DW);
      for (int y = ty; y < YEnd; ++y) {
        const std::size_t Column = static_cast<std::size_t>(ReverseColumns ? W - 1 - y : y) * Bytes;
        std::uint8_t* D = Dst[static_cast<std::size_t>(y)] + static_cast<std::size_t>(tx) * Bytes;
        for (int x = tx; x < XEnd; ++x, D += Bytes) CopyPixel<Bytes>(D, SrcRowOf[static_cast<std::size_t>(x)] + Column);
      }
    }
  }
}

template <int Bytes>
void Transform(const TRows& Src, const TMutRows& Dst, int W, int H, int Orientation) {
  switch (Orientation) {
    case 2: MirrorAndFlip<Bytes>(Src, Dst, W, H, true, false); break;
    case 3: MirrorAndFlip<Bytes>(Src, Dst, W, H, true, true); break;
    case 4: MirrorAndFlip<Bytes>(Src, Dst, W, H, false, true); break;
    case 5: Transpose<Bytes>(Src, Dst, W, H, false, false); break;
    case 6: Transpose<Bytes>(Src, Dst, W, H, false, true); break;
    case 7: Transpose<Bytes>(Src, Dst, W, H, true, true); break;
    case 8: Transpose<Bytes>(Src, Dst, W, H, true, false); break;
    default: break;
  }
}

// 1- and 4-bit rows, most significant pixel first, to one byte per pixel and back: the
// byte kernels then serve every depth.
void Unpack(const std::uint8_t* Row, int W, int Bits, std::uint8_t* Out) {
  const int PerByte = 8 / Bits, Mask = (1 << Bits) - 1;
  for (int x = 0; x < W; ++x) {
    const int Shift = 8 - Bits * (x % PerByte + 1);
    Out[x] = static_cast<std::uint8_t>(Row[x / PerByte] >> Shift & Mask);
  }
}

void Pack(const std::uint8_t* In, int W, int Bits, std::uint8_t* Row) {
  const int PerByte = 8 / Bits;
  std::memset(Row, 0, static_cast<std::size_t>((W * Bits + 7) / 8));
  for (int x = 0; x < W; ++x) Row[x / PerByte] |= static_cast<std::uint8_t>(In[x] << (8 - Bits * (x % PerByte + 1)));
}

}  // namespace

void ApplyOrientation(TPixelGraphic& Image, int Orientation) {
  if (Orientation < 2 || Orientation > 8 || Image.GetEmpty()) return;
  const int W = Image.GetWidth(), H = Image.GetHeight(), Num = Image.GetBitCountNum();
  const bool Swap = Orientation >= 5;
  const int DW = Swap ? H : W, DH = Swap ? W : H;
  const std::size_t UW = static_cast<std::size_t>(W), UH = static_cast<std::size_t>(H);

  // The source: a copy of the memory (3 bytes per pixel or packed palette indices as
  // stored), or one byte per pixel for 1 and 4 bits.
  const int Bits = Image.GetBitCount();
  std::vector<std::uint8_t> Source;
  TRows SrcRows(UH);
  if (Bits >= 8) {
    const std::uint8_t* Bits0 = Image.GetBits();
    Source.assign(Bits0, Bits0 + Image.ImageSize());
    for (int y = 0; y < H; ++y) SrcRows[static_cast<std::size_t>(y)] = Source.data() + (Image.GetScanLine(y) - Bits0);
  } else {
    Source.resize(UW * UH);
    for (int y = 0; y < H; ++y) {
      SrcRows[static_cast<std::size_t>(y)] = Source.data() + static_cast<std::size_t>(y) * UW;
      Unpack(Image.GetScanLine(y), W, Bits, Source.data() + static_cast<std::size_t>(y) * UW);
    }
  }

  Image.BeginUpdate();
  try {
    // A new size gives new memory; the same size and depth only refills it. Either way
    // the palette and its identity stay.
    Image.SetFormat(DW, DH, Num);
    const std::size_t UDW = static_cast<std::size_t>(DW), UDH = static_cast<std::size_t>(DH);
    TMutRows DstRows(UDH);
    std::vector<std::uint8_t> Unpacked;
    if (Bits >= 8) {
      for (int y = 0; y < DH; ++y) DstRows[static_cast<std::size_t>(y)] = Image.GetScanLine(y);
    } else {
      Unpacked.resize(UDW * UDH);
      for (int y = 0; y < DH; ++y) DstRows[static_cast<std::size_t>(y)] = Unpacked.data() + static_cast<std::size_t>(y) * UDW;
    }
    if (Bits == 24) Transform<3>(SrcRows, DstRows, W, H, Orientation);
    else Transform<1>(SrcRows, DstRows, W, H, Orientation);
    if (Bits < 8)
      for (int y = 0; y < DH; ++y) Pack(DstRows[static_cast<std::size_t>(y)], DW, Bits, Image.GetScanLine(y));
  } catch (...) {
    Image.EndUpdate();
    throw;
  }
  Image.EndUpdate();
}

}  // namespace pg
