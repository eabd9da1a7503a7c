#pragma once
// TKVHelpWindow: the program's own help window. It shows the HTML help page of the
// program's language in a text browser, opened at the page's contents, with the page's
// headings as a tree beside it, back, forward and home buttons, and links followed inside
// the window; web links alone go to the desktop's browser. When the program's language
// changes, the window switches to the page of the new language.

#include <QUrl>
#include <QWidget>

#include "app/gui/help.h"

class QTextBrowser;
class QToolButton;
class QTreeWidget;

namespace kv {

class TKVHelpWindow : public QWidget {
  Q_OBJECT

public:
  explicit TKVHelpWindow(QWidget* Parent = nullptr);

  // Opens the page of the language, found for a program in ExeDir (see HelpFilePath), at
  // its contents. False, with the window left as it was, when there is no such page.
  bool ShowPage(bool German, const QString& ExeDir);
  bool German() const { return FGerman; }

  // Replaces what opens web links (the desktop's browser by default).
  void SetOpenExternal(TOpenUrl OpenExternal) { FOpenExternal = std::move(OpenExternal); }

  // --- controls (owned by the window) --------------------------------------------
  QToolButton* BackButton = nullptr;
  QToolButton* ForwardButton = nullptr;
  QToolButton* HomeButton = nullptr;
  QTreeWidget* ContentsTree = nullptr;
  QTextBrowser* Browser = nullptr;

protected:
  void changeEvent(QEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;

private:
  void SetCaptions();
  bool LoadPage(bool German, const QString& ExeDir, const QString& Fragment);
  void Navigate(const QUrl& Url);
  void LinkClicked(const QUrl& Url);
  void SourceChanged(const QUrl& Url);
  void BuildContentsTree();
  void LanguageChanged();

  bool FGerman = false;
  QString FExeDir;
  QUrl FHome;       // the contents of the current language's page
  QUrl FTreePage;   // the page whose headings the tree shows
  TOpenUrl FOpenExternal;
};

// Shows the one help window of Parent's window, creating it on first use, at the contents
// of the page of the language, and brings it to the front. Null, with nothing shown, when
// there is no page for the language, so that the caller can say that the help is not
// installed. Without a Parent the window belongs to nobody and is deleted when closed.
TKVHelpWindow* ShowHelp(QWidget* Parent, bool German, const QString& ExeDir);
// The same for the pages of the running program.
TKVHelpWindow* ShowHelp(QWidget* Parent, bool German);

}  // namespace kv
