#pragma once
// TKVSaveFlow: saving the result. The save dialog with the suggested name and folder,
// the advice on formats that do not suit the result, and the save itself.

#include <QString>

#include <functional>
#include <string>

#include "app/settings/settings_store.h"
#include "pgraphic/qt/file_dialogs.h"
#include "pgraphic/qt/pg_image.h"

namespace kv {

class TKVSaveFlow {
public:
  explicit TKVSaveFlow(TKVSettings& Settings);

  // Runs the dialog; false when cancelled.
  std::function<bool(pg::TPGOpenDialog& Dialog)> FileDialog;
  // The advice as a question; true to save anyway.
  std::function<bool(const QString& Text)> YesNo;

  // Saves the result viewer's picture; SourceFileName (empty for none) may name it.
  void Run(const std::string& SourceFileName, pg::TPGImage& Result, const pg::TPixelGraphic* Source);
  pg::TPGSaveDialog& Dialog() { return FDialog; }

private:
  TKVSettings& FSettings;
  pg::TPGSaveDialog FDialog;
};

// The absolute, canonical form of a path (as it is when the file does not exist).
std::string ExpandedPath(const std::string& Path);

}  // namespace kv
