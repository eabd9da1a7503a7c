/*
 * Applies the rules from selection.h to the viewer: PressKind, DragSelection and PicBoxCursor
 * decide what the mouse does, and this code moves the bounds, the scroll bars and the cursor to
 * match. FSel holds the bounds in image coordinates. SelectionPicBox maps them to picture-box
 * units for painting, hit tests and repaints. Two timers share one interval: one steps the pattern
 * phase while a selection shows, the other scrolls during every drag except dragging the image.
 * Bound changes repaint only the old and new frame bands and emit SelectionChanged; the end of a
 * selection drag also emits SelectionMade.
 */
#include "pgraphic/qt/selection_tool.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScrollBar>

#include "pgraphic/qt/pg_image.h"
#include "pgraphic/qt/viewer_cursors.h"

namespace pg {

namespace {

// The frame pattern moves, and a selection drag auto-scrolls, at this interval.
constexpr int SelectionTimerMs = 50;

}  // namespace

TSelectionTool::TSelectionTool(TPGImage& Viewer) : QObject(&Viewer), FViewer(Viewer) {
  FAnimationTimer.setInterval(SelectionTimerMs);
  FAutoScrollTimer.setInterval(SelectionTimerMs);
  connect(&FAnimationTimer, &QTimer::timeout, this, [this] {
    // The phase cycles 0..7, one step for each cached brush in FPatterns.
    FPhase = (FPhase + 1) % 8;
    InvalidateSelectionBands(FSel);
  });
  connect(&FAutoScrollTimer, &QTimer::timeout, this, &TSelectionTool::AutoScroll);
}

void TSelectionTool::SetActionMode(TActionMode Value) {
  FActionMode = Value;
  FViewer.PicBox()->update();  // the handles come or go
}

// --- selection ---------------------------------------------------------------------

TPGRect TSelectionTool::SelectionPicBox(const TSelectionBounds& Sel) const {
  const QPoint TL = FViewer.PicBoxFromImagePoint({Sel.Left, Sel.Top});
  // Mapping the exclusive corner keeps the right and bottom edges exclusive in picture-box units
  // as well.
  const QPoint BR = FViewer.PicBoxFromImagePoint({Sel.Left + Sel.Width, Sel.Top + Sel.Height});
  return {TL.x(), TL.y(), BR.x(), BR.y()};
}

void TSelectionTool::InvalidateSelectionBands(const TSelectionBounds& Sel) {
  const qreal r = FViewer.UnitRatio();
  for (const TPGRect& Band : SelectionBands(SelectionPicBox(Sel), SelectionBandWidth(FActionMode))) {
    const QRectF Units(Band.Left, Band.Top, Band.Width(), Band.Height());
    // Bands are in picture-box units, and dividing by the ratio turns them into widget pixels. The
    // one-pixel growth covers rounding: with ratio 2, units 3..7 become 1.5..3.5, which aligns to
    // 1..4 and grows to 0..5.
    FViewer.PicBox()->update(QRectF(Units.topLeft() / r, Units.size() / r).toAlignedRect().adjusted(-1, -1, 1, 1));
  }
}

void TSelectionTool::SetSelectionBounds(int Left, int Top, int Width, int Height) {
  const TSelectionBounds New{Left, Top, Width, Height};
  // Equal bounds return before any repaint or signal, so a drag that stays on the same pixel stays
  // quiet.
  if (New == FSel) return;
  // The old bands are repainted before FSel changes and the new ones after, so the old frame is
  // erased and the new one drawn; nothing repaints while the selection is hidden.
  if (FSelection) InvalidateSelectionBands(FSel);
  FSel = New;
  if (FSelection) InvalidateSelectionBands(FSel);
  emit SelectionChanged();
}

void TSelectionTool::SetSelection(bool Value) {
  if (Value == FSelection) return;
  FSelection = Value;
  if (FSelection) FAnimationTimer.start(); else FAnimationTimer.stop();
  FViewer.PicBox()->update();
  emit SelectionChanged();
}

void TSelectionTool::SetPatternColor(QColor& Color, QColor Value) {
  if (Value == Color) return;
  Color = Value;
  // Resetting every brush to NoBrush makes DrawSelection rebuild all eight patterns in the new
  // colours on the next paint.
  FPatterns.fill(QBrush());
  FViewer.PicBox()->update();
}

void TSelectionTool::SetSelectionColor1(QColor Value) { SetPatternColor(FSelectionColor1, Value); }

void TSelectionTool::SetSelectionColor2(QColor Value) { SetPatternColor(FSelectionColor2, Value); }

void TSelectionTool::Paint(QPainter& Painter) {
  if (!FSelection) return;
  const qreal r = FViewer.UnitRatio();
  // After this scale, DrawSelection draws in picture-box units.
  Painter.scale(1 / r, 1 / r);
  DrawSelection(Painter);
}

void TSelectionTool::DrawSelection(QPainter& Painter) {
  for (int p = 0; p < 8; ++p)
    if (FPatterns[static_cast<std::size_t>(p)].style() == Qt::NoBrush)
      FPatterns[static_cast<std::size_t>(p)] = QBrush(SelectionPattern(p, FSelectionColor1, FSelectionColor2));
  const TPGRect S = SelectionPicBox(FSel);
  const QBrush& Brush = FPatterns[static_cast<std::size_t>(PatternIndex(FPhase, S.Left, S.Top))];
  // A frame one unit wide just outside the selected pixels (right and bottom exclusive).
  auto Frame = [&](const TPGRect& F) {
    Painter.fillRect(QRect(F.Left, F.Top, F.Width(), 1), Brush);
    Painter.fillRect(QRect(F.Left, F.Bottom - 1, F.Width(), 1), Brush);
    Painter.fillRect(QRect(F.Left, F.Top, 1, F.Height()), Brush);
    Painter.fillRect(QRect(F.Right - 1, F.Top, 1, F.Height()), Brush);
  };
  Frame(SelectionFrame(S));
  // Handles are framed only in this mode, which is why SetActionMode repaints the whole box.
  if (FActionMode == amMoveResizeCreateSelection)
    for (const TPGRect& H : HandleRects(S)) Frame(H);
}

// --- mouse -------------------------------------------------------------------------

void TSelectionTool::MousePress(Qt::MouseButton Button, QPoint P) {
  if (Button != Qt::LeftButton) return;
  const QPoint Q = FViewer.ImageFromPicBoxPoint(P);
  const TDragKind Kind = PressKind({FActionMode, FSelection, FViewer.Scrollable(), SelectionPicBox(FSel), P});
  if (Kind == TDragKind::None) return;
  FDrag = Kind;
  FDragStart = P;
  switch (Kind) {
    case TDragKind::MoveImage:
      // An application override cursor stays; otherwise the closed hand shows during the drag.
      if (!QGuiApplication::overrideCursor()) FViewer.PicBox()->setCursor(ViewerCursorShape(TViewerCursor::ClosedHand));
      break;
    case TDragKind::CreateSelection:
      // A new selection starts as one pixel at the press, and the anchor is the fixed corner that
      // DragSelection grows from.
      SetSelection(true);
      FAnchor = Q;
      SetSelectionBounds(Q.x(), Q.y(), 1, 1);
      break;
    default:
      // The grab offset between the press point and the bounds keeps a moved or resized selection
      // from jumping under the mouse.
      FGrab = GrabOffset(Kind, Q, FSel);
  }
  if (Kind != TDragKind::MoveImage) FAutoScrollTimer.start();
}

void TSelectionTool::DragImage(QPoint P) {
  QScrollBar* HBar = FViewer.horizontalScrollBar();
  QScrollBar* VBar = FViewer.verticalScrollBar();
  const int OldH = HBar->value(), OldV = VBar->value();
  HBar->setValue(OldH + FDragStart.x() - P.x());
  VBar->setValue(OldV + FDragStart.y() - P.y());
  // The picture box moved under the mouse.
  FDragStart = QPoint(P.x() + HBar->value() - OldH, P.y() + VBar->value() - OldV);
}

void TSelectionTool::MouseMove(QPoint P) {
  if (FDrag == TDragKind::MoveImage) {
    DragImage(P);
  } else if (FDrag != TDragKind::None) {
    const TPixelGraphic* Image = FViewer.PixelGraphicNoWait();
    // Without an image, W and H are 0 for DragSelection's limits.
    const int W = Image ? Image->GetWidth() : 0, H = Image ? Image->GetHeight() : 0;
    const TSelectionBounds New = DragSelection(FDrag, FViewer.ImageFromPicBoxPoint(P), FGrab, FAnchor, FSel, W, H);
    SetSelectionBounds(New.Left, New.Top, New.Width, New.Height);
  }
  UpdateCursor(P);
}

void TSelectionTool::MouseRelease(QPoint P) {
  if (FDrag != TDragKind::None) {
    // Every drag except dragging the image has created, moved or resized the selection.
    const bool Selected = FDrag != TDragKind::MoveImage;
    FAutoScrollTimer.stop();
    FDrag = TDragKind::None;
    if (Selected) {
      SetSelection(true);
      emit SelectionMade();
    }
  }
  UpdateCursor(P);
}

void TSelectionTool::AutoScroll() {
  const QPoint Pos = FViewer.UnitsFromWidget(FViewer.viewport()->mapFromGlobal(QCursor::pos()));
  const QSize Client = FViewer.ClientUnits();
  QScrollBar* HBar = FViewer.horizontalScrollBar();
  QScrollBar* VBar = FViewer.verticalScrollBar();
  // Adding the client size back onto each maximum gives the full scrollable extent.
  const QSize Range(HBar->maximum() + Client.width(), VBar->maximum() + Client.height());
  const QPoint New = AutoScrollPosition(Pos, Client, QPoint(HBar->value(), VBar->value()), Range);
  HBar->setValue(New.x());
  VBar->setValue(New.y());
}

void TSelectionTool::UpdateCursor(QPoint P) {
  const TViewerCursor Kind = PicBoxCursor(
      {FActionMode, FSelection, FViewer.Scrollable(), FDrag == TDragKind::MoveImage, SelectionPicBox(FSel), P});
  // Own stands for the viewer's own cursor. OnSetCursor may still replace either choice.
  QCursor Cursor = Kind == TViewerCursor::Own ? FViewer.cursor() : ViewerCursorShape(Kind);
  if (OnSetCursor) OnSetCursor(&FViewer, Cursor);
  FViewer.PicBox()->setCursor(Cursor);
}

}  // namespace pg
