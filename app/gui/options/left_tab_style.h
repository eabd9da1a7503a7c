#pragma once
// Ten pages do not fit in one row of tabs at a dialog's width, and a scrolling row hides
// most of them. The tabs stand in a column on the left instead, with their captions
// written horizontally and left-aligned, so every caption stays readable at once.

#include <QProxyStyle>

namespace kv {

class TKVLeftTabStyle : public QProxyStyle {
public:
  QSize sizeFromContents(ContentsType Type, const QStyleOption* Option, const QSize& Size,
                         const QWidget* Widget) const override;
  QRect subElementRect(SubElement Element, const QStyleOption* Option, const QWidget* Widget) const override;
  void drawControl(ControlElement Element, const QStyleOption* Option, QPainter* Painter,
                   const QWidget* Widget) const override;

private:
  // Left-aligned captions sit a little away from the tab's edge.
  static constexpr int LabelIndent = 4;
  static bool IsVertical(const QStyleOption* Option);
};

}  // namespace kv
