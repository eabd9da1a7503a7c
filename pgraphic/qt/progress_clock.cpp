/*
 * Lays out and draws the progress clocks of a picture box. ClockPositions picks top-left corners
 * from the box's size. ClockHands turns a stage and a percentage into hand angles and end points.
 * DrawProgressClocks paints a face and both hands at each position.
 */
#include "pgraphic/qt/progress_clock.h"

#include <QPen>

#include <cmath>
#include <numbers>

namespace pg {

namespace {

constexpr int ClockSize = 15;   // pixels of the face, outline included
constexpr int HourLength = 6;
constexpr int MinuteLength = 7;

// Angle 0 points up, angles grow clockwise; halves round to even.
QPoint HandEnd(QPoint Center, double Angle, int Length) {
  // Screen y grows downward, so y subtracts the cosine: angle 0 gives (cx, cy - Length), straight
  // up.
  return {Center.x() + static_cast<int>(std::nearbyint(std::sin(Angle) * Length)),
          Center.y() - static_cast<int>(std::nearbyint(std::cos(Angle) * Length))};
}

}  // namespace

TClockHands ClockHands(QPoint TopLeft, int Step, int Percent) {
  const double Minute = Percent * std::numbers::pi * 0.02;
  // Each earlier stage adds a twelfth of a turn, plus a twelfth of the minute angle. For example,
  // Step 2 at 50% gives Minute = pi (pointing down) and Hour = 3pi/12, a quarter of the way past
  // the top.
  const double Hour = ((Step - 1) * 2 * std::numbers::pi + Minute) / 12;
  // The centre is TopLeft + (7, 7), the middle pixel of the 15-pixel square.
  const QPoint Center = TopLeft + QPoint(ClockSize / 2, ClockSize / 2);
  return {Center, HandEnd(Center, Hour, HourLength), HandEnd(Center, Minute, MinuteLength)};
}

std::vector<QPoint> ClockPositions(const QRect& PicBox, bool FiveClocks) {
  // Right and bottom here lie just outside the box.
  const int Left = PicBox.left(), Top = PicBox.top(), Width = PicBox.width(), Height = PicBox.height();
  const int Right = Left + Width, Bottom = Top + Height;
  std::vector<QPoint> Positions;
  // Subtracting 7 centres the 15-pixel clock: a box from 0 that is 100 wide gives x = 43, with the
  // clock's centre at 50.
  if (Width > 20 && Height > 20) Positions.emplace_back(Left + Width / 2 - 7, Top + Height / 2 - 7);
  if (FiveClocks && Width >= 101 && Height >= 101) {
    Positions.emplace_back(Left + 5, Top + 5);
    // Right is exclusive, so a clock at Right - 20 ends at Right - 6 and leaves the same 5-pixel
    // gap as the left clocks.
    Positions.emplace_back(Right - 20, Top + 5);
    Positions.emplace_back(Left + 5, Bottom - 20);
    Positions.emplace_back(Right - 20, Bottom - 20);
  }
  return Positions;
}

void DrawProgressClocks(QPainter& Painter, const QRect& PicBox, int Step, int Percent, bool FiveClocks,
                        QColor LineColor, QColor BackColor) {
  // Saving the state keeps the pen, brush and antialiasing changes from reaching the caller's
  // later painting, which restore() ends.
  Painter.save();
  Painter.setRenderHint(QPainter::Antialiasing, false);
  QPen Pen(LineColor);
  Pen.setWidth(1);
  Painter.setPen(Pen);
  Painter.setBrush(BackColor);
  for (const QPoint& P : ClockPositions(PicBox, FiveClocks)) {
    // A one-pixel outline of a QRect covers one pixel more than the rectangle's width.
    Painter.drawEllipse(QRect(P, QSize(ClockSize - 1, ClockSize - 1)));
    const TClockHands Hands = ClockHands(P, Step, Percent);
    Painter.drawLine(Hands.Center, Hands.HourEnd);
    Painter.drawLine(Hands.Center, Hands.MinuteEnd);
  }
  Painter.restore();
}

}  // namespace pg
