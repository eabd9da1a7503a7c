#pragma once
// TKVOptionsForm: the options dialog. It edits the settings the main window has no
// controls for, in memory: the caller transfers them in, runs the dialog and transfers
// them out when the user confirms with OK:
//
//   TKVOptionsForm Form(Parent, ResultImage);
//   Form.TransferIn(Settings);
//   if (Form.exec() == QDialog::Accepted) Form.TransferOut(Settings);
//
// The fields are checked while the user types; OK stays disabled while any of them is
// invalid. The JPEG page tests the chosen JPEG settings on the result image: it writes
// it to a temporary JPEG file, reads it back and shows it with the times and the size.

#include <QColor>
#include <QDialog>
#include <QFrame>
#include <QString>

#include <functional>
#include <optional>

#include "app/gui/language.h"

class QButtonGroup;
class QCheckBox;
class QColorDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace pg {
class TPixelGraphic;
}

namespace kv {

struct TKVSettings;
class TKVJPEGPreviewForm;

// A rectangle filled with one colour and outlined, like a swatch.
class TKVColorShape : public QFrame {
public:
  explicit TKVColorShape(QWidget* Parent);
  QColor GetBrushColor() const { return FBrushColor; }
  void SetBrushColor(const QColor& Value);

protected:
  void paintEvent(QPaintEvent* Event) override;

private:
  QColor FBrushColor = Qt::white;
};

class TKVOptionsForm : public QDialog {
  Q_OBJECT

public:
  // Shows the finished preview form; by default modally (exec).
  using TShowPreview = std::function<void(TKVJPEGPreviewForm& Form)>;
  // Asks for a colour starting from Initial; no value when the user cancels. By default
  // FrameColorDialog, modally.
  using TChooseColor = std::function<std::optional<QColor>(const QColor& Initial)>;
  // Reports a failed JPEG test; by default in a message box.
  using TShowError = std::function<void(const QString& Message)>;

  // ResultImage is the image the JPEG test writes: null or empty disables the test. It
  // is only read, and must stay alive and unchanged while the dialog exists.
  TKVOptionsForm(QWidget* Parent, const pg::TPixelGraphic* ResultImage);
  ~TKVOptionsForm() override;

  // Fills the controls from the application settings and the library-wide ones, and
  // captions the dialog in the language of Settings.
  void TransferIn(const TKVSettings& Settings);
  // Writes the controls back. A field whose text is not valid leaves its setting as it
  // was (OK is disabled then anyway); an unchanged gamma text keeps the exact value.
  void TransferOut(TKVSettings& Settings) const;

  // Captions every control: German for LanguageGerman, English for any other value.
  void ApplyLanguage(int Language);
  int CaptionLanguage() const { return FLanguage; }
  // Enables OK and the test button and shows the system-colour check box as the texts
  // of the edits allow.
  void ValidateInputs();

  void SetShowPreview(TShowPreview Value) { FShowPreview = std::move(Value); }
  void SetChooseColor(TChooseColor Value) { FChooseColor = std::move(Value); }
  void SetShowError(TShowError Value) { FShowError = std::move(Value); }

  // Handlers, public so that the main window and tests can act as the user would.
  void EditChange() { ValidateInputs(); }
  void OptionsEnglishRBClick() { ApplyLanguage(LanguageEnglish); }
  void OptionsDeutschRBClick() { ApplyLanguage(LanguageGerman); }
  void FrameChooseColorBtnClick();
  // Runs the JPEG settings test and shows its result; a failure is reported through
  // the error handler after the temporary file is gone and the settings are restored.
  void JPEGPrevButtonClick();

  // --- controls (owned by the dialog) --------------------------------------------
  QTabWidget* OptionsPageControl = nullptr;
  QFrame* Panel1 = nullptr;
  QPushButton* OKButton = nullptr;
  QPushButton* CancelButton = nullptr;
  QColorDialog* FrameColorDialog = nullptr;

  QWidget* LangTabSheet = nullptr;
  QRadioButton* OptionsEnglishRB = nullptr;
  QRadioButton* OptionsDeutschRB = nullptr;

  QWidget* MemTabSheet = nullptr;
  QLabel* MemLabel = nullptr;
  QLineEdit* MemEdit = nullptr;
  QLabel* MB = nullptr;

  QWidget* OptPalTabSheet = nullptr;
  QLabel* OptPalSizeLabel = nullptr;
  QLineEdit* OptPalSizeEdit = nullptr;
  QLabel* OptPalEntriesLabel = nullptr;
  QCheckBox* OptPalIncludeSysColCB = nullptr;

  QWidget* FrameTabSheet = nullptr;
  QLabel* FrameSizeLabel = nullptr;
  QLineEdit* FrameEdit = nullptr;
  QLabel* FrameColorLabel = nullptr;
  TKVColorShape* FrameShape = nullptr;
  QPushButton* FrameChooseColorBtn = nullptr;

  QWidget* SearchPalTabSheet = nullptr;
  QRadioButton* SearchColorFastRB = nullptr;
  QRadioButton* SearchColorPreciseRB = nullptr;

  QWidget* JPEGTabSheet = nullptr;
  QFrame* JPEGWPanel = nullptr;
  QLabel* JPEGWLabel = nullptr;
  QRadioButton* JPEGWIntFastRB = nullptr;
  QRadioButton* JPEGWIntPreciseRB = nullptr;
  QRadioButton* JPEGWFloatRB = nullptr;
  QLabel* JPEGWQualityLabel = nullptr;
  QLineEdit* JPEGWQualityEdit = nullptr;
  QCheckBox* JPEGWProgressiveCB = nullptr;
  QFrame* JPEGRPanel = nullptr;
  QLabel* JPEGRLabel = nullptr;
  QRadioButton* JPEGRIntFastRB = nullptr;
  QRadioButton* JPEGRIntPreciseRB = nullptr;
  QRadioButton* JPEGRFloatRB = nullptr;
  QPushButton* JPEGPrevButton = nullptr;
  QLabel* JPEGPrevActionLabel = nullptr;

  QWidget* PNGTabSheet = nullptr;
  QCheckBox* PNGGammaCorrectionOnReadCB = nullptr;
  QCheckBox* PNGWriteGammaCB = nullptr;
  QLabel* ScreenGammaLabel = nullptr;
  QLineEdit* ScreenGammaEdit = nullptr;

  QWidget* PXMTabSheet = nullptr;
  QRadioButton* PXMBinaryRB = nullptr;
  QRadioButton* PXMASCIIRB = nullptr;

  QWidget* TIFFTabSheet = nullptr;
  QLabel* TIFFWriteOptionsLabel = nullptr;
  QFrame* TIFFCompPanel = nullptr;
  QLabel* TIFFCompLabel = nullptr;
  QRadioButton* TIFFCompNoneRB = nullptr;
  QRadioButton* TIFFCompPackBitsRB = nullptr;
  QFrame* TIFFW24PIPanel = nullptr;
  QLabel* TIFFW24PILabel = nullptr;
  QRadioButton* TIFFRGBRB = nullptr;
  QRadioButton* TIFFCMYKRB = nullptr;
  QFrame* TIFFWGrayScalePanel = nullptr;
  QLabel* TIFFWGrayScaleLabel = nullptr;
  QRadioButton* TIFFBlackIsZeroRB = nullptr;
  QRadioButton* TIFFWhiteIsZeroRB = nullptr;
  QFrame* TIFFByteOrderPanel = nullptr;
  QLabel* TIFFByteOrderLabel = nullptr;
  QRadioButton* TIFFByteOrderIRB = nullptr;
  QRadioButton* TIFFByteOrderMRB = nullptr;
  QFrame* TIFFResPanel = nullptr;
  QLabel* TIFFResLabel = nullptr;
  QRadioButton* TIFFResNoneRB = nullptr;
  QRadioButton* TIFFResInchRB = nullptr;
  QRadioButton* TIFFResCentimeterRB = nullptr;
  QLabel* TIFFResXLabel = nullptr;
  QLineEdit* TIFFResHorizNEdit = nullptr;
  QLabel* TIFFResHorizSlashLabel = nullptr;
  QLineEdit* TIFFResHorizDEdit = nullptr;
  QLabel* TIFFResYLabel = nullptr;
  QLineEdit* TIFFResVertNEdit = nullptr;
  QLabel* TIFFResVertSlashLabel = nullptr;
  QLineEdit* TIFFResVertDEdit = nullptr;

  QWidget* SaveTabSheet = nullptr;
  QCheckBox* SaveSuggestSourceFileNameCB = nullptr;
  QCheckBox* SaveSuggestSourceDirectoryCB = nullptr;

  // Photos as cameras store them: orientation on load, metadata on save.
  QWidget* PhotoTabSheet = nullptr;
  QCheckBox* AutoOrientOnLoadCB = nullptr;
  QCheckBox* KeepMetadataCB = nullptr;

protected:
  // Every showing starts on the language page with fresh checks.
  void showEvent(QShowEvent* Event) override;

private:
  void CreateLangPage();
  void CreateMemPage();
  void CreateOptPalPage();
  void CreateFramePage();
  void CreateSearchPalPage();
  void CreateJPEGPage();
  void CreatePNGPage();
  void CreatePXMPage();
  void CreateTIFFPage();
  void CreateSavePage();
  void CreatePhotoPage();
  // A page holding two check boxes.
  void AddCheckBoxPage(QWidget*& Page, const char* Name, QCheckBox*& First, const char* FirstName, QCheckBox*& Second,
                       const char* SecondName);
  QWidget* AddPage(const char* Name);
  QRadioButton* AddRadio(QWidget* Parent, const char* Name, QButtonGroup* Group, int Id);
  QLineEdit* AddEdit(QWidget* Parent, const char* Name, int Characters);

  // The text in the dialog's current language.
  QString Tr(const char* English, const char* German) const;
  bool HasTestImage() const;
  void ShowAction(const QString& Text);
  void RunJPEGTest();

  const pg::TPixelGraphic* FResultImage;
  int FLanguage = LanguageEnglish;
  // The gamma as transferred in and its text: an unchanged text gives back the exact
  // value rather than its decimal rounding.
  long double FScreenGammaIn = 0;
  QString FScreenGammaTextIn;

  // One group per setting; the ids are the setting's values.
  QButtonGroup* FLanguageGroup = nullptr;
  QButtonGroup* FSearchColorGroup = nullptr;
  QButtonGroup* FJPEGWMethodGroup = nullptr;
  QButtonGroup* FJPEGRMethodGroup = nullptr;
  QButtonGroup* FPXMGroup = nullptr;
  QButtonGroup* FTIFFCompGroup = nullptr;
  QButtonGroup* FTIFFTrueColorGroup = nullptr;
  QButtonGroup* FTIFFGrayScaleGroup = nullptr;
  QButtonGroup* FTIFFByteOrderGroup = nullptr;
  QButtonGroup* FTIFFResUnitGroup = nullptr;

  TShowPreview FShowPreview;
  TChooseColor FChooseColor;
  TShowError FShowError;
};

}  // namespace kv
