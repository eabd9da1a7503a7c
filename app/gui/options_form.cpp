#include "app/gui/options_form.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryFile>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <memory>
#include <type_traits>
#include <utility>

#include "app/gui/jpeg_preview_form.h"
#include "app/settings/settings_store.h"
#include "pgraphic/pixel_graphic.h"
#include "pgraphic/qt/pg_image.h"
#include "pgraphic/settings.h"
#include "pgraphic/stream.h"

namespace kv {

namespace {

// ---- reading the edits --------------------------------------------------------------

// Any value beyond this is out of every range the dialog accepts; saturating there keeps
// very long digit strings numbers (out of range) instead of overflowing.
constexpr long long IntegerSaturation = 1'000'000'000'000'000LL;

// A decimal integer with an optional sign, blanks around it ignored; no value for a text
// that is not one.
std::optional<long long> IntegerOf(const QString& Text) {
  const QString T = Text.trimmed();
  qsizetype i = 0;
  bool Negative = false;
  if (i < T.size() && (T[i] == QLatin1Char('+') || T[i] == QLatin1Char('-'))) Negative = T[i++] == QLatin1Char('-');
  if (i == T.size()) return std::nullopt;
  long long Value = 0;
  for (; i < T.size(); ++i) {
    const char16_t C = T[i].unicode();
    if (C < u'0' || C > u'9') return std::nullopt;
    Value = std::min(Value * 10 + (C - u'0'), IntegerSaturation);
  }
  return Negative ? -Value : Value;
}

// A finite floating-point number in the notation of the user's locale; the point and
// the comma are taken as the decimal separator too, since a gamma is never written with
// digit grouping.
std::optional<double> FloatOf(const QString& Text) {
  const QString T = Text.trimmed();
  if (T.isEmpty()) return std::nullopt;
  bool Ok = false;
  QLocale Local;
  Local.setNumberOptions(QLocale::RejectGroupSeparator);
  double Value = Local.toDouble(T, &Ok);
  if (!Ok) {
    QString Plain = T;
    Plain.replace(Local.decimalPoint(), QStringLiteral("."));
    Plain.replace(QLatin1Char(','), QLatin1Char('.'));
    QLocale C = QLocale::c();
    C.setNumberOptions(QLocale::RejectGroupSeparator);
    Value = C.toDouble(Plain, &Ok);
  }
  if (!Ok || !std::isfinite(Value)) return std::nullopt;
  return Value;
}

QString FloatText(long double Value) {
  QLocale Local;
  Local.setNumberOptions(Local.numberOptions() | QLocale::OmitGroupSeparator);
  return Local.toString(static_cast<double>(Value), 'g', QLocale::FloatingPointShortest);
}

bool Within(std::optional<long long> Value, long long Lo, long long Hi) { return Value && *Value >= Lo && *Value <= Hi; }

constexpr long long IntMax = std::numeric_limits<int>::max();

// The ranges OK requires.
constexpr long long QualityLo = 0, QualityHi = 100;
constexpr long long BorderLo = 2, BorderHi = 1000;
constexpr long long MemLo = 1, MemHi = 1024;
constexpr long long PaletteLo = 2, PaletteHi = 256;
constexpr long long ResolutionLo = 1, ResolutionHi = IntMax;  // the library keeps them as int
constexpr double GammaHi = 10.0;
// More colours than the 16 system colours themselves leave room for other entries.
constexpr long long SysColorsLo = 17;

bool GammaValid(std::optional<double> Value) { return Value && *Value > 0 && *Value <= GammaHi; }

template <typename T>
void CheckId(QButtonGroup* Group, T Value) {
  if (QAbstractButton* Button = Group->button(static_cast<int>(Value))) Button->setChecked(true);
}

// The checked button's id, or Fallback when none is checked.
int CheckedId(const QButtonGroup* Group, int Fallback) {
  const int Id = Group->checkedId();
  return Id == -1 ? Fallback : Id;
}

// ---- resources the JPEG test borrows -------------------------------------------------

// Keeps the library's four JPEG settings and puts them back when it goes out of scope.
class TJPEGSettingsGuard {
public:
  TJPEGSettingsGuard() = default;
  ~TJPEGSettingsGuard() {
    pg::JPEGCompMethod = FCompMethod;
    pg::JPEGCompQuality = FCompQuality;
    pg::JPEGCompProgressive = FCompProgressive;
    pg::JPEGDecompMethod = FDecompMethod;
  }
  TJPEGSettingsGuard(const TJPEGSettingsGuard&) = delete;
  TJPEGSettingsGuard& operator=(const TJPEGSettingsGuard&) = delete;

private:
  const std::uint8_t FCompMethod = pg::JPEGCompMethod;
  const std::uint8_t FCompQuality = pg::JPEGCompQuality;
  const bool FCompProgressive = pg::JPEGCompProgressive;
  const std::uint8_t FDecompMethod = pg::JPEGDecompMethod;
};

template <typename F>
class TScopeExit {
public:
  explicit TScopeExit(F Action) : FAction(std::move(Action)) {}
  ~TScopeExit() { FAction(); }
  TScopeExit(const TScopeExit&) = delete;
  TScopeExit& operator=(const TScopeExit&) = delete;

private:
  F FAction;
};

// ---- the page tabs -------------------------------------------------------------------

// Ten pages do not fit in one row of tabs at a dialog's width, and a scrolling row hides
// most of them. The tabs stand in a column on the left instead, with their captions
// written horizontally and left-aligned, so every caption stays readable at once.
class TLeftTabStyle : public QProxyStyle {
public:
  QSize sizeFromContents(ContentsType Type, const QStyleOption* Option, const QSize& Size,
                         const QWidget* Widget) const override {
    QSize Result = QProxyStyle::sizeFromContents(Type, Option, Size, Widget);
    if (Type == CT_TabBarTab && IsVertical(Option)) {
      const auto* Tab = qstyleoption_cast<const QStyleOptionTab*>(Option);
      Result.transpose();
      const int Needed = Tab->fontMetrics.horizontalAdvance(Tab->text) +
                         pixelMetric(PM_TabBarTabHSpace, Option, Widget) + LabelIndent;
      Result.setWidth(std::max(Result.width(), Needed));
    }
    return Result;
  }

  QRect subElementRect(SubElement Element, const QStyleOption* Option, const QWidget* Widget) const override {
    if (Element == SE_TabBarTabText && IsVertical(Option)) {
      QStyleOptionTab Horizontal(*qstyleoption_cast<const QStyleOptionTab*>(Option));
      Horizontal.shape = QTabBar::RoundedNorth;
      return QProxyStyle::subElementRect(Element, &Horizontal, Widget);
    }
    return QProxyStyle::subElementRect(Element, Option, Widget);
  }

  void drawControl(ControlElement Element, const QStyleOption* Option, QPainter* Painter,
                   const QWidget* Widget) const override {
    if (Element == CE_TabBarTabLabel && IsVertical(Option)) {
      QStyleOptionTab Horizontal(*qstyleoption_cast<const QStyleOptionTab*>(Option));
      Horizontal.shape = QTabBar::RoundedNorth;
      const QRect TextRect = subElementRect(SE_TabBarTabText, &Horizontal, Widget).adjusted(LabelIndent, 0, 0, 0);
      drawItemText(Painter, TextRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, Horizontal.palette,
                   (Horizontal.state & State_Enabled) != 0, Horizontal.text, QPalette::WindowText);
      return;
    }
    QProxyStyle::drawControl(Element, Option, Painter, Widget);
  }

private:
  // Left-aligned captions sit a little away from the tab's edge.
  static constexpr int LabelIndent = 4;

  static bool IsVertical(const QStyleOption* Option) {
    const auto* Tab = qstyleoption_cast<const QStyleOptionTab*>(Option);
    if (!Tab) return false;
    switch (Tab->shape) {
      case QTabBar::RoundedWest:
      case QTabBar::RoundedEast:
      case QTabBar::TriangularWest:
      case QTabBar::TriangularEast: return true;
      default: return false;
    }
  }
};

QFrame* NewPanel(QWidget* Parent, const char* Name) {
  auto* Panel = new QFrame(Parent);
  Panel->setObjectName(QLatin1String(Name));
  Panel->setFrameShape(QFrame::StyledPanel);
  Panel->setFrameShadow(QFrame::Sunken);
  return Panel;
}

QLabel* NewLabel(QWidget* Parent, const char* Name, const QString& Text = {}) {
  auto* Label = new QLabel(Text, Parent);
  Label->setObjectName(QLatin1String(Name));
  return Label;
}

QCheckBox* NewCheckBox(QWidget* Parent, const char* Name) {
  auto* Box = new QCheckBox(Parent);
  Box->setObjectName(QLatin1String(Name));
  return Box;
}

}  // namespace

// ---- TKVColorShape -------------------------------------------------------------------

TKVColorShape::TKVColorShape(QWidget* Parent) : QFrame(Parent) {}

void TKVColorShape::SetBrushColor(const QColor& Value) {
  FBrushColor = Value;
  update();
}

void TKVColorShape::paintEvent(QPaintEvent*) {
  QPainter Painter(this);
  Painter.setPen(palette().color(QPalette::WindowText));
  Painter.setBrush(FBrushColor);
  Painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// ---- TKVOptionsForm: construction ----------------------------------------------------

TKVOptionsForm::TKVOptionsForm(QWidget* Parent, const pg::TPixelGraphic* ResultImage)
    : QDialog(Parent), FResultImage(ResultImage) {
  setObjectName(QStringLiteral("KVOptionsForm"));

  OptionsPageControl = new QTabWidget(this);
  OptionsPageControl->setObjectName(QStringLiteral("OptionsPageControl"));
  OptionsPageControl->setTabPosition(QTabWidget::West);
  OptionsPageControl->tabBar()->setElideMode(Qt::ElideNone);
  // The tab bar does not own its style; as the tab bar's child the style lives exactly
  // as long as the tab bar.
  auto* TabStyle = new TLeftTabStyle;
  TabStyle->setParent(OptionsPageControl->tabBar());
  OptionsPageControl->tabBar()->setStyle(TabStyle);

  CreateLangPage();
  CreateMemPage();
  CreateOptPalPage();
  CreateFramePage();
  CreateSearchPalPage();
  CreateJPEGPage();
  CreatePNGPage();
  CreatePXMPage();
  CreateTIFFPage();
  CreateSavePage();
  CreatePhotoPage();

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  OKButton = new QPushButton(QStringLiteral("OK"), Panel1);
  OKButton->setObjectName(QStringLiteral("OKButton"));
  OKButton->setDefault(true);
  CancelButton = new QPushButton(Panel1);
  CancelButton->setObjectName(QStringLiteral("CancelButton"));
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  auto* ButtonRow = new QHBoxLayout(Panel1);
  ButtonRow->setContentsMargins(0, 0, 0, 0);
  ButtonRow->addStretch(1);
  ButtonRow->addWidget(OKButton);
  ButtonRow->addWidget(CancelButton);

  auto* FormLayout = new QVBoxLayout(this);
  FormLayout->addWidget(OptionsPageControl, 1);
  FormLayout->addWidget(Panel1);

  FrameColorDialog = new QColorDialog(this);
  FrameColorDialog->setObjectName(QStringLiteral("FrameColorDialog"));

  FShowPreview = [](TKVJPEGPreviewForm& Form) { Form.exec(); };
  FChooseColor = [this](const QColor& Initial) -> std::optional<QColor> {
    FrameColorDialog->setCurrentColor(Initial);
    if (FrameColorDialog->exec() != QDialog::Accepted) return std::nullopt;
    return FrameColorDialog->selectedColor();
  };
  FShowError = [this](const QString& Message) {
    QMessageBox::critical(this, QGuiApplication::applicationDisplayName(), Message);
  };

  connect(OptionsEnglishRB, &QRadioButton::clicked, this, [this] { OptionsEnglishRBClick(); });
  connect(OptionsDeutschRB, &QRadioButton::clicked, this, [this] { OptionsDeutschRBClick(); });
  connect(FrameChooseColorBtn, &QPushButton::clicked, this, [this] { FrameChooseColorBtnClick(); });
  connect(JPEGPrevButton, &QPushButton::clicked, this, [this] { JPEGPrevButtonClick(); });
  for (QLineEdit* Edit : {OptPalSizeEdit, FrameEdit, JPEGWQualityEdit, ScreenGammaEdit, TIFFResHorizNEdit,
                          TIFFResHorizDEdit, TIFFResVertNEdit, TIFFResVertDEdit, MemEdit})
    connect(Edit, &QLineEdit::textChanged, this, [this] { EditChange(); });

  ApplyLanguage(LanguageEnglish);
  JPEGPrevActionLabel->clear();
  ValidateInputs();
}

TKVOptionsForm::~TKVOptionsForm() = default;

QWidget* TKVOptionsForm::AddPage(const char* Name) {
  auto* Page = new QWidget;
  Page->setObjectName(QLatin1String(Name));
  OptionsPageControl->addTab(Page, QString());
  return Page;
}

QRadioButton* TKVOptionsForm::AddRadio(QWidget* Parent, const char* Name, QButtonGroup* Group, int Id) {
  auto* Radio = new QRadioButton(Parent);
  Radio->setObjectName(QLatin1String(Name));
  Group->addButton(Radio, Id);
  return Radio;
}

QLineEdit* TKVOptionsForm::AddEdit(QWidget* Parent, const char* Name, int Characters) {
  auto* Edit = new QLineEdit(Parent);
  Edit->setObjectName(QLatin1String(Name));
  // Room for the digits plus the frame and the text margins.
  Edit->setFixedWidth(Edit->fontMetrics().horizontalAdvance(QString(Characters, QLatin1Char('0'))) + 16);
  return Edit;
}

void TKVOptionsForm::CreateLangPage() {
  LangTabSheet = AddPage("LangTabSheet");
  FLanguageGroup = new QButtonGroup(this);
  OptionsEnglishRB = AddRadio(LangTabSheet, "OptionsEnglishRB", FLanguageGroup, LanguageEnglish);
  OptionsDeutschRB = AddRadio(LangTabSheet, "OptionsDeutschRB", FLanguageGroup, LanguageGerman);
  auto* Layout = new QVBoxLayout(LangTabSheet);
  Layout->addWidget(OptionsEnglishRB);
  Layout->addWidget(OptionsDeutschRB);
  Layout->addStretch(1);
}

void TKVOptionsForm::CreateMemPage() {
  MemTabSheet = AddPage("MemTabSheet");
  MemLabel = NewLabel(MemTabSheet, "MemLabel");
  MemLabel->setWordWrap(true);
  MemEdit = AddEdit(MemTabSheet, "MemEdit", 5);
  MB = NewLabel(MemTabSheet, "MB", QStringLiteral("MB"));
  auto* Row = new QHBoxLayout;
  Row->addWidget(MemEdit);
  Row->addWidget(MB);
  Row->addStretch(1);
  auto* Layout = new QVBoxLayout(MemTabSheet);
  Layout->addWidget(MemLabel);
  Layout->addLayout(Row);
  Layout->addStretch(1);
}

void TKVOptionsForm::CreateOptPalPage() {
  OptPalTabSheet = AddPage("OptPalTabSheet");
  OptPalSizeLabel = NewLabel(OptPalTabSheet, "OptPalSizeLabel");
  OptPalSizeEdit = AddEdit(OptPalTabSheet, "OptPalSizeEdit", 4);
  OptPalSizeEdit->setText(QStringLiteral("252"));
  OptPalEntriesLabel = NewLabel(OptPalTabSheet, "OptPalEntriesLabel");
  OptPalIncludeSysColCB = NewCheckBox(OptPalTabSheet, "OptPalIncludeSysColCB");
  // Showing and hiding the check box must not move anything else.
  QSizePolicy Policy = OptPalIncludeSysColCB->sizePolicy();
  Policy.setRetainSizeWhenHidden(true);
  OptPalIncludeSysColCB->setSizePolicy(Policy);
  auto* Row = new QHBoxLayout;
  Row->addWidget(OptPalSizeLabel);
  Row->addWidget(OptPalSizeEdit);
  Row->addWidget(OptPalEntriesLabel);
  Row->addStretch(1);
  auto* Layout = new QVBoxLayout(OptPalTabSheet);
  Layout->addLayout(Row);
  Layout->addWidget(OptPalIncludeSysColCB);
  Layout->addStretch(1);
}

void TKVOptionsForm::CreateFramePage() {
  FrameTabSheet = AddPage("FrameTabSheet");
  FrameSizeLabel = NewLabel(FrameTabSheet, "FrameSizeLabel");
  FrameEdit = AddEdit(FrameTabSheet, "FrameEdit", 5);
  FrameColorLabel = NewLabel(FrameTabSheet, "FrameColorLabel");
  FrameShape = new TKVColorShape(FrameTabSheet);
  FrameShape->setObjectName(QStringLiteral("FrameShape"));
  FrameShape->setFixedSize(FrameEdit->width(), FrameEdit->sizeHint().height());
  FrameChooseColorBtn = new QPushButton(FrameTabSheet);
  FrameChooseColorBtn->setObjectName(QStringLiteral("FrameChooseColorBtn"));
  auto* Grid = new QGridLayout;
  Grid->addWidget(FrameSizeLabel, 0, 0);
  Grid->addWidget(FrameEdit, 0, 1);
  Grid->addWidget(FrameColorLabel, 1, 0);
  Grid->addWidget(FrameShape, 1, 1);
  Grid->addWidget(FrameChooseColorBtn, 1, 2);
  Grid->setColumnStretch(3, 1);
  auto* Layout = new QVBoxLayout(FrameTabSheet);
  Layout->addLayout(Grid);
  Layout->addStretch(1);
}

void TKVOptionsForm::CreateSearchPalPage() {
  SearchPalTabSheet = AddPage("SearchPalTabSheet");
  FSearchColorGroup = new QButtonGroup(this);
  SearchColorFastRB = AddRadio(SearchPalTabSheet, "SearchColorFastRB", FSearchColorGroup, 1);
  SearchColorPreciseRB = AddRadio(SearchPalTabSheet, "SearchColorPreciseRB", FSearchColorGroup, 0);
  auto* Layout = new QVBoxLayout(SearchPalTabSheet);
  Layout->addWidget(SearchColorFastRB);
  Layout->addWidget(SearchColorPreciseRB);
  Layout->addStretch(1);
}

void TKVOptionsForm::CreateJPEGPage() {
  JPEGTabSheet = AddPage("JPEGTabSheet");

  // Method codes: 0 slow (precise) integer, 1 fast integer, 2 floating point.
  JPEGWPanel = NewPanel(JPEGTabSheet, "JPEGWPanel");
  FJPEGWMethodGroup = new QButtonGroup(this);
  JPEGWLabel = NewLabel(JPEGWPanel, "JPEGWLabel");
  JPEGWIntFastRB = AddRadio(JPEGWPanel, "JPEGWIntFastRB", FJPEGWMethodGroup, 1);
  JPEGWIntPreciseRB = AddRadio(JPEGWPanel, "JPEGWIntPreciseRB", FJPEGWMethodGroup, 0);
  JPEGWFloatRB = AddRadio(JPEGWPanel, "JPEGWFloatRB", FJPEGWMethodGroup, 2);
  JPEGWQualityLabel = NewLabel(JPEGWPanel, "JPEGWQualityLabel");
  JPEGWQualityEdit = AddEdit(JPEGWPanel, "JPEGWQualityEdit", 4);
  JPEGWQualityEdit->setText(QStringLiteral("80"));
  JPEGWProgressiveCB = NewCheckBox(JPEGWPanel, "JPEGWProgressiveCB");
  JPEGWProgressiveCB->setText(QStringLiteral("Progressive"));
  auto* QualityRow = new QHBoxLayout;
  QualityRow->addWidget(JPEGWQualityLabel);
  QualityRow->addWidget(JPEGWQualityEdit);
  QualityRow->addStretch(1);
  auto* WLayout = new QVBoxLayout(JPEGWPanel);
  for (QWidget* W : std::initializer_list<QWidget*>{JPEGWLabel, JPEGWIntFastRB, JPEGWIntPreciseRB, JPEGWFloatRB})
    WLayout->addWidget(W);
  WLayout->addLayout(QualityRow);
  WLayout->addWidget(JPEGWProgressiveCB);
  WLayout->addStretch(1);

  JPEGRPanel = NewPanel(JPEGTabSheet, "JPEGRPanel");
  FJPEGRMethodGroup = new QButtonGroup(this);
  JPEGRLabel = NewLabel(JPEGRPanel, "JPEGRLabel");
  JPEGRIntFastRB = AddRadio(JPEGRPanel, "JPEGRIntFastRB", FJPEGRMethodGroup, 1);
  JPEGRIntPreciseRB = AddRadio(JPEGRPanel, "JPEGRIntPreciseRB", FJPEGRMethodGroup, 0);
  JPEGRFloatRB = AddRadio(JPEGRPanel, "JPEGRFloatRB", FJPEGRMethodGroup, 2);
  auto* RLayout = new QVBoxLayout(JPEGRPanel);
  for (QWidget* W : std::initializer_list<QWidget*>{JPEGRLabel, JPEGRIntFastRB, JPEGRIntPreciseRB, JPEGRFloatRB})
    RLayout->addWidget(W);
  RLayout->addStretch(1);

  JPEGPrevButton = new QPushButton(JPEGTabSheet);
  JPEGPrevButton->setObjectName(QStringLiteral("JPEGPrevButton"));
  JPEGPrevActionLabel = NewLabel(JPEGTabSheet, "JPEGPrevActionLabel");

  auto* Panels = new QHBoxLayout;
  Panels->addWidget(JPEGWPanel, 1);
  Panels->addWidget(JPEGRPanel, 1);
  auto* TestRow = new QHBoxLayout;
  TestRow->addWidget(JPEGPrevButton);
  TestRow->addWidget(JPEGPrevActionLabel, 1);
  auto* Layout = new QVBoxLayout(JPEGTabSheet);
  Layout->addLayout(Panels);
  Layout->addLayout(TestRow);
  Layout->addStretch(1);
}

void TKVOptionsForm::CreatePNGPage() {
  PNGTabSheet = AddPage("PNGTabSheet");
  PNGGammaCorrectionOnReadCB = NewCheckBox(PNGTabSheet, "PNGGammaCorrectionOnReadCB");
  PNGWriteGammaCB = NewCheckBox(PNGTabSheet, "PNGWriteGammaCB");
  ScreenGammaLabel = NewLabel(PNGTabSheet, "ScreenGammaLabel");
  ScreenGammaEdit = AddEdit(PNGTabSheet, "ScreenGammaEdit", 7);
  auto* Row = new QHBoxLayout;
  Row->addWidget(ScreenGammaLabel);
  Row->addWidget(ScreenGammaEdit);
  Row->addStretch(1);
  auto* Layout = new QVBoxLayout(PNGTabSheet);
  Layout->addWidget(PNGGammaCorrectionOnReadCB);
  Layout->addWidget(PNGWriteGammaCB);
  Layout->addLayout(Row);
  Layout->addStretch(1);
}

void TKVOptionsForm::CreatePXMPage() {
  PXMTabSheet = AddPage("PXMTabSheet");
  FPXMGroup = new QButtonGroup(this);
  PXMBinaryRB = AddRadio(PXMTabSheet, "PXMBinaryRB", FPXMGroup, 1);
  PXMASCIIRB = AddRadio(PXMTabSheet, "PXMASCIIRB", FPXMGroup, 0);
  auto* Layout = new QVBoxLayout(PXMTabSheet);
  Layout->addWidget(PXMBinaryRB);
  Layout->addWidget(PXMASCIIRB);
  Layout->addStretch(1);
}

void TKVOptionsForm::CreateTIFFPage() {
  TIFFTabSheet = AddPage("TIFFTabSheet");
  TIFFWriteOptionsLabel = NewLabel(TIFFTabSheet, "TIFFWriteOptionsLabel");

  // A panel with a heading over its radio buttons.
  auto Choice = [this](const char* PanelName, QLabel*& Label, const char* LabelName,
                       std::initializer_list<QRadioButton*> Radios) {
    QFrame* Panel = NewPanel(TIFFTabSheet, PanelName);
    Label = NewLabel(Panel, LabelName);
    auto* Layout = new QVBoxLayout(Panel);
    Layout->addWidget(Label);
    for (QRadioButton* Radio : Radios) {
      Radio->setParent(Panel);
      Layout->addWidget(Radio);
    }
    Layout->addStretch(1);
    return Panel;
  };
  auto Radio = [this](const char* Name, QButtonGroup* Group, int Id) { return AddRadio(TIFFTabSheet, Name, Group, Id); };

  FTIFFCompGroup = new QButtonGroup(this);
  TIFFCompNoneRB = Radio("TIFFCompNoneRB", FTIFFCompGroup, 1);
  TIFFCompPackBitsRB = Radio("TIFFCompPackBitsRB", FTIFFCompGroup, 32773);
  TIFFCompPanel = Choice("TIFFCompPanel", TIFFCompLabel, "TIFFCompLabel", {TIFFCompNoneRB, TIFFCompPackBitsRB});

  FTIFFByteOrderGroup = new QButtonGroup(this);
  TIFFByteOrderIRB = Radio("TIFFByteOrderIRB", FTIFFByteOrderGroup, 0);
  TIFFByteOrderMRB = Radio("TIFFByteOrderMRB", FTIFFByteOrderGroup, 1);
  TIFFByteOrderPanel =
      Choice("TIFFByteOrderPanel", TIFFByteOrderLabel, "TIFFByteOrderLabel", {TIFFByteOrderIRB, TIFFByteOrderMRB});

  FTIFFTrueColorGroup = new QButtonGroup(this);
  TIFFRGBRB = Radio("TIFFRGBRB", FTIFFTrueColorGroup, 0);
  TIFFCMYKRB = Radio("TIFFCMYKRB", FTIFFTrueColorGroup, 1);
  TIFFW24PIPanel = Choice("TIFFW24PIPanel", TIFFW24PILabel, "TIFFW24PILabel", {TIFFRGBRB, TIFFCMYKRB});

  FTIFFGrayScaleGroup = new QButtonGroup(this);
  TIFFBlackIsZeroRB = Radio("TIFFBlackIsZeroRB", FTIFFGrayScaleGroup, 0);
  TIFFWhiteIsZeroRB = Radio("TIFFWhiteIsZeroRB", FTIFFGrayScaleGroup, 1);
  TIFFWGrayScalePanel = Choice("TIFFWGrayScalePanel", TIFFWGrayScaleLabel, "TIFFWGrayScaleLabel",
                               {TIFFBlackIsZeroRB, TIFFWhiteIsZeroRB});

  TIFFResPanel = NewPanel(TIFFTabSheet, "TIFFResPanel");
  FTIFFResUnitGroup = new QButtonGroup(this);
  TIFFResLabel = NewLabel(TIFFResPanel, "TIFFResLabel");
  TIFFResNoneRB = AddRadio(TIFFResPanel, "TIFFResNoneRB", FTIFFResUnitGroup, 0);
  TIFFResInchRB = AddRadio(TIFFResPanel, "TIFFResInchRB", FTIFFResUnitGroup, 1);
  TIFFResCentimeterRB = AddRadio(TIFFResPanel, "TIFFResCentimeterRB", FTIFFResUnitGroup, 2);
  TIFFResXLabel = NewLabel(TIFFResPanel, "TIFFResXLabel", QStringLiteral("Horiz.:"));
  TIFFResHorizNEdit = AddEdit(TIFFResPanel, "TIFFResHorizNEdit", 7);
  TIFFResHorizSlashLabel = NewLabel(TIFFResPanel, "TIFFResHorizSlashLabel", QStringLiteral("/"));
  TIFFResHorizDEdit = AddEdit(TIFFResPanel, "TIFFResHorizDEdit", 7);
  TIFFResYLabel = NewLabel(TIFFResPanel, "TIFFResYLabel", QStringLiteral("Vert.:"));
  TIFFResVertNEdit = AddEdit(TIFFResPanel, "TIFFResVertNEdit", 7);
  TIFFResVertSlashLabel = NewLabel(TIFFResPanel, "TIFFResVertSlashLabel", QStringLiteral("/"));
  TIFFResVertDEdit = AddEdit(TIFFResPanel, "TIFFResVertDEdit", 7);
  auto* Units = new QHBoxLayout;
  Units->addWidget(TIFFResNoneRB);
  Units->addWidget(TIFFResInchRB);
  Units->addWidget(TIFFResCentimeterRB);
  Units->addStretch(1);
  auto* Numbers = new QGridLayout;
  Numbers->addWidget(TIFFResXLabel, 0, 0);
  Numbers->addWidget(TIFFResHorizNEdit, 0, 1);
  Numbers->addWidget(TIFFResHorizSlashLabel, 0, 2);
  Numbers->addWidget(TIFFResHorizDEdit, 0, 3);
  Numbers->addWidget(TIFFResYLabel, 1, 0);
  Numbers->addWidget(TIFFResVertNEdit, 1, 1);
  Numbers->addWidget(TIFFResVertSlashLabel, 1, 2);
  Numbers->addWidget(TIFFResVertDEdit, 1, 3);
  Numbers->setColumnStretch(4, 1);
  auto* ResLayout = new QVBoxLayout(TIFFResPanel);
  ResLayout->addWidget(TIFFResLabel);
  ResLayout->addLayout(Units);
  ResLayout->addLayout(Numbers);

  auto* Grid = new QGridLayout;
  Grid->addWidget(TIFFCompPanel, 0, 0);
  Grid->addWidget(TIFFByteOrderPanel, 0, 1);
  Grid->addWidget(TIFFW24PIPanel, 1, 0);
  Grid->addWidget(TIFFWGrayScalePanel, 1, 1);
  Grid->addWidget(TIFFResPanel, 2, 0, 1, 2);
  auto* Layout = new QVBoxLayout(TIFFTabSheet);
  Layout->addWidget(TIFFWriteOptionsLabel);
  Layout->addLayout(Grid);
  Layout->addStretch(1);
}

void TKVOptionsForm::AddCheckBoxPage(QWidget*& Page, const char* Name, QCheckBox*& First, const char* FirstName,
                                     QCheckBox*& Second, const char* SecondName) {
  Page = AddPage(Name);
  First = NewCheckBox(Page, FirstName);
  Second = NewCheckBox(Page, SecondName);
  auto* Layout = new QVBoxLayout(Page);
  Layout->addWidget(First);
  Layout->addWidget(Second);
  Layout->addStretch(1);
}

void TKVOptionsForm::CreateSavePage() {
  AddCheckBoxPage(SaveTabSheet, "SaveTabSheet", SaveSuggestSourceFileNameCB, "SaveSuggestSourceFileNameCB",
                  SaveSuggestSourceDirectoryCB, "SaveSuggestSourceDirectoryCB");
}

void TKVOptionsForm::CreatePhotoPage() {
  AddCheckBoxPage(PhotoTabSheet, "PhotoTabSheet", AutoOrientOnLoadCB, "AutoOrientOnLoadCB", KeepMetadataCB,
                  "KeepMetadataCB");
}

// ---- captions --------------------------------------------------------------------------

QString TKVOptionsForm::Tr(const char* English, const char* German) const {
  return QString::fromUtf8(FLanguage == LanguageGerman ? German : English);
}

void TKVOptionsForm::ApplyLanguage(int Language) {
  FLanguage = Language == LanguageGerman ? LanguageGerman : LanguageEnglish;
  auto Tab = [this](QWidget* Page, const QString& Text) {
    OptionsPageControl->setTabText(OptionsPageControl->indexOf(Page), Text);
  };

  setWindowTitle(Tr("Options", "Optionen"));
  CancelButton->setText(Tr("Cancel", "Abbruch"));

  Tab(LangTabSheet, Tr("Language/Sprache", "Sprache/Language"));
  OptionsEnglishRB->setText(Tr("English/Englisch", "Englisch/English"));
  OptionsDeutschRB->setText(Tr("German/Deutsch", "Deutsch/German"));

  Tab(MemTabSheet, Tr("Memory warning", "Speicher-Warnung"));
  MemLabel->setText(Tr("Display warning if the memory needed for a calculation is probably more than:",
                       "Warnung anzeigen, wenn der Speicherbedarf für eine Berechnung voraussichtlich größer ist als:"));

  Tab(OptPalTabSheet, Tr("Optimized palette", "Optimierte Palette"));
  OptPalSizeLabel->setText(Tr("Size:", "Größe:"));
  OptPalEntriesLabel->setText(Tr("Entries", "Einträge"));
  OptPalIncludeSysColCB->setText(Tr("Include 16 Windows system colors", "16 Windows Systemfarben einbeziehen"));

  Tab(SearchPalTabSheet, Tr("Search in unknown palettes", "Suche in unbekannten Paletten"));
  SearchColorPreciseRB->setText(Tr("Precise", "Genau"));
  SearchColorFastRB->setText(Tr("Fast", "Schnell"));

  Tab(JPEGTabSheet, Tr("JPEG file format", "JPEG-Dateiformat"));
  JPEGWLabel->setText(Tr("Write", "Schreiben"));
  JPEGRLabel->setText(Tr("Read", "Lesen"));
  for (QRadioButton* Fast : {JPEGWIntFastRB, JPEGRIntFastRB}) Fast->setText(Tr("Integer, fast", "Integer, schnell"));
  for (QRadioButton* Precise : {JPEGWIntPreciseRB, JPEGRIntPreciseRB})
    Precise->setText(Tr("Integer, precise", "Integer, genau"));
  for (QRadioButton* Float : {JPEGWFloatRB, JPEGRFloatRB}) Float->setText(Tr("Float", "Fließkomma"));
  JPEGWQualityLabel->setText(Tr("Quality (0...100)", "Qualität (0...100)"));
  JPEGPrevButton->setText(Tr("Test...", "Testen..."));

  Tab(PNGTabSheet, Tr("PNG file format", "PNG-Dateiformat"));
  PNGGammaCorrectionOnReadCB->setText(Tr("Gamma correction on read", "Gamma-Korrektur beim Lesen"));
  PNGWriteGammaCB->setText(Tr("Write gamma to file", "Gamma-Wert in Datei schreiben"));
  ScreenGammaLabel->setText(Tr("Screen gamma:", "Bidschirm-Gamma:"));

  Tab(PXMTabSheet, Tr("PBM, PGM, PPM file formats", "PBM, PGM, PPM-Dateiformate"));
  PXMBinaryRB->setText(Tr("Write binary files", "Binäre Dateien schreiben"));
  PXMASCIIRB->setText(Tr("Write ASCII files", "ASCII Dateien schreiben"));

  Tab(FrameTabSheet, Tr("Frame", "Rahmen"));
  FrameSizeLabel->setText(Tr("Width:", "Breite:"));
  FrameColorLabel->setText(Tr("Color:", "Farbe:"));
  FrameChooseColorBtn->setText(Tr("Choose...", "Wählen..."));

  Tab(TIFFTabSheet, Tr("TIFF file format", "TIFF-Dateiformat"));
  TIFFWriteOptionsLabel->setText(Tr("Write options for TIFF files", "Optionen für das Schreiben von TIFF-Dateien"));
  TIFFCompLabel->setText(Tr("Compression", "Kompression"));
  TIFFCompNoneRB->setText(Tr("None", "Keine"));
  TIFFCompPackBitsRB->setText(QStringLiteral("PackBits"));
  TIFFByteOrderLabel->setText(Tr("Byte order", "Byteanordnung"));
  TIFFByteOrderIRB->setText(QStringLiteral("I"));
  TIFFByteOrderMRB->setText(QStringLiteral("M"));
  TIFFW24PILabel->setText(Tr("True Color as", "True-Color als"));
  TIFFRGBRB->setText(QStringLiteral("RGB"));
  TIFFCMYKRB->setText(QStringLiteral("CMYK"));
  TIFFWGrayScaleLabel->setText(Tr("Grayscale (2, 16, 256)", "Graustufen (2, 16, 256)"));
  TIFFBlackIsZeroRB->setText(Tr("Black is zero", "Schwarz ist Null"));
  TIFFWhiteIsZeroRB->setText(Tr("White is zero", "Weiß ist Null"));
  TIFFResLabel->setText(Tr("Resolution", "Auflösung"));
  TIFFResNoneRB->setText(Tr("No unit", "Keine Einheit"));
  TIFFResInchRB->setText(Tr("Inch", "Inch"));
  TIFFResCentimeterRB->setText(Tr("Centimeter", "Zentimeter"));

  Tab(SaveTabSheet, Tr("Save as", "Speichern unter"));
  SaveSuggestSourceFileNameCB->setText(Tr("Suggest filename of source graphic", "Dateinamen der Quell-Grafik vorschlagen"));
  SaveSuggestSourceDirectoryCB->setText(
      Tr("Suggest directory of source graphic", "Verzeichnis der Quell-Grafik vorschlagen"));

  Tab(PhotoTabSheet, Tr("Photos", "Fotos"));
  AutoOrientOnLoadCB->setText(Tr("Turn photos upright on load", "Fotos beim Laden aufrichten"));
  KeepMetadataCB->setText(Tr("Keep camera data and color profile (JPEG, PNG)",
                             "Kameradaten und Farbprofil behalten (JPEG, PNG)"));

  // New captions on hidden pages do not reach the dialog's layout until the page is
  // shown; without this the dialog would grow when the user opens such a page. Every
  // cached size goes first, then every layout is recomputed from them.
  for (QWidget* Child : findChildren<QWidget*>()) Child->updateGeometry();
  for (QLayout* Layout : findChildren<QLayout*>()) Layout->invalidate();
}

// ---- checks and transfer -----------------------------------------------------------------

bool TKVOptionsForm::HasTestImage() const {
  return FResultImage && !FResultImage->GetEmpty() && FResultImage->GetWidth() > 0 && FResultImage->GetHeight() > 0;
}

void TKVOptionsForm::ValidateInputs() {
  const auto Quality = IntegerOf(JPEGWQualityEdit->text());
  const auto Border = IntegerOf(FrameEdit->text());
  const auto Mem = IntegerOf(MemEdit->text());
  const auto PaletteSize = IntegerOf(OptPalSizeEdit->text());
  const auto Gamma = FloatOf(ScreenGammaEdit->text());
  const std::optional<long long> Resolutions[] = {
      IntegerOf(TIFFResHorizNEdit->text()), IntegerOf(TIFFResHorizDEdit->text()),
      IntegerOf(TIFFResVertNEdit->text()), IntegerOf(TIFFResVertDEdit->text())};

  // Any text that is no number at all switches everything off.
  bool AllNumbers = Quality && Border && Mem && PaletteSize && Gamma;
  for (const auto& R : Resolutions) AllNumbers = AllNumbers && R.has_value();
  if (!AllNumbers) {
    OKButton->setEnabled(false);
    JPEGPrevButton->setEnabled(false);
    OptPalIncludeSysColCB->setVisible(false);
    return;
  }

  const bool QualityValid = Within(Quality, QualityLo, QualityHi);
  bool Valid = QualityValid && Within(Border, BorderLo, BorderHi) && Within(Mem, MemLo, MemHi) &&
               Within(PaletteSize, PaletteLo, PaletteHi) && GammaValid(Gamma);
  for (const auto& R : Resolutions) Valid = Valid && Within(R, ResolutionLo, ResolutionHi);
  OKButton->setEnabled(Valid);
  JPEGPrevButton->setEnabled(QualityValid && HasTestImage());
  OptPalIncludeSysColCB->setVisible(Within(PaletteSize, SysColorsLo, PaletteHi));
}

void TKVOptionsForm::TransferIn(const TKVSettings& Settings) {
  ApplyLanguage(Settings.Language);
  (Settings.Language == LanguageGerman ? OptionsDeutschRB : OptionsEnglishRB)->setChecked(true);

  MemEdit->setText(QString::number(Settings.MemWarning));
  OptPalSizeEdit->setText(QString::number(Settings.OptimizedPaletteSize));
  OptPalIncludeSysColCB->setChecked(Settings.OptimizedPaletteIncludeSys);
  FrameEdit->setText(QString::number(Settings.BorderWidth));
  const pg::TRGB Border = Settings.BorderColor;
  FrameShape->SetBrushColor(QColor(pg::RedOf(Border), pg::GreenOf(Border), pg::BlueOf(Border)));
  CheckId(FSearchColorGroup, Settings.FastUnknownPalette ? 1 : 0);

  CheckId(FJPEGWMethodGroup, pg::JPEGCompMethod);
  JPEGWQualityEdit->setText(QString::number(pg::JPEGCompQuality));
  JPEGWProgressiveCB->setChecked(pg::JPEGCompProgressive);
  CheckId(FJPEGRMethodGroup, pg::JPEGDecompMethod);

  PNGGammaCorrectionOnReadCB->setChecked(pg::GammaCorrectOnLoad);
  PNGWriteGammaCB->setChecked(pg::PNGWriteGamma);
  FScreenGammaIn = pg::DefaultGamma;
  FScreenGammaTextIn = FloatText(pg::DefaultGamma);
  ScreenGammaEdit->setText(FScreenGammaTextIn);

  CheckId(FPXMGroup, pg::PXMWriteBinary ? 1 : 0);

  CheckId(FTIFFCompGroup, pg::TIFFWriteCompression);
  CheckId(FTIFFTrueColorGroup, pg::TIFFWriteTrueColorPhotInterpret);
  CheckId(FTIFFGrayScaleGroup, pg::TIFFWriteGrayScalePhotInterpret);
  CheckId(FTIFFByteOrderGroup, pg::TIFFWriteByteOrder);
  CheckId(FTIFFResUnitGroup, pg::TIFFWriteResolutionUnit);
  TIFFResHorizNEdit->setText(QString::number(pg::TIFFWriteXResolutionNumerator));
  TIFFResHorizDEdit->setText(QString::number(pg::TIFFWriteXResolutionDenominator));
  TIFFResVertNEdit->setText(QString::number(pg::TIFFWriteYResolutionNumerator));
  TIFFResVertDEdit->setText(QString::number(pg::TIFFWriteYResolutionDenominator));

  SaveSuggestSourceFileNameCB->setChecked(Settings.SaveSuggestSourceFileName);
  SaveSuggestSourceDirectoryCB->setChecked(Settings.SaveSuggestSourceDirectory);
  AutoOrientOnLoadCB->setChecked(pg::AutoOrientOnLoad);
  KeepMetadataCB->setChecked(pg::KeepMetadata);
  ValidateInputs();
}

void TKVOptionsForm::TransferOut(TKVSettings& Settings) const {
  // Only values within their ranges pass, so an edit that was never valid cannot reach
  // a setting whatever closed the dialog.
  auto Take = [](const QLineEdit* Edit, long long Lo, long long Hi, auto& Target) {
    const auto Value = IntegerOf(Edit->text());
    if (Within(Value, Lo, Hi)) Target = static_cast<std::remove_reference_t<decltype(Target)>>(*Value);
  };

  Settings.Language = OptionsDeutschRB->isChecked() ? LanguageGerman : LanguageEnglish;
  Take(MemEdit, MemLo, MemHi, Settings.MemWarning);
  Take(OptPalSizeEdit, PaletteLo, PaletteHi, Settings.OptimizedPaletteSize);
  Settings.OptimizedPaletteIncludeSys = OptPalIncludeSysColCB->isChecked();
  Take(FrameEdit, BorderLo, BorderHi, Settings.BorderWidth);
  const QColor Border = FrameShape->GetBrushColor();
  Settings.BorderColor = pg::RGBColor(Border.red(), Border.green(), Border.blue());
  Settings.FastUnknownPalette = CheckedId(FSearchColorGroup, Settings.FastUnknownPalette ? 1 : 0) == 1;

  pg::JPEGCompMethod = static_cast<std::uint8_t>(CheckedId(FJPEGWMethodGroup, pg::JPEGCompMethod));
  Take(JPEGWQualityEdit, QualityLo, QualityHi, pg::JPEGCompQuality);
  pg::JPEGCompProgressive = JPEGWProgressiveCB->isChecked();
  pg::JPEGDecompMethod = static_cast<std::uint8_t>(CheckedId(FJPEGRMethodGroup, pg::JPEGDecompMethod));

  pg::GammaCorrectOnLoad = PNGGammaCorrectionOnReadCB->isChecked();
  pg::PNGWriteGamma = PNGWriteGammaCB->isChecked();
  const QString GammaText = ScreenGammaEdit->text().trimmed();
  if (GammaText == FScreenGammaTextIn) {
    pg::DefaultGamma = FScreenGammaIn;
  } else if (const auto Gamma = FloatOf(GammaText); GammaValid(Gamma)) {
    pg::DefaultGamma = *Gamma;
  }

  pg::PXMWriteBinary = CheckedId(FPXMGroup, pg::PXMWriteBinary ? 1 : 0) == 1;

  pg::TIFFWriteCompression = CheckedId(FTIFFCompGroup, pg::TIFFWriteCompression);
  pg::TIFFWriteTrueColorPhotInterpret =
      static_cast<std::uint8_t>(CheckedId(FTIFFTrueColorGroup, pg::TIFFWriteTrueColorPhotInterpret));
  pg::TIFFWriteGrayScalePhotInterpret =
      static_cast<std::uint8_t>(CheckedId(FTIFFGrayScaleGroup, pg::TIFFWriteGrayScalePhotInterpret));
  pg::TIFFWriteByteOrder = static_cast<std::uint8_t>(CheckedId(FTIFFByteOrderGroup, pg::TIFFWriteByteOrder));
  pg::TIFFWriteResolutionUnit = static_cast<std::uint8_t>(CheckedId(FTIFFResUnitGroup, pg::TIFFWriteResolutionUnit));
  Take(TIFFResHorizNEdit, ResolutionLo, ResolutionHi, pg::TIFFWriteXResolutionNumerator);
  Take(TIFFResHorizDEdit, ResolutionLo, ResolutionHi, pg::TIFFWriteXResolutionDenominator);
  Take(TIFFResVertNEdit, ResolutionLo, ResolutionHi, pg::TIFFWriteYResolutionNumerator);
  Take(TIFFResVertDEdit, ResolutionLo, ResolutionHi, pg::TIFFWriteYResolutionDenominator);

  Settings.SaveSuggestSourceFileName = SaveSuggestSourceFileNameCB->isChecked();
  Settings.SaveSuggestSourceDirectory = SaveSuggestSourceDirectoryCB->isChecked();
  pg::AutoOrientOnLoad = AutoOrientOnLoadCB->isChecked();
  pg::KeepMetadata = KeepMetadataCB->isChecked();
}

void TKVOptionsForm::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  OptionsPageControl->setCurrentWidget(LangTabSheet);
  ValidateInputs();
}

// ---- colour and JPEG test ---------------------------------------------------------------

void TKVOptionsForm::FrameChooseColorBtnClick() {
  if (const auto Chosen = FChooseColor(FrameShape->GetBrushColor())) FrameShape->SetBrushColor(Chosen->toRgb());
}

void TKVOptionsForm::ShowAction(const QString& Text) {
  JPEGPrevActionLabel->setText(Text);
  JPEGPrevActionLabel->repaint();
}

void TKVOptionsForm::JPEGPrevButtonClick() {
  try {
    RunJPEGTest();
  } catch (const std::exception& Error) {
    // Exceptions must not travel through Qt's event loop.
    FShowError(QString::fromUtf8(Error.what()));
  }
}

void TKVOptionsForm::RunJPEGTest() {
  const auto Quality = IntegerOf(JPEGWQualityEdit->text());
  if (!Within(Quality, QualityLo, QualityHi) || !HasTestImage()) return;

  auto Preview = std::make_unique<TKVJPEGPreviewForm>(this);
  qint64 WriteTime = 0, ReadTime = 0, FileSize = 0;
  {
    const TScopeExit ClearAction([this] { JPEGPrevActionLabel->clear(); });
    ShowAction(Tr("Writing test-file!", "Schreibe Test-Datei!"));

    auto Copy = std::make_unique<pg::TPixelGraphic>();
    Copy->Assign(FResultImage);
    // JPEG holds true colour and grey only: convert anything else without asking.
    Copy->SetSaveColorResWarningAction(pg::pgwaIgnore);

    const TJPEGSettingsGuard KeepSettings;
    pg::JPEGCompMethod = static_cast<std::uint8_t>(CheckedId(FJPEGWMethodGroup, pg::JPEGCompMethod));
    pg::JPEGCompQuality = static_cast<std::uint8_t>(*Quality);
    pg::JPEGCompProgressive = JPEGWProgressiveCB->isChecked();
    pg::JPEGDecompMethod = static_cast<std::uint8_t>(CheckedId(FJPEGRMethodGroup, pg::JPEGDecompMethod));

    // A temporary folder that does not exist comes back as an empty path, which would
    // put the file into the root folder.
    const QString TempFolder = QDir::tempPath();
    if (TempFolder.isEmpty() || !QFileInfo(TempFolder).isDir())
      throw pg::EPGStreamError("Cannot create a temporary file: the temporary folder does not exist");
    // Removes the file when it goes out of scope, on every path.
    QTemporaryFile TestFile(TempFolder + QStringLiteral("/KVTXXXXXX"));
    if (!TestFile.open())
      throw pg::EPGStreamError("Cannot create a temporary file in " + TempFolder.toStdString() + ": " +
                               TestFile.errorString().toStdString());
    // Closed, the name stays reserved; the stream below opens it on its own.
    TestFile.close();
    const QString QtName = TestFile.fileName();
    const std::string FileName = QtName.toStdString();

    QElapsedTimer Ticks;
    Ticks.start();
    {
      pg::TFileStream Stream(FileName, pg::TFileStream::TMode::Create);
      Copy->SaveToStreamExt(Stream, "jpg");
      Stream.Close();
    }
    WriteTime = Ticks.elapsed();
    FileSize = QFileInfo(QtName).size();

    ShowAction(Tr("Reading test-file!", "Lese Test-Datei!"));
    Ticks.restart();
    Preview->JPEGPrevPGImage->LoadFromFile(FileName);
    ReadTime = Ticks.elapsed();
  }

  Preview->setWindowTitle(Tr("Test of JPEG-settings", "Test der JPEG-Einstellungen"));
  Preview->WTimeLabel->setText(Tr("Write: ", "Schreiben: ") + SecondsText(WriteTime) + Tr(" sec.", " Sek."));
  Preview->RTimeLabel->setText(Tr("Read: ", "Lesen: ") + SecondsText(ReadTime) + Tr(" sec.", " Sek."));
  Preview->FSizeLabel->setText(Tr("File-size: ", "Datei-Größe: ") + KilobytesText(FileSize) + QStringLiteral(" KB."));
  FShowPreview(*Preview);
}

}  // namespace kv
