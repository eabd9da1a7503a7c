#pragma once
// TKVMainForm: the program's window. The source page shows the picture to shrink, the
// result page the computed copy with every parameter of the result; each change arms
// the shrink job, which runs on a worker 1.5 s later while the window stays usable.
// Pictures are decoded on a worker too.

#include <QMainWindow>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

#include "app/gui/save_flow.h"
#include "app/gui/shrink_job_runner.h"
#include "app/settings/settings_store.h"
#include "pgraphic/qt/file_dialogs.h"
#include "pgraphic/qt/pg_image.h"

class QAction;
class QDialog;
class QLabel;
class QMenu;
class QPrinter;
class QPushButton;
class QTabWidget;

namespace kv {

class TKVResultControls;
class TKVSourceLoader;
class TKVStatusBar;

class TKVMainForm : public QMainWindow {
  Q_OBJECT

public:
  // Settings are read and changed in place; the caller loads them before and saves
  // them after the window's life.
  explicit TKVMainForm(TKVSettings& Settings, QWidget* Parent = nullptr);
  ~TKVMainForm() override;

  // Start-up with an optional file from the command line (empty: none).
  void FormCreate(const std::string& CommandLineFile);
  // Switches the program to the settings' language; every window retranslates.
  void SetCaptions();
  // Starts decoding the file; the source changes when it is read (see Loading).
  void LoadSource(const std::string& Path);
  bool Loading() const;

  // --- commands ------------------------------------------------------------------------
  void SourceOpenBitBtnClick();
  void SourceLoadFromClipboardBitBtnClick();
  void ResultSaveToFileAsBitBtnClick();
  void ResultSaveToClipboardBitBtnClick();
  void PaletteOpenMainMenuItemClick();
  void OptionsMainMenuItemClick();
  void HilfeInhaltMenuItemClick();
  void Info2Click();
  void FilePrintSourceMainMenuItemClick();
  void FilePrintResultMainMenuItemClick();
  // The first of several dropped files becomes the source.
  void FilesDropped(const QStringList& Paths);

  // Questions the window asks: replaceable, so that tests answer them.
  struct TAsk {
    // A warning with Yes and No; true for Yes.
    std::function<bool(const QString& Text)> YesNo;
    // A plain message, and an error.
    std::function<void(const QString& Text)> Message;
    std::function<void(const QString& Text)> Error;
    // Runs a file dialog; false when cancelled.
    std::function<bool(pg::TPGOpenDialog& Dialog)> FileDialog;
    // Runs a modal dialog; true when confirmed.
    std::function<bool(QDialog& Dialog)> Dialog;
  };
  TAsk& Ask() { return FAsk; }

  pg::TPGImage* SourcePGImage() const { return FSourcePGImage; }
  pg::TPGImage* ResultPGImage() const { return FResultPGImage; }
  TKVShrinkJobRunner& JobRunner() { return *FJobRunner; }
  const QTimer& ThreadStartTimer() const { return FJobRunner->Timer(); }
  bool JobRunning() const { return FJobRunner->Running(); }
  pg::TPGOpenDialog& PGOpenDialog() { return FPGOpenDialog; }
  pg::TPGSaveDialog& PGSaveDialog() { return FSaveFlow.Dialog(); }
  const std::string& SourceFileName() const { return FSourceFileName; }
  QString StatusText(int Panel) const;
  QString ZoomText() const;
  // The document name of a printout: the source's file name, or the result's.
  QString PrintTitle(bool Result) const;
  bool German() const;

protected:
  void changeEvent(QEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void dragEnterEvent(QDragEnterEvent* Event) override;
  void dropEvent(QDropEvent* Event) override;
  void showEvent(QShowEvent* Event) override;

private:
  void CreateControls();
  QWidget* CreateSourcePage();
  QWidget* CreateResultPage();
  void CreateMenu();
  void CreateViewMenu(QMenu* View);
  // The size and place the settings keep, or the usual size.
  void RestoreWindowGeometry();
  // The viewer of the page on view, and its zoom in the status bar.
  pg::TPGImage* CurrentViewer() const;
  void ShowZoom();
  void ConnectJob();
  void ConnectLoader();
  void WatchClipboard();
  void RetranslateUi();
  void ShowSourceInfo();
  bool HasSource() const;
  bool HasResult() const;
  // The source changed: its description, the result cleared, the parameters follow.
  void SourceChanged();
  void ArmJob();
  // Why the size asked for cannot be made; empty when it can (or there is no source).
  QString SizeRefusal() const;
  // Panel 3's note: loading, a refused size, or that the result shown is an older one.
  void ShowJobNote();
  void TakeJobResult();
  void ShowQualityHint();
  void ClipboardChanged();
  void SetResultCommandsEnabled(bool Enabled);
  // Shows that a picture is being decoded, or no longer.
  void ShowLoading(bool Loading);
  void StartLoading();
  void LoadEnded(bool Ok, const QString& Message);
  QPrinter& Printer();
  // Runs a command; an error it raises is shown in a box instead of leaving the event
  // loop.
  void Guarded(const std::function<void()>& Action);

  TKVSettings& FSettings;
  TAsk FAsk;
  std::string FSourceFileName;
  // The file being decoded (empty for a paste), for the title once it is read.
  QString FLoadingPath;
  // A run was due when a load began: it is due again if the load fails.
  bool FJobDueBeforeLoading = false;
  // The source as the job reads it: a copy made when it was loaded.
  std::shared_ptr<const pg::TPixelGraphic> FJobSource;
  QTimer FClipboardPoll;
  pg::TPGOpenDialog FPGOpenDialog, FPalettePGOpenDialog;
  TKVSaveFlow FSaveFlow;
  std::unique_ptr<QPrinter> FPrinter;
  TKVShrinkJobRunner* FJobRunner = nullptr;
  TKVSourceLoader* FSourceLoader = nullptr;

  // Controls, owned by the window through their parents; names as their objectName.
  QTabWidget* PageControl = nullptr;
  QWidget* SourceTabSheet = nullptr;
  QWidget* ResultTabSheet = nullptr;
  pg::TPGImage* FSourcePGImage = nullptr;
  pg::TPGImage* FResultPGImage = nullptr;
  TKVResultControls* FResultControls = nullptr;
  QLabel* SourceSizeLabel = nullptr;
  QLabel* SourceColorLabel = nullptr;
  QPushButton* SourceOpenBitBtn = nullptr;
  QPushButton* SourceLoadFromClipboardBitBtn = nullptr;
  QPushButton* ResultSaveToFileAsBitBtn = nullptr;
  QPushButton* ResultSaveToClipboardBitBtn = nullptr;
  TKVStatusBar* FStatusBar = nullptr;
  QAction* FileSaveAsMainMenuItem = nullptr;
  QAction* FilePrintSourceMainMenuItem = nullptr;
  QAction* FilePrintResultMainMenuItem = nullptr;
  QAction* CopyMenuItem = nullptr;
  QAction* PasteMenuItem = nullptr;
};

}  // namespace kv
