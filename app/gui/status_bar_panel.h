#pragma once
// The status bar's progress panel: its text is a percentage, drawn as a bar.

#include <QLabel>

namespace kv {

class TKVStatusBarPanel : public QLabel {
  Q_OBJECT

public:
  explicit TKVStatusBarPanel(QWidget* Parent) : QLabel(Parent) {}

protected:
  void paintEvent(QPaintEvent* Event) override;
};

}  // namespace kv
