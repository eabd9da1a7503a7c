// The image viewer as a widget: layout and scale reports, margins, tiles and mirrors
// by pixel colour, loading, the picture box's event order, selection drags with the
// mouse, image dragging, wheel zoom and the zoom commands, and the display copy with and
// without thread.

#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <string>
#include <vector>

#include "pgraphic/exceptions.h"
#include "pgraphic/qt/captioned_controls.h"
#include "pgraphic/qt/pg_image.h"
#include "pgraphic/qt/viewer_cursors.h"
#include "tests/qt/test_images.h"

using namespace pg;

namespace {

std::unique_ptr<TPixelGraphic> Solid(int W, int H, TRGB Color) {
  auto G = std::make_unique<TPixelGraphic>();
  G->SetFormat(W, H, 3);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) G->SetPixel(x, y, Color);
  return G;
}

// Left half red, right half green.
std::unique_ptr<TPixelGraphic> Halves(int W, int H) {
  auto G = Solid(W, H, RGBColor(255, 0, 0));
  for (int y = 0; y < H; ++y)
    for (int x = W / 2; x < W; ++x) G->SetPixel(x, y, RGBColor(0, 255, 0));
  return G;
}

// The viewport as painted, in its own pixels.
QImage Shot(TPGImage& V) { return V.viewport()->grab().toImage(); }

}  // namespace

class PGImageTest : public QObject {
  Q_OBJECT

private slots:
  void init() {
    FViewer = std::make_unique<TPGImage>();
    FViewer->resize(200, 160);
    FViewer->setFrameStyle(QFrame::NoFrame);
    FViewer->SetColor(QColor(0, 0, 255));
    FViewer->show();
    QVERIFY(QTest::qWaitForWindowExposed(FViewer.get()));
  }
  void cleanup() { FViewer.reset(); }

  // Non-uniform rules report scale -1 once; zoom 0 or below shows the image at scale 1.
  void scaleReports_data() {
    QTest::addColumn<int>("Stretch");
    QTest::addColumn<double>("Zoom");
    QTest::addColumn<double>("Scale");
    QTest::addColumn<QSize>("Box");
    QTest::newRow("always") << int(sAlways) << 1.0 << -1.0 << QSize(200, 160);
    QTest::newRow("shrink") << int(sShrink) << 1.0 << -1.0 << QSize(200, 100);
    QTest::newRow("zoom 0") << int(sZoomKAR) << 0.0 << 1.0 << QSize(400, 100);
    QTest::newRow("zoom -2") << int(sZoomKAR) << -2.0 << 1.0 << QSize(400, 100);
    QTest::newRow("zoom 0.25") << int(sZoomKAR) << 0.25 << 0.25 << QSize(100, 25);
    QTest::newRow("fit") << int(sAlwaysKAR) << 1.0 << 0.5 << QSize(200, 50);
  }
  void scaleReports() {
    QFETCH(int, Stretch);
    QFETCH(double, Zoom);
    QFETCH(double, Scale);
    QFETCH(QSize, Box);
    QSignalSpy Reports(FViewer.get(), &TPGImage::ZoomChanged);
    FViewer->TakePixelGraphic(Solid(400, 100, 0));
    FViewer->SetZoomFactor(Zoom);
    FViewer->SetStretch(static_cast<TStretch>(Stretch));
    QCOMPARE(static_cast<double>(FViewer->EffectiveScale()), Scale);
    QCOMPARE(QSize(FViewer->PicBox()->UnitWidth(), FViewer->PicBox()->UnitHeight()), Box);
    const qsizetype After = Reports.count();
    FViewer->Rearrange(true);
    QCOMPARE(Reports.count(), After);
  }

  // Without image the client is the margin colour; a small image sits top left with the
  // margin around it; tiles repeat it, mirrored tiles mirror it.
  void marginsAndTiles() {
    QImage Empty = Shot(*FViewer);
    QCOMPARE(Empty.pixelColor(100, 80), QColor(0, 0, 255));
    QCOMPARE(Empty.pixelColor(0, 0), QColor(0, 0, 255));

    FViewer->TakePixelGraphic(Halves(20, 10));
    QImage One = Shot(*FViewer);
    QCOMPARE(One.pixelColor(2, 2), QColor(255, 0, 0));
    QCOMPARE(One.pixelColor(17, 2), QColor(0, 255, 0));
    QCOMPARE(One.pixelColor(25, 2), QColor(0, 0, 255));
    QCOMPARE(One.pixelColor(2, 12), QColor(0, 0, 255));

    FViewer->SetTiling(tRepeat);
    QImage Repeated = Shot(*FViewer);
    QCOMPARE(Repeated.pixelColor(22, 12), QColor(255, 0, 0));
    QCOMPARE(Repeated.pixelColor(197, 157), QColor(0, 255, 0));

    FViewer->SetTiling(tMirrorHorizontal);
    QImage Mirrored = Shot(*FViewer);
    QCOMPARE(Mirrored.pixelColor(22, 2), QColor(0, 255, 0));  // second column mirrored
    QCOMPARE(Mirrored.pixelColor(42, 2), QColor(255, 0, 0));
    QCOMPARE(Mirrored.pixelColor(62, 12), QColor(0, 255, 0));

    FViewer->SetTiling(tNone);
    FViewer->SetFlipHorizontal(true);
    QCOMPARE(Shot(*FViewer).pixelColor(2, 2), QColor(0, 255, 0));
  }

  // A large image with centring shows its middle, and dragging it with the hand scrolls.
  void centringAndDraggingTheImage() {
    FViewer->SetCenter(true);
    FViewer->TakePixelGraphic(Halves(1000, 800));
    QScrollBar* H = FViewer->horizontalScrollBar();
    QScrollBar* V = FViewer->verticalScrollBar();
    QTRY_VERIFY(H->isVisible() && V->isVisible());  // the scroll area shows its bars from the event loop
    QCOMPARE(H->value(), (1000 - FViewer->viewport()->width()) / 2);
    QCOMPARE(V->value(), (800 - FViewer->viewport()->height()) / 2);
    const QImage Middle = Shot(*FViewer);
    QCOMPARE(Middle.pixelColor(FViewer->viewport()->width() / 2 - 3, 10), QColor(255, 0, 0));
    QCOMPARE(Middle.pixelColor(FViewer->viewport()->width() / 2 + 3, 10), QColor(0, 255, 0));

    const int Before = H->value();
    QWidget* Box = FViewer->PicBox();
    const QPoint Start = Box->mapFrom(FViewer->viewport(), QPoint(100, 50));
    QTest::mousePress(Box, Qt::LeftButton, {}, Start);
    QCOMPARE(Tool().DragKind(), TDragKind::MoveImage);
    QMouseEvent Move(QEvent::MouseMove, QPointF(Start - QPoint(30, 0)), Box->mapToGlobal(QPointF(Start - QPoint(30, 0))),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(Box, &Move);
    QCOMPARE(H->value(), Before + 30);
    QTest::mouseRelease(Box, Qt::LeftButton, {}, Start - QPoint(30, 0));
    QCOMPARE(Tool().DragKind(), TDragKind::None);

    // The keys scroll too.
    QTest::keyClick(FViewer.get(), Qt::Key_Right);
    QCOMPARE(H->value(), Before + 30 + H->singleStep());
    QTest::keyClick(FViewer.get(), Qt::Key_PageDown);
    QCOMPARE(V->value(), std::min(V->maximum(), (800 - FViewer->viewport()->height()) / 2 + V->pageStep()));
  }

  // Ctrl+wheel zooms and keeps the image point under the cursor.
  void wheelZoomKeepsThePointUnderTheCursor() {
    FViewer->SetStretch(sZoomKAR);
    FViewer->TakePixelGraphic(tests_Pattern(400, 300));
    const QPoint At(60, 40);
    const QPoint Before = FViewer->ImageFromPicBoxPoint(FViewer->PicBox()->mapFrom(FViewer->viewport(), At));
    QWheelEvent Wheel(QPointF(At), FViewer->viewport()->mapToGlobal(QPointF(At)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(FViewer->viewport(), &Wheel);
    QCOMPARE(static_cast<double>(FViewer->GetZoomFactor()), 1.25);
    const QPoint After = FViewer->ImageFromPicBoxPoint(FViewer->PicBox()->mapFrom(FViewer->viewport(), At));
    QVERIFY(qAbs(After.x() - Before.x()) <= 1 && qAbs(After.y() - Before.y()) <= 1);
  }

  // The zoom commands from the rule "zoom 1": fit shows a 400 x 100 image at half size in
  // the 200-unit client, in and out step by 1.25 from the scale shown, and every change of
  // the scale is reported once with the new scale.
  void zoomCommands_data() {
    QTest::addColumn<QString>("Commands");  // f fit, a actual pixels, + in, - out, r reset
    QTest::addColumn<double>("Scale");
    QTest::addColumn<int>("Stretch");
    QTest::addColumn<int>("Reports");
    QTest::newRow("fit") << "f" << 0.5 << int(sAlwaysKAR) << 1;
    QTest::newRow("in from fit") << "f+" << 0.625 << int(sZoomKAR) << 2;
    QTest::newRow("in and out") << "f+-" << 0.5 << int(sZoomKAR) << 3;
    QTest::newRow("in twice") << "++" << 1.5625 << int(sZoomKAR) << 2;
    QTest::newRow("out") << "-" << 0.8 << int(sZoomKAR) << 1;
    QTest::newRow("actual pixels after fit") << "fa" << 1.0 << int(sZoomKAR) << 2;
    QTest::newRow("actual pixels at 100 %") << "a" << 1.0 << int(sZoomKAR) << 0;
    QTest::newRow("fit twice") << "ff" << 0.5 << int(sAlwaysKAR) << 1;
    QTest::newRow("reset after fit and in") << "f+r" << 1.0 << int(sZoomKAR) << 3;
  }
  void zoomCommands() {
    QFETCH(QString, Commands);
    QFETCH(double, Scale);
    QFETCH(int, Stretch);
    QFETCH(int, Reports);
    FViewer->SetStretch(sZoomKAR);
    FViewer->SetZoomFactor(1.0);
    FViewer->TakePixelGraphic(Solid(400, 100, 0));
    QSignalSpy Spy(FViewer.get(), &TPGImage::ZoomChanged);
    for (const QChar C : Commands) {
      const qsizetype Before = Spy.count();
      if (C == 'f') FViewer->ZoomToFit();
      if (C == 'a') FViewer->ZoomActualPixels();
      if (C == '+') FViewer->ZoomIn();
      if (C == '-') FViewer->ZoomOut();
      if (C == 'r') FViewer->ResetZoom();
      if (Spy.count() > Before) QCOMPARE(Spy.last().at(0).toDouble(), static_cast<double>(FViewer->EffectiveScale()));
    }
    QCOMPARE(static_cast<double>(FViewer->EffectiveScale()), Scale);
    QCOMPARE(FViewer->PicBox()->UnitWidth(), qRound(400 * Scale));
    QCOMPARE(int(FViewer->GetStretch()), Stretch);
    QCOMPARE(int(Spy.count()), Reports);
  }

  // A new image, taken or loaded, shows at the rule the program set, not at the zoom the
  // user chose for the image before; the rule set later is the one that counts.
  void newImageReturnsToTheRule() {
    FViewer->SetStretch(sAlwaysKAR);
    FViewer->TakePixelGraphic(Solid(400, 100, 0));
    FViewer->ZoomIn();
    FViewer->ZoomIn();
    QCOMPARE(static_cast<double>(FViewer->EffectiveScale()), 0.78125);
    QSignalSpy Spy(FViewer.get(), &TPGImage::ZoomChanged);
    FViewer->TakePixelGraphic(Solid(100, 40, 0));
    QCOMPARE(FViewer->GetStretch(), sAlwaysKAR);
    QCOMPARE(static_cast<double>(FViewer->EffectiveScale()), 2.0);  // 100 x 40 fitted into 200 x 160
    QCOMPARE(Spy.count(), 1);
    QCOMPARE(Spy.last().at(0).toDouble(), 2.0);

    const QTemporaryDir Dir;
    const std::string File = (Dir.path() + "/new.bmp").toStdString();
    Solid(50, 10, 0)->SaveToFile(File);
    FViewer->SetStretch(sZoomKAR);
    FViewer->SetZoomFactor(3.0);
    FViewer->ZoomOut();
    FViewer->LoadFromFile(File);
    QCOMPARE(static_cast<double>(FViewer->GetZoomFactor()), 3.0);
    QCOMPARE(FViewer->PicBox()->UnitWidth(), 150);
  }

  // Zooming in keeps the image point in the middle of the client where it is.
  void zoomInKeepsTheMiddle() {
    FViewer->SetStretch(sZoomKAR);
    FViewer->TakePixelGraphic(tests_Pattern(400, 300));
    FViewer->horizontalScrollBar()->setValue(50);
    FViewer->verticalScrollBar()->setValue(40);
    const QSize Client = FViewer->ClientUnits();
    const QPoint Middle(Client.width() / 2, Client.height() / 2);
    auto ImagePoint = [&] { return FViewer->ImageFromPicBoxPoint(FViewer->PicBox()->mapFrom(FViewer->viewport(), Middle)); };
    const QPoint Before = ImagePoint();
    FViewer->ZoomIn();
    QCOMPARE(static_cast<double>(FViewer->GetZoomFactor()), 1.25);
    const QPoint After = ImagePoint();
    QVERIFY2(qAbs(After.x() - Before.x()) <= 1 && qAbs(After.y() - Before.y()) <= 1,
             qPrintable(QStringLiteral("(%1, %2) became (%3, %4)").arg(Before.x()).arg(Before.y()).arg(After.x()).arg(After.y())));
  }

  // A caption placed over the picture is redrawn whenever the viewer repaints.
  void transparentCaptionsRepaintWithTheViewer() {
    struct TCountingLabel : TPGLabel {
      using TPGLabel::TPGLabel;
      int Invalidations = 0;
      void Invalidate() override {
        ++Invalidations;
        TPGLabel::Invalidate();
      }
    };
    auto* Label = new TCountingLabel("caption", FViewer->viewport());
    Label->move(10, 10);
    Label->show();
    const int Before = Label->Invalidations;
    FViewer->TakePixelGraphic(Solid(50, 40, 0));
    QVERIFY(Label->Invalidations > Before);
  }

  // A failed load leaves the viewer empty, without a file name, and still reports.
  void failedLoad() {
    FViewer->TakePixelGraphic(Solid(4, 4, 0));
    QSignalSpy Changes(FViewer.get(), &TPGImage::ImageChanged);
    QVERIFY_THROWS_EXCEPTION(EPixelGraphic, FViewer->LoadFromFile("/nonexistent/picture.bmp"));
    QVERIFY(!FViewer->PixelGraphic());
    QVERIFY(FViewer->GetFileName().empty());
    QVERIFY(Changes.count() >= 1);
    // A path naming a folder frees the image and loads nothing.
    FViewer->TakePixelGraphic(Solid(4, 4, 0));
    FViewer->LoadFromFile("/tmp/");
    QVERIFY(!FViewer->PixelGraphic());
    QVERIFY_THROWS_EXCEPTION(EPGEmpty, FViewer->SaveToFile("/tmp/never.bmp"));
  }

  // Mouse down and move reach the viewer before the application, mouse up after it.
  void picBoxEventOrder() {
    Tool().SetActionMode(amMoveResizeCreateSelection);
    FViewer->TakePixelGraphic(Solid(100, 80, 0));
    std::vector<std::string> Seen;
    connect(FViewer->PicBox(), &TPicBox::MousePressed, this, [&] {
      Seen.push_back(Tool().DragKind() == TDragKind::CreateSelection ? "down after viewer" : "down before viewer");
    });
    connect(FViewer->PicBox(), &TPicBox::MouseReleased, this, [&] {
      Seen.push_back(Tool().DragKind() == TDragKind::None ? "up after viewer" : "up before viewer");
    });
    QTest::mousePress(FViewer->PicBox(), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(FViewer->PicBox(), Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(Seen, (std::vector<std::string>{"down after viewer", "up before viewer"}));
  }

  // Create, move and resize a selection with the mouse; the selection timer animates it
  // and auto-scrolling runs only while dragging.
  void selectionDrags() {
    Tool().SetActionMode(amMoveResizeCreateSelection);
    FViewer->TakePixelGraphic(Solid(150, 120, RGBColor(0, 0, 0)));
    QWidget* Box = FViewer->PicBox();
    QSignalSpy Made(&Tool(), &TSelectionTool::SelectionMade);

    QTest::mousePress(Box, Qt::LeftButton, {}, QPoint(40, 30));
    QVERIFY(Tool().AutoScrollActive());
    QTest::mouseMove(Box, QPoint(60, 50));
    QTest::mouseRelease(Box, Qt::LeftButton, {}, QPoint(60, 50));
    QVERIFY(!Tool().AutoScrollActive());
    QCOMPARE(Made.count(), 1);
    QVERIFY(Tool().GetSelection());
    QCOMPARE(Tool().SelectionRect().Left, 40);
    QCOMPARE(Tool().SelectionRect().Right, 61);
    QCOMPARE(Tool().SelectionRect().Bottom, 51);

    // Move: grab inside, drop 10 to the right.
    QTest::mousePress(Box, Qt::LeftButton, {}, QPoint(45, 35));
    QTest::mouseMove(Box, QPoint(55, 35));
    QTest::mouseRelease(Box, Qt::LeftButton, {}, QPoint(55, 35));
    QCOMPARE(Tool().GetSelectionLeft(), 50);
    QCOMPARE(Tool().GetSelectionWidth(), 21);

    // Resize the left edge by its handle, 6 units left of the edge at the middle row.
    const int MidRow = (30 + 51) / 2;
    QTest::mousePress(Box, Qt::LeftButton, {}, QPoint(50 - 6, MidRow));
    QCOMPARE(Tool().DragKind(), TDragKind::Left);
    QTest::mouseMove(Box, QPoint(30 - 6, MidRow));
    QTest::mouseRelease(Box, Qt::LeftButton, {}, QPoint(30 - 6, MidRow));
    QCOMPARE(Tool().GetSelectionLeft(), 30);
    QCOMPARE(Tool().GetSelectionWidth(), 41);

    // A right press starts nothing.
    QTest::mousePress(Box, Qt::RightButton, {}, QPoint(100, 100));
    QCOMPARE(Tool().DragKind(), TDragKind::None);

    const int Phase = Tool().AnimationPhase();
    QTRY_VERIFY(Tool().AnimationPhase() != Phase);
    // The frame is drawn just outside the selected pixels.
    const QImage Framed = Shot(*FViewer);
    const QColor Frame = Framed.pixelColor(Box->x() + 29, Box->y() + 40);
    QVERIFY(Frame == QColor(255, 255, 255) || Frame == QColor(255, 0, 0));
    QCOMPARE(Framed.pixelColor(Box->x() + 35, Box->y() + 40), QColor(0, 0, 0));
  }

  // Over the picture the tool's cursor follows the pointer: the cross-hair where a
  // selection would start, the move arrow inside it, a sizing cursor on a handle; the
  // application may replace it.
  void cursorsOverThePicture() {
    Tool().SetActionMode(amMoveResizeCreateSelection);
    FViewer->TakePixelGraphic(Solid(150, 120, 0));
    Tool().SetSelectionBounds(40, 30, 21, 21);
    Tool().SetSelection(true);
    QWidget* Box = FViewer->PicBox();
    auto CursorAt = [&](QPoint P) {
      QMouseEvent Move(QEvent::MouseMove, QPointF(P), Box->mapToGlobal(QPointF(P)), Qt::NoButton, Qt::NoButton, {});
      QApplication::sendEvent(Box, &Move);
      return Box->cursor();
    };
    QCOMPARE(CursorAt({100, 100}), ViewerCursorShape(TViewerCursor::CrossHair));
    QCOMPARE(CursorAt({45, 35}), ViewerCursorShape(TViewerCursor::MoveArrow));
    QCOMPARE(CursorAt({40 - 6, 40}).shape(), Qt::SizeHorCursor);
    Tool().OnSetCursor = [](TObject*, QCursor& Cursor) { Cursor = QCursor(Qt::PointingHandCursor); };
    QCOMPARE(CursorAt({100, 100}).shape(), Qt::PointingHandCursor);
  }

  // Without a thread the display copy is ready within the paint; on a 4-bit screen a
  // palette image is shown through the 16 system colours.
  void displayCopyWithoutThread() {
    FViewer->SetUseThread(false);
    FViewer->SetDisplayDepth(4);
    FViewer->TakePixelGraphic(kvtest::PatternImage(2, 50, 40));
    Shot(*FViewer);
    QVERIFY(FViewer->PaintPixelGraphic());
    QCOMPARE(FViewer->PaintPixelGraphic()->PaletteIdent(), pSys16);
    QVERIFY(!FViewer->GetPalette());  // the system colours need none

    // Reduced on load, the image itself takes the screen's format, once.
    FViewer->SetReduceOnLoad(true);
    FViewer->TakePixelGraphic(kvtest::PatternImage(2, 50, 40));
    Shot(*FViewer);
    QCOMPARE(FViewer->PixelGraphicNoWait()->PaletteIdent(), pSys16);
    QVERIFY(!FViewer->PaintPixelGraphic());
    const TPixelGraphic* Reduced = FViewer->PixelGraphicNoWait();
    Shot(*FViewer);
    QCOMPARE(FViewer->PixelGraphicNoWait(), Reduced);
    FViewer->SetReduceOnLoad(false);

    FViewer->SetDisplayDepth(24);
    FViewer->SetStretchMode(smPrecise);
    FViewer->SetStretch(sZoomKAR);
    FViewer->SetZoomFactor(0.5);
    Shot(*FViewer);
    QVERIFY(FViewer->PaintPixelGraphic());
    QCOMPARE(FViewer->PaintPixelGraphic()->GetWidth(), 25);
  }

  // With the thread the display copy arrives later; replacing the image while a
  // production runs terminates it and waits, again and again, without harm.
  void displayCopyInTheBackground() {
    FViewer->SetStretchMode(smPrecise);
    FViewer->SetStretch(sAlwaysKAR);
    for (int i = 0; i < 20; ++i) {
      FViewer->TakePixelGraphic(kvtest::PatternImage(3, 1200, 900));
      FViewer->viewport()->repaint();
    }
    QTRY_VERIFY_WITH_TIMEOUT(FViewer->PaintPixelGraphic() != nullptr, 30000);
    QCOMPARE(FViewer->PaintPixelGraphic()->GetWidth(), FViewer->PicBox()->UnitWidth());
  }

  // On a screen of pixel ratio 2 (run with QT_SCALE_FACTOR=2) zoom 1 shows one image
  // pixel per device pixel, and picture-box units are device pixels.
  void highDensityScreen() {
    if (FViewer->devicePixelRatioF() != 2) QSKIP("needs QT_SCALE_FACTOR=2");
    FViewer->TakePixelGraphic(Halves(40, 20));
    QCOMPARE(FViewer->PicBox()->UnitWidth(), 40);
    QCOMPARE(FViewer->PicBox()->width(), 20);
    const QImage Device = Shot(*FViewer);
    QCOMPARE(Device.devicePixelRatio(), 2.0);
    QCOMPARE(Device.pixelColor(19, 5), QColor(255, 0, 0));
    QCOMPARE(Device.pixelColor(20, 5), QColor(0, 255, 0));
    QCOMPARE(Device.pixelColor(39, 19), QColor(0, 255, 0));
    QCOMPARE(Device.pixelColor(40, 5), QColor(0, 0, 255));
    QCOMPARE(Device.pixelColor(5, 20), QColor(0, 0, 255));
    // A press at widget point (10, 5) is picture-box point (20, 10).
    std::vector<QPoint> Presses;
    connect(FViewer->PicBox(), &TPicBox::MousePressed, this,
            [&](Qt::MouseButton, Qt::KeyboardModifiers, QPoint P) { Presses.push_back(P); });
    QTest::mouseClick(FViewer->PicBox(), Qt::LeftButton, {}, QPoint(10, 5));
    QCOMPARE(Presses, (std::vector<QPoint>{QPoint(20, 10)}));
  }

private:
  TSelectionTool& Tool() const { return FViewer->SelectionTool(); }
  static std::unique_ptr<TPixelGraphic> tests_Pattern(int W, int H) { return kvtest::PatternImage(3, W, H); }
  std::unique_ptr<TPGImage> FViewer;
};

QTEST_MAIN(PGImageTest)
#include "pg_image_test.moc"
