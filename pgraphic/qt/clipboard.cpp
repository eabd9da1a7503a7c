/*
 * Moves images between a TPixelGraphic and the Qt clipboard. Copy writes the packed bitmap block
 * with WriteDIB, pads it to GetDIBBlockSize and stores it under DIBMimeType next to a QImage.
 * Paste reads that block back with ReadDIB when it is there; otherwise it converts the plain
 * image, pixel by pixel, into a palette layout or a 24-bit one. Loading runs between BeginUpdate
 * and EndUpdate, and UpdatePaletteInfo runs before EndUpdate whether the load succeeds or throws.
 */
#include "pgraphic/qt/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include "pgraphic/exceptions.h"
#include "pgraphic/formats/bmp.h"
#include "pgraphic/lang_str.h"
#include "pgraphic/pixel_store.h"
#include "pgraphic/qt/image_wrap.h"
#include "pgraphic/settings.h"
#include "pgraphic/stream.h"

namespace pg {

namespace {

constexpr int BlockSpareBytes = 18;

// A colour with transparency laid onto white.
TRGB OnWhite(QRgb C) {
  const int A = qAlpha(C);
  // Rounded blend with white: A = 255 keeps V, A = 0 gives 255, and V = 0 with A = 128 gives (0 +
  // 255*127 + 127) / 255 = 127.
  auto Mix = [A](int V) { return (V * A + 255 * (255 - A) + 127) / 255; };
  return RGBColor(Mix(qRed(C)), Mix(qGreen(C)), Mix(qBlue(C)));
}

void LoadIndexed(TPixelGraphic& Graphic, const QImage& Source) {
  const QImage Image = Source.convertToFormat(QImage::Format_Indexed8);
  const QList<QRgb> Colors = Image.colorTable();
  const int Count = static_cast<int>(std::min<qsizetype>(Colors.size(), 256));
  // The same depth code that SetFormat and StorePixel take: 2 colours give 0, 5 colours give 1,
  // 200 colours give 2; LoadTrueColor uses 3.
  const int Num = Count <= 2 ? 0 : Count <= 16 ? 1 : 2;
  Graphic.SetFormat(Image.width(), Image.height(), Num);
  Graphic.SetPaletteCount(Count);
  for (int i = 0; i < Count; ++i) Graphic.SetPaletteEntry(i, OnWhite(Colors[i]));
  for (int y = 0; y < Image.height(); ++y) {
    const uchar* Src = Image.constScanLine(y);
    std::uint8_t* Dst = Graphic.GetScanLine(y);
    // An index past the copied palette entries would point at no colour, so it falls back to entry
    // 0.
    for (int x = 0; x < Image.width(); ++x) StorePixel(Dst, Num, x, Src[x] < Count ? Src[x] : 0);
  }
}

void LoadTrueColor(TPixelGraphic& Graphic, const QImage& Source) {
  const QImage Image = Source.convertToFormat(QImage::Format_ARGB32);
  Graphic.SetFormat(Image.width(), Image.height(), 3);
  for (int y = 0; y < Image.height(); ++y) {
    const auto* Src = reinterpret_cast<const QRgb*>(Image.constScanLine(y));
    std::uint8_t* Dst = Graphic.GetScanLine(y);
    for (int x = 0; x < Image.width(); ++x) {
      const TRGB C = OnWhite(Src[x]);
      // The target rows hold blue, green, red per pixel, without alpha.
      Dst[3 * x] = static_cast<std::uint8_t>(BlueOf(C));
      Dst[3 * x + 1] = static_cast<std::uint8_t>(GreenOf(C));
      Dst[3 * x + 2] = static_cast<std::uint8_t>(RedOf(C));
    }
  }
}

}  // namespace

std::int64_t GetDIBBlockSize(const TPixelGraphic& Graphic) {
  return BitmapInfoHeaderSize + BlockSpareBytes + 4 * static_cast<std::int64_t>(ColorTableEntries(Graphic)) +
         Graphic.ImageSize();
}

std::unique_ptr<QMimeData> SaveToClipboardFormat(TPixelGraphic& Graphic) {
  TMemoryStream Block;
  Graphic.WriteDIB(Block);
  std::vector<std::uint8_t> Bytes = Block.Data();
  // Zero-fills the block out to its full size; a longer stream would be cut back to that size.
  Bytes.resize(static_cast<std::size_t>(GetDIBBlockSize(Graphic)), 0);
  auto Data = std::make_unique<QMimeData>();
  Data->setData(DIBMimeType, QByteArray(reinterpret_cast<const char*>(Bytes.data()), static_cast<qsizetype>(Bytes.size())));
  // Other programs get an ordinary image (on Windows Qt offers it as a device-independent
  // bitmap as well).
  Data->setImageData(ToQImage(Graphic));
  return Data;
}

void LoadFromClipboardFormat(TPixelGraphic& Graphic, const QMimeData* Data) {
  const bool HasBlock = Data && Data->hasFormat(DIBMimeType);
  if (!HasBlock && !(Data && Data->hasImage())) throw EPGUnknownClipboardFormat(PGLangStr(4));
  Graphic.BeginUpdate();
  try {
    if (HasBlock) {
      const QByteArray Bytes = Data->data(DIBMimeType);
      TMemoryStream Stream(Bytes.constData(), static_cast<std::size_t>(Bytes.size()));
      Graphic.ReadDIB(Stream, false);
      Graphic.SetGamma(DefaultGamma);
    } else {
      const QImage Image = qvariant_cast<QImage>(Data->imageData());
      if (Image.isNull()) throw EPGUnknownClipboardFormat(PGLangStr(4));
      // Only Qt's palette formats keep their colour table; every other format goes through ARGB32.
      const bool Indexed = Image.format() == QImage::Format_Indexed8 || Image.format() == QImage::Format_Mono ||
                           Image.format() == QImage::Format_MonoLSB;
      if (Indexed) LoadIndexed(Graphic, Image); else LoadTrueColor(Graphic, Image);
      Graphic.SetGamma(DefaultGamma);
    }
    Graphic.UpdatePaletteInfo();
  } catch (...) {
    Graphic.UpdatePaletteInfo();
    Graphic.EndUpdate();
    throw;
  }
  Graphic.EndUpdate();
}

bool ClipboardHasImage(const QClipboard& Clipboard) {
  const QMimeData* Data = Clipboard.mimeData();
  return Data && (Data->hasFormat(DIBMimeType) || Data->hasImage());
}

bool ClipboardHasImage() { return ClipboardHasImage(*QGuiApplication::clipboard()); }

void CopyToClipboard(TPixelGraphic& Graphic) {
  // The clipboard takes ownership of the released mime data.
  QGuiApplication::clipboard()->setMimeData(SaveToClipboardFormat(Graphic).release());
}

void PasteFromClipboard(TPixelGraphic& Graphic) {
  const QClipboard& Clipboard = *QGuiApplication::clipboard();
  if (ClipboardHasImage(Clipboard)) LoadFromClipboardFormat(Graphic, Clipboard.mimeData());
}

}  // namespace pg
