#pragma once
// The advice the window gives before saving a result in a format that does not suit
// its colours.

#include <QString>

#include "pgraphic/palettes.h"

namespace kv {

// The question for a result of BitCountNum (0..3) and palette Ident saved with the
// extension Ext (lower case, no dot), in the program's language; empty when the format
// suits the result. Line breaks are carriage returns and "&&" stands for one ampersand.
QString FormatAdvice(const QString& Ext, int BitCountNum, pg::TPaletteIdent Ident);

// A text as a message box shows it: carriage returns become line breaks, "&&" one "&".
QString BoxText(QString Text);

}  // namespace kv
