#include "app/gui/language.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

#include "pgraphic/lang_str.h"

namespace kv {

void ApplyProgramLanguage(int Language) {
  static std::unique_ptr<QTranslator> Program, Qt;
  const bool German = Language == LanguageGerman;
  for (auto* T : {Program.get(), Qt.get()})
    if (T) QApplication::removeTranslator(T);
  Program.reset();
  Qt.reset();
  const QLocale Locale(German ? QLocale::German : QLocale::English);
  QLocale::setDefault(Locale);
  pg::PGLanguage = German ? 1 : 0;
  if (!German) return;
  Program = std::make_unique<QTranslator>();
  if (Program->load(Locale, "korvala", "_", ":/i18n")) QApplication::installTranslator(Program.get());
  Qt = std::make_unique<QTranslator>();
  if (Qt->load(Locale, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(Qt.get());
}

}  // namespace kv
