/*
 * Decides from the extension, the result's bit-count class and its palette whether saving deserves
 * a question, and returns that question through Qt's translation; an empty string means no
 * question. QT_TRANSLATE_NOOP only marks the texts for the translation tools, and Advice
 * translates them at run time in the same context. BoxText turns the returned text into what a
 * message box shows.
 */
#include "app/gui/format_advice.h"

#include <QCoreApplication>

namespace kv {

namespace {

// The context must equal the one given to QT_TRANSLATE_NOOP below, or the lookup finds nothing and
// the English text is returned.
QString Advice(const char* Text) { return QCoreApplication::translate("kv::FormatAdvice", Text); }

}  // namespace

// Only the six extensions below are checked, all compared in lower case; any other extension gives
// an empty string.
QString FormatAdvice(const QString& Ext, int BitCountNum, pg::TPaletteIdent Ident) {
  if (Ext == "jpg" || Ext == "jpeg" || Ext == "jif") {
    // JPG suits a true-colour result or any Gray256 result, so 3 with any palette, or 2 with
    // pGray256, returns empty.
    if (BitCountNum == 3 || Ident == pg::pGray256) return {};
    return Advice(QT_TRANSLATE_NOOP("kv::FormatAdvice",
                                    "The JPG-format is specially suited to save True-Color graphics or graphics with "
                                    "256 shades of gray. You should select \"8 bit (256 colors), Gray 256\" or 24 bit "
                                    "(True Color)\" on the \"Result\"-page to achieve best quality. You should use "
                                    "another format, e.g. BMP or PNG, to save graphics with special palettes.\r\rSave "
                                    "anyway?"));
  }
  if (Ext == "ppm") {
    // PPM suits true colour alone; every palette result gets the question.
    if (BitCountNum == 3) return {};
    return Advice(QT_TRANSLATE_NOOP("kv::FormatAdvice",
                                    "The PPM-format is specially suited to save True-Color graphics. You should select "
                                    "24 bit (True Color)\" on the \"Result\"-page to achieve best quality. You should "
                                    "use another format, e.g. BMP or PNG, to save graphics with special "
                                    "palettes.\r\rSave anyway?"));
  }
  if (Ext == "pgm") {
    // PGM needs both conditions: 8 bit with another palette, and true colour too, get the
    // question.
    if (BitCountNum == 2 && Ident == pg::pGray256) return {};
    return Advice(QT_TRANSLATE_NOOP("kv::FormatAdvice",
                                    "The PGM-format is specially suited to save graphics with 256 shades of gray. You "
                                    "should select \"8 bit (256 colors), Gray 256\" on the \"Result\"-page to achieve "
                                    "best quality. You should use another format to save graphics with special "
                                    "palettes or True-Color graphics.\r\rSave anyway?"));
  }
  // This test is the reverse of the others: palette results pass, and only a true-colour one is
  // asked about.
  if (Ext == "gif") {
    // The writer would reduce a true-colour result to an optimized palette unasked.
    if (BitCountNum != 3) return {};
    return Advice(QT_TRANSLATE_NOOP("kv::FormatAdvice",
                                    "The GIF-format can hold at most 256 colors: a True-Color graphic is reduced to "
                                    "256 colors when it is saved. You should select \"8 bit (256 colors)\" on the "
                                    "\"Result\"-page to choose the palette yourself, or use another format, e.g. PNG, "
                                    "to save True-Color graphics.\r\rSave anyway?"));
  }
  if (Ext == "pbm") {
    // PBM passes only a 1-bit result with the black-and-white palette.
    if (BitCountNum == 0 && Ident == pg::pBlackWhite) return {};
    return Advice(QT_TRANSLATE_NOOP("kv::FormatAdvice",
                                    "The PBM-format is specially suited to save Black&&White graphics.\r\rSave anyway?"));
  }
  return {};
}

// For example, "Black&&White graphics.\r\rSave anyway?" becomes "Black&White graphics." followed
// by an empty line and "Save anyway?".
QString BoxText(QString Text) {
  Text.replace('\r', '\n');
  Text.replace("&&", "&");
  return Text;
}

}  // namespace kv
