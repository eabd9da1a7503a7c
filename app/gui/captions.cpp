// The window's captions in German and English. Setting them also switches the
// library's messages and Qt's own dialog buttons to the same language.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QSlider>
#include <QTabWidget>
#include <QTranslator>

#include "app/gui/main_form.h"
#include "pgraphic/lang_str.h"

namespace kv {

namespace {

// One row of the caption table: the objectName of a child of the main window and its text in each
// language, in UTF-8, where "&" marks the accelerator letter.
struct TCaption {
  const char* Name;
  const char* German;
  const char* English;
};

// Rows are matched by name at run time, so a row whose name has no child does nothing.
constexpr TCaption Captions[] = {
    {"SourceTabSheet", "Quelle", "Source"},
    {"SourceOpenBitBtn", "Datei &öffnen...", "O&pen file..."},
    {"SourceLoadFromClipboardBitBtn", "Aus &Zwischenablage laden", "Load from &clipboard"},
    {"ResultTabSheet", "Ergebnis", "Result"},
    {"ResultWidthLabel", "Br&eite:", "&Width:"},
    {"ResultWidthPixelsLabel", "Pixel", "pixels"},
    {"ResultHeightLabel", "H&öhe:", "Hei&ght:"},
    {"ResultHeightPixelsLabel", "Pixel", "pixel"},
    {"ResultKeepAspectRatioCB", "&Seitenverhältnis beibehalten", "&Keep aspect-ratio"},
    {"Result1BitRB", "&1 Bit (2 Farben)", "&1 bit (2 colors)"},
    {"Result4BitRB", "&4 Bit (16 Farben)", "&4 bit (16 colors)"},
    {"Result8BitRB", "&8 Bit (256 Farben)", "&8 bit (256 colors)"},
    {"Result24BitRB", "&24 Bit (True Color)", "&24 bit (True Color)"},
    {"ResultRGBWeightingCB", "RGB-&Wichtung", "RG&B-weighting"},
    {"ResultDitheringCB", "Di&thering", "&Dithering"},
    {"ResultPrecisionLabel", "Genauigkeit", "Precision"},
    {"ResultStretchModePreciseRB", "&genau", "&precise"},
    {"ResultStretchModeFastRB", "schne&ll", "fas&t"},
    {"SharpenLabel", "Schär&fen", "&Sharpen"},
    {"BorderLabel", "Rahmen", "Frame"},
    {"NoBorderRB", "&keinen", "&none"},
    {"RectBorderRB", "rechte&ckig", "re&ctangle"},
    {"OvalBorderRB", "o&val", "o&val"},
    {"InterferenceLabel", "Interferenz", "Interference"},
    {"InterferenceCB", "&minimieren", "&minimize"},
    {"ResultSaveToFileAsBitBtn", "Speichern &unter...", "Save &as..."},
    {"ResultSaveToClipboardBitBtn", "In &Zwischenablage kopieren", "Copy to &clipboard"},
    {"FileMainMenuItem", "&Datei", "&File"},
    {"FileOpenMainMenuItem", "&Quelle öffnen...", "&Open source..."},
    {"FileSaveAsMainMenuItem", "&Ergebnis speichern unter...", "&Save result as..."},
    {"PaletteOpenMainMenuItem", "&Palette laden...", "&Load palette..."},
    {"FilePrintSourceMainMenuItem", "Quelle &drucken...", "&Print source..."},
    {"FilePrintResultMainMenuItem", "Ergebnis d&rucken...", "P&rint result..."},
    {"EndMainMenuItem", "&Beenden", "E&xit"},
    {"EditMainMenuItem", "&Bearbeiten", "&Edit"},
    {"CopyMenuItem", "Ergebnis &Kopieren", "&Copy result"},
    {"PasteMenuItem", "Als Quelle &Einfügen", "&Paste as source"},
    {"OptionsMainMenuItem", "&Optionen...", "&Options..."},
    {"HelpMainMenuItem", "&Hilfe", "&Help"},
    {"HilfeInhaltMenuItem", "&Inhalt", "&Contents"},
};

}  // namespace

// Runs through the table, then sets the tooltip and label buddies, then switches the library's and
// Qt's language, and ends by refreshing the quality hint, whose text also depends on the language.
void TKVMainForm::SetCaptions() {
  const bool InGerman = German();
  for (const TCaption& C : Captions) {
    const QString Text = QString::fromUtf8(InGerman ? C.German : C.English);
    // findChild searches all descendants and returns the first match by name; with no match Target
    // is null, every cast below fails and the row is skipped.
    QObject* Target = findChild<QObject*>(C.Name);
    // The tab-page test comes first because a page is also a widget. Its tab title drops every
    // "&", so tabs get no accelerator.
    if (auto* Page = qobject_cast<QWidget*>(Target); Page && PageControl->indexOf(Page) >= 0)
      PageControl->setTabText(PageControl->indexOf(Page), QString(Text).remove('&'));
    else if (auto* Button = qobject_cast<QAbstractButton*>(Target))
      Button->setText(Text);
    else if (auto* Label = qobject_cast<QLabel*>(Target))
      Label->setText(Text);
    else if (auto* Menu = qobject_cast<QMenu*>(Target))
      Menu->setTitle(Text);
    else if (auto* Action = qobject_cast<QAction*>(Target))
      Action->setText(Text);
  }
  // The tooltip is set here because it has no row in the table, which holds only texts.
  ResultWidthPercentEdit->setToolTip(InGerman ? QStringLiteral("prozentuale Breite der Ergebnisbitmap auf die Quellbitmap bezogen")
                                              : QStringLiteral("width of the result in percent of the source"));
  // Labels that name an edit let its accelerator focus it.
  for (const auto& [Label, Edit] : {std::pair{"ResultWidthLabel", ResultWidthPercentEdit},
                                    std::pair{"ResultHeightLabel", ResultHeightPercentEdit}})
    findChild<QLabel*>(Label)->setBuddy(Edit);
  // findChild returns null if a label is missing, so these names must stay in step with the form's
  // widgets.
  findChild<QLabel*>("SharpenLabel")->setBuddy(SharpenTrackBar);

  // The library's language switch: 1 for German, 0 for English.
  pg::PGLanguage = InGerman ? 1 : 0;
  // The old translator is removed before anything new is loaded, so switching back to English
  // leaves Qt's own texts untranslated.
  if (FQtTranslator) QApplication::removeTranslator(FQtTranslator.get());
  FQtTranslator.reset();
  if (InGerman) {
    auto Translator = std::make_unique<QTranslator>();
    // Loads Qt's German "qtbase" catalogue from Qt's translations folder. If it is not found, the
    // translator is dropped and Qt's dialog buttons stay English. Installing a translator sends
    // LanguageChange to the widgets, which the help window handles.
    if (Translator->load(QLocale(QLocale::German), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
      QApplication::installTranslator(Translator.get());
      FQtTranslator = std::move(Translator);
    }
  }
  // Called last, so the hint is written in the language just chosen.
  ShowQualityHint();
}

}  // namespace kv
