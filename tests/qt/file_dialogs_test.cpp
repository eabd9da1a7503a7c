// The open and save dialogs: filter lists from the registry, the preview producer, the
// panel beside the file list (information, preview, restarts on every selection,
// placement, layout), the save dialog's extension, and the options warning.

#include <QtTest>
#include <QAbstractFileIconProvider>
#include <QComboBox>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QMimeDatabase>
#include <QScreen>
#include <QSizeGrip>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "pgraphic/formats/registry.h"
#include "pgraphic/formats/tiff_writer.h"
#include "pgraphic/lang_str.h"
#include "pgraphic/qt/file_dialog_filters.h"
#include "pgraphic/qt/file_dialogs.h"
#include "pgraphic/qt/preview_thread.h"
#include "pgraphic/warning.h"
#include "tests/qt/test_images.h"

using namespace pg;

namespace {

constexpr int ReadyTimeoutMs = 20000;  // a large file under the sanitizers

const char* const OpenFilter =
    "Image files|*.bmp; *.dib; *.gif; *.jif; *.jpeg; *.jpg; *.pbm; *.pcx; *.pgm; *.png; *.ppm; *.rle; *.tga; *.tif; *.tiff; "
    "*.webp|"
    "BMP - Bitmap|*.bmp|DIB - Bitmap|*.dib|GIF - Graphics Interchange Format|*.gif|JIF - JPEG (JFIF compliant)|*.jif|JPEG - JPEG (JFIF compliant)|*.jpeg|"
    "JPG - JPEG (JFIF compliant)|*.jpg|PBM - Portable Bitmap|*.pbm|PCX - Paintbrush|*.pcx|PGM - Portable Graymap|*.pgm|"
    "PNG - Portable Network Graphics|*.png|PPM - Portable Pixelmap|*.ppm|RLE - Bitmap|*.rle|"
    "TGA - Truevision Targa|*.tga|TIF - Tagged Image File Format|*.tif|TIFF - Tagged Image File Format|*.tiff|"
    "WEBP - WebP|*.webp|All files|*.*";
const char* const SaveFilter =
    "BMP - Bitmap|*.bmp|GIF - Graphics Interchange Format|*.gif|JPG - JPEG (JFIF compliant)|*.jpg|PBM - Portable Bitmap|*.pbm|PGM - Portable Graymap|*.pgm|"
    "PNG - Portable Network Graphics|*.png|PPM - Portable Pixelmap|*.ppm|TGA - Truevision Targa|*.tga|"
    "TIF - Tagged Image File Format|*.tif|WEBP - WebP|*.webp|";
constexpr int SavePng = 6;  // the PNG entry of the save filter

class TLanguageGuard {
public:
  explicit TLanguageGuard(std::uint8_t Language) { PGLanguage = Language; }
  ~TLanguageGuard() { PGLanguage = FSaved; }
  TLanguageGuard(const TLanguageGuard&) = delete;
  TLanguageGuard& operator=(const TLanguageGuard&) = delete;

private:
  std::uint8_t FSaved = PGLanguage.load();
};

// Records the warning boxes the library shows while it lives.
class TBoxRecorder {
public:
  TBoxRecorder() {
    SetPGWarningBoxHandler([this](const std::string&, const std::string& Text, TPGBoxButtons) {
      Texts.push_back(Text);
      return TPGBoxResult::OK;
    });
  }
  ~TBoxRecorder() { SetPGWarningBoxHandler(FSaved); }
  TBoxRecorder(const TBoxRecorder&) = delete;
  TBoxRecorder& operator=(const TBoxRecorder&) = delete;
  std::vector<std::string> Texts;

private:
  TPGWarningBoxHandler FSaved = GetPGWarningBoxHandler();
};

// One colour all over, so that where it is drawn can be told from a grab.
std::unique_ptr<TPixelGraphic> Plain(int Width, int Height, TRGB Color) {
  auto G = std::make_unique<TPixelGraphic>();
  G->SetFormat(Width, Height, 3);
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) G->SetPixel(x, y, static_cast<int>(Color));
  return G;
}

// A smooth true-colour picture, as photographs are at preview scale.
std::unique_ptr<TPixelGraphic> Smooth(int Width, int Height) {
  auto G = std::make_unique<TPixelGraphic>();
  G->SetFormat(Width, Height, 3);
  for (int y = 0; y < Height; ++y) {
    std::uint8_t* Row = G->GetScanLine(y);
    for (int x = 0; x < Width; ++x) {
      Row[3 * x] = static_cast<std::uint8_t>(x * 255 / Width);
      Row[3 * x + 1] = static_cast<std::uint8_t>(y * 255 / Height);
      Row[3 * x + 2] = static_cast<std::uint8_t>(128 + (x - y) % 64);
    }
  }
  return G;
}

QString Save(TPixelGraphic& G, const QTemporaryDir& Dir, const QString& Name) {
  const QString Path = Dir.filePath(Name);
  G.SaveToFile(Path.toStdString());
  return Path;
}

QFileSystemModel* ModelOf(QFileDialog& Dialog) { return Dialog.findChild<QFileSystemModel*>(); }

// Makes Path the current entry of the dialog's file list, as a click does (with Add, as a
// Ctrl+click that keeps the selection).
void SelectInList(QFileDialog& Dialog, const QString& Path, bool Add = false) {
  auto* View = Dialog.findChild<QListView*>(QStringLiteral("listView"));
  QVERIFY(View);
  QModelIndex Index;
  QTRY_VERIFY((Index = ModelOf(Dialog)->index(Path)).isValid());
  View->selectionModel()->setCurrentIndex(
      Index, (Add ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect) | QItemSelectionModel::Rows);
}

TPGFileDialogPanel* PanelOf(QFileDialog& Dialog) { return Dialog.findChild<TPGFileDialogPanel*>(); }

// Chooses save entry Index (from 1) in the type list with the keyboard, entry by entry
// as a user scrolling through the list would.
void ChooseType(QFileDialog& Dialog, int Index) {
  auto* Combo = Dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
  QVERIFY(Combo);
  // From the other end first, so that the first entry, too, is a change.
  QTest::keyClick(Combo, Qt::Key_End);
  QTest::keyClick(Combo, Qt::Key_Home);
  for (int i = 1; i < Index; ++i) QTest::keyClick(Combo, Qt::Key_Down);
  QCOMPARE(Combo->currentIndex(), Index - 1);
}

QRgb Pixel(const QImage& Image, QPoint P) { return Image.pixel(P) & 0xFFFFFFu; }

// Runs one production to its end; nullptr when nothing was handed over.
std::unique_ptr<TPixelGraphic> Produce(const TPreviewJob& Job, QList<QPoint>* Reports = nullptr,
                                       std::function<std::uint64_t()> Tick = nullptr) {
  QObject Context;
  std::unique_ptr<TPixelGraphic> Result;
  bool Arrived = false;
  TCreateOpenSaveDialogPaintPGThread::TTarget Target;
  Target.Context = &Context;
  Target.OnReady = [&](std::unique_ptr<TPixelGraphic> Preview) {
    Result = std::move(Preview);
    Arrived = true;
  };
  Target.OnProgress = [&](int Stage, int Percent) {
    if (Reports) Reports->append(QPoint(Stage, Percent));
  };
  TCreateOpenSaveDialogPaintPGThread Producer(Job, std::move(Target));
  if (Tick) Producer.SetTickSource(std::move(Tick));
  Producer.Resume();
  Producer.WaitFor();
  // Everything the worker posted is queued by now.
  QCoreApplication::processEvents();
  return Arrived ? std::move(Result) : nullptr;
}

}  // namespace

class FileDialogsTest : public QObject {
  Q_OBJECT

  QTemporaryDir FDir;
  QString FLarge, FSmall, FPalette, FJpeg, FTiff, FText;

private slots:
  void initTestCase() {
    QVERIFY(FDir.isValid());
    FLarge = Save(*Smooth(2000, 1000), FDir, QStringLiteral("large.bmp"));
    FSmall = Save(*Plain(20, 10, RGBColor(255, 0, 0)), FDir, QStringLiteral("small.png"));
    FPalette = Save(*kvtest::PatternImage(2, 300, 200), FDir, QStringLiteral("palette.bmp"));
    FJpeg = Save(*Smooth(1600, 1200), FDir, QStringLiteral("photo.jpg"));
    // Two images of different sizes in one file.
    FTiff = FDir.filePath(QStringLiteral("two.tif"));
    {
      TTIFFileFormatWriter Writer;
      TFileStream Stream(FTiff.toStdString(), TFileStream::TMode::Create);
      Writer.BeginMultiImage(Stream);
      Writer.WriteMultiImage(Stream, *Smooth(60, 40));
      Writer.WriteMultiImage(Stream, *Smooth(30, 80));
      Writer.EndMultiImage(Stream);
      Stream.Close();
    }
    FText = FDir.filePath(QStringLiteral("notes.png"));
    QFile Text(FText);
    QVERIFY(Text.open(QIODevice::WriteOnly));
    Text.write("not an image at all\n");
    QVERIFY(QDir(FDir.path()).mkdir(QStringLiteral("folder.png")));
    QCOMPARE(mkfifo(QFile::encodeName(FDir.filePath(QStringLiteral("pipe.png"))).constData(), 0600), 0);
  }

  // --- filter lists ----------------------------------------------------------------

  void filtersFromTheRegistry() {
    TPGOpenDialog Open;
    TPGSaveDialog Save;
    QCOMPARE(QString::fromStdString(Open.BuildDefaultFilter()), QString(OpenFilter));
    QCOMPARE(QString::fromStdString(Save.BuildDefaultFilter()), QString(SaveFilter));
    QCOMPARE(QString::fromStdString(Open.GetFilter()), QString(OpenFilter));
    QCOMPARE(QString::fromStdString(Save.GetFilter()), QString(SaveFilter));
    QCOMPARE(Open.FilterFormatCount(), 16);
    QCOMPARE(Save.FilterFormatCount(), 10);
  }

  void filterExtension_data() {
    QTest::addColumn<bool>("SaveDialog");
    QTest::addColumn<int>("Index");
    QTest::addColumn<QString>("Extension");
    QTest::newRow("open: combined entry") << false << 1 << "";
    QTest::newRow("open: first format") << false << 2 << "bmp";
    QTest::newRow("open: png") << false << 11 << "png";
    QTest::newRow("open: last format") << false << 17 << "webp";
    QTest::newRow("open: all files") << false << 18 << "";
    QTest::newRow("open: before the list") << false << 0 << "";
    QTest::newRow("save: first format") << true << 1 << "bmp";
    QTest::newRow("save: png") << true << SavePng << "png";
    QTest::newRow("save: last format") << true << 10 << "webp";
    QTest::newRow("save: after the list") << true << 11 << "";
  }

  void filterExtension() {
    QFETCH(bool, SaveDialog);
    QFETCH(int, Index);
    QFETCH(QString, Extension);
    const std::unique_ptr<TPGOpenDialog> D =
        SaveDialog ? std::unique_ptr<TPGOpenDialog>(new TPGSaveDialog) : std::make_unique<TPGOpenDialog>();
    QCOMPARE(QString::fromStdString(D->GetFilterExtension(Index)), Extension);
  }

  // Qt's entries stand in the same order, so that the numbers mean the same entries.
  void nameFiltersKeepTheOrder() {
    const QStringList Open = NameFiltersOf(OpenFilter);
    QCOMPARE(Open.size(), 18);
    QCOMPARE(Open.first(), QStringLiteral("Image files (*.bmp *.dib *.gif *.jif *.jpeg *.jpg *.pbm *.pcx *.pgm *.png *.ppm "
                                          "*.rle *.tga *.tif *.tiff *.webp)"));
    QCOMPARE(Open[1], QStringLiteral("BMP - Bitmap (*.bmp)"));
    QCOMPARE(Open[10], QStringLiteral("PNG - Portable Network Graphics (*.png)"));
    QCOMPARE(Open.last(), QStringLiteral("All files (*)"));
    QCOMPARE(NameFiltersOf(SaveFilter).size(), 10);

    TPGOpenDialog D;
    const std::unique_ptr<QFileDialog> Dialog = D.CreateDialog(nullptr);
    QCOMPARE(Dialog->nameFilters(), Open);
  }

  void germanTexts() {
    const TLanguageGuard German(1);
    TPGOpenDialog D;
    const QStringList Filters = NameFiltersOf(D.BuildDefaultFilter());
    QVERIFY2(Filters.first().startsWith(QStringLiteral("Grafikdateien (*.bmp ")), qPrintable(Filters.first()));
    QCOMPARE(Filters.last(), QStringLiteral("Alle Dateien (*)"));
    // A dialog object made in another language gets the texts at its next execution.
    PGLanguage = 0;
    TPGOpenDialog English;
    PGLanguage = 1;
    QCOMPARE(English.CreateDialog(nullptr)->nameFilters(), Filters);

    TPGImageInfo Info;
    Info.Width = 3;
    Info.Height = 2;
    Info.Colors = "256";
    Info.BitCount = 8;
    QCOMPARE(InfoLines(Info).back(), std::string("3x2x256 8 Bit"));
  }

  void infoLines_data() {
    QTest::addColumn<QString>("SubFormat");
    QTest::addColumn<QString>("Details");
    QTest::addColumn<int>("ImageCount");
    QTest::addColumn<QStringList>("Lines");
    QTest::newRow("everything") << "Windows, RGB" << "tRNS" << 1
                                << QStringList{"Bitmap", "Windows, RGB", "tRNS", "640x480x16.7M 24 bit"};
    QTest::newRow("empty lines are left out") << "" << "" << 1 << QStringList{"Bitmap", "640x480x16.7M 24 bit"};
    QTest::newRow("three images") << "I, Uncompr., RGB" << "" << 3
                                  << QStringList{"Bitmap", "I, Uncompr., RGB", "640x480x16.7M 24 bit, 3"};
  }

  void infoLines() {
    QFETCH(QString, SubFormat);
    QFETCH(QString, Details);
    QFETCH(int, ImageCount);
    QFETCH(QStringList, Lines);
    TPGImageInfo Info{"Bitmap", SubFormat.toStdString(), Details.toStdString(), 640, 480, "16.7M", 24, ImageCount};
    QStringList Got;
    for (const std::string& Line : InfoLines(Info)) Got << QString::fromStdString(Line);
    QCOMPARE(Got, Lines);
  }

  // --- the preview producer -----------------------------------------------------------

  void fitSize_data() {
    QTest::addColumn<QSize>("Image");
    QTest::addColumn<QSize>("Max");
    QTest::addColumn<QSize>("Fit");
    QTest::newRow("same aspect") << QSize(2000, 1000) << QSize(100, 50) << QSize(100, 50);
    QTest::newRow("tall") << QSize(1000, 2000) << QSize(100, 50) << QSize(25, 50);
    QTest::newRow("a little wider") << QSize(101, 50) << QSize(100, 50) << QSize(100, 49);
    QTest::newRow("a line") << QSize(10000, 1) << QSize(100, 50) << QSize(100, 1);
    QTest::newRow("a column") << QSize(1, 10000) << QSize(100, 50) << QSize(1, 50);
    QTest::newRow("smaller: own size") << QSize(20, 10) << QSize(100, 50) << QSize(20, 10);
    QTest::newRow("exactly the area") << QSize(100, 50) << QSize(100, 50) << QSize(100, 50);
    QTest::newRow("thirds") << QSize(300, 900) << QSize(100, 100) << QSize(33, 100);
    QTest::newRow("no area") << QSize(20, 10) << QSize(0, 50) << QSize();
  }

  void fitSize() {
    QFETCH(QSize, Image);
    QFETCH(QSize, Max);
    QFETCH(QSize, Fit);
    QCOMPARE(PreviewFitSize(Image, Max), Fit);
  }

  void previewProduct_data() {
    QTest::addColumn<QString>("File");
    QTest::addColumn<int>("Depth");
    QTest::addColumn<int>("Palette8");
    QTest::addColumn<QSize>("Size");
    QTest::addColumn<int>("BitCount");
    QTest::addColumn<int>("Ident");  // pSource: the file's own palette; pUnknown: an optimized one
    const int O = pOptimized252Sys16;
    QTest::newRow("fitted, true colour") << "large.bmp" << 24 << O << QSize(100, 50) << 24 << int(pTrueColor);
    QTest::newRow("fitted, 16-colour screen") << "large.bmp" << 4 << O << QSize(100, 50) << 4 << int(pSys16);
    QTest::newRow("fitted, 256-colour screen") << "large.bmp" << 8 << O << QSize(100, 50) << 8 << int(pUnknown);
    QTest::newRow("smaller, own size") << "small.png" << 24 << O << QSize(20, 10) << 24 << int(pTrueColor);
    QTest::newRow("palette file, its palette") << "palette.bmp" << 8 << int(pSource) << QSize(75, 50) << 8
                                               << int(pSource);
    QTest::newRow("palette file, fixed palette") << "palette.bmp" << 8 << int(pSpecial216) << QSize(75, 50) << 8
                                                 << int(pSpecial216);
  }

  void previewProduct() {
    QFETCH(QString, File);
    QFETCH(int, Depth);
    QFETCH(int, Palette8);
    QFETCH(QSize, Size);
    QFETCH(int, BitCount);
    QFETCH(int, Ident);
    TPreviewJob Job;
    Job.FileName = FDir.filePath(File).toStdString();
    Job.MaxSize = QSize(100, 50);
    Job.DisplayDepth = Depth;
    Job.Palette8BitSys8BitGraphic = TPaletteIdent(Palette8);
    const auto Preview = Produce(Job);
    QVERIFY(Preview);
    QCOMPARE(QSize(Preview->GetWidth(), Preview->GetHeight()), Size);
    QCOMPARE(Preview->GetBitCount(), BitCount);
    if (Ident == pSource) {
      TPixelGraphic Source;
      Source.LoadFromFile(Job.FileName);
      QCOMPARE(Preview->PaletteCount(), Source.PaletteCount());
      for (int i = 0; i < Source.PaletteCount(); ++i) QCOMPARE(Preview->GetPaletteEntry(i), Source.GetPaletteEntry(i));
    } else if (Ident == pUnknown) {
      QCOMPARE(Preview->PaletteCount(), 252);
    } else {
      QCOMPARE(Preview->PaletteIdent(), TPaletteIdent(Ident));
    }
  }

  // The reduced JPEG decode changes neither the preview's size nor, visibly, its pixels.
  void reducedDecodeLooksTheSame() {
    TPreviewJob Job;
    Job.FileName = FJpeg.toStdString();
    Job.MaxSize = QSize(150, 170);
    Job.ImageSize = QSize(1600, 1200);
    const auto Reduced = Produce(Job);
    Job.ReducedDecode = false;
    const auto Full = Produce(Job);
    QVERIFY(Reduced && Full);
    QCOMPARE(QSize(Reduced->GetWidth(), Reduced->GetHeight()), QSize(150, 112));
    QCOMPARE(QSize(Full->GetWidth(), Full->GetHeight()), QSize(150, 112));
    long Sum = 0;
    int Max = 0;
    for (int y = 0; y < 112; ++y) {
      const std::uint8_t* A = Reduced->GetScanLine(y);
      const std::uint8_t* B = Full->GetScanLine(y);
      for (int i = 0; i < 150 * 3; ++i) {
        const int d = std::abs(A[i] - B[i]);
        Sum += d;
        Max = std::max(Max, d);
      }
    }
    const double Mean = Sum / (150.0 * 112 * 3);
    QVERIFY2(Mean < 2.0 && Max < 24, qPrintable(QString("mean %1 max %2").arg(Mean).arg(Max)));
  }

  // With the clock standing still a report goes out only when the percentage enters
  // another sixteenth; stages follow each other.
  void progressReportsAreThrottled() {
    TPreviewJob Job;
    Job.FileName = FLarge.toStdString();
    Job.MaxSize = QSize(100, 50);
    QList<QPoint> Reports;
    QVERIFY(Produce(Job, &Reports, [] { return std::uint64_t{0}; }));
    QVERIFY(!Reports.isEmpty());
    for (qsizetype i = 1; i < Reports.size(); ++i) {
      QVERIFY(Reports[i].x() >= Reports[i - 1].x());
      QVERIFY2(Reports[i].y() / 16 != Reports[i - 1].y() / 16, qPrintable(QString::number(Reports[i].y())));
    }
    QCOMPARE(Reports.first().x(), 1);  // the reading
    QCOMPARE(Reports.last().x(), 2);   // the fit
  }

  void stoppedProducerHandsNothingOver() {
    TPreviewJob Job;
    Job.FileName = FLarge.toStdString();
    Job.MaxSize = QSize(100, 50);
    QObject Context;
    int Arrived = 0;
    {
      TCreateOpenSaveDialogPaintPGThread Producer(Job, {&Context, [&](std::unique_ptr<TPixelGraphic>) { ++Arrived; },
                                                        [&](int, int) { ++Arrived; }});
      Producer.Resume();
      Producer.Terminate();
      Producer.WaitFor();
    }
    QCoreApplication::processEvents();
    QCOMPARE(Arrived, 0);
    // The idle producer starts nothing and stops at once.
    TCreateOpenSaveDialogPaintPGThread Idle;
    Idle.Resume();
    Idle.Terminate();
    Idle.WaitFor();
  }

  // --- the file list ------------------------------------------------------------------

  // The list names files' types from their names alone: looking into each file would
  // hang on files that never answer a read.
  void typesFromTheNameAlone() {
    const QString Unnamed = FDir.filePath(QStringLiteral("png-without-extension"));
    QVERIFY(QFile::exists(Unnamed) || QFile::copy(FSmall, Unnamed));
    TPGOpenDialog D;
    const auto Dialog = D.CreateDialog(nullptr);
    const QAbstractFileIconProvider* Icons = Dialog->iconProvider();
    QVERIFY(Icons);
    const QMimeDatabase Types;
    QCOMPARE(Icons->type(QFileInfo(FSmall)), Types.mimeTypeForName(QStringLiteral("image/png")).comment());
    QCOMPARE(Icons->type(QFileInfo(Unnamed)),
             Types.mimeTypeForName(QStringLiteral("application/octet-stream")).comment());
    QVERIFY(!Icons->icon(QFileInfo(Unnamed)).isNull());
    QVERIFY(!Icons->icon(QFileInfo(FDir.filePath(QStringLiteral("folder.png")))).isNull());
  }

  // --- the panel ----------------------------------------------------------------------

  void previewAndInformation() {
    TPGOpenDialog D;
    D.SetInitialDir(FDir.path().toStdString());
    const auto Dialog = D.CreateDialog(nullptr);
    Dialog->show();
    TPGFileDialogPanel* Panel = PanelOf(*Dialog);
    QVERIFY(Panel);
    QSignalSpy Ready(Panel, &TPGFileDialogPanel::PreviewReady);
    SelectInList(*Dialog, FLarge);
    QVERIFY(Panel->RestartTimer().isActive());
    QTRY_COMPARE_WITH_TIMEOUT(Ready.size(), 1, ReadyTimeoutMs);
    QCOMPARE(Panel->ShownInfoLines(), (QStringList{"Bitmap", "Windows, RGB", "2000x1000x16.7M 24 bit"}));
    const TPixelGraphic* Preview = Panel->PreviewImage();
    QVERIFY(Preview);
    QCOMPARE(QSize(Preview->GetWidth(), Preview->GetHeight()),
             PreviewFitSize(QSize(2000, 1000), Panel->PreviewArea()->InnerDeviceSize()));
    QCOMPARE(Preview->GetBitCount(), Panel->DisplayDepth() > 8 ? 24 : Panel->DisplayDepth() == 8 ? 8 : 4);

    // Without ShowInfo the lines stay away, the preview does not.
    D.SetShowInfo(false);
    const auto Quiet = D.CreateDialog(nullptr);
    Quiet->show();
    QSignalSpy QuietReady(PanelOf(*Quiet), &TPGFileDialogPanel::PreviewReady);
    SelectInList(*Quiet, FLarge);
    QTRY_COMPARE_WITH_TIMEOUT(QuietReady.size(), 1, ReadyTimeoutMs);
    QVERIFY(PanelOf(*Quiet)->InfoValid());
    QVERIFY(PanelOf(*Quiet)->ShownInfoLines().isEmpty());
  }

  // An image smaller than the area is drawn at its size in the middle of the frame.
  void smallImageIsCentred() {
    TPGOpenDialog D;
    D.SetInitialDir(FDir.path().toStdString());
    D.SetDisplayDepth(24);
    const auto Dialog = D.CreateDialog(nullptr);
    Dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(Dialog.get()));
    TPGFileDialogPanel* Panel = PanelOf(*Dialog);
    QSignalSpy Ready(Panel, &TPGFileDialogPanel::PreviewReady);
    SelectInList(*Dialog, FSmall);
    QTRY_COMPARE_WITH_TIMEOUT(Ready.size(), 1, ReadyTimeoutMs);
    QWidget* Area = Panel->PreviewArea();
    const QImage Grab = Area->grab().toImage();
    QCOMPARE(Grab.size(), Area->size());
    const QRect Image((Area->width() - 20) / 2, (Area->height() - 10) / 2, 20, 10);
    const QRgb Red = 0xFF0000, Face = Area->palette().color(QPalette::Button).rgb() & 0xFFFFFFu;
    for (const QPoint& P : {Image.topLeft(), Image.topRight(), Image.bottomLeft(), Image.bottomRight(), Image.center()})
      QCOMPARE(Pixel(Grab, P), Red);
    for (const QPoint& P : {Image.topLeft() - QPoint(1, 1), Image.bottomRight() + QPoint(1, 1),
                            Image.topRight() + QPoint(1, 0), Image.bottomLeft() + QPoint(0, 1)})
      QCOMPARE(Pixel(Grab, P), Face);
    // The sunken frame: the darkest shade inside the top left edge, light at the bottom right.
    QCOMPARE(Pixel(Grab, QPoint(1, 1)), Area->palette().color(QPalette::Shadow).rgb() & 0xFFFFFFu);
    QCOMPARE(Pixel(Grab, QPoint(Area->width() - 1, Area->height() - 1)),
             Area->palette().color(QPalette::Light).rgb() & 0xFFFFFFu);
  }

  // Nothing is shown for a folder, a file of no known format, or a file whose reading
  // may never end: a pipe, a pseudo-file of /proc (reading kmsg waits for the next
  // kernel message). Neither the dialog's own listing of such a folder nor the preview
  // may block the window; the test ends only if nothing did.
  void nothingToShow_data() {
    QTest::addColumn<QString>("Name");  // in the test folder, or absolute
    QTest::addColumn<bool>("Listed");   // the file list shows it
    QTest::newRow("folder") << "folder.png" << true;
    QTest::newRow("unknown format") << "notes.png" << true;
    QTest::newRow("pipe") << "pipe.png" << false;
    QTest::newRow("/proc pseudo-file") << "/proc/kmsg" << true;
  }

  void nothingToShow() {
    QFETCH(QString, Name);
    QFETCH(bool, Listed);
    const QString Path = QDir(FDir.path()).absoluteFilePath(Name);
    if (!QFileInfo::exists(Path)) QSKIP("not on this system");
    TPGOpenDialog D;
    D.SetInitialDir(FDir.path().toStdString());
    D.SetFilterIndex(16);  // all files
    const auto Dialog = D.CreateDialog(nullptr);
    Dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(Dialog.get()));
    TPGFileDialogPanel* Panel = PanelOf(*Dialog);
    QSignalSpy Started(Panel, &TPGFileDialogPanel::PreviewStarted);
    QSignalSpy InfoRead(Panel, &TPGFileDialogPanel::InfoRead);
    QSignalSpy Ready(Panel, &TPGFileDialogPanel::PreviewReady);
    // What a previous selection showed goes at once.
    SelectInList(*Dialog, FSmall);
    QTRY_COMPARE_WITH_TIMEOUT(Ready.size(), 1, ReadyTimeoutMs);
    const QString Folder = QFileInfo(Path).absolutePath();
    if (Folder != QFileInfo(FSmall).absolutePath()) {
      // The whole folder listed, each entry described to the window.
      QSignalSpy Loaded(ModelOf(*Dialog), &QFileSystemModel::directoryLoaded);
      Dialog->setDirectory(Folder);
      QTRY_VERIFY_WITH_TIMEOUT(Loaded.contains(QVariantList{Folder}), ReadyTimeoutMs);
    }
    if (Listed) SelectInList(*Dialog, Path);
    else emit Dialog->currentChanged(Path);  // as the dialog reports a name typed in full
    QVERIFY(!Panel->PreviewImage());
    QVERIFY(Panel->ShownInfoLines().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(InfoRead.size(), 2, ReadyTimeoutMs);
    QCOMPARE(Started.size(), 2);
    QVERIFY(!Panel->InfoValid());
    QVERIFY(Panel->ShownInfoLines().isEmpty());
    QVERIFY(!Panel->PreviewImage());
    // Only the empty face inside the frame.
    const QImage Grab = Panel->PreviewArea()->grab().toImage();
    const QRgb Face = Panel->PreviewArea()->palette().color(QPalette::Button).rgb() & 0xFFFFFFu;
    for (int y = 2; y < Grab.height() - 2; ++y)
      for (int x = 2; x < Grab.width() - 2; ++x)
        if (Pixel(Grab, QPoint(x, y)) != Face) QFAIL(qPrintable(QString("drawn at %1,%2").arg(x).arg(y)));
  }

  // The first image of a file of several is previewed and described.
  void fileOfSeveralImages() {
    TPGOpenDialog D;
    D.SetInitialDir(FDir.path().toStdString());
    const auto Dialog = D.CreateDialog(nullptr);
    Dialog->show();
    TPGFileDialogPanel* Panel = PanelOf(*Dialog);
    QSignalSpy Ready(Panel, &TPGFileDialogPanel::PreviewReady);
    SelectInList(*Dialog, FTiff);
    QTRY_COMPARE_WITH_TIMEOUT(Ready.size(), 1, ReadyTimeoutMs);
    TPGImageInfo Info;
    QVERIFY(GetFileImageInfo(FTiff.toStdString(), 0, Info));
    QCOMPARE(Panel->ShownInfoLines().last(), QString::fromStdString(InfoLines(Info).back()));
    QVERIFY(Panel->ShownInfoLines().last().startsWith(QStringLiteral("60x40x")));
    QCOMPARE(QSize(Panel->PreviewImage()->GetWidth(), Panel->PreviewImage()->GetHeight()), QSize(60, 40));
  }

  // Of several chosen files the first is previewed.
  void multipleSelection() {
    TPGOpenDialog D;
    D.SetInitialDir(FDir.path().toStdString());
    D.SetOptions(D.GetOptions() | ofAllowMultiSelect);
    const auto Dialog = D.CreateDialog(nullptr);
    QCOMPARE(Dialog->fileMode(), QFileDialog::ExistingFiles);
    Dialog->show();
    TPGFileDialogPanel* Panel = PanelOf(*Dialog);
    QSignalSpy Ready(Panel, &TPGFileDialogPanel::PreviewReady);
    SelectInList(*Dialog, FSmall);
    SelectInList(*Dialog, FLarge, true);
    QCOMPARE(Dialog->selectedFiles().size(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(Ready.size(), 1, ReadyTimeoutMs);
    const QString First = Dialog->selectedFiles().first();
    TPGImageInfo Info;
    QVERIFY(GetFileImageInfo(First.toStdString(), 0, Info));
    QCOMPARE(Panel->ShownInfoLines().last(), QString::fromStdString(InfoLines(Info).back()));
  }

  // Every selection stops the production under way and waits for it; only the last
  // selection's preview arrives.
  void quickReselection() {
    TPGOpenDialog D;
    D.SetInitialDir(FDir.path().toStdString());
    const auto Dialog = D.CreateDialog(nullptr);
    Dialog->show();
    TPGFileDialogPanel* Panel = PanelOf(*Dialog);
    QSignalSpy Started(Panel, &TPGFileDialogPanel::PreviewStarted);
    QSignalSpy Ready(Panel, &TPGFileDialogPanel::PreviewReady);
    // Each production is cut off the moment it has begun, six times over.
    int Cuts = 0;
    const auto Cut = connect(Panel, &TPGFileDialogPanel::PreviewStarted, Panel, [&] {
      if (Cuts == 6) return;
      ++Cuts;
      SelectInList(*Dialog, Cuts % 2 ? FJpeg : FLarge);
      QVERIFY(!Panel->PreviewImage());
      QVERIFY(Panel->ShownInfoLines().isEmpty());
    });
    SelectInList(*Dialog, FLarge);
    QTRY_COMPARE_WITH_TIMEOUT(Ready.size(), 1, ReadyTimeoutMs);
    disconnect(Cut);
    QCOMPARE(Started.size(), 7);
    QCOMPARE(QSize(Panel->PreviewImage()->GetWidth(), Panel->PreviewImage()->GetHeight()),
             PreviewFitSize(QSize(2000, 1000), Panel->PreviewArea()->InnerDeviceSize()));

    // Selections faster than the restart delay start nothing at all.
    for (int i = 0; i < 20; ++i) SelectInList(*Dialog, i % 2 ? FJpeg : FLarge);
    SelectInList(*Dialog, FSmall);
    QTRY_COMPARE_WITH_TIMEOUT(Ready.size(), 2, ReadyTimeoutMs);
    QCOMPARE(Started.size(), 8);
    QCOMPARE(QSize(Panel->PreviewImage()->GetWidth(), Panel->PreviewImage()->GetHeight()), QSize(20, 10));
    // What the stopped productions posted before they stopped is queued by now, and dropped.
    QCoreApplication::processEvents();
    QCOMPARE(Ready.size(), 2);
  }

  // A dialog closed or destroyed while a preview is made stops it.
  void closingStopsTheProduction() {
    TPGOpenDialog D;
    D.SetInitialDir(FDir.path().toStdString());
    auto Dialog = D.CreateDialog(nullptr);
    Dialog->show();
    TPGFileDialogPanel* Panel = PanelOf(*Dialog);
    QSignalSpy Started(Panel, &TPGFileDialogPanel::PreviewStarted);
    SelectInList(*Dialog, FLarge);
    QTRY_COMPARE_WITH_TIMEOUT(Started.size(), 1, ReadyTimeoutMs);
    Dialog.reset();
    QCoreApplication::processEvents();
  }

  // First shown centred across the screen, a third of the free height above it.
  void placement() {
    TPGOpenDialog D;
    D.SetInitialDir(FDir.path().toStdString());
    const auto Dialog = D.CreateDialog(nullptr);
    Dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(Dialog.get()));
    const QRect S = Dialog->screen()->geometry(), F = Dialog->frameGeometry();
    // Made no larger than the screen.
    QVERIFY(S.width() >= F.width() && S.height() >= F.height());
    QCOMPARE(F.topLeft(), QPoint(S.x() + (S.width() - F.width()) / 2, S.y() + (S.height() - F.height()) / 3));
  }

  // The panel stands right of the dialog's own controls and overlaps none of them; the
  // information area lies under the preview area. With KORVALA_SCREENSHOT_DIR set, the
  // dialog is saved there with a preview shown, in English and German.
  void layout_data() {
    QTest::addColumn<int>("Language");
    QTest::newRow("English") << 0;
    QTest::newRow("German") << 1;
  }

  void layout() {
    QFETCH(int, Language);
    const TLanguageGuard Guard(static_cast<std::uint8_t>(Language));
    TPGOpenDialog D;
    D.SetInitialDir(FDir.path().toStdString());
    const auto Dialog = D.CreateDialog(nullptr);
    Dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(Dialog.get()));
    TPGFileDialogPanel* Panel = PanelOf(*Dialog);
    QSignalSpy Ready(Panel, &TPGFileDialogPanel::PreviewReady);
    SelectInList(*Dialog, FJpeg);
    QTRY_COMPARE_WITH_TIMEOUT(Ready.size(), 1, ReadyTimeoutMs);

    const QRect PanelRect = Panel->geometry();
    QVERIFY(Dialog->rect().contains(PanelRect));
    for (QWidget* W : Dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (W == Panel || !W->isVisible()) continue;
      QVERIFY2(!W->geometry().intersects(PanelRect), W->metaObject()->className());
      // The size grip sits in the corner.
      if (!qobject_cast<QSizeGrip*>(W)) QVERIFY2(W->geometry().left() < PanelRect.left(), W->metaObject()->className());
    }
    const QRect Preview = Panel->PreviewArea()->geometry(), Info = Panel->InfoArea()->geometry();
    QVERIFY(Panel->rect().contains(Preview) && Panel->rect().contains(Info));
    QVERIFY(Info.top() > Preview.bottom());
    // Four lines of the information font fit the information area.
    QVERIFY(QFontMetrics(Panel->InfoFont()).lineSpacing() * 4 <= Info.height());
    // The preview area keeps the proportions of its design (92 x 85 units, text 4 x 8).
    const double Ratio = double(Preview.width()) / Preview.height();
    const QFontMetricsF M(Dialog->font());
    const double CharWidth = M.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52;
    const double Designed = (92 * CharWidth / 4) / (85 * M.height() / 8);
    QVERIFY2(std::abs(Ratio / Designed - 1) < 0.15, qPrintable(QString::number(Ratio)));

    const QString Folder = qEnvironmentVariable("KORVALA_SCREENSHOT_DIR");
    if (!Folder.isEmpty())
      QVERIFY(Dialog->grab().save(QDir(Folder).filePath(QStringLiteral("file_dialog_%1.png").arg(Language ? "de" : "en"))));
  }

  // --- the save dialog -----------------------------------------------------------------

  void saveExtensionFollowsTheType_data() {
    QTest::addColumn<QString>("Typed");
    QTest::addColumn<int>("Type");
    QTest::addColumn<QString>("Shown");
    QTest::addColumn<QString>("Saved");  // relative to the folder; empty: not confirmed
    QTest::newRow("no extension") << "picture" << 1 << "picture.bmp" << "picture.bmp";
    QTest::newRow("other extension") << "picture.tif" << SavePng << "picture.png" << "picture.png";
    QTest::newRow("two dots") << "my.picture.tif" << 3 << "my.picture.jpg" << "my.picture.jpg";
    QTest::newRow("folder of its own") << "folder.png/picture" << 9 << "folder.png/picture.tif"
                                       << "folder.png/picture.tif";
    QTest::newRow("existing folder") << "folder.png" << 1 << "folder.png" << "";
  }

  void saveExtensionFollowsTheType() {
    QFETCH(QString, Typed);
    QFETCH(int, Type);
    QFETCH(QString, Shown);
    QFETCH(QString, Saved);
    TPGSaveDialog D;
    D.SetInitialDir(FDir.path().toStdString());
    const auto Dialog = D.CreateDialog(nullptr);
    Dialog->show();
    auto* Edit = Dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(Edit);
    Edit->setText(Typed);
    ChooseType(*Dialog, Type);
    const QString Expected = Shown.contains(u'/') ? QDir::toNativeSeparators(FDir.filePath(Shown)) : Shown;
    QCOMPARE(Edit->text(), Expected);
    if (Saved.isEmpty()) return;
    static_cast<QDialog&>(*Dialog).accept();  // as the Save button does
    QCOMPARE(Dialog->result(), int(QDialog::Accepted));
    D.TakeResults(*Dialog, true);
    QCOMPARE(QString::fromStdString(D.GetFileName()), QDir::toNativeSeparators(FDir.filePath(Saved)));
    QCOMPARE(D.GetFilterIndex(), Type);
  }

  // A name confirmed without extension gets the chosen type's.
  void confirmedNameGetsTheExtension() {
    TPGSaveDialog D;
    D.SetInitialDir(FDir.path().toStdString());
    D.SetFilterIndex(SavePng);
    const auto Dialog = D.CreateDialog(nullptr);
    Dialog->show();
    Dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("result"));
    static_cast<QDialog&>(*Dialog).accept();  // as the Save button does
    D.TakeResults(*Dialog, Dialog->result() == QDialog::Accepted);
    QCOMPARE(QString::fromStdString(D.GetFileName()), QDir::toNativeSeparators(FDir.filePath("result.png")));
    QCOMPARE(D.GetFiles().size(), std::size_t{1});
  }

  // Typing a path into a folder whose files may never answer a read (the completer
  // lists it as the user types) leaves the window working and shows nothing.
  void typedProcPathDoesNotBlock() {
    if (!QFileInfo(QStringLiteral("/proc")).isDir()) QSKIP("no /proc on this system");
    TPGSaveDialog D;
    D.SetInitialDir(FDir.path().toStdString());
    const auto Dialog = D.CreateDialog(nullptr);
    Dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(Dialog.get()));
    TPGFileDialogPanel* Panel = PanelOf(*Dialog);
    QSignalSpy Loaded(ModelOf(*Dialog), &QFileSystemModel::directoryLoaded);
    auto* Edit = Dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(Edit);
    QTest::keyClicks(Edit, QStringLiteral("/proc/x.png"));
    QCOMPARE(Edit->text(), QStringLiteral("/proc/x.png"));
    QTRY_VERIFY_WITH_TIMEOUT(Loaded.contains(QVariantList{QStringLiteral("/proc")}), ReadyTimeoutMs);
    // The typed name is no selection: the panel stays empty, and the window answers.
    QTest::keyClick(Edit, Qt::Key_Backspace);
    QCOMPARE(Edit->text(), QStringLiteral("/proc/x.pn"));
    QVERIFY(!Panel->PreviewImage());
    QVERIFY(!Panel->InfoValid());
  }

  void preselectedType_data() {
    QTest::addColumn<QString>("FileName");
    QTest::addColumn<int>("Index");
    QTest::newRow("upper-case PNG") << "photo.PNG" << SavePng;
    QTest::newRow("jpg") << "photo.jpg" << 3;
    QTest::newRow("not offered: tiff") << "photo.tiff" << 3;
    QTest::newRow("no extension") << "photo" << 3;
  }

  void preselectedType() {
    QFETCH(QString, FileName);
    QFETCH(int, Index);
    TPGSaveDialog D;
    D.SetFilterIndex(3);
    D.SetFileName(FDir.filePath(FileName).toStdString());
    const auto Dialog = D.CreateDialog(nullptr);
    QCOMPARE(D.GetFilterIndex(), Index);
    QCOMPARE(NameFilterIndex(Dialog->nameFilters(), Dialog->selectedNameFilter()), Index);
    QCOMPARE(Dialog->defaultSuffix(), QString::fromStdString(D.GetFilterExtension(Index)));
    QCOMPARE(QDir(Dialog->directory()).absolutePath(), QDir(FDir.path()).absolutePath());
  }

  // --- options and running ----------------------------------------------------------

  void shareAwareStays() {
    TBoxRecorder Boxes;
    TPGSaveDialog D;
    QCOMPARE(D.GetOptions(), TOpenOptions(ofHideReadOnly | ofShareAware));
    D.SetOptions(ofOverwritePrompt | ofShareAware);
    QVERIFY(Boxes.Texts.empty());
    D.SetOptions(ofOverwritePrompt);
    QCOMPARE(Boxes.Texts,
             std::vector<std::string>{"TPGOpenDialog.Options and TPGSaveDialog.Options must include ofShareAware!"});
    QCOMPARE(D.GetOptions(), TOpenOptions(ofOverwritePrompt | ofShareAware));
  }

  void executeReturnsTheChosenFile() {
    TPGOpenDialog D;
    D.SetInitialDir(FDir.path().toStdString());
    D.SetOptions(D.GetOptions() | ofFileMustExist);
    QTimer::singleShot(0, [this] {
      auto* Dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      QVERIFY(Dialog);
      SelectInList(*Dialog, FSmall);
      static_cast<QDialog*>(Dialog)->accept();
    });
    QVERIFY(D.Execute());
    QCOMPARE(QString::fromStdString(D.GetFileName()), QDir::toNativeSeparators(FSmall));
    QCOMPARE(D.GetFilterIndex(), 1);

    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    QVERIFY(!D.Execute());
    QCOMPARE(QString::fromStdString(D.GetFileName()), QDir::toNativeSeparators(FSmall));
  }
};

QTEST_MAIN(FileDialogsTest)
#include "file_dialogs_test.moc"
