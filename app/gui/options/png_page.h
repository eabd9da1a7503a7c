#pragma once
// The PNG page: gamma correction on read, gamma written to files, the screen's gamma.

#include "app/gui/options/options_page.h"

namespace kv {

class TKVPNGPage : public TKVOptionsPage {
  Q_OBJECT

public:
  TKVPNGPage();
  void TransferIn(const TKVSettings& Settings) override;
  // An unchanged gamma text gives back the exact value rather than its decimal rounding.
  void TransferOut(TKVSettings& Settings) const override;
  TKVFieldCheck Check() const override { return CheckOf(FGammaEdit); }

protected:
  void RetranslateUi() override;

private:
  QCheckBox* FCorrectOnRead;
  QCheckBox* FWriteGamma;
  QLabel* FGammaLabel;
  QLineEdit* FGammaEdit;
  // The gamma as transferred in and its text.
  long double FGammaIn = 0;
  QString FGammaTextIn;
};

}  // namespace kv
