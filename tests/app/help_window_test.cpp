// The help window: it opens the page of the language at its contents, lists the page's
// headings, follows links inside and between pages but hands web links to the desktop,
// moves back, forward and home, keeps one window per owner at the session's size, and
// follows a change of the program's language. With KORVALA_SCREENSHOT_DIR set, it is also
// saved as a picture in both languages.

#include <QtTest>

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidget>

#include <optional>

#include "app/gui/help_window.h"
#include "app/gui/language.h"

using namespace kv;

namespace {

// Writes Text into the file, with its folders.
void Write(const QString& Path, const QByteArray& Text) {
  QVERIFY(QDir().mkpath(QFileInfo(Path).path()));
  QFile File(Path);
  QVERIFY(File.open(QIODevice::WriteOnly));
  File.write(Text);
}

// A small program folder "bin" under Root, with an English page linking within itself,
// to a second page, to the web and to mail, and the second page.
QString WriteFixture(const QTemporaryDir& Root) {
  Write(Root.filePath("bin/help/korvala_en.html"),
        "<html><body><p><a href=\"#two\">Two</a> <a href=\"second.html#far\">Second</a> "
        "<a href=\"https://example.org/x\">Web</a> <a href=\"mailto:a@example.org\">Mail</a></p>"
        "<h2 id=\"contents\">Contents</h2><p>List</p>"
        "<h2 id=\"one\">One</h2><h3 id=\"one-a\">One A</h3><p>Text</p>"
        "<h2 id=\"two\">Two</h2><p>Text</p></body></html>");
  Write(Root.filePath("bin/help/second.html"),
        "<html><body><h2 id=\"near\">Near</h2><p>Text</p><h2 id=\"far\">Far</h2><p>Text</p></body></html>");
  return Root.filePath("bin");
}

// The program folder whose help/ holds the real pages: app/ of the source tree.
QString SourceExeDir() {
  const QString Page = QFINDTESTDATA("../../app/help/korvala_en.html");
  return Page.isEmpty() ? QString() : QFileInfo(Page).dir().filePath("..");
}

// Where a link with the href is shown in the browser's viewport.
std::optional<QPoint> LinkPoint(QTextBrowser* Browser, const QString& Href) {
  for (QTextBlock Block = Browser->document()->begin(); Block.isValid(); Block = Block.next())
    for (auto It = Block.begin(); !It.atEnd(); ++It)
      if (It.fragment().charFormat().anchorHref() == Href) {
        QTextCursor Cursor(Browser->document());
        Cursor.setPosition(It.fragment().position() + 1);
        return Browser->cursorRect(Cursor).center();
      }
  return std::nullopt;
}

QTextBlock AnchorBlock(QTextBrowser* Browser, const QString& Anchor) {
  for (QTextBlock Block = Browser->document()->begin(); Block.isValid(); Block = Block.next())
    for (auto It = Block.begin(); !It.atEnd(); ++It)
      if (It.fragment().charFormat().anchorNames().contains(Anchor)) return Block;
  return {};
}

// Shows the section of the page the window shows.
void GoTo(TKVHelpWindow* Window, const QString& Fragment) {
  QUrl Url = Window->Browser->source();
  Url.setFragment(Fragment);
  Window->Browser->setSource(Url);
}

QString PageName(const QUrl& Url) { return QFileInfo(Url.toLocalFile()).fileName(); }

QStringList TopLevelItems(const QTreeWidget* Tree) {
  QStringList Texts;
  for (int I = 0; I < Tree->topLevelItemCount(); ++I) Texts << Tree->topLevelItem(I)->text(0);
  return Texts;
}

void SaveScreenshot(QWidget* Window, const QString& Name) {
  const QByteArray Dir = qgetenv("KORVALA_SCREENSHOT_DIR");
  if (!Dir.isEmpty()) Window->grab().save(QString::fromUtf8(Dir) + QLatin1Char('/') + Name);
}

}  // namespace

class THelpWindowTest : public QObject {
  Q_OBJECT

private slots:
  void cleanup() { ApplyProgramLanguage(LanguageEnglish); }

  void OpensPageOfLanguageAtContents_data();
  void OpensPageOfLanguageAtContents();
  void FollowsLinks_data();
  void FollowsLinks();
  void MovesBackForwardHomeAndThroughTree();
  void WithoutPageShowsNothing();
  void KeepsOneWindowAtSessionSize();
  void WindowWithoutOwnerGoesWhenClosed();
  void FollowsLanguageOfProgram();
};

void THelpWindowTest::OpensPageOfLanguageAtContents_data() {
  QTest::addColumn<bool>("German");
  QTest::addColumn<QString>("Page");
  QTest::addColumn<QString>("FirstSection");
  QTest::newRow("English") << false << "korvala_en.html" << "Getting started";
  QTest::newRow("German") << true << "korvala_de.html" << "Erste Schritte";
}

void THelpWindowTest::OpensPageOfLanguageAtContents() {
  QFETCH(bool, German);
  QFETCH(QString, Page);
  QFETCH(QString, FirstSection);
  const QString ExeDir = SourceExeDir();
  QVERIFY2(!ExeDir.isEmpty(), "help pages not found in the source tree");
  QWidget Owner;

  TKVHelpWindow* Window = ShowHelp(&Owner, German, ExeDir);
  QVERIFY(Window);
  QVERIFY(QTest::qWaitForWindowExposed(Window));
  QVERIFY(Window->isWindow());
  QVERIFY(!Window->isModal());
  QCOMPARE(Window->German(), German);
  QCOMPARE(PageName(Window->Browser->source()), Page);
  QCOMPARE(Window->Browser->source().fragment(), QStringLiteral("contents"));

  // The contents heading is at the top of the view, below the page's title.
  const QTextBlock Contents = AnchorBlock(Window->Browser, "contents");
  QVERIFY(Contents.isValid());
  const int Top = qRound(Window->Browser->document()->documentLayout()->blockBoundingRect(Contents).top());
  QTRY_VERIFY(Window->Browser->verticalScrollBar()->value() > 0);
  QVERIFY2(qAbs(Window->Browser->verticalScrollBar()->value() - Top) <= 2,
           qPrintable(QStringLiteral("view at %1, contents at %2").arg(Window->Browser->verticalScrollBar()->value()).arg(Top)));

  // The tree holds the sections without the contents heading, subsections beneath them.
  const QStringList Sections = TopLevelItems(Window->ContentsTree);
  QCOMPARE(Sections.size(), 9);
  QCOMPARE(Sections.first(), FirstSection);
  QCOMPARE(Window->ContentsTree->topLevelItem(1)->childCount(), 8);
  // The stylesheet beside the page is taken: headings in its colour.
  QCOMPARE(Contents.begin().fragment().charFormat().foreground().color(), QColor("#24364a"));
}

void THelpWindowTest::FollowsLinks_data() {
  QTest::addColumn<QString>("Href");
  QTest::addColumn<QString>("Page");  // shown afterwards
  QTest::addColumn<QString>("Fragment");
  QTest::addColumn<QString>("Opened");  // handed to the desktop
  QTest::newRow("section of the page") << "#two" << "korvala_en.html" << "two" << "";
  QTest::newRow("other page") << "second.html#far" << "second.html" << "far" << "";
  QTest::newRow("web page") << "https://example.org/x" << "korvala_en.html" << "contents" << "https://example.org/x";
  QTest::newRow("mail") << "mailto:a@example.org" << "korvala_en.html" << "contents" << "";
}

void THelpWindowTest::FollowsLinks() {
  QFETCH(QString, Href);
  QFETCH(QString, Page);
  QFETCH(QString, Fragment);
  QFETCH(QString, Opened);
  QTemporaryDir Root;
  QVERIFY(Root.isValid());
  QWidget Owner;
  TKVHelpWindow* Window = ShowHelp(&Owner, false, WriteFixture(Root));
  QVERIFY(Window);
  QVERIFY(QTest::qWaitForWindowExposed(Window));
  QStringList Handed;
  Window->SetOpenExternal([&](const QUrl& Url) {
    Handed << Url.toString();
    return true;
  });
  // The fixture is short: the links stay in view.
  Window->Browser->verticalScrollBar()->setValue(0);

  const std::optional<QPoint> Point = LinkPoint(Window->Browser, Href);
  QVERIFY(Point);
  QTest::mouseClick(Window->Browser->viewport(), Qt::LeftButton, {}, *Point);

  QCOMPARE(PageName(Window->Browser->source()), Page);
  QCOMPARE(Window->Browser->source().fragment(), Fragment);
  QCOMPARE(Handed, Opened.isEmpty() ? QStringList() : QStringList{Opened});
  if (Page == QLatin1String("second.html"))
    QCOMPARE(TopLevelItems(Window->ContentsTree), (QStringList{"Near", "Far"}));
  // A link not followed leaves nothing to go back to.
  QCOMPARE(Window->BackButton->isEnabled(), Fragment != QLatin1String("contents"));
}

void THelpWindowTest::MovesBackForwardHomeAndThroughTree() {
  QTemporaryDir Root;
  QVERIFY(Root.isValid());
  QWidget Owner;
  TKVHelpWindow* Window = ShowHelp(&Owner, false, WriteFixture(Root));
  QVERIFY(Window);
  const auto Fragment = [Window] { return Window->Browser->source().fragment(); };
  QVERIFY(!Window->BackButton->isEnabled());
  QVERIFY(!Window->ForwardButton->isEnabled());
  QCOMPARE(TopLevelItems(Window->ContentsTree), (QStringList{"One", "Two"}));

  QTreeWidgetItem* Sub = Window->ContentsTree->topLevelItem(0)->child(0);
  QCOMPARE(Sub->text(0), QStringLiteral("One A"));
  emit Window->ContentsTree->itemClicked(Sub, 0);
  QCOMPARE(Fragment(), QStringLiteral("one-a"));
  QVERIFY(Window->BackButton->isEnabled());

  // The tree follows what the browser shows.
  GoTo(Window, "two");
  QCOMPARE(Window->ContentsTree->currentItem()->text(0), QStringLiteral("Two"));

  Window->BackButton->click();
  QCOMPARE(Fragment(), QStringLiteral("one-a"));
  QVERIFY(Window->ForwardButton->isEnabled());
  Window->BackButton->click();
  QCOMPARE(Fragment(), QStringLiteral("contents"));
  QVERIFY(!Window->BackButton->isEnabled());
  Window->ForwardButton->click();
  QCOMPARE(Fragment(), QStringLiteral("one-a"));
  Window->HomeButton->click();
  QCOMPARE(Fragment(), QStringLiteral("contents"));
  QVERIFY(!Window->ForwardButton->isEnabled());
}

void THelpWindowTest::WithoutPageShowsNothing() {
  QTemporaryDir Root;
  QVERIFY(Root.isValid());
  const QString ExeDir = WriteFixture(Root);  // English only
  QWidget Owner;
  QVERIFY(!ShowHelp(&Owner, true, ExeDir));
  QVERIFY(!ShowHelp(&Owner, false, Root.filePath("elsewhere")));
  QVERIFY(!Owner.findChild<TKVHelpWindow*>());
}

void THelpWindowTest::KeepsOneWindowAtSessionSize() {
  QTemporaryDir Root;
  QVERIFY(Root.isValid());
  const QString ExeDir = WriteFixture(Root);
  QWidget Owner;
  auto* Inner = new QWidget(&Owner);
  TKVHelpWindow* Window = ShowHelp(&Owner, false, ExeDir);
  QVERIFY(Window);
  QVERIFY(QTest::qWaitForWindowExposed(Window));
  Window->resize(700, 480);
  Window->close();
  QVERIFY(!Window->isVisible());

  // Asked from a child of the same window, the one window comes back, at the contents.
  GoTo(Window, "two");
  QCOMPARE(ShowHelp(Inner, false, ExeDir), Window);
  QVERIFY(Window->isVisible());
  QCOMPARE(Window->Browser->source().fragment(), QStringLiteral("contents"));
  QCOMPARE(Owner.findChildren<TKVHelpWindow*>().size(), 1);

  // Another owner's window opens as large as the last one was left.
  QWidget OtherOwner;
  TKVHelpWindow* Other = ShowHelp(&OtherOwner, false, ExeDir);
  QVERIFY(Other && Other != Window);
  QCOMPARE(Other->size(), QSize(700, 480));
}

void THelpWindowTest::WindowWithoutOwnerGoesWhenClosed() {
  QTemporaryDir Root;
  QVERIFY(Root.isValid());
  const QString ExeDir = WriteFixture(Root);
  QPointer<TKVHelpWindow> Window = ShowHelp(nullptr, false, ExeDir);
  QVERIFY(Window);
  QCOMPARE(ShowHelp(nullptr, false, ExeDir), Window.data());
  Window->close();
  QTRY_VERIFY(Window.isNull());
}

void THelpWindowTest::FollowsLanguageOfProgram() {
  const QString ExeDir = SourceExeDir();
  QVERIFY2(!ExeDir.isEmpty(), "help pages not found in the source tree");
  QWidget Owner;
  TKVHelpWindow* Window = ShowHelp(&Owner, false, ExeDir);
  QVERIFY(Window);
  Window->resize(900, 640);
  QVERIFY(QTest::qWaitForWindowExposed(Window));
  QCOMPARE(Window->windowTitle(), QStringLiteral("Korvala Help"));
  Window->HomeButton->click();  // the contents at the top again, after the resize
  SaveScreenshot(Window, "help_en.png");
  GoTo(Window, "opt-jpeg");

  // The reader stays in the section, now in German, with German captions.
  ApplyProgramLanguage(LanguageGerman);
  QTRY_COMPARE(PageName(Window->Browser->source()), QStringLiteral("korvala_de.html"));
  QCOMPARE(Window->Browser->source().fragment(), QStringLiteral("opt-jpeg"));
  QVERIFY(Window->German());
  QCOMPARE(Window->windowTitle(), QStringLiteral("Korvala-Hilfe"));
  QCOMPARE(Window->ContentsTree->headerItem()->text(0), QStringLiteral("Inhalt"));
  QCOMPARE(Window->BackButton->text(), QStringLiteral("Zurück"));
  QVERIFY(!Window->BackButton->isEnabled());  // no way back into the English page
  // The longer German captions fit their buttons.
  for (const QToolButton* Button : {Window->BackButton, Window->ForwardButton, Window->HomeButton})
    QTRY_VERIFY(Button->width() >= Button->sizeHint().width());
  Window->HomeButton->click();
  QCOMPARE(Window->Browser->source().fragment(), QStringLiteral("contents"));
  SaveScreenshot(Window, "help_de.png");

  ApplyProgramLanguage(LanguageEnglish);
  QTRY_COMPARE(PageName(Window->Browser->source()), QStringLiteral("korvala_en.html"));
  QCOMPARE(Window->windowTitle(), QStringLiteral("Korvala Help"));
  QCOMPARE(Window->HomeButton->text(), QStringLiteral("Home"));
}

QTEST_MAIN(THelpWindowTest)
#include "help_window_test.moc"
