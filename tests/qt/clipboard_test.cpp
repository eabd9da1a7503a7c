// Images through the clipboard: the packed bitmap block, the exact round trip, foreign
// images and what is not an image.

#include <QClipboard>
#include <QtTest>

#include <cstring>

#include "pgraphic/exceptions.h"
#include "pgraphic/qt/clipboard.h"
#include "tests/qt/test_images.h"

using namespace pg;
using kvtest::PatternImage;

namespace {

std::uint32_t LE32(const QByteArray& B, int Offset) {
  std::uint32_t V = 0;
  for (int i = 3; i >= 0; --i) V = V << 8 | static_cast<std::uint8_t>(B[Offset + i]);
  return V;
}

void CompareImages(const TPixelGraphic& A, const TPixelGraphic& B) {
  QCOMPARE(B.GetWidth(), A.GetWidth());
  QCOMPARE(B.GetHeight(), A.GetHeight());
  QCOMPARE(B.GetBitCountNum(), A.GetBitCountNum());
  QCOMPARE(B.PaletteCount(), A.PaletteCount());
  for (int i = 0; i < A.PaletteCount(); ++i) QCOMPARE(B.GetPaletteEntry(i), A.GetPaletteEntry(i));
  QCOMPARE(std::memcmp(A.GetBits(), B.GetBits(), static_cast<std::size_t>(A.ImageSize())), 0);
}

}  // namespace

class ClipboardTest : public QObject {
  Q_OBJECT

private slots:
  // A 256-colour image: the block is laid out as the packed bitmap plus 18 spare bytes,
  // and pasting it back, through the real clipboard, gives the same image.
  void paletteImageRoundTrip() {
    const auto G = PatternImage(2, 33, 17);
    const auto Data = SaveToClipboardFormat(*G);
    const QByteArray Block = Data->data(DIBMimeType);
    QCOMPARE(Block.size(), 58 + 1024 + G->ImageSize());
    QCOMPARE(GetDIBBlockSize(*G), Block.size());
    QCOMPARE(LE32(Block, 0), 40u);
    QCOMPARE(LE32(Block, 32), 256u);
    QVERIFY(Data->hasImage());

    CopyToClipboard(*G);
    QVERIFY(ClipboardHasImage());
    TPixelGraphic Pasted;
    PasteFromClipboard(Pasted);
    CompareImages(*G, Pasted);
  }

  // Other programs' images: palette images keep their colours, the rest becomes true
  // colour with transparency laid on white.
  void foreignImages() {
    QImage Indexed(5, 3, QImage::Format_Indexed8);
    Indexed.setColorTable({qRgb(10, 20, 30), qRgb(200, 100, 0), qRgb(0, 255, 0)});
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) Indexed.setPixel(x, y, (x + y) % 3);
    QMimeData IndexedData;
    IndexedData.setImageData(Indexed);
    TPixelGraphic G;
    LoadFromClipboardFormat(G, &IndexedData);
    QCOMPARE(G.GetBitCountNum(), 1);  // the least depth that holds its colours
    QCOMPARE(G.PaletteCount(), 3);
    QCOMPARE(G.GetPaletteEntry(1), RGBColor(200, 100, 0));
    QCOMPARE(G.GetPixel(4, 2), 0);
    QCOMPARE(G.GetPixel(2, 0), 2);

    QImage Alpha(2, 2, QImage::Format_ARGB32);
    Alpha.fill(qRgba(0, 0, 0, 0));
    Alpha.setPixel(1, 0, qRgba(255, 0, 0, 255));
    Alpha.setPixel(0, 1, qRgba(0, 0, 255, 128));
    QMimeData AlphaData;
    AlphaData.setImageData(Alpha);
    LoadFromClipboardFormat(G, &AlphaData);
    QCOMPARE(G.GetBitCountNum(), 3);
    QCOMPARE(G.GetPixelColor(0, 0), RGBColor(255, 255, 255));
    QCOMPARE(G.GetPixelColor(1, 0), RGBColor(255, 0, 0));
    QCOMPARE(G.GetPixelColor(0, 1), RGBColor(127, 127, 255));
  }

  // Text is no image; a damaged block is refused by the bitmap reader; an 8-bit image
  // without palette still fits its block.
  void whatIsNotAnImage() {
    TPixelGraphic G;
    QMimeData Text;
    Text.setText("hello");
    QVERIFY_THROWS_EXCEPTION(EPGUnknownClipboardFormat, LoadFromClipboardFormat(G, &Text));
    try {
      LoadFromClipboardFormat(G, &Text);
    } catch (const EPGUnknownClipboardFormat& E) {
      QCOMPARE(QString(E.what()), QString("Unknown clipboard format"));
    }
    QVERIFY_THROWS_EXCEPTION(EPGUnknownClipboardFormat, LoadFromClipboardFormat(G, nullptr));

    const auto Source = PatternImage(3, 8, 8);
    QByteArray Block = SaveToClipboardFormat(*Source)->data(DIBMimeType);
    Block.truncate(30);
    QMimeData Damaged;
    Damaged.setData(DIBMimeType, Block);
    QVERIFY_THROWS_EXCEPTION(EPixelGraphic, LoadFromClipboardFormat(G, &Damaged));

    TPixelGraphic NoPalette;
    NoPalette.SetFormat(4, 4, 2);
    const auto Data = SaveToClipboardFormat(NoPalette);
    QCOMPARE(Data->data(DIBMimeType).size(), GetDIBBlockSize(NoPalette));
    QCOMPARE(GetDIBBlockSize(NoPalette), 58 + 1024 + NoPalette.ImageSize());

    QGuiApplication::clipboard()->setText("no image");
    QVERIFY(!ClipboardHasImage());
    PasteFromClipboard(G);  // nothing happens
  }
};

QTEST_MAIN(ClipboardTest)
#include "clipboard_test.moc"
