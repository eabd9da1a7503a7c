/*
 * Saves the result picture through a save dialog whose suggested name and starting folder come
 * from the source and the settings. Run runs the dialog through the FileDialog callback and
 * records the chosen folder. It then asks FormatAdvice whether the extension suits the shown
 * picture's bit depth and palette, and lets YesNo decide. Only then does it take the picture, copy
 * the source's gamma and write the file.
 */
#include "app/gui/save_flow.h"

#include <QFileInfo>

#include "app/gui/format_advice.h"

namespace kv {

std::string ExpandedPath(const std::string& Path) {
  // The absolute, canonical path stands in for the long form of a short name.
  const QFileInfo Info(QString::fromStdString(Path));
  // canonicalFilePath is empty for a file that does not exist yet, as a new save target usually
  // is, so the absolute path takes its place.
  const QString Canonical = Info.canonicalFilePath();
  return (Canonical.isEmpty() ? Info.absoluteFilePath() : Canonical).toStdString();
}

TKVSaveFlow::TKVSaveFlow(TKVSettings& Settings) : FSettings(Settings) {
  FDialog.SetOptions(pg::ofOverwritePrompt | pg::ofHideReadOnly | pg::ofShareAware);
}

void TKVSaveFlow::Run(const std::string& SourceFileName, pg::TPGImage& Result, const pg::TPixelGraphic* Source) {
  FDialog.SetFileName("");
  const QString SourceName = QString::fromStdString(SourceFileName).trimmed();
  if (!SourceName.isEmpty() && FSettings.SaveSuggestSourceFileName && !QFileInfo(SourceName).fileName().isEmpty())
    FDialog.SetFileName(SourceFileName);
  FDialog.SetInitialDir(FSettings.SaveDir);
  const QString OpenDir = QString::fromStdString(FSettings.OpenDir).trimmed();
  if (!SourceName.isEmpty() && !OpenDir.isEmpty() && FSettings.SaveSuggestSourceDirectory)
    FDialog.SetInitialDir(OpenDir.toStdString());
  if (!FileDialog(FDialog)) return;

  const std::string FileName = FDialog.GetFileName();
  const QFileInfo Info(QString::fromStdString(ExpandedPath(FileName)));
  // The folder is kept as soon as a name is chosen, even when the advice later stops the save.
  FSettings.SaveDir = Info.absolutePath().toStdString();
  const pg::TPixelGraphic* Shown = Result.PixelGraphicNoWait();
  if (!Shown) return;
  const QString Advice = FormatAdvice(Info.suffix().toLower(), Shown->GetBitCountNum(), Shown->PaletteIdent());
  if (!Advice.isEmpty() && !YesNo(Advice)) return;

  pg::TPixelGraphic* Image = Result.PixelGraphic();
  if (!Image) return;
  if (Source) Image->SetGamma(Source->GetGamma());
  // The writer converts what the format cannot hold; the advice was given already.
  Image->SetSaveColorResWarningAction(pg::pgwaIgnore);
  Image->SaveToFile(FileName);
}

}  // namespace kv
