/*
 * Chooses binary or ASCII output for the PBM, PGM and PPM formats through a two-button group with
 * ids 1 and 0, reading and writing the library's PXMWriteBinary directly.
 */
#include "app/gui/options/pxm_page.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

#include "pgraphic/settings.h"

namespace kv {

TKVPXMPage::TKVPXMPage() : TKVOptionsPage("PXMTabSheet"), FGroup(new QButtonGroup(this)) {
  FBinary = AddRadio(this, "PXMBinaryRB", FGroup, 1);
  FASCII = AddRadio(this, "PXMASCIIRB", FGroup, 0);
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(FBinary);
  Layout->addWidget(FASCII);
  Layout->addStretch(1);
}

void TKVPXMPage::TransferIn(const TKVSettings&) { CheckId(FGroup, pg::PXMWriteBinary ? 1 : 0); }

void TKVPXMPage::TransferOut(TKVSettings&) const {
  // The fallback is the current setting, so with neither button checked the flag stays as it was.
  pg::PXMWriteBinary = CheckedId(FGroup, pg::PXMWriteBinary ? 1 : 0) == 1;
}

void TKVPXMPage::RetranslateUi() {
  SetTitle(QT_TR_NOOP("PBM, PGM, PPM file formats"));
  FBinary->setText(Text(QT_TR_NOOP("Write binary files")));
  FASCII->setText(Text(QT_TR_NOOP("Write ASCII files")));
}

}  // namespace kv
