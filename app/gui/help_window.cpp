/*
 * Implements the help window: a QTextBrowser showing a local HTML page, a tree of that page's
 * headings beside it, and back, forward and home buttons. Loading runs from LoadPage through
 * OpenHelp to Navigate, which sets the browser's source. The browser's sourceChanged signal then
 * reaches SourceChanged, which rebuilds the tree when the page changed and selects the item of the
 * current fragment. Tree clicks, links and the Home button all end in Navigate, so every move
 * lands in the browser's history. A LanguageChange event reloads the page of the new language at
 * the same fragment, and ShowHelp keeps one window for each top-level window, or one without an
 * owner.
 */
#include "app/gui/help_window.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QPointer>
#include <QSplitter>
#include <QStyle>
#include <QTextBlock>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace kv {

namespace {

// The window's size lives as long as the program runs: a help window opened again comes
// back as large as the user left it, and nothing of it is stored.
QSize SessionSize(900, 640);

// The role holding each tree item's anchor name, which is read back when the item is clicked and
// compared with the fragment in SourceChanged.
constexpr int AnchorRole = Qt::UserRole;

QToolButton* NavigationButton(QWidget* Parent, const char* Name, QStyle::StandardPixmap Icon,
                              const QKeySequence& Shortcut) {
  auto* Button = new QToolButton(Parent);
  Button->setObjectName(QLatin1String(Name));
  Button->setIcon(Parent->style()->standardIcon(Icon));
  Button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  Button->setAutoRaise(true);
  Button->setShortcut(Shortcut);
  return Button;
}

// The anchor names set on a block's text, where the page's element ids end up.
QStringList BlockAnchors(const QTextBlock& Block) {
  QStringList Names;
  // A block's text is made of fragments that each carry their own format, so anchors are gathered
  // from all of them, not only the first.
  for (auto It = Block.begin(); !It.atEnd(); ++It) Names << It.fragment().charFormat().anchorNames();
  return Names;
}

}  // namespace

TKVHelpWindow::TKVHelpWindow(QWidget* Parent)
    : QWidget(Parent, Qt::Window), FOpenExternal([](const QUrl& Url) { return QDesktopServices::openUrl(Url); }) {
  setObjectName(QStringLiteral("HelpWindow"));

  BackButton = NavigationButton(this, "BackButton", QStyle::SP_ArrowBack, QKeySequence::Back);
  ForwardButton = NavigationButton(this, "ForwardButton", QStyle::SP_ArrowForward, QKeySequence::Forward);
  HomeButton = NavigationButton(this, "HomeButton", QStyle::SP_DirHomeIcon, QKeySequence(Qt::ALT | Qt::Key_Home));
  // Both start disabled, and the browser's history signals enable them later.
  BackButton->setEnabled(false);
  ForwardButton->setEnabled(false);

  auto* Splitter = new QSplitter(Qt::Horizontal, this);
  ContentsTree = new QTreeWidget(Splitter);
  ContentsTree->setObjectName(QStringLiteral("ContentsTree"));
  ContentsTree->setColumnCount(1);
  ContentsTree->header()->setSectionResizeMode(QHeaderView::Stretch);
  Browser = new QTextBrowser(Splitter);
  Browser->setObjectName(QStringLiteral("Browser"));
  // Every link goes through LinkClicked, which keeps web pages out of the window.
  Browser->setOpenLinks(false);
  // Only the browser side grows when the window is resized; the tree starts 250 pixels wide.
  Splitter->setStretchFactor(1, 1);
  Splitter->setSizes({250, 650});

  auto* Buttons = new QHBoxLayout;
  Buttons->addWidget(BackButton);
  Buttons->addWidget(ForwardButton);
  Buttons->addWidget(HomeButton);
  Buttons->addStretch();
  auto* Layout = new QVBoxLayout(this);
  Layout->addLayout(Buttons);
  Layout->addWidget(Splitter, 1);

  connect(BackButton, &QToolButton::clicked, Browser, &QTextBrowser::backward);
  connect(ForwardButton, &QToolButton::clicked, Browser, &QTextBrowser::forward);
  connect(HomeButton, &QToolButton::clicked, this, [this] { Navigate(FHome); });
  connect(Browser, &QTextBrowser::backwardAvailable, BackButton, &QToolButton::setEnabled);
  connect(Browser, &QTextBrowser::forwardAvailable, ForwardButton, &QToolButton::setEnabled);
  connect(Browser, &QTextBrowser::anchorClicked, this, &TKVHelpWindow::LinkClicked);
  connect(Browser, &QTextBrowser::sourceChanged, this, &TKVHelpWindow::SourceChanged);
  // Builds the target from the page the tree shows plus the item's anchor, so a single click and
  // Enter or a double-click both jump there.
  const auto GoToItem = [this](QTreeWidgetItem* Item) {
    QUrl Url = FTreePage;
    Url.setFragment(Item->data(0, AnchorRole).toString());
    Navigate(Url);
  };
  connect(ContentsTree, &QTreeWidget::itemClicked, this, GoToItem);
  connect(ContentsTree, &QTreeWidget::itemActivated, this, GoToItem);

  resize(SessionSize);
  SetCaptions();
}

bool TKVHelpWindow::ShowPage(bool German, const QString& ExeDir) { return LoadPage(German, ExeDir, {}); }

bool TKVHelpWindow::LoadPage(bool German, const QString& ExeDir, const QString& Fragment) {
  // The lambda runs only when the page exists, so a false result leaves the window's state
  // untouched; it runs during the call, so capturing by reference is enough.
  return OpenHelp(German, ExeDir, [&](const QUrl& Contents) {
    // History entries of the other language would lead back to pages in that language.
    const bool OtherLanguage = FHome.isValid() && German != FGerman;
    FGerman = German;
    FExeDir = ExeDir;
    FHome = Contents;
    QUrl Url = Contents;
    if (!Fragment.isEmpty()) Url.setFragment(Fragment);
    // Points the browser at the page's folder, so images and links in the page can be given
    // relative to it.
    Browser->setSearchPaths({QFileInfo(Contents.toLocalFile()).path()});
    Navigate(Url);
    // Cleared after navigating, so only the new page is left in the history and Back turns off.
    if (OtherLanguage) Browser->clearHistory();
    return true;
  });
}

void TKVHelpWindow::Navigate(const QUrl& Url) { Browser->setSource(Url); }

void TKVHelpWindow::LinkClicked(const QUrl& Url) {
  const QString Scheme = Url.scheme();
  // Web links leave the window and local files are opened in it; any other URL is ignored.
  if (Scheme == QLatin1String("http") || Scheme == QLatin1String("https")) FOpenExternal(Url);
  else if (Url.isLocalFile()) Navigate(Url);
}

void TKVHelpWindow::SourceChanged(const QUrl& Url) {
  // The fragment is stripped before pages are compared, so a move within the same page does not
  // rebuild the tree.
  const QUrl Page = Url.adjusted(QUrl::RemoveFragment);
  if (Page != FTreePage) {
    FTreePage = Page;
    BuildContentsTree();
  }
  const QString Fragment = Url.fragment();
  QTreeWidgetItem* Current = nullptr;
  // Takes the first item whose anchor equals the fragment. The contents heading has no item, so at
  // Home the selection is cleared.
  for (QTreeWidgetItemIterator It(ContentsTree); *It && !Current; ++It)
    if ((*It)->data(0, AnchorRole).toString() == Fragment) Current = *It;
  // Blocks the tree's signals so that selecting in code does not count as the user choosing an
  // item.
  const QSignalBlocker Blocker(ContentsTree);
  ContentsTree->setCurrentItem(Current);
  if (Current) ContentsTree->scrollToItem(Current);
}

// The tree lists the page's second- and third-level headings that carry an id, the
// third level under the second; the contents heading itself is the Home button's.
void TKVHelpWindow::BuildContentsTree() {
  ContentsTree->clear();
  QTreeWidgetItem* Section = nullptr;
  for (QTextBlock Block = Browser->document()->begin(); Block.isValid(); Block = Block.next()) {
    const int Level = Block.blockFormat().headingLevel();
    if (Level != 2 && Level != 3) continue;
    const QStringList Anchors = BlockAnchors(Block);
    // Headings without an id cannot be targets and are left out, as is the heading that Home
    // already leads to.
    if (Anchors.isEmpty() || Anchors.contains(FHome.fragment())) continue;
    // A third-level heading before any second-level one becomes a top-level item.
    auto* Item = Level == 3 && Section ? new QTreeWidgetItem(Section) : new QTreeWidgetItem(ContentsTree);
    Item->setText(0, Block.text().simplified());
    // Only a heading's first anchor is kept when it carries several.
    Item->setData(0, AnchorRole, Anchors.first());
    if (Level == 2) Section = Item;
  }
  ContentsTree->expandAll();
}

void TKVHelpWindow::SetCaptions() {
  setWindowTitle(tr("Korvala Help"));
  ContentsTree->setHeaderLabel(tr("Contents"));
  BackButton->setText(tr("Back"));
  ForwardButton->setText(tr("Forward"));
  HomeButton->setText(tr("Home"));
}

void TKVHelpWindow::changeEvent(QEvent* Event) {
  if (Event->type() == QEvent::LanguageChange) {
    SetCaptions();
    // The program's language is the default locale's; keep the section the reader is in,
    // which both pages have under the same id.
    const bool German = QLocale().language() == QLocale::German;
    // The page is reloaded only when one has been shown and the language really changed, for
    // example after SetCaptions installs or removes the German translator.
    if (FHome.isValid() && German != FGerman) LoadPage(German, FExeDir, Browser->source().fragment());
  }
  QWidget::changeEvent(Event);
}

void TKVHelpWindow::resizeEvent(QResizeEvent* Event) {
  // Also runs for the resize in the constructor, which leaves the size unchanged.
  SessionSize = size();
  QWidget::resizeEvent(Event);
}

TKVHelpWindow* ShowHelp(QWidget* Parent, bool German, const QString& ExeDir) {
  if (HelpFilePath(German, ExeDir).isEmpty()) return nullptr;
  // A window without an owner is remembered here while it is open.
  static QPointer<TKVHelpWindow> Unowned;
  QWidget* Owner = Parent ? Parent->window() : nullptr;
  TKVHelpWindow* Window =
      Owner ? Owner->findChild<TKVHelpWindow*>(QString(), Qt::FindDirectChildrenOnly) : Unowned.data();
  if (!Window) {
    Window = new TKVHelpWindow(Owner);
    if (!Owner) {
      Window->setAttribute(Qt::WA_DeleteOnClose);
      Unowned = Window;
    }
  }
  // Runs for a reused window too, so each call goes back to the contents of the requested
  // language.
  Window->ShowPage(German, ExeDir);
  Window->show();
  Window->raise();
  Window->activateWindow();
  return Window;
}

TKVHelpWindow* ShowHelp(QWidget* Parent, bool German) {
  return ShowHelp(Parent, German, QCoreApplication::applicationDirPath());
}

}  // namespace kv
