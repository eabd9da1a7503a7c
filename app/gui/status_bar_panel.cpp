#include "app/gui/status_bar_panel.h"

#include <QPainter>

namespace kv {

void TKVStatusBarPanel::paintEvent(QPaintEvent* Event) {
  QLabel::paintEvent(Event);  // the sunken frame
  if (text().isEmpty()) return;
  bool Ok = false;
  const int Percent = qBound(0, text().toInt(&Ok), 100);
  if (!Ok) return;
  QPainter Painter(this);
  const QRect Inner = contentsRect().adjusted(1, 1, -1, -1);
  Painter.fillRect(Inner, palette().color(QPalette::Window));
  Painter.fillRect(QRect(Inner.topLeft(), QSize(Percent * Inner.width() / 100, Inner.height())),
                   palette().color(QPalette::Highlight));
}

}  // namespace kv
