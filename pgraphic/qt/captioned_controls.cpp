#include "pgraphic/qt/captioned_controls.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScopedValueRollback>

#include <algorithm>
#include <utility>

namespace pg {

namespace {

TPGOverlayControl* OverlayOf(QWidget* Widget) { return dynamic_cast<TPGOverlayControl*>(Widget); }

// The widget an invalidation spreads to; a window has none.
QWidget* ParentOf(QWidget& Widget) { return Widget.isWindow() ? nullptr : Widget.parentWidget(); }

// One-pixel outline along the inside of R.
void FrameRect(QPainter& Painter, const QRect& R, const QColor& Color) {
  if (R.isEmpty()) return;
  Painter.fillRect(R.left(), R.top(), R.width(), 1, Color);
  Painter.fillRect(R.left(), R.bottom(), R.width(), 1, Color);
  Painter.fillRect(R.left(), R.top(), 1, R.height(), Color);
  Painter.fillRect(R.right(), R.top(), 1, R.height(), Color);
}

// Width rings of a raised or lowered edge along the inside of R; returns what is left
// inside. The top and left lines take TopLeft, the bottom and right lines BottomRight.
QRect Frame3D(QPainter& Painter, QRect R, const QColor& TopLeft, const QColor& BottomRight, int Width) {
  for (int i = 0; i < Width && !R.isEmpty(); ++i) {
    Painter.fillRect(R.left(), R.bottom(), R.width(), 1, BottomRight);
    Painter.fillRect(R.right(), R.top(), 1, R.height(), BottomRight);
    Painter.fillRect(R.left(), R.top(), R.width() - 1, 1, TopLeft);
    Painter.fillRect(R.left(), R.top(), 1, R.height() - 1, TopLeft);
    R.adjust(1, 1, -1, -1);
  }
  return R;
}

// Highlight and shadow of a raised (or, swapped, lowered) edge.
std::pair<QColor, QColor> EdgeColors(const QPalette& Palette, bool Raised) {
  const QColor Light = Palette.color(QPalette::Light), Dark = Palette.color(QPalette::Dark);
  return Raised ? std::pair{Light, Dark} : std::pair{Dark, Light};
}

}  // namespace

// --- invalidation -------------------------------------------------------------------

bool IsTransparentControl(const QWidget* Control) {
  const auto* Overlay = dynamic_cast<const TPGOverlayControl*>(Control);
  return Overlay && Overlay->GetTransparent();
}

void InvalidateTransparentChildren(QWidget* Parent) {
  if (!Parent) return;
  const QObjectList Children = Parent->children();  // a copy: invalidation must not see the list change
  for (QObject* Child : Children) {
    auto* Widget = qobject_cast<QWidget*>(Child);
    if (!Widget || Widget->isWindow()) continue;
    TPGOverlayControl* Overlay = OverlayOf(Widget);
    // A child that is invalidating itself right now repaints itself when that is done.
    if (Overlay && Overlay->GetTransparent() && !Overlay->IsInvalidating()) Overlay->Invalidate();
  }
}

void TPGOverlayControl::Invalidate() {
  if (FInvalidating) return;
  // Set for the whole call, so that neither the parent nor the children come back to
  // this control; cleared however the call ends.
  const QScopedValueRollback<bool> Guard(FInvalidating, true);
  QWidget& Widget = Self();
  if (QWidget* Parent = ParentOf(Widget)) {
    TPGOverlayControl* Overlay = OverlayOf(Parent);
    if (Overlay && Overlay->GetTransparent()) {
      // Whatever shows through the parent shows through this control as well.
      if (!Overlay->IsInvalidating()) Overlay->Invalidate();
    } else {
      Parent->update(Widget.geometry());
    }
  }
  Widget.update();
  if (HoldsControls()) InvalidateTransparentChildren(&Widget);
}

void TPGOverlayControl::BoundsChanged() {
  QWidget& Widget = Self();
  const QRect Old = std::exchange(FBounds, Widget.geometry());
  // Hidden controls leave nothing behind; a move and a resize in one step arrive as two
  // events of which the first sees the whole change.
  if (Old == FBounds || !Widget.isVisible()) return;
  QWidget* Parent = ParentOf(Widget);
  // A transparent parent is invalidated as a whole below, which covers the old area.
  if (Parent && Old.isValid() && !IsTransparentControl(Parent)) Parent->update(Old);
  Invalidate();
}

// --- label, check box, radio button -------------------------------------------------

TPGLabel::TPGLabel(QWidget* Parent) : TPGSwitchableOverlay(Parent) {}
TPGLabel::TPGLabel(const QString& Caption, QWidget* Parent) : TPGSwitchableOverlay(Caption, Parent) {}

// Buttons fill with the Button role by default; the control's colour is its Window role.
TPGCheckBox::TPGCheckBox(QWidget* Parent) : TPGSwitchableOverlay(Parent) { setBackgroundRole(QPalette::Window); }
TPGCheckBox::TPGCheckBox(const QString& Caption, QWidget* Parent) : TPGSwitchableOverlay(Caption, Parent) {
  setBackgroundRole(QPalette::Window);
}

TPGRadioButton::TPGRadioButton(QWidget* Parent) : TPGSwitchableOverlay(Parent) { setBackgroundRole(QPalette::Window); }
TPGRadioButton::TPGRadioButton(const QString& Caption, QWidget* Parent) : TPGSwitchableOverlay(Caption, Parent) {
  setBackgroundRole(QPalette::Window);
}

// --- group box ----------------------------------------------------------------------

TPGGroupBox::TPGGroupBox(QWidget* Parent) : TPGSwitchableOverlay(Parent) {}
TPGGroupBox::TPGGroupBox(const QString& Caption, QWidget* Parent) : TPGSwitchableOverlay(Caption, Parent) {}

void TPGGroupBox::paintEvent(QPaintEvent*) {
  // The background, when there is one, is filled before this runs.
  QPainter Painter(this);
  const QFontMetrics Metrics(font());
  const int H = Metrics.height();
  const QString Caption = title();
  if (!Caption.isEmpty()) {
    constexpr int Flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextShowMnemonic;
    const QRect R(QPoint(8, 0), Metrics.size(Flags, Caption));
    Painter.setPen(palette().color(foregroundRole()));
    Painter.drawText(R, Flags, Caption);
    // The frame's top line stops a pixel short of the caption on either side.
    Painter.setClipRegion(QRegion(rect()).subtracted(QRegion(R.adjusted(-1, 0, 1, 0))));
  }
  // An etched frame from half the caption height down: a highlight outline one pixel
  // to the lower right of a shadow outline.
  const QRect F(0, H / 2 - 1, width(), height() - (H / 2 - 1));
  FrameRect(Painter, F.adjusted(1, 1, 0, 0), palette().color(QPalette::Light));
  FrameRect(Painter, F.adjusted(0, 0, -1, -1), palette().color(QPalette::Dark));
}

// --- panel --------------------------------------------------------------------------

TPGPanel::TPGPanel(QWidget* Parent) : TPGSwitchableOverlay(Parent) { FitMargins(); }
TPGPanel::TPGPanel(const QString& Caption, QWidget* Parent) : TPGSwitchableOverlay(Parent), FCaption(Caption) {
  FitMargins();
}

void TPGPanel::SetCaption(const QString& Value) {
  if (Value == FCaption) return;
  FCaption = Value;
  Invalidate();
}

void TPGPanel::SetAlignment(Qt::Alignment Value) {
  Value &= Qt::AlignHorizontal_Mask;
  if (Value == FAlignment) return;
  FAlignment = Value;
  Invalidate();
}

void TPGPanel::SetBevelInner(TEdgeCut Value) {
  if (Value == FBevelInner) return;
  FBevelInner = Value;
  EdgeChanged();
}

void TPGPanel::SetBevelOuter(TEdgeCut Value) {
  if (Value == FBevelOuter) return;
  FBevelOuter = Value;
  EdgeChanged();
}

void TPGPanel::SetBevelWidth(int Value) {
  Value = std::max(Value, 1);
  if (Value == FBevelWidth) return;
  FBevelWidth = Value;
  EdgeChanged();
}

void TPGPanel::SetBorderWidth(int Value) {
  Value = std::max(Value, 0);
  if (Value == FBorderWidth) return;
  FBorderWidth = Value;
  EdgeChanged();
}

int TPGPanel::EdgeWidth() const {
  return (FBevelOuter != TEdgeCut::None ? FBevelWidth : 0) + FBorderWidth +
         (FBevelInner != TEdgeCut::None ? FBevelWidth : 0);
}

QRect TPGPanel::Interior() const {
  const int Edge = EdgeWidth();
  return rect().adjusted(Edge, Edge, -Edge, -Edge);
}

void TPGPanel::FitMargins() {
  const int Edge = EdgeWidth();
  setContentsMargins(Edge, Edge, Edge, Edge);
}

void TPGPanel::EdgeChanged() {
  FitMargins();
  Invalidate();
}

void TPGPanel::paintEvent(QPaintEvent*) {
  // The background, when there is one, is filled before this runs: border and interior
  // in the control's colour. A transparent panel draws its bevels and caption only.
  QPainter Painter(this);
  QRect R = rect();
  if (FBevelOuter != TEdgeCut::None) {
    const auto [TopLeft, BottomRight] = EdgeColors(palette(), FBevelOuter == TEdgeCut::Raised);
    R = Frame3D(Painter, R, TopLeft, BottomRight, FBevelWidth);
  }
  R.adjust(FBorderWidth, FBorderWidth, -FBorderWidth, -FBorderWidth);
  if (FBevelInner != TEdgeCut::None) {
    const auto [TopLeft, BottomRight] = EdgeColors(palette(), FBevelInner == TEdgeCut::Raised);
    R = Frame3D(Painter, R, TopLeft, BottomRight, FBevelWidth);
  }
  if (FCaption.isEmpty() || R.isEmpty()) return;
  // One line high, centred vertically in the interior.
  const int H = QFontMetrics(font()).height();
  const int Top = (R.top() + R.top() + R.height() - H) / 2;
  const QRect TextRect(R.left(), Top, R.width(), H);
  Painter.setPen(palette().color(foregroundRole()));
  Painter.drawText(TextRect, int(FAlignment) | Qt::AlignVCenter | Qt::TextExpandTabs | Qt::TextShowMnemonic, FCaption);
}

// --- bevel --------------------------------------------------------------------------

TPGBevel::TPGBevel(QWidget* Parent) : TPGOverlay(Parent) {}

void TPGBevel::SetShape(TBevelShape Value) {
  if (Value == FShape) return;
  FShape = Value;
  Invalidate();
}

void TPGBevel::SetCut(TEdgeCut Value) {
  if (Value == FCut) return;
  FCut = Value;
  Invalidate();
}

void TPGBevel::paintEvent(QPaintEvent*) {
  if (FCut == TEdgeCut::None) return;
  QPainter Painter(this);
  // First the colour of the top and left edges, then that of the bottom and right.
  const auto [C1, C2] = EdgeColors(palette(), FCut == TEdgeCut::Raised);
  const int W = width(), H = height();
  switch (FShape) {
    case TBevelShape::Box:
      Frame3D(Painter, rect(), C1, C2, 1);
      break;
    case TBevelShape::Frame:
      // Etched: the second colour one pixel to the lower right of the first.
      FrameRect(Painter, QRect(1, 1, W - 1, H - 1), C2);
      FrameRect(Painter, QRect(0, 0, W - 1, H - 1), C1);
      break;
    case TBevelShape::TopLine:
      Painter.fillRect(0, 0, W, 1, C1);
      Painter.fillRect(0, 1, W, 1, C2);
      break;
    case TBevelShape::BottomLine:
      Painter.fillRect(0, H - 2, W, 1, C1);
      Painter.fillRect(0, H - 1, W, 1, C2);
      break;
    case TBevelShape::LeftLine:
      Painter.fillRect(0, 0, 1, H, C1);
      Painter.fillRect(1, 0, 1, H, C2);
      break;
    case TBevelShape::RightLine:
      Painter.fillRect(W - 2, 0, 1, H, C1);
      Painter.fillRect(W - 1, 0, 1, H, C2);
      break;
  }
}

}  // namespace pg
