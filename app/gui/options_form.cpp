/*
 * Builds the options dialog: a tab widget with its tabs on the left holding the pages, an
 * OK/Cancel row, a colour dialog, and default callbacks that are passed on to the frame and JPEG
 * pages. Each page's EditChanged signal reruns ValidateInputs, which combines the checks of every
 * page into OK's enabled state and the pages' check display. The captions come from a translator
 * for the language chosen in the dialog. They are renewed when that language is clicked, when the
 * program's language changes, and on TransferIn. TransferIn, TransferOut and done abandon a
 * running JPEG test before doing anything else.
 */
#include "app/gui/options_form.h"

#include <QColorDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTranslator>
#include <QVBoxLayout>

#include "app/gui/jpeg_preview_form.h"
#include "app/gui/options/check_box_pages.h"
#include "app/gui/options/frame_page.h"
#include "app/gui/options/jpeg_page.h"
#include "app/gui/options/language_page.h"
#include "app/gui/options/left_tab_style.h"
#include "app/gui/options/memory_page.h"
#include "app/gui/options/optimized_palette_page.h"
#include "app/gui/options/png_page.h"
#include "app/gui/options/pxm_page.h"
#include "app/gui/options/quality_pages.h"
#include "app/gui/options/search_palette_page.h"
#include "app/gui/options/tiff_page.h"
#include "app/settings/settings_store.h"

namespace kv {

// The order matters. The pages must exist before the setters, which forward to FFramePage and
// FJPEGPage. CreateButtons must run before ApplyLanguage and ValidateInputs, which use the Cancel
// and OK buttons.
TKVOptionsForm::TKVOptionsForm(QWidget* Parent, const pg::TPixelGraphic* ResultImage)
    : QDialog(Parent), FPageControl(new QTabWidget(this)) {
  setObjectName(QStringLiteral("KVOptionsForm"));

  FPageControl->setObjectName(QStringLiteral("OptionsPageControl"));
  FPageControl->setTabPosition(QTabWidget::West);
  FPageControl->tabBar()->setElideMode(Qt::ElideNone);
  // The tab bar does not own its style; as the tab bar's child the style lives exactly
  // as long as the tab bar.
  auto* TabStyle = new TKVLeftTabStyle;
  TabStyle->setParent(FPageControl->tabBar());
  FPageControl->tabBar()->setStyle(TabStyle);

  // Only the pages that later calls reach directly are kept in members. Every page is also held in
  // FPages.
  FLanguagePage = AddPage<TKVLanguagePage>();
  AddPage<TKVMemoryPage>();
  AddPage<TKVOptimizedPalettePage>();
  FFramePage = AddPage<TKVFramePage>();
  AddPage<TKVSearchPalettePage>();
  FJPEGPage = AddPage<TKVJPEGPage>(ResultImage);
  AddPage<TKVPNGPage>();
  AddPage<TKVPXMPage>();
  AddPage<TKVTIFFPage>();
  AddPage<TKVWebPPage>();
  AddPage<TKVHEIFPage>();
  AddPage<TKVSavePage>();
  AddPage<TKVPhotoPage>();
  connect(FLanguagePage, &TKVLanguagePage::LanguageClicked, this, &TKVOptionsForm::ApplyLanguage);
  // The JPEG page's finish signal is passed on as the dialog's own signal.
  connect(FJPEGPage, &TKVJPEGPage::TestFinished, this, &TKVOptionsForm::JPEGTestFinished);

  CreateButtons();
  CreateColorDialog();
  // The default callbacks; a caller can replace each one through its setter after construction.
  SetShowPreview([](TKVJPEGPreviewForm& Form) { Form.exec(); });
  SetShowError([this](const QString& Message) {
    QMessageBox::critical(this, QGuiApplication::applicationDisplayName(), Message);
  });

  // Captions the pages before the first check, so the tabs have titles from the start.
  ApplyLanguage(LanguageEnglish);
  ValidateInputs();
}

// Defined here so that the unique_ptr deletes its QTranslator where the class is complete. The
// header only declares it.
TKVOptionsForm::~TKVOptionsForm() = default;

template <typename TPage, typename... TArgs>
TPage* TKVOptionsForm::AddPage(TArgs&&... Args) {
  // Created without a parent. addTab makes the tab widget its parent and owner. The tab text stays
  // empty until ApplyLanguage sets it.
  auto* Page = new TPage(std::forward<TArgs>(Args)...);
  FPageControl->addTab(Page, QString());
  connect(Page, &TKVOptionsPage::EditChanged, this, &TKVOptionsForm::ValidateInputs);
  // FPages keeps tab order, and every check, caption and transfer loop walks it in that order.
  FPages.push_back(Page);
  return Page;
}

void TKVOptionsForm::CreateButtons() {
  auto* Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  // "OK" stays the same in every language. Cancel gets its caption from ApplyLanguage.
  FOKButton = new QPushButton(QStringLiteral("OK"), Panel1);
  FOKButton->setObjectName(QStringLiteral("OKButton"));
  // As the default button, OK is pressed by Enter, but only while ValidateInputs leaves it
  // enabled.
  FOKButton->setDefault(true);
  FCancelButton = new QPushButton(Panel1);
  FCancelButton->setObjectName(QStringLiteral("CancelButton"));
  connect(FOKButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(FCancelButton, &QPushButton::clicked, this, &QDialog::reject);
  auto* ButtonRow = new QHBoxLayout(Panel1);
  ButtonRow->setContentsMargins(0, 0, 0, 0);
  ButtonRow->addStretch(1);
  ButtonRow->addWidget(FOKButton);
  ButtonRow->addWidget(FCancelButton);

  auto* FormLayout = new QVBoxLayout(this);
  // Stretch 1 gives all spare height to the tab widget, not to the button row.
  FormLayout->addWidget(FPageControl, 1);
  FormLayout->addWidget(Panel1);
}

void TKVOptionsForm::CreateColorDialog() {
  FColorDialog = new QColorDialog(this);
  FColorDialog->setObjectName(QStringLiteral("FrameColorDialog"));
  SetChooseColor([this](const QColor& Initial) -> std::optional<QColor> {
    FColorDialog->setCurrentColor(Initial);
    // A cancelled colour dialog yields no value, so the frame page keeps its colour.
    if (FColorDialog->exec() != QDialog::Accepted) return std::nullopt;
    return FColorDialog->selectedColor();
  });
}

// Each setter replaces the callback held by the page; the dialog keeps no copy of it.
void TKVOptionsForm::SetShowPreview(TShowPreview Value) { FJPEGPage->SetShowPreview(std::move(Value)); }
void TKVOptionsForm::SetChooseColor(TChooseColor Value) { FFramePage->SetChooseColor(std::move(Value)); }
void TKVOptionsForm::SetShowError(TShowError Value) { FJPEGPage->SetShowError(std::move(Value)); }
void TKVOptionsForm::SetJPEGTestGate(TWorkerGate Value) { FJPEGPage->SetWorkerGate(std::move(Value)); }

// ---- captions ----------------------------------------------------------------------------

void TKVOptionsForm::ApplyLanguage(int Language) {
  // Any value other than LanguageGerman falls back to English.
  FLanguage = Language == LanguageGerman ? LanguageGerman : LanguageEnglish;
  // The dialog shows the language chosen in it, whatever the program's language is.
  FTranslator = ProgramTranslator(FLanguage);
  setWindowTitle(TranslateWith(FTranslator.get(), "kv::TKVOptionsForm", QT_TR_NOOP("Options")));
  FCancelButton->setText(TranslateWith(FTranslator.get(), "kv::TKVOptionsForm", QT_TR_NOOP("Cancel")));
  for (TKVOptionsPage* Page : FPages) {
    Page->Retranslate(FTranslator.get());
    // The tab is looked up by page, because its index equals its place in FPages only by
    // construction.
    FPageControl->setTabText(FPageControl->indexOf(Page), Page->Title());
  }

  // New captions on hidden pages do not reach the dialog's layout until the page is
  // shown; without this the dialog would grow when the user opens such a page. Every
  // cached size goes first, then every layout is recomputed from them.
  for (QWidget* Child : findChildren<QWidget*>()) Child->updateGeometry();
  for (QLayout* Layout : findChildren<QLayout*>()) Layout->invalidate();
}

void TKVOptionsForm::changeEvent(QEvent* Event) {
  // Reapplies FLanguage, the language chosen in the dialog, not the new language of the program.
  if (Event->type() == QEvent::LanguageChange) ApplyLanguage(FLanguage);
  QDialog::changeEvent(Event);
}

// ---- checks and transfer -----------------------------------------------------------------

void TKVOptionsForm::ValidateInputs() {
  TKVFieldCheck Worst = TKVFieldCheck::Valid;
  // Starting from Valid, Worse folds in every page's check, so a single bad field on any page
  // decides the result.
  for (const TKVOptionsPage* Page : FPages) Worst = Worse(Worst, Page->Check());
  // Any text that is no number at all switches everything off.
  const bool AllNumbers = Worst != TKVFieldCheck::NotANumber;
  // OK needs every page to be Valid. ShowChecks gets false only when some page holds a text that
  // is not a number.
  FOKButton->setEnabled(Worst == TKVFieldCheck::Valid);
  for (TKVOptionsPage* Page : FPages) Page->ShowChecks(AllNumbers);
}

void TKVOptionsForm::TransferIn(const TKVSettings& Settings) {
  // A running test holds the library's JPEG settings until it ends.
  FJPEGPage->AbandonTest();
  // The captions are set before the pages take their values, so the values arrive in a dialog
  // already in the right language.
  ApplyLanguage(Settings.Language);
  for (TKVOptionsPage* Page : FPages) Page->TransferIn(Settings);
  // Checks again, because fresh values can make OK valid or invalid.
  ValidateInputs();
}

void TKVOptionsForm::TransferOut(TKVSettings& Settings) const {
  FJPEGPage->AbandonTest();
  for (const TKVOptionsPage* Page : FPages) Page->TransferOut(Settings);
}

void TKVOptionsForm::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  // Every showing starts on the language tab, whatever tab was open last time.
  FPageControl->setCurrentWidget(FLanguagePage);
  ValidateInputs();
}

void TKVOptionsForm::done(int Result) {
  // The test is abandoned before the base class closes the dialog.
  FJPEGPage->AbandonTest();
  QDialog::done(Result);
}

// ---- handlers ----------------------------------------------------------------------------

void TKVOptionsForm::FrameChooseColorBtnClick() { FFramePage->ChooseColorClick(); }

void TKVOptionsForm::JPEGPrevButtonClick() { FJPEGPage->TestClick(); }

bool TKVOptionsForm::JPEGTestRunning() const { return FJPEGPage->TestRunning(); }

}  // namespace kv
