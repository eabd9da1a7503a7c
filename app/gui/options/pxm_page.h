#pragma once
// The page of the PBM, PGM and PPM formats: binary or ASCII files.

#include "app/gui/options/options_page.h"

namespace kv {

class TKVPXMPage : public TKVOptionsPage {
  Q_OBJECT

public:
  TKVPXMPage();
  void TransferIn(const TKVSettings& Settings) override;
  void TransferOut(TKVSettings& Settings) const override;

protected:
  void RetranslateUi() override;

private:
  QButtonGroup* FGroup;  // ids: 1 binary, 0 ASCII
  QRadioButton* FBinary;
  QRadioButton* FASCII;
};

}  // namespace kv
