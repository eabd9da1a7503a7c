#pragma once
// The memory warning page: the size in MB above which a calculation asks first.

#include "app/gui/options/options_page.h"

namespace kv {

class TKVMemoryPage : public TKVOptionsPage {
  Q_OBJECT

public:
  TKVMemoryPage();
  void TransferIn(const TKVSettings& Settings) override;
  void TransferOut(TKVSettings& Settings) const override;
  TKVFieldCheck Check() const override { return CheckOf(FEdit); }

protected:
  void RetranslateUi() override;

private:
  QLabel* FLabel;
  QLineEdit* FEdit;
};

}  // namespace kv
