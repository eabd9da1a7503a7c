#pragma once
// The pages that hold two check boxes: file names suggested on saving, and photos as
// cameras store them (orientation on load, metadata on save).

#include "app/gui/options/options_page.h"

namespace kv {

class TKVCheckBoxPage : public TKVOptionsPage {
  Q_OBJECT

public:
  TKVCheckBoxPage(const char* Name, const char* FirstName, const char* SecondName);

protected:
  QCheckBox* FFirst;
  QCheckBox* FSecond;
};

class TKVSavePage : public TKVCheckBoxPage {
  Q_OBJECT

public:
  TKVSavePage();
  void TransferIn(const TKVSettings& Settings) override;
  void TransferOut(TKVSettings& Settings) const override;

protected:
  void RetranslateUi() override;
};

class TKVPhotoPage : public TKVCheckBoxPage {
  Q_OBJECT

public:
  TKVPhotoPage();
  void TransferIn(const TKVSettings& Settings) override;
  void TransferOut(TKVSettings& Settings) const override;

protected:
  void RetranslateUi() override;
};

}  // namespace kv
