#pragma once
// TKVResultControls: the result page's parameters. The size in percent and pixels with
// the aspect-ratio coupling, the colour format with its palette lists, precision,
// sharpening, frame and interference. The controls write the settings they stand for,
// hand the job its parameters as one value and emit changed() after every change.

#include <QSize>
#include <QWidget>

#include <array>
#include <optional>
#include <vector>

#include "app/settings/settings_store.h"
#include "app/shrink/shrink_job.h"

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSlider;

namespace kv {

// What a run computes with.
struct TKVResultParams {
  TShrinkParams Shrink;
  // The percentages the settings keep after a run that completes; empty for an edit
  // without a positive number, which the settings store would not take back.
  std::optional<long double> WidthPercent, HeightPercent;
};

class TKVResultControls : public QWidget {
  Q_OBJECT

public:
  TKVResultControls(TKVSettings& Settings, QWidget* Parent);

  // The page's viewer goes left of the colour format, its commands right of the groups.
  void PlaceViewer(QWidget* Viewer);
  void PlaceCommands(QWidget* Commands);
  // Takes the settings' values into the controls (at start-up; emits nothing).
  void TransferIn();
  // A new source (nullptr or empty: none): the controls are enabled with it, the pixel
  // sizes and the palette lists follow it.
  void SetSource(const pg::TPixelGraphic* Source);
  // The palette rows may have changed (an individual palette, the options).
  void RefreshPalettes();
  // The parameters of a run; refreshes the palette choice first.
  TKVResultParams Params();
  // The result's size in pixels as the pixel edits hold it (0 for no positive number).
  QSize ResultPixels() const;

  // The text of an edit as a number (a point or a comma as decimal separator).
  static std::optional<long double> EditNumber(const QLineEdit& Edit);

signals:
  void changed();

protected:
  void changeEvent(QEvent* Event) override;

private:
  QWidget* CreateColorPanel();
  QWidget* CreateSizePanel();
  QWidget* CreateButtonPanel();
  void ConnectChangeHandlers();
  void RetranslateUi();
  void FitPaletteCombos();
  // Every control a change handler listens to.
  std::vector<QWidget*> ParameterControls() const;
  // The parameters, the dithering and interference options among them.
  void SetParametersEnabled(bool Enabled);
  // The controls' reaction to a change of Sender (nullptr: none in particular).
  void Update(QWidget* Sender, bool RefreshPalettes);
  void CoupleSizes(QWidget* Sender);
  void UpdateColorFormat(bool RefreshPalettes);
  void UpdateInterference();
  void WriteSettings();
  void FillPaletteCombos();
  void SelectPaletteEntry(int Row, bool Check);
  void ReadPaletteChoice();
  // The text of an edit as a number; a text that is not one becomes a selected "0".
  long double EditValue(QLineEdit& Edit);
  // A percentage in its shortest decimal form in the user's number format.
  static QString PercentText(long double Value);
  // A pixel edit takes as many digits as the largest percentage gives for SourceSize.
  static void FitPixelEdit(QLineEdit& Edit, int SourceSize);

  TKVSettings& FSettings;
  const pg::TPixelGraphic* FSource = nullptr;  // the source viewer's, read on this thread only
  bool FPaletteCombosFilled = false;
  QBoxLayout* FViewerRow = nullptr;
  QBoxLayout* FCommandRow = nullptr;

  // Names as their objectName.
  std::array<QRadioButton*, 4> FDepthButtons{};  // Result1BitRB .. Result24BitRB
  std::array<QComboBox*, 3> FPaletteCombos{};    // ResultPalette1BitComboBox .. 8Bit
  QCheckBox* ResultRGBWeightingCB = nullptr;
  QCheckBox* ResultDitheringCB = nullptr;
  QLabel* ResultWidthLabel = nullptr;
  QLabel* ResultHeightLabel = nullptr;
  QLabel* ResultWidthPixelsLabel = nullptr;
  QLabel* ResultHeightPixelsLabel = nullptr;
  QLineEdit* ResultWidthPercentEdit = nullptr;
  QLineEdit* ResultWidthPixelsEdit = nullptr;
  QLineEdit* ResultHeightPercentEdit = nullptr;
  QLineEdit* ResultHeightPixelsEdit = nullptr;
  QCheckBox* ResultKeepAspectRatioCB = nullptr;
  QLabel* ResultPrecisionLabel = nullptr;
  QRadioButton* ResultStretchModePreciseRB = nullptr;
  QRadioButton* ResultStretchModeFastRB = nullptr;
  QLabel* SharpenLabel = nullptr;
  QSlider* SharpenTrackBar = nullptr;
  QLabel* SharpenPercentLabel = nullptr;
  QLabel* BorderLabel = nullptr;
  QRadioButton* NoBorderRB = nullptr;
  QRadioButton* RectBorderRB = nullptr;
  QRadioButton* OvalBorderRB = nullptr;
  QLabel* InterferenceLabel = nullptr;
  QCheckBox* InterferenceCB = nullptr;
};

}  // namespace kv
