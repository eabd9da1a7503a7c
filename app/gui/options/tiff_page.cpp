/*
 * Builds the TIFF page from four radio-button panels and one resolution panel, and moves the
 * library-wide pg::TIFFWrite* globals in and out of it. The TKVSettings argument is ignored. Each
 * button's id is the value stored in its global, so TransferIn checks the button whose id equals
 * the global and TransferOut writes the checked id back. The four resolution edits pair by index
 * with ResolutionSettings. Check reports the worst state of those four edits.
 */
#include "app/gui/options/tiff_page.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstdint>
#include <limits>

#include "pgraphic/settings.h"

namespace kv {

namespace {

// The library keeps the resolutions as int.
constexpr long long ResolutionLo = 1, ResolutionHi = std::numeric_limits<int>::max();

// Indexed like FResEdits: 0 and 1 are the horizontal numerator and denominator, 2 and 3 the
// vertical ones. TransferIn and TransferOut walk both arrays with the same index, so reordering
// either one breaks the pairing.
int* const ResolutionSettings[4] = {&pg::TIFFWriteXResolutionNumerator, &pg::TIFFWriteXResolutionDenominator,
                                    &pg::TIFFWriteYResolutionNumerator, &pg::TIFFWriteYResolutionDenominator};

}  // namespace

TKVTIFFPage::TKVTIFFPage() : TKVOptionsPage("TIFFTabSheet") {
  FWriteOptionsLabel = NewLabel(this, "TIFFWriteOptionsLabel");
  // Each id is the value written to pg::TIFFWriteCompression when that button is checked. The
  // constructor's fixed captions below look buttons up by these ids, so an id changed here must
  // change there too.
  QFrame* Comp = AddChoice("TIFFCompPanel", FCompLabel, "TIFFCompLabel", FCompGroup,
                           {{"TIFFCompNoneRB", 1},
                            {"TIFFCompLZWRB", 5},
                            {"TIFFCompDeflateRB", 8},
                            {"TIFFCompPackBitsRB", 32773}});
  QFrame* ByteOrder = AddChoice("TIFFByteOrderPanel", FByteOrderLabel, "TIFFByteOrderLabel", FByteOrderGroup,
                                {{"TIFFByteOrderIRB", 0}, {"TIFFByteOrderMRB", 1}});
  QFrame* TrueColor = AddChoice("TIFFW24PIPanel", FTrueColorLabel, "TIFFW24PILabel", FTrueColorGroup,
                                {{"TIFFRGBRB", 0}, {"TIFFCMYKRB", 1}});
  QFrame* GrayScale = AddChoice("TIFFWGrayScalePanel", FGrayScaleLabel, "TIFFWGrayScaleLabel", FGrayScaleGroup,
                                {{"TIFFBlackIsZeroRB", 0}, {"TIFFWhiteIsZeroRB", 1}});
  // Names that are the same in every language.
  FCompGroup->button(5)->setText(QStringLiteral("LZW"));
  FCompGroup->button(8)->setText(QStringLiteral("Deflate"));
  FCompGroup->button(32773)->setText(QStringLiteral("PackBits"));
  // The byte-order ids 0 and 1 are stored in pg::TIFFWriteByteOrder. The "None" compression button
  // is captioned in RetranslateUi instead, because its text is translated.
  FByteOrderGroup->button(0)->setText(QStringLiteral("I"));
  FByteOrderGroup->button(1)->setText(QStringLiteral("M"));
  FTrueColorGroup->button(0)->setText(QStringLiteral("RGB"));
  FTrueColorGroup->button(1)->setText(QStringLiteral("CMYK"));

  // A two-by-two grid of choice panels, with the resolution panel spanning both columns of row 2.
  auto* Grid = new QGridLayout;
  Grid->addWidget(Comp, 0, 0);
  Grid->addWidget(ByteOrder, 0, 1);
  Grid->addWidget(TrueColor, 1, 0);
  Grid->addWidget(GrayScale, 1, 1);
  Grid->addWidget(AddResolutionPanel(), 2, 0, 1, 2);
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(FWriteOptionsLabel);
  Layout->addLayout(Grid);
  Layout->addStretch(1);
}

// Label and Group are out-parameters, assigned here before the constructor uses them.
// QButtonGroup::button(id) returns null for an id missing from Radios, so every id the constructor
// captions must appear in its list.
QFrame* TKVTIFFPage::AddChoice(const char* PanelName, QLabel*& Label, const char* LabelName, QButtonGroup*& Group,
                               std::initializer_list<std::pair<const char*, int>> Radios) {
  QFrame* Panel = NewPanel(this, PanelName);
  Label = NewLabel(Panel, LabelName);
  // The group is a QObject owned by the page, not a widget. It only makes the radios exclusive and
  // maps each one to its id.
  Group = new QButtonGroup(this);
  auto* Layout = new QVBoxLayout(Panel);
  Layout->addWidget(Label);
  // Radios are added in list order, which is also their order on screen.
  for (const auto& [Name, Id] : Radios) Layout->addWidget(AddRadio(Panel, Name, Group, Id));
  Layout->addStretch(1);
  return Panel;
}

QFrame* TKVTIFFPage::AddResolutionPanel() {
  QFrame* Panel = NewPanel(this, "TIFFResPanel");
  FResLabel = NewLabel(Panel, "TIFFResLabel");
  FResUnitGroup = new QButtonGroup(this);
  auto* Units = new QHBoxLayout;
  // The unit ids 0, 1 and 2 are the values of pg::TIFFWriteResolutionUnit.
  for (const auto& [Name, Id] : {std::pair{"TIFFResNoneRB", 0}, {"TIFFResInchRB", 1}, {"TIFFResCentimeterRB", 2}})
    Units->addWidget(AddRadio(Panel, Name, FResUnitGroup, Id));
  Units->addStretch(1);

  // One row per direction: caption, numerator, slash, denominator.
  struct TRow {
    const char *Label, *Caption, *Numerator, *Slash, *Denominator;
  };
  const TRow Rows[2] = {
      {"TIFFResXLabel", "Horiz.:", "TIFFResHorizNEdit", "TIFFResHorizSlashLabel", "TIFFResHorizDEdit"},
      {"TIFFResYLabel", "Vert.:", "TIFFResVertNEdit", "TIFFResVertSlashLabel", "TIFFResVertDEdit"}};
  auto* Numbers = new QGridLayout;
  for (int Row = 0; Row < 2; ++Row) {
    const TRow& R = Rows[Row];
    // The captions are fixed Latin-1 text and RetranslateUi never changes them.
    Numbers->addWidget(NewLabel(Panel, R.Label, QString::fromLatin1(R.Caption)), Row, 0);
    // The range 1 to INT_MAX excludes zero and keeps every value within the int the library
    // stores. Row 0 fills indexes 0 and 1, row 1 fills 2 and 3.
    FResEdits[2 * Row] = AddIntegerEdit(Panel, R.Numerator, 7, ResolutionLo, ResolutionHi);
    Numbers->addWidget(FResEdits[2 * Row], Row, 1);
    Numbers->addWidget(NewLabel(Panel, R.Slash, QStringLiteral("/")), Row, 2);
    FResEdits[2 * Row + 1] = AddIntegerEdit(Panel, R.Denominator, 7, ResolutionLo, ResolutionHi);
    Numbers->addWidget(FResEdits[2 * Row + 1], Row, 3);
  }
  // The empty fifth column takes the spare width, so the edits stay packed to the left.
  Numbers->setColumnStretch(4, 1);

  auto* Layout = new QVBoxLayout(Panel);
  Layout->addWidget(FResLabel);
  Layout->addLayout(Units);
  Layout->addLayout(Numbers);
  return Panel;
}

void TKVTIFFPage::TransferIn(const TKVSettings&) {
  CheckId(FCompGroup, pg::TIFFWriteCompression);
  CheckId(FTrueColorGroup, pg::TIFFWriteTrueColorPhotInterpret);
  CheckId(FGrayScaleGroup, pg::TIFFWriteGrayScalePhotInterpret);
  CheckId(FByteOrderGroup, pg::TIFFWriteByteOrder);
  CheckId(FResUnitGroup, pg::TIFFWriteResolutionUnit);
  // Shows each stored int as plain decimal text, in the same index order as ResolutionSettings.
  for (int i = 0; i < 4; ++i) FResEdits[i]->setText(QString::number(*ResolutionSettings[i]));
}

void TKVTIFFPage::TransferOut(TKVSettings&) const {
  // Narrows the checked id to the byte the library keeps. These four groups use only ids 0 to 2.
  // Compression goes through CheckedId unnarrowed because its id 32773 exceeds 255.
  auto Byte = [](const QButtonGroup* Group, std::uint8_t Value) {
    return static_cast<std::uint8_t>(CheckedId(Group, Value));
  };
  pg::TIFFWriteCompression = CheckedId(FCompGroup, pg::TIFFWriteCompression);
  pg::TIFFWriteTrueColorPhotInterpret = Byte(FTrueColorGroup, pg::TIFFWriteTrueColorPhotInterpret);
  pg::TIFFWriteGrayScalePhotInterpret = Byte(FGrayScaleGroup, pg::TIFFWriteGrayScalePhotInterpret);
  pg::TIFFWriteByteOrder = Byte(FByteOrderGroup, pg::TIFFWriteByteOrder);
  pg::TIFFWriteResolutionUnit = Byte(FResUnitGroup, pg::TIFFWriteResolutionUnit);
  // Each edit is read into the int it pairs with by index.
  for (int i = 0; i < 4; ++i) TakeInteger(FResEdits[i], *ResolutionSettings[i]);
}

TKVFieldCheck TKVTIFFPage::Check() const {
  TKVFieldCheck Result = TKVFieldCheck::Valid;
  // Starting from Valid, Worse folds in every resolution edit, so one bad edit marks the whole
  // page.
  for (const QLineEdit* Edit : FResEdits) Result = Worse(Result, CheckOf(Edit));
  return Result;
}

// Sets only the captions that change with the language. The fixed names set in the constructor
// stay as they are.
void TKVTIFFPage::RetranslateUi() {
  SetTitle(QT_TR_NOOP("TIFF file format"));
  FWriteOptionsLabel->setText(Text(QT_TR_NOOP("Write options for TIFF files")));
  FCompLabel->setText(Text(QT_TR_NOOP("Compression")));
  FCompGroup->button(1)->setText(Text(QT_TR_NOOP("None")));
  FByteOrderLabel->setText(Text(QT_TR_NOOP("Byte order")));
  FTrueColorLabel->setText(Text(QT_TR_NOOP("True Color as")));
  FGrayScaleLabel->setText(Text(QT_TR_NOOP("Grayscale (2, 16, 256)")));
  FGrayScaleGroup->button(0)->setText(Text(QT_TR_NOOP("Black is zero")));
  FGrayScaleGroup->button(1)->setText(Text(QT_TR_NOOP("White is zero")));
  FResLabel->setText(Text(QT_TR_NOOP("Resolution")));
  FResUnitGroup->button(0)->setText(Text(QT_TR_NOOP("No unit")));
  FResUnitGroup->button(1)->setText(Text(QT_TR_NOOP("Inch")));
  FResUnitGroup->button(2)->setText(Text(QT_TR_NOOP("Centimeter")));
}

}  // namespace kv
