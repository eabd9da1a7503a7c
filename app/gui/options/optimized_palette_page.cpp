/*
 * Builds the optimized palette page: a size edit for 2 to 256 entries, a system colours check box
 * and a refine check box. ShowChecks shows the system colours box only while every edit of the
 * dialog holds a number and the size is valid and at least 17. The box keeps its space while
 * hidden. The size is written back only when valid; both boxes are always written.
 */
#include "app/gui/options/optimized_palette_page.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/settings/settings_store.h"

namespace kv {

namespace {

constexpr long long PaletteLo = 2, PaletteHi = 256;
// More colours than the 16 system colours themselves leave room for other entries.
constexpr long long SysColorsLo = 17;

}  // namespace

TKVOptimizedPalettePage::TKVOptimizedPalettePage() : TKVOptionsPage("OptPalTabSheet") {
  FSizeLabel = NewLabel(this, "OptPalSizeLabel");
  FSizeEdit = AddIntegerEdit(this, "OptPalSizeEdit", 4, PaletteLo, PaletteHi);
  // Shown until TransferIn replaces it with the stored size.
  FSizeEdit->setText(QStringLiteral("252"));
  FEntriesLabel = NewLabel(this, "OptPalEntriesLabel");
  FIncludeSysColors = NewCheckBox(this, "OptPalIncludeSysColCB");
  // Showing and hiding the check box must not move anything else.
  QSizePolicy Policy = FIncludeSysColors->sizePolicy();
  // Keeping the box's space while hidden stops the refine box from jumping each time the size
  // crosses 17.
  Policy.setRetainSizeWhenHidden(true);
  FIncludeSysColors->setSizePolicy(Policy);
  FRefine = NewCheckBox(this, "OptPalRefineCB");
  auto* Row = new QHBoxLayout;
  Row->addWidget(FSizeLabel);
  Row->addWidget(FSizeEdit);
  Row->addWidget(FEntriesLabel);
  Row->addStretch(1);
  auto* Layout = new QVBoxLayout(this);
  Layout->addLayout(Row);
  Layout->addWidget(FIncludeSysColors);
  Layout->addWidget(FRefine);
  Layout->addStretch(1);
}

void TKVOptimizedPalettePage::TransferIn(const TKVSettings& Settings) {
  FSizeEdit->setText(QString::number(Settings.OptimizedPaletteSize));
  FIncludeSysColors->setChecked(Settings.OptimizedPaletteIncludeSys);
  FRefine->setChecked(Settings.RefinePalette);
}

void TKVOptimizedPalettePage::TransferOut(TKVSettings& Settings) const {
  // An invalid size leaves the setting as it was, while the system colours flag is written even
  // while its box is hidden.
  TakeInteger(FSizeEdit, Settings.OptimizedPaletteSize);
  Settings.OptimizedPaletteIncludeSys = FIncludeSysColors->isChecked();
  Settings.RefinePalette = FRefine->isChecked();
}

void TKVOptimizedPalettePage::ShowChecks(bool AllNumbers) {
  const auto Size = IntegerValueOf(FSizeEdit);
  // IntegerValueOf gives no value for out-of-range text, so "300" and "16" hide the box and "17"
  // shows it.
  FIncludeSysColors->setVisible(AllNumbers && Size && *Size >= SysColorsLo);
}

void TKVOptimizedPalettePage::RetranslateUi() {
  SetTitle(QT_TR_NOOP("Optimized palette"));
  FSizeLabel->setText(Text(QT_TR_NOOP("Size:")));
  FEntriesLabel->setText(Text(QT_TR_NOOP("Entries")));
  FIncludeSysColors->setText(Text(QT_TR_NOOP("Include 16 system colours")));
  FRefine->setText(Text(QT_TR_NOOP("Refine the palette (slower, truer colours)")));
}

}  // namespace kv
