/*
 * Builds the option pages that each hold two check boxes: a shared base lays the two named boxes
 * out over a stretch, and each derived page maps them to its pair of flags. The save page reads
 * and writes two fields of the settings object. The photo page ignores that object and moves two
 * of the library's global flags directly, so its TransferOut changes them at once.
 */
#include "app/gui/options/check_box_pages.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include "app/settings/settings_store.h"
#include "pgraphic/settings.h"

namespace kv {

// Both boxes are made in the initializer list, so they exist before the layout below takes them
// and before any derived page uses FFirst or FSecond.
TKVCheckBoxPage::TKVCheckBoxPage(const char* Name, const char* FirstName, const char* SecondName)
    : TKVOptionsPage(Name), FFirst(NewCheckBox(this, FirstName)), FSecond(NewCheckBox(this, SecondName)) {
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(FFirst);
  Layout->addWidget(FSecond);
  // The stretch keeps both boxes at the top when the page is taller than they need.
  Layout->addStretch(1);
}

TKVSavePage::TKVSavePage()
    : TKVCheckBoxPage("SaveTabSheet", "SaveSuggestSourceFileNameCB", "SaveSuggestSourceDirectoryCB") {}

void TKVSavePage::TransferIn(const TKVSettings& Settings) {
  FFirst->setChecked(Settings.SaveSuggestSourceFileName);
  FSecond->setChecked(Settings.SaveSuggestSourceDirectory);
}

void TKVSavePage::TransferOut(TKVSettings& Settings) const {
  Settings.SaveSuggestSourceFileName = FFirst->isChecked();
  Settings.SaveSuggestSourceDirectory = FSecond->isChecked();
}

void TKVSavePage::RetranslateUi() {
  SetTitle(QT_TR_NOOP("Save as"));
  FFirst->setText(Text(QT_TR_NOOP("Suggest filename of source graphic")));
  FSecond->setText(Text(QT_TR_NOOP("Suggest directory of source graphic")));
}

TKVPhotoPage::TKVPhotoPage() : TKVCheckBoxPage("PhotoTabSheet", "AutoOrientOnLoadCB", "KeepMetadataCB") {}

void TKVPhotoPage::TransferIn(const TKVSettings&) {
  FFirst->setChecked(pg::AutoOrientOnLoad);
  FSecond->setChecked(pg::KeepMetadata);
}

void TKVPhotoPage::TransferOut(TKVSettings&) const {
  pg::AutoOrientOnLoad = FFirst->isChecked();
  pg::KeepMetadata = FSecond->isChecked();
}

void TKVPhotoPage::RetranslateUi() {
  SetTitle(QT_TR_NOOP("Photos"));
  FFirst->setText(Text(QT_TR_NOOP("Turn photos upright on load")));
  FSecond->setText(Text(QT_TR_NOOP("Keep camera data and color profile (JPEG, PNG, WebP, AVIF, HEIC)")));
}

}  // namespace kv
