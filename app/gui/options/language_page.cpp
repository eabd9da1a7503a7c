/*
 * Builds the language page as two radio buttons in one group whose ids are the language values
 * themselves. A click hands its id on through LanguageClicked, and the settings move in and out by
 * which button is checked.
 */
#include "app/gui/options/language_page.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/gui/language.h"
#include "app/settings/settings_store.h"

namespace kv {

TKVLanguagePage::TKVLanguagePage() : TKVOptionsPage("LangTabSheet"), FGroup(new QButtonGroup(this)) {
  FEnglish = AddRadio(this, "OptionsEnglishRB", FGroup, LanguageEnglish);
  FGerman = AddRadio(this, "OptionsDeutschRB", FGroup, LanguageGerman);
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(FEnglish);
  Layout->addWidget(FGerman);
  Layout->addStretch(1);
  // idClicked carries the id that AddRadio gave the button, LanguageEnglish or LanguageGerman, so
  // the signal needs no mapping.
  connect(FGroup, &QButtonGroup::idClicked, this, &TKVLanguagePage::LanguageClicked);
}

// Any stored value other than LanguageGerman shows English checked.
void TKVLanguagePage::TransferIn(const TKVSettings& Settings) {
  (Settings.Language == LanguageGerman ? FGerman : FEnglish)->setChecked(true);
}

void TKVLanguagePage::TransferOut(TKVSettings& Settings) const {
  Settings.Language = FGerman->isChecked() ? LanguageGerman : LanguageEnglish;
}

void TKVLanguagePage::RetranslateUi() {
  SetTitle(QT_TR_NOOP("Language/Sprache"));
  FEnglish->setText(Text(QT_TR_NOOP("English/Englisch")));
  FGerman->setText(Text(QT_TR_NOOP("German/Deutsch")));
}

}  // namespace kv
