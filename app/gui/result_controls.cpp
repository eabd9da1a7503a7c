/*
 * Builds the result-parameter panel: depth radio buttons with one palette list per indexed depth,
 * width and height edits in percent and pixels, and the groups for precision, sharpening, frame
 * and interference. The owner inserts its viewer and command widgets through PlaceViewer and
 * PlaceCommands. Every user change goes through Update. With the controls' signals blocked, Update
 * couples the sizes, refreshes the colour format and palette lists, shows or hides the
 * interference option, and writes the controls into the shared TKVSettings, then emits changed.
 * Params gathers the edits and settings into the shrink parameters. Parameters stay disabled until
 * SetSource receives a source with a non-empty size.
 */
#include "app/gui/result_controls.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/gui/named_widgets.h"
#include "app/shrink/palette_choices.h"
#include "app/shrink/result_size.h"

namespace kv {

namespace {

// The rows' names as the lists show them, for the translation tools: the same English
// as the table's.
[[maybe_unused]] constexpr const char* PaletteNames[] = {
    QT_TRANSLATE_NOOP("kv::TKVResultControls", "Black&White"),
    QT_TRANSLATE_NOOP("kv::TKVResultControls", "Source"),
    QT_TRANSLATE_NOOP("kv::TKVResultControls", "Individual"),
    QT_TRANSLATE_NOOP("kv::TKVResultControls", "Optimized"),
    QT_TRANSLATE_NOOP("kv::TKVResultControls", "Gray 4"),
    QT_TRANSLATE_NOOP("kv::TKVResultControls", "Gray 16"),
    QT_TRANSLATE_NOOP("kv::TKVResultControls", "System Gray 4"),
    QT_TRANSLATE_NOOP("kv::TKVResultControls", "System 16"),
    QT_TRANSLATE_NOOP("kv::TKVResultControls", "Gray 236"),
    QT_TRANSLATE_NOOP("kv::TKVResultControls", "Gray 256"),
    QT_TRANSLATE_NOOP("kv::TKVResultControls", "Special 125"),
    QT_TRANSLATE_NOOP("kv::TKVResultControls", "Special 216 (CLUT)"),
    QT_TRANSLATE_NOOP("kv::TKVResultControls", "Special 252"),
};

// Returns a reference, so callers write through it. Depth 0 is 1 bit, 1 is 4 bits, and every other
// value is 8 bits.
int& LastPaletteRow(TKVSettings& S, int Depth) {
  return Depth == 0 ? S.LastPaletteRow1Bit : Depth == 1 ? S.LastPaletteRow4Bit : S.LastPaletteRow8Bit;
}

// Floors the value, then clamps it to INT_MAX before the cast so a huge value cannot overflow.
// 12.9 becomes 12, and 1e12 becomes 2147483647. Callers pass only values of 0 or more.
int PixelCount(long double Value) {
  return static_cast<int>(std::min<long double>(std::floor(Value), std::numeric_limits<int>::max()));
}

// A pixel edit's count; 0 for a text that is not a positive number.
int EditPixels(const QLineEdit& Edit) {
  // "0.5" is positive but floors to 0 pixels. "abc", "" and "-3" also give 0.
  const std::optional<long double> Value = TKVResultControls::EditNumber(Edit);
  return Value && *Value > 0 ? PixelCount(*Value) : 0;
}

// The percent edits take six digits: at most 999999 %.
constexpr int PercentDigits = 6;
// FitPixelEdit uses this largest percent to size the pixel edits.
constexpr long double MaxPercent = 999999;

// An edit as wide as Digits digits with a little room.
void SetDigitWidth(QLineEdit& Edit, int Digits) {
  // The width of Digits+1 zeros plus 8 pixels. For 6 digits it is the width of "0000000" plus 8.
  Edit.setFixedWidth(Edit.fontMetrics().horizontalAdvance(QString(Digits + 1, QLatin1Char('0'))) + 8);
}

std::optional<long double> PositivePercent(const QLineEdit& Edit) {
  const std::optional<long double> Value = TKVResultControls::EditNumber(Edit);
  // No value for text that is empty, not a number, zero or negative.
  return Value && *Value > 0 ? Value : std::nullopt;
}

}  // namespace

TKVResultControls::TKVResultControls(TKVSettings& Settings, QWidget* Parent) : QWidget(Parent), FSettings(Settings) {
  setObjectName("ResultControls");
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);
  Layout->addWidget(CreateColorPanel(), 1);
  Layout->addWidget(CreateSizePanel());
  Layout->addWidget(CreateButtonPanel());
  // Every parameter waits for a source.
  SetParametersEnabled(false);
  ConnectChangeHandlers();
  // RetranslateUi also sizes the palette lists for the current language.
  RetranslateUi();
}

// Index 0 puts the viewer before the colour panel already in the row, and stretch 1 gives it the
// spare width.
void TKVResultControls::PlaceViewer(QWidget* Viewer) { FViewerRow->insertWidget(0, Viewer, 1); }

// Added after the stretch that CreateButtonPanel put at the end, so the commands sit at the right.
void TKVResultControls::PlaceCommands(QWidget* Commands) { FCommandRow->addWidget(Commands); }

// --- building --------------------------------------------------------------------------------

QWidget* TKVResultControls::CreateColorPanel() {
  auto* ImageColors = Panel(this, "ResultImageColorsPanel");
  FViewerRow = new QHBoxLayout(ImageColors);
  FViewerRow->setContentsMargins(0, 0, 0, 0);
  auto* ColorPanel = Panel(ImageColors, "ResultColorPanel");
  auto* ColorLayout = new QVBoxLayout(ColorPanel);
  auto* ColorBevel = Bevel(ColorPanel, "ResultColorBevel", QFrame::StyledPanel);
  auto* BevelLayout = new QVBoxLayout(ColorBevel);
  auto* Inner = Panel(ColorBevel, "ResultInnerColorPanel");
  auto* InnerLayout = new QVBoxLayout(Inner);
  InnerLayout->setContentsMargins(0, 0, 0, 0);
  const char* DepthNames[] = {"Result1BitRB", "Result4BitRB", "Result8BitRB", "Result24BitRB"};
  const char* ComboNames[] = {"ResultPalette1BitComboBox", "ResultPalette4BitComboBox", "ResultPalette8BitComboBox"};
  // Each depth's radio is followed by its palette list. The 24-bit radio (d == 3) has no list.
  for (std::size_t d = 0; d < 4; ++d) {
    FDepthButtons[d] = Named<QRadioButton>(Inner, DepthNames[d]);
    InnerLayout->addWidget(FDepthButtons[d]);
    if (d < 3) {
      FPaletteCombos[d] = Named<QComboBox>(Inner, ComboNames[d]);
      FPaletteCombos[d]->setEditable(false);
      InnerLayout->addWidget(FPaletteCombos[d]);
    }
  }
  // True colour is the default depth.
  FDepthButtons[3]->setChecked(true);
  InnerLayout->addStretch(1);
  auto* DitherWeight = Panel(Inner, "ResultDitherWeightPanel");
  auto* DitherLayout = new QVBoxLayout(DitherWeight);
  DitherLayout->setContentsMargins(0, 0, 0, 0);
  ResultRGBWeightingCB = Named<QCheckBox>(DitherWeight, "ResultRGBWeightingCB");
  ResultDitheringCB = Named<QCheckBox>(DitherWeight, "ResultDitheringCB");
  // Hidden here; UpdateColorFormat shows each box when the chosen depth and palette call for it.
  ResultRGBWeightingCB->hide();
  ResultDitheringCB->hide();
  DitherLayout->addWidget(ResultRGBWeightingCB);
  DitherLayout->addWidget(ResultDitheringCB);
  InnerLayout->addWidget(DitherWeight);
  BevelLayout->addWidget(Inner);
  ColorLayout->addWidget(ColorBevel);
  FViewerRow->addWidget(ColorPanel);
  return ImageColors;
}

QWidget* TKVResultControls::CreateSizePanel() {
  auto* Size = Panel(this, "ResultWidthHeightPanel");
  auto* Row = new QHBoxLayout(Size);
  MinimumPanelHeight(Row, 41);
  // Every edit starts six digits wide. FitPixelEdit later widens the pixel edits to fit the
  // source.
  auto Edit = [&](const char* Name, const QString& Text) {
    auto* E = Named<QLineEdit>(Size, Name);
    E->setMaxLength(PercentDigits);
    E->setText(Text);
    SetDigitWidth(*E, PercentDigits);
    return E;
  };
  auto Label = [&](const char* Name) {
    auto* L = Named<QLabel>(Size, Name);
    Row->addWidget(L);
    return L;
  };
  ResultWidthLabel = Label("ResultWidthLabel");
  ResultWidthPercentEdit = Edit("ResultWidthPercentEdit", "50");
  Row->addWidget(ResultWidthPercentEdit);
  // The "%" signs are fixed and RetranslateUi does not touch them.
  Label("ResultWidthPercentLabel")->setText("%");
  ResultWidthPixelsEdit = Edit("ResultWidthPixelsEdit", "0");
  Row->addWidget(ResultWidthPixelsEdit);
  ResultWidthPixelsLabel = Label("ResultWidthPixelsLabel");
  Row->addSpacing(12);
  ResultHeightLabel = Label("ResultHeightLabel");
  ResultHeightPercentEdit = Edit("ResultHeightPercentEdit", "100");
  Row->addWidget(ResultHeightPercentEdit);
  Label("ResultHeightPercentLabel")->setText("%");
  ResultHeightPixelsEdit = Edit("ResultHeightPixelsEdit", "0");
  Row->addWidget(ResultHeightPixelsEdit);
  ResultHeightPixelsLabel = Label("ResultHeightPixelsLabel");
  Row->addSpacing(12);
  ResultKeepAspectRatioCB = Named<QCheckBox>(Size, "ResultKeepAspectRatioCB");
  ResultKeepAspectRatioCB->setChecked(true);
  Row->addWidget(ResultKeepAspectRatioCB);
  Row->addStretch(1);
  // Labels that name an edit let its accelerator focus it.
  ResultWidthLabel->setBuddy(ResultWidthPercentEdit);
  ResultHeightLabel->setBuddy(ResultHeightPercentEdit);
  return Size;
}

QWidget* TKVResultControls::CreateButtonPanel() {
  auto* Buttons = Panel(this, "ResultButtonPanel");
  FCommandRow = new QHBoxLayout(Buttons);
  MinimumPanelHeight(FCommandRow, 76);
  // Returns the new framed group and its layout as a pair. Groups are added to the command row in
  // call order.
  auto Group = [&](const char* Name) {
    auto* G = Bevel(Buttons, Name, QFrame::StyledPanel);
    auto* L = new QVBoxLayout(G);
    L->setContentsMargins(6, 2, 6, 2);
    L->setSpacing(0);
    FCommandRow->addWidget(G);
    return std::pair{G, L};
  };
  const auto [Precision, PrecisionLayout] = Group("PrecisionPanel");
  ResultPrecisionLabel = Named<QLabel>(Precision, "ResultPrecisionLabel");
  ResultStretchModePreciseRB = Named<QRadioButton>(Precision, "ResultStretchModePreciseRB");
  ResultStretchModeFastRB = Named<QRadioButton>(Precision, "ResultStretchModeFastRB");
  // Fast stretching is the default until TransferIn sets the stored mode.
  ResultStretchModeFastRB->setChecked(true);
  for (QWidget* W : {static_cast<QWidget*>(ResultPrecisionLabel), static_cast<QWidget*>(ResultStretchModePreciseRB),
                     static_cast<QWidget*>(ResultStretchModeFastRB)})
    PrecisionLayout->addWidget(W);

  const auto [Sharpen, SharpenLayout] = Group("SharpenPanel");
  SharpenLabel = Named<QLabel>(Sharpen, "SharpenLabel");
  SharpenLayout->addWidget(SharpenLabel);
  SharpenTrackBar = Named<QSlider>(Sharpen, "SharpenTrackBar");
  SharpenTrackBar->setOrientation(Qt::Horizontal);
  // 0 to 100, shown as a percent in SharpenPercentLabel by TransferIn and WriteSettings.
  SharpenTrackBar->setRange(0, 100);
  SharpenTrackBar->setTickInterval(10);
  SharpenTrackBar->setTickPosition(QSlider::TicksBelow);
  SharpenTrackBar->setMinimumWidth(100);
  SharpenLayout->addWidget(SharpenTrackBar);
  SharpenPercentLabel = Named<QLabel>(Sharpen, "SharpenPercentLabel");
  SharpenPercentLabel->setAlignment(Qt::AlignCenter);
  SharpenLayout->addWidget(SharpenPercentLabel);
  SharpenLabel->setBuddy(SharpenTrackBar);

  const auto [Frame, FrameLayout] = Group("FramePanel");
  BorderLabel = Named<QLabel>(Frame, "BorderLabel");
  FrameLayout->addWidget(BorderLabel);
  NoBorderRB = Named<QRadioButton>(Frame, "NoBorderRB");
  RectBorderRB = Named<QRadioButton>(Frame, "RectBorderRB");
  OvalBorderRB = Named<QRadioButton>(Frame, "OvalBorderRB");
  for (QRadioButton* B : {NoBorderRB, RectBorderRB, OvalBorderRB}) FrameLayout->addWidget(B);

  const auto [Interference, InterferenceLayout] = Group("InterferencePanel");
  InterferenceLabel = Named<QLabel>(Interference, "InterferenceLabel");
  InterferenceCB = Named<QCheckBox>(Interference, "InterferenceCB");
  InterferenceLayout->addWidget(InterferenceLabel);
  InterferenceLayout->addWidget(InterferenceCB);
  InterferenceLayout->addStretch(1);
  // The panel keeps its place when the option hides with it.
  QSizePolicy Keep = Interference->sizePolicy();
  Keep.setRetainSizeWhenHidden(true);
  Interference->setSizePolicy(Keep);

  // Commands placed later go after this stretch and so sit at the right edge.
  FCommandRow->addStretch(1);
  return Buttons;
}

// The controls enabled by SetParametersEnabled and blocked by TransferIn and Update. The
// RGB-weighting, dithering and interference boxes are not in this list, so those callers add them
// separately where needed.
std::vector<QWidget*> TKVResultControls::ParameterControls() const {
  return {FDepthButtons[0], FPaletteCombos[0], FDepthButtons[1], FPaletteCombos[1], FDepthButtons[2],
          FPaletteCombos[2], FDepthButtons[3], ResultWidthPercentEdit, ResultWidthPixelsEdit,
          ResultHeightPercentEdit, ResultHeightPixelsEdit, ResultKeepAspectRatioCB, ResultStretchModeFastRB,
          ResultStretchModePreciseRB, SharpenTrackBar, NoBorderRB, RectBorderRB, OvalBorderRB};
}

void TKVResultControls::SetParametersEnabled(bool Enabled) {
  for (QWidget* W : ParameterControls()) W->setEnabled(Enabled);
  for (QWidget* W : {ResultRGBWeightingCB, ResultDitheringCB, InterferenceCB}) W->setEnabled(Enabled);
}

// --- captions --------------------------------------------------------------------------------

void TKVResultControls::changeEvent(QEvent* Event) {
  if (Event->type() == QEvent::LanguageChange) RetranslateUi();
  QWidget::changeEvent(Event);
}

void TKVResultControls::RetranslateUi() {
  // tr uses the class context "kv::TKVResultControls", the same context as PaletteNames.
  ResultWidthLabel->setText(tr("&Width:"));
  ResultWidthPixelsLabel->setText(tr("pixels"));
  ResultHeightLabel->setText(tr("Hei&ght:"));
  ResultHeightPixelsLabel->setText(tr("pixels"));
  ResultKeepAspectRatioCB->setText(tr("&Keep aspect-ratio"));
  FDepthButtons[0]->setText(tr("&1 bit (2 colors)"));
  FDepthButtons[1]->setText(tr("&4 bit (16 colors)"));
  FDepthButtons[2]->setText(tr("&8 bit (256 colors)"));
  FDepthButtons[3]->setText(tr("&24 bit (True Color)"));
  ResultRGBWeightingCB->setText(tr("RG&B-weighting"));
  ResultDitheringCB->setText(tr("&Dithering"));
  ResultPrecisionLabel->setText(tr("Precision"));
  ResultStretchModePreciseRB->setText(tr("&precise"));
  ResultStretchModeFastRB->setText(tr("fas&t"));
  SharpenLabel->setText(tr("&Sharpen"));
  BorderLabel->setText(tr("Frame"));
  NoBorderRB->setText(tr("&none"));
  RectBorderRB->setText(tr("re&ctangle"));
  OvalBorderRB->setText(tr("o&val"));
  InterferenceLabel->setText(tr("Interference"));
  InterferenceCB->setText(tr("&minimize"));
  ResultWidthPercentEdit->setToolTip(tr("width of the result in percent of the source"));
  // The lists are sized for the new names before they are refilled.
  FitPaletteCombos();
  // The lists show the rows in the new language, sorted anew, with the same choice.
  if (FPaletteCombosFilled) {
    const QSignalBlocker Blocked(this);
    Update(nullptr, true);
  }
}

void TKVResultControls::FitPaletteCombos() {
  // Wide enough for the longest name in this language, also while a list is empty: the
  // lists' widths are given in characters of the font's widest letter.
  const QFontMetrics Metrics = FPaletteCombos[0]->fontMetrics();
  int Widest = 0;
  for (const TPaletteChoice& Choice : PaletteChoices)
    if (Choice.Depth < 3) Widest = std::max(Widest, Metrics.horizontalAdvance(tr(Choice.EnglishName)));
  // At least 1, so the division below never divides by zero.
  const int Letter = std::max(1, std::min(Metrics.horizontalAdvance('x'), Metrics.horizontalAdvance('X')));
  for (QComboBox* Combo : FPaletteCombos) {
    Combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    Combo->setMinimumContentsLength((Widest + Letter - 1) / Letter);
  }
}

// --- change handlers -------------------------------------------------------------------------

void TKVResultControls::ConnectChangeHandlers() {
  // The focused control, not the one that fired, tells Update what changed.
  auto Changed = [this](bool RefreshPalettes) {
    // Each handler reads the focus widget when its signal fires. Depth radios and lists also
    // refresh the palettes; all other controls do not.
    return [this, RefreshPalettes] { Update(QApplication::focusWidget(), RefreshPalettes); };
  };
  // clicked fires only for user clicks, not for setChecked, so the programmatic checks in Update
  // do not loop back here.
  for (QRadioButton* B : FDepthButtons) connect(B, &QRadioButton::clicked, this, Changed(true));
  for (QComboBox* C : FPaletteCombos) connect(C, &QComboBox::currentIndexChanged, this, Changed(true));
  for (QRadioButton* B : {ResultStretchModePreciseRB, ResultStretchModeFastRB, NoBorderRB, RectBorderRB, OvalBorderRB})
    connect(B, &QRadioButton::clicked, this, Changed(false));
  for (QCheckBox* B : {InterferenceCB, ResultRGBWeightingCB, ResultDitheringCB, ResultKeepAspectRatioCB})
    connect(B, &QCheckBox::clicked, this, Changed(false));
  connect(SharpenTrackBar, &QSlider::valueChanged, this, Changed(false));
  // textChanged also fires on setText. Update blocks these edits while it rewrites them, which
  // stops recursion.
  for (QLineEdit* E : {ResultWidthPercentEdit, ResultWidthPixelsEdit, ResultHeightPercentEdit, ResultHeightPixelsEdit})
    connect(E, &QLineEdit::textChanged, this, Changed(false));
}

// Sets the controls from FSettings without calling Update or emitting changed. The pixel edits and
// palette lists are not filled here.
void TKVResultControls::TransferIn() {
  std::vector<QSignalBlocker> Blocked;
  for (QWidget* W : ParameterControls()) Blocked.emplace_back(W);
  ResultStretchModePreciseRB->setChecked(FSettings.StretchMode == pg::smPrecise);
  // Any StretchMode other than smPrecise shows as fast.
  ResultStretchModeFastRB->setChecked(FSettings.StretchMode != pg::smPrecise);
  SharpenTrackBar->setValue(FSettings.Sharpen);
  SharpenPercentLabel->setText(QString::number(FSettings.Sharpen) + "%");
  // Exactly one frame radio ends up checked: none without a border, otherwise rectangle or oval by
  // BorderEllipse.
  NoBorderRB->setChecked(!FSettings.DoBorder);
  RectBorderRB->setChecked(FSettings.DoBorder && !FSettings.BorderEllipse);
  OvalBorderRB->setChecked(FSettings.DoBorder && FSettings.BorderEllipse);
  InterferenceCB->setChecked(FSettings.MinimizeInterference);
  ResultKeepAspectRatioCB->setChecked(FSettings.KeepAspectRatio);
  ResultRGBWeightingCB->setChecked(FSettings.RGBWeighting);
  ResultDitheringCB->setChecked(FSettings.Dithering);
  ResultWidthPercentEdit->setText(PercentText(FSettings.WidthPercent));
  ResultHeightPercentEdit->setText(PercentText(FSettings.HeightPercent));
}

// --- reading edits ---------------------------------------------------------------------------

std::optional<long double> TKVResultControls::EditNumber(const QLineEdit& Edit) {
  QString Text = Edit.text().trimmed();
  Text.replace(',', '.');
  bool Ok = false;
  const double Value = Text.toDouble(&Ok);
  // Text such as "inf" or "nan" parses, but non-finite values are rejected here.
  if (!Ok || !std::isfinite(Value)) return std::nullopt;
  return Value;
}

// Never negative. Invalid text is replaced by a selected "0" and read as 0. "-5" reads as 0 but
// keeps its text.
long double TKVResultControls::EditValue(QLineEdit& Edit) {
  const std::optional<long double> Value = EditNumber(Edit);
  if (!Value) {
    // Typing replaces the selected "0".
    Edit.setText("0");
    Edit.selectAll();
    return 0;
  }
  return *Value < 0 ? 0 : *Value;
}

void TKVResultControls::FitPixelEdit(QLineEdit& Edit, int SourceSize) {
  // At least six digits, more when the pixel count at MaxPercent of this source has more digits.
  // With a source size of 0, the width stays at six digits or more.
  const int Digits = std::max<int>(PercentDigits, QString::number(PercentToPixels(MaxPercent, SourceSize)).size());
  Edit.setMaxLength(Digits);
  SetDigitWidth(Edit, Digits);
}

QString TKVResultControls::PercentText(long double Value) {
  // Without group separators: the edits take a comma or a point as decimal separator.
  QLocale Locale;
  Locale.setNumberOptions(QLocale::OmitGroupSeparator);
  // Up to 15 significant digits with the locale's decimal sign, which EditNumber accepts as either
  // comma or point. 12.5 shows as "12,5" in a German locale.
  return Locale.toString(static_cast<double>(Value), 'g', 15);
}

TKVResultParams TKVResultControls::Params() {
  // The current list choices go into FSettings.Selection before it is copied into S.
  ReadPaletteChoice();
  TKVResultParams P;
  TShrinkParams& S = P.Shrink;
  // An invalid or non-positive pixel text gives a size of 0.
  S.Width = EditPixels(*ResultWidthPixelsEdit);
  S.Height = EditPixels(*ResultHeightPixelsEdit);
  S.MinimizeInterference = InterferenceCB->isChecked();
  S.StretchMode = static_cast<pg::TStretchMode>(FSettings.StretchMode);
  S.Sharpen = FSettings.Sharpen;
  S.DoBorder = FSettings.DoBorder;
  S.BorderEllipse = FSettings.BorderEllipse;
  S.BorderWidth = FSettings.BorderWidth;
  S.BorderColor = FSettings.BorderColor;
  S.Selection = FSettings.Selection;
  S.OptimizedPaletteSize = FSettings.OptimizedPaletteSize;
  S.OptimizedPaletteIncludeSys = FSettings.OptimizedPaletteIncludeSys;
  S.Dithering = FSettings.Dithering;
  S.RGBWeighting = FSettings.RGBWeighting;
  S.FastUnknownPalette = FSettings.FastUnknownPalette;
  S.RefinePalette = FSettings.RefinePalette;
  // Copies the palette entries only when an individual palette is set. Otherwise the list keeps
  // its default.
  if (const pg::TPixelGraphic* Palette = FSettings.IndividualPalette.get())
    S.IndividualPalette.assign(Palette->GetPaletteData(), Palette->GetPaletteData() + Palette->PaletteCount());
  // No value when the percent text is not a positive number.
  P.WidthPercent = PositivePercent(*ResultWidthPercentEdit);
  P.HeightPercent = PositivePercent(*ResultHeightPercentEdit);
  return P;
}

QSize TKVResultControls::ResultPixels() const {
  return {EditPixels(*ResultWidthPixelsEdit), EditPixels(*ResultHeightPixelsEdit)};
}

// --- reacting to changes ---------------------------------------------------------------------

void TKVResultControls::SetSource(const pg::TPixelGraphic* Source) {
  FSource = Source;
  // A null source or one with a zero width or height counts as no source. The pixel edits are then
  // sized for 0.
  const bool HasSource = Source && Source->GetWidth() > 0 && Source->GetHeight() > 0;
  SetParametersEnabled(HasSource);
  FitPixelEdit(*ResultWidthPixelsEdit, HasSource ? Source->GetWidth() : 0);
  FitPixelEdit(*ResultHeightPixelsEdit, HasSource ? Source->GetHeight() : 0);
  {
    const QSignalBlocker Blocked(this);
    // This first call runs with this widget's signals blocked, so a single changed comes from the
    // height call. With keep-aspect on, the width percent is copied to the height before the
    // height call recomputes from it.
    Update(ResultWidthPercentEdit, true);
  }
  Update(ResultHeightPercentEdit, true);
}

void TKVResultControls::RefreshPalettes() { Update(nullptr, true); }

// The blockers stop setText and setChecked from re-entering Update through the handlers. Their
// scope ends before changed is emitted. CoupleSizes runs first so UpdateInterference reads the new
// pixel texts, and ReadPaletteChoice inside UpdateColorFormat runs before WriteSettings.
void TKVResultControls::Update(QWidget* Sender, bool RefreshPalettes) {
  {
    std::vector<QSignalBlocker> Blocked;
    for (QWidget* W : ParameterControls()) Blocked.emplace_back(W);
    for (QWidget* W : {ResultRGBWeightingCB, ResultDitheringCB, InterferenceCB}) Blocked.emplace_back(W);
    CoupleSizes(Sender);
    UpdateColorFormat(RefreshPalettes);
    UpdateInterference();
    WriteSettings();
  }
  emit changed();
}

void TKVResultControls::CoupleSizes(QWidget* Sender) {
  // One value changed: its partner and, keeping the aspect ratio, the other axis follow.
  const int W = FSource ? FSource->GetWidth() : 0, H = FSource ? FSource->GetHeight() : 0;
  const bool Keep = ResultKeepAspectRatioCB->isChecked();
  auto Pixels = [&](QLineEdit* Percent, QLineEdit* PixelEdit, int Size) {
    // EditValue may first rewrite invalid percent text to "0".
    PixelEdit->setText(QString::number(PercentToPixels(EditValue(*Percent), Size)));
  };
  auto Percent = [&](QLineEdit* PixelEdit, QLineEdit* PercentEdit, int Size) {
    // The percent is computed from the floored pixel count, so "250.7" pixels counts as 250.
    PercentEdit->setText(PercentText(PixelsToPercent(PixelCount(EditValue(*PixelEdit)), Size)));
  };
  auto CopyWidthToHeight = [&] {
    // Copies the text as it is, so both percent edits show the same string.
    ResultHeightPercentEdit->setText(ResultWidthPercentEdit->text());
    Pixels(ResultHeightPercentEdit, ResultHeightPixelsEdit, H);
  };
  auto CopyHeightToWidth = [&] {
    ResultWidthPercentEdit->setText(ResultHeightPercentEdit->text());
    Pixels(ResultWidthPercentEdit, ResultWidthPixelsEdit, W);
  };
  if (Sender == ResultWidthPercentEdit) {
    Pixels(ResultWidthPercentEdit, ResultWidthPixelsEdit, W);
    if (Keep) CopyWidthToHeight();
  } else if (Sender == ResultWidthPixelsEdit) {
    Percent(ResultWidthPixelsEdit, ResultWidthPercentEdit, W);
    if (Keep) CopyWidthToHeight();
  } else if (Sender == ResultHeightPercentEdit) {
    Pixels(ResultHeightPercentEdit, ResultHeightPixelsEdit, H);
    if (Keep) CopyHeightToWidth();
  } else if (Sender == ResultHeightPixelsEdit) {
    Percent(ResultHeightPixelsEdit, ResultHeightPercentEdit, H);
    if (Keep) CopyHeightToWidth();
  } else if (Sender == ResultKeepAspectRatioCB) {
    // Switching keep-aspect on makes the height follow the width. Switching it off changes
    // nothing.
    if (Keep) CopyWidthToHeight();
  } else {
    // Choosing from a palette list checks that list's depth radio. Depth radios and other senders
    // change no sizes.
    for (std::size_t d = 0; d < 3; ++d)
      if (Sender == FPaletteCombos[d]) FDepthButtons[d]->setChecked(true);
  }
}

void TKVResultControls::UpdateColorFormat(bool RefreshPalettes) {
  if (FSource && FSource->GetWidth() > 0 && FSource->GetHeight() > 0) {
    // Reading before the refill stores the current choice so FillPaletteCombos can select it
    // again. Reading after picks up what the refilled lists show.
    ReadPaletteChoice();
    if (RefreshPalettes) {
      FillPaletteCombos();
      ReadPaletteChoice();
    }
  }
  // Dithering is offered for every depth except true colour.
  ResultDitheringCB->setVisible(!FDepthButtons[3]->isChecked());
  const pg::TPaletteIdent Ident = PaletteChoices[FSettings.Selection].PaletteIdent;
  // RGB weighting is offered only for the selections whose palette is one of these six
  // identifiers.
  ResultRGBWeightingCB->setVisible(Ident == pg::pBlackWhite || Ident == pg::pSysGray4 || Ident == pg::pGray4 ||
                                   Ident == pg::pGray16 || Ident == pg::pGray236 || Ident == pg::pGray256);
}

void TKVResultControls::UpdateInterference() {
  // The option matters only for a source one pixel more than twice the result.
  const int W = FSource ? FSource->GetWidth() : 0, H = FSource ? FSource->GetHeight() : 0;
  const int RW = PixelCount(EditValue(*ResultWidthPixelsEdit)), RH = PixelCount(EditValue(*ResultHeightPixelsEdit));
  const bool Shown =
      W >= 2 && H >= 2 && (static_cast<long long>(W) == 2LL * RW + 1 || static_cast<long long>(H) == 2LL * RH + 1);
  InterferenceLabel->setVisible(Shown);
  InterferenceCB->setVisible(Shown);
  // The parent group hides as well; its retained size policy keeps the command row's layout
  // unchanged.
  InterferenceCB->parentWidget()->setVisible(Shown);
}

// The percent and pixel edits and the palette selection are not written here. The sharpen label is
// refreshed along with the setting.
void TKVResultControls::WriteSettings() {
  FSettings.Dithering = ResultDitheringCB->isChecked();
  FSettings.RGBWeighting = ResultRGBWeightingCB->isChecked();
  FSettings.StretchMode = ResultStretchModeFastRB->isChecked() ? pg::smFast : pg::smPrecise;
  FSettings.Sharpen = SharpenTrackBar->value();
  SharpenPercentLabel->setText(QString::number(FSettings.Sharpen) + "%");
  FSettings.DoBorder = RectBorderRB->isChecked() || OvalBorderRB->isChecked();
  FSettings.BorderEllipse = OvalBorderRB->isChecked();
  FSettings.MinimizeInterference = InterferenceCB->isChecked();
  FSettings.KeepAspectRatio = ResultKeepAspectRatioCB->isChecked();
}

// --- palette lists ---------------------------------------------------------------------------

void TKVResultControls::FillPaletteCombos() {
  QWidget* Inner = FPaletteCombos[0]->parentWidget();
  // Repainting is held off while the lists are cleared and refilled, then switched back on at the
  // end.
  Inner->setUpdatesEnabled(false);
  const int SourceClass = PaletteSizeClass(FSource ? FSource->PaletteCount() : 0);
  const int IndividualClass =
      PaletteSizeClass(FSettings.IndividualPalette ? FSettings.IndividualPalette->PaletteCount() : 0);
  const int OptimizedClass = PaletteSizeClass(FSettings.OptimizedPaletteSize);

  // Each list's entries: the shown name and the row it stands for.
  std::array<std::vector<std::pair<QString, int>>, 3> Items;
  for (int Row = 0; Row < PaletteChoiceCount; ++Row) {
    const TPaletteChoice& Choice = PaletteChoices[static_cast<std::size_t>(Row)];
    if (Choice.Depth >= 3) continue;
    // The Optimized, Individual and Source rows appear only in the list whose depth equals the
    // size class of their palette. With no source or individual palette, the class of a count of 0
    // decides.
    if (Choice.IsOptimized && Choice.Depth != OptimizedClass) continue;
    if (Choice.IsIndividual && Choice.Depth != IndividualClass) continue;
    if (Choice.IsSource && Choice.Depth != SourceClass) continue;
    Items[static_cast<std::size_t>(Choice.Depth)].emplace_back(tr(Choice.EnglishName), Row);
  }
  for (std::size_t d = 0; d < 3; ++d) {
    auto& List = Items[d];
    // Sorted by the translated name in the user's locale, so the list order changes with the
    // language.
    std::sort(List.begin(), List.end(), [](const auto& A, const auto& B) { return A.first.localeAwareCompare(B.first) < 0; });
    QComboBox* Combo = FPaletteCombos[d];
    Combo->clear();
    // Each entry's data is its row in PaletteChoices, which SelectPaletteEntry searches for and
    // ReadPaletteChoice reads.
    for (const auto& [Name, Row] : List) Combo->addItem(Name, Row);
  }
  FPaletteCombosFilled = true;

  // First a fixed set of rows, then each depth's last-used row, select entries without checking
  // any radio. Rows missing from their list are skipped.
  for (int Row : {0, 7, 14, 18}) SelectPaletteEntry(Row, false);
  for (int d = 0; d < 3; ++d) SelectPaletteEntry(LastPaletteRow(FSettings, d), false);
  const TPaletteChoice& Current = PaletteChoices[FSettings.Selection];
  if (Current.IsOptimized) {
    // Several candidate rows are tried; only those present in the lists select an entry and check
    // its depth radio.
    for (int Row : {3, 10, 18}) SelectPaletteEntry(Row, true);
  } else if (Current.IsIndividual) {
    for (int Row : {2, 9, 17}) SelectPaletteEntry(Row, true);
  } else if (Current.IsSource) {
    for (int Row : {1, 8, 16}) SelectPaletteEntry(Row, true);
  } else {
    SelectPaletteEntry(FSettings.Selection, true);
  }
  Inner->setUpdatesEnabled(true);
}

void TKVResultControls::SelectPaletteEntry(int Row, bool Check) {
  // Out-of-range rows are ignored.
  if (Row < 0 || Row >= PaletteChoiceCount) return;
  const auto Depth = static_cast<std::size_t>(PaletteChoices[static_cast<std::size_t>(Row)].Depth);
  // A true-colour row has no list, so it can only check the 24-bit radio.
  if (Depth == 3) {
    if (Check) FDepthButtons[3]->setChecked(true);
    return;
  }
  const int Index = FPaletteCombos[Depth]->findData(Row);
  // -1 means this row was filtered out of the list.
  if (Index < 0) return;
  FPaletteCombos[Depth]->setCurrentIndex(Index);
  if (Check) FDepthButtons[Depth]->setChecked(true);
}

void TKVResultControls::ReadPaletteChoice() {
  // Does nothing before the first fill, so empty lists never overwrite the stored rows.
  if (!FPaletteCombosFilled) return;
  for (std::size_t d = 0; d < 3; ++d) {
    const QVariant Data = FPaletteCombos[d]->currentData();
    // An empty list has no current data and leaves its depth's stored row as it was.
    if (!Data.isValid()) continue;
    const int Row = Data.toInt();
    // Every list's current row is remembered for its depth, even when that depth is not the one
    // checked.
    LastPaletteRow(FSettings, static_cast<int>(d)) = Row;
    if (FDepthButtons[d]->isChecked()) FSettings.Selection = static_cast<std::uint8_t>(Row);
  }
  // A checked true-colour radio overrides any list row set above.
  if (FDepthButtons[3]->isChecked()) FSettings.Selection = TrueColorChoice;
}

}  // namespace kv
