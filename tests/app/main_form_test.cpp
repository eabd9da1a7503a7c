// The main window: the size coupling, the palette lists, the live job with its abort and
// memory warning, sizes refused before a run, failed loads that change nothing, the save
// flow with its advice, sources from paste and drops, and an end-to-end run whose saved
// file equals what korvala-cli writes for the same settings.
// With KORVALA_SCREENSHOT_DIR set, both pages are also saved as pictures in both
// languages.

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStatusBar>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <map>
#include <memory>

#include "app/gui/format_advice.h"
#include "app/gui/help_window.h"
#include "app/gui/main_form.h"
#include "app/shrink/palette_choices.h"
#include "pgraphic/formats/heif.h"
#include "pgraphic/lang_str.h"
#include "pgraphic/qt/clipboard.h"
#include "tests/settings_guard.h"

using namespace kv;

namespace {

// Saves a W x H image of the given depth (a palette of Colors entries for palette
// depths) as Name in Dir; returns its path.
QString MakeImage(const QTemporaryDir& Dir, const QString& Name, int W, int H, int BitCountNum = 3, int Colors = 0) {
  pg::TPixelGraphic G;
  G.SetFormat(W, H, BitCountNum);
  if (BitCountNum < 3) {
    G.SetPaletteCount(Colors);
    for (int i = 0; i < Colors; ++i) G.SetPaletteEntry(i, pg::RGBColor(i, 255 - i, (i * 7) & 255));
  }
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      G.SetPixel(x, y, BitCountNum < 3 ? (x + y) % std::max(Colors, 1) : pg::RGBColor(x & 255, y & 255, (x * y) & 255));
  const QString Path = Dir.filePath(Name);
  G.SaveToFile(Path.toStdString());
  return Path;
}

// The bytes of a viewer's picture, to compare before and after.
QByteArray PixelsOf(const pg::TPGImage& Viewer) {
  const pg::TPixelGraphic* G = Viewer.PixelGraphicNoWait();
  if (!G || G->GetEmpty()) return {};
  return QByteArray(reinterpret_cast<const char*>(G->GetBits()), G->ImageSize()) +
         QByteArray::number(G->GetWidth()) + 'x' + QByteArray::number(G->GetHeight());
}

// A file of the test corpus, Folder/Name; empty without a corpus.
QString CorpusFile(const char* Folder, const char* Name) {
  const QByteArray Dir = qgetenv("KORVALA_CORPUS");
  return Dir.isEmpty() ? QString() : QString::fromUtf8(Dir) + "/" + Folder + "/" + Name;
}

QString CorpusPhoto(const char* Name) { return CorpusFile("src", Name); }

}  // namespace

class MainFormTest : public QObject {
  Q_OBJECT

private slots:
  void init() {
    FGuard = std::make_unique<kvtest::TSettingsGuard>();
    FSettings = std::make_unique<TKVSettings>();
    FForm = std::make_unique<TKVMainForm>(*FSettings);
    FQuestions.clear();
    FForm->Ask().YesNo = [this](const QString& Text) {
      FQuestions << Text;
      return FAnswer;
    };
    FForm->Ask().Message = [this](const QString& Text) { FQuestions << Text; };
    FForm->Ask().Error = [this](const QString& Text) { FQuestions << "error: " + Text; };
    FForm->Ask().FileDialog = [this](pg::TPGOpenDialog& Dialog) {
      FDialogProposal = QString::fromStdString(Dialog.GetFileName());
      if (FDialogAnswer.isEmpty()) return false;
      Dialog.SetFileName(FDialogAnswer.toStdString());
      return true;
    };
    FAnswer = true;
    FDialogAnswer.clear();
    FForm->FormCreate("");
    FForm->show();
    QVERIFY(QTest::qWaitForWindowActive(FForm.get()));
  }

  void cleanup() {
    FForm.reset();
    FSettings.reset();
    FGuard.reset();
  }

  // 33.3 % of 640 x 480 keeping the aspect ratio; 100 pixels of 300; letters.
  void sizeCoupling() {
    Load(MakeImage(FDir, "a.bmp", 640, 480));
    Type("ResultWidthPercentEdit", "33.3");
    QCOMPARE(Text("ResultWidthPixelsEdit"), QString("213"));
    QCOMPARE(Text("ResultHeightPercentEdit"), QString("33.3"));
    QCOMPARE(Text("ResultHeightPixelsEdit"), QString("159"));

    Load(MakeImage(FDir, "b.bmp", 300, 200));
    Type("ResultWidthPixelsEdit", "100");
    QCOMPARE(Text("ResultWidthPercentEdit"), QString("33.34"));

    Type("ResultWidthPercentEdit", "abc");
    QCOMPARE(Text("ResultWidthPercentEdit"), QString("0"));
    QCOMPARE(Edit("ResultWidthPercentEdit")->selectedText(), QString("0"));
    QCOMPARE(Text("ResultWidthPixelsEdit"), QString("0"));
  }

  // The option shows only for a source one pixel more than twice the result.
  void interferenceOption_data() {
    QTest::addColumn<int>("W");
    QTest::addColumn<bool>("Shown");
    QTest::newRow("201 x 150 to 100 x 75") << 201 << true;
    QTest::newRow("200 x 150 to 100 x 75") << 200 << false;
  }
  void interferenceOption() {
    QFETCH(int, W);
    QFETCH(bool, Shown);
    Load(MakeImage(FDir, "i.bmp", W, 150));
    Check("ResultKeepAspectRatioCB", false);
    Type("ResultWidthPixelsEdit", "100");
    Type("ResultHeightPixelsEdit", "75");
    QCOMPARE(!FForm->findChild<QCheckBox*>("InterferenceCB")->isHidden(), Shown);
  }

  // The lists hold the source's and the individual palette's rows by their size class;
  // a choice in a list checks its depth; true colour hides dithering.
  void paletteLists() {
    Load(MakeImage(FDir, "true.bmp", 40, 30));
    for (const char* List : {"ResultPalette1BitComboBox", "ResultPalette4BitComboBox", "ResultPalette8BitComboBox"})
      QCOMPARE(Combo(List)->findText("Source"), -1);

    Load(MakeImage(FDir, "pal200.bmp", 40, 30, 2, 200));
    QVERIFY(Combo("ResultPalette8BitComboBox")->findText("Source") >= 0);
    QCOMPARE(Combo("ResultPalette4BitComboBox")->findText("Source"), -1);

    QComboBox* Four = Combo("ResultPalette4BitComboBox");
    Four->setFocus();
    Four->setCurrentIndex(Four->findText("Gray 16"));
    QVERIFY(Radio("Result4BitRB")->isChecked());
    QCOMPARE(int(FSettings->Selection), 5);
    QVERIFY(!FForm->findChild<QCheckBox*>("ResultDitheringCB")->isHidden());
    QVERIFY(!FForm->findChild<QCheckBox*>("ResultRGBWeightingCB")->isHidden());

    // An individual palette of 16 entries moves "Individual" to the 4-bit list, and a
    // chosen "Individual" row follows it.
    Combo("ResultPalette8BitComboBox")->setFocus();
    Combo("ResultPalette8BitComboBox")->setCurrentIndex(Combo("ResultPalette8BitComboBox")->findText("Individual"));
    QCOMPARE(int(FSettings->Selection), 17);
    FDialogAnswer = MakeImage(FDir, "pal16.bmp", 4, 4, 1, 16);
    FForm->PaletteOpenMainMenuItemClick();
    QVERIFY(Four->findText("Individual") >= 0);
    QCOMPARE(Combo("ResultPalette8BitComboBox")->findText("Individual"), -1);
    QCOMPARE(int(FSettings->Selection), 9);
    QVERIFY(Radio("Result4BitRB")->isChecked());

    Radio("Result24BitRB")->setFocus();
    Radio("Result24BitRB")->click();
    QCOMPARE(int(FSettings->Selection), TrueColorChoice);
    QVERIFY(FForm->findChild<QCheckBox*>("ResultDitheringCB")->isHidden());

    // A file without palette is refused.
    FDialogAnswer = MakeImage(FDir, "nopal.bmp", 4, 4);
    FForm->PaletteOpenMainMenuItemClick();
    QCOMPARE(FQuestions.last(), QString("No Palette!"));
  }

  void formatAdvice_data() {
    QTest::addColumn<QString>("Ext");
    QTest::addColumn<int>("Depth");
    QTest::addColumn<int>("Ident");
    QTest::addColumn<QString>("Starts");
    QTest::newRow("special 216 as jpg") << "jpg" << 2 << int(pg::pSpecial216) << "The JPG-format";
    QTest::newRow("special 216 as pgm") << "pgm" << 2 << int(pg::pSpecial216) << "The PGM-format";
    QTest::newRow("special 216 as bmp") << "bmp" << 2 << int(pg::pSpecial216) << "";
    QTest::newRow("gray 256 as jpeg") << "jpeg" << 2 << int(pg::pGray256) << "";
    QTest::newRow("true colour as jif") << "jif" << 3 << int(pg::pTrueColor) << "";
    QTest::newRow("true colour as ppm") << "ppm" << 3 << int(pg::pTrueColor) << "";
    QTest::newRow("gray 256 as ppm") << "ppm" << 2 << int(pg::pGray256) << "The PPM-format";
    QTest::newRow("black and white as pbm") << "pbm" << 0 << int(pg::pBlackWhite) << "";
    QTest::newRow("true colour as pbm") << "pbm" << 3 << int(pg::pTrueColor) << "The PBM-format";
    QTest::newRow("true colour as gif") << "gif" << 3 << int(pg::pTrueColor) << "The GIF-format";
    QTest::newRow("special 216 as gif") << "gif" << 2 << int(pg::pSpecial216) << "";
    QTest::newRow("black and white as gif") << "gif" << 0 << int(pg::pBlackWhite) << "";
    QTest::newRow("true colour as webp") << "webp" << 3 << int(pg::pTrueColor) << "";
    QTest::newRow("special 216 as avif") << "avif" << 2 << int(pg::pSpecial216) << "";
  }
  void formatAdvice() {
    QFETCH(QString, Ext);
    QFETCH(int, Depth);
    QFETCH(int, Ident);
    QFETCH(QString, Starts);
    const QString Advice = FormatAdvice(Ext, Depth, static_cast<pg::TPaletteIdent>(Ident));
    QCOMPARE(Advice.left(Starts.size()), Starts);
    QCOMPARE(Advice.isEmpty(), Starts.isEmpty());
  }

  // The job: waiting, then ready with the result; saving a special-216 result as JPEG
  // asks first and a No writes nothing, a BMP is written without a question.
  void jobAndSaveFlow() {
    FSettings->Selection = 14;
    Load(MakeImage(FDir, "src.bmp", 120, 80));
    QCOMPARE(FForm->StatusText(0), QString("WAITING"));
    QTRY_COMPARE_WITH_TIMEOUT(FForm->StatusText(0), QString("READY"), 20000);
    const pg::TPixelGraphic* Result = FForm->ResultPGImage()->PixelGraphicNoWait();
    QCOMPARE(Result->GetWidth(), 60);
    QCOMPARE(Result->PaletteIdent(), pg::pSpecial216);

    FAnswer = false;
    FDialogAnswer = FDir.filePath("out.jpg");
    FForm->ResultSaveToFileAsBitBtnClick();
    QVERIFY(FQuestions.last().startsWith("The JPG-format"));
    QVERIFY(!QFile::exists(FDialogAnswer));

    const int Asked = FQuestions.size();
    FDialogAnswer = FDir.filePath("out.bmp");
    FForm->ResultSaveToFileAsBitBtnClick();
    QCOMPARE(FQuestions.size(), Asked);
    pg::TPixelGraphic Saved;
    Saved.LoadFromFile(FDialogAnswer.toStdString());
    QCOMPARE(Saved.GetWidth(), 60);
    QCOMPARE(QString::fromStdString(FSettings->SaveDir), FDir.path());
  }

  // A true-colour result saved in the newer formats: GIF asks first and holds the result
  // in 256 colours at most, WebP and AVIF keep true colour without a question.
  void saveInNewerFormats_data() {
    QTest::addColumn<QString>("Ext");
    QTest::addColumn<bool>("Asked");
    QTest::addColumn<int>("BitCountNum");
    QTest::newRow("gif") << "gif" << true << 2;
    QTest::newRow("webp") << "webp" << false << 3;
    QTest::newRow("avif") << "avif" << false << 3;
    QTest::newRow("heic") << "heic" << false << 3;
  }
  void saveInNewerFormats() {
    QFETCH(QString, Ext);
    QFETCH(bool, Asked);
    QFETCH(int, BitCountNum);
    if ((Ext == "avif" && !pg::CanWriteAVIF()) || (Ext == "heic" && !pg::CanWriteHEIC()))
      QSKIP("this libheif has no encoder for the format");
    Load(MakeImage(FDir, "colours.bmp", 64, 48));
    QTRY_COMPARE_WITH_TIMEOUT(FForm->StatusText(0), QString("READY"), 20000);
    QCOMPARE(FForm->ResultPGImage()->PixelGraphicNoWait()->GetBitCountNum(), 3);

    FDialogAnswer = FDir.filePath("out." + Ext);
    FForm->ResultSaveToFileAsBitBtnClick();
    QCOMPARE(FQuestions.size(), Asked ? 1 : 0);
    if (Asked) QVERIFY2(FQuestions.first().startsWith("The GIF-format"), qPrintable(FQuestions.first()));
    pg::TPixelGraphic Saved;
    Saved.LoadFromFile(FDialogAnswer.toStdString());
    QCOMPARE(Saved.GetWidth(), 32);
    QCOMPARE(Saved.GetHeight(), 24);
    QCOMPARE(Saved.GetBitCountNum(), BitCountNum);
  }

  // A JPEG of ink colours loads as RGB; the source line says what the file held.
  void cmykJpegNamedInSourceInfo_data() {
    QTest::addColumn<QString>("File");
    QTest::addColumn<int>("Language");
    QTest::addColumn<QString>("Note");
    QTest::newRow("CMYK") << "cmyk_adobe_33x21.jpg" << 9 << ", CMYK JPEG";
    QTest::newRow("YCCK, German") << "ycck_adobe_67x45.jpg" << 7 << ", CMYK-JPEG";
    QTest::newRow("YCbCr") << "imagemagick_33x21.jpg" << 9 << "";
  }
  void cmykJpegNamedInSourceInfo() {
    QFETCH(QString, File);
    QFETCH(int, Language);
    QFETCH(QString, Note);
    const QString Path = CorpusFile("jpeg", File.toLatin1().constData());
    if (Path.isEmpty()) QSKIP("needs KORVALA_CORPUS");
    FSettings->Language = Language;
    FForm->SetCaptions();
    Load(Path);
    QCOMPARE(FQuestions, QStringList());
    const QString Info = FForm->findChild<QLabel*>("SourceColorLabel")->text();
    QVERIFY2(Info.startsWith(Language == 7 ? "Farbtiefe: 24 Bit," : "Colour depth: 24 bit,"), qPrintable(Info));
    QVERIFY2(Info.endsWith(Note) && Info.contains("CMYK") == !Note.isEmpty(), qPrintable(Info));
  }

  // A finished run keeps its percentages for the next start, but never a zero the
  // settings store would refuse.
  void percentagesKeptAfterARun() {
    Load(MakeImage(FDir, "p.bmp", 80, 60));
    Type("ResultWidthPercentEdit", "25,5");
    QTRY_COMPARE_WITH_TIMEOUT(FForm->StatusText(0), QString("READY"), 20000);
    QCOMPARE(double(FSettings->WidthPercent), 25.5);
    QCOMPARE(double(FSettings->HeightPercent), 25.5);
    Type("ResultWidthPercentEdit", "0");
    QTRY_VERIFY_WITH_TIMEOUT(!FForm->ThreadStartTimer().isActive() && !FForm->JobRunning(), 20000);
    QCOMPARE(double(FSettings->WidthPercent), 25.5);
  }

  // A change while the palette mapping runs stops it after its row, leaves the result
  // as it was and starts over 1.5 s later.
  void changeDuringTheMappingAborts() {
    FSettings->Selection = 14;
    Load(MakeImage(FDir, "big.bmp", 1600, 1200));
    Type("ResultWidthPercentEdit", "100");
    bool Changed = false, SawWaiting = false;
    QTimer Poke;
    connect(&Poke, &QTimer::timeout, this, [&] {
      if (!Changed && FForm->JobRunning() && FForm->StatusText(3) == "Map to palette") {
        Changed = true;
        FForm->findChild<QRadioButton*>("RectBorderRB")->setFocus();
        FForm->findChild<QRadioButton*>("RectBorderRB")->click();
        SawWaiting = FForm->StatusText(0) == "WAITING" && FForm->ThreadStartTimer().interval() == 1500;
      }
    });
    Poke.start(5);
    QTRY_VERIFY_WITH_TIMEOUT(Changed, 60000);
    QVERIFY(SawWaiting);
    QTRY_VERIFY_WITH_TIMEOUT(!FForm->JobRunning(), 60000);
    QCOMPARE(FForm->ResultPGImage()->PixelGraphicNoWait()->GetWidth(), 0);  // no result yet
    QTRY_COMPARE_WITH_TIMEOUT(FForm->StatusText(0), QString("READY"), 120000);
    QCOMPARE(FForm->ResultPGImage()->PixelGraphicNoWait()->GetWidth(), 1600);
  }

  // Declining the memory warning computes nothing; the amount is in whole megabytes.
  void memoryWarningDeclined() {
    FSettings->MemWarning = 1;
    FAnswer = false;
    Load(MakeImage(FDir, "m.bmp", 600, 600));
    QTRY_VERIFY_WITH_TIMEOUT(!FQuestions.isEmpty(), 10000);
    QVERIFY(FQuestions.last().startsWith("The estimated memory consumption for this calculation is 2 MB."));
    QCOMPARE(FForm->StatusText(0), QString("ABORTED"));
    QVERIFY(!FForm->ThreadStartTimer().isActive());
    QCOMPARE(FForm->ResultPGImage()->PixelGraphicNoWait()->GetWidth(), 0);
    QVERIFY(!Button("ResultSaveToFileAsBitBtn")->isEnabled());
  }

  // The question comes once per source and size: not again for a new colour format, again
  // for a new size. After a No the previous result stays and can be saved.
  void memoryQuestionOncePerSize() {
    FForm->JobRunner().SetDelay(10);
    FSettings->MemWarning = 1;
    Load(MakeImage(FDir, "q.bmp", 600, 600));
    QTRY_COMPARE_WITH_TIMEOUT(FForm->StatusText(0), QString("READY"), 20000);
    QCOMPARE(FQuestions.size(), 1);

    Radio("Result8BitRB")->setFocus();
    Radio("Result8BitRB")->click();
    QCOMPARE(FForm->StatusText(0), QString("WAITING"));
    QTRY_COMPARE_WITH_TIMEOUT(FForm->StatusText(0), QString("READY"), 20000);
    QCOMPARE(FQuestions.size(), 1);

    FAnswer = false;
    Type("ResultWidthPercentEdit", "60");
    QTRY_COMPARE_WITH_TIMEOUT(FForm->StatusText(0), QString("ABORTED"), 20000);
    QCOMPARE(FQuestions.size(), 2);
    QCOMPARE(FForm->StatusText(3), QString("The result shown is the previous one."));
    QCOMPARE(FForm->ResultPGImage()->PixelGraphicNoWait()->GetWidth(), 300);
    QVERIFY(Button("ResultSaveToFileAsBitBtn")->isEnabled());
    QVERIFY(Button("ResultSaveToClipboardBitBtn")->isEnabled());
    FDialogAnswer = FDir.filePath("previous.bmp");
    FForm->ResultSaveToFileAsBitBtnClick();
    pg::TPixelGraphic Saved;
    Saved.LoadFromFile(FDialogAnswer.toStdString());
    QCOMPARE(Saved.GetWidth(), 300);
  }

  // Sizes that cannot be made are refused as they are typed, in the status bar, and no
  // run starts; the result shown stays usable. The pixel edits hold what 999999 % gives.
  void sizesRefused_data() {
    QTest::addColumn<QString>("Percent");
    QTest::addColumn<QString>("WidthPixels");
    QTest::addColumn<QString>("Note");
    const QString Zero = "The result would be 0 × 0 pixels.";
    QTest::newRow("0 %") << "0" << "0" << Zero;
    QTest::newRow("0.1 % is less than a pixel") << "0.1" << "0" << Zero;
    QTest::newRow("999999 %") << "999999" << "5999994"
                              << "The result would need 67,056 GB; a picture can hold 2,048 MB.";
  }
  void sizesRefused() {
    QFETCH(QString, Percent);
    QFETCH(QString, WidthPixels);
    QFETCH(QString, Note);
    FForm->JobRunner().SetDelay(10);
    Load(MakeImage(FDir, "r.bmp", 600, 400));
    QTRY_COMPARE_WITH_TIMEOUT(FForm->StatusText(0), QString("READY"), 20000);
    Type("ResultWidthPercentEdit", Percent);
    QCOMPARE(Text("ResultWidthPixelsEdit"), WidthPixels);
    QCOMPARE(FForm->StatusText(3), Note);
    QCOMPARE(FForm->StatusText(0), QString());
    QVERIFY(!FForm->ThreadStartTimer().isActive() && !FForm->JobRunning());
    QVERIFY(FQuestions.isEmpty());
    QCOMPARE(FForm->ResultPGImage()->PixelGraphicNoWait()->GetWidth(), 300);
    QVERIFY(Button("ResultSaveToFileAsBitBtn")->isEnabled());
    // A size that can be made runs again.
    Type("ResultWidthPercentEdit", "25");
    QCOMPARE(FForm->StatusText(3), QString());
    QTRY_COMPARE_WITH_TIMEOUT(FForm->StatusText(0), QString("READY"), 20000);
    QCOMPARE(FForm->ResultPGImage()->PixelGraphicNoWait()->GetWidth(), 150);
  }

  // The limits: at least a pixel each way, one picture's pixels in what the library can
  // hold, the whole run in the machine's memory; amounts in whole MB, from 10 GB in GB.
  void sizeRefusalLimits_data() {
    QTest::addColumn<int>("RW");
    QTest::addColumn<int>("RH");
    QTest::addColumn<qint64>("Machine");
    QTest::addColumn<QString>("Refusal");
    constexpr qint64 GB = qint64{1} << 30;
    QTest::newRow("fits") << 1000 << 1000 << 8 * GB << "";
    QTest::newRow("no height") << 5 << 0 << 8 * GB << "The result would be 5 × 0 pixels.";
    QTest::newRow("just fits one picture") << 26754 << 26754 << 0LL << "";
    QTest::newRow("one picture too large") << 26755 << 26755 << 0LL
                                           << "The result would need 2,049 MB; a picture can hold 2,048 MB.";
    QTest::newRow("more than the machine has") << 20000 << 20000 << 2 * GB
                                               << "The result would need 2,289 MB; this computer has 2,048 MB.";
    QTest::newRow("in gigabytes") << 100000 << 100000 << 8 * GB
                                  << "The result would need 28 GB; a picture can hold 2,048 MB.";
  }
  void sizeRefusalLimits() {
    QFETCH(int, RW);
    QFETCH(int, RH);
    QFETCH(qint64, Machine);
    QFETCH(QString, Refusal);
    QCOMPARE(TKVShrinkJobRunner::SizeRefusal(1000, 1000, RW, RH, Machine), Refusal);
  }

  // A picture that cannot be read, opened or dropped, leaves the source, the result and
  // the window as they were, and the message names the file; so does a failed paste.
  void failedLoadKeepsEverything_data() {
    QTest::addColumn<QString>("Name");
    QTest::addColumn<QByteArray>("Content");
    QTest::addColumn<bool>("Drop");
    QByteArray Jpeg;
    {
      QTemporaryDir Dir;
      QFile File(MakeImage(Dir, "whole.jpg", 64, 48));
      QVERIFY(File.open(QIODevice::ReadOnly));
      Jpeg = File.readAll();
    }
    QTest::newRow("empty file, opened") << "empty.png" << QByteArray() << false;
    QTest::newRow("truncated JPEG, dropped") << "coffee.jpg" << Jpeg.left(Jpeg.size() / 2) << true;
    QTest::newRow("unsupported, opened") << "notes.xyz" << QByteArray("just some text") << false;
    QTest::newRow("paste of a broken block") << "" << QByteArray("BM broken") << false;
  }
  void failedLoadKeepsEverything() {
    QFETCH(QString, Name);
    QFETCH(QByteArray, Content);
    QFETCH(bool, Drop);
    FForm->JobRunner().SetDelay(10);
    const QString Good = MakeImage(FDir, "good.bmp", 90, 60);
    Load(Good);
    QTRY_COMPARE_WITH_TIMEOUT(FForm->StatusText(0), QString("READY"), 20000);
    const QByteArray Source = PixelsOf(*FForm->SourcePGImage()), Result = PixelsOf(*FForm->ResultPGImage());
    const QString Title = FForm->windowTitle(), Info = FForm->findChild<QLabel*>("SourceSizeLabel")->text();
    const std::string OpenDir = FSettings->OpenDir;

    QTemporaryDir Other;
    if (Name.isEmpty()) {
      auto* Data = new QMimeData;
      Data->setData(pg::DIBMimeType, Content);
      QGuiApplication::clipboard()->setMimeData(Data);
      FForm->SourceLoadFromClipboardBitBtnClick();
    } else {
      QFile Bad(Other.filePath(Name));
      QVERIFY(Bad.open(QIODevice::WriteOnly));
      Bad.write(Content);
      Bad.close();
      if (Drop) FForm->FilesDropped({Bad.fileName()});
      else FForm->LoadSource(Bad.fileName().toStdString());
    }
    QTRY_VERIFY(!FForm->Loading());
    QCOMPARE(FQuestions.size(), 1);
    const QString Prefix = "error: " + (Name.isEmpty() ? QString() : Name + ": ");
    QVERIFY2(FQuestions[0].startsWith(Prefix) && FQuestions[0].size() > Prefix.size(), qPrintable(FQuestions[0]));
    QCOMPARE(PixelsOf(*FForm->SourcePGImage()), Source);
    QCOMPARE(PixelsOf(*FForm->ResultPGImage()), Result);
    QCOMPARE(FForm->windowTitle(), "Korvala [" + Good + "]");
    QCOMPARE(FForm->findChild<QLabel*>("SourceSizeLabel")->text(), Info);
    QCOMPARE(FSettings->OpenDir, OpenDir);
    QCOMPARE(FForm->SourceFileName(), std::string("good.bmp"));
    QCOMPARE(FForm->StatusText(0), QString("READY"));
    QVERIFY(Button("ResultSaveToFileAsBitBtn")->isEnabled());
    QVERIFY(Edit("ResultWidthPercentEdit")->isEnabled());
  }

  // Without a picture nothing is waiting and every control that needs one is disabled.
  void nothingWithoutAPicture() {
    QCOMPARE(FForm->StatusText(0), QString());
    QCOMPARE(FForm->windowTitle(), QString("Korvala"));
    auto* Controls = FForm->findChild<QWidget*>("ResultControls");
    for (QWidget* W : Controls->findChildren<QWidget*>())
      if (qobject_cast<QAbstractButton*>(W) || qobject_cast<QComboBox*>(W) || qobject_cast<QLineEdit*>(W) ||
          qobject_cast<QSlider*>(W))
        QVERIFY2(!W->isEnabled(), qPrintable(W->objectName()));
    for (const char* Name : {"FileSaveAsMainMenuItem", "FilePrintSourceMainMenuItem", "FilePrintResultMainMenuItem",
                             "CopyMenuItem"})
      QVERIFY2(!FForm->findChild<QAction*>(Name)->isEnabled(), Name);
  }

  // The source's description in one number style, in both languages.
  void sourceInfo_data() {
    QTest::addColumn<int>("Language");
    QTest::addColumn<int>("BitCountNum");
    QTest::addColumn<QString>("Size");
    QTest::addColumn<QString>("Colours");
    QTest::newRow("true colour") << 9 << 3 << "Size: 1,500 × 1,000 pixels, 5 MB"
                                 << "Colour depth: 24 bit, 16.7 M colours";
    QTest::newRow("palette") << 9 << 2 << "Size: 1,500 × 1,000 pixels, 2 MB"
                             << "Colour depth: 8 bit, palette of 200 colours";
    QTest::newRow("Echtfarben") << 7 << 3 << "Größe: 1.500 × 1.000 Pixel, 5 MB"
                                << "Farbtiefe: 24 Bit, 16,7 Mio. Farben";
    QTest::newRow("Palette") << 7 << 2 << "Größe: 1.500 × 1.000 Pixel, 2 MB"
                             << "Farbtiefe: 8 Bit, Palette mit 200 Farben";
  }
  void sourceInfo() {
    QFETCH(int, Language);
    QFETCH(int, BitCountNum);
    QFETCH(QString, Size);
    QFETCH(QString, Colours);
    FSettings->Language = Language;
    FForm->SetCaptions();
    Load(MakeImage(FDir, "info.bmp", 1500, 1000, BitCountNum, 200));
    QCOMPARE(FForm->findChild<QLabel*>("SourceSizeLabel")->text(), Size);
    QCOMPARE(FForm->findChild<QLabel*>("SourceColorLabel")->text(), Colours);
    QCOMPARE(FForm->findChild<QLabel*>("ResultHeightPixelsLabel")->text(),
             FForm->findChild<QLabel*>("ResultWidthPixelsLabel")->text());
    FSettings->Language = 9;
    FForm->SetCaptions();
  }

  // A pasted source has no file name, so the save dialog proposes none; of three
  // dropped files the first is loaded.
  void pasteAndDrop() {
    FSettings->SaveSuggestSourceFileName = true;
    const QString A = MakeImage(FDir, "first.bmp", 30, 20), B = MakeImage(FDir, "second.bmp", 10, 10);
    Load(B);
    QCOMPARE(FForm->SourceFileName(), std::string("second.bmp"));

    pg::TPixelGraphic Copy;
    Copy.SetFormat(7, 5, 3);
    pg::CopyToClipboard(Copy);
    FForm->SourceLoadFromClipboardBitBtnClick();
    QTRY_VERIFY(!FForm->Loading());
    QCOMPARE(FForm->windowTitle(), QString("Korvala"));
    QVERIFY(FForm->SourceFileName().empty());
    QCOMPARE(FForm->SourcePGImage()->PixelGraphicNoWait()->GetWidth(), 7);
    QTRY_COMPARE_WITH_TIMEOUT(FForm->StatusText(0), QString("READY"), 20000);
    FDialogProposal = "unset";
    FForm->ResultSaveToFileAsBitBtnClick();
    QCOMPARE(FDialogProposal, QString());

    FForm->FilesDropped({A, B, FDir.filePath("x.bmp")});
    QTRY_VERIFY(!FForm->Loading());
    QCOMPARE(FForm->SourceFileName(), std::string("first.bmp"));
    QCOMPARE(FForm->windowTitle(), "Korvala [" + A + "]");
  }

  // A real photo through the window's controls and save flow gives the very file that
  // korvala-cli writes with the same settings.
  void endToEndEqualsTheCommandLine_data() {
    QTest::addColumn<bool>("Refine");
    QTest::newRow("specified palette") << false;
    QTest::newRow("refined palette") << true;
  }

  void endToEndEqualsTheCommandLine() {
    QFETCH(bool, Refine);
    const QString Photo = CorpusPhoto("chelsea.png");
    if (Photo.isEmpty()) QSKIP("needs KORVALA_CORPUS");
    FSettings->RefinePalette = Refine;
    Load(Photo);
    Type("ResultWidthPercentEdit", "40");
    Radio("ResultStretchModePreciseRB")->setFocus();
    Radio("ResultStretchModePreciseRB")->click();
    QSlider* Sharpen = FForm->findChild<QSlider*>("SharpenTrackBar");
    Sharpen->setFocus();
    Sharpen->setValue(30);
    Radio("RectBorderRB")->setFocus();
    Radio("RectBorderRB")->click();
    QComboBox* Eight = Combo("ResultPalette8BitComboBox");
    Eight->setFocus();
    Eight->setCurrentIndex(Eight->findText("Optimized"));
    QCOMPARE(int(FSettings->Selection), 18);
    QTRY_COMPARE_WITH_TIMEOUT(FForm->StatusText(0), QString("READY"), 60000);
    if (!Refine) SaveScreenshots("result");

    FDialogAnswer = FDir.filePath("window.png");
    FForm->ResultSaveToFileAsBitBtnClick();
    const QString CliOut = FDir.filePath("cli.png");
    QProcess Cli;
    Cli.start(KORVALA_CLI_BINARY, {"shrink", Photo, "-o", CliOut, "-q", "--width", "40%", "--precision", "precise",
                                   "--sharpen", "30", "--border", "rect", "--colors", "18", "--refine-palette",
                                   Refine ? "on" : "off"});
    QVERIFY(Cli.waitForFinished(120000));
    QCOMPARE(Cli.exitCode(), 0);
    QFile Window(FDialogAnswer), Line(CliOut);
    QVERIFY(Window.open(QIODevice::ReadOnly) && Line.open(QIODevice::ReadOnly));
    const QByteArray WindowBytes = Window.readAll();
    QVERIFY(!WindowBytes.isEmpty());
    QVERIFY(WindowBytes == Line.readAll());
  }

  // Switching the language retranslates the open window: captions, status, the palette
  // lists (same choice, names from the table), the advice, the library's messages and
  // the number format of the percentages.
  void captionsFollowTheLanguage() {
    Load(MakeImage(FDir, "g.bmp", 300, 200, 2, 200));
    Type("ResultWidthPixelsEdit", "100");
    QComboBox* Eight = Combo("ResultPalette8BitComboBox");
    Eight->setFocus();
    Eight->setCurrentIndex(Eight->findText("Gray 256"));
    FSettings->Language = 7;
    FForm->SetCaptions();
    QTRY_COMPARE(FForm->findChild<QTabWidget*>("PageControl")->tabText(1), QString("Ergebnis"));
    QCOMPARE(Radio("ResultStretchModePreciseRB")->text(), QString("&genau"));
    QCOMPARE(FForm->findChild<QAction*>("PasteMenuItem")->text(), QString("Als Quelle &Einfügen"));
    QCOMPARE(FForm->findChild<QLabel*>("SourceSizeLabel")->text(), QString("Größe: 300 × 200 Pixel, 1 MB"));
    QCOMPARE(Eight->currentText(), QString("Grau 256"));
    QCOMPARE(int(FSettings->Selection), 12);
    for (QComboBox* List : FForm->findChildren<QComboBox*>())
      for (int i = 0; i < List->count(); ++i)
        QCOMPARE(List->itemText(i), QString::fromUtf8(PaletteChoices[List->itemData(i).toInt()].GermanName));
    QVERIFY(FormatAdvice("jpg", 2, pg::pSpecial216).startsWith("Das JPG-Format"));
    QCOMPARE(int(pg::PGLanguage.load()), 1);
    Load(MakeImage(FDir, "g2.bmp", 600, 400));
    QCOMPARE(FForm->StatusText(0), QString("WARTE"));
    Type("ResultWidthPixelsEdit", "100");
    QCOMPARE(Text("ResultWidthPercentEdit"), QString("16,67"));
    Type("ResultWidthPercentEdit", "12.5");
    QCOMPARE(Text("ResultWidthPixelsEdit"), QString("75"));
    Type("ResultWidthPercentEdit", "12,5");
    QCOMPARE(Text("ResultHeightPixelsEdit"), QString("50"));
    SaveScreenshots("german");

    FSettings->Language = 9;
    FForm->SetCaptions();
    QTRY_COMPARE(Radio("ResultStretchModePreciseRB")->text(), QString("&precise"));
    QCOMPARE(FForm->StatusText(0), QString("WAITING"));
    QCOMPARE(Eight->currentText(), QString("Gray 256"));
  }

  // The Tab key visits the controls in the order they are laid out.
  void tabOrder() {
    QStringList Names;
    for (QWidget* W = FForm->nextInFocusChain(); W != FForm.get(); W = W->nextInFocusChain())
      if ((W->focusPolicy() & Qt::TabFocus) && !W->objectName().isEmpty()) Names << W->objectName();
    const QStringList Expected = {
        "PageControl", "qt_tabwidget_tabbar", "ScrollLeftButton", "ScrollRightButton", "SourcePGImage",
        "SourceOpenBitBtn", "SourceLoadFromClipboardBitBtn", "ResultPGImage", "Result1BitRB",
        "ResultPalette1BitComboBox", "Result4BitRB", "ResultPalette4BitComboBox", "Result8BitRB",
        "ResultPalette8BitComboBox", "Result24BitRB", "ResultRGBWeightingCB", "ResultDitheringCB",
        "ResultWidthPercentEdit", "ResultWidthPixelsEdit", "ResultHeightPercentEdit", "ResultHeightPixelsEdit",
        "ResultKeepAspectRatioCB", "ResultStretchModePreciseRB", "ResultStretchModeFastRB", "SharpenTrackBar",
        "NoBorderRB", "RectBorderRB", "OvalBorderRB", "InterferenceCB", "ResultSaveToFileAsBitBtn",
        "ResultSaveToClipboardBitBtn"};
    QCOMPARE(Names, Expected);
  }

  // At the window's minimum size, in either language, with and without a picture, no two
  // controls overlap, none reaches outside its panel and no caption is cut; the palette
  // lists are wide enough for their longest name even while empty.
  void minimumSizeKeepsEveryCaption_data() {
    QTest::addColumn<int>("Language");
    QTest::addColumn<bool>("Picture");
    QTest::newRow("english without picture") << 9 << false;
    QTest::newRow("german without picture") << 7 << false;
    QTest::newRow("english with every option shown") << 9 << true;
    QTest::newRow("german with every option shown") << 7 << true;
  }
  void minimumSizeKeepsEveryCaption() {
    QFETCH(int, Language);
    QFETCH(bool, Picture);
    FSettings->Language = Language;
    FForm->SetCaptions();
    if (Picture) {
      // Gray 16 shows the weighting and dithering options; 201 pixels halved, the
      // interference option.
      FSettings->Selection = 5;
      Load(MakeImage(FDir, "o.bmp", 201, 150));
      QVERIFY(!FForm->findChild<QCheckBox*>("InterferenceCB")->isHidden());
    }
    auto* Pages = FForm->findChild<QTabWidget*>("PageControl");
    for (int Page = 0; Page < 2; ++Page) {
      Pages->setCurrentIndex(Page);
      // The window's least size follows its contents once their layouts have settled.
      const auto AtLeast = [&] {
        FForm->resize(FForm->minimumSize());
        return Unreadable(Pages->currentWidget()) + Unreadable(FForm->statusBar());
      };
      QTRY_COMPARE(AtLeast(), QString());
    }
    QString Longest;
    for (const TPaletteChoice& Choice : PaletteChoices) {
      const QString Name = QString::fromUtf8(Language == 7 ? Choice.GermanName : Choice.EnglishName);
      if (Choice.Depth < 3 && Name.size() > Longest.size()) Longest = Name;
    }
    for (QComboBox* List : FForm->findChildren<QComboBox*>()) {
      QStyleOptionComboBox Option;
      Option.initFrom(List);
      const QRect Field = List->style()->subControlRect(QStyle::CC_ComboBox, &Option, QStyle::SC_ComboBoxEditField, List);
      QVERIFY2(Field.width() >= List->fontMetrics().horizontalAdvance(Longest), qPrintable(List->objectName()));
    }
  }

  // The usual keys trigger their menu commands, wherever the focus is on the window.
  void shortcutsTriggerTheirCommands_data() {
    QTest::addColumn<int>("Key");
    QTest::addColumn<int>("Modifiers");
    QTest::addColumn<QString>("Command");
    const int Ctrl = Qt::ControlModifier;
    QTest::newRow("ctrl+o") << int(Qt::Key_O) << Ctrl << "FileOpenMainMenuItem";
    QTest::newRow("ctrl+s") << int(Qt::Key_S) << Ctrl << "FileSaveAsMainMenuItem";
    QTest::newRow("ctrl+p") << int(Qt::Key_P) << Ctrl << "FilePrintResultMainMenuItem";
    QTest::newRow("ctrl+q") << int(Qt::Key_Q) << Ctrl << "EndMainMenuItem";
    QTest::newRow("ctrl+c") << int(Qt::Key_C) << Ctrl << "CopyMenuItem";
    QTest::newRow("ctrl+v") << int(Qt::Key_V) << Ctrl << "PasteMenuItem";
    QTest::newRow("f1") << int(Qt::Key_F1) << 0 << "HilfeInhaltMenuItem";
    QTest::newRow("ctrl+0") << int(Qt::Key_0) << Ctrl << "ZoomToFitMenuItem";
    QTest::newRow("ctrl+1") << int(Qt::Key_1) << Ctrl << "ZoomActualPixelsMenuItem";
    QTest::newRow("ctrl++") << int(Qt::Key_Plus) << Ctrl << "ZoomInMenuItem";
    QTest::newRow("ctrl+=") << int(Qt::Key_Equal) << Ctrl << "ZoomInMenuItem";
    QTest::newRow("ctrl+-") << int(Qt::Key_Minus) << Ctrl << "ZoomOutMenuItem";
    QTest::newRow("ctrl+tab") << int(Qt::Key_Tab) << Ctrl << "NextPageMenuItem";
    QTest::newRow("ctrl+shift+tab") << int(Qt::Key_Tab) << int(Ctrl | Qt::ShiftModifier) << "PreviousPageMenuItem";
    QTest::newRow("ctrl+shift+backtab") << int(Qt::Key_Backtab) << int(Ctrl | Qt::ShiftModifier) << "PreviousPageMenuItem";
  }
  void shortcutsTriggerTheirCommands() {
    QFETCH(int, Key);
    QFETCH(int, Modifiers);
    QFETCH(QString, Command);
    auto* Action = FForm->findChild<QAction*>(Command);
    QVERIFY(Action);
    // Only the trigger counts here: the commands' dialogs stay shut.
    Action->disconnect(FForm.get());
    Action->setEnabled(true);
    QSignalSpy Triggered(Action, &QAction::triggered);
    for (const char* Focus : {"SourcePGImage", "PageControl"}) {
      FForm->findChild<QWidget*>(Focus)->setFocus();
      QTest::keyClick(FForm.get(), Qt::Key(Key), Qt::KeyboardModifiers(Modifiers));
    }
    QCOMPARE(Triggered.count(), 2);
    QVERIFY(!Action->shortcut().isEmpty());
  }

  // Help > Contents and F1 open the program's help window at the page of its language,
  // or say that there are no pages.
  void helpContents() {
    FSettings->Language = 7;
    FForm->SetCaptions();
    QTest::keyClick(FForm.get(), Qt::Key_F1);
    auto* Help = FForm->findChild<TKVHelpWindow*>();
    if (HelpFilePath(true).isEmpty()) {
      QVERIFY(!Help);
      QCOMPARE(FQuestions, QStringList{"Die Hilfe ist nicht installiert."});
    } else {
      QVERIFY(Help && Help->isVisible() && Help->German());
      QVERIFY(FQuestions.isEmpty());
    }
  }

  // In a text field the copy key copies its selected text, and the result when nothing
  // is selected; the paste key always pastes text there, never a new source.
  void clipboardKeysInATextField_data() {
    QTest::addColumn<bool>("Selected");
    QTest::newRow("selected text") << true;
    QTest::newRow("nothing selected") << false;
  }
  void clipboardKeysInATextField() {
    QFETCH(bool, Selected);
    Load(MakeImage(FDir, "c.bmp", 40, 30));
    QTRY_COMPARE_WITH_TIMEOUT(FForm->StatusText(0), QString("READY"), 20000);
    QLineEdit* Percent = Edit("ResultWidthPercentEdit");
    FForm->findChild<QTabWidget*>("PageControl")->setCurrentIndex(1);
    Percent->setFocus();
    QGuiApplication::clipboard()->setText("unchanged");
    if (Selected) Percent->selectAll(); else Percent->deselect();
    QTest::keyClick(Percent, Qt::Key_C, Qt::ControlModifier);
    const QMimeData* Data = QGuiApplication::clipboard()->mimeData();
    QCOMPARE(Data->text(), Selected ? QString("50") : QString());
    QCOMPARE(pg::ClipboardHasImage(), !Selected);

    // With a picture on the clipboard, the paste key in the field leaves the source alone.
    if (!Selected) {
      QTest::keyClick(Percent, Qt::Key_V, Qt::ControlModifier);
      QVERIFY(!FForm->Loading());
      QCOMPARE(FForm->SourceFileName(), std::string("c.bmp"));
      FForm->SourcePGImage()->setFocus();
      QTest::keyClick(FForm.get(), Qt::Key_V, Qt::ControlModifier);
      QVERIFY(FForm->Loading() || FForm->SourceFileName().empty());
      QTRY_VERIFY(!FForm->Loading());
      QCOMPARE(FForm->SourcePGImage()->PixelGraphicNoWait()->GetWidth(), 20);
    }
  }

  // Size, place and the maximised state outlive the window through the settings; what
  // cannot be restored gives the usual size.
  void windowGeometryIsKept_data() {
    QTest::addColumn<bool>("Maximised");
    QTest::newRow("normal") << false;
    QTest::newRow("maximised") << true;
  }
  void windowGeometryIsKept() {
    QFETCH(bool, Maximised);
    const QRect Normal(QPoint(30, 20), FForm->minimumSize() + QSize(40, 30));
    FForm->setGeometry(Normal);
    QTRY_COMPARE(FForm->geometry(), Normal);
    if (Maximised) {
      FForm->showMaximized();
      QTRY_VERIFY(FForm->isMaximized());
    }
    QVERIFY(FForm->close());
    QVERIFY(!FSettings->WindowGeometry.isEmpty());

    TKVMainForm Again(*FSettings);
    Again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Again));
    QCOMPARE(Again.isMaximized(), Maximised);
    if (!Maximised) QCOMPARE(Again.geometry(), Normal);
    QCOMPARE(Again.normalGeometry().size(), Normal.size());

    FSettings->WindowGeometry = "not a geometry";
    TKVMainForm Fresh(*FSettings);
    QCOMPARE(Fresh.size(), QSize(600, 475).expandedTo(Fresh.minimumSizeHint()));
    QVERIFY(!Fresh.isMaximized());
  }

  // The zoom commands act on the page on view, and the status bar tells the zoom in the
  // language's number format.
  void zoomCommands_data() {
    QTest::addColumn<int>("Language");
    QTest::addColumn<QString>("Keys");
    QTest::addColumn<QString>("Shown");
    QTest::newRow("as loaded") << 9 << "" << "100 %";
    QTest::newRow("in") << 9 << "+" << "125 %";
    QTest::newRow("in, then 100 %") << 9 << "+1" << "100 %";
    QTest::newRow("out twice") << 9 << "--" << "64 %";
    QTest::newRow("out eleven times") << 9 << "-----------" << "8.6 %";
    QTest::newRow("german, out eleven times") << 7 << "-----------" << "8,6 %";
    QTest::newRow("fit") << 9 << "0" << "Fit (";
    QTest::newRow("german, fit") << 7 << "0" << "Eingepasst (";
  }
  void zoomCommands() {
    QFETCH(int, Language);
    QFETCH(QString, Keys);
    QFETCH(QString, Shown);
    FSettings->Language = Language;
    FForm->SetCaptions();
    QCOMPARE(FForm->ZoomText(), QString());
    Load(MakeImage(FDir, "z.bmp", 800, 600));
    QCOMPARE(FForm->ZoomText(), QString("100 %"));
    const std::map<QChar, Qt::Key> KeyOf = {{'+', Qt::Key_Plus}, {'-', Qt::Key_Minus}, {'0', Qt::Key_0}, {'1', Qt::Key_1}};
    for (QChar K : Keys) QTest::keyClick(FForm.get(), KeyOf.at(K), Qt::ControlModifier);
    QVERIFY2(FForm->ZoomText().startsWith(Shown), qPrintable(FForm->ZoomText()));
    if (Shown.endsWith('(')) {
      QCOMPARE(FForm->SourcePGImage()->GetStretch(), pg::sAlwaysKAR);
      QVERIFY(FForm->SourcePGImage()->EffectiveScale() < 1);
    }
    // The other page's viewer kept its own zoom; a new picture returns to 100 %.
    FForm->findChild<QTabWidget*>("PageControl")->setCurrentIndex(1);
    QVERIFY(FForm->ZoomText().isEmpty() || FForm->ZoomText() == "100 %");
    FForm->findChild<QTabWidget*>("PageControl")->setCurrentIndex(0);
    QVERIFY(FForm->ZoomText().startsWith(Shown));
    Load(MakeImage(FDir, "z2.bmp", 80, 60));
    QCOMPARE(FForm->ZoomText(), QString("100 %"));
  }

  // The View menu sits after Edit; its key letter is no other caption's, in either
  // language; the viewers offer its zoom commands on their context menu.
  void viewMenu_data() {
    QTest::addColumn<int>("Language");
    QTest::newRow("english") << 9;
    QTest::newRow("german") << 7;
  }
  void viewMenu() {
    QFETCH(int, Language);
    FSettings->Language = Language;
    FForm->SetCaptions();
    QStringList Menus;
    for (QAction* A : FForm->menuBar()->actions()) Menus << (A->menu() ? A->menu()->objectName() : A->objectName());
    QCOMPARE(Menus.indexOf("ViewMainMenuItem"), Menus.indexOf("EditMainMenuItem") + 1);
    auto* View = FForm->findChild<QMenu*>("ViewMainMenuItem");
    QStringList Items;
    for (QAction* A : View->actions())
      if (!A->isSeparator()) Items << A->objectName();
    const QStringList Zoom = {"ZoomToFitMenuItem", "ZoomActualPixelsMenuItem", "ZoomInMenuItem", "ZoomOutMenuItem"};
    QCOMPARE(Items, Zoom + QStringList({"NextPageMenuItem", "PreviousPageMenuItem"}));
    for (const char* Viewer : {"SourcePGImage", "ResultPGImage"}) {
      auto* V = FForm->findChild<QWidget*>(Viewer);
      QCOMPARE(V->contextMenuPolicy(), Qt::ActionsContextMenu);
      QStringList Offered;
      for (QAction* A : V->actions()) Offered << A->objectName();
      QCOMPARE(Offered, Zoom);
    }

    const auto Letter = [](const QString& Text) {
      const qsizetype At = Text.indexOf('&');
      return At >= 0 && At + 1 < Text.size() ? Text[At + 1].toLower() : QChar();
    };
    const QChar Own = Letter(View->title());
    QVERIFY(!Own.isNull());
    for (QAction* A : FForm->menuBar()->actions())
      if (A->menu() != View) QVERIFY2(Letter(A->text()) != Own, qPrintable(A->text()));
    for (QAbstractButton* B : FForm->findChildren<QAbstractButton*>())
      QVERIFY2(Letter(B->text()) != Own, qPrintable(B->text()));
    for (QLabel* L : FForm->findChildren<QLabel*>())
      if (L->buddy()) QVERIFY2(Letter(L->text()) != Own, qPrintable(L->text()));
  }

  // A printout is named after the source's file, the result's after it too; a pasted
  // picture after the program.
  void printTitles_data() {
    QTest::addColumn<int>("Language");
    QTest::addColumn<bool>("Pasted");
    QTest::addColumn<QString>("Source");
    QTest::addColumn<QString>("Result");
    QTest::newRow("file") << 9 << false << "coffee.bmp" << "coffee.bmp (result)";
    QTest::newRow("german file") << 7 << false << "coffee.bmp" << "coffee.bmp (Ergebnis)";
    QTest::newRow("pasted") << 9 << true << "Korvala" << "Korvala (result)";
  }
  void printTitles() {
    QFETCH(int, Language);
    QFETCH(bool, Pasted);
    QFETCH(QString, Source);
    QFETCH(QString, Result);
    FSettings->Language = Language;
    FForm->SetCaptions();
    Load(MakeImage(FDir, "coffee.bmp", 8, 6));
    if (Pasted) {
      pg::TPixelGraphic Copy;
      Copy.SetFormat(7, 5, 3);
      pg::CopyToClipboard(Copy);
      FForm->SourceLoadFromClipboardBitBtnClick();
      QTRY_VERIFY(!FForm->Loading());
    }
    QCOMPARE(FForm->PrintTitle(false), Source);
    QCOMPARE(FForm->PrintTitle(true), Result);
  }

private:
  // The first problem among the visible widgets under Parent (empty for none): one outside
  // its parent or over a sibling, smaller than it needs, a caption narrower than it asks.
  static QString Unreadable(QWidget* Parent) {
    QList<QWidget*> Shown;
    for (QWidget* W : Parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (W->isVisible() && !W->isWindow()) Shown << W;
    for (qsizetype i = 0; i < Shown.size(); ++i) {
      QWidget* W = Shown[i];
      QString Name;
      QDebug(&Name) << W->objectName() << "in" << Parent->objectName() << W->geometry();
      if (!Parent->rect().contains(W->geometry())) return Name + " outside";
      for (qsizetype j = i + 1; j < Shown.size(); ++j)
        if (W->geometry().intersects(Shown[j]->geometry())) return Name + " over " + Shown[j]->objectName();
      const QSize Least = W->minimumSizeHint().expandedTo(W->minimumSize());
      if (W->width() < Least.width() || W->height() < Least.height()) return Name + " squeezed";
      const auto* Label = qobject_cast<QLabel*>(W);
      if (((Label && !Label->text().isEmpty()) || qobject_cast<QAbstractButton*>(W)) &&
          W->width() < W->sizeHint().width())
        return Name + " caption cut";
      // A viewer's picture scrolls.
      if (!qobject_cast<QAbstractScrollArea*>(W))
        if (QString Inner = Unreadable(W); !Inner.isEmpty()) return Inner;
    }
    return {};
  }

  QLineEdit* Edit(const char* Name) const { return FForm->findChild<QLineEdit*>(Name); }
  QString Text(const char* Name) const { return Edit(Name)->text(); }
  QComboBox* Combo(const char* Name) const { return FForm->findChild<QComboBox*>(Name); }
  QRadioButton* Radio(const char* Name) const { return FForm->findChild<QRadioButton*>(Name); }
  QPushButton* Button(const char* Name) const { return FForm->findChild<QPushButton*>(Name); }

  // Loads a source and waits until it is read.
  void Load(const QString& Path) {
    FForm->LoadSource(Path.toStdString());
    QTRY_VERIFY(!FForm->Loading());
  }

  // Types into an edit as the user does: focused, the text replaced.
  void Type(const char* Name, const QString& Value) {
    QLineEdit* E = Edit(Name);
    E->setFocus();
    E->setText(Value);
  }
  void Check(const char* Name, bool Value) {
    auto* Box = FForm->findChild<QCheckBox*>(Name);
    Box->setFocus();
    if (Box->isChecked() != Value) Box->click();
  }

  void SaveScreenshots(const QString& Tag) {
    const QByteArray Dir = qgetenv("KORVALA_SCREENSHOT_DIR");
    if (Dir.isEmpty()) return;
    auto* Pages = FForm->findChild<QTabWidget*>("PageControl");
    for (int Page = 0; Page < 2; ++Page) {
      Pages->setCurrentIndex(Page);
      QTest::qWait(50);
      FForm->grab().save(QString::fromUtf8(Dir) + QStringLiteral("/main_%1_%2.png").arg(Tag).arg(Page));
    }
  }

  QTemporaryDir FDir;
  std::unique_ptr<kvtest::TSettingsGuard> FGuard;
  std::unique_ptr<TKVSettings> FSettings;
  std::unique_ptr<TKVMainForm> FForm;
  QStringList FQuestions;
  bool FAnswer = true;
  QString FDialogAnswer, FDialogProposal;
};

QTEST_MAIN(MainFormTest)
#include "main_form_test.moc"
