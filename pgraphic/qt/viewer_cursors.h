#pragma once
// The four cursors of the image viewer: an open hand, a closed grabbing hand,
// a dashed cross-hair and a four-headed move arrow, 32x32 monochrome cursors drawn by the
// library itself (black shapes with a white outline, so they show on any background).
// They are built on first use, in the GUI thread of a running QGuiApplication, and freed
// when that application is destroyed (a post routine), so that no cursor outlives it;
// a later application builds them again.

#include <QBitmap>
#include <QCursor>

#include "pgraphic/qt/selection.h"

namespace pg {

enum class TPGCursorKind { OpenHand, ClosedHand, CrossHair, MoveArrow };

// The library's cursor of Kind; the reference stays valid until the application ends.
// Hot spots: open and closed hand (16, 12), cross-hair (15, 15), move arrow (16, 15).
const QCursor& PGCursor(TPGCursorKind Kind);

// The two masks of a cursor as QCursor takes them: a 1 in Bitmap with a 1 in Mask is
// black, a 0 in Bitmap with a 1 in Mask white, a 0 in Mask transparent. Built from the
// cursor's drawing each time (for the tests and for PGCursor's first use).
struct TPGCursorMasks {
  QBitmap Bitmap, Mask;
  QPoint HotSpot;
};
TPGCursorMasks PGCursorMasks(TPGCursorKind Kind);

// The cursor to show for a result of PicBoxCursor: the library's cursors for the hands,
// the cross-hair and the move arrow, the system's sizing cursors for the handles
// (Qt::SizeVerCursor, SizeHorCursor, SizeFDiagCursor, SizeBDiagCursor) and the arrow for
// Own (the caller that has a control's own cursor uses that instead).
QCursor ViewerCursorShape(TViewerCursor Cursor);

}  // namespace pg
