// korvala: the desktop program. Settings are loaded before the window exists and
// written back after the event loop has ended.

#include <QApplication>

#include "app/gui/about_form.h"
#include "app/gui/main_form.h"
#include "app/gui/source_loader.h"
#include "app/settings/settings_store.h"
#include "pgraphic/qt/display_copy.h"
#include "pgraphic/qt/warning_box.h"

int main(int argc, char** argv) {
  QApplication App(argc, argv);
  QApplication::setApplicationName("Korvala");
  QApplication::setOrganizationName("Quendel");
  QApplication::setApplicationVersion("1.02");
  QApplication::setWindowIcon(kv::ProgramIcon());
  // The Qt box handler must be installed first, because the routing wraps the handler already set
  // and does nothing when there is none.
  pg::InstallQtWarningBoxHandler();
  kv::RouteWarningBoxesToGuiThread();

  kv::TKVSettings Settings;
  const auto Store = kv::OpenSettingsStore();
  // Settings are loaded before the window exists, and the same store is kept for writing them
  // back.
  kv::LoadSettings(Settings, *Store, kv::SystemPlatformDefaults(pg::ScreenDepth()));

  int Result = 0;
  {
    kv::TKVMainForm Form(Settings);
    const QStringList Args = QApplication::arguments();
    // Passes the first command-line argument, or an empty string when there is none.
    Form.FormCreate(Args.size() > 1 ? Args[1].toStdString() : std::string());
    Form.show();
    Result = QApplication::exec();
  }
  kv::SaveSettings(Settings, *Store);
  return Result;
}
