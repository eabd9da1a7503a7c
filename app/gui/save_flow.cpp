// Saving the result: the save dialog with the suggested name and folder, the advice
// on formats that do not suit the result, and the save itself.

#include <QFileInfo>

#include "app/gui/format_advice.h"
#include "app/gui/main_form.h"

namespace kv {

void TKVMainForm::ResultSaveToFileAsBitBtnClick() {
  FPGSaveDialog.SetFileName("");
  const QString SourceName = QString::fromStdString(FSourceFileName).trimmed();
  if (!SourceName.isEmpty() && FSettings.SaveSuggestSourceFileName && !QFileInfo(SourceName).fileName().isEmpty())
    FPGSaveDialog.SetFileName(FSourceFileName);
  FPGSaveDialog.SetInitialDir(FSettings.SaveDir);
  const QString OpenDir = QString::fromStdString(FSettings.OpenDir).trimmed();
  if (!SourceName.isEmpty() && !OpenDir.isEmpty() && FSettings.SaveSuggestSourceDirectory)
    FPGSaveDialog.SetInitialDir(OpenDir.toStdString());
  if (!FAsk.FileDialog(FPGSaveDialog)) return;

  const std::string FileName = FPGSaveDialog.GetFileName();
  const QFileInfo Info(QString::fromStdString(ExpandedPath(FileName)));
  FSettings.SaveDir = Info.absolutePath().toStdString();
  const pg::TPixelGraphic* Result = FResultPGImage->PixelGraphicNoWait();
  if (!Result) return;
  const QString Advice = FormatAdvice(Info.suffix().toLower(), Result->GetBitCountNum(), Result->PaletteIdent(), German());
  if (!Advice.isEmpty() && !FAsk.YesNo(Advice)) return;
  SaveResult(FileName);
}

void TKVMainForm::SaveResult(const std::string& FileName) {
  pg::TPixelGraphic* Result = FResultPGImage->PixelGraphic();
  if (!Result) return;
  if (const pg::TPixelGraphic* Source = FSourcePGImage->PixelGraphicNoWait()) Result->SetGamma(Source->GetGamma());
  // The writer converts what the format cannot hold; the advice was given already.
  Result->SetSaveColorResWarningAction(pg::pgwaIgnore);
  Result->SaveToFile(FileName);
}

}  // namespace kv
