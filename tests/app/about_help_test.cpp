// The information box, finding and opening the help pages in the build tree and in an
// installation, and the pages themselves: well-formed, self-contained, every link inside a
// page lands on a section, and both languages have the same sections.

#include <QtTest>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamReader>

#include <optional>

#include "app/gui/about_form.h"
#include "app/gui/help.h"

using namespace kv;

namespace {

// Creates an empty file, with its folders.
void Touch(const QString& Path) {
  // The parent folder is made first, so nested paths such as usr/share/korvala/help exist before
  // the file is opened; a failing QVERIFY here is recorded but returns only from Touch, not from
  // the calling test.
  QVERIFY(QDir().mkpath(QFileInfo(Path).path()));
  QFile File(Path);
  // Opening for writing creates the file with zero length, and it closes when File leaves scope.
  QVERIFY(File.open(QIODevice::WriteOnly));
}

// Resolving links and ".." lets two spellings of one file compare equal; a missing file gives an
// empty string, so a wrong or empty result from HelpFilePath fails against a touched file.
QString Canonical(const QString& Path) { return QFileInfo(Path).canonicalFilePath(); }

// What a help page holds, as far as the checks below need it.
struct TPage {
  // Values of every id attribute; duplicate ids collapse into one.
  QSet<QString> Ids;
  QStringList Anchors;    // targets of href="#…"
  QStringList Resources;  // every other href or src
  QStringList Elements;   // names of all elements
  QString Error;          // empty when the page is well-formed
};

// Streams the page once as XML, so a page that is not well-formed XML ends with Error set; lists
// keep what was read before the error, and an unreadable file returns them empty.
TPage ReadPage(const QString& Path) {
  TPage Page;
  QFile File(Path);
  if (!File.open(QIODevice::ReadOnly)) {
    Page.Error = QStringLiteral("cannot open ") + Path;
    return Page;
  }
  QXmlStreamReader Xml(&File);
  while (!Xml.atEnd()) {
    // Only start tags carry the names and attributes collected here; end tags, text and comments
    // are skipped.
    if (Xml.readNext() != QXmlStreamReader::StartElement) continue;
    Page.Elements << Xml.name().toString();
    const QXmlStreamAttributes Attributes = Xml.attributes();
    if (Attributes.hasAttribute(QStringLiteral("id"))) Page.Ids << Attributes.value(QStringLiteral("id")).toString();
    // An element with both href and src contributes both targets.
    for (const QString& Name : {QStringLiteral("href"), QStringLiteral("src")}) {
      if (!Attributes.hasAttribute(Name)) continue;
      const QString Target = Attributes.value(Name).toString();
      // The '#' is cut off, so "#two" is stored as "two" and matches Ids directly; a bare "#"
      // becomes an empty string that no id matches.
      if (Target.startsWith(QLatin1Char('#'))) Page.Anchors << Target.mid(1);
      else Page.Resources << Target;
    }
  }
  // The reader stops at the first error, which is reported as path:line: message.
  if (Xml.hasError())
    Page.Error = QStringLiteral("%1:%2: %3").arg(Path).arg(Xml.lineNumber()).arg(Xml.errorString());
  return Page;
}

// The path is relative to the test's source; the result is empty when the page is not found, which
// HelpPageIsSelfContained checks.
QString SourcePage(bool German) { return QFINDTESTDATA(QStringLiteral("../../app/help/") + HelpFileName(German)); }

}  // namespace

class TAboutHelpTest : public QObject {
  Q_OBJECT

private slots:
  void FindsPagesInBuildTreeAndInstallation_data();
  void FindsPagesInBuildTreeAndInstallation();
  void OpenHelpHandsOverContentsOfThePage();
  void OpenHelpFailsWithoutPageOfTheLanguage();
  void AboutBoxShowsIconAndVersion();
  void AboutBoxClosesWithKey_data();
  void AboutBoxClosesWithKey();
  void HelpPageIsSelfContained_data();
  void HelpPageIsSelfContained();
  void HelpPagesHaveTheSameSections();
};

void TAboutHelpTest::FindsPagesInBuildTreeAndInstallation_data() {
  QTest::addColumn<QString>("Program");
  QTest::addColumn<QString>("PageFolder");
  // Pages beside the program: for build/app/korvala they are searched in build/app/help.
  QTest::newRow("build tree") << "build/app/korvala" << "build/app/help";
  // Installed layout: for usr/bin/korvala the pages are in usr/share/korvala/help.
  QTest::newRow("installation") << "usr/bin/korvala" << "usr/share/korvala/help";
}

void TAboutHelpTest::FindsPagesInBuildTreeAndInstallation() {
  QFETCH(QString, Program);
  QFETCH(QString, PageFolder);
  QTemporaryDir Root;
  QVERIFY(Root.isValid());
  Touch(Root.filePath(Program));
  Touch(Root.filePath(PageFolder + "/korvala_en.html"));
  Touch(Root.filePath(PageFolder + "/korvala_de.html"));
  const QString ExeDir = QFileInfo(Root.filePath(Program)).path();

  // Both language files exist, so a lookup that ignored the language flag would return the wrong
  // file for one of the two checks.
  QCOMPARE(Canonical(HelpFilePath(false, ExeDir)), Canonical(Root.filePath(PageFolder + "/korvala_en.html")));
  QCOMPARE(Canonical(HelpFilePath(true, ExeDir)), Canonical(Root.filePath(PageFolder + "/korvala_de.html")));
}

void TAboutHelpTest::OpenHelpHandsOverContentsOfThePage() {
  QTemporaryDir Root;
  QVERIFY(Root.isValid());
  Touch(Root.filePath("bin/korvala"));
  Touch(Root.filePath("share/korvala/help/korvala_de.html"));

  std::optional<QUrl> Opened;
  // The callback stands in for the browser: it records the URL and reports success.
  const bool Result = OpenHelp(true, Root.filePath("bin"), [&](const QUrl& Url) {
    Opened = Url;
    return true;
  });
  QVERIFY(Result);
  QVERIFY(Opened);
  QVERIFY(Opened->isLocalFile());
  // The page is opened at its contents section, which HelpPageIsSelfContained requires every page
  // to have.
  QCOMPARE(Opened->fragment(), QStringLiteral("contents"));
  QCOMPARE(Canonical(Opened->toLocalFile()), Canonical(Root.filePath("share/korvala/help/korvala_de.html")));

  // A browser that cannot be started is a failure the caller must hear of.
  QVERIFY(!OpenHelp(true, Root.filePath("bin"), [](const QUrl&) { return false; }));
}

void TAboutHelpTest::OpenHelpFailsWithoutPageOfTheLanguage() {
  QTemporaryDir Root;
  QVERIFY(Root.isValid());
  Touch(Root.filePath("app/korvala"));
  Touch(Root.filePath("app/help/korvala_en.html"));

  bool Called = false;
  // The assignment sets the flag and returns true; only the English page exists, so the German
  // request must fail before the callback is reached.
  QVERIFY(!OpenHelp(true, Root.filePath("app"), [&](const QUrl&) { return Called = true; }));
  QVERIFY(!Called);
  QVERIFY(HelpFilePath(true, Root.filePath("app")).isEmpty());
  // No pages exist under a folder that was never created.
  QVERIFY(HelpFilePath(false, Root.filePath("elsewhere")).isEmpty());
}

void TAboutHelpTest::AboutBoxShowsIconAndVersion() {
  // A parent in a corner: the box centres on the screen, not on its parent.
  QWidget Parent;
  // A small parent in the screen's top-left corner, so a box centred on its parent would lie far
  // from the screen centre.
  Parent.setGeometry(0, 0, 200, 150);
  Parent.show();
  TKVAboutForm Form(&Parent);
  Form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&Form));

  QCOMPARE(Form.windowTitle(), QStringLiteral("Info"));
  bool HasVersion = false;
  for (const QLabel* Label : Form.findChildren<QLabel*>())
    HasVersion = HasVersion || Label->text().contains(QStringLiteral("Korvala Version 1.02"));
  QVERIFY(HasVersion);
  QVERIFY(!Form.IconImage->pixmap().isNull());  // the icon resource is linked in and decodes
  QVERIFY(!ProgramIcon().isNull());
  // Equal minimum and maximum sizes mean the box cannot be resized.
  QCOMPARE(Form.minimumSize(), Form.maximumSize());

  const QPoint ScreenCentre = Form.screen()->availableGeometry().center();
  // Up to 4 pixels of rounding are tolerated; the message shows where the box actually landed.
  QVERIFY2((Form.frameGeometry().center() - ScreenCentre).manhattanLength() <= 4,
           qPrintable(QStringLiteral("box at %1,%2").arg(Form.frameGeometry().center().x()).arg(Form.frameGeometry().center().y())));
}

void TAboutHelpTest::AboutBoxClosesWithKey_data() {
  QTest::addColumn<int>("Key");
  QTest::newRow("Escape") << int(Qt::Key_Escape);
  QTest::newRow("Return") << int(Qt::Key_Return);
  QTest::newRow("Enter") << int(Qt::Key_Enter);
}

void TAboutHelpTest::AboutBoxClosesWithKey() {
  QFETCH(int, Key);
  TKVAboutForm Form(nullptr);
  Form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&Form));
  // Being the default button is what lets Return and Enter press OK.
  QVERIFY(Form.OKButton->isDefault());

  QTest::keyClick(&Form, Qt::Key(Key));
  QVERIFY(!Form.isVisible());
  // Every key, Escape included, must leave the dialog Accepted.
  QCOMPARE(Form.result(), int(QDialog::Accepted));
}

void TAboutHelpTest::HelpPageIsSelfContained_data() {
  QTest::addColumn<bool>("German");
  QTest::newRow("English") << false;
  QTest::newRow("German") << true;
}

void TAboutHelpTest::HelpPageIsSelfContained() {
  QFETCH(bool, German);
  const QString Path = SourcePage(German);
  QVERIFY2(!Path.isEmpty(), "help page not found in the source tree");
  const TPage Page = ReadPage(Path);
  QVERIFY2(Page.Error.isEmpty(), qPrintable(Page.Error));

  QVERIFY(Page.Ids.contains(QStringLiteral("contents")));
  for (const QString& Anchor : Page.Anchors)
    QVERIFY2(Page.Ids.contains(Anchor), qPrintable(QStringLiteral("#%1 leads nowhere").arg(Anchor)));
  QVERIFY(!Page.Elements.contains(QStringLiteral("script")));
  // Nothing from outside but the stylesheet beside it, which must not fetch anything either.
  QCOMPARE(Page.Resources, QStringList{QStringLiteral("help.css")});
  QFile Css(QFileInfo(Path).dir().filePath(QStringLiteral("help.css")));
  QVERIFY(Css.open(QIODevice::ReadOnly));
  const QString Style = QString::fromUtf8(Css.readAll());
  // Matches url( with optional spaces before the bracket, or @import, either of which would fetch
  // another file.
  QVERIFY(!Style.contains(QRegularExpression(QStringLiteral("url\\s*\\(|@import"))));
}

void TAboutHelpTest::HelpPagesHaveTheSameSections() {
  const TPage English = ReadPage(SourcePage(false));
  const TPage German = ReadPage(SourcePage(true));
  QVERIFY2(English.Error.isEmpty() && German.Error.isEmpty(), qPrintable(English.Error + German.Error));
  // Requiring more than ten sections keeps two empty or nearly empty pages from passing as equal.
  QVERIFY(English.Ids.size() > 10);
  // Sets compare without order, so sections may be arranged differently but must carry the same
  // ids.
  QCOMPARE(German.Ids, English.Ids);
}

QTEST_MAIN(TAboutHelpTest)
#include "about_help_test.moc"
