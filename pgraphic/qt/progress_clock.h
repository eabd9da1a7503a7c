#pragma once
// The small clocks an empty picture box shows while its paint image is produced: the
// minute hand turns once per stage, the hour hand a twelfth of a turn per stage.

#include <QColor>
#include <QPainter>
#include <QPoint>
#include <QRect>

#include <vector>

namespace pg {

// The end points of both hands of the clock whose bounding square (15 x 15 pixels)
// starts at TopLeft. Step is the 1-based stage, Percent its progress 0..100.
struct TClockHands {
  QPoint Center, HourEnd, MinuteEnd;
};
TClockHands ClockHands(QPoint TopLeft, int Step, int Percent);

// Top-left corners of the clocks for a picture box: one in the centre when the box is
// wider and higher than 20 pixels; with FiveClocks four more near the corners when it
// is at least 101 pixels wide and high.
std::vector<QPoint> ClockPositions(const QRect& PicBox, bool FiveClocks);

// Draws the clocks: outline and hands in LineColor, face in BackColor.
void DrawProgressClocks(QPainter& Painter, const QRect& PicBox, int Step, int Percent, bool FiveClocks,
                        QColor LineColor, QColor BackColor);

}  // namespace pg
