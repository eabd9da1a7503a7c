#pragma once
// The image viewer's mouse tool: the animated selection (its bounds, colours and
// drawing) and what the mouse does over the picture box: create, move and resize the
// selection, drag the image with the hand, auto-scroll while a selection drag runs, and
// the cursor that shows. TPGImage owns one and hands it the picture box's mouse and
// paint events; the rules themselves are the pure functions of selection.h.
//
// Points are picture-box units, selection bounds image coordinates.

#include <QBrush>
#include <QColor>
#include <QCursor>
#include <QObject>
#include <QPoint>
#include <QTimer>

#include <array>
#include <functional>

#include "pgraphic/pixel_graphic.h"
#include "pgraphic/qt/selection.h"

class QPainter;

namespace pg {

class TPGImage;

// May replace the cursor the viewer or its tool chose.
using TPGSetCursorEvent = std::function<void(TObject* Sender, QCursor& Cursor)>;

class TSelectionTool : public QObject {
  Q_OBJECT

public:
  // A child of Viewer.
  explicit TSelectionTool(TPGImage& Viewer);

  TActionMode GetActionMode() const { return FActionMode; }
  void SetActionMode(TActionMode Value);

  bool GetSelection() const { return FSelection; }
  void SetSelection(bool Value);
  QColor GetSelectionColor1() const { return FSelectionColor1; }
  void SetSelectionColor1(QColor Value);
  QColor GetSelectionColor2() const { return FSelectionColor2; }
  void SetSelectionColor2(QColor Value);
  int GetSelectionLeft() const { return FSel.Left; }
  void SetSelectionLeft(int Value) { SetSelectionBounds(Value, FSel.Top, FSel.Width, FSel.Height); }
  int GetSelectionTop() const { return FSel.Top; }
  void SetSelectionTop(int Value) { SetSelectionBounds(FSel.Left, Value, FSel.Width, FSel.Height); }
  int GetSelectionWidth() const { return FSel.Width; }
  void SetSelectionWidth(int Value) { SetSelectionBounds(FSel.Left, FSel.Top, Value, FSel.Height); }
  int GetSelectionHeight() const { return FSel.Height; }
  void SetSelectionHeight(int Value) { SetSelectionBounds(FSel.Left, FSel.Top, FSel.Width, Value); }
  void SetSelectionBounds(int Left, int Top, int Width, int Height);
  // Image coordinates, right and bottom exclusive.
  TPGRect SelectionRect() const { return {FSel.Left, FSel.Top, FSel.Left + FSel.Width, FSel.Top + FSel.Height}; }

  int AnimationPhase() const { return FPhase; }
  bool AutoScrollActive() const { return FAutoScrollTimer.isActive(); }
  TDragKind DragKind() const { return FDrag; }

  // The picture box's events, in picture-box units.
  void MousePress(Qt::MouseButton Button, QPoint P);
  void MouseMove(QPoint P);
  // Ends a drag and shows the cursor for P.
  void MouseRelease(QPoint P);
  // Draws the selection; Painter works in the picture box's widget pixels.
  void Paint(QPainter& Painter);

  // Over the picture box.
  TPGSetCursorEvent OnSetCursor;

signals:
  // The bounds or the visibility changed (by a drag too, at every step).
  void SelectionChanged();
  // A drag that creates, moves or resizes the selection has ended.
  void SelectionMade();

private:
  void SetPatternColor(QColor& Color, QColor Value);
  void DrawSelection(QPainter& Painter);
  void InvalidateSelectionBands(const TSelectionBounds& Sel);
  TPGRect SelectionPicBox(const TSelectionBounds& Sel) const;
  void AutoScroll();
  void UpdateCursor(QPoint P);
  void DragImage(QPoint P);

  TPGImage& FViewer;
  TActionMode FActionMode = amMoveImage;
  bool FSelection = false;
  QColor FSelectionColor1{255, 255, 255}, FSelectionColor2{255, 0, 0};
  TSelectionBounds FSel;
  int FPhase = 0;
  std::array<QBrush, 8> FPatterns;  // empty until first drawn
  TDragKind FDrag = TDragKind::None;
  QPoint FDragStart, FGrab, FAnchor;
  QTimer FAnimationTimer, FAutoScrollTimer;
};

}  // namespace pg
