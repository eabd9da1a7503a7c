#pragma once
// The TIFF page: how TIFF files are written (compression, byte order, true colour and
// greyscale interpretation, resolution unit and the two resolutions as fractions).

#include "app/gui/options/options_page.h"

namespace kv {

class TKVTIFFPage : public TKVOptionsPage {
  Q_OBJECT

public:
  TKVTIFFPage();
  void TransferIn(const TKVSettings& Settings) override;
  void TransferOut(TKVSettings& Settings) const override;
  TKVFieldCheck Check() const override;

protected:
  void RetranslateUi() override;

private:
  // A panel with a heading over the radio buttons of Group, one per (name, id).
  QFrame* AddChoice(const char* PanelName, QLabel*& Label, const char* LabelName, QButtonGroup*& Group,
                    std::initializer_list<std::pair<const char*, int>> Radios);
  QFrame* AddResolutionPanel();

  QLabel* FWriteOptionsLabel;
  QLabel* FCompLabel;
  QLabel* FByteOrderLabel;
  QLabel* FTrueColorLabel;
  QLabel* FGrayScaleLabel;
  QLabel* FResLabel;
  // The ids are the settings' values.
  QButtonGroup* FCompGroup;
  QButtonGroup* FByteOrderGroup;
  QButtonGroup* FTrueColorGroup;
  QButtonGroup* FGrayScaleGroup;
  QButtonGroup* FResUnitGroup;
  // Horizontal numerator and denominator, then vertical ones.
  QLineEdit* FResEdits[4];
};

}  // namespace kv
