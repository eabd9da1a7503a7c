#include "app/gui/format_advice.h"

namespace kv {

QString FormatAdvice(const QString& Ext, int BitCountNum, pg::TPaletteIdent Ident, bool German) {
  if (Ext == "jpg" || Ext == "jpeg" || Ext == "jif") {
    if (BitCountNum == 3 || Ident == pg::pGray256) return {};
    return German ? QStringLiteral(
                        "Das JPG-Format eignet sich besonders für die Speicherung von True-Color Grafiken oder Grafiken mit "
                        "256 Graustufen. Um eine maximale Qualität zu erhalten sollten Sie daher auf der \"Ergebnis\"-Seite "
                        "\"8 Bit (256 Farben), Grau 256\" bzw. \"24 Bit (True Color)\" wählen. Für die Speicherung von "
                        "Grafiken mit bestimmten Paletten benutzen Sie besser ein anderes Dateiformat, z.B. BMP oder "
                        "PNG.\r\rTrotzdem speichern?")
                  : QStringLiteral(
                        "The JPG-format is specially suited to save True-Color graphics or graphics with 256 shades of "
                        "gray. You should select \"8 bit (256 colors), Gray 256\" or 24 bit (True Color)\" on the "
                        "\"Result\"-page to achieve best quality. You should use another format, e.g. BMP or PNG, to save "
                        "graphics with special palettes.\r\rSave anyway?");
  }
  if (Ext == "ppm") {
    if (BitCountNum == 3) return {};
    return German ? QStringLiteral(
                        "Das PPM-Format eignet sich besonders für die Speicherung von True-Color Grafiken. Um eine "
                        "maximale Qualität zu erhalten sollten Sie daher auf der \"Ergebnis\"-Seite \"24 Bit (True "
                        "Color)\" wählen. Für die Speicherung von Grafiken mit bestimmten Paletten benutzen Sie besser ein "
                        "anderes Dateiformat, z.B. BMP oder PNG.\r\rTrotzdem speichern?")
                  : QStringLiteral(
                        "The PPM-format is specially suited to save True-Color graphics. You should select 24 bit (True "
                        "Color)\" on the \"Result\"-page to achieve best quality. You should use another format, e.g. BMP "
                        "or PNG, to save graphics with special palettes.\r\rSave anyway?");
  }
  if (Ext == "pgm") {
    if (BitCountNum == 2 && Ident == pg::pGray256) return {};
    return German ? QStringLiteral(
                        "Das PGM-Format eignet sich besonders für die Speicherung von Grafiken mit 256 Graustufen. Um "
                        "eine maximale Qualität zu erhalten sollten Sie daher auf der \"Ergebnis\"-Seite \"8 Bit (256 "
                        "Farben), Grau 256\" wählen. Für die Speicherung von True-Color Grafiken oder Grafiken mit "
                        "bestimmten Paletten benutzen Sie besser ein anderes Dateiformat.\r\rTrotzdem speichern?")
                  : QStringLiteral(
                        "The PGM-format is specially suited to save graphics with 256 shades of gray. You should select "
                        "\"8 bit (256 colors), Gray 256\" on the \"Result\"-page to achieve best quality. You should use "
                        "another format to save graphics with special palettes or True-Color graphics.\r\rSave anyway?");
  }
  if (Ext == "pbm") {
    if (BitCountNum == 0 && Ident == pg::pBlackWhite) return {};
    return German ? QStringLiteral(
                        "Das PBM-Format eignet sich besonders für die Speicherung von Schwarz-Weiß Grafiken.\r\rTrotzdem "
                        "speichern?")
                  : QStringLiteral("The PBM-format is specially suited to save Black&&White graphics.\r\rSave anyway?");
  }
  return {};
}

QString BoxText(QString Text) {
  Text.replace('\r', '\n');
  Text.replace("&&", "&");
  return Text;
}

}  // namespace kv
