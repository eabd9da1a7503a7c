// The selection and mouse rules of the viewer by table, without a window: handle areas,
// grab offsets and drag rules with their clamps, the press and cursor rules of every
// action mode, the frame pattern, the invalidation bands, auto-scroll; and the four
// cursors of the library (sizes, hot spots, outlines, and a picture of them to look at).

#include <QtTest>

#include <QDir>
#include <QPainter>

#include "pgraphic/qt/selection.h"
#include "pgraphic/qt/viewer_cursors.h"

using namespace pg;

// Registers the three library types with Qt's meta-type system, which addColumn and QFETCH need
// for columns of these types; the action mode has no registration, so its columns carry it as int
// and cast it back.
Q_DECLARE_METATYPE(pg::TSelectionBounds)
Q_DECLARE_METATYPE(pg::TDragKind)
Q_DECLARE_METATYPE(pg::TViewerCursor)

namespace {

// The selection of most rows in picture box coordinates: (20, 30)-(60, 50), exclusive,
// so mx = 40 and my = 40.
constexpr TPGRect Sel{20, 30, 60, 50};
// Points: inside the selection, on each handle, outside everything.
constexpr QPoint Inside(30, 40), OnLeft(14, 40), OnTop(40, 24), OnTopLeft(14, 24), OnTopRight(64, 24),
    OnBottomLeft(14, 55), OnBottomRight(64, 55), OnBottom(40, 55), OnRight(64, 40), Outside(150, 150);

}  // namespace

// Each private slot is one test case, and each slot ending in _data fills the row table of the
// slot of the same name; every case calls the selection, cursor and scroll functions directly,
// with no widget.
class SelectionTest : public QObject {
  Q_OBJECT

private slots:
  // --- rectangles and handles ----------------------------------------------------------

  void rectIsHalfOpen() {
    // The top-left pixel (20, 30) belongs to the rectangle and (59, 49) is its last pixel, so
    // Right and Bottom are the first column and row outside it.
    QVERIFY(Sel.Contains(20, 30));
    QVERIFY(Sel.Contains(59, 49));
    QVERIFY(!Sel.Contains(60, 40));
    QVERIFY(!Sel.Contains(40, 50));
    QVERIFY(!Sel.Contains(19, 40));
    // QRect's right() and bottom() are inclusive: one less than the exclusive edges.
    const QRect Q = Sel.ToQRect();
    // Width 60 - 20 = 40 and height 50 - 30 = 20, so the QRect keeps the same pixels.
    QCOMPARE(Q, QRect(20, 30, 40, 20));
    QCOMPARE(Q.right(), 59);
    QCOMPARE(Q.bottom(), 49);
    // Converting back through FromQRect must give the original exclusive edges, so the two forms
    // can be mixed without losing a pixel.
    QCOMPARE(TPGRect::FromQRect(Q), Sel);
  }

  // Every handle is a 5 x 5 square. Left-side handles end 3 before L, so their last column is 4
  // pixels left of the first selected column. Right-side handles start 3 after the exclusive Rt,
  // which is 4 pixels right of the last selected column 59, so both sides sit at the same pixel
  // distance.
  void handleRects() {
    const auto H = HandleRects(Sel);
    const std::array<TPGRect, 8> Want{{
        {12, 22, 17, 27},  // top-left: (L-8, T-8)-(L-3, T-3)
        {38, 22, 43, 27},  // top: (mx-2, T-8)-(mx+3, T-3)
        {63, 22, 68, 27},  // top-right: (Rt+3, T-8)-(Rt+8, T-3)
        {12, 38, 17, 43},  // left: (L-8, my-2)-(L-3, my+3)
        {63, 38, 68, 43},  // right
        {12, 53, 17, 58},  // bottom-left: (L-8, B+3)-(L-3, B+8)
        {38, 53, 43, 58},  // bottom
        {63, 53, 68, 58},  // bottom-right
    }};
    // The array order is top-left, top, top-right, left, right, bottom-left, bottom, bottom-right,
    // and handleOrder relies on this order.
    QCOMPARE(H, Want);
    for (const TPGRect& R : H) {
      QCOMPARE(R.Width(), 5);
      QCOMPARE(R.Height(), 5);
    }
    // The middles are divisions truncating toward zero, also for negative coordinates.
    const auto N = HandleRects(TPGRect{-10, -10, -3, -3});
    QCOMPARE(N[1].Left, -6 - 2);  // mx = -13 div 2 = -6
    QCOMPARE(N[3].Top, -6 - 2);   // my likewise
  }

  void handleHits_data() {
    QTest::addColumn<QPoint>("P");
    // The expected value is the handle kind, or None where a press would not start a resize.
    QTest::addColumn<TDragKind>("Kind");
    // A press 4 to 8 pixels left of L, at most 2 from the middle row, hits the left handle.
    QTest::newRow("left: 8 left, middle row") << QPoint(12, 40) << TDragKind::Left;
    QTest::newRow("left: 4 left, 2 above the middle") << QPoint(16, 38) << TDragKind::Left;
    QTest::newRow("left: 4 left, 2 below the middle") << QPoint(16, 42) << TDragKind::Left;
    // x = 17 is the handle's exclusive right edge; the column between it and the selection at 20
    // belongs to no handle.
    QTest::newRow("3 left of L: between handle and frame") << QPoint(17, 40) << TDragKind::None;
    // x = 11 is one column left of the handle's first column, 12.
    QTest::newRow("9 left of L") << QPoint(11, 40) << TDragKind::None;
    // y = 37 is one row above the handle's first row, 38.
    QTest::newRow("3 above the middle") << QPoint(14, 37) << TDragKind::None;
    // y = 43 is the handle's exclusive bottom edge.
    QTest::newRow("3 below the middle") << QPoint(14, 43) << TDragKind::None;
    QTest::newRow("top-left") << OnTopLeft << TDragKind::TopLeft;
    QTest::newRow("top") << OnTop << TDragKind::Top;
    QTest::newRow("top-right") << OnTopRight << TDragKind::TopRight;
    QTest::newRow("right") << OnRight << TDragKind::Right;
    // x = 63 is 4 to the right of the last selected column, 59, which mirrors the left handle
    // starting 4 to the left of L.
    QTest::newRow("right: 4 right of the last column") << QPoint(63, 40) << TDragKind::Right;
    // x = 62 is still in the 3-column gap after the exclusive right edge 60.
    QTest::newRow("right: at Rt+2, not yet") << QPoint(62, 40) << TDragKind::None;
    QTest::newRow("bottom-left") << OnBottomLeft << TDragKind::BottomLeft;
    QTest::newRow("bottom") << OnBottom << TDragKind::Bottom;
    QTest::newRow("bottom-right") << OnBottomRight << TDragKind::BottomRight;
    // (67, 57) is the last pixel of the bottom-right square (63, 53)-(68, 58).
    QTest::newRow("bottom-right: last pixel") << QPoint(67, 57) << TDragKind::BottomRight;
    // x = 68 is that square's exclusive right edge.
    QTest::newRow("bottom-right: exclusive edge") << QPoint(68, 57) << TDragKind::None;
    // HandleAt reports handles only, so a point inside the selection gives None. Whether a press
    // inside moves the selection is decided by PressKind.
    QTest::newRow("inside the selection") << Inside << TDragKind::None;
    QTest::newRow("outside") << Outside << TDragKind::None;
  }

  void handleHits() {
    QFETCH(QPoint, P);
    QFETCH(TDragKind, Kind);
    // The selection used is always Sel, so every expected kind is relative to (20, 30)-(60, 50).
    QCOMPARE(HandleAt(Sel, P), Kind);
  }

  // Overlapping handles (a selection narrower than nothing, as the properties allow) are
  // tested in the fixed order.
  void handleOrder() {
    // The middle is (20 + 4) / 2 = 12. Top-left then covers (12, 12)-(17, 17), top (10, 12)-(15,
    // 17), left (12, 10)-(17, 15) and top-right (7, 12)-(12, 17). (13, 13) lies in the first three
    // squares, and the answer TopLeft shows that it is tested before top and left.
    const TPGRect Inverted{20, 20, 4, 4};  // mx = my = 12
    QCOMPARE(HandleAt(Inverted, QPoint(13, 13)), TDragKind::TopLeft);  // also in top and left
    // (10, 13) lies in both top and top-right, and the answer Top shows that top is checked before
    // top-right.
    QCOMPARE(HandleAt(Inverted, QPoint(10, 13)), TDragKind::Top);      // also in top-right
  }

  // --- grab offsets and drags -------------------------------------------------------------

  void grabOffsets() {
    // The fields are Left 10, Top 20, Width 30, Height 40, so the exclusive right edge is 40 and
    // the bottom edge is 60.
    const TSelectionBounds S{10, 20, 30, 40};
    // The press point, used for every kind so that only the rule for each kind changes.
    const QPoint Q(42, 62);
    // Moving and the top-left corner grab relative to the top-left corner: (42 - 10, 62 - 20) =
    // (32, 42).
    QCOMPARE(GrabOffset(TDragKind::MoveSelection, Q, S), QPoint(32, 42));
    QCOMPARE(GrabOffset(TDragKind::TopLeft, Q, S), QPoint(32, 42));
    // A vertical-only handle ignores x, so its x offset is 0.
    QCOMPARE(GrabOffset(TDragKind::Top, Q, S), QPoint(0, 42));
    // Right-hand components subtract the width rather than the right edge: 42 - 30 = 12. A later
    // drag then gives the new width as the mouse x minus 12.
    QCOMPARE(GrabOffset(TDragKind::TopRight, Q, S), QPoint(12, 42));
    QCOMPARE(GrabOffset(TDragKind::Left, Q, S), QPoint(32, 0));
    QCOMPARE(GrabOffset(TDragKind::Right, Q, S), QPoint(12, 0));
    // The bottom component likewise subtracts the height: 62 - 40 = 22.
    QCOMPARE(GrabOffset(TDragKind::BottomLeft, Q, S), QPoint(32, 22));
    QCOMPARE(GrabOffset(TDragKind::Bottom, Q, S), QPoint(0, 22));
    QCOMPARE(GrabOffset(TDragKind::BottomRight, Q, S), QPoint(12, 22));
    // Creation and image moves have no grab point; creation measures from the anchor instead.
    QCOMPARE(GrabOffset(TDragKind::CreateSelection, Q, S), QPoint(0, 0));
    QCOMPARE(GrabOffset(TDragKind::MoveImage, Q, S), QPoint(0, 0));
  }

  void drags_data() {
    QTest::addColumn<TDragKind>("Kind");
    // The grab offset is derived from this press with GrabOffset, just as a real mouse down would
    // do before the move.
    QTest::addColumn<QPoint>("Press");  // image point of the mouse down (gives the grab offset)
    QTest::addColumn<QPoint>("Q");      // image point of the mouse move
    QTest::addColumn<TSelectionBounds>("Want");
    // Selection (10, 20) 30x40 on an image of 100x80; the anchor of a creation is (50, 50).
    const auto Row = [](const char* Name, TDragKind K, QPoint Press, QPoint Q, TSelectionBounds Want) {
      QTest::newRow(Name) << K << Press << Q << Want;
    };
    // Creation spans the anchor (50, 50) and the mouse pixel (40, 60) inclusively: the left is
    // min(40, 50) = 40, the top is 50, and each size is 10 + 1 = 11.
    Row("create: from the anchor up-left", TDragKind::CreateSelection, {}, {40, 60}, {40, 50, 11, 11});
    Row("create: one pixel has width 1", TDragKind::CreateSelection, {}, {50, 50}, {50, 50, 1, 1});
    // The span runs from anchor x 50 to 150 and from mouse y -10 to anchor y 50, giving 101 x 61
    // and reaching outside the 100 x 80 image.
    Row("create: not clamped to the image", TDragKind::CreateSelection, {}, {150, -10}, {50, -10, 101, 61});
    // The grab is (8 - 10, 18 - 20) = (-2, -2). The mouse at (0, 5) puts the corner at (2, 7). The
    // right edge 40 and bottom edge 60 stay, so the size is 38 x 53.
    Row("top-left", TDragKind::TopLeft, {8, 18}, {0, 5}, {2, 7, 38, 53});
    // The corner would go to (92, 92), but it stops one pixel before the fixed edges, at 39 and
    // 59, leaving 1 x 1.
    Row("top-left past the opposite corner stops at 1x1", TDragKind::TopLeft, {8, 18}, {90, 90}, {39, 59, 1, 1});
    // The grab is (0, -2), so the top goes to 10 + 2 = 12 and the height to 60 - 12 = 48. The
    // mouse x of 70 has no effect.
    Row("top", TDragKind::Top, {25, 18}, {70, 10}, {10, 12, 30, 48});
    Row("top below the bottom keeps one row", TDragKind::Top, {25, 18}, {25, 200}, {10, 59, 30, 1});
    // The grab is (42 - 30, 18 - 20) = (12, -2), so the width becomes 50 - 12 = 38, the top 27 and
    // the height 60 - 27 = 33.
    Row("top-right", TDragKind::TopRight, {42, 18}, {50, 25}, {10, 27, 38, 33});
    // The left edge goes to 20 + 2 = 22, the width becomes 40 - 22 = 18, and the mouse y of 99 is
    // ignored.
    Row("left", TDragKind::Left, {8, 40}, {20, 99}, {22, 20, 18, 40});
    // The grab x is 45 - 30 = 15, so the mouse at 60 gives width 60 - 15 = 45, with the left edge
    // unchanged.
    Row("right", TDragKind::Right, {45, 30}, {60, 30}, {10, 20, 45, 40});
    // 5 - 15 = -10 would be a negative width, so it is raised to 1.
    Row("right left of the left edge keeps width 1", TDragKind::Right, {45, 30}, {5, 30}, {10, 20, 1, 40});
    // The grab is (-2, 62 - 40 = 22). The left edge goes to 2 with width 38, and the height
    // becomes 30 - 22 = 8.
    Row("bottom-left", TDragKind::BottomLeft, {8, 62}, {0, 30}, {2, 20, 38, 8});
    Row("bottom above the top keeps height 1", TDragKind::Bottom, {25, 62}, {0, 10}, {10, 20, 30, 1});
    // The grab is (12, 22). The width 3 - 12 = -9 is raised to 1, and the height is 100 - 22 = 78.
    Row("bottom-right left of the left edge keeps width 1", TDragKind::BottomRight, {42, 62}, {3, 100},
        {10, 20, 1, 78});
    // 300 - 12 = 288 and 300 - 22 = 278, which shows that resizing has no image bound, unlike
    // moving.
    Row("bottom-right outside the image: not clamped", TDragKind::BottomRight, {42, 62}, {300, 300},
        {10, 20, 288, 278});
    // The grab is (5, 5), so the mouse at (30, 30) puts the top-left corner at (25, 25) with the
    // size unchanged.
    Row("move", TDragKind::MoveSelection, {15, 25}, {30, 30}, {25, 25, 30, 40});
    // The corner would go to (495, 495), but it is held at image width - 1 = 99 and height - 1 =
    // 79, so one column and one row stay on the 100 x 80 image.
    Row("move far right: the last column and row stay", TDragKind::MoveSelection, {15, 25}, {500, 500},
        {99, 79, 30, 40});
    // The corner is held at 1 - 30 = -29 and 1 - 40 = -39, so the last column and last row still
    // cover pixel 0.
    Row("move far left: the first column and row stay", TDragKind::MoveSelection, {15, 25}, {-500, -500},
        {-29, -39, 30, 40});
    Row("move image changes nothing", TDragKind::MoveImage, {15, 25}, {90, 90}, {10, 20, 30, 40});
    Row("none changes nothing", TDragKind::None, {15, 25}, {90, 90}, {10, 20, 30, 40});
  }

  void drags() {
    QFETCH(TDragKind, Kind);
    QFETCH(QPoint, Press);
    QFETCH(QPoint, Q);
    QFETCH(TSelectionBounds, Want);
    const TSelectionBounds S{10, 20, 30, 40};
    const QPoint Grab = GrabOffset(Kind, Press, S);
    // The arguments are the kind, the move point, the grab, the creation anchor (50, 50), the
    // selection before the move, and the image size 100 x 80 that bounds moves.
    const TSelectionBounds Got = DragSelection(Kind, Q, Grab, QPoint(50, 50), S, 100, 80);
    QVERIFY2(
        Got == Want,
        qPrintable(QStringLiteral("got (%1, %2) %3x%4").arg(Got.Left).arg(Got.Top).arg(Got.Width).arg(Got.Height)));
  }

  // A drag applied move after move (each move from the selection the last one left)
  // follows the mouse: the grab point stays under it.
  void repeatedMovesFollowTheMouse() {
    // The fields are Left 10, Top 20, Width 30, Height 40, so the fixed right and bottom edges are
    // 40 and 60.
    TSelectionBounds S{10, 20, 30, 40};
    // The grab is (-1, -1): the press was one pixel up-left of the corner.
    const QPoint Grab = GrabOffset(TDragKind::TopLeft, QPoint(9, 19), S);
    // The moves give (6, 6) 34 x 54, then (8, 31) 32 x 29, then (13, 13) 27 x 47. Each result
    // depends only on the latest mouse point, because the opposite edges never change.
    for (const QPoint Q : {QPoint(5, 5), QPoint(7, 30), QPoint(12, 12)})
      S = DragSelection(TDragKind::TopLeft, Q, Grab, {}, S, 100, 80);
    QCOMPARE(S, (TSelectionBounds{13, 13, 27, 47}));  // right and bottom edges unchanged
    // The grab is (41 - 27, 61 - 47) = (14, 14), taken from the selection as the first drag left
    // it.
    const QPoint G2 = GrabOffset(TDragKind::BottomRight, QPoint(41, 61), S);
    // The mouse at (60, 70) gives 46 x 56, then the mouse at (45, 65) gives 31 x 51, with the
    // top-left corner still at (13, 13).
    for (const QPoint Q : {QPoint(60, 70), QPoint(45, 65)})
      S = DragSelection(TDragKind::BottomRight, Q, G2, {}, S, 100, 80);
    QCOMPARE(S, (TSelectionBounds{13, 13, 31, 51}));
  }

  // --- press rule ---------------------------------------------------------------------

  void pressKinds_data() {
    // The action mode is carried as int because TActionMode has no registered meta-type.
    QTest::addColumn<int>("Mode");
    QTest::addColumn<bool>("Selection");
    // Scrollable stands for whether the image can be dragged at all; it is passed in, not computed
    // from the mode.
    QTest::addColumn<bool>("Scrollable");
    QTest::addColumn<QPoint>("P");
    QTest::addColumn<TDragKind>("Kind");
    const auto Row = [](const char* Name, TActionMode M, bool S, bool Scr, QPoint P, TDragKind K) {
      QTest::newRow(Name) << int(M) << S << Scr << P << K;
    };
    // In image-move mode the selection is ignored: a press inside it still drags the image.
    Row("move image, scrollable: anywhere", amMoveImage, true, true, Inside, TDragKind::MoveImage);
    Row("move image, not scrollable: nothing", amMoveImage, false, false, Outside, TDragKind::None);
    // A shown selection does not turn an image-move press into a selection move.
    Row("move image, not scrollable, in a selection: nothing", amMoveImage, true, false, Inside, TDragKind::None);
    Row("create: inside moves the selection", amMoveResizeCreateSelection, true, true, Inside,
        TDragKind::MoveSelection);
    // The inclusive top-left pixel counts as inside, so the press moves the selection even when
    // the image cannot scroll.
    Row("create: top-left corner pixel is inside", amMoveResizeCreateSelection, true, false, QPoint(20, 30),
        TDragKind::MoveSelection);
    Row("create: on the left handle resizes", amMoveResizeCreateSelection, true, true, OnLeft, TDragKind::Left);
    Row("create: on the bottom-right handle", amMoveResizeCreateSelection, true, false, OnBottomRight,
        TDragKind::BottomRight);
    Row("create: elsewhere creates", amMoveResizeCreateSelection, true, true, Outside, TDragKind::CreateSelection);
    // x = 60 is the exclusive right edge, so this press is outside and starts a new selection.
    Row("create: the right edge is outside", amMoveResizeCreateSelection, true, false, QPoint(60, 40),
        TDragKind::CreateSelection);
    // Without a shown selection there are no handles, so the left-handle position creates a
    // selection.
    Row("create, no selection: a handle place creates", amMoveResizeCreateSelection, false, false, OnLeft,
        TDragKind::CreateSelection);
    Row("create, no selection: inside creates", amMoveResizeCreateSelection, false, false, Inside,
        TDragKind::CreateSelection);
    Row("move selection: inside", amMoveSelection, true, true, Inside, TDragKind::MoveSelection);
    // This mode only moves; the resize handles are not active.
    Row("move selection: handles do nothing", amMoveSelection, true, false, OnLeft, TDragKind::None);
    // A press outside the selection does nothing here, even when scrolling would be possible.
    Row("move selection: outside, scrollable, nothing", amMoveSelection, true, true, Outside, TDragKind::None);
    Row("move selection, none on: nothing", amMoveSelection, false, false, Inside, TDragKind::None);
    // Where both moves are allowed, a press inside the selection moves the selection, not the
    // image.
    Row("move both: inside moves the selection first", amMoveSelectionMoveImage, true, true, Inside,
        TDragKind::MoveSelection);
    Row("move both: outside moves the image", amMoveSelectionMoveImage, true, true, Outside, TDragKind::MoveImage);
    // Outside the selection the image moves only when it can scroll.
    Row("move both: outside, not scrollable, nothing", amMoveSelectionMoveImage, true, false, Outside, TDragKind::None);
    Row("move both, no selection: moves the image", amMoveSelectionMoveImage, false, true, Inside,
        TDragKind::MoveImage);
    Row("none: nothing", amNone, true, true, Inside, TDragKind::None);
  }

  void pressKinds() {
    QFETCH(int, Mode);
    QFETCH(bool, Selection);
    QFETCH(bool, Scrollable);
    QFETCH(QPoint, P);
    QFETCH(TDragKind, Kind);
    // PressKind takes the mode, whether a selection is shown, whether the image can scroll, the
    // selection in picture-box units, and the press point.
    QCOMPARE(PressKind({TActionMode(Mode), Selection, Scrollable, Sel, P}), Kind);
  }

  void scrollable() {
    // The first size is compared with the second, and a larger extent counts only when the flag
    // for that direction is set. Here 101 > 100 with the horizontal flag on.
    QVERIFY(IsScrollable({100, 80}, {101, 50}, true, false));
    QVERIFY(!IsScrollable({100, 80}, {101, 50}, false, false));  // the bar is not shown
    // Equal sizes never scroll, even with both flags on.
    QVERIFY(!IsScrollable({100, 80}, {100, 80}, true, true));
    // 81 > 80 with the vertical flag on.
    QVERIFY(IsScrollable({100, 80}, {50, 81}, false, true));
    // Only the height exceeds here, but only the horizontal flag is on.
    QVERIFY(!IsScrollable({100, 80}, {50, 81}, true, false));
  }

  // --- cursor rule -----------------------------------------------------------------------

  void cursors_data() {
    QTest::addColumn<int>("Mode");
    QTest::addColumn<bool>("Selection");
    QTest::addColumn<bool>("Scrollable");
    // Dragging is passed in and only chooses between the open and the closed hand.
    QTest::addColumn<bool>("Dragging");
    QTest::addColumn<QPoint>("P");
    QTest::addColumn<TViewerCursor>("Cursor");
    const auto Row = [](const char* Name, TActionMode M, bool S, bool Scr, bool D, QPoint P, TViewerCursor C) {
      QTest::newRow(Name) << int(M) << S << Scr << D << P << C;
    };
    using C = TViewerCursor;
    Row("move image, scrollable: open hand", amMoveImage, false, true, false, Inside, C::OpenHand);
    Row("move image, dragging: closed hand", amMoveImage, false, true, true, Inside, C::ClosedHand);
    // When the image cannot scroll, image-move mode falls back to the widget's own cursor.
    Row("move image, fits: own cursor", amMoveImage, true, false, false, Inside, C::Own);
    // As in the press rule, image-move mode ignores the selection, so the open hand shows inside
    // it as well.
    Row("move image ignores the selection", amMoveImage, true, true, false, Inside, C::OpenHand);
    Row("create: cross-hair", amMoveResizeCreateSelection, false, true, false, Inside, C::CrossHair);
    Row("create: outside the selection", amMoveResizeCreateSelection, true, false, false, Outside, C::CrossHair);
    Row("create: inside the selection, move arrow", amMoveResizeCreateSelection, true, false, false, Inside,
        C::MoveArrow);
    // Top and bottom handles give the vertical sizing arrow, and left and right give the
    // horizontal one.
    Row("create: top handle", amMoveResizeCreateSelection, true, false, false, OnTop, C::SizeNS);
    Row("create: bottom handle", amMoveResizeCreateSelection, true, false, false, OnBottom, C::SizeNS);
    Row("create: left handle", amMoveResizeCreateSelection, true, false, false, OnLeft, C::SizeWE);
    Row("create: right handle", amMoveResizeCreateSelection, true, false, false, OnRight, C::SizeWE);
    // The top-left and bottom-right corners share one diagonal, and the other two corners share
    // the other diagonal.
    Row("create: top-left handle", amMoveResizeCreateSelection, true, false, false, OnTopLeft, C::SizeNWSE);
    Row("create: bottom-right handle", amMoveResizeCreateSelection, true, false, false, OnBottomRight, C::SizeNWSE);
    Row("create: top-right handle", amMoveResizeCreateSelection, true, false, false, OnTopRight, C::SizeNESW);
    Row("create: bottom-left handle", amMoveResizeCreateSelection, true, false, false, OnBottomLeft, C::SizeNESW);
    Row("create, no selection: a handle place is the cross-hair", amMoveResizeCreateSelection, false, false, false,
        OnLeft, C::CrossHair);
    Row("move selection: inside", amMoveSelection, true, false, false, Inside, C::MoveArrow);
    // This matches the press rule, where handles do nothing in this mode, so the cursor offers no
    // resize.
    Row("move selection: no handles", amMoveSelection, true, false, false, OnLeft, C::Own);
    Row("move selection: outside, scrollable, own", amMoveSelection, true, true, false, Outside, C::Own);
    Row("move both: outside, open hand", amMoveSelectionMoveImage, true, true, false, Outside, C::OpenHand);
    // Inside the selection the move arrow shows, matching the press rule that moves the selection
    // first.
    Row("move both: inside, the arrow overrides the hand", amMoveSelectionMoveImage, true, true, false, Inside,
        C::MoveArrow);
    Row("move both, dragging the image: closed hand", amMoveSelectionMoveImage, true, true, true, Outside,
        C::ClosedHand);
    // Outside the selection, with no scrolling, neither move applies, so the own cursor shows.
    Row("move both, fits, outside: own", amMoveSelectionMoveImage, true, false, false, Outside, C::Own);
    Row("none: own", amNone, true, true, false, Inside, C::Own);
  }

  void cursors() {
    QFETCH(int, Mode);
    QFETCH(bool, Selection);
    QFETCH(bool, Scrollable);
    QFETCH(bool, Dragging);
    QFETCH(QPoint, P);
    QFETCH(TViewerCursor, Cursor);
    // The argument is the same aggregate as PressKind's, with Dragging placed before the
    // rectangle.
    QCOMPARE(PicBoxCursor({TActionMode(Mode), Selection, Scrollable, Dragging, Sel, P}), Cursor);
  }

  // --- frame pattern, bands -------------------------------------------------------------

  void patternIndex() {
    // In every row the result equals the sum of the three arguments reduced into 0 to 7, for
    // example 7 + 1 + 0 = 8 gives 0.
    QCOMPARE(PatternIndex(0, 0, 0), 0);
    QCOMPARE(PatternIndex(7, 1, 0), 0);
    QCOMPARE(PatternIndex(3, 2, 4), 1);
    // Negative sums wrap upward: -1 gives 7, 2 - 13 + 1 = -10 gives 6, and 5 - 8 - 8 = -11 gives
    // 5.
    QCOMPARE(PatternIndex(0, -1, 0), 7);
    QCOMPARE(PatternIndex(2, -13, 1), 6);
    QCOMPARE(PatternIndex(5, -8, -8), 5);
  }

  void patternStripes() {
    const QColor White(255, 255, 255), Red(255, 0, 0);
    for (int p = 0; p < 8; ++p) {
      // Each phase from 0 to 7 gives an 8 x 8 tile of two colours.
      const QImage I = SelectionPattern(p, White, Red);
      QCOMPARE(I.size(), QSize(8, 8));
      for (int y = 0; y < 8; ++y) {
        int Whites = 0;
        for (int x = 0; x < 8; ++x) {
          // The first colour fills positions where (x + y - p) mod 8 is below 4; the + 8 keeps the
          // left operand of % non-negative when p exceeds x + y.
          const bool First = (x + y + 8 - p) % 8 < 4;
          QCOMPARE(QColor(I.pixel(x, y)), First ? White : Red);
          Whites += First;
          // Diagonal: the pixel up-right has the same colour.
          QCOMPARE(I.pixel(x, y), I.pixel((x + 1) % 8, (y + 7) % 8));
          // The next phase moves the stripes one pixel to the right.
          QCOMPARE(SelectionPattern((p + 1) % 8, White, Red).pixel((x + 1) % 8, y), I.pixel(x, y));
        }
        QCOMPARE(Whites, 4);  // stripes four pixels wide
      }
    }
    // In phase 0 the first row is white at x 0 to 3 and red from 4 on. At (1, 3) the sum is 4, so
    // that pixel is red.
    const QImage P0 = SelectionPattern(0, White, Red);
    QCOMPARE(QColor(P0.pixel(0, 0)), White);
    QCOMPARE(QColor(P0.pixel(3, 0)), White);
    QCOMPARE(QColor(P0.pixel(4, 0)), Red);
    QCOMPARE(QColor(P0.pixel(1, 3)), Red);
  }

  void bands() {
    // The four rectangles are the left, top, right and bottom bands. Each reaches 8 beyond the
    // exclusive edges, from 12 = 20 - 8 to 68 = 60 + 8, and the corners overlap.
    const auto B = SelectionBands(Sel, 8);
    const std::array<TPGRect, 4> Want{{{12, 22, 20, 58}, {12, 22, 68, 30}, {60, 22, 68, 58}, {12, 50, 68, 58}}};
    QCOMPARE(B, Want);
    // A band width of 8 is used only in the mode that has resize handles; the other modes draw
    // just the frame, so 1 suffices.
    QCOMPARE(SelectionBandWidth(amMoveResizeCreateSelection), 8);
    QCOMPARE(SelectionBandWidth(amMoveImage), 1);
    QCOMPARE(SelectionBandWidth(amMoveSelection), 1);
    // With handles the bands cover the frame and every handle; without, the frame.
    const auto Covered = [](const std::array<TPGRect, 4>& Bands, int X, int Y) {
      return std::any_of(Bands.begin(), Bands.end(), [&](const TPGRect& R) { return R.Contains(X, Y); });
    };
    const TPGRect F = SelectionFrame(Sel);
    // The frame is the one-pixel ring just outside the selection: columns 19 and 60 and rows 29
    // and 50.
    QCOMPARE(F, (TPGRect{19, 29, 61, 51}));
    const auto B1 = SelectionBands(Sel, 1);
    for (int y = F.Top; y < F.Bottom; ++y)
      for (int x = F.Left; x < F.Right; ++x) {
        // Only the ring's pixels are checked, not the whole of F.
        const bool OnFrame = x == F.Left || x == F.Right - 1 || y == F.Top || y == F.Bottom - 1;
        if (!OnFrame) continue;
        QVERIFY(Covered(B, x, y));
        QVERIFY(Covered(B1, x, y));
      }
    // The handles reach out to L - 8 and Rt + 8, the same distance as the width-8 bands.
    for (const TPGRect& H : HandleRects(Sel))
      for (int y = H.Top; y < H.Bottom; ++y)
        for (int x = H.Left; x < H.Right; ++x) QVERIFY(Covered(B, x, y));
    // Nothing inside the selection is invalidated.
    for (int y = Sel.Top; y < Sel.Bottom; ++y)
      for (int x = Sel.Left; x < Sel.Right; ++x) QVERIFY(!Covered(B, x, y));
  }

  // --- auto-scroll -------------------------------------------------------------------------

  void autoScroll_data() {
    QTest::addColumn<QPoint>("Pos");
    QTest::addColumn<QPoint>("Scroll");
    // Want is the scroll position after one step of auto-scrolling.
    QTest::addColumn<QPoint>("Want");
    // Client 100x80, range 300x200: positions 0..200 and 0..120.
    QTest::newRow("inside: nothing") << QPoint(50, 40) << QPoint(50, 40) << QPoint(50, 40);
    // A point left of the client steps the scroll back by 5. Above, at y = -3, it also steps by 5,
    // so the step does not grow with the distance.
    QTest::newRow("left of the client") << QPoint(-1, 40) << QPoint(50, 40) << QPoint(45, 40);
    // 3 - 5 = -2 is held at 0.
    QTest::newRow("left, near 0: clamped") << QPoint(-1, 40) << QPoint(3, 40) << QPoint(0, 40);
    QTest::newRow("left, at 0") << QPoint(-20, 40) << QPoint(0, 40) << QPoint(0, 40);
    // x = 100 is the client's width, so the first column outside already scrolls, by +5.
    QTest::newRow("right edge counts as beyond") << QPoint(100, 40) << QPoint(50, 40) << QPoint(55, 40);
    // 198 + 5 = 203 is held at the largest position, 300 - 100 = 200.
    QTest::newRow("right, near the end: clamped") << QPoint(100, 40) << QPoint(198, 40) << QPoint(200, 40);
    QTest::newRow("right, at the end") << QPoint(130, 40) << QPoint(200, 40) << QPoint(200, 40);
    QTest::newRow("above") << QPoint(50, -3) << QPoint(50, 40) << QPoint(50, 35);
    QTest::newRow("below") << QPoint(50, 80) << QPoint(50, 40) << QPoint(50, 45);
    // The largest vertical position is 200 - 80 = 120.
    QTest::newRow("below, at the end") << QPoint(50, 80) << QPoint(50, 120) << QPoint(50, 120);
    // Both directions step at once, each by 5.
    QTest::newRow("left and below") << QPoint(-1, 80) << QPoint(50, 40) << QPoint(45, 45);
  }

  void autoScroll() {
    QFETCH(QPoint, Pos);
    QFETCH(QPoint, Scroll);
    QFETCH(QPoint, Want);
    QCOMPARE(AutoScrollPosition(Pos, QSize(100, 80), Scroll, QSize(300, 200)), Want);
  }

  void autoScrollWithoutRange() {
    // The range 50 x 50 is smaller than the client, so the largest position would be negative and
    // the result stays at 0 in both directions.
    QCOMPARE(AutoScrollPosition(QPoint(200, 200), QSize(100, 80), QPoint(0, 0), QSize(50, 50)), QPoint(0, 0));
    QCOMPARE(AutoScrollPosition(QPoint(-5, -5), QSize(100, 80), QPoint(0, 0), QSize(50, 50)), QPoint(0, 0));
  }

  // --- cursors -------------------------------------------------------------------------------

  void libraryCursors_data() {
    QTest::addColumn<int>("Kind");
    QTest::addColumn<QPoint>("HotSpot");
    QTest::newRow("open hand") << int(TPGCursorKind::OpenHand) << QPoint(16, 12);
    QTest::newRow("closed hand") << int(TPGCursorKind::ClosedHand) << QPoint(16, 12);
    QTest::newRow("cross-hair") << int(TPGCursorKind::CrossHair) << QPoint(15, 15);
    QTest::newRow("move arrow") << int(TPGCursorKind::MoveArrow) << QPoint(16, 15);
  }

  void libraryCursors() {
    QFETCH(int, Kind);
    QFETCH(QPoint, HotSpot);
    // PGCursor returns a reference, which the next line relies on.
    const QCursor& C = PGCursor(TPGCursorKind(Kind));
    // Two calls return the same address, so the cursor object is created once and then reused.
    QCOMPARE(&PGCursor(TPGCursorKind(Kind)), &C);  // built once
    // Each library cursor is a bitmap cursor, not a standard shape.
    QCOMPARE(C.shape(), Qt::BitmapCursor);
    QCOMPARE(C.hotSpot(), HotSpot);
    QCOMPARE(C.bitmap().size(), QSize(32, 32));
    QCOMPARE(C.mask().size(), QSize(32, 32));

    // Black pixels lie inside the mask and every one is outlined: its neighbours are all
    // opaque (black or white), so the shape shows on black and on white.
    const QImage Black = C.bitmap().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage Mask = C.mask().toImage().convertToFormat(QImage::Format_RGB32);
    const auto IsBlack = [&](int x, int y) { return qGray(Black.pixel(x, y)) < 128; };
    const auto Opaque = [&](int x, int y) { return qGray(Mask.pixel(x, y)) < 128; };
    int Blacks = 0, Whites = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        // In QCursor's bitmap convention, a set bitmap bit under a clear mask bit gives an
        // inverted pixel, which the test rejects.
        if (!Opaque(x, y)) {
          QVERIFY2(!IsBlack(x, y), "no inverted pixels");
          continue;
        }
        (IsBlack(x, y) ? Blacks : Whites) += 1;
        if (!IsBlack(x, y)) continue;
        // The eight neighbours and the pixel itself are checked, clipped at the 32 x 32 border.
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx)
            if (x + dx >= 0 && x + dx < 32 && y + dy >= 0 && y + dy < 32) QVERIFY(Opaque(x + dx, y + dy));
      }
    // Both counts above 20 make sure that a drawing is present and that its outline exists.
    QVERIFY(Blacks > 20);
    QVERIFY(Whites > 20);
    // The hands grab with the palm: their hot spot is an opaque pixel of the drawing.
    if (Kind == int(TPGCursorKind::OpenHand) || Kind == int(TPGCursorKind::ClosedHand))
      QVERIFY(Opaque(HotSpot.x(), HotSpot.y()));
  }

  // The own cursor and the sizing cursors map to standard Qt shapes. The hands, cross-hair and
  // move arrow come from the library bitmaps and are identified by shape or hot spot.
  void viewerCursorShapes() {
    QCOMPARE(ViewerCursorShape(TViewerCursor::Own).shape(), Qt::ArrowCursor);
    QCOMPARE(ViewerCursorShape(TViewerCursor::SizeNS).shape(), Qt::SizeVerCursor);
    QCOMPARE(ViewerCursorShape(TViewerCursor::SizeWE).shape(), Qt::SizeHorCursor);
    QCOMPARE(ViewerCursorShape(TViewerCursor::SizeNWSE).shape(), Qt::SizeFDiagCursor);
    QCOMPARE(ViewerCursorShape(TViewerCursor::SizeNESW).shape(), Qt::SizeBDiagCursor);
    // The open hand's hot spot matches the library's, which shows that the library cursor is used.
    QCOMPARE(ViewerCursorShape(TViewerCursor::OpenHand).hotSpot(), PGCursor(TPGCursorKind::OpenHand).hotSpot());
    QCOMPARE(ViewerCursorShape(TViewerCursor::ClosedHand).shape(), Qt::BitmapCursor);
    QCOMPARE(ViewerCursorShape(TViewerCursor::CrossHair).hotSpot(), QPoint(15, 15));
    QCOMPARE(ViewerCursorShape(TViewerCursor::MoveArrow).hotSpot(), QPoint(16, 15));
  }

  // A picture of the four cursors, 8 times enlarged, on white, dark grey and blue, with
  // the hot spot marked red: written to the temporary folder for a person to look at.
  void cursorPicture() {
    // Each cursor pixel is drawn as an 8 x 8 square.
    constexpr int Scale = 8;
    const QColor Backgrounds[] = {Qt::white, QColor(40, 40, 40), QColor(120, 160, 200)};
    // Each cell is 33 units wide: 32 for the cursor and one left in the fill colour as a gap. Four
    // cursors across and three backgrounds down give 1056 x 792 pixels.
    QImage Picture(4 * 33 * Scale, 3 * 33 * Scale, QImage::Format_RGB32);
    // Magenta marks the gaps between cells.
    Picture.fill(QColor(200, 0, 200));
    QPainter P(&Picture);
    for (int k = 0; k < 4; ++k) {
      // k runs from 0 to 3 and is cast to the kind, giving one column per cursor.
      const TPGCursorMasks M = PGCursorMasks(TPGCursorKind(k));
      const QImage B = M.Bitmap.toImage(), Mk = M.Mask.toImage();
      for (int b = 0; b < 3; ++b)
        for (int y = 0; y < 32; ++y)
          for (int x = 0; x < 32; ++x) {
            QColor C = Backgrounds[b];
            // Opaque mask pixels show the bitmap as black or white; transparent ones keep the
            // background, so the outline can be judged on each background.
            if (qGray(Mk.pixel(x, y)) < 128) C = qGray(B.pixel(x, y)) < 128 ? Qt::black : Qt::white;
            // The hot spot is drawn last, so red replaces whatever was there.
            if (QPoint(x, y) == M.HotSpot) C = Qt::red;
            P.fillRect((k * 33 + x) * Scale, (b * 33 + y) * Scale, Scale, Scale, C);
          }
    }
    // Painting is ended before the image is saved.
    P.end();
    // The file name is fixed, so each run overwrites the last picture.
    const QString Path = QDir::temp().filePath(QStringLiteral("korvala-viewer-cursors.png"));
    QVERIFY(Picture.save(Path));
    qInfo("cursor picture: %s", qPrintable(Path));
  }
};

// QTEST_MAIN creates the application and runs every private slot in order, with each slot's _data
// rows. The .moc include follows because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(SelectionTest)
#include "selection_test.moc"
