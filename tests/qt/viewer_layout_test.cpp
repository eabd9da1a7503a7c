// The viewer's layout arithmetic by table, without a window: the twelve stretch rules,
// the centring offset and its counted scroll bars, the centring scroll position, the
// coordinate mapping, the auto size, the margins and tile plans of a paint, and the
// mirrored copies drawn for tiling.

#include <QtTest>

#include <set>
#include <tuple>

#include "pgraphic/qt/viewer_layout.h"
#include "tests/qt/test_images.h"

using namespace pg;
using kvtest::PatternImage;

namespace {

// The area of most rows: W = 300, H = 240 (aspect 1.25, exact), a horizontal scroll bar
// 17 high and a vertical one 15 wide (different, so that a swap shows): W - 15 = 285,
// H - 17 = 223.
constexpr int AreaW = 300, AreaH = 240, HBar = 17, VBar = 15;

TLayoutInput Input(int IW, int IH, TStretch Stretch, long double Zoom = 1.0L, bool Center = false, int W = AreaW,
                   int H = AreaH) {
  TLayoutInput In;
  In.ImageWidth = IW;
  In.ImageHeight = IH;
  In.AreaWidth = W;
  In.AreaHeight = H;
  In.HScrollBarHeight = HBar;
  In.VScrollBarWidth = VBar;
  In.Stretch = Stretch;
  In.ZoomFactor = Zoom;
  In.Center = Center;
  return In;
}

QString Describe(const TLayout& L) {
  return QStringLiteral("%1x%2 at (%3,%4) scale %5 bars %6%7")
      .arg(L.PicBoxWidth)
      .arg(L.PicBoxHeight)
      .arg(L.X0)
      .arg(L.Y0)
      .arg(static_cast<double>(L.Scale), 0, 'g', 20)
      .arg(L.HBarCounted ? "H" : "-")
      .arg(L.VBarCounted ? "V" : "-");
}

// The tiles of a plan as (column, row) pairs.
std::set<std::pair<int, int>> Cells(const TTilePlan& Plan) {
  std::set<std::pair<int, int>> S;
  for (const TTile& T : Plan.Tiles) S.insert({T.Column, T.Row});
  return S;
}

}  // namespace

class ViewerLayoutTest : public QObject {
  Q_OBJECT

private slots:
  // --- stretch rules ----------------------------------------------------------------

  void stretchRules_data() {
    QTest::addColumn<int>("IW");
    QTest::addColumn<int>("IH");
    QTest::addColumn<int>("Stretch");
    QTest::addColumn<double>("Zoom");
    QTest::addColumn<int>("PW");
    QTest::addColumn<int>("PH");
    QTest::addColumn<int>("ScaleNum");  // the expected scale is ScaleNum / ScaleDen
    QTest::addColumn<int>("ScaleDen");
    const auto Row = [](const char* Name, int IW, int IH, TStretch S, double Zoom, int PW, int PH, int Num, int Den) {
      QTest::newRow(Name) << IW << IH << int(S) << Zoom << PW << PH << Num << Den;
    };
    // A wide image (aspect 2) and a tall one (aspect 0.5), both partly larger than the area.
    Row("wide never", 400, 200, sNeverKAR, 1, 400, 200, 1, 1);
    Row("wide always: -1", 400, 200, sAlways, 1, 300, 240, -1, 1);
    Row("wide always KAR: fit to the width", 400, 200, sAlwaysKAR, 1, 300, 150, 300, 400);
    Row("wide shrink: width only, -1", 400, 200, sShrink, 1, 300, 200, -1, 1);
    Row("wide shrink KAR: fit", 400, 200, sShrinkKAR, 1, 300, 150, 300, 400);
    Row("wide enlarge: height to H less the h-bar", 400, 200, sEnlarge, 1, 400, 223, -1, 1);
    Row("wide enlarge KAR: wider than W, unchanged", 400, 200, sEnlargeKAR, 1, 400, 200, 1, 1);
    Row("wide always longer edge: height beside the h-bar", 400, 200, sAlwaysLongerEdgeKAR, 1, 446, 223, 223, 200);
    Row("wide shrink longer edge: fits in height, unchanged", 400, 200, sShrinkLongerEdgeKAR, 1, 400, 200, 1, 1);
    Row("wide enlarge-shrink longer edge: unchanged", 400, 200, sEnlargeShrinkLongerEdgeKAR, 1, 400, 200, 1, 1);
    Row("wide enlarge longer edge: lower than H", 400, 200, sEnlargeLongerEdgeKAR, 1, 446, 223, 223, 200);
    Row("wide zoom 1.5", 400, 200, sZoomKAR, 1.5, 600, 300, 3, 2);
    Row("tall never", 200, 400, sNeverKAR, 1, 200, 400, 1, 1);
    Row("tall always: -1", 200, 400, sAlways, 1, 300, 240, -1, 1);
    Row("tall always KAR: fit to the height", 200, 400, sAlwaysKAR, 1, 120, 240, 240, 400);
    Row("tall shrink: height only, -1", 200, 400, sShrink, 1, 200, 240, -1, 1);
    Row("tall shrink KAR: fit", 200, 400, sShrinkKAR, 1, 120, 240, 240, 400);
    Row("tall enlarge: width to W less the v-bar", 200, 400, sEnlarge, 1, 285, 400, -1, 1);
    Row("tall enlarge KAR: higher than H, unchanged", 200, 400, sEnlargeKAR, 1, 200, 400, 1, 1);
    Row("tall always longer edge: width beside the v-bar", 200, 400, sAlwaysLongerEdgeKAR, 1, 285, 570, 285, 200);
    Row("tall shrink longer edge: fits in width, unchanged", 200, 400, sShrinkLongerEdgeKAR, 1, 200, 400, 1, 1);
    Row("tall enlarge-shrink longer edge: unchanged", 200, 400, sEnlargeShrinkLongerEdgeKAR, 1, 200, 400, 1, 1);
    Row("tall enlarge longer edge: narrower than W", 200, 400, sEnlargeLongerEdgeKAR, 1, 285, 570, 285, 200);
    Row("tall zoom 1.5", 200, 400, sZoomKAR, 1.5, 300, 600, 3, 2);
    // Zoom factors: none or negative is scale 1; Round is half to even.
    Row("zoom 0 is scale 1", 400, 200, sZoomKAR, 0, 400, 200, 1, 1);
    Row("zoom -2 is scale 1", 400, 200, sZoomKAR, -2, 400, 200, 1, 1);
    Row("zoom 0.5 rounds halves to even", 401, 203, sZoomKAR, 0.5, 200, 102, 1, 2);
    // Fit on equal aspects takes the full height; the longer-edge fit then stands.
    Row("equal aspect always KAR", 600, 480, sAlwaysKAR, 1, 300, 240, 240, 480);
    Row("equal aspect always longer edge: the fit stands", 600, 480, sAlwaysLongerEdgeKAR, 1, 300, 240, 240, 480);
    // Shrink longer edge on images larger than the area both ways.
    Row("big wide shrink longer edge", 1000, 500, sShrinkLongerEdgeKAR, 1, 446, 223, 223, 500);
    Row("big tall shrink longer edge", 500, 1000, sShrinkLongerEdgeKAR, 1, 285, 570, 285, 500);
    // Scroll-bar subtraction: 290 fits W = 300 but not W less the v-bar (285).
    Row("narrower than W but not beside the v-bar: shrinks to 285", 290, 1000, sShrinkLongerEdgeKAR, 1, 285, 982, 285,
        290);
    Row("narrow enough beside the v-bar: unchanged", 280, 1000, sShrinkLongerEdgeKAR, 1, 280, 1000, 1, 1);
    Row("small enlarge-shrink longer edge: fit", 100, 50, sEnlargeShrinkLongerEdgeKAR, 1, 300, 150, 3, 1);
    Row("small tall enlarge KAR: fit", 50, 100, sEnlargeKAR, 1, 120, 240, 240, 100);
    Row("enlarge with both bars: nothing smaller, scale stays 1", 400, 300, sEnlarge, 1, 400, 300, 1, 1);
    Row("enlarge beside the v-bar only", 250, 300, sEnlarge, 1, 285, 300, -1, 1);
    Row("small shrink: unchanged, scale 1", 100, 50, sShrink, 1, 100, 50, 1, 1);
    Row("small shrink KAR: unchanged", 100, 50, sShrinkKAR, 1, 100, 50, 1, 1);
    Row("small enlarge: both sides, -1", 100, 50, sEnlarge, 1, 300, 240, -1, 1);
    Row("empty image: 0x0 at scale 1", 0, 0, sAlways, 1, 0, 0, 1, 1);
  }

  void stretchRules() {
    QFETCH(int, IW);
    QFETCH(int, IH);
    QFETCH(int, Stretch);
    QFETCH(double, Zoom);
    QFETCH(int, PW);
    QFETCH(int, PH);
    QFETCH(int, ScaleNum);
    QFETCH(int, ScaleDen);
    const TLayout L = ComputeLayout(Input(IW, IH, TStretch(Stretch), Zoom));
    QCOMPARE(L.PicBoxWidth, PW);
    QCOMPARE(L.PicBoxHeight, PH);
    const long double Want = static_cast<long double>(ScaleNum) / ScaleDen;
    QVERIFY2(L.Scale == Want, qPrintable(Describe(L)));
    // Without Center nothing is offset and no bar is counted.
    QCOMPARE(L.X0, 0);
    QCOMPARE(L.Y0, 0);
    QVERIFY(!L.HBarCounted && !L.VBarCounted);
  }

  // The rules need a positive area: a zero or negative W or H keeps the image size at
  // scale 1, for every rule.
  void noAreaKeepsTheImageSize() {
    for (int S = sNeverKAR; S <= sZoomKAR; ++S) {
      const TLayout A = ComputeLayout(Input(400, 200, TStretch(S), 2.0L, false, 0, 240));
      const TLayout B = ComputeLayout(Input(400, 200, TStretch(S), 2.0L, false, 300, -5));
      for (const TLayout& L : {A, B}) {
        QVERIFY2(L.PicBoxWidth == 400 && L.PicBoxHeight == 200 && L.Scale == 1.0L, qPrintable(Describe(L)));
      }
    }
  }

  // --- centring ----------------------------------------------------------------------

  void centring_data() {
    QTest::addColumn<int>("IW");
    QTest::addColumn<int>("IH");
    QTest::addColumn<int>("X0");
    QTest::addColumn<int>("Y0");
    QTest::addColumn<bool>("HCounted");
    QTest::addColumn<bool>("VCounted");
    QTest::newRow("fits: centred both ways") << 100 << 50 << 100 << 95 << false << false;
    QTest::newRow("too wide: h-bar, centred in H less it") << 400 << 100 << 0 << 61 << true << false;
    QTest::newRow("too wide, then too high beside the h-bar") << 400 << 230 << 0 << 0 << true << true;
    QTest::newRow("too high, then too wide beside the v-bar (second pass)") << 290 << 300 << 0 << 0 << true << true;
    QTest::newRow("too high: v-bar, centred in W less it") << 100 << 300 << 92 << 0 << false << true;
    QTest::newRow("exactly the area: no bar") << 300 << 240 << 0 << 0 << false << false;
  }

  void centring() {
    QFETCH(int, IW);
    QFETCH(int, IH);
    QFETCH(int, X0);
    QFETCH(int, Y0);
    QFETCH(bool, HCounted);
    QFETCH(bool, VCounted);
    const TLayout L = ComputeLayout(Input(IW, IH, sNeverKAR, 1.0L, true));
    QCOMPARE(L.PicBoxWidth, IW);
    QCOMPARE(L.PicBoxHeight, IH);
    QCOMPARE(L.X0, X0);
    QCOMPARE(L.Y0, Y0);
    QCOMPARE(L.HBarCounted, HCounted);
    QCOMPARE(L.VBarCounted, VCounted);
  }

  // Centring works on the result of the stretch rule: a fitted wide image sits in the
  // middle of the height.
  void centringFollowsTheStretch() {
    const TLayout L = ComputeLayout(Input(400, 200, sAlwaysKAR, 1.0L, true));
    QCOMPARE(L, (TLayout{300, 150, 0, 45, 300.0L / 400, false, false}));
  }

  void centringScrollPosition() {
    QCOMPARE(CenteringScrollPosition(400, 300), 50);
    QCOMPARE(CenteringScrollPosition(401, 300), 50);
    QCOMPARE(CenteringScrollPosition(300, 300), 0);
    QCOMPARE(CenteringScrollPosition(299, 300), 0);  // -1 div 2 truncates to 0
    QCOMPARE(CenteringScrollPosition(290, 300), -5);
  }

  void borderWidth() {
    QCOMPARE(BorderWidth(false, true), 0);
    QCOMPARE(BorderWidth(false, false), 0);
    QCOMPARE(BorderWidth(true, true), 2);
    QCOMPARE(BorderWidth(true, false), 1);
  }

  // --- coordinate mapping --------------------------------------------------------------

  void coordinateMapping() {
    QCOMPARE(PicBoxFromImage(10, 100, 250), 25);
    QCOMPARE(PicBoxFromImage(3, 7, 10), 4);
    QCOMPARE(PicBoxFromImage(-3, 7, 10), -4);  // truncation toward zero
    QCOMPARE(PicBoxFromImage(5, 0, 100), 0);   // no image width: 0
    QCOMPARE(PicBoxFromImage(5, -1, 100), 0);
    QCOMPARE(PicBoxFromImage(5, 100, 0), 0);   // zero-size picture box
    QCOMPARE(ImageFromPicBox(25, 100, 250), 10);
    QCOMPARE(ImageFromPicBox(24, 100, 250), 9);
    QCOMPARE(ImageFromPicBox(-1, 100, 250), 0);   // -0.4 truncates to 0
    QCOMPARE(ImageFromPicBox(-3, 100, 250), -1);  // -1.2 truncates to -1
    QCOMPARE(ImageFromPicBox(5, 100, 0), 0);      // zero-size picture box: 0
    QCOMPARE(ImageFromPicBox(5, 100, -3), 0);
    QCOMPARE(ImageFromPicBox(5, 0, 100), 0);
    // Products beyond 32 bits do not overflow.
    QCOMPARE(PicBoxFromImage(60000, 60000, 60000), 60000);
    QCOMPARE(ImageFromPicBox(59999, 60000, 60000), 59999);
  }

  // --- auto size ------------------------------------------------------------------------

  void autoSize_data() {
    QTest::addColumn<int>("MaxW");
    QTest::addColumn<int>("MaxH");
    QTest::addColumn<int>("MinW");
    QTest::addColumn<int>("MinH");
    QTest::addColumn<QSize>("Want");
    constexpr int Inf = 2147483647;
    // Image 400x300 with a border of 2: 404x304 unlimited.
    QTest::newRow("no limits") << Inf << Inf << 0 << 0 << QSize(404, 304);
    QTest::newRow("max width: cut, h-bar added to the height") << 300 << Inf << 0 << 0 << QSize(300, 321);
    QTest::newRow("max height: cut, v-bar added to the width") << Inf << 300 << 0 << 0 << QSize(419, 300);
    QTest::newRow("both cut: both bars, then the limits") << 300 << 310 << 0 << 0 << QSize(300, 310);
    QTest::newRow("h-bar pushes the height over its max") << 300 << 320 << 0 << 0 << QSize(300, 320);
    QTest::newRow("h-bar fits under the max height") << 300 << 330 << 0 << 0 << QSize(300, 321);
    QTest::newRow("minimum raises") << Inf << Inf << 500 << 400 << QSize(500, 400);
    QTest::newRow("minimum over the maximum wins") << 300 << Inf << 350 << 0 << QSize(350, 321);
  }

  void autoSize() {
    QFETCH(int, MaxW);
    QFETCH(int, MaxH);
    QFETCH(int, MinW);
    QFETCH(int, MinH);
    QFETCH(QSize, Want);
    TAutoSizeInput In;
    In.ImageWidth = 400;
    In.ImageHeight = 300;
    In.Border = 2;
    In.MaxWidth = MaxW;
    In.MaxHeight = MaxH;
    In.MinWidth = MinW;
    In.MinHeight = MinH;
    In.HScrollBarHeight = HBar;
    In.VScrollBarWidth = VBar;
    QCOMPARE(ComputeAutoSize(In), Want);
  }

  void autoSizeOfNoImageIsTheBorder() {
    TAutoSizeInput In;
    In.Border = 2;
    QCOMPARE(ComputeAutoSize(In), QSize(4, 4));
  }

  // --- margins ---------------------------------------------------------------------------

  void marginBands() {
    const QRect Client(0, 0, 100, 80);
    // R = (30, 20)-(50, 35), exclusive: above, below, left, right, full client width or height.
    QCOMPARE(
        MarginBands(QRect(30, 20, 20, 15), Client),
        (std::vector<QRect>{QRect(0, 0, 100, 20), QRect(0, 35, 100, 45), QRect(0, 0, 30, 80), QRect(50, 0, 50, 80)}));
    // A picture box filling the client leaves no margin.
    QVERIFY(MarginBands(QRect(0, 0, 100, 80), Client).empty());
    QVERIFY(MarginBands(QRect(-10, -10, 200, 200), Client).empty());
    // An empty viewer: the whole client area is filled (below and right of the empty box).
    QCOMPARE(MarginBands(QRect(0, 0, 0, 0), Client), (std::vector<QRect>{Client, Client}));
    // Only the non-empty bands: R on the top-left corner leaves below and right.
    QCOMPARE(MarginBands(QRect(0, 0, 40, 30), Client),
             (std::vector<QRect>{QRect(0, 30, 100, 50), QRect(40, 0, 60, 80)}));
  }

  // --- tiles -----------------------------------------------------------------------------

  // R = (30, 20) 20x15 in a client of 100x80; the rectangles are (x, y, width, height).
  void tileWithoutTiling() {
    const QRect R(30, 20, 20, 15), Client(0, 0, 100, 80);
    TTilePlan P = PlanTiles(R, Client, Client, tNone, false, false);
    QCOMPARE(P.Tiles.size(), std::size_t(1));
    QCOMPARE(P.Tiles[0].Rect, R);
    QVERIFY(!P.Tiles[0].FlipHorizontal && !P.Tiles[0].FlipVertical);
    QCOMPARE(P.HorizontalOnly + P.VerticalOnly + P.Both, 0);
    // The viewer's own flips apply without tiling too.
    P = PlanTiles(R, Client, Client, tNone, true, false);
    QVERIFY(P.Tiles[0].FlipHorizontal && !P.Tiles[0].FlipVertical);
    QCOMPARE(P.HorizontalOnly, 1);
    P = PlanTiles(R, Client, Client, tNone, true, true);
    QCOMPARE(P.Both, 1);
    // Outside the clip nothing is drawn.
    QVERIFY(PlanTiles(R, Client, QRect(70, 60, 10, 10), tNone, false, false).Tiles.empty());
  }

  void tileRange() {
    const QRect R(30, 20, 20, 15), Client(0, 0, 100, 80);
    const TTilePlan P = PlanTiles(R, Client, Client, tRepeat, false, false);
    // Rows -ceil(20/15) = -2 .. ceil((80-35)/15) = 3; columns -ceil(30/20) = -2 .. ceil((100-50)/20) = 3.
    std::set<std::pair<int, int>> Want;
    for (int j = -2; j <= 3; ++j)
      for (int i = -2; i <= 3; ++i) Want.insert({i, j});
    QCOMPARE(Cells(P), Want);
    for (const TTile& T : P.Tiles) {
      QCOMPARE(T.Rect, R.translated(T.Column * 20, T.Row * 15));
      QVERIFY(!T.FlipHorizontal && !T.FlipVertical);
    }
    // A picture box scrolled up-left (negative position) tiles only right and down:
    // rows 0 .. ceil((80-30)/50) = 1, columns 0 .. ceil((100-30)/60) = 2.
    const TTilePlan Q = PlanTiles(QRect(-30, -20, 60, 50), Client, Client, tRepeat, false, false);
    QCOMPARE(Cells(Q), (std::set<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}));
    // An empty picture box plans nothing.
    QVERIFY(PlanTiles(QRect(10, 10, 0, 15), Client, Client, tRepeat, false, false).Tiles.empty());
  }

  // The clip test includes the edges: a tile that only touches the clip is drawn.
  void clipEdgesInclusive() {
    const QRect R(30, 20, 20, 15), Client(0, 0, 100, 80);
    // Clip x 50..60, y 35..45 (exclusive): it touches tile (0, 0) at its corner.
    QCOMPARE(Cells(PlanTiles(R, Client, QRect(50, 35, 10, 10), tRepeat, false, false)),
             (std::set<std::pair<int, int>>{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
    // Clip x 40..50 (exclusive right 50) touches tile 1, which starts at x = 50.
    QCOMPARE(Cells(PlanTiles(R, Client, QRect(40, 25, 10, 5), tRepeat, false, false)),
             (std::set<std::pair<int, int>>{{0, 0}, {1, 0}}));
  }

  // The plan equals the plain reading of the rule: every tile of the range, kept when it
  // meets the clip with edges inclusive.
  void planMatchesTheLiteralRule() {
    const QRect Client(0, 0, 97, 83);
    const QRect Rs[] = {QRect(30, 20, 20, 15), QRect(-13, -7, 11, 9), QRect(5, 90, 7, 7), QRect(0, 0, 97, 83),
                        QRect(40, 30, 1, 1)};
    const QRect Clips[] = {Client, QRect(13, 17, 29, 5), QRect(0, 0, 1, 1), QRect(96, 82, 1, 1), QRect(50, 0, 0, 83)};
    for (const QRect& R : Rs)
      for (const QRect& Clip : Clips) {
        const int w = R.width(), h = R.height();
        const auto Ceil = [](int a, int b) { return (a + b - 1) / b; };
        const int FirstRow = R.y() > 0 ? -Ceil(R.y(), h) : 0;
        const int LastRow = 83 > R.y() + h ? Ceil(83 - (R.y() + h), h) : 0;
        const int FirstCol = R.x() > 0 ? -Ceil(R.x(), w) : 0;
        const int LastCol = 97 > R.x() + w ? Ceil(97 - (R.x() + w), w) : 0;
        std::set<std::pair<int, int>> Want;
        for (int j = FirstRow; j <= LastRow; ++j)
          for (int i = FirstCol; i <= LastCol; ++i) {
            const int L = R.x() + i * w, T = R.y() + j * h;
            if (L <= Clip.x() + Clip.width() && L + w >= Clip.x() && T <= Clip.y() + Clip.height() && T + h >= Clip.y())
              Want.insert({i, j});
          }
        QCOMPARE(Cells(PlanTiles(R, Client, Clip, tMirror, false, false)), Want);
      }
  }

  void tileFlips_data() {
    QTest::addColumn<int>("Tiling");
    QTest::addColumn<bool>("FlipH");
    QTest::addColumn<bool>("FlipV");
    QTest::addColumn<int>("HOnly");
    QTest::addColumn<int>("VOnly");
    QTest::addColumn<int>("Both");
    // Six visible tiles: columns 0..2, rows 0..1.
    QTest::newRow("repeat") << int(tRepeat) << false << false << 0 << 0 << 0;
    QTest::newRow("repeat, flipped horizontally") << int(tRepeat) << true << false << 6 << 0 << 0;
    QTest::newRow("mirror horizontal: odd columns") << int(tMirrorHorizontal) << false << false << 2 << 0 << 0;
    QTest::newRow("mirror vertical: odd rows") << int(tMirrorVertical) << false << false << 0 << 3 << 0;
    QTest::newRow("mirror: odd columns and rows") << int(tMirror) << false << false << 1 << 2 << 1;
    QTest::newRow("mirror, flipped vertically: xor") << int(tMirror) << false << true << 1 << 2 << 1;
    QTest::newRow("mirror, flipped both ways") << int(tMirror) << true << true << 2 << 1 << 2;
    QTest::newRow("mirror vertical, flipped horizontally") << int(tMirrorVertical) << true << false << 3 << 0 << 3;
  }

  void tileFlips() {
    QFETCH(int, Tiling);
    QFETCH(bool, FlipH);
    QFETCH(bool, FlipV);
    QFETCH(int, HOnly);
    QFETCH(int, VOnly);
    QFETCH(int, Both);
    // Clip x 31..89, y 21..49 meets columns 0..2 and rows 0..1 of R = (30, 20) 20x15.
    const TTilePlan P =
        PlanTiles(QRect(30, 20, 20, 15), QRect(0, 0, 100, 80), QRect(31, 21, 58, 28), TTiling(Tiling), FlipH, FlipV);
    QCOMPARE(P.Tiles.size(), std::size_t(6));
    const bool MirrorColumns = Tiling == tMirrorHorizontal || Tiling == tMirror;
    const bool MirrorRows = Tiling == tMirrorVertical || Tiling == tMirror;
    for (const TTile& T : P.Tiles) {
      QCOMPARE(T.FlipHorizontal, FlipH != (MirrorColumns && T.Column % 2 != 0));
      QCOMPARE(T.FlipVertical, FlipV != (MirrorRows && T.Row % 2 != 0));
    }
    QCOMPARE(P.HorizontalOnly, HOnly);
    QCOMPARE(P.VerticalOnly, VOnly);
    QCOMPARE(P.Both, Both);
  }

  // Negative odd columns and rows mirror too; over the whole client each kind of a 6x6
  // mirror plan is used 9 times, enough for a mirrored copy each.
  void mirrorCountsOverTheClient() {
    const QRect R(30, 20, 20, 15), Client(0, 0, 100, 80);
    const TTilePlan P = PlanTiles(R, Client, Client, tMirror, false, false);
    QCOMPARE(P.Tiles.size(), std::size_t(36));
    for (const TTile& T : P.Tiles)
      if (T.Column == -1 && T.Row == -1) QVERIFY(T.FlipHorizontal && T.FlipVertical);
    QCOMPARE(P.HorizontalOnly, 9);
    QCOMPARE(P.VerticalOnly, 9);
    QCOMPARE(P.Both, 9);
    QVERIFY(UsesMirroredCopy(P.Both));
    QVERIFY(UsesMirroredCopy(3));
    QVERIFY(!UsesMirroredCopy(2));
    QVERIFY(!UsesMirroredCopy(0));
  }

  // --- mirrored copies -------------------------------------------------------------------

  void mirroredCopy_data() {
    QTest::addColumn<int>("Depth");
    QTest::addColumn<int>("Width");
    for (int Depth = 0; Depth <= 3; ++Depth)
      for (int Width : {1, 2, 7, 8, 9, 13, 33}) {
        const QByteArray Name = QByteArray::number(NumToBitCount(Depth)) + " bits, width " + QByteArray::number(Width);
        QTest::newRow(Name.constData()) << Depth << Width;
      }
  }

  void mirroredCopy() {
    QFETCH(int, Depth);
    QFETCH(int, Width);
    const int Height = 5;
    const auto Source = PatternImage(Depth, Width, Height);
    for (const bool H : {false, true})
      for (const bool V : {false, true}) {
        const auto Copy = MirroredCopy(*Source, H, V);
        QCOMPARE(Copy->GetWidth(), Width);
        QCOMPARE(Copy->GetHeight(), Height);
        QCOMPARE(Copy->GetBitCountNum(), Depth);
        QCOMPARE(Copy->PaletteCount(), Source->PaletteCount());
        for (int i = 0; i < Source->PaletteCount(); ++i) QCOMPARE(Copy->GetPaletteEntry(i), Source->GetPaletteEntry(i));
        QCOMPARE(Copy->PaletteIdent(), Source->PaletteIdent());
        for (int y = 0; y < Height; ++y)
          for (int x = 0; x < Width; ++x) {
            const int sx = H ? Width - 1 - x : x, sy = V ? Height - 1 - y : y;
            QVERIFY2(Copy->GetPixel(x, y) == Source->GetPixel(sx, sy),
                     qPrintable(QStringLiteral("pixel (%1,%2) h=%3 v=%4").arg(x).arg(y).arg(H).arg(V)));
          }
        // The bits behind the last pixel of a row stay zero.
        if (H && Depth < 2) {
          const int Bits = Copy->GetBitCount();
          const int UsedBits = Width * Bits;
          for (int y = 0; y < Height; ++y) {
            const std::uint8_t* Row = Copy->GetScanLine(y);
            for (int b = UsedBits; b < Copy->BytesPerLine() * 8; ++b)
              QVERIFY2(((Row[b / 8] >> (7 - b % 8)) & 1) == 0,
                       qPrintable(QStringLiteral("pad bit %1 of row %2").arg(b).arg(y)));
          }
        }
      }
  }

  // A standard palette keeps its identity; an empty image gives an empty copy.
  void mirroredCopyKeepsPaletteIdentAndEmptiness() {
    TPixelGraphic G;
    G.SetFormat(5, 3, 1);
    G.SetPaletteIdent(pSys16);
    G.SetPixel(0, 0, 9);
    const auto Copy = MirroredCopy(G, true, true);
    QCOMPARE(Copy->PaletteIdent(), pSys16);
    QCOMPARE(Copy->GetPixel(4, 2), 9);
    TPixelGraphic Empty;
    const auto E = MirroredCopy(Empty, true, false);
    QVERIFY(E->GetEmpty());
    QCOMPARE(E->GetWidth(), 0);
  }
};

QTEST_MAIN(ViewerLayoutTest)
#include "viewer_layout_test.moc"
