#pragma once
// The page for colour search in palettes the library does not know: fast or precise.

#include "app/gui/options/options_page.h"

namespace kv {

class TKVSearchPalettePage : public TKVOptionsPage {
  Q_OBJECT

public:
  TKVSearchPalettePage();
  void TransferIn(const TKVSettings& Settings) override;
  void TransferOut(TKVSettings& Settings) const override;

protected:
  void RetranslateUi() override;

private:
  QButtonGroup* FGroup;  // ids: 1 fast, 0 precise
  QRadioButton* FFast;
  QRadioButton* FPrecise;
};

}  // namespace kv
