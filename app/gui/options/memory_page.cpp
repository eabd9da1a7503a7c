/*
 * Builds the memory warning page: a wrapping label above an integer edit with an MB caption. The
 * edit shows Settings.MemWarning and writes it back only when its text is a whole number from 1 to
 * MaxMemWarning.
 */
#include "app/gui/options/memory_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/settings/settings_store.h"

namespace kv {

TKVMemoryPage::TKVMemoryPage() : TKVOptionsPage("MemTabSheet") {
  FLabel = NewLabel(this, "MemLabel");
  FLabel->setWordWrap(true);
  // Seven digits wide; texts outside 1 to MaxMemWarning count as out of range for the page's
  // Check.
  FEdit = AddIntegerEdit(this, "MemEdit", 7, 1, MaxMemWarning);
  auto* Row = new QHBoxLayout;
  Row->addWidget(FEdit);
  Row->addWidget(NewLabel(this, "MB", QStringLiteral("MB")));
  Row->addStretch(1);
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(FLabel);
  Layout->addLayout(Row);
  Layout->addStretch(1);
}

void TKVMemoryPage::TransferIn(const TKVSettings& Settings) { FEdit->setText(QString::number(Settings.MemWarning)); }

// TakeInteger leaves MemWarning as it was while the text is no valid number in range.
void TKVMemoryPage::TransferOut(TKVSettings& Settings) const { TakeInteger(FEdit, Settings.MemWarning); }

void TKVMemoryPage::RetranslateUi() {
  SetTitle(QT_TR_NOOP("Memory warning"));
  FLabel->setText(Text(QT_TR_NOOP("Display warning if the memory needed for a calculation is probably more than:")));
}

}  // namespace kv
