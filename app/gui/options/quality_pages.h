#pragma once
// The pages of the formats written with a quality from 0 to 100: WebP (which can also
// be written losslessly) and the two HEIF formats, AVIF and HEIC.

#include <vector>

#include "app/gui/options/options_page.h"

class QGridLayout;
class QVBoxLayout;

namespace kv {

class TKVQualityPage : public TKVOptionsPage {
  Q_OBJECT

public:
  explicit TKVQualityPage(const char* Name);
  TKVFieldCheck Check() const override;

protected:
  // A row of Label and a quality edit named EditName, below the rows before it; the
  // edits stand in one column.
  QLineEdit* AddQualityRow(QLabel*& Label, const char* LabelName, const char* EditName);

  // The rows of quality edits first; the pages add the rest below.
  QVBoxLayout* FLayout;

private:
  QGridLayout* FRows;
  std::vector<const QLineEdit*> FEdits;
};

class TKVWebPPage : public TKVQualityPage {
  Q_OBJECT

public:
  TKVWebPPage();
  void TransferIn(const TKVSettings& Settings) override;
  void TransferOut(TKVSettings& Settings) const override;

protected:
  void RetranslateUi() override;

private:
  QLabel* FQualityLabel;
  QLineEdit* FQualityEdit;
  QCheckBox* FLossless;
};

// The HEIC quality stays editable where this system cannot write HEIC files: the
// setting is kept for a system that can.
class TKVHEIFPage : public TKVQualityPage {
  Q_OBJECT

public:
  TKVHEIFPage();
  void TransferIn(const TKVSettings& Settings) override;
  void TransferOut(TKVSettings& Settings) const override;

protected:
  void RetranslateUi() override;

private:
  QLabel* FAVIFQualityLabel;
  QLineEdit* FAVIFQualityEdit;
  QLabel* FHEICQualityLabel;
  QLineEdit* FHEICQualityEdit;
};

}  // namespace kv
