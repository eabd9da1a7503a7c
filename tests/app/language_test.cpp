// The program's language: German installs Qt's own translation and the German locale
// and switches the library's messages; English takes all of it back; switching sends
// open widgets a LanguageChange.

#include <QLocale>
#include <QTranslator>
#include <QWidget>
#include <QtTest>

#include "app/gui/language.h"
#include "pgraphic/lang_str.h"

using namespace kv;

namespace {

// Counts the LanguageChange events a widget receives.
class TLanguageWatcher : public QWidget {
public:
  int Changes = 0;

protected:
  void changeEvent(QEvent* Event) override {
    if (Event->type() == QEvent::LanguageChange) ++Changes;
    QWidget::changeEvent(Event);
  }
};

}  // namespace

class LanguageTest : public QObject {
  Q_OBJECT

private slots:
  void cleanup() { ApplyProgramLanguage(LanguageEnglish); }

  void germanAndBack() {
    TLanguageWatcher Watcher;
    ApplyProgramLanguage(LanguageGerman);
    QCOMPARE(QLocale().toString(16.67, 'f', 2), QStringLiteral("16,67"));
    QCOMPARE(pg::PGLanguage, 1);
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
    QVERIFY(ProgramTranslator(LanguageGerman) != nullptr);
    QTRY_VERIFY(Watcher.Changes > 0);

    // Applying the same language again changes nothing.
    const int Before = Watcher.Changes;
    ApplyProgramLanguage(LanguageGerman);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(Watcher.Changes, Before);

    ApplyProgramLanguage(LanguageEnglish);
    QCOMPARE(QLocale().toString(16.67, 'f', 2), QStringLiteral("16.67"));
    QCOMPARE(pg::PGLanguage, 0);
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    QTRY_VERIFY(Watcher.Changes > Before);
  }

  // Any value but German's means English, as the setting has always been read.
  void otherCodesAreEnglish() {
    QCOMPARE(NormalLanguage(LanguageGerman), LanguageGerman);
    for (int Code : {0, 9, 8, -1, 1031}) QCOMPARE(NormalLanguage(Code), LanguageEnglish);
    QVERIFY(ProgramTranslator(LanguageEnglish) == nullptr);
    QCOMPARE(TranslateWith(nullptr, "Any", "Text"), QStringLiteral("Text"));
  }
};

QTEST_MAIN(LanguageTest)
#include "language_test.moc"
