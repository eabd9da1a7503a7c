#pragma once
// TPGOpenDialog and TPGSaveDialog: file dialogs whose filter lists come from the format
// registry, with a panel beside the file list that previews the selected file and tells
// what it holds. The dialog is Qt's own widget-based one, the same on every platform.
// The save dialog keeps the typed name's extension in step with the chosen file type.
//
// A dialog object holds the settings and the results and survives executions; every
// execution builds a new QFileDialog with a new panel (TPGFileDialogPanel), which owns
// the preview, its producer thread and the restart timer, and stops them when it goes.

#include <QColor>
#include <QFileDialog>
#include <QFont>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pgraphic/formats/file_format.h"
#include "pgraphic/pixel_graphic.h"
#include "pgraphic/qt/file_dialog_filters.h"
#include "pgraphic/qt/preview_thread.h"

namespace pg {

enum TOpenOption : std::uint32_t {
  ofOverwritePrompt = 1u << 0,     // save: ask before an existing file is replaced
  ofHideReadOnly = 1u << 1,        // kept with the options; the dialog has no read-only box
  ofAllowMultiSelect = 1u << 2,    // open: several files at once (Files)
  ofFileMustExist = 1u << 3,       // open: only existing files can be chosen
  ofShareAware = 1u << 4,          // required; see SetOptions
  ofNoDereferenceLinks = 1u << 5,  // symbolic links are returned as they are
};
using TOpenOptions = std::uint32_t;

// The lines the information area shows for a file: the format name, sub-format and
// details (each only when not empty) and the size line "2000x1000x16.7M 24 bit", which
// ends in ", 3" for a file of three images. "bit" is in the library's current language.
std::vector<std::string> InfoLines(const TPGImageInfo& Info);

// What a dialog's panel shows and how it makes its preview.
struct TPGPreviewSettings {
  TStretchMode StretchMode = smPrecise;
  TPaletteIdent Palette8BitSys24BitGraphic = pOptimized252Sys16;  // on screens of 8 bits
  TPaletteIdent Palette8BitSys8BitGraphic = pOptimized252Sys16;
  QColor ProgressClockBkColor;    // clock face; invalid: the palette's button colour
  QColor ProgressClockLineColor;  // outline and hands; invalid: the palette's dark shade
  bool ProgressClockVisible = true;
  bool ShowInfo = true;
  int DisplayDepth = 0;           // bits per pixel the preview is made for; 0: the screen's
  bool ReducedDecode = true;      // see TPreviewJob
};

class TPGFileDialogPanel;

// The preview area: a sunken frame, inside it the preview centred (fitted when larger),
// or the progress clock while the preview is made. It takes no focus and no clicks.
class TPGPreviewArea : public QWidget {
  Q_OBJECT

public:
  TPGPreviewArea(TPGFileDialogPanel& Panel, QWidget* Parent);
  // The interior a preview may fill, in device pixels.
  QSize InnerDeviceSize() const;

protected:
  void paintEvent(QPaintEvent* Event) override;

private:
  TPGFileDialogPanel& FPanel;
};

// The information area: the lines of InfoLines in the small information font, line k
// of n at the height k·h/n.
class TPGInfoArea : public QWidget {
  Q_OBJECT

public:
  TPGInfoArea(TPGFileDialogPanel& Panel, QWidget* Parent);

protected:
  void paintEvent(QPaintEvent* Event) override;

private:
  TPGFileDialogPanel& FPanel;
};

// The panel a dialog adds beside the file list of its QFileDialog (a child of it).
class TPGFileDialogPanel : public QWidget {
  Q_OBJECT

public:
  struct TSetup {
    TPGPreviewSettings Preview;
    bool SaveDialog = false;
    bool AllowMultiSelect = false;
    // The extension of every filter entry in order (entry 1 first); empty for entries
    // that are not a single format.
    std::vector<std::string> FilterExtensions;
  };

  TPGFileDialogPanel(QFileDialog& Dialog, TSetup Setup);
  ~TPGFileDialogPanel() override;  // stops the preview thread

  TPGPreviewArea* PreviewArea() const { return FPreviewArea; }
  TPGInfoArea* InfoArea() const { return FInfoArea; }
  const TPGPreviewSettings& Settings() const { return FSetup.Preview; }
  // The screen depth the previews are made for.
  int DisplayDepth() const { return FDisplayDepth; }

  // The finished preview; nullptr while none is there.
  TPixelGraphic* PreviewImage() const { return FPreviewImage.get(); }
  bool InfoValid() const { return FInfoValid; }
  const TPGImageInfo& Info() const { return FInfo; }
  // What the information area shows: nothing without valid information or ShowInfo.
  QStringList ShownInfoLines() const;
  const QFont& InfoFont() const { return FInfoFont; }
  // The progress clock: shown while a preview is made and progress has arrived.
  bool ClockShown() const { return FClockShown; }
  int ClockStage() const { return FClockStage; }
  int ClockPercent() const { return FClockPercent; }
  // Armed by every change of the selection; starts the preview when it fires.
  const QTimer& RestartTimer() const { return FRestartTimer; }

  // The extension of filter entry Index (from 1), as the dialog gave them.
  std::string FilterExtension(int Index) const;

signals:
  // The selection has rested: the preview producer is started. It reads the file's
  // information first, on its thread: nothing the panel does opens the file.
  void PreviewStarted();
  // The information of the file has arrived, valid or not (not for a file that is no
  // image, or no regular file with content; then no preview follows).
  void InfoRead();
  // A preview image has arrived.
  void PreviewReady();

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void SelectionChanged(const QString& Path);
  void StartPreview();
  void StopPreviewThread();
  QString PreviewPath() const;
  void InfoArrived(bool Valid, const TPGImageInfo& Info);
  void PaintReady(std::unique_ptr<TPixelGraphic> Preview);
  void PaintProgress(int Stage, int Percent);
  void FileTypeChanged(const QString& NameFilter);
  void PlaceOnScreen();

  QFileDialog& FDialog;
  TSetup FSetup;
  TPGPreviewArea* FPreviewArea = nullptr;
  TPGInfoArea* FInfoArea = nullptr;
  QFont FInfoFont;
  int FDisplayDepth = 24;
  std::unique_ptr<TPixelGraphic> FPreviewImage;
  // Always present: an idle one until the first preview starts.
  std::unique_ptr<TCreateOpenSaveDialogPaintPGThread> FPreviewThread;
  QTimer FRestartTimer;
  QString FCurrentPath;
  bool FInfoValid = false;
  TPGImageInfo FInfo;
  bool FClockShown = false;
  int FClockStage = 1;
  int FClockPercent = 0;
  bool FPlaced = false;
  std::optional<QString> FTypedName;  // the file name when the file type last changed
};

class TPGOpenDialog {
public:
  TPGOpenDialog();
  virtual ~TPGOpenDialog() = default;
  TPGOpenDialog(const TPGOpenDialog&) = delete;
  TPGOpenDialog& operator=(const TPGOpenDialog&) = delete;

  // --- the filter list ---------------------------------------------------------
  // The lower-case extension of filter entry Index (from 1); empty for entries that
  // are not a single format.
  virtual std::string GetFilterExtension(int Index) const;
  // The number of single-format entries.
  virtual int FilterFormatCount() const;
  virtual std::string BuildDefaultFilter() const;
  // The formats the dialog offers: the readers (open) or writers (save).
  virtual TFormatList FormatList() const;

  // --- running it ----------------------------------------------------------------
  // Shows the dialog modally; true when the user accepted a file.
  bool Execute(QWidget* Parent = nullptr);
  // The dialog Execute shows, configured and with its panel, not yet shown. With
  // UseDefaultFilter the filter is rebuilt first (texts in the current language).
  virtual std::unique_ptr<QFileDialog> CreateDialog(QWidget* Parent);
  // Reads FileName, Files and FilterIndex back from an accepted dialog.
  virtual void TakeResults(const QFileDialog& Dialog, bool Accepted);

  // --- properties ----------------------------------------------------------------
  const std::string& GetFileName() const { return FFileName; }
  void SetFileName(const std::string& Value) { FFileName = Value; }
  // Every chosen file (several with ofAllowMultiSelect); FileName is the first.
  const std::vector<std::string>& GetFiles() const { return FFiles; }
  // "description|pattern|description|pattern"
  const std::string& GetFilter() const { return FFilter; }
  void SetFilter(const std::string& Value) { FFilter = Value; }
  // From 1.
  int GetFilterIndex() const { return FFilterIndex; }
  void SetFilterIndex(int Value) { FFilterIndex = Value; }
  const std::string& GetInitialDir() const { return FInitialDir; }
  void SetInitialDir(const std::string& Value) { FInitialDir = Value; }
  const std::string& GetTitle() const { return FTitle; }
  void SetTitle(const std::string& Value) { FTitle = Value; }
  TOpenOptions GetOptions() const { return FOptions; }
  // A value without ofShareAware gets it added, after a warning box that says so.
  void SetOptions(TOpenOptions Value);
  bool GetUseDefaultFilter() const { return FUseDefaultFilter; }
  void SetUseDefaultFilter(bool Value) { FUseDefaultFilter = Value; }

  TStretchMode GetStretchMode() const { return FPreview.StretchMode; }
  void SetStretchMode(TStretchMode Value) { FPreview.StretchMode = Value; }
  TPaletteIdent GetPalette8BitSys24BitGraphic() const { return FPreview.Palette8BitSys24BitGraphic; }
  void SetPalette8BitSys24BitGraphic(TPaletteIdent Value) { FPreview.Palette8BitSys24BitGraphic = Value; }
  TPaletteIdent GetPalette8BitSys8BitGraphic() const { return FPreview.Palette8BitSys8BitGraphic; }
  void SetPalette8BitSys8BitGraphic(TPaletteIdent Value) { FPreview.Palette8BitSys8BitGraphic = Value; }
  QColor GetProgressClockBkColor() const { return FPreview.ProgressClockBkColor; }
  void SetProgressClockBkColor(QColor Value) { FPreview.ProgressClockBkColor = Value; }
  QColor GetProgressClockLineColor() const { return FPreview.ProgressClockLineColor; }
  void SetProgressClockLineColor(QColor Value) { FPreview.ProgressClockLineColor = Value; }
  bool GetProgressClockVisible() const { return FPreview.ProgressClockVisible; }
  void SetProgressClockVisible(bool Value) { FPreview.ProgressClockVisible = Value; }
  bool GetShowInfo() const { return FPreview.ShowInfo; }
  void SetShowInfo(bool Value) { FPreview.ShowInfo = Value; }
  // Bits per pixel the previews are made for; 0 (the default): the screen's.
  int GetDisplayDepth() const { return FPreview.DisplayDepth; }
  void SetDisplayDepth(int Value) { FPreview.DisplayDepth = Value; }
  // Lets the preview decode JPEG files at a reduced scale (the default).
  bool GetReducedDecode() const { return FPreview.ReducedDecode; }
  void SetReducedDecode(bool Value) { FPreview.ReducedDecode = Value; }

protected:
  explicit TPGOpenDialog(bool SaveDialog);
  // The chosen files; FileName becomes the first.
  void SetFiles(std::vector<std::string> Files);

private:
  std::string FFileName;
  std::vector<std::string> FFiles;
  std::string FFilter;
  int FFilterIndex = 1;
  std::string FInitialDir;
  std::string FTitle;
  TOpenOptions FOptions = ofHideReadOnly | ofShareAware;
  bool FUseDefaultFilter = true;
  TPGPreviewSettings FPreview;
  bool FSave;
};

class TPGSaveDialog : public TPGOpenDialog {
public:
  TPGSaveDialog();

  std::string GetFilterExtension(int Index) const override;
  int FilterFormatCount() const override;
  std::string BuildDefaultFilter() const override;
  TFormatList FormatList() const override;

  // Also preselects the file type of FileName's extension.
  std::unique_ptr<QFileDialog> CreateDialog(QWidget* Parent) override;
  // Also gives a name without extension the chosen type's.
  void TakeResults(const QFileDialog& Dialog, bool Accepted) override;
};

}  // namespace pg
