/*
 * The program's main window. It has a source page, with a viewer and load buttons, and a result
 * page, with a viewer, the parameter controls and the save buttons. Menu items share handlers with
 * the buttons, and every handler runs inside Guarded, so library exceptions end up in an error
 * box. A picture loads through TKVSourceLoader, whose loaded and failed signals both end in
 * LoadEnded. Computing goes through TKVShrinkJobRunner: each parameter change calls ArmJob, and a
 * finished run comes back through TakeJobResult. All questions and messages go through the FAsk
 * callbacks. After construction, FormCreate puts empty pictures in place, applies the language and
 * may load a file given on the command line.
 */
#include "app/gui/main_form.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include <utility>

#include "app/gui/about_form.h"
#include "app/gui/format_advice.h"
#include "app/gui/help_window.h"
#include "app/gui/language.h"
#include "app/gui/named_widgets.h"
#include "app/gui/options_form.h"
#include "app/gui/result_controls.h"
#include "app/gui/source_loader.h"
#include "app/gui/status_bar_panel.h"
#include "pgraphic/qt/clipboard.h"
#include "pgraphic/qt/print.h"

namespace kv {

namespace {

// Same display settings as the JPEG preview: the picture at its own size with aspect kept,
// centred, on the palette's button colour.
pg::TPGImage* NewViewer(QWidget* Parent, const char* Name) {
  auto* V = Named<pg::TPGImage>(Parent, Name);
  V->SetStretch(pg::sZoomKAR);
  V->SetZoomFactor(1.0L);
  V->SetCenter(true);
  V->SetPicBoxColor(V->palette().color(QPalette::Button));
  return V;
}

// The window's size when nothing else decides it.
constexpr QSize DefaultSize(600, 475);

// The platform's keys for a standard command, Fallback first where it has none.
QList<QKeySequence> StandardKeys(QKeySequence::StandardKey Key, const QKeySequence& Fallback = {}) {
  QList<QKeySequence> Keys = QKeySequence::keyBindings(Key);
  // Fallback is used only when the platform defines no binding, for example Ctrl+Q for Quit.
  if (Keys.isEmpty() && !Fallback.isEmpty()) Keys << Fallback;
  return Keys;
}

// Platforms whose clipboard tells of every change, also of other programs' changes (or
// that have no other programs): elsewhere the paste commands look every 300 ms.
bool ClipboardNotifies() {
  const QString Platform = QGuiApplication::platformName();
  // These are Qt platform plugin names; the prefix test covers every wayland variant.
  return Platform == "xcb" || Platform == "windows" || Platform.startsWith("wayland") || Platform == "offscreen" ||
         Platform == "minimal";
}

}  // namespace

TKVMainForm::TKVMainForm(TKVSettings& Settings, QWidget* Parent)
    : QMainWindow(Parent), FSettings(Settings), FSaveFlow(Settings) {
  setObjectName("KVMainForm");
  setWindowTitle("Korvala");
  setAcceptDrops(true);
  // A warning box whose default button is No, so pressing Enter never confirms. BoxText is applied
  // to questions and messages but not to error texts.
  FAsk.YesNo = [this](const QString& Text) {
    return QMessageBox::warning(this, QApplication::applicationDisplayName(), BoxText(Text),
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
  };
  FAsk.Message = [this](const QString& Text) {
    QMessageBox::information(this, QApplication::applicationDisplayName(), BoxText(Text));
  };
  FAsk.Error = [this](const QString& Text) {
    QMessageBox::critical(this, QApplication::applicationDisplayName(), Text);
  };
  FAsk.FileDialog = [this](pg::TPGOpenDialog& Dialog) { return Dialog.Execute(this); };
  FAsk.Dialog = [](QDialog& Dialog) { return Dialog.exec() == QDialog::Accepted; };
  // These call FAsk when they run, not when they are created, so replacing an FAsk member also
  // changes what the save flow uses.
  FSaveFlow.FileDialog = [this](pg::TPGOpenDialog& Dialog) { return FAsk.FileDialog(Dialog); };
  FSaveFlow.YesNo = [this](const QString& Text) { return FAsk.YesNo(Text); };

  // The order matters. The menu adds its actions to the viewers and connects PageControl, so the
  // controls must exist first. RetranslateUi runs last because it needs the named objects, the
  // status bar, the job runner and the loader.
  CreateControls();
  CreateMenu();
  FStatusBar = new TKVStatusBar(this);
  setStatusBar(FStatusBar);
  RestoreWindowGeometry();
  ConnectJob();
  ConnectLoader();
  WatchClipboard();

  FPGOpenDialog.SetOptions(pg::ofHideReadOnly | pg::ofFileMustExist | pg::ofShareAware);
  // The palette dialog uses the same options as the source dialog.
  FPalettePGOpenDialog.SetOptions(FPGOpenDialog.GetOptions());
  // A text field claims the copy keys even with nothing selected (see eventFilter).
  for (QLineEdit* Edit : findChildren<QLineEdit*>()) Edit->installEventFilter(this);
  RetranslateUi();
}

// The runner is shut down here as well as in closeEvent, so it is stopped even when the window is
// destroyed without a close event.
TKVMainForm::~TKVMainForm() { FJobRunner->Shutdown(); }

// Only std::exception is caught; any other exception passes on to the caller.
void TKVMainForm::Guarded(const std::function<void()>& Action) {
  try {
    Action();
  } catch (const std::exception& E) {
    // The library's errors carry their message in the user's language.
    FAsk.Error(QString::fromUtf8(E.what()));
  }
}

// --- controls ----------------------------------------------------------------------------

void TKVMainForm::CreateControls() {
  auto* Central = Named<QWidget>(this, "FormCentral");
  auto* Layout = new QVBoxLayout(Central);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);
  // From top to bottom: a bevel line, a 2-pixel border, the tabs (which take all extra height) and
  // a 2-pixel border.
  Layout->addWidget(Bevel(Central, "Bevel1", QFrame::HLine));
  auto* Top = Panel(Central, "FormTopBorderPanel");
  Top->setFixedHeight(2);
  Layout->addWidget(Top);
  PageControl = Named<QTabWidget>(Central, "PageControl");
  Layout->addWidget(PageControl, 1);
  auto* Bottom = Panel(Central, "FormBottomBorderPanel");
  Bottom->setFixedHeight(2);
  Layout->addWidget(Bottom);
  setCentralWidget(Central);

  SourceTabSheet = CreateSourcePage();
  ResultTabSheet = CreateResultPage();
  PageControl->addTab(SourceTabSheet, QString());
  PageControl->addTab(ResultTabSheet, QString());
  // The quality hint depends on which viewer is current, so it is refreshed on every tab change.
  connect(PageControl, &QTabWidget::currentChanged, this, &TKVMainForm::ShowQualityHint);
}

QWidget* TKVMainForm::CreateSourcePage() {
  auto* Page = Named<QWidget>(PageControl, "SourceTabSheet");
  auto* Layout = new QVBoxLayout(Page);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);
  FSourcePGImage = NewViewer(Page, "SourcePGImage");
  Layout->addWidget(FSourcePGImage, 1);

  auto* Buttons = Panel(Page, "SourceButtonPanel");
  auto* Row = new QHBoxLayout(Buttons);
  MinimumPanelHeight(Row, 73);
  auto* Info = Bevel(Buttons, "SourceButtonBevel", QFrame::Box);
  auto* InfoLayout = new QVBoxLayout(Info);
  SourceSizeLabel = Named<QLabel>(Info, "SourceSizeLabel");
  SourceColorLabel = Named<QLabel>(Info, "SourceColorLabel");
  InfoLayout->addWidget(SourceSizeLabel);
  InfoLayout->addWidget(SourceColorLabel);
  Row->addWidget(Info, 1);
  const TButtonColumn Commands =
      ButtonColumn(Buttons, "SourceButtonPanelRight", "SourceOpenBitBtn", "SourceLoadFromClipboardBitBtn");
  Row->addWidget(Commands.Column);
  SourceOpenBitBtn = Commands.First;
  SourceLoadFromClipboardBitBtn = Commands.Second;
  // Stays disabled until ClipboardChanged finds an image; WatchClipboard makes that check once at
  // start-up.
  SourceLoadFromClipboardBitBtn->setEnabled(false);
  Layout->addWidget(Buttons);

  connect(SourceOpenBitBtn, &QPushButton::clicked, this, [this] { Guarded([this] { SourceOpenBitBtnClick(); }); });
  connect(SourceLoadFromClipboardBitBtn, &QPushButton::clicked, this,
          [this] { Guarded([this] { SourceLoadFromClipboardBitBtnClick(); }); });
  return Page;
}

QWidget* TKVMainForm::CreateResultPage() {
  auto* Page = Named<QWidget>(PageControl, "ResultTabSheet");
  auto* Layout = new QVBoxLayout(Page);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);
  // Created in the order the Tab key visits them: the picture, the parameters, the commands.
  FResultPGImage = NewViewer(Page, "ResultPGImage");
  FResultControls = new TKVResultControls(FSettings, Page);
  const TButtonColumn Commands =
      ButtonColumn(Page, "ResultRightButtonPanel", "ResultSaveToFileAsBitBtn", "ResultSaveToClipboardBitBtn");
  // The viewer and the command column are created on the page and then handed to FResultControls,
  // which places them in its own layout.
  FResultControls->PlaceViewer(FResultPGImage);
  FResultControls->PlaceCommands(Commands.Column);
  Layout->addWidget(FResultControls);
  ResultSaveToFileAsBitBtn = Commands.First;
  ResultSaveToClipboardBitBtn = Commands.Second;
  ResultSaveToFileAsBitBtn->setEnabled(false);
  ResultSaveToClipboardBitBtn->setEnabled(false);

  // Every parameter change re-arms the job.
  connect(FResultControls, &TKVResultControls::changed, this, &TKVMainForm::ArmJob);
  connect(ResultSaveToFileAsBitBtn, &QPushButton::clicked, this,
          [this] { Guarded([this] { ResultSaveToFileAsBitBtnClick(); }); });
  connect(ResultSaveToClipboardBitBtn, &QPushButton::clicked, this,
          [this] { Guarded([this] { ResultSaveToClipboardBitBtnClick(); }); });
  return Page;
}

void TKVMainForm::CreateMenu() {
  QMenuBar* Bar = menuBar();
  Bar->setObjectName("MainMenu");
  auto Menu = [&](const char* Name) {
    QMenu* M = Bar->addMenu(QString());
    M->setObjectName(Name);
    return M;
  };
  // Handler is a member-function pointer captured by value; the action calls it through Guarded,
  // like the buttons do. The action is returned so the caller can keep it for enabling.
  auto Item = [&](QMenu* M, const char* Name, auto Handler) {
    QAction* A = M->addAction(QString());
    A->setObjectName(Name);
    connect(A, &QAction::triggered, this, [this, Handler] { Guarded([this, Handler] { (this->*Handler)(); }); });
    return A;
  };
  QMenu* File = Menu("FileMainMenuItem");
  Item(File, "FileOpenMainMenuItem", &TKVMainForm::SourceOpenBitBtnClick);
  FileSaveAsMainMenuItem = Item(File, "FileSaveAsMainMenuItem", &TKVMainForm::ResultSaveToFileAsBitBtnClick);
  File->addSeparator();
  Item(File, "PaletteOpenMainMenuItem", &TKVMainForm::PaletteOpenMainMenuItemClick);
  File->addSeparator();
  FilePrintSourceMainMenuItem =
      Item(File, "FilePrintSourceMainMenuItem", &TKVMainForm::FilePrintSourceMainMenuItemClick);
  FilePrintResultMainMenuItem =
      Item(File, "FilePrintResultMainMenuItem", &TKVMainForm::FilePrintResultMainMenuItemClick);
  File->addSeparator();
  QAction* End = File->addAction(QString());
  End->setObjectName("EndMainMenuItem");
  // close() goes through closeEvent, which shuts down the runner and stores the window geometry.
  connect(End, &QAction::triggered, this, &QWidget::close);

  QMenu* Edit = Menu("EditMainMenuItem");
  CopyMenuItem = Item(Edit, "CopyMenuItem", &TKVMainForm::ResultSaveToClipboardBitBtnClick);
  PasteMenuItem = Item(Edit, "PasteMenuItem", &TKVMainForm::SourceLoadFromClipboardBitBtnClick);

  CreateViewMenu(Menu("ViewMainMenuItem"));

  // A menu title without items that acts when chosen.
  QAction* Options = Bar->addAction(QString());
  Options->setObjectName("OptionsMainMenuItem");
  connect(Options, &QAction::triggered, this, [this] { Guarded([this] { OptionsMainMenuItemClick(); }); });

  QMenu* Help = Menu("HelpMainMenuItem");
  Item(Help, "HilfeInhaltMenuItem", &TKVMainForm::HilfeInhaltMenuItemClick);
  Help->addSeparator();
  QAction* Info = Item(Help, "Info2", &TKVMainForm::Info2Click);
  // This caption is fixed here and is not in RetranslateUi, so it stays the same in every
  // language.
  Info->setText("In&fo...");

  // The usual keys of a desktop program. The program saves only under a name asked for,
  // so the save key (Ctrl+S) belongs to "Save result as"; the platforms' "save as" keys
  // differ or are missing.
  const std::pair<const char*, QList<QKeySequence>> Keys[] = {
      {"FileOpenMainMenuItem", StandardKeys(QKeySequence::Open)},
      {"FileSaveAsMainMenuItem", StandardKeys(QKeySequence::Save)},
      {"FilePrintResultMainMenuItem", StandardKeys(QKeySequence::Print)},
      {"EndMainMenuItem", StandardKeys(QKeySequence::Quit, Qt::CTRL | Qt::Key_Q)},
      {"CopyMenuItem", StandardKeys(QKeySequence::Copy)},
      {"PasteMenuItem", StandardKeys(QKeySequence::Paste)},
      {"HilfeInhaltMenuItem", StandardKeys(QKeySequence::HelpContents, Qt::Key_F1)},
  };
  // Each action is looked up by the object name given to it above.
  for (const auto& [Name, Sequences] : Keys) findChild<QAction*>(Name)->setShortcuts(Sequences);

  // Two shortcuts that do nothing, so that these keys never reach a control.
  for (const auto& [Name, Keys] : {std::pair{"ShiftAltBackAcc", QKeySequence(Qt::SHIFT | Qt::ALT | Qt::Key_Backspace)},
                                   std::pair{"AltBackAcc", QKeySequence(Qt::ALT | Qt::Key_Backspace)}}) {
    // The actions are added to the window itself, so their shortcuts work wherever the focus is
    // inside it.
    auto* A = new QAction(this);
    A->setObjectName(Name);
    A->setShortcut(Keys);
    addAction(A);
  }

  // These start disabled. SourceChanged, SetResultCommandsEnabled and ClipboardChanged turn them
  // on as a source, a result or a clipboard image appears.
  for (QAction* A : {FileSaveAsMainMenuItem, FilePrintSourceMainMenuItem, FilePrintResultMainMenuItem, CopyMenuItem,
                     PasteMenuItem})
    A->setEnabled(false);
}

void TKVMainForm::CreateViewMenu(QMenu* View) {
  // Each zoom action acts on the viewer of the current tab and then refreshes the zoom shown in
  // the status bar.
  auto Zoom = [&](const char* Name, void (pg::TPGImage::*Command)(), QList<QKeySequence> Keys) {
    QAction* A = View->addAction(QString());
    A->setObjectName(Name);
    A->setShortcuts(Keys);
    connect(A, &QAction::triggered, this, [this, Command] {
      pg::TPGImage* Viewer = CurrentViewer();
      (Viewer->*Command)();
      ShowZoom();
    });
    // The viewers offer the same commands on their context menu.
    for (pg::TPGImage* V : {FSourcePGImage, FResultPGImage}) V->addAction(A);
  };
  Zoom("ZoomToFitMenuItem", &pg::TPGImage::ZoomToFit, {Qt::CTRL | Qt::Key_0});
  Zoom("ZoomActualPixelsMenuItem", &pg::TPGImage::ZoomActualPixels, {Qt::CTRL | Qt::Key_1});
  Zoom("ZoomInMenuItem", &pg::TPGImage::ZoomIn, {QKeySequence(QKeySequence::ZoomIn), Qt::CTRL | Qt::Key_Equal});
  Zoom("ZoomOutMenuItem", &pg::TPGImage::ZoomOut, {QKeySequence(QKeySequence::ZoomOut)});
  for (pg::TPGImage* V : {FSourcePGImage, FResultPGImage}) {
    V->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(V, &pg::TPGImage::ZoomChanged, this, &TKVMainForm::ShowZoom);
    connect(V, &pg::TPGImage::ImageChanged, this, &TKVMainForm::ShowZoom);
  }
  // The zoom display follows the tab change, because the other viewer may have a different scale.
  connect(PageControl, &QTabWidget::currentChanged, this, &TKVMainForm::ShowZoom);

  View->addSeparator();
  auto Page = [&](const char* Name, int Step, QList<QKeySequence> Keys) {
    QAction* A = View->addAction(QString());
    A->setObjectName(Name);
    A->setShortcuts(Keys);
    connect(A, &QAction::triggered, this, [this, Step] {
      // Adding count() before the modulo keeps the index non-negative. With two tabs, going back
      // from index 0 gives (0 − 1 + 2) % 2 = 1.
      PageControl->setCurrentIndex((PageControl->currentIndex() + Step + PageControl->count()) % PageControl->count());
    });
  };
  Page("NextPageMenuItem", 1, {Qt::CTRL | Qt::Key_Tab});
  // Qt delivers Shift+Tab as Key_Backtab, so both forms are bound.
  Page("PreviousPageMenuItem", -1, {Qt::CTRL | Qt::SHIFT | Qt::Key_Tab, Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab});
}

pg::TPGImage* TKVMainForm::CurrentViewer() const {
  // Every page other than the source page counts as the result page.
  return PageControl->currentWidget() == SourceTabSheet ? FSourcePGImage : FResultPGImage;
}

void TKVMainForm::ShowZoom() {
  const pg::TPGImage* Viewer = CurrentViewer();
  const pg::TPixelGraphic* Image = Viewer->PixelGraphicNoWait();
  const bool Shown = Image && Image->GetWidth() > 0 && Image->GetHeight() > 0;
  // The status bar gets a scale of 0 when nothing is shown. The first argument tells it whether
  // the viewer uses sAlwaysKAR.
  FStatusBar->ShowZoom(Viewer->GetStretch() == pg::sAlwaysKAR, Shown ? static_cast<double>(Viewer->EffectiveScale()) : 0);
}

void TKVMainForm::ConnectJob() {
  FJobRunner = new TKVShrinkJobRunner(this);
  // The runner calls this to take a snapshot of what a run needs.
  FJobRunner->Input = [this] {
    TKVJobInput In;
    In.Source = FJobSource;
    In.Params = FResultControls->Params();
    // MemWarning is in MiB and is turned into bytes, for example 512 becomes 536870912. The cast
    // to 64 bits comes before the multiplication so the product cannot overflow an int.
    In.MemoryWarningBytes = static_cast<std::int64_t>(FSettings.MemWarning) * 1048576;
    return In;
  };
  FJobRunner->Confirm = [this](const QString& Text) { return FAsk.YesNo(Text); };
  connect(FJobRunner, &TKVShrinkJobRunner::statusChanged, this,
          [this](TJobStatus Status, int Percent, const QString& StepName) {
            FStatusBar->SetStatus(Status, Percent, StepName);
            // After a No to the memory question the result shown stays usable.
            if (Status == TJobStatus::Aborted) SetResultCommandsEnabled(HasResult());
            // Once a run stops being busy, the note and the quality hint are brought up to date.
            if (Status != TJobStatus::Busy) {
              ShowJobNote();
              ShowQualityHint();
            }
          });
  connect(FJobRunner, &TKVShrinkJobRunner::resultReady, this, &TKVMainForm::TakeJobResult);
  connect(FJobRunner, &TKVShrinkJobRunner::failed, this, [this](const QString& Message) { FAsk.Error(Message); });
}

void TKVMainForm::ConnectLoader() {
  FSourceLoader = new TKVSourceLoader(this);
  // Both outcomes of a load end in LoadEnded, which tells success from failure by its first
  // argument.
  connect(FSourceLoader, &TKVSourceLoader::loaded, this, [this] { LoadEnded(true, {}); });
  connect(FSourceLoader, &TKVSourceLoader::failed, this, [this](const QString& Message) { LoadEnded(false, Message); });
}

void TKVMainForm::WatchClipboard() {
  connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &TKVMainForm::ClipboardChanged);
  // Other programs' changes may also show only when the program becomes active again.
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState State) {
    // Checks the clipboard again each time the program becomes active.
    if (State == Qt::ApplicationActive) ClipboardChanged();
  });
  // Polling is set up only on platforms that do not report changes by themselves.
  if (!ClipboardNotifies()) {
    FClipboardPoll.setInterval(300);
    connect(&FClipboardPoll, &QTimer::timeout, this, &TKVMainForm::ClipboardChanged);
    FClipboardPoll.start();
  }
  // Sets the paste controls for whatever is on the clipboard at start-up.
  ClipboardChanged();
}

QString TKVMainForm::StatusText(int Panel) const { return FStatusBar->Text(Panel); }

QString TKVMainForm::ZoomText() const { return FStatusBar->ZoomText(); }

// Compares the raw setting value, so only LanguageGerman counts as German here.
bool TKVMainForm::German() const { return FSettings.Language == LanguageGerman; }

void TKVMainForm::SetResultCommandsEnabled(bool Enabled) {
  // The print-source item is not included; SourceChanged sets it from HasSource.
  for (QAction* A : {FileSaveAsMainMenuItem, CopyMenuItem, FilePrintResultMainMenuItem}) A->setEnabled(Enabled);
  ResultSaveToFileAsBitBtn->setEnabled(Enabled);
  ResultSaveToClipboardBitBtn->setEnabled(Enabled);
}

// --- captions ------------------------------------------------------------------------------

void TKVMainForm::SetCaptions() { ApplyProgramLanguage(FSettings.Language); }

void TKVMainForm::changeEvent(QEvent* Event) {
  // ApplyProgramLanguage installs or removes translators, which makes Qt send LanguageChange; all
  // captions are then set again here.
  if (Event->type() == QEvent::LanguageChange) RetranslateUi();
  QMainWindow::changeEvent(Event);
}

void TKVMainForm::RetranslateUi() {
  const std::pair<const char*, QString> Captions[] = {
      {"SourceOpenBitBtn", tr("O&pen file...")},
      {"SourceLoadFromClipboardBitBtn", tr("Load from &clipboard")},
      {"ResultSaveToFileAsBitBtn", tr("Save &as...")},
      {"ResultSaveToClipboardBitBtn", tr("Copy to &clipboard")},
      {"FileMainMenuItem", tr("&File")},
      {"FileOpenMainMenuItem", tr("&Open source...")},
      {"FileSaveAsMainMenuItem", tr("&Save result as...")},
      {"PaletteOpenMainMenuItem", tr("&Load palette...")},
      {"FilePrintSourceMainMenuItem", tr("&Print source...")},
      {"FilePrintResultMainMenuItem", tr("P&rint result...")},
      {"EndMainMenuItem", tr("E&xit")},
      {"EditMainMenuItem", tr("&Edit")},
      {"CopyMenuItem", tr("&Copy result")},
      {"PasteMenuItem", tr("&Paste as source")},
      {"ViewMainMenuItem", tr("V&iew")},
      {"ZoomToFitMenuItem", tr("Fit to &window")},
      {"ZoomActualPixelsMenuItem", tr("&Actual pixels (100 %)")},
      {"ZoomInMenuItem", tr("Zoom &in")},
      {"ZoomOutMenuItem", tr("Zoom &out")},
      {"NextPageMenuItem", tr("&Next page")},
      {"PreviousPageMenuItem", tr("&Previous page")},
      {"OptionsMainMenuItem", tr("&Options...")},
      {"HelpMainMenuItem", tr("&Help")},
      {"HilfeInhaltMenuItem", tr("&Contents")},
  };
  for (const auto& [Name, Text] : Captions) {
    QObject* Target = findChild<QObject*>(Name);
    // Each name is tried as a button, then a menu, then an action; a name that fits none is
    // skipped. Menus were created without titles, so setTitle gives them their first one.
    if (auto* Button = qobject_cast<QAbstractButton*>(Target)) Button->setText(Text);
    else if (auto* Menu = qobject_cast<QMenu*>(Target)) Menu->setTitle(Text);
    else if (auto* Action = qobject_cast<QAction*>(Target)) Action->setText(Text);
  }
  PageControl->setTabText(PageControl->indexOf(SourceTabSheet), tr("Source"));
  PageControl->setTabText(PageControl->indexOf(ResultTabSheet), tr("Result"));
  ShowSourceInfo();
  // Shows the loading note again in the new language.
  ShowLoading(Loading());
}

void TKVMainForm::ShowSourceInfo() {
  // Without a source, both labels are cleared.
  if (!HasSource()) {
    SourceSizeLabel->clear();
    SourceColorLabel->clear();
    return;
  }
  const pg::TPixelGraphic* Source = FSourcePGImage->PixelGraphicNoWait();
  const QLocale Locale;
  // QLocale() is the default locale that ApplyProgramLanguage set, so digit grouping follows the
  // program's language.
  SourceSizeLabel->setText(tr("Size: %1 × %2 pixels, %3")
                               .arg(Locale.toString(Source->GetWidth()), Locale.toString(Source->GetHeight()),
                                    MemoryText(Source->ImageSize())));
  // Counts of a million and more in millions, cut to one decimal: 2^24 is "16.7 M".
  auto Count = [&](long long N) {
    if (N < 1000000) return Locale.toString(N);
    return tr("%1 M").arg(Locale.toString(static_cast<double>(N / 100000) / 10, 'f', 1));
  };
  const int Bits = Source->GetBitCount();
  // Only 24-bit pictures show 2^Bits colours; every other depth shows the size of its palette.
  QString Colors = Bits == 24 ? tr("Colour depth: %1 bit, %2 colours").arg(Bits).arg(Count(1LL << Bits))
                              : tr("Colour depth: %1 bit, palette of %2 colours")
                                    .arg(Bits)
                                    .arg(Count(Source->PaletteCount()));
  // Such a file loads as RGB: the note tells where its colours came from.
  if (Source->GetMetadata().CMYKJPEG) Colors += tr(", CMYK JPEG");
  // The CMYK note is appended only when the picture's metadata flags a CMYK JPEG.
  SourceColorLabel->setText(Colors);
}

bool TKVMainForm::HasSource() const {
  const pg::TPixelGraphic* Source = FSourcePGImage->PixelGraphicNoWait();
  // A picture of width or height 0 counts as no source; SourceChanged empties the result this way.
  return Source && Source->GetWidth() > 0 && Source->GetHeight() > 0;
}

bool TKVMainForm::HasResult() const {
  const pg::TPixelGraphic* Result = FResultPGImage->PixelGraphicNoWait();
  return Result && Result->GetWidth() > 0 && Result->GetHeight() > 0;
}

// --- start-up and sources ------------------------------------------------------------------

void TKVMainForm::FormCreate(const std::string& CommandLineFile) {
  // Resets everything to empty: both pictures, the job's copy of the source and the file name. The
  // controls are read from the settings, and SourceChanged leaves the result commands disabled.
  FSourceFileName.clear();
  FSourcePGImage->TakePixelGraphic(std::make_unique<pg::TPixelGraphic>());
  FJobSource.reset();
  FResultPGImage->TakePixelGraphic(std::make_unique<pg::TPixelGraphic>());
  FResultControls->TransferIn();
  PageControl->setCurrentWidget(SourceTabSheet);
  SetCaptions();
  SourceChanged();
  // A file given on the command line is loaded last, and a failure only shows an error box.
  if (!CommandLineFile.empty()) Guarded([&] { LoadSource(ExpandedPath(CommandLineFile)); });
}

void TKVMainForm::LoadSource(const std::string& Path) {
  // The window changes only once the picture is read: a file that cannot be read leaves
  // the source, the result and the window as they were.
  StartLoading();
  // The path is expanded and made absolute, so LoadEnded can store its folder and file name.
  FLoadingPath = QFileInfo(QString::fromStdString(ExpandedPath(Path))).absoluteFilePath();
  // The loader reads the file with the source viewer's read-warning action and background colour.
  FSourceLoader->LoadFile(FLoadingPath, FSourcePGImage->GetReadWarningAction(), FSourcePGImage->GetBackGroundColor());
  ShowLoading(true);
}

void TKVMainForm::StartLoading() {
  // A run due for the old source waits for the new one, or goes on if there is none.
  FJobDueBeforeLoading = FJobDueBeforeLoading || FJobRunner->Pending();
  FJobRunner->Stop();
}

bool TKVMainForm::Loading() const { return FSourceLoader->Loading(); }

void TKVMainForm::SourceOpenBitBtnClick() {
  FPGOpenDialog.SetFileName("");
  FPGOpenDialog.SetInitialDir(FSettings.OpenDir);
  if (FAsk.FileDialog(FPGOpenDialog)) LoadSource(FPGOpenDialog.GetFileName());
}

void TKVMainForm::SourceLoadFromClipboardBitBtnClick() {
  // With no image on the clipboard nothing happens, not even stopping a run.
  if (!pg::ClipboardHasImage()) return;
  StartLoading();
  // An empty FLoadingPath marks a clipboard source; LoadEnded then leaves out the file name in the
  // title and in error texts.
  FLoadingPath.clear();
  FSourceLoader->LoadClipboard(*QGuiApplication::clipboard()->mimeData());
  ShowLoading(true);
}

void TKVMainForm::ShowLoading(bool Loading) {
  if (Loading) FSourcePGImage->setCursor(Qt::WaitCursor);
  else FSourcePGImage->unsetCursor();
  ShowJobNote();
  // The quality hint is refreshed only when loading ends.
  if (!Loading) ShowQualityHint();
}

void TKVMainForm::LoadEnded(bool Ok, const QString& Message) {
  // Reads the flag and clears it, so each ended load uses it once.
  const bool JobWasDue = std::exchange(FJobDueBeforeLoading, false);
  ShowLoading(false);
  if (!Ok) {
    // The old source is still in place, so a run that was due for it is armed again.
    if (JobWasDue) ArmJob();
    // For a file, the error starts with its name, as in "photo.jpg: message".
    FAsk.Error(FLoadingPath.isEmpty() ? Message : QFileInfo(FLoadingPath).fileName() + ": " + Message);
    return;
  }
  FSourcePGImage->TakePixelGraphic(FSourceLoader->TakeImage());
  // The shown picture and the job's copy are taken separately from the loader.
  FJobSource = FSourceLoader->TakeJobCopy();
  if (FLoadingPath.isEmpty()) {
    FSourceFileName.clear();
    setWindowTitle("Korvala");
  } else {
    const QFileInfo Info(FLoadingPath);
    // Only a file source updates the folder that the open dialog starts in.
    FSettings.OpenDir = Info.absolutePath().toStdString();
    FSourceFileName = Info.fileName().toStdString();
    setWindowTitle("Korvala [" + FLoadingPath + "]");
  }
  SourceChanged();
}

void TKVMainForm::SourceChanged() {
  ShowSourceInfo();
  // The result is emptied by setting its size to 0, not by replacing it, so HasResult turns false.
  if (pg::TPixelGraphic* Result = FResultPGImage->PixelGraphic()) {
    Result->SetWidth(0);
    Result->SetHeight(0);
  }
  SetResultCommandsEnabled(false);
  FilePrintSourceMainMenuItem->setEnabled(HasSource());
  // A null source tells the controls that there is none.
  FResultControls->SetSource(HasSource() ? FSourcePGImage->PixelGraphicNoWait() : nullptr);  // re-arms the job
}

void TKVMainForm::FilesDropped(const QStringList& Paths) {
  if (Paths.isEmpty()) return;
  // Only the first dropped path is loaded, cut to 255 characters.
  LoadSource(Paths.first().left(255).toStdString());
}

void TKVMainForm::dragEnterEvent(QDragEnterEvent* Event) {
  // Any URL is accepted while dragging; dropEvent keeps only local files.
  if (Event->mimeData()->hasUrls()) Event->acceptProposedAction();
}

void TKVMainForm::dropEvent(QDropEvent* Event) {
  QStringList Paths;
  for (const QUrl& Url : Event->mimeData()->urls())
    if (Url.isLocalFile()) Paths << Url.toLocalFile();
  // The drop is accepted even without a local file; FilesDropped then returns for the empty list.
  Event->acceptProposedAction();
  Guarded([&] { FilesDropped(Paths); });
}

void TKVMainForm::showEvent(QShowEvent* Event) {
  QMainWindow::showEvent(Event);
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

void TKVMainForm::closeEvent(QCloseEvent* Event) {
  // Stops the runner before the geometry is stored and the window closes.
  FJobRunner->Shutdown();
  FSettings.WindowGeometry = saveGeometry();
  Event->accept();
}

void TKVMainForm::RestoreWindowGeometry() {
  // The default size is set first, so it stays in place when there is nothing to restore.
  resize(DefaultSize);
  if (FSettings.WindowGeometry.isEmpty()) return;
  const auto OnAScreen = [this] {
    for (const QScreen* Screen : QGuiApplication::screens())
      if (Screen->availableGeometry().intersects(frameGeometry())) return true;
    return false;
  };
  if (restoreGeometry(FSettings.WindowGeometry) && OnAScreen()) return;
  // Unreadable, or of a screen that is gone: the usual size in the middle of the screen.
  setWindowState(Qt::WindowNoState);
  // Clears any maximised or full-screen state, and keeps the size no smaller than the minimum size
  // hint.
  resize(DefaultSize.expandedTo(minimumSizeHint()));
  if (const QScreen* Screen = QGuiApplication::primaryScreen())
    move(Screen->availableGeometry().center() - rect().center());
}

bool TKVMainForm::eventFilter(QObject* Watched, QEvent* Event) {
  // A text field without a selection has nothing to copy: the copy keys then copy the
  // result. With a selection, and for every other key (paste too), the field keeps them.
  if (Event->type() == QEvent::ShortcutOverride) {
    const auto* Edit = qobject_cast<QLineEdit*>(Watched);
    // Ignoring the ShortcutOverride while returning true stops the field from taking the key, so
    // the window's Copy shortcut runs instead.
    if (Edit && !Edit->hasSelectedText() && static_cast<QKeyEvent*>(Event)->matches(QKeySequence::Copy)) {
      Event->ignore();
      return true;
    }
  }
  return QMainWindow::eventFilter(Watched, Event);
}

void TKVMainForm::ClipboardChanged() {
  const bool HasImage = pg::ClipboardHasImage();
  // The button and the menu item follow the same test.
  SourceLoadFromClipboardBitBtn->setEnabled(HasImage);
  PasteMenuItem->setEnabled(HasImage);
}

// --- the job -------------------------------------------------------------------------------

void TKVMainForm::ArmJob() {
  // Nothing is computed when there is no source or the result size is refused.
  if (!HasSource() || !SizeRefusal().isEmpty()) {
    // Nothing to compute: no job state, and the result shown stays usable.
    FJobRunner->Stop();
    FStatusBar->ClearStatus();
    SetResultCommandsEnabled(HasResult());
  } else {
    // Arm schedules a run. The two save buttons stay disabled until TakeJobResult enables the
    // result commands again.
    FJobRunner->Arm();
    ResultSaveToFileAsBitBtn->setEnabled(false);
    ResultSaveToClipboardBitBtn->setEnabled(false);
  }
  ShowJobNote();
}

QString TKVMainForm::SizeRefusal() const {
  // An empty text means the size is not refused.
  if (!HasSource()) return {};
  const pg::TPixelGraphic* Source = FSourcePGImage->PixelGraphicNoWait();
  const QSize Size = FResultControls->ResultPixels();
  // The machine's memory is passed as the limit the size is checked against.
  return TKVShrinkJobRunner::SizeRefusal(Source->GetWidth(), Source->GetHeight(), Size.width(), Size.height(),
                                         static_cast<std::int64_t>(MachineMemoryBytes()));
}

void TKVMainForm::ShowJobNote() {
  QString Note;
  // The first case that applies wins: loading, no source, size refused, a declined run with an old
  // result still shown; otherwise the note is empty.
  if (Loading()) Note = tr("Loading picture...");
  else if (!HasSource()) Note.clear();
  else if (const QString Refusal = SizeRefusal(); !Refusal.isEmpty()) Note = Refusal;
  else if (FJobRunner->Declined() && HasResult()) Note = tr("The result shown is the previous one.");
  FStatusBar->ShowNote(Note);
}

void TKVMainForm::TakeJobResult() {
  TKVJobResult Result = FJobRunner->TakeResult();
  FResultPGImage->TakePixelGraphic(std::move(Result.Image));
  FStatusBar->SetStatus(TJobStatus::Ready);
  ShowQualityHint();
  FResultPGImage->GetPalette();
  if (HasResult()) SetResultCommandsEnabled(true);
  // Percentages are stored in the settings only when the finished run's parameters hold them.
  if (Result.Params.WidthPercent) FSettings.WidthPercent = *Result.Params.WidthPercent;
  if (Result.Params.HeightPercent) FSettings.HeightPercent = *Result.Params.HeightPercent;
}

void TKVMainForm::ShowQualityHint() {
  const pg::TPixelGraphic* Image = CurrentViewer()->PixelGraphicNoWait();
  // The hint shows when the current picture has more colour depth than the screen's colour class
  // and is not empty.
  FStatusBar->ShowQualityHint(Image && Image->GetBitCountNum() > FSettings.ScreenColorClass &&
                              Image->GetWidth() > 0 && Image->GetHeight() > 0);
}

// --- result commands -----------------------------------------------------------------------

void TKVMainForm::ResultSaveToFileAsBitBtnClick() {
  // The flow gets the source's file name and the source picture along with the result viewer.
  FSaveFlow.Run(FSourceFileName, *FResultPGImage, FSourcePGImage->PixelGraphicNoWait());
}

void TKVMainForm::ResultSaveToClipboardBitBtnClick() {
  pg::TPixelGraphic* Result = FResultPGImage->PixelGraphic();
  // An empty result copies nothing.
  if (Result && !Result->GetEmpty()) pg::CopyToClipboard(*Result);
}

QPrinter& TKVMainForm::Printer() {
  // Created on first use and then kept, so printer choices carry over from one print to the next.
  if (!FPrinter) FPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
  return *FPrinter;
}

QString TKVMainForm::PrintTitle(bool Result) const {
  // A pasted source has no name of its own.
  const QString Source = FSourceFileName.empty() ? QStringLiteral("Korvala") : QString::fromStdString(FSourceFileName);
  //: The document name of a printed result; %1 is the source's file name.
  return Result ? tr("%1 (result)").arg(Source) : Source;
}

void TKVMainForm::FilePrintSourceMainMenuItemClick() {
  // Prints the source picture titled with its file name, or "Korvala" for a pasted source.
  if (pg::TPixelGraphic* G = FSourcePGImage->PixelGraphic()) pg::Print(*G, Printer(), true, true, this, PrintTitle(false));
}

void TKVMainForm::FilePrintResultMainMenuItemClick() {
  if (pg::TPixelGraphic* G = FResultPGImage->PixelGraphic()) pg::Print(*G, Printer(), true, true, this, PrintTitle(true));
}

void TKVMainForm::PaletteOpenMainMenuItemClick() {
  FPalettePGOpenDialog.SetTitle(tr("Load individual palette").toStdString());
  if (!FAsk.FileDialog(FPalettePGOpenDialog)) return;
  auto Palette = std::make_unique<pg::TPixelGraphic>();
  // A file that cannot be read throws, and Guarded shows the error.
  Palette->LoadFromFile(FPalettePGOpenDialog.GetFileName());
  // The pixels go, the palette stays.
  Palette->SetWidth(0);
  Palette->SetHeight(0);
  // Only palettes of 1 to 256 entries are accepted.
  if (Palette->PaletteCount() <= 0 || Palette->PaletteCount() > 256) {
    FAsk.Message(tr("No Palette!"));
    return;
  }
  // The settings take ownership of the palette, and the controls rebuild their palette choices.
  FSettings.IndividualPalette = std::move(Palette);
  FResultControls->RefreshPalettes();
}

void TKVMainForm::OptionsMainMenuItemClick() {
  // The options form also gets the current result picture.
  TKVOptionsForm Form(this, FResultPGImage->PixelGraphic());
  Form.TransferIn(FSettings);
  if (FAsk.Dialog(Form)) {
    // After OK, the settings are written back. SourceChanged empties the result and re-arms the
    // job, and SetCaptions applies a changed language.
    Form.TransferOut(FSettings);
    SourceChanged();
    SetCaptions();
  }
}

void TKVMainForm::HilfeInhaltMenuItemClick() {
  // ShowHelp returns false when the help pages cannot be found.
  if (!ShowHelp(this, German())) FAsk.Message(tr("The help pages are not installed."));
}

void TKVMainForm::Info2Click() { ShowAboutBox(this); }

}  // namespace kv
