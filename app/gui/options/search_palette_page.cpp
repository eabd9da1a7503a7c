/*
 * Builds a page with two radio buttons in one exclusive group and maps the boolean
 * FastUnknownPalette to group id 1 (fast) or 0 (precise) and back.
 */
#include "app/gui/options/search_palette_page.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/settings/settings_store.h"

namespace kv {

TKVSearchPalettePage::TKVSearchPalettePage() : TKVOptionsPage("SearchPalTabSheet"), FGroup(new QButtonGroup(this)) {
  FFast = AddRadio(this, "SearchColorFastRB", FGroup, 1);
  FPrecise = AddRadio(this, "SearchColorPreciseRB", FGroup, 0);
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(FFast);
  Layout->addWidget(FPrecise);
  Layout->addStretch(1);
}

void TKVSearchPalettePage::TransferIn(const TKVSettings& Settings) {
  // true checks the button with id 1 and false the one with id 0.
  CheckId(FGroup, Settings.FastUnknownPalette ? 1 : 0);
}

void TKVSearchPalettePage::TransferOut(TKVSettings& Settings) const {
  // Only id 1 stores true, so any other id the group returns stores precise.
  Settings.FastUnknownPalette = CheckedId(FGroup, Settings.FastUnknownPalette ? 1 : 0) == 1;
}

void TKVSearchPalettePage::RetranslateUi() {
  SetTitle(QT_TR_NOOP("Search in unknown palettes"));
  FPrecise->setText(Text(QT_TR_NOOP("Precise")));
  FFast->setText(Text(QT_TR_NOOP("Fast")));
}

}  // namespace kv
