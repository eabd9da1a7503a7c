/*
 * Implements the viewer's selection rules as stateless functions that the caller feeds with its
 * stored state. PressKind picks a drag kind at mouse down, using HandleAt and HandleRects for
 * resizing. GrabOffset then records an offset that DragSelection subtracts on each move, so the
 * dragged edge or size follows the mouse from where it was grabbed. The remaining functions derive
 * the frame pattern, the invalidation bands, the cursor and auto-scroll positions from the same
 * inputs.
 */
#include "pgraphic/qt/selection.h"

#include <algorithm>
#include <cstdlib>

namespace pg {

std::array<TPGRect, 8> HandleRects(const TPGRect& S) {
  const int L = S.Left, T = S.Top, Rt = S.Right, B = S.Bottom;
  const int mx = (L + Rt) / 2, my = (T + B) / 2;  // div: truncating toward zero
  // Each handle sits 3 to 8 pixels outside its edge, so the frame and two blank pixels lie between
  // the handle and the selection.
  return {{
      {L - 8, T - 8, L - 3, T - 3},      // top-left
      {mx - 2, T - 8, mx + 3, T - 3},    // top
      {Rt + 3, T - 8, Rt + 8, T - 3},    // top-right
      {L - 8, my - 2, L - 3, my + 3},    // left
      {Rt + 3, my - 2, Rt + 8, my + 3},  // right
      {L - 8, B + 3, L - 3, B + 8},      // bottom-left
      {mx - 2, B + 3, mx + 3, B + 8},    // bottom
      {Rt + 3, B + 3, Rt + 8, B + 8},    // bottom-right
  }};
}

TDragKind HandleAt(const TPGRect& S, QPoint P) {
  static constexpr TDragKind Kinds[8] = {TDragKind::TopLeft,    TDragKind::Top,   TDragKind::TopRight,
                                         TDragKind::Left,       TDragKind::Right, TDragKind::BottomLeft,
                                         TDragKind::Bottom,     TDragKind::BottomRight};
  const auto Rects = HandleRects(S);
  // The first hit wins, in the fixed order that matches Kinds.
  for (std::size_t k = 0; k < Rects.size(); ++k)
    if (Rects[k].Contains(P)) return Kinds[k];
  return TDragKind::None;
}

// The offset is chosen so that Q - Grab reproduces the current edge or size at the press. For
// example, with Left 10 and Width 20, pressing the right handle at x = 31 stores 11; moving to 36
// then gives width 25.
QPoint GrabOffset(TDragKind Kind, QPoint Q, const TSelectionBounds& Sel) {
  const int Qx = Q.x(), Qy = Q.y();
  switch (Kind) {
    case TDragKind::MoveSelection: return {Qx - Sel.Left, Qy - Sel.Top};
    case TDragKind::TopLeft: return {Qx - Sel.Left, Qy - Sel.Top};
    case TDragKind::Top: return {0, Qy - Sel.Top};
    // Right-hand handles subtract the width, not the right edge, because DragSelection turns Q -
    // Grab directly into a width.
    case TDragKind::TopRight: return {Qx - Sel.Width, Qy - Sel.Top};
    case TDragKind::Left: return {Qx - Sel.Left, 0};
    case TDragKind::Right: return {Qx - Sel.Width, 0};
    case TDragKind::BottomLeft: return {Qx - Sel.Left, Qy - Sel.Height};
    case TDragKind::Bottom: return {0, Qy - Sel.Height};
    case TDragKind::BottomRight: return {Qx - Sel.Width, Qy - Sel.Height};
    default: return {0, 0};
  }
}

TSelectionBounds DragSelection(TDragKind Kind, QPoint Q, QPoint Grab, QPoint Anchor, const TSelectionBounds& Sel,
                               int ImageWidth, int ImageHeight) {
  const int Qx = Q.x(), Qy = Q.y(), gx = Grab.x(), gy = Grab.y();
  // A dragged left or top edge stops one pixel before the opposite edge.
  const int nl = std::min(Qx - gx, Sel.Left + Sel.Width - 1);
  const int nt = std::min(Qy - gy, Sel.Top + Sel.Height - 1);
  // A dragged right or bottom edge keeps at least one pixel.
  const int nw = std::max(Qx - gx, 1);
  const int nh = std::max(Qy - gy, 1);
  switch (Kind) {
    case TDragKind::CreateSelection:
      // Both the anchor and the mouse pixel are included, hence the + 1. For example, anchor (5,
      // 5) and Q (2, 9) give (2, 5, 4, 5).
      return {std::min(Qx, Anchor.x()), std::min(Qy, Anchor.y()), std::abs(Qx - Anchor.x()) + 1,
              std::abs(Qy - Anchor.y()) + 1};
    case TDragKind::TopLeft: return {nl, nt, Sel.Width + Sel.Left - nl, Sel.Height + Sel.Top - nt};
    case TDragKind::Top: return {Sel.Left, nt, Sel.Width, Sel.Height + Sel.Top - nt};
    case TDragKind::TopRight: return {Sel.Left, nt, nw, Sel.Height + Sel.Top - nt};
    case TDragKind::Left: return {nl, Sel.Top, Sel.Width + Sel.Left - nl, Sel.Height};
    case TDragKind::Right: return {Sel.Left, Sel.Top, nw, Sel.Height};
    case TDragKind::BottomLeft: return {nl, Sel.Top, Sel.Width + Sel.Left - nl, nh};
    case TDragKind::Bottom: return {Sel.Left, Sel.Top, Sel.Width, nh};
    case TDragKind::BottomRight: return {Sel.Left, Sel.Top, nw, nh};
    case TDragKind::MoveSelection:
      // At least one column and one row stay on the image.
      return {std::min(std::max(Qx - gx, 1 - Sel.Width), ImageWidth - 1),
              std::min(std::max(Qy - gy, 1 - Sel.Height), ImageHeight - 1), Sel.Width, Sel.Height};
    default: return Sel;
  }
}

TDragKind PressKind(const TPressInput& In) {
  const bool SelectionMode =
      In.Mode == amMoveResizeCreateSelection || In.Mode == amMoveSelection || In.Mode == amMoveSelectionMoveImage;
  // 1. Inside the selection: move it.
  if (SelectionMode && In.Selection && In.SelPicBox.Contains(In.P)) return TDragKind::MoveSelection;
  // 2. A scrollable view: move the image.
  if ((In.Mode == amMoveImage || In.Mode == amMoveSelectionMoveImage) && In.Scrollable) return TDragKind::MoveImage;
  if (In.Mode == amMoveResizeCreateSelection) {
    // 3. On a handle: resize.
    if (In.Selection) {
      // The handles lie outside SelPicBox, so the test above cannot hide them.
      const TDragKind Handle = HandleAt(In.SelPicBox, In.P);
      if (Handle != TDragKind::None) return Handle;
    }
    // 4. Anywhere else: create a new selection.
    return TDragKind::CreateSelection;
  }
  // 5. Nothing.
  return TDragKind::None;
}

int PatternIndex(int Phase, int Left, int Top) {
  // The widening keeps the sum from overflowing int. C++'s % keeps the sign, so -3 stays -3 here
  // and becomes 5 on the next line.
  const int r = static_cast<int>((static_cast<long long>(Phase) + Left + Top) % 8);
  return r < 0 ? r + 8 : r;
}

QImage SelectionPattern(int Pattern, QColor Color1, QColor Color2) {
  QImage Image(8, 8, QImage::Format_RGB32);
  const QRgb C1 = Color1.rgb(), C2 = Color2.rgb();
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) Image.setPixel(x, y, ((x + y + 8 - Pattern) % 8 + 8) % 8 < 4 ? C1 : C2);
  return Image;
}

std::array<TPGRect, 4> SelectionBands(const TPGRect& S, int E) {
  const int L = S.Left, T = S.Top, Rt = S.Right, B = S.Bottom;
  // Adjacent bands overlap in the E x E corner squares, so each corner is covered twice.
  return {{
      {L - E, T - E, L, B + E},       // left
      {L - E, T - E, Rt + E, T},      // top
      {Rt, T - E, Rt + E, B + E},     // right
      {L - E, B, Rt + E, B + E},      // bottom
  }};
}

TViewerCursor PicBoxCursor(const TCursorInput& In) {
  TViewerCursor C = TViewerCursor::Own;
  // The assignments below run in order, each overriding the last, so the handle cursors take
  // priority over all the others.
  if ((In.Mode == amMoveImage || In.Mode == amMoveSelectionMoveImage) && In.Scrollable)
    C = In.DraggingImage ? TViewerCursor::ClosedHand : TViewerCursor::OpenHand;
  if (In.Mode == amMoveResizeCreateSelection) C = TViewerCursor::CrossHair;
  const bool SelectionMode =
      In.Mode == amMoveResizeCreateSelection || In.Mode == amMoveSelection || In.Mode == amMoveSelectionMoveImage;
  // This also applies in the modes without handles, where it replaces the hand cursor inside the
  // selection.
  if (SelectionMode && In.Selection && In.SelPicBox.Contains(In.P)) C = TViewerCursor::MoveArrow;
  if (In.Mode == amMoveResizeCreateSelection && In.Selection) {
    // Only amMoveResizeCreateSelection has handles, matching PressKind, which only resizes in that
    // mode.
    switch (HandleAt(In.SelPicBox, In.P)) {
      case TDragKind::Top:
      case TDragKind::Bottom: C = TViewerCursor::SizeNS; break;
      case TDragKind::Left:
      case TDragKind::Right: C = TViewerCursor::SizeWE; break;
      case TDragKind::TopLeft:
      case TDragKind::BottomRight: C = TViewerCursor::SizeNWSE; break;
      case TDragKind::TopRight:
      case TDragKind::BottomLeft: C = TViewerCursor::SizeNESW; break;
      default: break;
    }
  }
  return C;
}

QPoint AutoScrollPosition(QPoint Pos, QSize Client, QPoint ScrollPos, QSize Range) {
  int H = ScrollPos.x(), V = ScrollPos.y();
  // When the client is larger than the range, the maximum is negative, so the forward steps below
  // never fire.
  const int MaxH = Range.width() - Client.width(), MaxV = Range.height() - Client.height();
  // Negative coordinates mean the cursor left on that side. The max stops at 0, so a position of 3
  // becomes 0, not -2.
  if (Pos.x() < 0 && H > 0) H = std::max(H - 5, 0);
  if (Pos.y() < 0 && V > 0) V = std::max(V - 5, 0);
  // Client width is the first coordinate past the right edge, so the step starts as soon as the
  // cursor is outside.
  if (Pos.x() >= Client.width() && H < MaxH) H = std::min(H + 5, MaxH);
  if (Pos.y() >= Client.height() && V < MaxV) V = std::min(V + 5, MaxV);
  return {H, V};
}

}  // namespace pg
