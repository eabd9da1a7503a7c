#pragma once
// The language page: English or German for the program. A click captions the open dialog
// at once; the setting changes only with OK.

#include "app/gui/options/options_page.h"

namespace kv {

class TKVLanguagePage : public TKVOptionsPage {
  Q_OBJECT

public:
  TKVLanguagePage();
  void TransferIn(const TKVSettings& Settings) override;
  void TransferOut(TKVSettings& Settings) const override;

signals:
  void LanguageClicked(int Language);

protected:
  void RetranslateUi() override;

private:
  QButtonGroup* FGroup;
  QRadioButton* FEnglish;
  QRadioButton* FGerman;
};

}  // namespace kv
