// Drawing images with a QPainter: pixels, flips, scaling, clipping, device pixel ratio,
// the paint-wide colour table, and the canvas over the pixel memory.

#include <QWidget>
#include <QtTest>

#include "pgraphic/qt/canvas.h"
#include "pgraphic/qt/draw.h"
#include "tests/qt/test_images.h"

using namespace pg;
using kvtest::PatternImage;
using kvtest::QtColor;

namespace {

QImage Target(int W, int H, QRgb Fill = qRgb(1, 2, 3)) {
  QImage Image(W, H, QImage::Format_RGB32);
  Image.fill(Fill);
  return Image;
}

}  // namespace

class DrawTest : public QObject {
  Q_OBJECT

private slots:
  void depthsDrawTheirPixels_data() {
    QTest::addColumn<int>("Depth");
    QTest::newRow("1 bit") << 0;
    QTest::newRow("4 bits") << 1;
    QTest::newRow("8 bits") << 2;
    QTest::newRow("24 bits") << 3;
  }

  // 1:1, doubled and mirrored: each device pixel shows the image pixel under its centre,
  // in the palette's colour, with the image's top row at the top.
  void depthsDrawTheirPixels() {
    QFETCH(int, Depth);
    const auto G = PatternImage(Depth, 13, 7);
    QImage Same = Target(13, 7);
    {
      QPainter P(&Same);
      DrawToDC(*G, P, QRect(0, 0, 13, 7));
    }
    QImage Doubled = Target(26, 14);
    {
      QPainter P(&Doubled);
      DrawToDC(*G, P, QRect(0, 0, 26, 14));
    }
    QImage Mirrored = Target(13, 7);
    {
      QPainter P(&Mirrored);
      P.translate(13, 0);
      P.scale(-1, 1);
      DrawToDC(*G, P, QRect(0, 0, 13, 7));
    }
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 13; ++x) {
        const QRgb Want = QtColor(G->GetPixelColor(x, y));
        QCOMPARE(Same.pixel(x, y), Want);
        QCOMPARE(Doubled.pixel(2 * x + 1, 2 * y), Want);
        QCOMPARE(Mirrored.pixel(12 - x, y), Want);
      }
  }

  // Halving keeps every second pixel, never a mixed colour.
  void reductionSamplesWithoutMixing() {
    const auto G = PatternImage(3, 10, 6);
    QImage Half = Target(5, 3);
    QPainter P(&Half);
    DrawToDC(*G, P, QRect(0, 0, 5, 3));
    P.end();
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) QCOMPARE(Half.pixel(x, y), QtColor(G->GetPixelColor(2 * x + 1, 2 * y + 1)));
  }

  // A clipped draw changes the clip only, and there exactly as the full draw.
  void clipLimitsTheDraw() {
    const auto G = PatternImage(2, 40, 30);
    QImage Full = Target(60, 50);
    {
      QPainter P(&Full);
      DrawToDC(*G, P, QRect(5, 4, 47, 41));
    }
    QImage Clipped = Target(60, 50);
    const QRect Clip(20, 10, 9, 17);
    {
      QPainter P(&Clipped);
      P.setClipRect(Clip);
      DrawToDC(*G, P, QRect(5, 4, 47, 41));
    }
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 60; ++x) QCOMPARE(Clipped.pixel(x, y), Clip.contains(x, y) ? Full.pixel(x, y) : qRgb(1, 2, 3));
  }

  // On a device of pixel ratio 2, a rectangle of half the image's size in logical units
  // shows one image pixel per device pixel.
  void highDpiShowsOneImagePixelPerDevicePixel() {
    const auto G = PatternImage(3, 12, 8);
    QImage Device = Target(24, 16);
    Device.setDevicePixelRatio(2);
    QPainter P(&Device);
    DrawToDC(*G, P, QRect(3, 2, 6, 4));
    P.end();
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 12; ++x) QCOMPARE(Device.pixel(6 + x, 4 + y), QtColor(G->GetPixelColor(x, y)));
    QCOMPARE(Device.pixel(5, 4), qRgb(1, 2, 3));
  }

  // A widget inside a window paints into the window's backing store at an offset; the
  // drawing lands on the widget all the same.
  void widgetInsideAWindow() {
    const auto G = PatternImage(3, 12, 8);
    struct TCanvasWidget : QWidget {
      TPixelGraphic* Image = nullptr;
      using QWidget::QWidget;
      void paintEvent(QPaintEvent*) override {
        QPainter P(this);
        DrawToDC(*Image, P, QRect(2, 1, 12, 8));
      }
    };
    QWidget Window;
    Window.resize(60, 40);
    auto* Child = new TCanvasWidget(&Window);
    Child->Image = G.get();
    Child->setGeometry(17, 9, 30, 20);
    const QImage Shot = Window.grab().toImage();
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 12; ++x) QCOMPARE(Shot.pixel(17 + 2 + x, 9 + 1 + y), QtColor(G->GetPixelColor(x, y)));
  }

  // A paint draws a palette image several times but builds its colour table once;
  // another image gets its own table even when asked to skip.
  void skipRealizePaletteReusesTheTable() {
    const auto A = PatternImage(2, 4, 4);
    const auto B = PatternImage(1, 4, 4);
    QImage Device = Target(16, 4);
    QPainter P(&Device);
    TPGPaintPalette Palette;
    A->SetSkipRealizePalette(false);
    DrawToDC(*A, P, QRect(0, 0, 4, 4), &Palette);
    A->SetSkipRealizePalette(true);
    DrawToDC(*A, P, QRect(4, 0, 4, 4), &Palette);
    QCOMPARE(Palette.Realizations, 1);
    B->SetSkipRealizePalette(true);
    DrawToDC(*B, P, QRect(8, 0, 4, 4), &Palette);
    QCOMPARE(Palette.Realizations, 2);
    P.end();
    QCOMPARE(Device.pixel(5, 1), QtColor(A->GetPixelColor(1, 1)));
    QCOMPARE(Device.pixel(9, 1), QtColor(B->GetPixelColor(1, 1)));
  }

  void emptyImageDrawsNothing() {
    TPixelGraphic Empty;
    QImage Device = Target(8, 8);
    const QImage Before = Device;
    QPainter P(&Device);
    TPGPaintPalette Palette;
    DrawToDC(Empty, P, QRect(0, 0, 8, 8), &Palette);
    P.end();
    QCOMPARE(Device, Before);
    QCOMPARE(Palette.Realizations, 0);
  }

  // Drawing through the canvas lands in the pixels once they are read, top row first,
  // and reports a change; palette images have no painter.
  void canvasPaintsIntoThePixels() {
    TPixelGraphic G;
    G.SetFormat(6, 4, 3);
    int Changes = 0;
    G.SetOnChange([&](TObject*) { ++Changes; });
    QPainter* P = GetCanvas(G).Painter();
    QVERIFY(P);
    QCOMPARE(CanvasList().size(), std::size_t{1});
    P->fillRect(QRect(0, 0, 2, 1), QColor(200, 10, 20));
    QCOMPARE(G.GetPixelColor(1, 0), RGBColor(200, 10, 20));
    QCOMPARE(G.GetPixelColor(1, 1), 0);
    QCOMPARE(Changes, 1);
    QVERIFY(CanvasList().empty());

    // A painter open while the memory is replaced is ended first.
    QVERIFY(GetCanvas(G).Painter());
    G.SetFormat(9, 9, 3);
    QVERIFY(!GetCanvas(G).HasHandle());
    QVERIFY(GetCanvas(G).Painter());
    ReleaseAllCanvasDCs();
    QVERIFY(CanvasList().empty());

    const auto Palette = PatternImage(2, 3, 3);
    QVERIFY(!GetCanvas(*Palette).Painter());
  }
};

QTEST_MAIN(DrawTest)
#include "draw_test.moc"
