/*
 * Edits the library's PNG settings directly and leaves TKVSettings alone. TransferIn remembers the
 * exact gamma and the text it shows. TransferOut writes back that exact value when the text is
 * unchanged, the parsed value when the text changed to a valid one, and nothing otherwise.
 */
#include "app/gui/options/png_page.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "pgraphic/settings.h"

namespace kv {

TKVPNGPage::TKVPNGPage() : TKVOptionsPage("PNGTabSheet") {
  FCorrectOnRead = NewCheckBox(this, "PNGGammaCorrectionOnReadCB");
  FWriteGamma = NewCheckBox(this, "PNGWriteGammaCB");
  FGammaLabel = NewLabel(this, "ScreenGammaLabel");
  FGammaEdit = AddNumberEdit(this, "ScreenGammaEdit", 7, new TKVGammaValidator(nullptr));
  auto* Row = new QHBoxLayout;
  Row->addWidget(FGammaLabel);
  Row->addWidget(FGammaEdit);
  Row->addStretch(1);
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(FCorrectOnRead);
  Layout->addWidget(FWriteGamma);
  Layout->addLayout(Row);
  Layout->addStretch(1);
}

void TKVPNGPage::TransferIn(const TKVSettings&) {
  FCorrectOnRead->setChecked(pg::GammaCorrectOnLoad);
  FWriteGamma->setChecked(pg::PNGWriteGamma);
  FGammaIn = pg::DefaultGamma;
  // FloatText narrows to double, so the text alone could not restore a long double gamma exactly;
  // keeping both lets TransferOut tell an untouched edit apart.
  FGammaTextIn = FloatText(pg::DefaultGamma);
  FGammaEdit->setText(FGammaTextIn);
}

void TKVPNGPage::TransferOut(TKVSettings&) const {
  pg::GammaCorrectOnLoad = FCorrectOnRead->isChecked();
  pg::PNGWriteGamma = FWriteGamma->isChecked();
  // Trimming means blanks added around an unchanged text still restore FGammaIn.
  const QString GammaText = FGammaEdit->text().trimmed();
  if (GammaText == FGammaTextIn)
    pg::DefaultGamma = FGammaIn;
  else if (Check() == TKVFieldCheck::Valid)
    pg::DefaultGamma = *FloatOf(GammaText);
}

void TKVPNGPage::RetranslateUi() {
  SetTitle(QT_TR_NOOP("PNG file format"));
  FCorrectOnRead->setText(Text(QT_TR_NOOP("Gamma correction on read")));
  FWriteGamma->setText(Text(QT_TR_NOOP("Write gamma to file")));
  FGammaLabel->setText(Text(QT_TR_NOOP("Screen gamma:")));
}

}  // namespace kv
