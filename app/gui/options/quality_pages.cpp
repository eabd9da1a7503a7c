/*
 * Shares a quality-page base between the WebP and the AVIF/HEIC pages. The base owns a vertical
 * layout that holds a grid of label and edit rows. AddQualityRow appends a row with a 0 to 100
 * integer edit and records that edit, and Check returns the worst check of the recorded edits. The
 * derived pages add their rows in their constructors and move the library's quality settings in
 * and out directly.
 */
#include "app/gui/options/quality_pages.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "pgraphic/settings.h"

namespace kv {

TKVQualityPage::TKVQualityPage(const char* Name)
    : TKVOptionsPage(Name), FLayout(new QVBoxLayout(this)), FRows(new QGridLayout) {
  // Column 2 takes the spare width, keeping the labels and edits at their natural widths on the
  // left.
  FRows->setColumnStretch(2, 1);
  FLayout->addLayout(FRows);
}

// Label is an out-parameter, so the derived page keeps the label for RetranslateUi to caption.
QLineEdit* TKVQualityPage::AddQualityRow(QLabel*& Label, const char* LabelName, const char* EditName) {
  Label = NewLabel(this, LabelName);
  QLineEdit* Edit = AddIntegerEdit(this, EditName, 4, 0, 100);
  const int Row = FRows->rowCount();
  FRows->addWidget(Label, Row, 0);
  FRows->addWidget(Edit, Row, 1);
  FEdits.push_back(Edit);
  return Edit;
}

TKVFieldCheck TKVQualityPage::Check() const {
  TKVFieldCheck Result = TKVFieldCheck::Valid;
  // Worse keeps the later enumerator, so NotANumber wins over OutOfRange, which wins over Valid;
  // one OutOfRange edit among valid ones gives OutOfRange.
  for (const QLineEdit* Edit : FEdits) Result = Worse(Result, CheckOf(Edit));
  return Result;
}

// ---- WebP -------------------------------------------------------------------------

TKVWebPPage::TKVWebPPage() : TKVQualityPage("WebPTabSheet") {
  FQualityEdit = AddQualityRow(FQualityLabel, "WebPQualityLabel", "WebPQualityEdit");
  FLossless = NewCheckBox(this, "WebPLosslessCB");
  // The base constructor put the grid into FLayout first, so the check box sits below the quality
  // rows.
  FLayout->addWidget(FLossless);
  FLayout->addStretch(1);
}

void TKVWebPPage::TransferIn(const TKVSettings&) {
  FQualityEdit->setText(QString::number(pg::WebPQuality));
  FLossless->setChecked(pg::WebPLossless);
}

void TKVWebPPage::TransferOut(TKVSettings&) const {
  // An invalid quality text leaves pg::WebPQuality as it was; the lossless flag is always written.
  TakeInteger(FQualityEdit, pg::WebPQuality);
  pg::WebPLossless = FLossless->isChecked();
}

void TKVWebPPage::RetranslateUi() {
  SetTitle(QT_TR_NOOP("WebP file format"));
  FQualityLabel->setText(Text(QT_TR_NOOP("Quality (0...100)")));
  FLossless->setText(Text(QT_TR_NOOP("Lossless")));
}

// ---- AVIF and HEIC ----------------------------------------------------------------

TKVHEIFPage::TKVHEIFPage() : TKVQualityPage("HEIFTabSheet") {
  FAVIFQualityEdit = AddQualityRow(FAVIFQualityLabel, "AVIFQualityLabel", "AVIFQualityEdit");
  FHEICQualityEdit = AddQualityRow(FHEICQualityLabel, "HEICQualityLabel", "HEICQualityEdit");
  FLayout->addStretch(1);
}

void TKVHEIFPage::TransferIn(const TKVSettings&) {
  FAVIFQualityEdit->setText(QString::number(pg::AVIFCompQuality));
  FHEICQualityEdit->setText(QString::number(pg::HEICCompQuality));
}

void TKVHEIFPage::TransferOut(TKVSettings&) const {
  // Each quality is taken on its own, so a valid AVIF text is written even while the HEIC text is
  // invalid.
  TakeInteger(FAVIFQualityEdit, pg::AVIFCompQuality);
  TakeInteger(FHEICQualityEdit, pg::HEICCompQuality);
}

void TKVHEIFPage::RetranslateUi() {
  SetTitle(QT_TR_NOOP("AVIF/HEIC file formats"));
  FAVIFQualityLabel->setText(Text(QT_TR_NOOP("AVIF quality (0...100)")));
  FHEICQualityLabel->setText(Text(QT_TR_NOOP("HEIC quality (0...100)")));
}

}  // namespace kv
