/*
 * Turns a TPixelGraphic's bottom-up pixel rows into QImages. The 1-, 8- and 24-bit layouts are
 * wrapped in place over the graphic's own memory, and 4-bit rows are unpacked into an 8-bit copy.
 * Palette images take their colour table from the entries after the bitmap info header. ToQImage
 * flips the wrapped view into a top-down image.
 */
#include "pgraphic/qt/image_wrap.h"

namespace pg {

QList<QRgb> ColorTableOf(const TPixelGraphic& Graphic) {
  QList<QRgb> Table;
  const std::uint8_t* Info = Graphic.GetBitmapInfo();
  const int Count = Graphic.MaxPaletteCount();
  if (!Info || Count == 0) return Table;
  Table.reserve(Count);
  for (int i = 0; i < Count; ++i) {
    const std::uint8_t* Q = Info + BitmapInfoHeaderSize + 4 * i;  // blue, green, red, 0
    Table.push_back(qRgb(Q[2], Q[1], Q[0]));
  }
  return Table;
}

QImage WrapBottomUp(const TPixelGraphic& Graphic) {
  const int W = Graphic.GetWidth(), H = Graphic.GetHeight();
  const std::uint8_t* Bits = Graphic.GetBits();
  if (!Bits || W <= 0 || H <= 0) return {};
  const qsizetype Stride = Graphic.BytesPerLine();
  switch (Graphic.GetBitCountNum()) {
    case 0: {
      QImage Image(Bits, W, H, Stride, QImage::Format_Mono);
      Image.setColorTable(ColorTableOf(Graphic));
      return Image;
    }
    case 1: {
      // Qt has no 4-bit format.
      QImage Image(W, H, QImage::Format_Indexed8);
      if (Image.isNull()) return {};
      for (int y = 0; y < H; ++y) {
        const std::uint8_t* Src = Bits + y * Stride;
        uchar* Dst = Image.scanLine(y);
        // The high nibble holds the even pixel: for the byte 0xA3, x = 0 gives 10 and x = 1 gives
        // 3.
        for (int x = 0; x < W; ++x) Dst[x] = (Src[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
      }
      Image.setColorTable(ColorTableOf(Graphic));
      return Image;
    }
    case 2: {
      QImage Image(Bits, W, H, Stride, QImage::Format_Indexed8);
      Image.setColorTable(ColorTableOf(Graphic));
      return Image;
    }
    default:
      return QImage(Bits, W, H, Stride, QImage::Format_BGR888);
  }
}

QImage ToQImage(const TPixelGraphic& Graphic) {
  QImage Image = WrapBottomUp(Graphic);
  // mirrored returns a new image, so the result no longer points into the graphic's memory.
  return Image.isNull() ? Image : Image.mirrored(false, true);
}

}  // namespace pg
