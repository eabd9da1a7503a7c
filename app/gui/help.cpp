#include "app/gui/help.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <array>

#include "app/gui/help_window.h"

namespace kv {

namespace {

// Folders searched for the pages, relative to the program's folder: the build tree keeps
// them beside the program, an installation under share/ next to bin/.
constexpr std::array<const char*, 2> HelpFolders = {"help", "../share/korvala/help"};

constexpr auto ContentsAnchor = "contents";

}  // namespace

QString HelpFileName(bool German) {
  return German ? QStringLiteral("korvala_de.html") : QStringLiteral("korvala_en.html");
}

QString HelpFilePath(bool German, const QString& ExeDir) {
  const QDir Dir(ExeDir);
  for (const char* Folder : HelpFolders) {
    const QFileInfo Page(Dir.filePath(QString::fromLatin1(Folder) + QLatin1Char('/') + HelpFileName(German)));
    if (Page.isFile()) return QDir::cleanPath(Page.absoluteFilePath());
  }
  return {};
}

QString HelpFilePath(bool German) { return HelpFilePath(German, QCoreApplication::applicationDirPath()); }

bool OpenHelp(bool German, const QString& ExeDir, const TOpenUrl& OpenUrl) {
  const QString Path = HelpFilePath(German, ExeDir);
  if (Path.isEmpty()) return false;
  QUrl Url = QUrl::fromLocalFile(Path);
  Url.setFragment(QString::fromLatin1(ContentsAnchor));
  return OpenUrl(Url);
}

bool OpenHelp(bool German) { return ShowHelp(QApplication::activeWindow(), German) != nullptr; }

}  // namespace kv
