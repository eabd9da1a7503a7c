// The result page's parameter controls: the size coupling, the colour format lists and
// the settings they write. Every change ends in UpdateControls, which re-arms the job.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/gui/main_form.h"
#include "app/shrink/palette_choices.h"
#include "app/shrink/result_size.h"

namespace kv {

namespace {

int& LastPaletteRow(TKVSettings& S, int Depth) {
  return Depth == 0 ? S.LastPaletteRow1Bit : Depth == 1 ? S.LastPaletteRow4Bit : S.LastPaletteRow8Bit;
}

QString ChoiceName(const TPaletteChoice& Row, bool German) {
  return QString::fromUtf8(German ? Row.GermanName : Row.EnglishName);
}

bool NamesRow(const TPaletteChoice& Row, const QString& Text) {
  return Text == QString::fromUtf8(Row.GermanName) || Text == QString::fromUtf8(Row.EnglishName);
}

}  // namespace

// --- change handlers -------------------------------------------------------------------------

void TKVMainForm::ConnectChangeHandlers() {
  if (FChangeHandlersBlocked > 0) --FChangeHandlersBlocked;
  if (FChangeHandlersBlocked > 0 || FChangeHandlersMade) return;
  FChangeHandlersMade = true;
  // The focused control, not the one that fired, tells UpdateControls what changed.
  auto Changed = [this](bool RefreshPalettes) {
    return [this, RefreshPalettes] {
      if (FChangeHandlersBlocked > 0) return;
      Guarded([this, RefreshPalettes] { UpdateControls(QApplication::focusWidget(), false, RefreshPalettes); });
    };
  };
  for (QRadioButton* B : FDepthButtons) connect(B, &QRadioButton::clicked, this, Changed(true));
  for (QComboBox* C : FPaletteCombos) connect(C, &QComboBox::currentIndexChanged, this, Changed(true));
  for (QRadioButton* B : {ResultStretchModePreciseRB, ResultStretchModeFastRB, NoBorderRB, RectBorderRB, OvalBorderRB})
    connect(B, &QRadioButton::clicked, this, Changed(false));
  for (QCheckBox* B : {InterferenceCB, ResultRGBWeightingCB, ResultDitheringCB, ResultKeepAspectRatioCB})
    connect(B, &QCheckBox::clicked, this, Changed(false));
  connect(SharpenTrackBar, &QSlider::valueChanged, this, Changed(false));
  for (QLineEdit* E : {ResultWidthPercentEdit, ResultWidthPixelsEdit, ResultHeightPercentEdit, ResultHeightPixelsEdit})
    connect(E, &QLineEdit::textChanged, this, Changed(false));
}

void TKVMainForm::DisconnectChangeHandlers() { ++FChangeHandlersBlocked; }

// --- reading edits ---------------------------------------------------------------------------

std::optional<long double> TKVMainForm::EditNumber(const QLineEdit& Edit) {
  QString Text = Edit.text().trimmed();
  Text.replace(',', '.');
  bool Ok = false;
  const double Value = Text.toDouble(&Ok);
  if (!Ok || !std::isfinite(Value)) return std::nullopt;
  return Value;
}

long double TKVMainForm::EditValue(QLineEdit& Edit) {
  const std::optional<long double> Value = EditNumber(Edit);
  if (!Value) {
    // Typing replaces the selected "0".
    Edit.setText("0");
    Edit.selectAll();
    return 0;
  }
  return *Value < 0 ? 0 : *Value;
}

QString TKVMainForm::PercentText(long double Value) { return QString::number(static_cast<double>(Value), 'g', 15); }

int TKVMainForm::PixelCount(long double Value) {
  return static_cast<int>(std::min<long double>(std::floor(Value), std::numeric_limits<int>::max()));
}

int TKVMainForm::EditPixels(const QLineEdit& Edit) {
  const std::optional<long double> Value = EditNumber(Edit);
  return Value && *Value > 0 ? PixelCount(*Value) : 0;
}

// --- UpdateControls --------------------------------------------------------------------------

void TKVMainForm::UpdateControls(QWidget* Sender, bool NewSource, bool RefreshPalettes) {
  DisconnectChangeHandlers();
  StopJobTimer();
  const pg::TPixelGraphic* Source = FSourcePGImage->PixelGraphicNoWait();
  const int W = Source ? Source->GetWidth() : 0, H = Source ? Source->GetHeight() : 0;
  const bool HasSource = W > 0 && H > 0;

  if (NewSource) {
    if (HasSource) {
      const int Bits = Source->GetBitCount();
      SourceSizeLabel->setText(German() ? QStringLiteral("Breite: %1; Höhe: %2").arg(W).arg(H)
                                        : QStringLiteral("Width: %1; Height: %2").arg(W).arg(H));
      QString Colors = German() ? QStringLiteral("Bits pro Pixel: %1; Max. Farben: %2")
                                : QStringLiteral("Bits per pixel: %1; Max. colors: %2");
      Colors = Colors.arg(Bits).arg(1LL << Bits);
      if (Bits != 24)
        Colors += (German() ? QStringLiteral("; Paletteneinträge: %1") : QStringLiteral("; Palette-entries: %1"))
                      .arg(Source->PaletteCount());
      SourceColorLabel->setText(Colors);
    } else {
      SourceSizeLabel->clear();
      SourceColorLabel->clear();
    }
    if (pg::TPixelGraphic* Result = FResultPGImage->PixelGraphic()) {
      Result->SetWidth(0);
      Result->SetHeight(0);
    }
    SetResultCommandsEnabled(false);
    for (QWidget* C : ParameterControls()) C->setEnabled(HasSource);
    FilePrintSourceMainMenuItem->setEnabled(HasSource);
    UpdateControls(ResultWidthPercentEdit, false, true);
    UpdateControls(ResultHeightPercentEdit, false, true);
  }

  // The size: one value changed, its partner and, keeping the aspect ratio, the other
  // axis follow.
  const bool Keep = ResultKeepAspectRatioCB->isChecked();
  auto CopyWidthToHeight = [&] {
    ResultHeightPercentEdit->setText(ResultWidthPercentEdit->text());
    ResultHeightPixelsEdit->setText(QString::number(PercentToPixels(EditValue(*ResultHeightPercentEdit), H)));
  };
  auto CopyHeightToWidth = [&] {
    ResultWidthPercentEdit->setText(ResultHeightPercentEdit->text());
    ResultWidthPixelsEdit->setText(QString::number(PercentToPixels(EditValue(*ResultWidthPercentEdit), W)));
  };
  if (Sender == ResultWidthPercentEdit) {
    ResultWidthPixelsEdit->setText(QString::number(PercentToPixels(EditValue(*ResultWidthPercentEdit), W)));
    if (Keep) CopyWidthToHeight();
  } else if (Sender == ResultWidthPixelsEdit) {
    ResultWidthPercentEdit->setText(PercentText(PixelsToPercent(PixelCount(EditValue(*ResultWidthPixelsEdit)), W)));
    if (Keep) CopyWidthToHeight();
  } else if (Sender == ResultHeightPercentEdit) {
    ResultHeightPixelsEdit->setText(QString::number(PercentToPixels(EditValue(*ResultHeightPercentEdit), H)));
    if (Keep) CopyHeightToWidth();
  } else if (Sender == ResultHeightPixelsEdit) {
    ResultHeightPercentEdit->setText(
        PercentText(PixelsToPercent(PixelCount(EditValue(*ResultHeightPixelsEdit)), H)));
    if (Keep) CopyHeightToWidth();
  } else if (Sender == ResultKeepAspectRatioCB) {
    if (Keep) CopyWidthToHeight();
  } else {
    for (int d = 0; d < 3; ++d)
      if (Sender == FPaletteCombos[static_cast<std::size_t>(d)]) FDepthButtons[static_cast<std::size_t>(d)]->setChecked(true);
  }

  // The colour format.
  if (HasSource) {
    ReadPaletteChoice();
    if (RefreshPalettes) {
      FillPaletteCombos();
      ReadPaletteChoice();
    }
  }
  ResultDitheringCB->setVisible(!FDepthButtons[3]->isChecked());
  const pg::TPaletteIdent Ident = PaletteChoices[FSettings.Selection].PaletteIdent;
  ResultRGBWeightingCB->setVisible(Ident == pg::pBlackWhite || Ident == pg::pSysGray4 || Ident == pg::pGray4 ||
                                   Ident == pg::pGray16 || Ident == pg::pGray236 || Ident == pg::pGray256);

  // The interference option matters only for a source one pixel more than twice the result.
  const int RW = PixelCount(EditValue(*ResultWidthPixelsEdit)), RH = PixelCount(EditValue(*ResultHeightPixelsEdit));
  const bool Interference =
      W >= 2 && H >= 2 && (static_cast<long long>(W) == 2LL * RW + 1 || static_cast<long long>(H) == 2LL * RH + 1);
  InterferenceLabel->setVisible(Interference);
  InterferenceCB->setVisible(Interference);
  InterferenceCB->parentWidget()->setVisible(Interference);

  FSettings.Dithering = ResultDitheringCB->isChecked();
  FSettings.RGBWeighting = ResultRGBWeightingCB->isChecked();
  FSettings.StretchMode = ResultStretchModeFastRB->isChecked() ? pg::smFast : pg::smPrecise;
  FSettings.Sharpen = SharpenTrackBar->value();
  SharpenPercentLabel->setText(QString::number(FSettings.Sharpen) + "%");
  FSettings.DoBorder = RectBorderRB->isChecked() || OvalBorderRB->isChecked();
  FSettings.BorderEllipse = OvalBorderRB->isChecked();
  FSettings.MinimizeInterference = InterferenceCB->isChecked();
  FSettings.KeepAspectRatio = Keep;

  ArmJob();
  ConnectChangeHandlers();
}

// --- palette lists ---------------------------------------------------------------------------

void TKVMainForm::FillPaletteCombos() {
  QWidget* Inner = FPaletteCombos[0]->parentWidget();
  Inner->setUpdatesEnabled(false);
  const pg::TPixelGraphic* Source = FSourcePGImage->PixelGraphicNoWait();
  const int SourceClass = PaletteSizeClass(Source ? Source->PaletteCount() : 0);
  const int IndividualClass =
      PaletteSizeClass(FSettings.IndividualPalette ? FSettings.IndividualPalette->PaletteCount() : 0);
  const int OptimizedClass = PaletteSizeClass(FSettings.OptimizedPaletteSize);

  std::array<QStringList, 3> Items;
  for (const TPaletteChoice& Row : PaletteChoices) {
    if (Row.Depth >= 3) continue;
    if (Row.IsOptimized && Row.Depth != OptimizedClass) continue;
    if (Row.IsIndividual && Row.Depth != IndividualClass) continue;
    if (Row.IsSource && Row.Depth != SourceClass) continue;
    Items[static_cast<std::size_t>(Row.Depth)] << ChoiceName(Row, German());
  }
  for (int d = 0; d < 3; ++d) {
    QStringList& List = Items[static_cast<std::size_t>(d)];
    std::sort(List.begin(), List.end(), [](const QString& A, const QString& B) { return A.localeAwareCompare(B) < 0; });
    QComboBox* Combo = FPaletteCombos[static_cast<std::size_t>(d)];
    Combo->clear();
    Combo->addItems(List);
  }
  FPaletteCombosFilled = true;

  for (int Row : {0, 7, 14, 18}) SelectPaletteEntry(Row, false);
  for (int d = 0; d < 3; ++d) SelectPaletteEntry(LastPaletteRow(FSettings, d), false);
  const TPaletteChoice& Current = PaletteChoices[FSettings.Selection];
  if (Current.IsOptimized) {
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

bool TKVMainForm::SelectPaletteEntry(int Row, bool Check) {
  if (Row < 0 || Row >= PaletteChoiceCount) return false;
  const TPaletteChoice& Choice = PaletteChoices[static_cast<std::size_t>(Row)];
  if (Choice.Depth == 3) {
    if (Check) FDepthButtons[3]->setChecked(true);
    return true;
  }
  QComboBox* Combo = FPaletteCombos[static_cast<std::size_t>(Choice.Depth)];
  for (int i = 0; i < Combo->count(); ++i)
    if (NamesRow(Choice, Combo->itemText(i))) {
      Combo->setCurrentIndex(i);
      if (Check) FDepthButtons[static_cast<std::size_t>(Choice.Depth)]->setChecked(true);
      return true;
    }
  return false;
}

void TKVMainForm::ReadPaletteChoice() {
  if (!FPaletteCombosFilled) return;
  for (int d = 0; d < 3; ++d) {
    const QString Text = FPaletteCombos[static_cast<std::size_t>(d)]->currentText();
    for (int Row = 0; Row < PaletteChoiceCount; ++Row) {
      const TPaletteChoice& Choice = PaletteChoices[static_cast<std::size_t>(Row)];
      if (Choice.Depth != d || !NamesRow(Choice, Text)) continue;
      LastPaletteRow(FSettings, d) = Row;
      if (FDepthButtons[static_cast<std::size_t>(d)]->isChecked()) FSettings.Selection = static_cast<std::uint8_t>(Row);
    }
  }
  if (FDepthButtons[3]->isChecked()) FSettings.Selection = TrueColorChoice;
}

}  // namespace kv
