#pragma once
// The HTML help pages, one English and one German, and where they are found. The pages
// live in a folder "help" beside the program in the build tree, and in
// <prefix>/share/korvala/help once installed (the program in <prefix>/bin). The program
// shows them in its own help window (help_window.h).

#include <QString>
#include <QUrl>

#include <functional>

namespace kv {

// Opens a URL outside the program; true when that worked.
using TOpenUrl = std::function<bool(const QUrl& Url)>;

// The file name of the page for the language.
QString HelpFileName(bool German);

// Full path of the page for the language, for a program in ExeDir: ExeDir/help/ first,
// then ExeDir/../share/korvala/help/. Empty when neither holds it.
QString HelpFilePath(bool German, const QString& ExeDir);
// The same for the running program.
QString HelpFilePath(bool German);

// Hands the page's file URL with the fragment "contents" to OpenUrl. False when there is
// no page or OpenUrl fails, so that the caller can tell the user.
bool OpenHelp(bool German, const QString& ExeDir, const TOpenUrl& OpenUrl);
// Shows the running program's page in the help window of the active window (ShowHelp,
// which a window asking for help had better call with itself); false when there is no page.
bool OpenHelp(bool German);

}  // namespace kv
