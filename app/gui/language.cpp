/*
 * Switches the language of the running application. Two translators are kept as named children of
 * the application object: one for the program's own texts, loaded from a resource, and one for
 * Qt's qtbase texts. Each call also sets the default QLocale and the library's language flag.
 * Because the translators are looked up by name, a later call can find and delete them.
 * ProgramTranslator also serves single windows, and TranslateWith falls back to the source text
 * when there is no translator or no entry.
 */
#include "app/gui/language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "pgraphic/lang_str.h"

namespace kv {

namespace {

// The installed translators are children of the application object, which keeps them
// alive; deleting one uninstalls it.
constexpr const char* ProgramTranslatorName = "KorvalaProgramTranslator";
constexpr const char* QtTranslatorName = "KorvalaQtTranslator";

// A null translator (English, or a failed load) is dropped. The parent is set before installation,
// so the application object owns it, and release() hands the pointer over so the unique_ptr does
// not delete it.
void Install(std::unique_ptr<QTranslator> Translator, const char* Name) {
  if (!Translator) return;
  Translator->setObjectName(QLatin1String(Name));
  Translator->setParent(QCoreApplication::instance());
  QCoreApplication::installTranslator(Translator.release());
}

}  // namespace

int NormalLanguage(int Language) { return Language == LanguageGerman ? LanguageGerman : LanguageEnglish; }

std::unique_ptr<QTranslator> ProgramTranslator(int Language) {
  // Every setting value other than LanguageGerman counts as English, which needs no translator.
  if (NormalLanguage(Language) != LanguageGerman) return nullptr;
  auto Translator = std::make_unique<QTranslator>();
  // If the compiled resource cannot be loaded, the result is null and the program's texts stay
  // English.
  if (!Translator->load(QStringLiteral(":/i18n/korvala_de.qm"))) return nullptr;
  return Translator;
}

QString TranslateWith(const QTranslator* Translator, const char* Context, const char* Source) {
  if (Translator) {
    const QString Text = Translator->translate(Context, Source);
    // An empty translation means that Context has no entry for Source, so the source text is used.
    if (!Text.isEmpty()) return Text;
  }
  return QString::fromUtf8(Source);
}

void ApplyProgramLanguage(int Language) {
  const bool InGerman = NormalLanguage(Language) == LanguageGerman;
  // The library's language and the default locale are set on every call, even when the translators
  // already match.
  pg::PGLanguage = InGerman ? 1 : 0;
  QLocale::setDefault(InGerman ? QLocale(QLocale::German, QLocale::Germany)
                               : QLocale(QLocale::English, QLocale::UnitedStates));
  QObject* App = QCoreApplication::instance();
  auto* Current = App->findChild<QTranslator*>(QLatin1String(ProgramTranslatorName), Qt::FindDirectChildrenOnly);
  // Returns early when the installed state already matches, either German with a translator or
  // English without one, so a repeated call installs nothing and sends no new LanguageChange.
  if ((Current != nullptr) == InGerman) return;
  delete Current;
  // The Qt translator is removed together with the program one, so the two are always replaced as
  // a pair.
  delete App->findChild<QTranslator*>(QLatin1String(QtTranslatorName), Qt::FindDirectChildrenOnly);
  if (!InGerman) return;
  Install(ProgramTranslator(LanguageGerman), ProgramTranslatorName);
  auto Qt = std::make_unique<QTranslator>();
  // Searches Qt's translation directory for qtbase files matching the German locale; if none is
  // found, only the program's own texts turn German.
  if (Qt->load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
               QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    Install(std::move(Qt), QtTranslatorName);
}

}  // namespace kv
