#pragma once
// The arithmetic of the image viewer as pure functions, free of widgets: the
// twelve stretch rules with the centring offset, the centring scroll positions, the
// coordinate mapping between picture box and image, the auto size, the tile plan of a
// paint and the mirrored copies used for tiling. TPGImage calls these and only moves
// widgets; the tests check them by table without a window.
//
// Rectangles. Layout rectangles (Left, Top, Right, Bottom) have an exclusive right
// and bottom edge. QRect's right() and bottom() are inclusive (right() == x() + width()
// - 1), so this file never uses them: a QRect here is always read and built through
// x(), y(), width() and height(), and "the right edge" means x() + width().

#include <QRect>
#include <QSize>

#include <memory>
#include <vector>

#include "pgraphic/pixel_graphic.h"

namespace pg {

enum TStretch {
  sNeverKAR,
  sAlways,
  sAlwaysKAR,
  sShrink,
  sShrinkKAR,
  sEnlarge,
  sEnlargeKAR,
  sAlwaysLongerEdgeKAR,
  sShrinkLongerEdgeKAR,
  sEnlargeShrinkLongerEdgeKAR,
  sEnlargeLongerEdgeKAR,
  sZoomKAR
};

enum TTiling { tNone, tRepeat, tMirrorHorizontal, tMirrorVertical, tMirror };

// The per-side frame width of the viewer: 0 without a single border, 2 for a single
// border with the 3-D look, else 1.
constexpr int BorderWidth(bool BorderSingle, bool Ctl3D) { return !BorderSingle ? 0 : Ctl3D ? 2 : 1; }

// --- Rearrange: size, scale and offset ------------------------------------------------

struct TLayoutInput {
  int ImageWidth = 0, ImageHeight = 0;        // 0, 0 without an image
  int AreaWidth = 0, AreaHeight = 0;          // W, H: viewer size minus twice the border
  int HScrollBarHeight = 0, VScrollBarWidth = 0;
  TStretch Stretch = sNeverKAR;
  long double ZoomFactor = 1.0L;
  bool Center = false;
};

struct TLayout {
  int PicBoxWidth = 0, PicBoxHeight = 0;      // PW, PH
  int X0 = 0, Y0 = 0;                         // offset of the picture box (centring)
  long double Scale = 1.0L;                   // S; -1 for a non-uniform scale
  // The scroll bars the centring pass counted (only with Center): the bars whose
  // position a layout sets to the centring position.
  bool HBarCounted = false, VBarCounted = false;
  bool operator==(const TLayout&) const = default;
};

// The picture box size, its offset and the effective scale for one layout. The stretch
// rules apply only when the image size and W, H are all positive (else the image size
// at scale 1 stands, for sZoomKAR too). Round is half-to-even, Trunc toward zero, both
// on extended precision.
TLayout ComputeLayout(const TLayoutInput& In);

// Scroll position that centres a picture box of PicBoxSize in a client of ClientSize:
// (PicBoxSize - ClientSize) div 2, truncating toward zero. Not clamped: the scroll bar
// clamps what it is given.
constexpr int CenteringScrollPosition(int PicBoxSize, int ClientSize) { return (PicBoxSize - ClientSize) / 2; }

// --- coordinate mapping --------------------------------------------------------------

// Picture box coordinate of an image coordinate: ImageCoord * PicBoxSize div ImageSize,
// 0 when ImageSize is not positive. Integer arithmetic (64 bits inside, so large images
// do not overflow), truncating toward zero also for negative coordinates (points left
// of or above the picture box).
int PicBoxFromImage(int ImageCoord, int ImageSize, int PicBoxSize);
// Image coordinate of a picture box coordinate: PicBoxCoord * ImageSize div PicBoxSize,
// 0 when PicBoxSize is not positive.
int ImageFromPicBox(int PicBoxCoord, int ImageSize, int PicBoxSize);

// --- auto size ------------------------------------------------------------------

struct TAutoSizeInput {
  int ImageWidth = 0, ImageHeight = 0, Border = 0;
  int MinWidth = 0, MaxWidth = 2147483647, MinHeight = 0, MaxHeight = 2147483647;
  int HScrollBarHeight = 0, VScrollBarWidth = 0;
};

// The viewer's outer size for its image: image size plus the border on each side, plus a
// scroll bar across a side that the other side's maximum cuts (two passes, each bar at
// most once), then limited to the maximum and raised to the minimum.
QSize ComputeAutoSize(const TAutoSizeInput& In);

// --- paint: margins, tiles and flips -------------------------------------------------

// The bands of Client outside the picture box rectangle R (above, below,
// left, right, in this order), each spanning the full client width or height, only the
// non-empty ones. They are filled with the viewer's colour when nothing is tiled.
std::vector<QRect> MarginBands(const QRect& R, const QRect& Client);

struct TTile {
  QRect Rect;                  // R shifted by (Column * width, Row * height), never flipped
  int Column = 0, Row = 0;     // tile position (negative left of and above R)
  bool FlipHorizontal = false, FlipVertical = false;
};

struct TTilePlan {
  std::vector<TTile> Tiles;    // the visible tiles, row by row, top to bottom, left to right
  // Counts of the visible tiles per flipped kind (a tile flipped both ways counts in
  // Both only); a kind used by more than two tiles is drawn from a mirrored copy.
  int HorizontalOnly = 0, VerticalOnly = 0, Both = 0;
};

// Whether a flip kind used by Count visible tiles is drawn from a mirrored copy of the
// image (more than two tiles) rather than by a flipped draw.
constexpr bool UsesMirroredCopy(int Count) { return Count > 2; }

// The tiles of a paint and their flips. R is the picture box rectangle, Client the client rectangle,
// Clip the rectangle being painted. Without tiling only R itself is a candidate; with
// tiling the rows reach from -ceil(R.Top / h) (when R.Top > 0) to
// ceil((client bottom - R.Bottom) / h) (when the client bottom is below R's bottom),
// the columns likewise with w. A tile is visible when it meets Clip with edges
// inclusive: it is kept even when it only touches Clip's exclusive right or bottom edge
// (tile.Left <= clip.Right && tile.Right >= clip.Left, exclusive edges, likewise
// vertically). An empty R (zero width or height) plans no tiles.
TTilePlan PlanTiles(const QRect& R, const QRect& Client, const QRect& Clip, TTiling Tiling, bool FlipHorizontal,
                    bool FlipVertical);

// A copy of Source mirrored horizontally and/or vertically: same size, depth and palette
// (and so the same palette identity), pixels copied mirrored row by row at every depth;
// sub-byte rows (1 and 4 bits, any width) are reversed whole, with the row padding left
// zero. An empty Source gives an empty copy.
std::unique_ptr<TPixelGraphic> MirroredCopy(const TPixelGraphic& Source, bool Horizontal, bool Vertical);

}  // namespace pg
