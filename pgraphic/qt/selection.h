#pragma once
// The selection and mouse rules of the image viewer as pure functions: the
// eight handle areas and their hit test, the drag rules of the mouse-down and mouse-move
// handlers, the frame pattern and the invalidation bands, the cursor rule of the picture
// box and the auto-scroll step. The viewer's selection tool (selection_tool.h) keeps the
// state (drag kind, start, grab offset, anchor, phase, timers) and asks these what to do.
//
// Rectangles here are TPGRect, with an exclusive right and bottom edge as the selection's
// arithmetic uses them; ToQRect converts to a QRect covering the same pixels (QRect's
// right() and bottom() are inclusive, one less).

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <array>

namespace pg {

enum TActionMode { amMoveImage, amMoveResizeCreateSelection, amMoveSelection, amMoveSelectionMoveImage, amNone };

// The eight handles are in the order they are hit-tested: top-left, top, top-right, left, right,
// bottom-left, bottom, bottom-right.
enum class TDragKind {
  None,
  MoveImage,
  MoveSelection,
  CreateSelection,
  TopLeft,
  Top,
  TopRight,
  Left,
  Right,
  BottomLeft,
  Bottom,
  BottomRight
};

constexpr bool IsHandle(TDragKind Kind) { return Kind >= TDragKind::TopLeft; }

// The selection in image coordinates (SelectionLeft, -Top, -Width, -Height).
struct TSelectionBounds {
  int Left = 0, Top = 0, Width = 1, Height = 1;
  bool operator==(const TSelectionBounds&) const = default;
};

// A rectangle with exclusive right and bottom.
struct TPGRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  // Half-open: left and top inclusive, right and bottom exclusive.
  bool Contains(int X, int Y) const { return X >= Left && X < Right && Y >= Top && Y < Bottom; }
  bool Contains(QPoint P) const { return Contains(P.x(), P.y()); }
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  // The same pixels as a QRect: (Left, Top, Right - Left, Bottom - Top).
  QRect ToQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
  static TPGRect FromQRect(const QRect& R) { return {R.x(), R.y(), R.x() + R.width(), R.y() + R.height()}; }
  bool operator==(const TPGRect&) const = default;
};

// --- handles -------------------------------------------------------------------------

// The eight 5x5 handles of the selection S (picture box coordinates), outside it, in the
// order TL, T, TR, L, R, BL, B, BR; they are drawn as frames and are the hit areas.
// With mx = (L+Rt) div 2 and my = (T+B) div 2, e.g. the left handle is
// (L-8, my-2)-(L-3, my+3): x from L-8 to L-4, y from my-2 to my+2.
std::array<TPGRect, 8> HandleRects(const TPGRect& S);
// The handle whose area contains P (first hit in the order above), else None.
TDragKind HandleAt(const TPGRect& S, QPoint P);

// --- dragging ------------------------------------------------------------------------

// The grab offset (image coordinates) stored at the mouse down that starts a drag of
// Kind at image point Q: for MoveSelection Q - (Left, Top), for the handles the table of
// resize rule of each handle; (0, 0) for every other kind.
QPoint GrabOffset(TDragKind Kind, QPoint Q, const TSelectionBounds& Sel);

// The new selection when the mouse is at image point Q during a drag of Kind (the mouse
// move table). Grab is the grab offset, Anchor the anchor of a selection being created,
// Sel the current selection. A moved selection keeps at least one pixel column and row
// on the image; created and resized ones are not clamped to the image. For None and
// MoveImage Sel comes back unchanged.
TSelectionBounds DragSelection(TDragKind Kind, QPoint Q, QPoint Grab, QPoint Anchor, const TSelectionBounds& Sel,
                               int ImageWidth, int ImageHeight);

// Whether the view counts as scrollable: the client is narrower than the picture box
// with the horizontal bar visible, or lower than it with the vertical bar visible.
constexpr bool IsScrollable(QSize Client, QSize PicBox, bool HBarVisible, bool VBarVisible) {
  return (HBarVisible && Client.width() < PicBox.width()) || (VBarVisible && Client.height() < PicBox.height());
}

// What a left-button press starts: moving the selection, the image, a handle, or
// creating a selection, tried in this order. SelPicBox is the selection in
// picture box coordinates, P the press in picture box coordinates. Other buttons never
// start a drag: the caller does not ask for them.
struct TPressInput {
  TActionMode Mode = amMoveImage;
  bool Selection = false;
  bool Scrollable = false;
  TPGRect SelPicBox;
  QPoint P;
};
TDragKind PressKind(const TPressInput& In);

// --- drawing and invalidation ----------------------------------------------------------

// The frame pattern index: (Phase + Left + Top) mod 8, non-negative also for negative
// coordinates.
int PatternIndex(int Phase, int Left, int Top);

// Pattern p (0..7): an 8x8 image whose pixel (x, y) is Color1 when (x + y + 8 - p) mod 8
// < 4, else Color2: diagonal stripes four pixels wide, moving one pixel per phase.
QImage SelectionPattern(int Pattern, QColor Color1, QColor Color2);

// The one-pixel frame just outside the selected pixels: (L-1, T-1, Rt+1, B+1).
constexpr TPGRect SelectionFrame(const TPGRect& S) { return {S.Left - 1, S.Top - 1, S.Right + 1, S.Bottom + 1}; }

// The four bands of width E just outside S (left, top, right, bottom), each extended by E
// at both ends, so that together they cover the frame and (E = 8) the handles:
// left (L-E, T-E, L, B+E), top (L-E, T-E, Rt+E, T), right (Rt, T-E, Rt+E, B+E),
// bottom (L-E, B, Rt+E, B+E).
std::array<TPGRect, 4> SelectionBands(const TPGRect& S, int E);

// The band width of SetSelectionBounds: 8 with handles (amMoveResizeCreateSelection), else 1.
constexpr int SelectionBandWidth(TActionMode Mode) { return Mode == amMoveResizeCreateSelection ? 8 : 1; }

// --- cursor ----------------------------------------------------------------------------

enum class TViewerCursor { Own, OpenHand, ClosedHand, CrossHair, MoveArrow, SizeNS, SizeWE, SizeNWSE, SizeNESW };

// The cursor rule over the picture box, later rules overriding earlier ones:
// hands when the image can be dragged, the cross-hair for creating, the move arrow inside
// the selection, the sizing cursors over the handles. Own: the picture box's own cursor.
struct TCursorInput {
  TActionMode Mode = amMoveImage;
  bool Selection = false;
  bool Scrollable = false;
  bool DraggingImage = false;  // the drag kind is MoveImage
  TPGRect SelPicBox;
  QPoint P;
};
TViewerCursor PicBoxCursor(const TCursorInput& In);

// --- auto-scroll -------------------------------------------------------------------------

// One auto-scroll step (every 50 ms of a selection drag): the new scroll positions for the
// cursor at Pos (viewer client coordinates). ScrollPos holds the current positions, Range
// the scrolled extent (the picture box size, so the largest position is Range - Client).
// Each position moves by 5 toward the side the cursor has left, when it can still move
// that way; the result is clamped to 0 .. Range - Client as the scroll bar clamps it.
QPoint AutoScrollPosition(QPoint Pos, QSize Client, QPoint ScrollPos, QSize Range);

}  // namespace pg
