/*
 * Draws the tabs of a west or east tab bar with horizontal, left-aligned captions. For a vertical
 * tab, sizeFromContents swaps the tab's size to horizontal proportions and widens it to fit the
 * caption. subElementRect and drawControl lay out and paint the caption as if the tab sat on a
 * north bar. All other elements and shapes go to the base style unchanged, and IsVertical decides
 * which path each call takes.
 */
#include "app/gui/options/left_tab_style.h"

#include <QPainter>
#include <QStyleOptionTab>
#include <QTabBar>

#include <algorithm>

namespace kv {

QSize TKVLeftTabStyle::sizeFromContents(ContentsType Type, const QStyleOption* Option, const QSize& Size,
                                        const QWidget* Widget) const {
  QSize Result = QProxyStyle::sizeFromContents(Type, Option, Size, Widget);
  if (Type == CT_TabBarTab && IsVertical(Option)) {
    const auto* Tab = qstyleoption_cast<const QStyleOptionTab*>(Option);
    // The base style sizes a vertical tab with its caption running along the height, so
    // transposing makes the width the caption's direction; a 30 by 120 tab becomes 120 by 30.
    Result.transpose();
    // The caption's advance, plus the tab's horizontal padding, plus the indent used when drawing,
    // so the indented caption is not clipped.
    const int Needed = Tab->fontMetrics.horizontalAdvance(Tab->text) +
                       pixelMetric(PM_TabBarTabHSpace, Option, Widget) + LabelIndent;
    Result.setWidth(std::max(Result.width(), Needed));
  }
  return Result;
}

QRect TKVLeftTabStyle::subElementRect(SubElement Element, const QStyleOption* Option, const QWidget* Widget) const {
  if (Element == SE_TabBarTabText && IsVertical(Option)) {
    // A copy given a north shape makes the base style compute the text rectangle unrotated.
    QStyleOptionTab Horizontal(*qstyleoption_cast<const QStyleOptionTab*>(Option));
    Horizontal.shape = QTabBar::RoundedNorth;
    return QProxyStyle::subElementRect(Element, &Horizontal, Widget);
  }
  return QProxyStyle::subElementRect(Element, Option, Widget);
}

void TKVLeftTabStyle::drawControl(ControlElement Element, const QStyleOption* Option, QPainter* Painter,
                                  const QWidget* Widget) const {
  if (Element == CE_TabBarTabLabel && IsVertical(Option)) {
    QStyleOptionTab Horizontal(*qstyleoption_cast<const QStyleOptionTab*>(Option));
    Horizontal.shape = QTabBar::RoundedNorth;
    // The copy's shape is already north, so this call takes the base path above; the rectangle's
    // left edge is then moved in by LabelIndent.
    const QRect TextRect = subElementRect(SE_TabBarTabText, &Horizontal, Widget).adjusted(LabelIndent, 0, 0, 0);
    drawItemText(Painter, TextRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, Horizontal.palette,
                 (Horizontal.state & State_Enabled) != 0, Horizontal.text, QPalette::WindowText);
    // Returning here keeps the base style from painting the label a second time.
    return;
  }
  QProxyStyle::drawControl(Element, Option, Painter, Widget);
}

bool TKVLeftTabStyle::IsVertical(const QStyleOption* Option) {
  const auto* Tab = qstyleoption_cast<const QStyleOptionTab*>(Option);
  if (!Tab) return false;
  switch (Tab->shape) {
    case QTabBar::RoundedWest:
    case QTabBar::RoundedEast:
    case QTabBar::TriangularWest:
    case QTabBar::TriangularEast: return true;
    default: return false;
  }
}

}  // namespace kv
