#pragma once
// TKVMainForm: the program's window. The source page shows the picture to shrink, the
// result page the computed copy with every parameter of the result; each change arms
// the shrink job, which runs 1.5 s later on this thread while the window stays usable.

#include <QMainWindow>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/settings/settings_store.h"
#include "app/shrink/shrink_job.h"
#include "pgraphic/qt/file_dialogs.h"
#include "pgraphic/qt/pg_image.h"

class QAction;
class QTranslator;
class QDialog;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPrinter;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabWidget;
class QWidget;

namespace kv {

class TKVStatusBarPanel;

enum class TJobStatus { Ready, Busy, Aborted, Waiting };

class TKVMainForm : public QMainWindow {
  Q_OBJECT

public:
  // Settings are read and changed in place; the caller loads them before and saves
  // them after the window's life.
  explicit TKVMainForm(TKVSettings& Settings, QWidget* Parent = nullptr);
  ~TKVMainForm() override;

  // Start-up with an optional file from the command line (empty: none).
  void FormCreate(const std::string& CommandLineFile);
  void SetCaptions();
  void LoadSource(const std::string& Path);

  // --- result parameter controls -----------------------------------------------------
  void UpdateControls(QWidget* Sender, bool NewSource, bool RefreshPalettes);
  void ConnectChangeHandlers();
  void DisconnectChangeHandlers();
  void FillPaletteCombos();
  bool SelectPaletteEntry(int Row, bool Check);
  void ReadPaletteChoice();

  // --- the job -------------------------------------------------------------------------
  void ArmJob();
  void StopJobTimer();
  void ThreadStartTimerTimer();
  void JobProgress(pg::TObject* Sender, int Step, int Max, bool& Abort);
  void SetStatus(TJobStatus Kind, int Step = 0, int Max = 0);
  void ShowQualityHint();
  bool JobRunning() const { return FJobRunning; }
  bool AbortRequested() const { return FAbortRequested; }
  QTimer& ThreadStartTimer() { return FThreadStartTimer; }

  // --- commands ------------------------------------------------------------------------
  void SourceOpenBitBtnClick();
  void SourceLoadFromClipboardBitBtnClick();
  void ResultSaveToFileAsBitBtnClick();
  void ResultSaveToClipboardBitBtnClick();
  void ClipBoardTimerTimer();
  void PaletteOpenMainMenuItemClick();
  void OptionsMainMenuItemClick();
  void HilfeInhaltMenuItemClick();
  void Info2Click();
  void FilePrintSourceMainMenuItemClick();
  void FilePrintResultMainMenuItemClick();
  void PageControlChange();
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
  pg::TPGOpenDialog& PGOpenDialog() { return FPGOpenDialog; }
  pg::TPGSaveDialog& PGSaveDialog() { return FPGSaveDialog; }
  const std::string& SourceFileName() const { return FSourceFileName; }
  QString StatusText(int Panel) const;
  bool German() const { return FSettings.Language == 7; }
  // The absolute, canonical form of a path (as it is when the file does not exist).
  static std::string ExpandedPath(const std::string& Path);

protected:
  void closeEvent(QCloseEvent* Event) override;
  void dragEnterEvent(QDragEnterEvent* Event) override;
  void dropEvent(QDropEvent* Event) override;
  void showEvent(QShowEvent* Event) override;

private:
  void CreateControls();
  QWidget* CreateSourcePage();
  QWidget* CreateResultPage();
  void CreateMenu();
  void CreateStatusBar();
  void SetResultCommandsEnabled(bool Enabled);
  // The result parameters, enabled only while there is a source.
  std::vector<QWidget*> ParameterControls() const;
  void SaveResult(const std::string& FileName);
  // The text of an edit as a number; a text that is not one becomes a selected "0".
  long double EditValue(QLineEdit& Edit);
  // The text of an edit as a number (a point or comma as decimal separator), untouched.
  static std::optional<long double> EditNumber(const QLineEdit& Edit);
  static int PixelCount(long double Value);
  // A percentage in its shortest decimal form (50 gives "50", 33.34 gives "33.34").
  static QString PercentText(long double Value);
  // A pixel edit's count; 0 for a text that is not a positive number.
  static int EditPixels(const QLineEdit& Edit);
  QPrinter& Printer();
  // Runs a command; an error it raises is shown in a box instead of leaving the event
  // loop.
  void Guarded(const std::function<void()>& Action);

  TKVSettings& FSettings;
  TAsk FAsk;
  std::string FSourceFileName;
  bool FJobRunning = false;
  bool FAbortRequested = false;
  QString FJobStepName;
  bool FPaletteCombosFilled = false;
  // The change handlers act only while this is 0; it starts blocked until start-up
  // connects them.
  int FChangeHandlersBlocked = 1;
  bool FChangeHandlersMade = false;
  std::uint64_t FLastBarUpdate = 0;
  std::unique_ptr<QTranslator> FQtTranslator;
  QTimer FClipBoardTimer, FThreadStartTimer;
  pg::TPGOpenDialog FPGOpenDialog, FPalettePGOpenDialog;
  pg::TPGSaveDialog FPGSaveDialog;
  std::unique_ptr<QPrinter> FPrinter;

  // Controls, owned by the window through their parents; names as their objectName.
  QTabWidget* PageControl = nullptr;
  QWidget* SourceTabSheet = nullptr;
  QWidget* ResultTabSheet = nullptr;
  pg::TPGImage* FSourcePGImage = nullptr;
  pg::TPGImage* FResultPGImage = nullptr;
  QLabel* SourceSizeLabel = nullptr;
  QLabel* SourceColorLabel = nullptr;
  QPushButton* SourceOpenBitBtn = nullptr;
  QPushButton* SourceLoadFromClipboardBitBtn = nullptr;
  std::array<QRadioButton*, 4> FDepthButtons{};   // Result1BitRB .. Result24BitRB
  std::array<QComboBox*, 3> FPaletteCombos{};     // ResultPalette1BitComboBox .. 8Bit
  QCheckBox* ResultRGBWeightingCB = nullptr;
  QCheckBox* ResultDitheringCB = nullptr;
  QLineEdit* ResultWidthPercentEdit = nullptr;
  QLineEdit* ResultWidthPixelsEdit = nullptr;
  QLineEdit* ResultHeightPercentEdit = nullptr;
  QLineEdit* ResultHeightPixelsEdit = nullptr;
  QCheckBox* ResultKeepAspectRatioCB = nullptr;
  QRadioButton* ResultStretchModePreciseRB = nullptr;
  QRadioButton* ResultStretchModeFastRB = nullptr;
  QSlider* SharpenTrackBar = nullptr;
  QLabel* SharpenPercentLabel = nullptr;
  QRadioButton* NoBorderRB = nullptr;
  QRadioButton* RectBorderRB = nullptr;
  QRadioButton* OvalBorderRB = nullptr;
  QLabel* InterferenceLabel = nullptr;
  QCheckBox* InterferenceCB = nullptr;
  QPushButton* ResultSaveToFileAsBitBtn = nullptr;
  QPushButton* ResultSaveToClipboardBitBtn = nullptr;
  std::array<QLabel*, 4> FStatusPanels{};
  TKVStatusBarPanel* FStatusBarDrawPanel = nullptr;
  QAction* FileSaveAsMainMenuItem = nullptr;
  QAction* FilePrintSourceMainMenuItem = nullptr;
  QAction* FilePrintResultMainMenuItem = nullptr;
  QAction* CopyMenuItem = nullptr;
  QAction* PasteMenuItem = nullptr;
};

}  // namespace kv
