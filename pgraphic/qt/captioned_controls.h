#pragma once
// Captioned controls that can stand over a parent painting its own background, such as
// the image viewer: label, check box, radio button, group box, panel and bevel.
//
// A transparent control paints no background, so the parent's picture shows around its
// caption. Whenever one of them is invalidated, the area behind it in the parent is
// invalidated too (or the whole parent when that is transparent as well), and group box
// and panel pass the invalidation on to their transparent children, so that a stack of
// transparent controls over a picture is always redrawn as a whole. A control that is
// not transparent fills its background with its colour (the palette's Window role).

#include <QCheckBox>
#include <QColor>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QRadioButton>
#include <QRect>
#include <QString>

class QMoveEvent;
class QPaintEvent;
class QResizeEvent;

namespace pg {

// The part the six controls share, whatever widget they extend.
class TPGOverlayControl {
public:
  virtual ~TPGOverlayControl() = default;
  TPGOverlayControl(const TPGOverlayControl&) = delete;
  TPGOverlayControl& operator=(const TPGOverlayControl&) = delete;

  // Whether the control leaves its background to its parent.
  virtual bool GetTransparent() const = 0;

  // Repaints the control together with what shows through it: the whole parent when
  // that is a transparent control itself, else the area behind the control in the
  // parent; then the control; then, for group box and panel, their transparent
  // children in child order. One call reaches every control of a nested stack once:
  // controls already in the middle of their own invalidation are passed over.
  virtual void Invalidate();
  bool IsInvalidating() const { return FInvalidating; }

protected:
  TPGOverlayControl() = default;

  virtual QWidget& Self() = 0;
  // Group box and panel hold other controls and invalidate the transparent ones.
  virtual bool HoldsControls() const { return false; }
  // After a move or resize: repaints the area left behind and the new one.
  void BoundsChanged();

private:
  bool FInvalidating = false;
  QRect FBounds;  // the geometry of the last move or resize, in parent coordinates
};

// The control's transparency: the Transparent value of the five switchable controls,
// true for a bevel, false for every other widget (and for nullptr).
bool IsTransparentControl(const QWidget* Control);

// Invalidates every direct child of Parent for which IsTransparentControl holds, in
// child order. A widget that paints a picture behind such controls calls it whenever it
// repaints.
void InvalidateTransparentChildren(QWidget* Parent);

// The widget TBase with the shared invalidation and the repainting of moved areas.
template <class TBase>
class TPGOverlay : public TBase, public TPGOverlayControl {
public:
  using TBase::TBase;

protected:
  QWidget& Self() final { return *this; }
  void moveEvent(QMoveEvent* Event) override {
    TBase::moveEvent(Event);
    BoundsChanged();
  }
  void resizeEvent(QResizeEvent* Event) override {
    TBase::resizeEvent(Event);
    BoundsChanged();
  }
};

// A control whose transparency can be switched off; transparent from creation.
template <class TBase>
class TPGSwitchableOverlay : public TPGOverlay<TBase> {
public:
  using TPGOverlay<TBase>::TPGOverlay;

  bool GetTransparent() const final { return FTransparent; }
  // Off: the background is filled with GetColor() at every paint.
  void SetTransparent(bool Value) {
    if (Value == FTransparent) return;
    FTransparent = Value;
    this->setAutoFillBackground(!Value);
    this->Invalidate();
  }
  // The control's colour, shown when it is not transparent.
  QColor GetColor() const { return this->palette().color(QPalette::Window); }
  void SetColor(const QColor& Value) {
    QPalette Palette = this->palette();
    Palette.setColor(QPalette::Window, Value);
    this->setPalette(Palette);
  }

private:
  bool FTransparent = true;
};

class TPGLabel : public TPGSwitchableOverlay<QLabel> {
  Q_OBJECT

public:
  explicit TPGLabel(QWidget* Parent = nullptr);
  explicit TPGLabel(const QString& Caption, QWidget* Parent = nullptr);
};

class TPGCheckBox : public TPGSwitchableOverlay<QCheckBox> {
  Q_OBJECT

public:
  explicit TPGCheckBox(QWidget* Parent = nullptr);
  explicit TPGCheckBox(const QString& Caption, QWidget* Parent = nullptr);
};

class TPGRadioButton : public TPGSwitchableOverlay<QRadioButton> {
  Q_OBJECT

public:
  explicit TPGRadioButton(QWidget* Parent = nullptr);
  explicit TPGRadioButton(const QString& Caption, QWidget* Parent = nullptr);
};

// Draws its title (the caption) at the top left and an etched frame around the rest;
// a checkable group box is drawn without its check box.
class TPGGroupBox : public TPGSwitchableOverlay<QGroupBox> {
  Q_OBJECT

public:
  explicit TPGGroupBox(QWidget* Parent = nullptr);
  explicit TPGGroupBox(const QString& Caption, QWidget* Parent = nullptr);

protected:
  bool HoldsControls() const override { return true; }
  void paintEvent(QPaintEvent* Event) override;
};

// How an edge is cut into the surface: not at all, lowered or raised.
enum class TEdgeCut { None, Lowered, Raised };

// A panel: from the outside in, the outer bevel, a border, the inner bevel, and the
// interior, in which the caption is drawn vertically centred. The contents margins
// follow the edge, so a layout inside keeps clear of it.
class TPGPanel : public TPGSwitchableOverlay<QFrame> {
  Q_OBJECT

public:
  explicit TPGPanel(QWidget* Parent = nullptr);
  explicit TPGPanel(const QString& Caption, QWidget* Parent = nullptr);

  QString GetCaption() const { return FCaption; }
  void SetCaption(const QString& Value);
  // The horizontal placement of the caption: Qt::AlignLeft, Qt::AlignRight or
  // Qt::AlignHCenter (the default).
  Qt::Alignment GetAlignment() const { return FAlignment; }
  void SetAlignment(Qt::Alignment Value);
  TEdgeCut GetBevelInner() const { return FBevelInner; }
  void SetBevelInner(TEdgeCut Value);
  TEdgeCut GetBevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TEdgeCut Value);
  int GetBevelWidth() const { return FBevelWidth; }
  void SetBevelWidth(int Value);
  int GetBorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(int Value);
  // The rectangle inside both bevels and the border.
  QRect Interior() const;

protected:
  bool HoldsControls() const override { return true; }
  void paintEvent(QPaintEvent* Event) override;

private:
  int EdgeWidth() const;
  void FitMargins();
  void EdgeChanged();

  QString FCaption;
  Qt::Alignment FAlignment = Qt::AlignHCenter;
  TEdgeCut FBevelInner = TEdgeCut::None;
  TEdgeCut FBevelOuter = TEdgeCut::Raised;
  int FBevelWidth = 1;
  int FBorderWidth = 0;
};

enum class TBevelShape { Box, Frame, TopLine, BottomLine, LeftLine, RightLine };

// A box, an etched frame or an etched line; it has no background and always counts as
// transparent.
class TPGBevel : public TPGOverlay<QFrame> {
  Q_OBJECT

public:
  explicit TPGBevel(QWidget* Parent = nullptr);

  bool GetTransparent() const override { return true; }
  TBevelShape GetShape() const { return FShape; }
  void SetShape(TBevelShape Value);
  // Lowered (the default) or raised; None draws nothing and only keeps the place.
  TEdgeCut GetCut() const { return FCut; }
  void SetCut(TEdgeCut Value);

protected:
  void paintEvent(QPaintEvent* Event) override;

private:
  TBevelShape FShape = TBevelShape::Box;
  TEdgeCut FCut = TEdgeCut::Lowered;
};

}  // namespace pg
