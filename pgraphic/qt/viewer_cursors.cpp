#include "pgraphic/qt/viewer_cursors.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace pg {

namespace {

constexpr int CursorSize = 32;

// The drawings: '#' black, '.' white, anything else transparent; rows not listed and
// columns beyond a row's end are transparent. Every black pixel gets a white outline of
// one pixel (its eight neighbours) wherever the drawing leaves them transparent.
struct TCursorArt {
  std::array<std::string_view, CursorSize> Rows;
  int HotX, HotY;
};

// Four fingers apart and the thumb out to the left; the hot spot in the middle finger's base.
constexpr TCursorArt OpenHandArt{{
    "",
    "               ##",
    "              #..#  ##",
    "          ##  #..# #..#",
    "         #..# #..# #..#",
    "         #..# #..# #..#  ##",
    "         #..# #..# #..# #..#",
    "         #..# #..# #..# #..#",
    "  ##     #..# #..# #..# #..#",
    " #..#    #..# #..# #..# #..#",
    " #...#   #..# #..# #..# #..#",
    "  #...#  #..# #..# #..# #..#",
    "  #....# #..###..###..###..#",
    "   #....#..................#",
    "   #.......................#",
    "   #.......................#",
    "    #......................#",
    "    #......................#",
    "     #....................#",
    "      #...................#",
    "       #.................#",
    "        #...............#",
    "         #..............#",
    "         #..............#",
    "         #..............#",
    "         ################",
}, 16, 12};

// The same hand closed into a fist: four knuckles with the lines of the bent fingers,
// the thumb folded at the left, the same wrist.
constexpr TCursorArt ClosedHandArt{{
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "          ### ### ### ###",
    "         #...#...#...#...#",
    "         #...#...#...#...#",
    "      ###....#...#...#...#",
    "     #...#...............#",
    "     #...#...............#",
    "     #...................#",
    "     #...................#",
    "      #..................#",
    "      #.................#",
    "       #................#",
    "        #...............#",
    "         #..............#",
    "         #..............#",
    "         #..............#",
    "         ################",
}, 16, 12};

// Three dashes of two pixels on each arm, the centre left free.
constexpr TCursorArt CrossHairArt{{
    "",
    "",
    "",
    "",
    "               #",
    "               #",
    "",
    "               #",
    "               #",
    "",
    "               #",
    "               #",
    "",
    "",
    "",
    "    ## ## ##       ## ## ##",
    "",
    "",
    "",
    "               #",
    "               #",
    "",
    "               #",
    "               #",
    "",
    "               #",
    "               #",
}, 15, 15};

// Shafts three pixels wide, heads nine wide, the tips 13 pixels from the centre.
constexpr TCursorArt MoveArrowArt{{
    "",
    "",
    "                #",
    "               ###",
    "              #####",
    "             #######",
    "            #########",
    "               ###",
    "               ###",
    "               ###",
    "               ###",
    "       #       ###       #",
    "      ##       ###       ##",
    "     ###       ###       ###",
    "    #########################",
    "   ###########################",
    "    #########################",
    "     ###       ###       ###",
    "      ##       ###       ##",
    "       #       ###       #",
    "               ###",
    "               ###",
    "               ###",
    "               ###",
    "            #########",
    "             #######",
    "              #####",
    "               ###",
    "                #",
}, 16, 15};

const TCursorArt& ArtOf(TPGCursorKind Kind) {
  switch (Kind) {
    case TPGCursorKind::OpenHand: return OpenHandArt;
    case TPGCursorKind::ClosedHand: return ClosedHandArt;
    case TPGCursorKind::CrossHair: return CrossHairArt;
    case TPGCursorKind::MoveArrow: break;
  }
  return MoveArrowArt;
}

char ArtAt(const TCursorArt& Art, int X, int Y) {
  if (X < 0 || Y < 0 || X >= CursorSize || Y >= CursorSize) return ' ';
  const std::string_view Row = Art.Rows[static_cast<std::size_t>(Y)];
  return static_cast<std::size_t>(X) < Row.size() ? Row[static_cast<std::size_t>(X)] : ' ';
}

constexpr int NumCursors = 4;
std::array<QCursor*, NumCursors> Cursors{};

void FreeCursors() {
  for (QCursor*& C : Cursors) {
    delete C;
    C = nullptr;
  }
}

}  // namespace

TPGCursorMasks PGCursorMasks(TPGCursorKind Kind) {
  const TCursorArt& Art = ArtOf(Kind);
  // 32 rows of 4 bytes, least significant bit first (QImage::Format_MonoLSB).
  std::array<std::uint8_t, CursorSize * CursorSize / 8> Black{}, Mask{};
  for (int y = 0; y < CursorSize; ++y)
    for (int x = 0; x < CursorSize; ++x) {
      const char C = ArtAt(Art, x, y);
      bool Opaque = C == '#' || C == '.';
      for (int dy = -1; dy <= 1 && !Opaque; ++dy)
        for (int dx = -1; dx <= 1 && !Opaque; ++dx) Opaque = ArtAt(Art, x + dx, y + dy) == '#';
      const std::size_t Byte = static_cast<std::size_t>(y * CursorSize + x) / 8;
      const auto Bit = static_cast<std::uint8_t>(1u << (x & 7));
      if (C == '#') Black[Byte] |= Bit;
      if (Opaque) Mask[Byte] |= Bit;
    }
  const QSize Size(CursorSize, CursorSize);
  return {QBitmap::fromData(Size, Black.data(), QImage::Format_MonoLSB),
          QBitmap::fromData(Size, Mask.data(), QImage::Format_MonoLSB), QPoint(Art.HotX, Art.HotY)};
}

const QCursor& PGCursor(TPGCursorKind Kind) {
  Q_ASSERT(qGuiApp);
  QCursor*& C = Cursors[static_cast<std::size_t>(Kind)];
  if (!C) {
    // The first cursor built for this application registers the clean-up; the post
    // routines run (and are forgotten) when the application is destroyed.
    if (std::all_of(Cursors.begin(), Cursors.end(), [](const QCursor* P) { return !P; })) qAddPostRoutine(FreeCursors);
    const TPGCursorMasks M = PGCursorMasks(Kind);
    C = new QCursor(M.Bitmap, M.Mask, M.HotSpot.x(), M.HotSpot.y());
  }
  return *C;
}

QCursor ViewerCursorShape(TViewerCursor Cursor) {
  switch (Cursor) {
    case TViewerCursor::Own: return QCursor(Qt::ArrowCursor);
    case TViewerCursor::OpenHand: return PGCursor(TPGCursorKind::OpenHand);
    case TViewerCursor::ClosedHand: return PGCursor(TPGCursorKind::ClosedHand);
    case TViewerCursor::CrossHair: return PGCursor(TPGCursorKind::CrossHair);
    case TViewerCursor::MoveArrow: return PGCursor(TPGCursorKind::MoveArrow);
    case TViewerCursor::SizeNS: return QCursor(Qt::SizeVerCursor);
    case TViewerCursor::SizeWE: return QCursor(Qt::SizeHorCursor);
    case TViewerCursor::SizeNWSE: return QCursor(Qt::SizeFDiagCursor);
    case TViewerCursor::SizeNESW: return QCursor(Qt::SizeBDiagCursor);
  }
  return QCursor(Qt::ArrowCursor);
}

}  // namespace pg
