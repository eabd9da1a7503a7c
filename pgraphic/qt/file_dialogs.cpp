#include "pgraphic/qt/file_dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTreeView>

#include <cmath>

#include "pgraphic/formats/registry.h"
#include "pgraphic/lang_str.h"
#include "pgraphic/qt/display_copy.h"
#include "pgraphic/qt/draw.h"
#include "pgraphic/qt/progress_clock.h"
#include "pgraphic/warning.h"

namespace pg {

namespace {

constexpr int RestartDelayMs = 150;
constexpr int InfoLineCount = 4;  // the most lines the information area shows

// Places of the panel's parts in dialog units, relative to the panel: the preview area
// at the top, the information area under it.
constexpr QRect PreviewAreaUnits(0, 0, 92, 85);
constexpr QRect InfoAreaUnits(1, 90, 92, 33);
constexpr QSize PanelUnits(93, 123);

// Dialog units of a font: a quarter of its average character width across, an eighth
// of its height down, so that the panel keeps its proportions to the dialog's text.
class TDialogUnits {
public:
  explicit TDialogUnits(const QFont& Font) {
    const QFontMetricsF M(Font);
    FX = M.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52 / 4;
    FY = M.height() / 8;
  }
  int X(int Units) const { return static_cast<int>(std::lround(Units * FX)); }
  int Y(int Units) const { return static_cast<int>(std::lround(Units * FY)); }
  QRect Rect(const QRect& Units) const {
    return {X(Units.x()), Y(Units.y()), X(Units.width()), Y(Units.height())};
  }

private:
  qreal FX = 1, FY = 1;
};

// The application's font, smaller, and small enough for all lines to fit the area.
QFont InfoFontFor(int AreaHeight) {
  QFont Font = QApplication::font();
  int Pixels = std::max(6, QFontInfo(Font).pixelSize() * 85 / 100);
  Font.setPixelSize(Pixels);
  while (Pixels > 6 && QFontMetrics(Font).lineSpacing() * InfoLineCount > AreaHeight) Font.setPixelSize(--Pixels);
  return Font;
}

QString ReplaceExtension(const QString& Path, const QString& Extension) {
  const qsizetype Slash = std::max(Path.lastIndexOf(u'/'), Path.lastIndexOf(u'\\'));
  const qsizetype Dot = Path.lastIndexOf(u'.');
  return (Dot > Slash ? Path.left(Dot) : Path) + u'.' + Extension;
}

QString Clean(const QString& Path) { return QDir::cleanPath(QDir::fromNativeSeparators(Path)); }

// Icons and type names from a file's name and kind alone. Qt's own provider asks the
// MIME database, which reads each file's first bytes, and the file model asks on the GUI
// thread: in /proc a read of kmsg never returns, and a window listing it would freeze.
// Owned by the dialog and made after its file model, so that it goes after the model.
class TNameIconProvider : public QObject, public QFileIconProvider {
public:
  explicit TNameIconProvider(QObject* Parent) : QObject(Parent) {}

  using QFileIconProvider::icon;
  QIcon icon(const QFileInfo& Info) const override {
    if (Info.isRoot()) return icon(Drive);
    if (Info.isDir()) return icon(Folder);
    if (Info.isFile()) {
      const QMimeType Type = QMimeDatabase().mimeTypeForFile(Info, QMimeDatabase::MatchExtension);
      QIcon Themed = QIcon::fromTheme(Type.iconName());
      if (Themed.isNull()) Themed = QIcon::fromTheme(Type.genericIconName());
      if (!Themed.isNull()) return Themed;
    }
    return icon(File);
  }

  QString type(const QFileInfo& Info) const override {
    // Folders, drives, links and special files are named by their kind, without a read.
    if (!Info.isFile()) return QFileIconProvider::type(Info);
    const QMimeType Type = QMimeDatabase().mimeTypeForFile(Info, QMimeDatabase::MatchExtension);
    return Type.comment().isEmpty() ? Type.name() : Type.comment();
  }
};

}  // namespace

std::vector<std::string> InfoLines(const TPGImageInfo& Info) {
  std::vector<std::string> Lines;
  for (const std::string* S : {&Info.FormatName, &Info.SubFormat, &Info.Details})
    if (!S->empty()) Lines.push_back(*S);
  std::string Size = std::to_string(Info.Width) + "x" + std::to_string(Info.Height) + "x" + Info.Colors + " " +
                     std::to_string(Info.BitCount) + " " + PGLangStr(24);
  if (Info.ImageCount > 1) Size += ", " + std::to_string(Info.ImageCount);
  Lines.push_back(Size);
  return Lines;
}

// --- preview area ------------------------------------------------------------------

TPGPreviewArea::TPGPreviewArea(TPGFileDialogPanel& Panel, QWidget* Parent) : QWidget(Parent), FPanel(Panel) {
  setObjectName(QStringLiteral("PGPreviewArea"));
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize TPGPreviewArea::InnerDeviceSize() const {
  const qreal r = devicePixelRatioF();
  return {static_cast<int>((width() - 4) * r), static_cast<int>((height() - 4) * r)};
}

void TPGPreviewArea::paintEvent(QPaintEvent*) {
  QPainter P(this);
  const QPalette& Pal = palette();
  const int L = 0, T = 0, R = width(), B = height();
  P.fillRect(QRect(L + 2, T + 2, R - L - 4, B - T - 4), Pal.color(QPalette::Button));
  // A sunken frame two pixels wide: shadow and the darkest shade top left, light and
  // the face colour bottom right.
  P.fillRect(QRect(L, T, 1, B - 1 - T), Pal.color(QPalette::Dark));
  P.fillRect(QRect(L, T, R - 1 - L, 1), Pal.color(QPalette::Dark));
  P.fillRect(QRect(L + 1, T + 1, 1, B - 3 - T), Pal.color(QPalette::Shadow));
  P.fillRect(QRect(L + 1, T + 1, R - 3 - L, 1), Pal.color(QPalette::Shadow));
  P.fillRect(QRect(L, B - 1, R - L, 1), Pal.color(QPalette::Light));
  P.fillRect(QRect(R - 1, T, 1, B - T), Pal.color(QPalette::Light));
  P.fillRect(QRect(L + 1, B - 2, R - 2 - L, 1), Pal.color(QPalette::Button));
  P.fillRect(QRect(R - 2, T + 1, 1, B - 2 - T), Pal.color(QPalette::Button));

  const QRect Inner(L + 2, T + 2, R - L - 4, B - T - 4);
  if (TPixelGraphic* Image = FPanel.PreviewImage()) {
    // In device pixels, so that a preview made for the area's device size is drawn
    // pixel for pixel also on high-density screens.
    const qreal r = devicePixelRatioF();
    const QSize InnerSize = InnerDeviceSize();
    const QSize ImageSize(Image->GetWidth(), Image->GetHeight());
    const QSize Size = PreviewFitSize(ImageSize, InnerSize);
    if (Size.isEmpty()) return;
    const int Left = static_cast<int>(Inner.left() * r) + (InnerSize.width() - Size.width()) / 2;
    const int Top = static_cast<int>(Inner.top() * r) + (InnerSize.height() - Size.height()) / 2;
    P.save();
    P.scale(1 / r, 1 / r);
    DrawToDC(*Image, P, QRect(QPoint(Left, Top), Size));
    P.restore();
  } else if (FPanel.ClockShown()) {
    const TPGPreviewSettings& S = FPanel.Settings();
    const QColor Line = S.ProgressClockLineColor.isValid() ? S.ProgressClockLineColor : Pal.color(QPalette::Dark);
    const QColor Face = S.ProgressClockBkColor.isValid() ? S.ProgressClockBkColor : Pal.color(QPalette::Button);
    DrawProgressClocks(P, Inner, FPanel.ClockStage(), FPanel.ClockPercent(), false, Line, Face);
  }
}

// --- information area ------------------------------------------------------------

TPGInfoArea::TPGInfoArea(TPGFileDialogPanel& Panel, QWidget* Parent) : QWidget(Parent), FPanel(Panel) {
  setObjectName(QStringLiteral("PGInfoArea"));
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TPGInfoArea::paintEvent(QPaintEvent*) {
  const QStringList Lines = FPanel.ShownInfoLines();
  if (Lines.isEmpty()) return;
  QPainter P(this);
  P.setFont(FPanel.InfoFont());
  P.setPen(palette().color(QPalette::WindowText));
  const QFontMetrics M(FPanel.InfoFont());
  const int n = static_cast<int>(Lines.size()), h = height();
  for (int k = 0; k < n; ++k)
    P.drawText(0, k * h / n + M.ascent(), M.elidedText(Lines[k], Qt::ElideRight, width()));
}

// --- panel -------------------------------------------------------------------------

TPGFileDialogPanel::TPGFileDialogPanel(QFileDialog& Dialog, TSetup Setup)
    : QWidget(&Dialog),
      FDialog(Dialog),
      FSetup(std::move(Setup)),
      FPreviewThread(std::make_unique<TCreateOpenSaveDialogPaintPGThread>()) {
  setObjectName(QStringLiteral("PGFileDialogPanel"));
  const TDialogUnits Units(Dialog.font());
  FPreviewArea = new TPGPreviewArea(*this, this);
  FPreviewArea->setGeometry(Units.Rect(PreviewAreaUnits));
  FInfoArea = new TPGInfoArea(*this, this);
  FInfoArea->setGeometry(Units.Rect(InfoAreaUnits));
  setFixedSize(Units.X(PanelUnits.width()), Units.Y(PanelUnits.height()));
  FInfoFont = InfoFontFor(FInfoArea->height());
  FDisplayDepth = FSetup.Preview.DisplayDepth > 0 ? FSetup.Preview.DisplayDepth : ScreenDepth(&Dialog);

  // Beside the file list, from its top down along the name and type rows.
  if (auto* Grid = qobject_cast<QGridLayout*>(Dialog.layout()))
    Grid->addWidget(this, 1, Grid->columnCount(), std::max(1, Grid->rowCount() - 1), 1, Qt::AlignLeft | Qt::AlignTop);
  else if (Dialog.layout())
    Dialog.layout()->addWidget(this);

  FRestartTimer.setSingleShot(true);
  FRestartTimer.setInterval(RestartDelayMs);
  connect(&FRestartTimer, &QTimer::timeout, this, &TPGFileDialogPanel::StartPreview);
  connect(&Dialog, &QFileDialog::currentChanged, this, &TPGFileDialogPanel::SelectionChanged);
  connect(&Dialog, &QFileDialog::filterSelected, this, &TPGFileDialogPanel::FileTypeChanged);
  // The type list announces a new entry before the dialog acts on it: the file name is
  // still as typed then.
  auto* TypeList = Dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
  auto* Edit = Dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  if (TypeList && Edit) {
    connect(TypeList, &QComboBox::currentIndexChanged, this, [this, Edit] { FTypedName = Edit->text(); });
    connect(Edit, &QLineEdit::textEdited, this, [this] { FTypedName.reset(); });
  }
  Dialog.installEventFilter(this);
}

TPGFileDialogPanel::~TPGFileDialogPanel() {
  FRestartTimer.stop();
  StopPreviewThread();
}

QStringList TPGFileDialogPanel::ShownInfoLines() const {
  QStringList Lines;
  if (FSetup.Preview.ShowInfo && FInfoValid)
    for (const std::string& Line : InfoLines(FInfo)) Lines << QString::fromStdString(Line);
  return Lines;
}

std::string TPGFileDialogPanel::FilterExtension(int Index) const {
  if (Index < 1 || Index > static_cast<int>(FSetup.FilterExtensions.size())) return {};
  return FSetup.FilterExtensions[static_cast<std::size_t>(Index - 1)];
}

bool TPGFileDialogPanel::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == &FDialog) {
    if (Event->type() == QEvent::Show && !FPlaced) {
      FPlaced = true;
      PlaceOnScreen();
    } else if (Event->type() == QEvent::Hide) {
      // A closed dialog makes no more previews.
      FRestartTimer.stop();
      StopPreviewThread();
    }
  }
  return QWidget::eventFilter(Watched, Event);
}

// Centred across the screen, a third of the free height above it; a window larger than
// the screen keeps its top left corner on it.
void TPGFileDialogPanel::PlaceOnScreen() {
  const QScreen* Screen = FDialog.screen() ? FDialog.screen() : QGuiApplication::primaryScreen();
  if (!Screen) return;
  const QRect S = Screen->geometry();
  const QRect F = FDialog.frameGeometry();
  FDialog.move(S.x() + std::max(0, (S.width() - F.width()) / 2), S.y() + std::max(0, (S.height() - F.height()) / 3));
}

void TPGFileDialogPanel::SelectionChanged(const QString& Path) {
  FRestartTimer.stop();
  StopPreviewThread();
  FPreviewImage.reset();
  FInfoValid = false;
  FClockShown = false;
  FCurrentPath = Path;
  FPreviewArea->update();
  FInfoArea->update();
  FRestartTimer.start();
}

void TPGFileDialogPanel::StopPreviewThread() {
  FPreviewThread->Terminate();
  FPreviewThread->WaitFor();
}

QString TPGFileDialogPanel::PreviewPath() const {
  // Of several chosen files the first is shown.
  if (FSetup.AllowMultiSelect) {
    const QStringList Files = FDialog.selectedFiles();
    if (Files.size() > 1) return Files.first();
  }
  return FCurrentPath;
}

void TPGFileDialogPanel::StartPreview() {
  FRestartTimer.stop();
  StopPreviewThread();
  FPreviewImage.reset();
  FClockShown = false;
  FInfoValid = false;
  FInfoArea->update();
  FPreviewArea->update();
  const QString Path = PreviewPath();
  if (!Path.isEmpty()) {
    TPreviewJob Job;
    Job.FileName = Path.toStdString();
    Job.MaxSize = FPreviewArea->InnerDeviceSize();
    Job.StretchMode = FSetup.Preview.StretchMode;
    Job.Palette8BitSys24BitGraphic = FSetup.Preview.Palette8BitSys24BitGraphic;
    Job.Palette8BitSys8BitGraphic = FSetup.Preview.Palette8BitSys8BitGraphic;
    Job.DisplayDepth = FDisplayDepth;
    Job.ReducedDecode = FSetup.Preview.ReducedDecode;
    TCreateOpenSaveDialogPaintPGThread::TTarget Target;
    Target.Context = this;
    Target.OnReady = [this](std::unique_ptr<TPixelGraphic> Preview) { PaintReady(std::move(Preview)); };
    Target.OnProgress = [this](int Stage, int Percent) { PaintProgress(Stage, Percent); };
    FPreviewThread = std::make_unique<TCreateOpenSaveDialogPaintPGThread>(std::move(Job), std::move(Target));
    FPreviewThread->SetOnInfo([this](bool Valid, const TPGImageInfo& Info) { InfoArrived(Valid, Info); });
    FPreviewThread->Resume();
  }
  emit PreviewStarted();
}

void TPGFileDialogPanel::InfoArrived(bool Valid, const TPGImageInfo& Info) {
  FInfoValid = Valid;
  FInfo = Info;
  FInfoArea->update();
  emit InfoRead();
}

void TPGFileDialogPanel::PaintReady(std::unique_ptr<TPixelGraphic> Preview) {
  FPreviewImage = std::move(Preview);
  FClockShown = false;
  FPreviewArea->update();
  emit PreviewReady();
}

void TPGFileDialogPanel::PaintProgress(int Stage, int Percent) {
  if (!FSetup.Preview.ProgressClockVisible) return;
  FClockShown = true;
  FClockStage = Stage;
  FClockPercent = Percent;
  FPreviewArea->update();
}

void TPGFileDialogPanel::FileTypeChanged(const QString& NameFilter) {
  if (!FSetup.SaveDialog) return;
  const QString Extension = QString::fromStdString(FilterExtension(NameFilterIndex(FDialog.nameFilters(), NameFilter)));
  // Qt adds it to a name without extension before it checks for an existing file.
  FDialog.setDefaultSuffix(Extension);
  if (FSetup.AllowMultiSelect || Extension.isEmpty()) return;
  auto* Edit = FDialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  if (!Edit) return;
  // The dialog has changed a known extension of its own accord by now; the name as it
  // was typed decides.
  const QString Typed = FTypedName.value_or(Edit->text());
  FTypedName.reset();
  if (Typed.isEmpty()) return;
  const QString Folder = Clean(FDialog.directory().absolutePath());
  const QString Path = Clean(QDir(Folder).absoluteFilePath(QDir::fromNativeSeparators(Typed)));
  if (QFileInfo(Path).isDir()) {
    Edit->setText(Typed);
    return;
  }
  const QFileInfo Renamed(ReplaceExtension(Path, Extension));
  Edit->setText(Clean(Renamed.absolutePath()) == Folder ? Renamed.fileName() : QDir::toNativeSeparators(Renamed.filePath()));
}

// --- open dialog -------------------------------------------------------------------

TPGOpenDialog::TPGOpenDialog() : TPGOpenDialog(false) {}

TPGOpenDialog::TPGOpenDialog(bool SaveDialog) : FSave(SaveDialog) {
  if (FUseDefaultFilter) FFilter = SaveDialog ? BuildSaveFilter(WriterFormatList()) : BuildOpenFilter(ReaderFormatList());
}

std::string TPGOpenDialog::GetFilterExtension(int Index) const { return OpenFilterExtension(FormatList(), Index); }
int TPGOpenDialog::FilterFormatCount() const { return ShownFormatCount(FormatList()); }
std::string TPGOpenDialog::BuildDefaultFilter() const { return BuildOpenFilter(FormatList()); }
TFormatList TPGOpenDialog::FormatList() const { return ReaderFormatList(); }

void TPGOpenDialog::SetOptions(TOpenOptions Value) {
  if (!(Value & ofShareAware)) {
    PGWarningBox(QGuiApplication::applicationDisplayName().toStdString(),
                 "TPGOpenDialog.Options and TPGSaveDialog.Options must include ofShareAware!", TPGBoxButtons::OK);
    Value |= ofShareAware;
  }
  FOptions = Value;
}

bool TPGOpenDialog::Execute(QWidget* Parent) {
  std::unique_ptr<QFileDialog> Dialog = CreateDialog(Parent);
  const QPointer<QFileDialog> Alive(Dialog.get());
  const bool Accepted = Dialog->exec() == QDialog::Accepted;
  if (!Alive) {
    // Its parent went while it ran, and took it along.
    (void)Dialog.release();
    return false;
  }
  TakeResults(*Dialog, Accepted);
  return Accepted;
}

std::unique_ptr<QFileDialog> TPGOpenDialog::CreateDialog(QWidget* Parent) {
  if (FUseDefaultFilter) FFilter = BuildDefaultFilter();
  auto Dialog = std::make_unique<QFileDialog>(Parent);
  Dialog->setOption(QFileDialog::DontUseNativeDialog);
  // Before a folder is listed or a file selected.
  Dialog->setIconProvider(new TNameIconProvider(Dialog.get()));
  // The entries read as their descriptions; the patterns stay behind them.
  Dialog->setOption(QFileDialog::HideNameFilterDetails);
  Dialog->setOption(QFileDialog::DontResolveSymlinks, (FOptions & ofNoDereferenceLinks) != 0);
  if (FSave) {
    Dialog->setAcceptMode(QFileDialog::AcceptSave);
    Dialog->setFileMode(QFileDialog::AnyFile);
    Dialog->setOption(QFileDialog::DontConfirmOverwrite, !(FOptions & ofOverwritePrompt));
  } else {
    Dialog->setAcceptMode(QFileDialog::AcceptOpen);
    Dialog->setFileMode((FOptions & ofAllowMultiSelect) ? QFileDialog::ExistingFiles
                        : (FOptions & ofFileMustExist)  ? QFileDialog::ExistingFile
                                                        : QFileDialog::AnyFile);
  }
  if (!FTitle.empty()) Dialog->setWindowTitle(QString::fromStdString(FTitle));

  const QStringList NameFilters = NameFiltersOf(FFilter);
  if (!NameFilters.isEmpty()) Dialog->setNameFilters(NameFilters);
  if (!FInitialDir.empty()) Dialog->setDirectory(QString::fromStdString(FInitialDir));
  // A name with a folder opens that folder.
  if (!FFileName.empty()) Dialog->selectFile(QString::fromStdString(FFileName));
  // Before the panel watches the type list: this is no choice of the user's.
  const bool IndexValid = FFilterIndex >= 1 && FFilterIndex <= NameFilters.size();
  if (IndexValid) Dialog->selectNameFilter(NameFilters[FFilterIndex - 1]);
  if (FSave) Dialog->setDefaultSuffix(QString::fromStdString(IndexValid ? GetFilterExtension(FFilterIndex) : ""));

  TPGFileDialogPanel::TSetup Setup;
  Setup.Preview = FPreview;
  Setup.SaveDialog = FSave;
  Setup.AllowMultiSelect = (FOptions & ofAllowMultiSelect) != 0;
  for (int i = 1; i <= NameFilters.size(); ++i) Setup.FilterExtensions.push_back(GetFilterExtension(i));
  new TPGFileDialogPanel(*Dialog, std::move(Setup));  // owned by the dialog
  // The detail columns fit their contents once a folder is listed, so that sizes and
  // dates are not cut.
  auto* Tree = Dialog->findChild<QTreeView*>("treeView");
  auto* Model = Dialog->findChild<QFileSystemModel*>();
  if (Tree && Model)
    QObject::connect(Model, &QFileSystemModel::directoryLoaded, Tree,
                     [Tree] { Tree->header()->resizeSections(QHeaderView::ResizeToContents); });
  // Wider by the panel, so that the file list keeps its room, as far as the screen allows.
  QSize Size = Dialog->sizeHint().expandedTo(Dialog->size());
  if (const QScreen* Screen = Parent && Parent->screen() ? Parent->screen() : QGuiApplication::primaryScreen())
    Size = Size.boundedTo(Screen->availableGeometry().size() * 0.9);  // room for the frame
  Dialog->resize(Size);
  return Dialog;
}

void TPGOpenDialog::TakeResults(const QFileDialog& Dialog, bool Accepted) {
  if (!Accepted) return;
  std::vector<std::string> Files;
  for (const QString& File : Dialog.selectedFiles()) Files.push_back(QDir::toNativeSeparators(File).toStdString());
  SetFiles(std::move(Files));
  const int Index = NameFilterIndex(Dialog.nameFilters(), Dialog.selectedNameFilter());
  if (Index > 0) FFilterIndex = Index;
}

void TPGOpenDialog::SetFiles(std::vector<std::string> Files) {
  FFiles = std::move(Files);
  FFileName = FFiles.empty() ? std::string() : FFiles.front();
}

// --- save dialog -------------------------------------------------------------------

TPGSaveDialog::TPGSaveDialog() : TPGOpenDialog(true) {}

std::string TPGSaveDialog::GetFilterExtension(int Index) const { return SaveFilterExtension(FormatList(), Index); }
int TPGSaveDialog::FilterFormatCount() const { return ShownFormatCount(FormatList()); }
std::string TPGSaveDialog::BuildDefaultFilter() const { return BuildSaveFilter(FormatList()); }
TFormatList TPGSaveDialog::FormatList() const { return WriterFormatList(); }

std::unique_ptr<QFileDialog> TPGSaveDialog::CreateDialog(QWidget* Parent) {
  if (GetUseDefaultFilter()) {
    const std::string Extension = ExtractExtension(GetFileName());
    const int Index = Extension.empty() ? 0 : SaveFilterIndex(FormatList(), Extension);
    if (Index > 0) SetFilterIndex(Index);
  }
  return TPGOpenDialog::CreateDialog(Parent);
}

void TPGSaveDialog::TakeResults(const QFileDialog& Dialog, bool Accepted) {
  TPGOpenDialog::TakeResults(Dialog, Accepted);
  if (!Accepted || !GetUseDefaultFilter() || GetFileName().empty()) return;
  const std::string Extension = GetFilterExtension(GetFilterIndex());
  if (ExtractExtension(GetFileName()).empty() && !Extension.empty()) SetFiles({GetFileName() + "." + Extension});
}

}  // namespace pg
