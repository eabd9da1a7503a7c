#include "app/gui/main_form.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>
#include <QTranslator>
#include <QVBoxLayout>

#include <tuple>
#include <utility>

#include "app/gui/about_form.h"
#include "app/gui/format_advice.h"
#include "app/gui/help.h"
#include "app/gui/options_form.h"
#include "app/gui/status_bar_panel.h"
#include "pgraphic/exceptions.h"
#include "pgraphic/qt/clipboard.h"
#include "pgraphic/qt/print.h"

namespace kv {

namespace {

template <typename T>
T* Named(QWidget* Parent, const char* Name) {
  auto* W = new T(Parent);
  W->setObjectName(Name);
  return W;
}

QFrame* Panel(QWidget* Parent, const char* Name) {
  auto* P = Named<QFrame>(Parent, Name);
  P->setFrameStyle(QFrame::NoFrame);
  return P;
}

// Two buttons one above the other in a panel of their own at the end of Row.
std::pair<QPushButton*, QPushButton*> ButtonColumn(QBoxLayout& Row, QWidget* Parent, const char* PanelName,
                                                   const char* First, const char* Second) {
  auto* Column = Panel(Parent, PanelName);
  auto* Layout = new QVBoxLayout(Column);
  Layout->setContentsMargins(0, 0, 0, 0);
  auto* A = Named<QPushButton>(Column, First);
  auto* B = Named<QPushButton>(Column, Second);
  Layout->addWidget(A);
  Layout->addWidget(B);
  Row.addWidget(Column);
  return {A, B};
}

QFrame* Bevel(QWidget* Parent, const char* Name, QFrame::Shape Shape) {
  auto* B = Named<QFrame>(Parent, Name);
  B->setFrameStyle(Shape | QFrame::Sunken);
  return B;
}

QString FromUtf8(const std::string& S) { return QString::fromStdString(S); }

}  // namespace

TKVMainForm::TKVMainForm(TKVSettings& Settings, QWidget* Parent) : QMainWindow(Parent), FSettings(Settings) {
  setObjectName("KVMainForm");
  setWindowTitle("Korvala");
  setAcceptDrops(true);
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

  CreateControls();
  CreateMenu();
  CreateStatusBar();
  resize(600, 475);

  FClipBoardTimer.setInterval(300);
  connect(&FClipBoardTimer, &QTimer::timeout, this, [this] { ClipBoardTimerTimer(); });
  FClipBoardTimer.start();
  FThreadStartTimer.setSingleShot(true);
  connect(&FThreadStartTimer, &QTimer::timeout, this, [this] { Guarded([this] { ThreadStartTimerTimer(); }); });

  FPGOpenDialog.SetOptions(pg::ofHideReadOnly | pg::ofFileMustExist | pg::ofShareAware);
  FPalettePGOpenDialog.SetOptions(FPGOpenDialog.GetOptions());
  FPGSaveDialog.SetOptions(pg::ofOverwritePrompt | pg::ofHideReadOnly | pg::ofShareAware);
}

TKVMainForm::~TKVMainForm() { StopJobTimer(); }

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
  connect(PageControl, &QTabWidget::currentChanged, this, [this] { PageControlChange(); });
}

namespace {

pg::TPGImage* NewViewer(QWidget* Parent, const char* Name) {
  auto* V = Named<pg::TPGImage>(Parent, Name);
  V->SetStretch(pg::sZoomKAR);
  V->SetZoomFactor(1.0L);
  V->SetCenter(true);
  V->SetPicBoxColor(V->palette().color(QPalette::Button));
  return V;
}

}  // namespace

QWidget* TKVMainForm::CreateSourcePage() {
  auto* Page = Named<QWidget>(PageControl, "SourceTabSheet");
  auto* Layout = new QVBoxLayout(Page);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);
  FSourcePGImage = NewViewer(Page, "SourcePGImage");
  Layout->addWidget(FSourcePGImage, 1);

  auto* Buttons = Panel(Page, "SourceButtonPanel");
  Buttons->setMinimumHeight(73);
  auto* Row = new QHBoxLayout(Buttons);
  auto* Info = Bevel(Buttons, "SourceButtonBevel", QFrame::Box);
  auto* InfoLayout = new QVBoxLayout(Info);
  SourceSizeLabel = Named<QLabel>(Info, "SourceSizeLabel");
  SourceColorLabel = Named<QLabel>(Info, "SourceColorLabel");
  InfoLayout->addWidget(SourceSizeLabel);
  InfoLayout->addWidget(SourceColorLabel);
  Row->addWidget(Info, 1);
  std::tie(SourceOpenBitBtn, SourceLoadFromClipboardBitBtn) =
      ButtonColumn(*Row, Buttons, "SourceButtonPanelRight", "SourceOpenBitBtn", "SourceLoadFromClipboardBitBtn");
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

  // The image and the colour format beside it.
  auto* ImageColors = Panel(Page, "ResultImageColorsPanel");
  auto* ImageColorsLayout = new QHBoxLayout(ImageColors);
  ImageColorsLayout->setContentsMargins(0, 0, 0, 0);
  FResultPGImage = NewViewer(ImageColors, "ResultPGImage");
  ImageColorsLayout->addWidget(FResultPGImage, 1);
  auto* ColorPanel = Panel(ImageColors, "ResultColorPanel");
  auto* ColorLayout = new QVBoxLayout(ColorPanel);
  auto* ColorBevel = Bevel(ColorPanel, "ResultColorBevel", QFrame::StyledPanel);
  auto* BevelLayout = new QVBoxLayout(ColorBevel);
  auto* Inner = Panel(ColorBevel, "ResultInnerColorPanel");
  auto* InnerLayout = new QVBoxLayout(Inner);
  InnerLayout->setContentsMargins(0, 0, 0, 0);
  const char* DepthNames[] = {"Result1BitRB", "Result4BitRB", "Result8BitRB", "Result24BitRB"};
  const char* ComboNames[] = {"ResultPalette1BitComboBox", "ResultPalette4BitComboBox", "ResultPalette8BitComboBox"};
  for (int d = 0; d < 4; ++d) {
    FDepthButtons[static_cast<std::size_t>(d)] = Named<QRadioButton>(Inner, DepthNames[d]);
    InnerLayout->addWidget(FDepthButtons[static_cast<std::size_t>(d)]);
    if (d < 3) {
      auto* Combo = Named<QComboBox>(Inner, ComboNames[d]);
      Combo->setEditable(false);
      FPaletteCombos[static_cast<std::size_t>(d)] = Combo;
      InnerLayout->addWidget(Combo);
    }
  }
  FDepthButtons[3]->setChecked(true);
  InnerLayout->addStretch(1);
  auto* DitherWeight = Panel(Inner, "ResultDitherWeightPanel");
  auto* DitherLayout = new QVBoxLayout(DitherWeight);
  DitherLayout->setContentsMargins(0, 0, 0, 0);
  ResultRGBWeightingCB = Named<QCheckBox>(DitherWeight, "ResultRGBWeightingCB");
  ResultDitheringCB = Named<QCheckBox>(DitherWeight, "ResultDitheringCB");
  ResultRGBWeightingCB->hide();
  ResultDitheringCB->hide();
  DitherLayout->addWidget(ResultRGBWeightingCB);
  DitherLayout->addWidget(ResultDitheringCB);
  InnerLayout->addWidget(DitherWeight);
  BevelLayout->addWidget(Inner);
  ColorLayout->addWidget(ColorBevel);
  ImageColorsLayout->addWidget(ColorPanel);
  Layout->addWidget(ImageColors, 1);

  // Size in percent and pixels.
  auto* Size = Panel(Page, "ResultWidthHeightPanel");
  Size->setMinimumHeight(41);
  auto* SizeLayout = new QHBoxLayout(Size);
  auto Edit = [&](const char* Name, const char* Text) {
    auto* E = Named<QLineEdit>(Size, Name);
    E->setMaxLength(6);
    E->setText(Text);
    E->setFixedWidth(E->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 8);
    return E;
  };
  SizeLayout->addWidget(Named<QLabel>(Size, "ResultWidthLabel"));
  ResultWidthPercentEdit = Edit("ResultWidthPercentEdit", "50");
  SizeLayout->addWidget(ResultWidthPercentEdit);
  SizeLayout->addWidget(Named<QLabel>(Size, "ResultWidthPercentLabel"));
  ResultWidthPixelsEdit = Edit("ResultWidthPixelsEdit", "0");
  SizeLayout->addWidget(ResultWidthPixelsEdit);
  SizeLayout->addWidget(Named<QLabel>(Size, "ResultWidthPixelsLabel"));
  SizeLayout->addSpacing(12);
  SizeLayout->addWidget(Named<QLabel>(Size, "ResultHeightLabel"));
  ResultHeightPercentEdit = Edit("ResultHeightPercentEdit", "100");
  SizeLayout->addWidget(ResultHeightPercentEdit);
  SizeLayout->addWidget(Named<QLabel>(Size, "ResultHeightPercentLabel"));
  ResultHeightPixelsEdit = Edit("ResultHeightPixelsEdit", "0");
  SizeLayout->addWidget(ResultHeightPixelsEdit);
  SizeLayout->addWidget(Named<QLabel>(Size, "ResultHeightPixelsLabel"));
  SizeLayout->addSpacing(12);
  ResultKeepAspectRatioCB = Named<QCheckBox>(Size, "ResultKeepAspectRatioCB");
  ResultKeepAspectRatioCB->setChecked(true);
  SizeLayout->addWidget(ResultKeepAspectRatioCB);
  SizeLayout->addStretch(1);
  for (const char* Name : {"ResultWidthPercentLabel", "ResultHeightPercentLabel"})
    Size->findChild<QLabel*>(Name)->setText("%");
  Layout->addWidget(Size);

  // Precision, sharpening, frame, interference and the result commands.
  auto* Buttons = Panel(Page, "ResultButtonPanel");
  Buttons->setMinimumHeight(76);
  auto* ButtonsLayout = new QHBoxLayout(Buttons);
  auto Group = [&](const char* Name) {
    auto* G = Bevel(Buttons, Name, QFrame::StyledPanel);
    auto* L = new QVBoxLayout(G);
    L->setContentsMargins(6, 2, 6, 2);
    L->setSpacing(0);
    ButtonsLayout->addWidget(G);
    return L;
  };
  auto* Precision = Group("PrecisionPanel");
  QWidget* PrecisionPanel = Precision->parentWidget();
  Precision->addWidget(Named<QLabel>(PrecisionPanel, "ResultPrecisionLabel"));
  ResultStretchModePreciseRB = Named<QRadioButton>(PrecisionPanel, "ResultStretchModePreciseRB");
  ResultStretchModeFastRB = Named<QRadioButton>(PrecisionPanel, "ResultStretchModeFastRB");
  ResultStretchModeFastRB->setChecked(true);
  Precision->addWidget(ResultStretchModePreciseRB);
  Precision->addWidget(ResultStretchModeFastRB);

  auto* Sharpen = Group("SharpenPanel");
  QWidget* SharpenPanel = Sharpen->parentWidget();
  Sharpen->addWidget(Named<QLabel>(SharpenPanel, "SharpenLabel"));
  SharpenTrackBar = Named<QSlider>(SharpenPanel, "SharpenTrackBar");
  SharpenTrackBar->setOrientation(Qt::Horizontal);
  SharpenTrackBar->setRange(0, 100);
  SharpenTrackBar->setTickInterval(10);
  SharpenTrackBar->setTickPosition(QSlider::TicksBelow);
  SharpenTrackBar->setMinimumWidth(100);
  Sharpen->addWidget(SharpenTrackBar);
  SharpenPercentLabel = Named<QLabel>(SharpenPanel, "SharpenPercentLabel");
  SharpenPercentLabel->setAlignment(Qt::AlignCenter);
  Sharpen->addWidget(SharpenPercentLabel);

  auto* Frame = Group("FramePanel");
  QWidget* FramePanel = Frame->parentWidget();
  Frame->addWidget(Named<QLabel>(FramePanel, "BorderLabel"));
  NoBorderRB = Named<QRadioButton>(FramePanel, "NoBorderRB");
  RectBorderRB = Named<QRadioButton>(FramePanel, "RectBorderRB");
  OvalBorderRB = Named<QRadioButton>(FramePanel, "OvalBorderRB");
  for (QRadioButton* B : {NoBorderRB, RectBorderRB, OvalBorderRB}) Frame->addWidget(B);

  auto* Interference = Group("InterferencePanel");
  QWidget* InterferencePanel = Interference->parentWidget();
  InterferenceLabel = Named<QLabel>(InterferencePanel, "InterferenceLabel");
  InterferenceCB = Named<QCheckBox>(InterferencePanel, "InterferenceCB");
  Interference->addWidget(InterferenceLabel);
  Interference->addWidget(InterferenceCB);
  Interference->addStretch(1);
  // The panel keeps its place when the option hides with it.
  QSizePolicy Keep = InterferencePanel->sizePolicy();
  Keep.setRetainSizeWhenHidden(true);
  InterferencePanel->setSizePolicy(Keep);

  ButtonsLayout->addStretch(1);
  std::tie(ResultSaveToFileAsBitBtn, ResultSaveToClipboardBitBtn) = ButtonColumn(
      *ButtonsLayout, Buttons, "ResultRightButtonPanel", "ResultSaveToFileAsBitBtn", "ResultSaveToClipboardBitBtn");
  Layout->addWidget(Buttons);

  ResultSaveToFileAsBitBtn->setEnabled(false);
  ResultSaveToClipboardBitBtn->setEnabled(false);
  // Every parameter waits for a source.
  for (QWidget* W : ParameterControls()) W->setEnabled(false);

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
  connect(End, &QAction::triggered, this, &QWidget::close);

  QMenu* Edit = Menu("EditMainMenuItem");
  CopyMenuItem = Item(Edit, "CopyMenuItem", &TKVMainForm::ResultSaveToClipboardBitBtnClick);
  PasteMenuItem = Item(Edit, "PasteMenuItem", &TKVMainForm::SourceLoadFromClipboardBitBtnClick);

  // A menu title without items that acts when chosen.
  QAction* Options = Bar->addAction(QString());
  Options->setObjectName("OptionsMainMenuItem");
  connect(Options, &QAction::triggered, this, [this] { Guarded([this] { OptionsMainMenuItemClick(); }); });

  QMenu* Help = Menu("HelpMainMenuItem");
  Item(Help, "HilfeInhaltMenuItem", &TKVMainForm::HilfeInhaltMenuItemClick);
  Help->addSeparator();
  QAction* Info = Item(Help, "Info2", &TKVMainForm::Info2Click);
  Info->setText("In&fo...");

  // Two shortcuts that do nothing, so that these keys never reach a control.
  for (const auto& [Name, Keys] : {std::pair{"ShiftAltBackAcc", QKeySequence(Qt::SHIFT | Qt::ALT | Qt::Key_Backspace)},
                                   std::pair{"AltBackAcc", QKeySequence(Qt::ALT | Qt::Key_Backspace)}}) {
    auto* A = new QAction(this);
    A->setObjectName(Name);
    A->setShortcut(Keys);
    addAction(A);
  }

  for (QAction* A : {FileSaveAsMainMenuItem, FilePrintSourceMainMenuItem, FilePrintResultMainMenuItem, CopyMenuItem,
                     PasteMenuItem})
    A->setEnabled(false);
}

void TKVMainForm::CreateStatusBar() {
  QStatusBar* Bar = statusBar();
  Bar->setObjectName("StatusBar");
  Bar->setSizeGripEnabled(true);
  const int Widths[] = {90, 40, 100, 50};
  for (int i = 0; i < 4; ++i) {
    QLabel* Label = i == 2 ? FStatusBarDrawPanel = new TKVStatusBarPanel(Bar) : new QLabel(Bar);
    Label->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    Label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Label->setMinimumWidth(Widths[i]);
    if (i < 2) Label->setAlignment(Qt::AlignCenter);
    FStatusPanels[static_cast<std::size_t>(i)] = Label;
    // The step name or hint takes what is left.
    Bar->addWidget(Label, i == 3 ? 1 : 0);
  }
}

std::vector<QWidget*> TKVMainForm::ParameterControls() const {
  return {FDepthButtons[0], FPaletteCombos[0], FDepthButtons[1], FPaletteCombos[1], FDepthButtons[2],
          FPaletteCombos[2], FDepthButtons[3], ResultWidthPercentEdit, ResultWidthPixelsEdit,
          ResultHeightPercentEdit, ResultHeightPixelsEdit, ResultKeepAspectRatioCB, ResultStretchModeFastRB,
          ResultStretchModePreciseRB, SharpenTrackBar, NoBorderRB, RectBorderRB, OvalBorderRB};
}

QString TKVMainForm::StatusText(int Panel) const { return FStatusPanels[static_cast<std::size_t>(Panel)]->text(); }

void TKVMainForm::SetResultCommandsEnabled(bool Enabled) {
  for (QAction* A : {FileSaveAsMainMenuItem, CopyMenuItem, FilePrintResultMainMenuItem}) A->setEnabled(Enabled);
  ResultSaveToFileAsBitBtn->setEnabled(Enabled);
  ResultSaveToClipboardBitBtn->setEnabled(Enabled);
}

// --- start-up and sources ------------------------------------------------------------------

void TKVMainForm::FormCreate(const std::string& CommandLineFile) {
  FSourceFileName.clear();
  FJobStepName.clear();
  FSourcePGImage->TakePixelGraphic(std::make_unique<pg::TPixelGraphic>());
  FResultPGImage->TakePixelGraphic(std::make_unique<pg::TPixelGraphic>());
  FJobRunning = false;

  ResultStretchModePreciseRB->setChecked(FSettings.StretchMode == pg::smPrecise);
  ResultStretchModeFastRB->setChecked(FSettings.StretchMode != pg::smPrecise);
  SharpenTrackBar->setValue(FSettings.Sharpen);
  SharpenPercentLabel->setText(QString::number(FSettings.Sharpen) + "%");
  NoBorderRB->setChecked(!FSettings.DoBorder);
  RectBorderRB->setChecked(FSettings.DoBorder && !FSettings.BorderEllipse);
  OvalBorderRB->setChecked(FSettings.DoBorder && FSettings.BorderEllipse);
  InterferenceCB->setChecked(FSettings.MinimizeInterference);
  ResultKeepAspectRatioCB->setChecked(FSettings.KeepAspectRatio);
  ResultRGBWeightingCB->setChecked(FSettings.RGBWeighting);
  ResultDitheringCB->setChecked(FSettings.Dithering);
  ResultWidthPercentEdit->setText(PercentText(FSettings.WidthPercent));
  ResultHeightPercentEdit->setText(PercentText(FSettings.HeightPercent));

  ConnectChangeHandlers();
  PageControl->setCurrentWidget(SourceTabSheet);
  SetCaptions();
  if (CommandLineFile.empty()) {
    FSourcePGImage->TakePixelGraphic(std::make_unique<pg::TPixelGraphic>());
    UpdateControls(nullptr, true, true);
  } else {
    Guarded([&] { LoadSource(ExpandedPath(CommandLineFile)); });
  }
}

std::string TKVMainForm::ExpandedPath(const std::string& Path) {
  // The absolute, canonical path stands in for the long form of a short name.
  const QFileInfo Info(FromUtf8(Path));
  const QString Canonical = Info.canonicalFilePath();
  return (Canonical.isEmpty() ? Info.absoluteFilePath() : Canonical).toStdString();
}

void TKVMainForm::LoadSource(const std::string& Path) {
  StopJobTimer();
  const QFileInfo Info(FromUtf8(ExpandedPath(Path)));
  FSettings.OpenDir = Info.absolutePath().toStdString();
  FSourceFileName = Info.fileName().toStdString();
  setWindowTitle("Korvala");
  try {
    FSourcePGImage->LoadFromFile(Info.absoluteFilePath().toStdString());
    setWindowTitle("Korvala [" + Info.absoluteFilePath() + "]");
  } catch (...) {
    FSourcePGImage->TakePixelGraphic(std::make_unique<pg::TPixelGraphic>());
    UpdateControls(nullptr, true, true);
    throw;
  }
  UpdateControls(nullptr, true, true);
}

void TKVMainForm::SourceOpenBitBtnClick() {
  FPGOpenDialog.SetFileName("");
  FPGOpenDialog.SetInitialDir(FSettings.OpenDir);
  if (FAsk.FileDialog(FPGOpenDialog)) LoadSource(FPGOpenDialog.GetFileName());
}

void TKVMainForm::SourceLoadFromClipboardBitBtnClick() {
  if (!pg::ClipboardHasImage()) return;
  setWindowTitle("Korvala");
  FSourceFileName.clear();
  auto Pasted = std::make_unique<pg::TPixelGraphic>();
  try {
    pg::PasteFromClipboard(*Pasted);
  } catch (...) {
    UpdateControls(nullptr, true, true);
    throw;
  }
  FSourcePGImage->TakePixelGraphic(std::move(Pasted));
  UpdateControls(nullptr, true, true);
}

void TKVMainForm::FilesDropped(const QStringList& Paths) {
  if (Paths.isEmpty()) return;
  LoadSource(Paths.first().left(255).toStdString());
}

void TKVMainForm::dragEnterEvent(QDragEnterEvent* Event) {
  if (Event->mimeData()->hasUrls()) Event->acceptProposedAction();
}

void TKVMainForm::dropEvent(QDropEvent* Event) {
  QStringList Paths;
  for (const QUrl& Url : Event->mimeData()->urls())
    if (Url.isLocalFile()) Paths << Url.toLocalFile();
  Event->acceptProposedAction();
  Guarded([&] { FilesDropped(Paths); });
}

void TKVMainForm::showEvent(QShowEvent* Event) {
  QMainWindow::showEvent(Event);
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

void TKVMainForm::closeEvent(QCloseEvent* Event) {
  StopJobTimer();
  Event->accept();
}

void TKVMainForm::ClipBoardTimerTimer() {
  const bool HasImage = pg::ClipboardHasImage();
  SourceLoadFromClipboardBitBtn->setEnabled(HasImage);
  PasteMenuItem->setEnabled(HasImage);
}

void TKVMainForm::PageControlChange() { ShowQualityHint(); }

// --- result commands -----------------------------------------------------------------------

void TKVMainForm::ResultSaveToClipboardBitBtnClick() {
  pg::TPixelGraphic* Result = FResultPGImage->PixelGraphic();
  if (Result && !Result->GetEmpty()) pg::CopyToClipboard(*Result);
}

QPrinter& TKVMainForm::Printer() {
  if (!FPrinter) FPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
  return *FPrinter;
}

void TKVMainForm::FilePrintSourceMainMenuItemClick() {
  if (pg::TPixelGraphic* G = FSourcePGImage->PixelGraphic()) pg::Print(*G, Printer(), true, true, this);
}

void TKVMainForm::FilePrintResultMainMenuItemClick() {
  if (pg::TPixelGraphic* G = FResultPGImage->PixelGraphic()) pg::Print(*G, Printer(), true, true, this);
}

void TKVMainForm::PaletteOpenMainMenuItemClick() {
  FPalettePGOpenDialog.SetTitle(German() ? "Individuelle Palette laden" : "Load individual palette");
  if (!FAsk.FileDialog(FPalettePGOpenDialog)) return;
  auto Palette = std::make_unique<pg::TPixelGraphic>();
  Palette->LoadFromFile(FPalettePGOpenDialog.GetFileName());
  // The pixels go, the palette stays.
  Palette->SetWidth(0);
  Palette->SetHeight(0);
  if (Palette->PaletteCount() <= 0 || Palette->PaletteCount() > 256) {
    FAsk.Message(German() ? "Keine Palette!" : "No Palette!");
    return;
  }
  FSettings.IndividualPalette = std::move(Palette);
  UpdateControls(nullptr, false, true);
}

void TKVMainForm::OptionsMainMenuItemClick() {
  TKVOptionsForm Form(this, FResultPGImage->PixelGraphic());
  Form.TransferIn(FSettings);
  if (FAsk.Dialog(Form)) {
    Form.TransferOut(FSettings);
    UpdateControls(nullptr, true, true);
    SetCaptions();
  }
}

void TKVMainForm::HilfeInhaltMenuItemClick() {
  if (!OpenHelp(German()))
    FAsk.Message(German() ? "Die Hilfe ist nicht installiert." : "The help pages are not installed.");
}

void TKVMainForm::Info2Click() { ShowAboutBox(this); }

}  // namespace kv
