#pragma once
// The program's language: which translations are installed, for the program's own texts
// (app/translations/korvala_<code>.ts, compiled into the program), for Qt's dialogs and
// buttons (qtbase_<code>.qm) and for the library's messages, and which locale numbers
// and dates follow. Installing a translation makes Qt send every widget a
// QEvent::LanguageChange, on which it sets its captions again.

#include <QString>

#include <memory>

class QTranslator;

namespace kv {

// Values of the "Language" setting.
inline constexpr int LanguageGerman = 7;
inline constexpr int LanguageEnglish = 9;

// The language a setting value stands for: German for LanguageGerman, English for
// anything else.
int NormalLanguage(int Language);

// Installs the translations of Language application-wide (English removes them) and
// makes it the default locale and the library's message language. Idempotent.
void ApplyProgramLanguage(int Language);

// A translator for the program's own texts in Language; null for English, whose texts
// are the sources. For a window that shows another language than the installed one.
std::unique_ptr<QTranslator> ProgramTranslator(int Language);

// Translates Source of Context with Translator, or returns it as it is without one.
QString TranslateWith(const QTranslator* Translator, const char* Context, const char* Source);

}  // namespace kv
