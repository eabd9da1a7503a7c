// The transparent captioned controls: which widgets count as transparent, how far an
// invalidation spreads (through parents, nested panels and their children, once per
// control), what a move or resize repaints, and what shows through them on screen:
// the parent's picture when transparent, the control's colour when not, a group box's
// frame, a panel's bevels and caption place. Pictures of all six to look at are written
// to the temporary folder.

#include <QtTest>

#include <QDir>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

#include "pgraphic/qt/captioned_controls.h"

using namespace pg;

namespace {

enum class TKind { Label, CheckBox, RadioButton, GroupBox, Panel, Bevel };

const QColor HostColor(190, 40, 40);
const QColor ControlColor(40, 70, 200);

// Records every Invalidate call, in order.
using TInvalidateLog = std::vector<const QWidget*>;

// A control that notes its invalidations in a log.
template <class TControl>
class TLogged : public TControl {
public:
  TLogged(TInvalidateLog& Log, QWidget* Parent) : TControl(Parent), FLog(Log) {}
  void Invalidate() override {
    FLog.push_back(this);
    TControl::Invalidate();
  }

private:
  TInvalidateLog& FLog;
};

// A panel whose invalidation fails while Fail is set.
class TFailingPanel : public TPGPanel {
public:
  using TPGPanel::TPGPanel;
  bool Fail = true;
  void Invalidate() override {
    if (Fail) throw std::runtime_error("invalidation failed");
    TPGPanel::Invalidate();
  }
};

// A control of the given kind, its caption set, logged when Log is given.
QWidget* MakeControl(TKind Kind, QWidget* Parent, TInvalidateLog* Log = nullptr) {
  auto Make = [&]<class T>(const QString& Caption) -> QWidget* {
    T* Control = Log ? new TLogged<T>(*Log, Parent) : new T(Parent);
    if constexpr (requires { Control->setText(Caption); })
      Control->setText(Caption);
    else if constexpr (requires { Control->setTitle(Caption); })
      Control->setTitle(Caption);
    else if constexpr (requires { Control->SetCaption(Caption); })
      Control->SetCaption(Caption);
    return Control;
  };
  switch (Kind) {
    case TKind::Label: return Make.operator()<TPGLabel>(QStringLiteral("Label"));
    case TKind::CheckBox: return Make.operator()<TPGCheckBox>(QStringLiteral("Check box"));
    case TKind::RadioButton: return Make.operator()<TPGRadioButton>(QStringLiteral("Radio button"));
    case TKind::GroupBox: return Make.operator()<TPGGroupBox>(QStringLiteral("Group box"));
    case TKind::Panel: return Make.operator()<TPGPanel>(QStringLiteral("Panel"));
    case TKind::Bevel: return Make.operator()<TPGBevel>(QString());
  }
  return nullptr;
}

// The switch of the five controls that have one.
void SetTransparent(QWidget* Control, bool Value) {
  if (auto* C = dynamic_cast<TPGLabel*>(Control)) C->SetTransparent(Value);
  else if (auto* C = dynamic_cast<TPGCheckBox*>(Control)) C->SetTransparent(Value);
  else if (auto* C = dynamic_cast<TPGRadioButton*>(Control)) C->SetTransparent(Value);
  else if (auto* C = dynamic_cast<TPGGroupBox*>(Control)) C->SetTransparent(Value);
  else if (auto* C = dynamic_cast<TPGPanel*>(Control)) C->SetTransparent(Value);
  else QFAIL("no Transparent switch");
}

void SetColor(QWidget* Control, const QColor& Value) {
  if (auto* C = dynamic_cast<TPGLabel*>(Control)) C->SetColor(Value);
  else if (auto* C = dynamic_cast<TPGCheckBox*>(Control)) C->SetColor(Value);
  else if (auto* C = dynamic_cast<TPGRadioButton*>(Control)) C->SetColor(Value);
  else if (auto* C = dynamic_cast<TPGGroupBox*>(Control)) C->SetColor(Value);
  else if (auto* C = dynamic_cast<TPGPanel*>(Control)) C->SetColor(Value);
}

// A top-level widget that paints one colour, or a gradient when asked.
class THost : public QWidget {
public:
  explicit THost(bool Gradient = false) : FGradient(Gradient) { resize(400, 300); }

protected:
  void paintEvent(QPaintEvent* Event) override {
    QPainter Painter(this);
    if (!FGradient) {
      Painter.fillRect(Event->rect(), HostColor);
      return;
    }
    QLinearGradient Gradient(0, 0, width(), height());
    Gradient.setColorAt(0, QColor(250, 210, 60));
    Gradient.setColorAt(0.5, QColor(40, 160, 120));
    Gradient.setColorAt(1, QColor(60, 40, 140));
    Painter.fillRect(rect(), Gradient);
    // Stripes, so that a control filling its background would stand out.
    Painter.setPen(QPen(QColor(255, 255, 255, 90), 3));
    for (int x = -height(); x < width(); x += 16) Painter.drawLine(x, height(), x + height(), 0);
  }

private:
  bool FGradient;
};

// Collects the areas each watched widget painted.
class TPaintLog : public QObject {
public:
  void Watch(QWidget* Widget) { Widget->installEventFilter(this); }
  QRegion Painted(const QWidget* Widget) const {
    const auto It = FRegions.find(Widget);
    return It == FRegions.end() ? QRegion() : It->second;
  }
  int Paints(const QWidget* Widget) const {
    const auto It = FCounts.find(Widget);
    return It == FCounts.end() ? 0 : It->second;
  }
  void Clear() {
    FRegions.clear();
    FCounts.clear();
  }

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::Paint) {
      const auto* Widget = static_cast<QWidget*>(Watched);
      FRegions[Widget] += static_cast<QPaintEvent*>(Event)->region();
      ++FCounts[Widget];
    }
    return false;
  }

private:
  std::map<const QWidget*, QRegion> FRegions;
  std::map<const QWidget*, int> FCounts;
};

bool Show(QWidget& Host) {
  Host.show();
  return QTest::qWaitForWindowExposed(&Host);
}

// The area of Control in Host that Host paints beneath it: all but its opaque
// descendants, which hide what lies behind them.
QRegion AreaBehind(QWidget* Control, QWidget* Host) {
  QRegion Area(QRect(Control->mapTo(Host, QPoint()), Control->size()));
  for (QWidget* Child : Control->findChildren<QWidget*>())
    if (Child->autoFillBackground()) Area -= QRect(Child->mapTo(Host, QPoint()), Child->size());
  return Area;
}

bool Covers(const QRegion& Region, const QRegion& Area) { return Area.subtracted(Region).isEmpty(); }

int Count(const TInvalidateLog& Log, const QWidget* Widget) { return int(std::count(Log.begin(), Log.end(), Widget)); }

// Shows Host and waits until its first paint is over, so that what is painted
// afterwards comes from the test alone.
bool ShowAndSettle(QWidget& Host, TPaintLog& Log) {
  Host.show();
  if (!QTest::qWaitForWindowExposed(&Host)) return false;
  if (!QTest::qWaitFor([&] { return Log.Paints(&Host) > 0; })) return false;
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  Log.Clear();
  return true;
}

// Host as it is drawn, in the area Rect of its own coordinates.
QImage Picture(QWidget& Host, const QRect& Rect) {
  QImage Image = Host.grab(Rect).toImage();
  Image.setDevicePixelRatio(1);
  return Image.scaled(Rect.size());
}

// The colour of a picture pixel, without its alpha.
QColor At(const QImage& Image, int x, int y) { return QColor(Image.pixelColor(x, y).rgb()); }

}  // namespace

Q_DECLARE_METATYPE(TKind)

class CaptionedControlsTest : public QObject {
  Q_OBJECT

private slots:
  // --- which controls count as transparent -----------------------------------------

  void isTransparentControl_data() {
    QTest::addColumn<int>("kind");  // -1: a plain QWidget, -2: a plain QLabel, -3: nullptr
    QTest::addColumn<bool>("switchOff");
    QTest::addColumn<bool>("expected");
    const std::pair<const char*, TKind> Kinds[] = {{"label", TKind::Label},         {"check box", TKind::CheckBox},
                                                   {"radio button", TKind::RadioButton}, {"group box", TKind::GroupBox},
                                                   {"panel", TKind::Panel}};
    for (const auto& [Name, Kind] : Kinds) {
      QTest::addRow("%s", Name) << int(Kind) << false << true;
      QTest::addRow("%s switched off", Name) << int(Kind) << true << false;
    }
    QTest::newRow("bevel") << int(TKind::Bevel) << false << true;
    QTest::newRow("plain widget") << -1 << false << false;
    QTest::newRow("plain label") << -2 << false << false;
    QTest::newRow("no widget") << -3 << false << false;
  }

  void isTransparentControl() {
    QFETCH(int, kind);
    QFETCH(bool, switchOff);
    QFETCH(bool, expected);
    QWidget Parent;
    QWidget* Control = kind >= 0 ? MakeControl(TKind(kind), &Parent)
                       : kind == -1 ? new QWidget(&Parent)
                       : kind == -2 ? new QLabel(&Parent)
                                    : nullptr;
    if (switchOff) SetTransparent(Control, false);
    QCOMPARE(IsTransparentControl(Control), expected);
  }

  // --- how far an invalidation spreads ---------------------------------------------

  // Outer container in a plain host, an inner panel in it, a label in that.
  void nestedContainers_data() {
    QTest::addColumn<TKind>("outerKind");
    QTest::addColumn<bool>("innerTransparent");
    QTest::addColumn<int>("start");  // 0: outer, 1: inner panel, 2: label
    QTest::addColumn<int>("outerCount");
    QTest::addColumn<int>("innerCount");
    QTest::addColumn<int>("labelCount");
    QTest::addColumn<bool>("hostRepaintsOuter");
    QTest::newRow("panels, from the label") << TKind::Panel << true << 2 << 1 << 1 << 1 << true;
    QTest::newRow("panels, from the inner panel") << TKind::Panel << true << 1 << 1 << 1 << 1 << true;
    QTest::newRow("panels, from the outer panel") << TKind::Panel << true << 0 << 1 << 1 << 1 << true;
    QTest::newRow("panel in group box, from the label") << TKind::GroupBox << true << 2 << 1 << 1 << 1 << true;
    QTest::newRow("panel in group box, from the group box") << TKind::GroupBox << true << 0 << 1 << 1 << 1 << true;
    // An opaque panel paints its own background: nothing behind it needs repainting,
    // and its children are none of the outer container's business.
    QTest::newRow("opaque inner panel, from the label") << TKind::Panel << false << 2 << 0 << 0 << 1 << false;
    QTest::newRow("opaque inner panel, from the outer panel") << TKind::Panel << false << 0 << 1 << 0 << 0 << true;
  }

  void nestedContainers() {
    QFETCH(TKind, outerKind);
    QFETCH(bool, innerTransparent);
    QFETCH(int, start);
    QFETCH(int, outerCount);
    QFETCH(int, innerCount);
    QFETCH(int, labelCount);
    QFETCH(bool, hostRepaintsOuter);
    THost Host;
    TPaintLog Paints;
    Paints.Watch(&Host);
    TInvalidateLog Log;
    QWidget* Outer = MakeControl(outerKind, &Host, &Log);
    Outer->setGeometry(40, 40, 300, 200);
    auto* Inner = new TLogged<TPGPanel>(Log, Outer);
    Inner->setGeometry(20, 30, 200, 120);
    Inner->SetTransparent(innerTransparent);
    auto* Label = new TLogged<TPGLabel>(Log, Inner);
    Label->setText(QStringLiteral("Label"));
    Label->setGeometry(10, 10, 100, 20);
    QVERIFY(ShowAndSettle(Host, Paints));
    Log.clear();

    TPGOverlayControl* const Starts[] = {dynamic_cast<TPGOverlayControl*>(Outer), Inner, Label};
    Starts[start]->Invalidate();

    QCOMPARE(Count(Log, Outer), outerCount);
    QCOMPARE(Count(Log, Inner), innerCount);
    QCOMPARE(Count(Log, Label), labelCount);
    for (const TPGOverlayControl* C : Starts) QVERIFY(!C->IsInvalidating());
    if (hostRepaintsOuter) QTRY_VERIFY(Covers(Paints.Painted(&Host), AreaBehind(Outer, &Host)));
  }

  // The guard is cleared however the parent's invalidation ends, so the next
  // invalidation reaches the parent again.
  void guardClearedWhenParentFails() {
    QWidget Host;
    auto* Panel = new TFailingPanel(&Host);
    auto* Label = new TPGLabel(QStringLiteral("Label"), Panel);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, Label->Invalidate());
    QVERIFY(!Label->IsInvalidating());
    Panel->Fail = false;
    Label->Invalidate();
    QVERIFY(!Label->IsInvalidating());
    QVERIFY(!Panel->IsInvalidating());
  }

  // What the image viewer calls when it repaints: only the transparent children, in
  // child order.
  void invalidateTransparentChildren() {
    QWidget Host;
    TInvalidateLog Log;
    QWidget* Label = MakeControl(TKind::Label, &Host, &Log);
    new QLabel(QStringLiteral("plain"), &Host);
    QWidget* OpaqueCheckBox = MakeControl(TKind::CheckBox, &Host, &Log);
    SetTransparent(OpaqueCheckBox, false);
    QWidget* Bevel = MakeControl(TKind::Bevel, &Host, &Log);
    QWidget* Radio = MakeControl(TKind::RadioButton, &Host, &Log);
    QWidget* OpaqueGroupBox = MakeControl(TKind::GroupBox, &Host, &Log);
    SetTransparent(OpaqueGroupBox, false);
    QWidget* Panel = MakeControl(TKind::Panel, &Host, &Log);
    // A grandchild is its panel's business, which passes the invalidation on.
    QWidget* Grandchild = MakeControl(TKind::Label, Panel, &Log);
    Log.clear();

    InvalidateTransparentChildren(&Host);
    const TInvalidateLog Expected{Label, Bevel, Radio, Panel, Grandchild};
    QCOMPARE(Log, Expected);
  }

  // --- moving and resizing ----------------------------------------------------------

  void moveOrResize_data() {
    QTest::addColumn<int>("container");  // 0: the plain host, 1: a transparent panel, 2: an opaque panel
    QTest::addColumn<QRect>("newGeometry");
    QTest::addColumn<int>("siblingInvalidations");
    const QRect Moved(150, 120, 80, 20), Shrunk(10, 10, 30, 8), MovedAndShrunk(120, 100, 40, 10);
    QTest::newRow("move in a plain parent") << 0 << Moved << 0;
    QTest::newRow("shrink in a plain parent") << 0 << Shrunk << 0;
    QTest::newRow("move over a transparent panel") << 1 << Moved << 1;
    QTest::newRow("shrink over a transparent panel") << 1 << Shrunk << 1;
    QTest::newRow("move and shrink over a transparent panel") << 1 << MovedAndShrunk << 1;
    QTest::newRow("move over an opaque panel") << 2 << Moved << 0;
  }

  // A label at (10, 10, 80, 20) in its container, moved or resized: the container
  // repaints the old and the new area. A transparent panel is invalidated as a whole,
  // with what lies behind it in the host and with its other transparent children.
  void moveOrResize() {
    QFETCH(int, container);
    QFETCH(QRect, newGeometry);
    QFETCH(int, siblingInvalidations);
    THost Host;
    TPaintLog Paints;
    Paints.Watch(&Host);
    QWidget* Container = &Host;
    if (container > 0) {
      auto* Panel = new TPGPanel(&Host);
      Panel->setGeometry(40, 40, 300, 200);
      Panel->SetTransparent(container == 1);
      Paints.Watch(Panel);
      Container = Panel;
    }
    TInvalidateLog Log;
    auto* Label = new TPGLabel(QStringLiteral("Label"), Container);
    const QRect Old(10, 10, 80, 20);
    Label->setGeometry(Old);
    QWidget* Bevel = MakeControl(TKind::Bevel, Container, &Log);
    Bevel->setGeometry(200, 150, 60, 30);
    QWidget* OpaqueCheckBox = MakeControl(TKind::CheckBox, Container, &Log);
    SetTransparent(OpaqueCheckBox, false);
    OpaqueCheckBox->setGeometry(10, 160, 100, 24);
    QVERIFY(ShowAndSettle(Host, Paints));
    Log.clear();

    Label->setGeometry(newGeometry);

    QTRY_VERIFY(Covers(Paints.Painted(Container), Old) && Covers(Paints.Painted(Container), newGeometry));
    if (container == 1) QTRY_VERIFY(Covers(Paints.Painted(&Host), AreaBehind(Container, &Host)));
    QCOMPARE(Count(Log, Bevel), siblingInvalidations);
    QCOMPARE(Count(Log, OpaqueCheckBox), 0);
  }

  // --- what shows through -------------------------------------------------------------

  void backgroundShowsThrough_data() {
    QTest::addColumn<TKind>("kind");
    QTest::newRow("label") << TKind::Label;
    QTest::newRow("check box") << TKind::CheckBox;
    QTest::newRow("radio button") << TKind::RadioButton;
    QTest::newRow("group box") << TKind::GroupBox;
    QTest::newRow("panel") << TKind::Panel;
    QTest::newRow("bevel") << TKind::Bevel;
  }

  // Over a host painting one colour, away from caption, frame and bevel: a transparent
  // control shows the host; switched off, at its next paint, its colour. Around a
  // label's text that is every pixel, elsewhere two spots.
  void backgroundShowsThrough() {
    QFETCH(TKind, kind);
    THost Host;
    TPaintLog Paints;
    Paints.Watch(&Host);
    QWidget* Control = MakeControl(kind, &Host);
    SetColor(Control, ControlColor);
    const QRect Area(20, 20, 180, 60);
    Control->setGeometry(Area);
    Paints.Watch(Control);
    QVERIFY(ShowAndSettle(Host, Paints));
    std::vector<QPoint> Free{{3, 3}, {Area.width() - 12, Area.height() - 8}};
    if (kind == TKind::Label) {
      // The text sits at the left, centred vertically; a few pixels of slack around it.
      const QFontMetrics Metrics(Control->font());
      const QRect Text(0, (Area.height() - Metrics.height()) / 2, Metrics.horizontalAdvance(QStringLiteral("Label")),
                       Metrics.height());
      const QRect Slack = Text.adjusted(-2, -2, 3, 2);
      Free.clear();
      for (int y = 0; y < Area.height(); ++y)
        for (int x = 0; x < Area.width(); ++x)
          if (!Slack.contains(x, y)) Free.emplace_back(x, y);
    }

    QImage Image = Picture(Host, Area);
    for (const QPoint& P : Free) QCOMPARE(At(Image, P.x(), P.y()), HostColor);

    if (kind == TKind::Bevel) return;  // always transparent
    Paints.Clear();
    SetTransparent(Control, false);
    QTRY_VERIFY(Paints.Paints(Control) > 0);
    Image = Picture(Host, Area);
    for (const QPoint& P : Free) QCOMPARE(At(Image, P.x(), P.y()), ControlColor);
  }

  void groupBoxFrame_data() {
    QTest::addColumn<QString>("caption");
    QTest::newRow("empty caption") << QString();
    QTest::newRow("caption") << QStringLiteral("Frame");
  }

  // A transparent group box draws its frame and caption and nothing else: above the
  // frame's top line and inside the frame the host shows. Without a caption the top line
  // runs through; with one it leaves a gap that starts a pixel before the caption.
  void groupBoxFrame() {
    QFETCH(QString, caption);
    THost Host;
    auto* Box = new TPGGroupBox(caption, &Host);
    const QRect Area(20, 20, 160, 80);
    Box->setGeometry(Area);
    QVERIFY(Show(Host));
    const QImage Image = Picture(Host, Area);
    const QFontMetrics Metrics(Box->font());
    const int H = Metrics.height();
    const int TopLine = H / 2 - 1;
    const int W = Area.width(), Bottom = Area.height();
    // Where the caption may draw, with its gap in the frame.
    const QRect CaptionArea = caption.isEmpty() ? QRect() : QRect(7, 0, Metrics.horizontalAdvance(caption) + 4, H);
    const int CaptionEnd = caption.isEmpty() ? 0 : CaptionArea.right() + 1;

    for (int y = 0; y < TopLine; ++y)
      for (int x = 0; x < W; ++x)
        if (!CaptionArea.contains(x, y)) QCOMPARE(At(Image, x, y), HostColor);
    for (int y = TopLine + 2; y < Bottom - 2; ++y)
      for (int x = 2; x < W - 2; ++x)
        if (!CaptionArea.contains(x, y)) QCOMPARE(At(Image, x, y), HostColor);
    // The frame: both sides, the bottom, and the top line right of any caption.
    for (int y = TopLine + 2; y < Bottom - 2; ++y) {
      QVERIFY(At(Image, 0, y) != HostColor);
      QVERIFY(At(Image, W - 1, y) != HostColor);
    }
    for (int x = 2; x < W - 2; ++x) QVERIFY(At(Image, x, Bottom - 1) != HostColor);
    for (int x = std::max(2, CaptionEnd); x < W - 2; ++x) QVERIFY(At(Image, x, TopLine) != HostColor);
    QCOMPARE(At(Image, 7, TopLine) == HostColor, !caption.isEmpty());
  }

  void panelCaptionAndEdge_data() {
    QTest::addColumn<int>("alignment");
    QTest::addColumn<bool>("transparent");
    const std::pair<const char*, Qt::AlignmentFlag> Alignments[] = {
        {"left", Qt::AlignLeft}, {"centre", Qt::AlignHCenter}, {"right", Qt::AlignRight}};
    for (const auto& [Name, Alignment] : Alignments) {
      QTest::addRow("%s, transparent", Name) << int(Alignment) << true;
      QTest::addRow("%s, opaque", Name) << int(Alignment) << false;
    }
  }

  // A panel with two bevels of width 2 and a border of 3: the caption stays inside the
  // interior at the side its alignment names, transparent or not; the border between
  // the bevels shows the host when transparent and the panel's colour when not.
  void panelCaptionAndEdge() {
    QFETCH(int, alignment);
    QFETCH(bool, transparent);
    THost Host;
    auto* Panel = new TPGPanel(QStringLiteral("Caption"), &Host);
    Panel->SetBevelOuter(TEdgeCut::Raised);
    Panel->SetBevelInner(TEdgeCut::Lowered);
    Panel->SetBevelWidth(2);
    Panel->SetBorderWidth(3);
    Panel->SetAlignment(Qt::Alignment(alignment));
    Panel->SetColor(ControlColor);
    Panel->SetTransparent(transparent);
    const QRect Area(20, 20, 240, 50);
    Panel->setGeometry(Area);
    QVERIFY(Show(Host));
    const QImage Image = Picture(Host, Area);
    const QColor Background = transparent ? HostColor : ControlColor;
    const QRect Interior = Panel->Interior();
    QCOMPARE(Interior, QRect(7, 7, 226, 36));

    // Columns of the interior where something other than the background is drawn.
    int First = -1, Last = -1;
    for (int x = Interior.left(); x <= Interior.right(); ++x)
      for (int y = Interior.top(); y <= Interior.bottom(); ++y)
        if (At(Image, x, y) != Background) {
          if (First < 0) First = x;
          Last = x;
          break;
        }
    QVERIFY(First >= 0);
    const int Slack = 4;  // side bearings of the glyphs
    if (alignment == Qt::AlignLeft) QVERIFY(First - Interior.left() <= Slack);
    if (alignment == Qt::AlignRight) QVERIFY(Interior.right() - Last <= Slack);
    if (alignment == Qt::AlignHCenter) QVERIFY(std::abs((First + Last) - 2 * Interior.center().x()) <= 2 * Slack);
    // The border ring, between the bevels, halfway down the left side.
    for (int x = 2; x < 5; ++x) QCOMPARE(At(Image, x, Area.height() / 2), Background);
    // The outer bevel is raised: light at the top left.
    QCOMPARE(At(Image, 0, Area.height() / 2), Panel->palette().color(QPalette::Light));
  }

  // --- pictures to look at ------------------------------------------------------------

  // All six over a striped gradient, transparent and then opaque, written to the
  // temporary folder.
  void picturesToLookAt() {
    THost Host(true);
    Host.resize(420, 300);
    auto* Panel = new TPGPanel(QStringLiteral("Panel caption"), &Host);
    Panel->setGeometry(10, 10, 400, 60);
    Panel->SetBevelInner(TEdgeCut::Lowered);
    Panel->SetBevelWidth(2);
    Panel->SetBorderWidth(3);
    auto* Box = new TPGGroupBox(QStringLiteral("Group box"), &Host);
    Box->setGeometry(10, 80, 250, 140);
    auto* Label = new TPGLabel(QStringLiteral("A label over the picture"), Box);
    Label->setGeometry(12, 24, 220, 22);
    auto* Check = new TPGCheckBox(QStringLiteral("Check box"), Box);
    Check->setGeometry(12, 52, 220, 24);
    Check->setChecked(true);
    auto* Radio = new TPGRadioButton(QStringLiteral("Radio button"), Box);
    Radio->setGeometry(12, 82, 220, 24);
    Radio->setChecked(true);
    auto* InnerLabel = new TPGLabel(QStringLiteral("Label on the panel"), Panel);
    InnerLabel->setGeometry(8, 6, 150, 18);
    const std::pair<TBevelShape, QRect> Bevels[] = {{TBevelShape::Box, {280, 90, 120, 40}},
                                                    {TBevelShape::Frame, {280, 140, 120, 40}},
                                                    {TBevelShape::TopLine, {280, 200, 120, 10}},
                                                    {TBevelShape::LeftLine, {280, 220, 10, 60}}};
    for (const auto& [Shape, Rect] : Bevels) {
      auto* Bevel = new TPGBevel(&Host);
      Bevel->SetShape(Shape);
      Bevel->setGeometry(Rect);
    }
    auto* RaisedBevel = new TPGBevel(&Host);
    RaisedBevel->SetCut(TEdgeCut::Raised);
    RaisedBevel->SetShape(TBevelShape::Frame);
    RaisedBevel->setGeometry(300, 220, 100, 60);
    QVERIFY(Show(Host));

    const QString Transparent = QDir::temp().filePath(QStringLiteral("korvala-captioned-controls-transparent.png"));
    QVERIFY(Host.grab().save(Transparent));
    const QColor Colors[] = {QColor(230, 230, 210), QColor(210, 225, 240), QColor(225, 240, 215), QColor(240, 220, 220),
                             QColor(235, 235, 235)};
    Panel->SetColor(Colors[0]);
    Box->SetColor(Colors[1]);
    Label->SetColor(Colors[2]);
    Check->SetColor(Colors[3]);
    Radio->SetColor(Colors[4]);
    InnerLabel->SetColor(Colors[2]);
    for (QWidget* W : std::initializer_list<QWidget*>{Panel, Box, Label, Check, Radio, InnerLabel}) SetTransparent(W, false);
    const QString Opaque = QDir::temp().filePath(QStringLiteral("korvala-captioned-controls-opaque.png"));
    QVERIFY(Host.grab().save(Opaque));
    qInfo("pictures: %s, %s", qPrintable(Transparent), qPrintable(Opaque));
  }
};

QTEST_MAIN(CaptionedControlsTest)
#include "captioned_controls_test.moc"
