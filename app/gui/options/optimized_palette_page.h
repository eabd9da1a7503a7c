#pragma once
// The optimized palette page: its size, and whether the 16 system colours are among its
// entries (offered only where there is room for more than them), and whether the chosen
// entries are refined towards the picture's colours.

#include "app/gui/options/options_page.h"

namespace kv {

class TKVOptimizedPalettePage : public TKVOptionsPage {
  Q_OBJECT

public:
  TKVOptimizedPalettePage();
  void TransferIn(const TKVSettings& Settings) override;
  void TransferOut(TKVSettings& Settings) const override;
  TKVFieldCheck Check() const override { return CheckOf(FSizeEdit); }
  void ShowChecks(bool AllNumbers) override;

protected:
  void RetranslateUi() override;

private:
  QLabel* FSizeLabel;
  QLineEdit* FSizeEdit;
  QLabel* FEntriesLabel;
  QCheckBox* FIncludeSysColors;
  QCheckBox* FRefine;
};

}  // namespace kv
