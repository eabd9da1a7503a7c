#pragma once
// What the display copies of the viewer and of the dialog previews share: the screen's
// colour depth they are made for, and the palette an 8-bit copy takes.

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "pgraphic/palettes.h"

namespace pg {

// Entries of an optimized palette for an 8-bit screen, including the 16 system colours.
inline constexpr int DisplayOptimizedPaletteCount = 252;

// Bits per pixel of the screen Widget shows on (the primary screen without one).
inline int ScreenDepth(const QWidget* Widget = nullptr) {
  const QScreen* Screen = Widget && Widget->screen() ? Widget->screen() : QGuiApplication::primaryScreen();
  return Screen ? Screen->depth() : 24;
}

// Whether Ident names a fixed palette that can be loaded; the others (none, true colour,
// unknown, source, optimized) leave the optimized palette to choose.
inline bool LoadablePalette(TPaletteIdent Ident) { return !StandardPalette(Ident).empty(); }

}  // namespace pg
