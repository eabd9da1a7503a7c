// The options dialog: control names, captions in both languages and the switch at run
// time, the checks while typing, transfer of every control in and out, the colour
// chooser, the layout (nothing clipped or overlapping in either language), and the JPEG
// settings test with its texts, its cleanup and its failures.

#include <QtTest>

#include <QAbstractButton>
#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>

#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "app/gui/jpeg_preview_form.h"
#include "app/gui/options/frame_page.h"
#include "app/gui/options_form.h"
#include "app/settings/settings_store.h"
#include "pgraphic/pixel_graphic.h"
#include "pgraphic/qt/pg_image.h"
#include "pgraphic/settings.h"
#include "pgraphic/stream.h"
#include "tests/settings_guard.h"

using namespace kv;

namespace {

// A true-colour image with fine detail, so that the JPEG quality shows in the file size.
std::unique_ptr<pg::TPixelGraphic> DetailedImage(int Width, int Height, int BitCountNum = 3) {
  // Builds the test image. When the format carries a palette, every entry is filled and each pixel
  // gets a random index. Otherwise each pixel gets an RGB colour from position gradients plus
  // noise. The jpegTest rows name BitCountNum 1 a palette image and 0 a 1-bit image; the default 3
  // gives the true-colour case.
  auto G = std::make_unique<pg::TPixelGraphic>();
  G->SetFormat(Width, Height, BitCountNum);
  // A format without a palette reports 0 here, which selects the RGB branch in the pixel loop.
  const int Colors = G->MaxPaletteCount();
  if (Colors > 0) {
    G->SetPaletteCount(Colors);
    // Each entry is derived from its index. For example, i = 2 gives red 74, green (182 + 40) &
    // 255 = 222 and blue 253. The masks keep every channel in 0..255.
    for (int i = 0; i < Colors; ++i) G->SetPaletteEntry(i, pg::RGBColor((i * 37) & 255, (i * 91 + 40) & 255, 255 - i));
  }
  // A fixed seed gives the same pixels on every run. That makes file sizes comparable between the
  // two calls in lowerQualitySmallerFile and between runs.
  std::minstd_rand Random(12345);
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) {
      // Noise lies in 0..63. It is added to the red and blue channels once and to the green
      // channel twice, so neighbouring pixels differ and JPEG cannot compress them away.
      const int Noise = static_cast<int>(Random() % 64);
      // Example at x = 32 with Width = 64: 32 * 255 / 64 = 127 in integer division, plus Noise.
      // The & 255 wraps sums above 255 back into a byte. Blue uses x * y, which changes fastest
      // towards the lower right.
      const int R = (x * 255 / Width + Noise) & 255, Gr = (y * 255 / Height + Noise * 2) & 255, B = (x * y + Noise) & 255;
      // Palette images draw a second random number for the index, so there the value is an index
      // below Colors. Otherwise it is the packed colour.
      G->SetPixel(x, y, Colors > 0 ? static_cast<int>(Random() % Colors) : pg::RGBColor(R, Gr, B));
    }
  return G;
}

// The dialog's control named Name; the test fails at once when there is none.
template <typename T>
T* Find(TKVOptionsForm& Form, const char* Name) {
  // findChild searches all descendants by object name. qFatal aborts the whole run instead of
  // failing one test, so callers may dereference the result without checking it.
  T* Control = Form.findChild<T*>(QLatin1String(Name));
  if (!Control) qFatal("no control %s", Name);
  return Control;
}

// Unlike Find, this returns null when no edit has that name. The validation test checks the
// pointer itself with QVERIFY.
QLineEdit* Edit(TKVOptionsForm& Form, const QString& Name) { return Form.findChild<QLineEdit*>(Name); }
QTabWidget* PageControl(TKVOptionsForm& Form) { return Find<QTabWidget>(Form, "OptionsPageControl"); }
QPushButton* OKButton(TKVOptionsForm& Form) { return Find<QPushButton>(Form, "OKButton"); }

// Clicks the JPEG test button and waits until the test has shown its result or its
// failure.
void ClickTestAndWait(TKVOptionsForm& Form) {
  // The spy is attached before the click, so an emission caused by the click is recorded.
  QSignalSpy Finished(&Form, &TKVOptionsForm::JPEGTestFinished);
  QTest::mouseClick(Find<QPushButton>(Form, "JPEGPrevButton"), Qt::LeftButton);
  // wait spins the event loop for up to 60 seconds and returns true at the first emission. The
  // worker's result reaches the dialog through that loop.
  QVERIFY(Finished.wait(60000));
}

// Holds the JPEG test's worker until released, counting the workers that came.
class TWorkerGate {
public:
  // FRelease is declared before FOpen, so it is already constructed when its future is taken here.
  // Swapping the two member declarations would call get_future on an unconstructed promise.
  TWorkerGate() : FOpen(FRelease.get_future().share()) {}
  // Releasing in the destructor unblocks any worker still waiting, so the dialog can finish it
  // after a test has failed early.
  ~TWorkerGate() { Release(); }
  TWorkerGate(const TWorkerGate&) = delete;
  TWorkerGate& operator=(const TWorkerGate&) = delete;
  // The returned hook captures this, so the gate must outlive every call the dialog makes to it.
  // Each call counts itself and then blocks until Release.
  TKVOptionsForm::TWorkerGate Hook() {
    return [this] {
      ++FArrived;
      // A shared_future lets any number of arriving workers wait on the one release. A plain
      // future could be waited on through only one object.
      FOpen.wait();
    };
  }
  // Read on the test thread while the worker increments it; QTRY_COMPARE polls this value.
  int Arrived() const { return FArrived; }
  void Release() {
    // exchange makes Release idempotent. The test releases explicitly and the destructor releases
    // again, and a second set_value on the promise would throw std::future_error.
    if (!FReleased.exchange(true)) FRelease.set_value();
  }

private:
  std::promise<void> FRelease;
  std::shared_future<void> FOpen;
  // Atomic because the worker thread increments it while the GUI thread reads it.
  std::atomic<int> FArrived{0};
  // Guards the single set_value, whichever of the test body and the destructor comes first.
  std::atomic<bool> FReleased{false};
};

// Caption of a named control: the tab text of a page, the title of the form, the text
// of a button or label.
QString CaptionOf(TKVOptionsForm& Form, const QString& Name) {
  // findChild does not return the object it is called on, so the dialog's own name is matched
  // first and answered with its window title.
  if (Name == Form.objectName()) return Form.windowTitle();
  auto* W = Form.findChild<QWidget*>(Name);
  // These marker texts never equal a real caption. A missing control therefore fails the
  // comparison with a readable value instead of crashing.
  if (!W) return QStringLiteral("<missing>");
  // indexOf returns -1 for widgets that are not pages, so only tab sheets take their caption from
  // the tab bar.
  if (const int Tab = PageControl(Form)->indexOf(W); Tab >= 0) return PageControl(Form)->tabText(Tab);
  if (auto* B = qobject_cast<QAbstractButton*>(W)) return B->text();
  if (auto* L = qobject_cast<QLabel*>(W)) return L->text();
  return QStringLiteral("<no caption>");
}


// The number in a label such as "File-size: 12.345 KB.".
double NumberIn(const QString& Text) {
  // Captures the first run of digits with an optional fraction after a point or comma. Example:
  // "File-size: 12.345 KB." gives 12.345, and "Datei-Größe: 1,5 KB." gives 1.5 once the comma is
  // replaced.
  static const QRegularExpression Number(QStringLiteral("(\\d+(?:[.,]\\d+)?)"));
  const auto Match = Number.match(Text);
  // Returns -1 when the text has no digits. lowerQualitySmallerFile rejects that through its Low >
  // 0 check.
  return Match.hasMatch() ? Match.captured(1).replace(QLatin1Char(','), QLatin1Char('.')).toDouble() : -1;
}

// What the preview shows, captured while it is up.
struct TShown {
  // Stays false until the preview callback runs. The tests check it to tell a shown preview from a
  // failure or from no start at all.
  bool Shown = false;
  // Texts copied while the preview is up, because the labels are no longer reachable after the
  // callback returns.
  QString Title, Write, Read, Size, Action;
  // Stays an invalid QSize when the preview holds no graphic.
  QSize ImageSize;
  std::string FileName;
  // Starts true, so the check that the temporary file is gone can only pass after a real capture.
  bool FileExists = true;
  // Has whatever type CopyOf returns, so it compares with == against the snapshots taken in the
  // tests.
  decltype(kvtest::CopyOf(kvtest::LibrarySettings())) Library;
};

// With KORVALA_SCREENSHOT_DIR set, a picture of Window as shown goes there.
void ScreenshotIfAsked(QWidget& Window, const QString& Name) {
  // qEnvironmentVariable returns an empty string when the variable is unset, so no picture is
  // taken by default.
  const QString Folder = qEnvironmentVariable("KORVALA_SCREENSHOT_DIR");
  if (Folder.isEmpty()) return;
  Window.show();
  // QVERIFY returns from this void helper on failure, and the test function then fails.
  QVERIFY(QTest::qWaitForWindowExposed(&Window));
  QDir().mkpath(Folder);
  // grab renders the widget into a pixmap. save picks the PNG format from the file suffix.
  QVERIFY(Window.grab().save(Folder + "/" + Name + ".png"));
}

// Installs the dialog's preview callback. It captures Form and Shown by reference, so both must
// outlive the preview; every caller waits for the test within their scope. ScreenshotName is
// copied into the lambda.
void CaptureInto(TKVOptionsForm& Form, TShown& Shown, const QString& ScreenshotName = {}) {
  Form.SetShowPreview([&Form, &Shown, ScreenshotName](TKVJPEGPreviewForm& Preview) {
    if (!ScreenshotName.isEmpty()) ScreenshotIfAsked(Preview, ScreenshotName);
    Shown.Shown = true;
    Shown.Title = Preview.windowTitle();
    Shown.Write = Preview.WTimeLabel->text();
    Shown.Read = Preview.RTimeLabel->text();
    Shown.Size = Preview.FSizeLabel->text();
    // The action label is read from the dialog at the moment the preview appears. The tests expect
    // it to be empty, so it must be cleared before the preview is shown.
    Shown.Action = Find<QLabel>(Form, "JPEGPrevActionLabel")->text();
    // The graphic may be null here; ImageSize then stays invalid.
    const pg::TPixelGraphic* G = Preview.JPEGPrevPGImage->PixelGraphicNoWait();
    Shown.ImageSize = G ? QSize(G->GetWidth(), G->GetHeight()) : QSize();
    Shown.FileName = Preview.GetFileName();
    // Checked while the preview is still up. jpegTest expects false, so the dialog must delete the
    // test file before it shows the preview.
    Shown.FileExists = QFile::exists(QString::fromStdString(Shown.FileName));
    // The library settings as they stand during the preview. They must already equal the snapshot
    // taken before the click.
    Shown.Library = kvtest::CopyOf(kvtest::LibrarySettings());
  });
}

// Points QDir::tempPath() at Folder while it lives.
class TTempFolder {
public:
  // Keeps the old value to restore later. Qt on Unix takes QDir::tempPath() from TMPDIR, so the
  // JPEG test writes its file into Folder.
  explicit TTempFolder(const QString& Folder) : FOld(qgetenv("TMPDIR")) { qputenv("TMPDIR", Folder.toLocal8Bit()); }
  ~TTempFolder() {
    // An old value that was absent or empty ends unset.
    if (FOld.isEmpty()) qunsetenv("TMPDIR"); else qputenv("TMPDIR", FOld);
  }
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;

private:
  QByteArray FOld;
};

// Records a label's text whenever it is painted.
class TPaintLog : public QObject {
public:
  // Collects the texts in paint order, so the test sees what was drawn and not only what was set.
  QStringList Texts;

protected:
  // Filters every event of each watched object but records only paints of labels.
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::Paint)
      if (auto* Label = qobject_cast<QLabel*>(Watched)) Texts << Label->text();
    // Returning false lets the paint go on as usual; the filter only observes.
    return false;
  }
};

QStringList TestFilesIn(const QString& Folder) {
  // The KVT prefix matches the test file names that jpegTest checks. Hidden and system entries are
  // listed too, so no leftover file escapes the count.
  return QDir(Folder).entryList({QStringLiteral("KVT*")}, QDir::Files | QDir::Hidden | QDir::System);
}

// Sets one setting the dialog edits through a radio group, by its store name.
void SetChoice(TKVSettings& S, const QString& Name, int Value) {
  // TKVSettings holds the language and the palette search. Every other name here is a library
  // global in pg, narrowed to std::uint8_t where the code casts. An unknown name fails the test
  // through QFAIL, which returns from this void function.
  if (Name == "Language") S.Language = Value;
  else if (Name == "FastUnknownPalette") S.FastUnknownPalette = Value != 0;
  else if (Name == "JPEGCompMethod") pg::JPEGCompMethod = static_cast<std::uint8_t>(Value);
  else if (Name == "JPEGDecompMethod") pg::JPEGDecompMethod = static_cast<std::uint8_t>(Value);
  else if (Name == "PXMWriteBinary") pg::PXMWriteBinary = Value != 0;
  else if (Name == "TIFFWriteCompression") pg::TIFFWriteCompression = Value;
  else if (Name == "TIFFWriteTrueColorPhotInterpret") pg::TIFFWriteTrueColorPhotInterpret = static_cast<std::uint8_t>(Value);
  else if (Name == "TIFFWriteGrayScalePhotInterpret") pg::TIFFWriteGrayScalePhotInterpret = static_cast<std::uint8_t>(Value);
  else if (Name == "TIFFWriteByteOrder") pg::TIFFWriteByteOrder = static_cast<std::uint8_t>(Value);
  else if (Name == "TIFFWriteResolutionUnit") pg::TIFFWriteResolutionUnit = static_cast<std::uint8_t>(Value);
  else QFAIL(qPrintable("unknown setting " + Name));
}

// The read-back partner of SetChoice, with the same names. A bool comes back as 0 or 1. An unknown
// name gives -1, which no table value equals.
int ChoiceOf(const TKVSettings& S, const QString& Name) {
  if (Name == "Language") return S.Language;
  if (Name == "FastUnknownPalette") return S.FastUnknownPalette;
  if (Name == "JPEGCompMethod") return pg::JPEGCompMethod;
  if (Name == "JPEGDecompMethod") return pg::JPEGDecompMethod;
  if (Name == "PXMWriteBinary") return pg::PXMWriteBinary;
  if (Name == "TIFFWriteCompression") return pg::TIFFWriteCompression;
  if (Name == "TIFFWriteTrueColorPhotInterpret") return pg::TIFFWriteTrueColorPhotInterpret;
  if (Name == "TIFFWriteGrayScalePhotInterpret") return pg::TIFFWriteGrayScalePhotInterpret;
  if (Name == "TIFFWriteByteOrder") return pg::TIFFWriteByteOrder;
  if (Name == "TIFFWriteResolutionUnit") return pg::TIFFWriteResolutionUnit;
  return -1;
}

}  // namespace

// Each test function gets a fresh dialog from init and loses it in cleanup, so no control state
// carries over between tests.
class OptionsFormTest : public QObject {
  Q_OBJECT

  std::unique_ptr<pg::TPixelGraphic> FImage;
  // Built with a raw pointer to FImage, so it must be destroyed before FImage.
  std::unique_ptr<TKVOptionsForm> FForm;
  // Reset to defaults in init. The tests expect these defaults in the edits: 8 for memory, 20 for
  // the border and 252 for the palette size.
  TKVSettings FSettings;
  // Optional so that it can be emplaced in init and reset in cleanup. Its lifetime spans exactly
  // one test function.
  std::optional<kvtest::TSettingsGuard> FLibraryGuard;

private slots:
  // The C locale makes number texts use a point in every test that does not set a locale itself.
  void initTestCase() { QLocale::setDefault(QLocale::c()); }

  // Order matters: the guard is taken before the stored library settings are reset. The form is
  // built only after FImage exists, because it receives FImage's pointer.
  void init() {
    FLibraryGuard.emplace();
    ResetStoredLibrarySettings();
    FSettings = TKVSettings{};
    FImage = DetailedImage(64, 48);
    FForm = std::make_unique<TKVOptionsForm>(nullptr, FImage.get());
    // Fills every control from the default settings. The defaults the tests read, such as quality
    // 80 and gamma 1.8, come from this call.
    FForm->TransferIn(FSettings);
    FForm->show();
    // Mouse clicks and layout checks need the window to be actually on screen.
    QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
  }

  // The form goes first because it may still hold FImage's pointer and a running worker. The guard
  // and the locale are reset after it.
  void cleanup() {
    FForm.reset();
    FImage.reset();
    FLibraryGuard.reset();
    QLocale::setDefault(QLocale::c());
  }

  // ---- names and captions ------------------------------------------------------------

  void controlNames_data() {
    // One row per control: its object name and a class it must inherit.
    QTest::addColumn<QString>("Name");
    QTest::addColumn<QString>("Class");
    const QList<std::pair<const char*, const char*>> Controls = {
        {"KVOptionsForm", "QDialog"},
        {"OptionsPageControl", "QTabWidget"},
        {"Panel1", "QFrame"},
        {"OKButton", "QPushButton"},
        {"CancelButton", "QPushButton"},
        {"FrameColorDialog", "QColorDialog"},
        {"LangTabSheet", "QWidget"},
        {"OptionsEnglishRB", "QRadioButton"},
        {"OptionsDeutschRB", "QRadioButton"},
        {"MemTabSheet", "QWidget"},
        {"MemLabel", "QLabel"},
        {"MemEdit", "QLineEdit"},
        {"MB", "QLabel"},
        {"OptPalTabSheet", "QWidget"},
        {"OptPalSizeLabel", "QLabel"},
        {"OptPalSizeEdit", "QLineEdit"},
        {"OptPalEntriesLabel", "QLabel"},
        {"OptPalIncludeSysColCB", "QCheckBox"},
        {"OptPalRefineCB", "QCheckBox"},
        {"FrameTabSheet", "QWidget"},
        {"FrameSizeLabel", "QLabel"},
        {"FrameEdit", "QLineEdit"},
        {"FrameColorLabel", "QLabel"},
        {"FrameShape", "QFrame"},
        {"FrameChooseColorBtn", "QPushButton"},
        {"SearchPalTabSheet", "QWidget"},
        {"SearchColorFastRB", "QRadioButton"},
        {"SearchColorPreciseRB", "QRadioButton"},
        {"JPEGTabSheet", "QWidget"},
        {"JPEGWPanel", "QFrame"},
        {"JPEGWLabel", "QLabel"},
        {"JPEGWIntFastRB", "QRadioButton"},
        {"JPEGWIntPreciseRB", "QRadioButton"},
        {"JPEGWFloatRB", "QRadioButton"},
        {"JPEGWQualityLabel", "QLabel"},
        {"JPEGWQualityEdit", "QLineEdit"},
        {"JPEGWProgressiveCB", "QCheckBox"},
        {"JPEGRPanel", "QFrame"},
        {"JPEGRLabel", "QLabel"},
        {"JPEGRIntFastRB", "QRadioButton"},
        {"JPEGRIntPreciseRB", "QRadioButton"},
        {"JPEGRFloatRB", "QRadioButton"},
        {"JPEGPrevButton", "QPushButton"},
        {"JPEGPrevActionLabel", "QLabel"},
        {"PNGTabSheet", "QWidget"},
        {"PNGGammaCorrectionOnReadCB", "QCheckBox"},
        {"PNGWriteGammaCB", "QCheckBox"},
        {"ScreenGammaLabel", "QLabel"},
        {"ScreenGammaEdit", "QLineEdit"},
        {"PXMTabSheet", "QWidget"},
        {"PXMBinaryRB", "QRadioButton"},
        {"PXMASCIIRB", "QRadioButton"},
        {"TIFFTabSheet", "QWidget"},
        {"TIFFWriteOptionsLabel", "QLabel"},
        {"TIFFCompLabel", "QLabel"},
        {"TIFFCompNoneRB", "QRadioButton"},
        {"TIFFCompLZWRB", "QRadioButton"},
        {"TIFFCompDeflateRB", "QRadioButton"},
        {"TIFFCompPackBitsRB", "QRadioButton"},
        {"TIFFW24PILabel", "QLabel"},
        {"TIFFRGBRB", "QRadioButton"},
        {"TIFFCMYKRB", "QRadioButton"},
        {"TIFFWGrayScaleLabel", "QLabel"},
        {"TIFFBlackIsZeroRB", "QRadioButton"},
        {"TIFFWhiteIsZeroRB", "QRadioButton"},
        {"TIFFByteOrderLabel", "QLabel"},
        {"TIFFByteOrderIRB", "QRadioButton"},
        {"TIFFByteOrderMRB", "QRadioButton"},
        {"TIFFResLabel", "QLabel"},
        {"TIFFResNoneRB", "QRadioButton"},
        {"TIFFResInchRB", "QRadioButton"},
        {"TIFFResCentimeterRB", "QRadioButton"},
        {"TIFFResXLabel", "QLabel"},
        {"TIFFResHorizNEdit", "QLineEdit"},
        {"TIFFResHorizDEdit", "QLineEdit"},
        {"TIFFResYLabel", "QLabel"},
        {"TIFFResVertNEdit", "QLineEdit"},
        {"TIFFResVertDEdit", "QLineEdit"},
        {"WebPTabSheet", "QWidget"},
        {"WebPQualityLabel", "QLabel"},
        {"WebPQualityEdit", "QLineEdit"},
        {"WebPLosslessCB", "QCheckBox"},
        {"HEIFTabSheet", "QWidget"},
        {"AVIFQualityLabel", "QLabel"},
        {"AVIFQualityEdit", "QLineEdit"},
        {"HEICQualityLabel", "QLabel"},
        {"HEICQualityEdit", "QLineEdit"},
        {"SaveTabSheet", "QWidget"},
        {"SaveSuggestSourceFileNameCB", "QCheckBox"},
        {"SaveSuggestSourceDirectoryCB", "QCheckBox"},
        {"PhotoTabSheet", "QWidget"},
        {"AutoOrientOnLoadCB", "QCheckBox"},
        {"KeepMetadataCB", "QCheckBox"},
    };
    // The control name doubles as the row tag, so a failure names the control.
    for (const auto& [Name, Class] : Controls) QTest::newRow(Name) << QString(Name) << QString(Class);
  }
  void controlNames() {
    QFETCH(QString, Name);
    QFETCH(QString, Class);
    // findChild skips the dialog itself, so its own name is matched against objectName here.
    QObject* Control = Name == FForm->objectName() ? FForm.get() : FForm->findChild<QObject*>(Name);
    QVERIFY2(Control, qPrintable(Name));
    // inherits walks the meta-object chain by class name. On failure, the message shows the actual
    // class.
    QVERIFY2(Control->inherits(Class.toLatin1().constData()), Control->metaObject()->className());
  }

  // The pages stand in this order.
  void pageOrder() {
    // Object names of the tab sheets in tab order.
    const QStringList Expected = {"LangTabSheet", "MemTabSheet", "OptPalTabSheet", "FrameTabSheet",
                                  "SearchPalTabSheet", "JPEGTabSheet", "PNGTabSheet", "PXMTabSheet",
                                  "TIFFTabSheet", "WebPTabSheet", "HEIFTabSheet", "SaveTabSheet", "PhotoTabSheet"};
    QStringList Pages;
    // widget(i) follows the tab order, so the list mirrors what the user sees from left to right.
    for (int i = 0; i < PageControl(*FForm)->count(); ++i)
      Pages << PageControl(*FForm)->widget(i)->objectName();
    QCOMPARE(Pages, Expected);
  }

  void previewControlNames() {
    // Built on its own without the options dialog, so only its construction defaults are checked.
    TKVJPEGPreviewForm Preview;
    QCOMPARE(Preview.objectName(), QStringLiteral("KVJPEGPreviewForm"));
    const QList<std::pair<const char*, const char*>> Controls = {
        {"JPEGPrevPGImage", "pg::TPGImage"}, {"Panel1", "QFrame"},  {"WTimeLabel", "QLabel"}, {"RTimeLabel", "QLabel"},
        {"FSizeLabel", "QLabel"},            {"Panel2", "QFrame"}, {"Button1", "QPushButton"}};
    // Finds each control by name and checks its class name. The image control is named with its
    // namespace, as its meta-object reports it.
    for (const auto& [Name, Class] : Controls) {
      QObject* Control = Preview.findChild<QObject*>(Name);
      QVERIFY2(Control && Control->inherits(Class), Name);
    }
    QCOMPARE(Preview.Button1->text(), QStringLiteral("OK"));
    QVERIFY(Preview.Button1->isDefault());
    // The image starts zoomed with its aspect ratio kept, centred, at factor 1.
    QCOMPARE(Preview.JPEGPrevPGImage->GetStretch(), pg::sZoomKAR);
    QVERIFY(Preview.JPEGPrevPGImage->GetCenter());
    QCOMPARE(static_cast<double>(Preview.JPEGPrevPGImage->GetZoomFactor()), 1.0);
    // The preview opens at a fixed size.
    QCOMPARE(Preview.size(), QSize(435, 300));
  }

  void captions_data() {
    // Each row gives the caption in English and in German for one control.
    QTest::addColumn<QString>("Name");
    QTest::addColumn<QString>("English");
    QTest::addColumn<QString>("German");
    const QList<std::tuple<const char*, const char*, const char*>> Rows = {
        {"KVOptionsForm", "Options", "Optionen"},
        {"OKButton", "OK", "OK"},
        {"CancelButton", "Cancel", "Abbruch"},
        {"LangTabSheet", "Language/Sprache", "Sprache/Language"},
        {"OptionsEnglishRB", "English/Englisch", "Englisch/English"},
        {"OptionsDeutschRB", "German/Deutsch", "Deutsch/German"},
        {"MemTabSheet", "Memory warning", "Speicher-Warnung"},
        {"MemLabel", "Display warning if the memory needed for a calculation is probably more than:",
         "Warnung anzeigen, wenn der Speicherbedarf für eine Berechnung voraussichtlich größer ist als:"},
        {"MB", "MB", "MB"},
        {"OptPalTabSheet", "Optimized palette", "Optimierte Palette"},
        {"OptPalSizeLabel", "Size:", "Größe:"},
        {"OptPalEntriesLabel", "Entries", "Einträge"},
        {"OptPalIncludeSysColCB", "Include 16 system colours", "16 Systemfarben einbeziehen"},
        {"OptPalRefineCB", "Refine the palette (slower, truer colours)",
         "Palette verfeinern (langsamer, farbgetreuer)"},
        {"SearchPalTabSheet", "Search in unknown palettes", "Suche in unbekannten Paletten"},
        {"SearchColorPreciseRB", "Precise", "Genau"},
        {"SearchColorFastRB", "Fast", "Schnell"},
        {"JPEGTabSheet", "JPEG file format", "JPEG-Dateiformat"},
        {"JPEGWLabel", "Write", "Schreiben"},
        {"JPEGRLabel", "Read", "Lesen"},
        {"JPEGWIntFastRB", "Integer, fast", "Integer, schnell"},
        {"JPEGWIntPreciseRB", "Integer, precise", "Integer, genau"},
        {"JPEGWFloatRB", "Float", "Fließkomma"},
        {"JPEGRIntFastRB", "Integer, fast", "Integer, schnell"},
        {"JPEGRIntPreciseRB", "Integer, precise", "Integer, genau"},
        {"JPEGRFloatRB", "Float", "Fließkomma"},
        {"JPEGWQualityLabel", "Quality (0...100)", "Qualität (0...100)"},
        {"JPEGWProgressiveCB", "Progressive", "Progressive"},
        {"JPEGPrevButton", "Test...", "Testen..."},
        {"PNGTabSheet", "PNG file format", "PNG-Dateiformat"},
        {"PNGGammaCorrectionOnReadCB", "Gamma correction on read", "Gamma-Korrektur beim Lesen"},
        {"PNGWriteGammaCB", "Write gamma to file", "Gamma-Wert in Datei schreiben"},
        {"ScreenGammaLabel", "Screen gamma:", "Bidschirm-Gamma:"},
        {"PXMTabSheet", "PBM, PGM, PPM file formats", "PBM, PGM, PPM-Dateiformate"},
        {"PXMBinaryRB", "Write binary files", "Binäre Dateien schreiben"},
        {"PXMASCIIRB", "Write ASCII files", "ASCII Dateien schreiben"},
        {"FrameTabSheet", "Frame", "Rahmen"},
        {"FrameSizeLabel", "Width:", "Breite:"},
        {"FrameColorLabel", "Color:", "Farbe:"},
        {"FrameChooseColorBtn", "Choose...", "Wählen..."},
        {"TIFFTabSheet", "TIFF file format", "TIFF-Dateiformat"},
        {"TIFFWriteOptionsLabel", "Write options for TIFF files", "Optionen für das Schreiben von TIFF-Dateien"},
        {"TIFFCompLabel", "Compression", "Kompression"},
        {"TIFFCompNoneRB", "None", "Keine"},
        {"TIFFCompLZWRB", "LZW", "LZW"},
        {"TIFFCompDeflateRB", "Deflate", "Deflate"},
        {"TIFFCompPackBitsRB", "PackBits", "PackBits"},
        {"TIFFByteOrderLabel", "Byte order", "Byteanordnung"},
        {"TIFFByteOrderIRB", "I", "I"},
        {"TIFFByteOrderMRB", "M", "M"},
        {"TIFFW24PILabel", "True Color as", "True-Color als"},
        {"TIFFRGBRB", "RGB", "RGB"},
        {"TIFFCMYKRB", "CMYK", "CMYK"},
        {"TIFFWGrayScaleLabel", "Grayscale (2, 16, 256)", "Graustufen (2, 16, 256)"},
        {"TIFFBlackIsZeroRB", "Black is zero", "Schwarz ist Null"},
        {"TIFFWhiteIsZeroRB", "White is zero", "Weiß ist Null"},
        {"TIFFResLabel", "Resolution", "Auflösung"},
        {"TIFFResNoneRB", "No unit", "Keine Einheit"},
        {"TIFFResInchRB", "Inch", "Inch"},
        {"TIFFResCentimeterRB", "Centimeter", "Zentimeter"},
        {"TIFFResXLabel", "Horiz.:", "Horiz.:"},
        {"TIFFResYLabel", "Vert.:", "Vert.:"},
        {"WebPTabSheet", "WebP file format", "WebP-Dateiformat"},
        {"WebPQualityLabel", "Quality (0...100)", "Qualität (0...100)"},
        {"WebPLosslessCB", "Lossless", "Verlustfrei"},
        {"HEIFTabSheet", "AVIF/HEIC file formats", "AVIF/HEIC-Dateiformate"},
        {"AVIFQualityLabel", "AVIF quality (0...100)", "AVIF-Qualität (0...100)"},
        {"HEICQualityLabel", "HEIC quality (0...100)", "HEIC-Qualität (0...100)"},
        {"SaveTabSheet", "Save as", "Speichern unter"},
        {"SaveSuggestSourceFileNameCB", "Suggest filename of source graphic", "Dateinamen der Quell-Grafik vorschlagen"},
        {"SaveSuggestSourceDirectoryCB", "Suggest directory of source graphic",
         "Verzeichnis der Quell-Grafik vorschlagen"},
        {"PhotoTabSheet", "Photos", "Fotos"},
        {"AutoOrientOnLoadCB", "Turn photos upright on load", "Fotos beim Laden aufrichten"},
        {"KeepMetadataCB", "Keep camera data and color profile (JPEG, PNG, WebP, AVIF, HEIC)",
         "Kameradaten und Farbprofil behalten (JPEG, PNG, WebP, AVIF, HEIC)"},
    };
    // The captions are read as UTF-8 so that the umlauts and ß in the German texts compare
    // correctly.
    for (const auto& [Name, English, German] : Rows)
      QTest::newRow(Name) << QString(Name) << QString::fromUtf8(English) << QString::fromUtf8(German);
  }
  void captions() {
    QFETCH(QString, Name);
    QFETCH(QString, English);
    QFETCH(QString, German);
    // German is applied first, so the English check then proves that switching back replaces every
    // caption.
    FForm->ApplyLanguage(LanguageGerman);
    QCOMPARE(CaptionOf(*FForm, Name), German);
    FForm->ApplyLanguage(LanguageEnglish);
    QCOMPARE(CaptionOf(*FForm, Name), English);
    // Language 12 is neither English nor German.
    FForm->ApplyLanguage(12);  // any other language reads English
    QCOMPARE(CaptionOf(*FForm, Name), English);
  }

  // The resolution fractions' slashes keep their caption too.
  void slashLabels() {
    // Checked in German so that relabelling the dialog is shown to leave these separators alone.
    FForm->ApplyLanguage(LanguageGerman);
    QCOMPARE(Find<QLabel>(*FForm, "TIFFResHorizSlashLabel")->text(), QStringLiteral("/"));
    QCOMPARE(Find<QLabel>(*FForm, "TIFFResVertSlashLabel")->text(), QStringLiteral("/"));
  }

  // ---- language buttons ----------------------------------------------------------------

  // A click recaptions the open dialog at once; only OK stores the language.
  void languageClick_data() {
    // Language values: 9 is English and 7 is German, as radioCoding also shows. Title is the
    // caption expected right after the click, and LanguageAfter is the stored value after the
    // dialog closes.
    QTest::addColumn<int>("StoredLanguage");
    QTest::addColumn<QString>("Click");
    QTest::addColumn<bool>("Confirm");
    QTest::addColumn<QString>("Title");
    QTest::addColumn<int>("LanguageAfter");
    QTest::newRow("German, then Cancel") << 9 << "OptionsDeutschRB" << false << "Optionen" << 9;
    QTest::newRow("German, then OK") << 9 << "OptionsDeutschRB" << true << "Optionen" << 7;
    QTest::newRow("English, then Cancel") << 7 << "OptionsEnglishRB" << false << "Options" << 7;
    QTest::newRow("English, then OK") << 7 << "OptionsEnglishRB" << true << "Options" << 9;
    // A stored 12 shows English. Confirming the English button then writes 9, not 12.
    QTest::newRow("French Windows, OK stores English") << 12 << "OptionsEnglishRB" << true << "Options" << 9;
  }
  void languageClick() {
    QFETCH(int, StoredLanguage);
    QFETCH(QString, Click);
    QFETCH(bool, Confirm);
    QFETCH(QString, Title);
    QFETCH(int, LanguageAfter);
    FSettings.Language = StoredLanguage;
    // The stored language selects the starting button and the captions.
    FForm->TransferIn(FSettings);
    FForm->hide();
    // open shows the dialog window-modally and, unlike exec, returns at once, so the test can go
    // on clicking.
    FForm->open();
    QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
    auto* Radio = FForm->findChild<QRadioButton*>(Click);
    // The click lands near the left edge at half height, where the radio indicator is drawn.
    QTest::mouseClick(Radio, Qt::LeftButton, {}, QPoint(8, Radio->height() / 2));
    QVERIFY(Radio->isChecked());
    QCOMPARE(FForm->windowTitle(), Title);
    // The captions follow the clicked button before any confirmation.
    QCOMPARE(FForm->CaptionLanguage() == LanguageGerman, Title == "Optionen");
    // The settings object stays untouched until TransferOut.
    QCOMPARE(FSettings.Language, StoredLanguage);

    // finished is emitted once for either button, so one count shows the dialog closed exactly
    // once.
    QSignalSpy Finished(FForm.get(), &QDialog::finished);
    QTest::mouseClick(Confirm ? OKButton(*FForm) : Find<QPushButton>(*FForm, "CancelButton"), Qt::LeftButton);
    QCOMPARE(Finished.count(), 1);
    // The dialog does not write the settings itself. The test transfers out only on acceptance, as
    // a caller of the dialog would.
    if (FForm->result() == QDialog::Accepted) FForm->TransferOut(FSettings);
    QCOMPARE(FForm->result(), Confirm ? int(QDialog::Accepted) : int(QDialog::Rejected));
    QCOMPARE(FSettings.Language, LanguageAfter);
  }

  void transferInCaptionsInStoredLanguage() {
    // TransferIn also recaptions: German stored gives German texts and the German button checked.
    FSettings.Language = LanguageGerman;
    FForm->TransferIn(FSettings);
    QVERIFY(Find<QRadioButton>(*FForm, "OptionsDeutschRB")->isChecked());
    QCOMPARE(Find<QPushButton>(*FForm, "CancelButton")->text(), QStringLiteral("Abbruch"));
    // Any other value falls back to English in both the buttons and the captions.
    FSettings.Language = 12;
    FForm->TransferIn(FSettings);
    QVERIFY(Find<QRadioButton>(*FForm, "OptionsEnglishRB")->isChecked());
    QCOMPARE(Find<QPushButton>(*FForm, "CancelButton")->text(), QStringLiteral("Cancel"));
  }

  void showStartsOnLanguagePage() {
    FForm->hide();
    // A page chosen while hidden must not survive showing the dialog again.
    PageControl(*FForm)->setCurrentWidget(Find<QWidget>(*FForm, "TIFFTabSheet"));
    FForm->show();
    QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
    // Showing always returns to the language page, and OK is the default button.
    QCOMPARE(PageControl(*FForm)->currentWidget(), Find<QWidget>(*FForm, "LangTabSheet"));
    QVERIFY(OKButton(*FForm)->isDefault());
  }

  // ---- checks while typing ---------------------------------------------------------------

  void validation_data() {
    // OK, Test and SysColors give the expected state of the OK button, the test button and the
    // system-colour check box. Text that is not a number turns off all three. A number out of
    // range turns off OK only, plus the test button for JPEG quality and the system-colour box for
    // palette sizes outside 17 to 256.
    QTest::addColumn<QString>("EditName");
    QTest::addColumn<QString>("Text");
    QTest::addColumn<bool>("OK");
    QTest::addColumn<bool>("Test");
    QTest::addColumn<bool>("SysColors");
    // The stored defaults leave all three on.
    QTest::newRow("everything as stored") << "MemEdit" << "8" << true << true << true;
    // Valid borders run from 2 to 1000, as the rows around this one show. Blanks and a plus sign
    // are accepted.
    QTest::newRow("border 0") << "FrameEdit" << "0" << false << true << true;
    QTest::newRow("border 1") << "FrameEdit" << "1" << false << true << true;
    QTest::newRow("border 2") << "FrameEdit" << "2" << true << true << true;
    QTest::newRow("border 1000") << "FrameEdit" << "1000" << true << true << true;
    QTest::newRow("border 1001") << "FrameEdit" << "1001" << false << true << true;
    QTest::newRow("border with blanks") << "FrameEdit" << "  20 " << true << true << true;
    QTest::newRow("border with sign") << "FrameEdit" << "+20" << true << true << true;
    QTest::newRow("border empty") << "FrameEdit" << "" << false << false << false;
    QTest::newRow("border fraction") << "FrameEdit" << "2.5" << false << false << false;
    QTest::newRow("quality abc") << "JPEGWQualityEdit" << "abc" << false << false << false;
    QTest::newRow("quality 0") << "JPEGWQualityEdit" << "0" << true << true << true;
    QTest::newRow("quality 100") << "JPEGWQualityEdit" << "100" << true << true << true;
    QTest::newRow("quality 101") << "JPEGWQualityEdit" << "101" << false << false << true;
    QTest::newRow("quality -1") << "JPEGWQualityEdit" << "-1" << false << false << true;
    QTest::newRow("quality 256 is no byte wrap") << "JPEGWQualityEdit" << "266" << false << false << true;
    QTest::newRow("quality beyond 64 bits") << "JPEGWQualityEdit" << "123456789012345678901234567890" << false
                                            << false << true;
    // Palette sizes from 2 to 256 allow OK. The system-colour box shows only from 17, so 16
    // entries keep OK but hide the box.
    QTest::newRow("palette 1") << "OptPalSizeEdit" << "1" << false << true << false;
    QTest::newRow("palette 2") << "OptPalSizeEdit" << "2" << true << true << false;
    QTest::newRow("palette 16") << "OptPalSizeEdit" << "16" << true << true << false;
    QTest::newRow("palette 17") << "OptPalSizeEdit" << "17" << true << true << true;
    QTest::newRow("palette 256") << "OptPalSizeEdit" << "256" << true << true << true;
    QTest::newRow("palette 257") << "OptPalSizeEdit" << "257" << false << true << false;
    // Memory accepts 1 up to 1048576, the MB value of 1 TiB.
    QTest::newRow("memory 0") << "MemEdit" << "0" << false << true << true;
    QTest::newRow("memory 1") << "MemEdit" << "1" << true << true << true;
    QTest::newRow("memory 6144, a quarter of 24 GiB") << "MemEdit" << "6144" << true << true << true;
    QTest::newRow("memory 1 TiB") << "MemEdit" << "1048576" << true << true << true;
    QTest::newRow("memory beyond 1 TiB") << "MemEdit" << "1048577" << false << true << true;
    QTest::newRow("memory 12x") << "MemEdit" << "12x" << false << false << false;
    // The gamma range here runs from just above 0 up to 10. A comma, an exponent or a point are
    // all read, while inf and nan count as text that is not a number.
    QTest::newRow("gamma 10") << "ScreenGammaEdit" << "10" << true << true << true;
    QTest::newRow("gamma 10.5") << "ScreenGammaEdit" << "10.5" << false << true << true;
    QTest::newRow("gamma 0") << "ScreenGammaEdit" << "0" << false << true << true;
    QTest::newRow("gamma -1") << "ScreenGammaEdit" << "-1" << false << true << true;
    QTest::newRow("gamma 0.001") << "ScreenGammaEdit" << "0.001" << true << true << true;
    QTest::newRow("gamma decimal comma") << "ScreenGammaEdit" << "2,2" << true << true << true;
    QTest::newRow("gamma 1e0") << "ScreenGammaEdit" << "1e0" << true << true << true;
    QTest::newRow("gamma abc") << "ScreenGammaEdit" << "abc" << false << false << false;
    QTest::newRow("gamma inf") << "ScreenGammaEdit" << "inf" << false << false << false;
    QTest::newRow("gamma nan") << "ScreenGammaEdit" << "nan" << false << false << false;
    // Resolution parts accept 1 up to the largest 32-bit int. The next value, 2147483648, is out
    // of range.
    QTest::newRow("resolution 0") << "TIFFResHorizNEdit" << "0" << false << true << true;
    QTest::newRow("resolution int max") << "TIFFResHorizDEdit" << "2147483647" << true << true << true;
    QTest::newRow("resolution beyond int") << "TIFFResVertNEdit" << "2147483648" << false << true << true;
    QTest::newRow("resolution x") << "TIFFResVertDEdit" << "x" << false << false << false;
    QTest::newRow("resolution with blanks") << "TIFFResVertDEdit" << " 3 " << true << true << true;
    // Only the JPEG quality is tied to the test button. An out-of-range WebP, AVIF or HEIC quality
    // leaves the test on.
    QTest::newRow("WebP quality 0") << "WebPQualityEdit" << "0" << true << true << true;
    QTest::newRow("WebP quality 101") << "WebPQualityEdit" << "101" << false << true << true;
    QTest::newRow("WebP quality abc") << "WebPQualityEdit" << "abc" << false << false << false;
    QTest::newRow("AVIF quality 100") << "AVIFQualityEdit" << "100" << true << true << true;
    QTest::newRow("AVIF quality 256 is no byte wrap") << "AVIFQualityEdit" << "256" << false << true << true;
    QTest::newRow("HEIC quality -1") << "HEICQualityEdit" << "-1" << false << true << true;
    QTest::newRow("HEIC quality empty") << "HEICQualityEdit" << "" << false << false << false;
  }
  void validation() {
    QFETCH(QString, EditName);
    QFETCH(QString, Text);
    QFETCH(bool, OK);
    QFETCH(bool, Test);
    QFETCH(bool, SysColors);
    // Edit, not Find, so that a missing name fails this row instead of aborting the whole run.
    QLineEdit* E = Edit(*FForm, EditName);
    QVERIFY(E);
    // Typed, as the user would, so that the change handler runs.
    E->selectAll();
    // Selecting all and deleting empties the edit first, so the typed keys form the whole text.
    // For the empty rows, the deletion alone is the change.
    QTest::keyClick(E, Qt::Key_Delete);
    QTest::keyClicks(E, Text);
    // Shows that the edit took every key; no validator or mask filtered the input.
    QCOMPARE(E->text(), Text);
    QCOMPARE(OKButton(*FForm)->isEnabled(), OK);
    QCOMPARE(Find<QPushButton>(*FForm, "JPEGPrevButton")->isEnabled(), Test);
    // isHidden reflects an explicit hide even on a tab that is not current. isVisible would read
    // false for every control off the shown page.
    QCOMPARE(!Find<QCheckBox>(*FForm, "OptPalIncludeSysColCB")->isHidden(), SysColors);
  }

  // Typing a valid value after an invalid one enables OK again.
  void validationRecovers() {
    // setText, unlike typing, still runs the check, as the assertions after each call show.
    Find<QLineEdit>(*FForm, "FrameEdit")->setText(QStringLiteral("0"));
    QVERIFY(!OKButton(*FForm)->isEnabled());
    Find<QLineEdit>(*FForm, "FrameEdit")->setText(QStringLiteral("2"));
    QVERIFY(OKButton(*FForm)->isEnabled());
    Find<QLineEdit>(*FForm, "JPEGWQualityEdit")->setText(QStringLiteral("abc"));
    // A quality that is not a number also hides the system-colour box, even though the box sits on
    // another page.
    QVERIFY(Find<QCheckBox>(*FForm, "OptPalIncludeSysColCB")->isHidden());
    Find<QLineEdit>(*FForm, "JPEGWQualityEdit")->setText(QStringLiteral("75"));
    QVERIFY(!Find<QCheckBox>(*FForm, "OptPalIncludeSysColCB")->isHidden());
    QVERIFY(Find<QPushButton>(*FForm, "JPEGPrevButton")->isEnabled());
    QVERIFY(OKButton(*FForm)->isEnabled());
  }

  // Without an image to test the test button stays off whatever the quality.
  void testButtonWithoutResult_data() {
    // 0 passes no image, 1 an empty default-constructed graphic, and 2 the test image.
    QTest::addColumn<int>("Image");  // 0 none, 1 empty, 2 an image
    QTest::addColumn<bool>("Enabled");
    QTest::newRow("no image") << 0 << false;
    QTest::newRow("empty image") << 1 << false;
    QTest::newRow("image") << 2 << true;
  }
  void testButtonWithoutResult() {
    QFETCH(int, Image);
    QFETCH(bool, Enabled);
    const pg::TPixelGraphic Empty;
    // The empty graphic is local, so the form built from it must not outlive this function.
    const pg::TPixelGraphic* Result = Image == 0 ? nullptr : Image == 1 ? &Empty : FImage.get();
    // This dialog is never shown; the checks run on hidden controls.
    TKVOptionsForm Form(nullptr, Result);
    Form.TransferIn(FSettings);
    // All three qualities are valid, so OK stays on every time, and only the image decides the
    // test button.
    for (const char* Quality : {"0", "80", "100"}) {
      Find<QLineEdit>(Form, "JPEGWQualityEdit")->setText(QString::fromLatin1(Quality));
      QCOMPARE(Find<QPushButton>(Form, "JPEGPrevButton")->isEnabled(), Enabled);
      QVERIFY(OKButton(Form)->isEnabled());
    }
    bool Shown = false;
    Form.SetShowPreview([&Shown](TKVJPEGPreviewForm&) { Shown = true; });
    QSignalSpy Finished(&Form, &TKVOptionsForm::JPEGTestFinished);
    // Called directly because a disabled button ignores mouse clicks.
    Form.JPEGPrevButtonClick();  // as if clicked anyway: without an image nothing starts
    // With an image, the test is still running right after the call, because it runs on a worker.
    QCOMPARE(Form.JPEGTestRunning(), Enabled);
    // Waits only when a test started; otherwise no signal would ever come.
    if (Enabled) QVERIFY(Finished.wait(60000));
    QCOMPARE(Shown, Enabled);
  }

  // ---- transfer ----------------------------------------------------------------------------

  // Each radio button stands for one value of its setting, both ways.
  void radioCoding_data() {
    // Each row pairs one setting value with the radio button that stands for it.
    QTest::addColumn<QString>("Setting");
    QTest::addColumn<int>("Value");
    QTest::addColumn<QString>("Radio");
    QTest::newRow("English") << "Language" << 9 << "OptionsEnglishRB";
    QTest::newRow("German") << "Language" << 7 << "OptionsDeutschRB";
    QTest::newRow("search fast") << "FastUnknownPalette" << 1 << "SearchColorFastRB";
    QTest::newRow("search precise") << "FastUnknownPalette" << 0 << "SearchColorPreciseRB";
    QTest::newRow("write precise") << "JPEGCompMethod" << 0 << "JPEGWIntPreciseRB";
    QTest::newRow("write fast") << "JPEGCompMethod" << 1 << "JPEGWIntFastRB";
    QTest::newRow("write float") << "JPEGCompMethod" << 2 << "JPEGWFloatRB";
    QTest::newRow("read precise") << "JPEGDecompMethod" << 0 << "JPEGRIntPreciseRB";
    QTest::newRow("read fast") << "JPEGDecompMethod" << 1 << "JPEGRIntFastRB";
    QTest::newRow("read float") << "JPEGDecompMethod" << 2 << "JPEGRFloatRB";
    QTest::newRow("binary") << "PXMWriteBinary" << 1 << "PXMBinaryRB";
    QTest::newRow("ASCII") << "PXMWriteBinary" << 0 << "PXMASCIIRB";
    QTest::newRow("no compression") << "TIFFWriteCompression" << 1 << "TIFFCompNoneRB";
    QTest::newRow("LZW") << "TIFFWriteCompression" << 5 << "TIFFCompLZWRB";
    QTest::newRow("Deflate") << "TIFFWriteCompression" << 8 << "TIFFCompDeflateRB";
    // The compression setting takes the numeric codes listed here, not an index.
    QTest::newRow("PackBits") << "TIFFWriteCompression" << 32773 << "TIFFCompPackBitsRB";
    QTest::newRow("RGB") << "TIFFWriteTrueColorPhotInterpret" << 0 << "TIFFRGBRB";
    QTest::newRow("CMYK") << "TIFFWriteTrueColorPhotInterpret" << 1 << "TIFFCMYKRB";
    QTest::newRow("black is zero") << "TIFFWriteGrayScalePhotInterpret" << 0 << "TIFFBlackIsZeroRB";
    QTest::newRow("white is zero") << "TIFFWriteGrayScalePhotInterpret" << 1 << "TIFFWhiteIsZeroRB";
    QTest::newRow("II") << "TIFFWriteByteOrder" << 0 << "TIFFByteOrderIRB";
    QTest::newRow("MM") << "TIFFWriteByteOrder" << 1 << "TIFFByteOrderMRB";
    QTest::newRow("no unit") << "TIFFWriteResolutionUnit" << 0 << "TIFFResNoneRB";
    QTest::newRow("inch") << "TIFFWriteResolutionUnit" << 1 << "TIFFResInchRB";
    QTest::newRow("centimetre") << "TIFFWriteResolutionUnit" << 2 << "TIFFResCentimeterRB";
  }
  void radioCoding() {
    QFETCH(QString, Setting);
    QFETCH(int, Value);
    QFETCH(QString, Radio);
    auto* Button = FForm->findChild<QRadioButton*>(Radio);
    QVERIFY(Button);

    // The value is set first and then transferred in, so the button must follow the settings.
    SetChoice(FSettings, Setting, Value);
    FForm->TransferIn(FSettings);
    QVERIFY(Button->isChecked());

    // Another value in the settings, the button clicked: transfer out brings it back.
    SetChoice(FSettings, Setting, Setting == "TIFFWriteCompression" ? (Value == 1 ? 32773 : 1)
                                  : Setting == "Language"           ? (Value == 7 ? 9 : 7)
                                                                    : (Value == 0 ? 1 : 0));
    FForm->TransferIn(FSettings);
    // Proves that TransferIn clears the button, so the later checked state comes only from the
    // click.
    QVERIFY(!Button->isChecked());
    // Clicked at the indicator, like a user, so the dialog's own click handling runs.
    QTest::mouseClick(Button, Qt::LeftButton, {}, QPoint(8, Button->height() / 2));
    QVERIFY(Button->isChecked());
    FForm->TransferOut(FSettings);
    // TransferOut must write the clicked button's value over the other one.
    QCOMPARE(ChoiceOf(FSettings, Setting), Value);
  }

  // Every control goes in and comes out unchanged, for two different sets of values.
  void roundTrip_data() {
    QTest::addColumn<bool>("Changed");
    QTest::newRow("defaults") << false;
    QTest::newRow("every value changed") << true;
  }
  void roundTrip() {
    QFETCH(bool, Changed);
    // The defaults row leaves In and the library untouched. The changed row sets every field and
    // global to a non-default value, some at their limits, such as 2147483647 for the horizontal
    // resolution.
    TKVSettings In;
    if (Changed) {
      In.Language = 7;
      In.MemWarning = 1024;
      In.OptimizedPaletteSize = 17;
      In.OptimizedPaletteIncludeSys = false;
      In.RefinePalette = true;
      In.BorderWidth = 999;
      In.BorderColor = pg::RGBColor(12, 34, 56);
      In.FastUnknownPalette = false;
      In.SaveSuggestSourceFileName = true;
      In.SaveSuggestSourceDirectory = true;
      pg::JPEGCompMethod = 1;
      pg::JPEGCompQuality = 7;
      pg::JPEGCompProgressive = true;
      pg::JPEGDecompMethod = 2;
      pg::GammaCorrectOnLoad = false;
      pg::PNGWriteGamma = false;
      pg::AutoOrientOnLoad = false;
      pg::KeepMetadata = false;
      pg::DefaultGamma = 2.2L;  // no double holds it exactly
      pg::PXMWriteBinary = true;
      pg::TIFFWriteCompression = 32773;
      pg::TIFFWriteTrueColorPhotInterpret = 1;
      pg::TIFFWriteGrayScalePhotInterpret = 1;
      pg::TIFFWriteByteOrder = 1;
      pg::TIFFWriteResolutionUnit = 2;
      pg::TIFFWriteXResolutionNumerator = 2147483647;
      pg::TIFFWriteXResolutionDenominator = 3;
      pg::TIFFWriteYResolutionNumerator = 600;
      pg::TIFFWriteYResolutionDenominator = 7;
      pg::WebPQuality = 0;
      pg::WebPLossless = true;
      pg::AVIFCompQuality = 100;
      pg::HEICCompQuality = 33;
    }
    // The library values live in pg globals rather than in In, so they are snapshotted separately
    // after being set.
    const auto LibraryIn = kvtest::CopyOf(kvtest::LibrarySettings());
    FForm->TransferIn(In);
    // Every value in both rows is valid, so OK must be enabled.
    QVERIFY(OKButton(*FForm)->isEnabled());

    // Everything the dialog edits set to other values: transfer out must restore them all.
    TKVSettings Out;
    // Each Out field is chosen to differ from In, so an unwritten field fails its comparison.
    Out.Language = Changed ? 9 : 7;
    Out.MemWarning = 5;
    Out.OptimizedPaletteSize = 3;
    Out.OptimizedPaletteIncludeSys = !In.OptimizedPaletteIncludeSys;
    Out.RefinePalette = !In.RefinePalette;
    Out.BorderWidth = 3;
    Out.BorderColor = 1;
    Out.FastUnknownPalette = !In.FastUnknownPalette;
    Out.SaveSuggestSourceFileName = !In.SaveSuggestSourceFileName;
    Out.SaveSuggestSourceDirectory = !In.SaveSuggestSourceDirectory;
    // In the defaults row the reset alone would leave the library equal to the snapshot. The
    // explicit values below differ from both rows, so TransferOut must actually write them.
    ResetStoredLibrarySettings();
    pg::JPEGCompQuality = 99;
    pg::DefaultGamma = 3.0L;
    pg::TIFFWriteXResolutionNumerator = 1;
    pg::WebPQuality = 50;
    pg::WebPLossless = !pg::WebPLossless;
    pg::AVIFCompQuality = 1;
    pg::HEICCompQuality = 2;
    // Writes the dialog fields into Out and the library values into the pg globals.
    FForm->TransferOut(Out);

    QCOMPARE(Out.Language, In.Language);
    QCOMPARE(Out.MemWarning, In.MemWarning);
    QCOMPARE(Out.OptimizedPaletteSize, In.OptimizedPaletteSize);
    QCOMPARE(Out.OptimizedPaletteIncludeSys, In.OptimizedPaletteIncludeSys);
    QCOMPARE(Out.RefinePalette, In.RefinePalette);
    QCOMPARE(Out.BorderWidth, In.BorderWidth);
    QCOMPARE(Out.BorderColor, In.BorderColor);
    QCOMPARE(Out.FastUnknownPalette, In.FastUnknownPalette);
    QCOMPARE(Out.SaveSuggestSourceFileName, In.SaveSuggestSourceFileName);
    QCOMPARE(Out.SaveSuggestSourceDirectory, In.SaveSuggestSourceDirectory);
    // The whole library snapshot must match, not only the globals changed above.
    QVERIFY(kvtest::CopyOf(kvtest::LibrarySettings()) == LibraryIn);
  }

  // What the edits show, and what typed values give.
  void editsTransfer() {
    // Only these values are changed; every other edit shows its default, as the comparisons below
    // expect.
    FSettings.MemWarning = 64;
    FSettings.BorderWidth = 35;
    FSettings.BorderColor = pg::RGBColor(255, 128, 0);
    pg::TIFFWriteYResolutionDenominator = 4;
    pg::HEICCompQuality = 45;
    FForm->TransferIn(FSettings);
    QCOMPARE(Find<QLineEdit>(*FForm, "MemEdit")->text(), QStringLiteral("64"));
    QCOMPARE(Find<QLineEdit>(*FForm, "FrameEdit")->text(), QStringLiteral("35"));
    QCOMPARE(Find<QLineEdit>(*FForm, "ScreenGammaEdit")->text(), QStringLiteral("1.8"));
    QCOMPARE(Find<QLineEdit>(*FForm, "JPEGWQualityEdit")->text(), QStringLiteral("80"));
    QCOMPARE(Find<QLineEdit>(*FForm, "OptPalSizeEdit")->text(), QStringLiteral("252"));
    QCOMPARE(Find<QLineEdit>(*FForm, "TIFFResVertDEdit")->text(), QStringLiteral("4"));
    QCOMPARE(Find<QLineEdit>(*FForm, "WebPQualityEdit")->text(), QStringLiteral("80"));
    QCOMPARE(Find<QLineEdit>(*FForm, "AVIFQualityEdit")->text(), QStringLiteral("60"));
    QCOMPARE(Find<QLineEdit>(*FForm, "HEICQualityEdit")->text(), QStringLiteral("45"));
    // The colour shape shows the border colour, converted to a QColor with the same components.
    QCOMPARE(Find<TKVColorShape>(*FForm, "FrameShape")->GetBrushColor(), QColor(255, 128, 0));

    // Blanks around a number and a leading plus sign are accepted. " 100 " gives 100, "+5" gives 5
    // and " 0" gives 0.
    Find<QLineEdit>(*FForm, "MemEdit")->setText(QStringLiteral(" 100 "));
    Find<QLineEdit>(*FForm, "JPEGWQualityEdit")->setText(QStringLiteral("+5"));
    Find<QLineEdit>(*FForm, "ScreenGammaEdit")->setText(QStringLiteral("2.5"));
    Find<QLineEdit>(*FForm, "TIFFResHorizNEdit")->setText(QStringLiteral("72"));
    Find<QLineEdit>(*FForm, "WebPQualityEdit")->setText(QStringLiteral("100"));
    Find<QLineEdit>(*FForm, "AVIFQualityEdit")->setText(QStringLiteral(" 0"));
    Find<QLineEdit>(*FForm, "HEICQualityEdit")->setText(QStringLiteral("99"));
    FForm->TransferOut(FSettings);
    QCOMPARE(FSettings.MemWarning, 100);
    QCOMPARE(int(pg::JPEGCompQuality), 5);
    // 2.5 is exact in binary, so the long double compares equal after conversion.
    QCOMPARE(double(pg::DefaultGamma), 2.5);
    QCOMPARE(pg::TIFFWriteXResolutionNumerator, 72);
    QCOMPARE(int(pg::WebPQuality), 100);
    QCOMPARE(int(pg::AVIFCompQuality), 0);
    QCOMPARE(int(pg::HEICCompQuality), 99);
  }

  // The gamma in the user's notation; a point or a comma is read as the decimal
  // separator in any locale.
  void gammaLocale_data() {
    // Shown is the default gamma in the locale's own notation; Typed is read back to Gamma.
    QTest::addColumn<QString>("Locale");
    QTest::addColumn<QString>("Shown");
    QTest::addColumn<QString>("Typed");
    QTest::addColumn<double>("Gamma");
    QTest::newRow("German, comma") << "de_DE" << "1,8" << "2,2" << 2.2;
    QTest::newRow("German, point") << "de_DE" << "1,8" << "2.2" << 2.2;
    // In German, the point is taken as the decimal separator and not as grouping, so "1.500" gives
    // 1.5 and not 1500.
    QTest::newRow("German, grouping is no thousand") << "de_DE" << "1,8" << "1.500" << 1.5;
    QTest::newRow("English, point") << "en_US" << "1.8" << "2.2" << 2.2;
    QTest::newRow("English, comma") << "en_US" << "1.8" << "2,2" << 2.2;
  }
  void gammaLocale() {
    QFETCH(QString, Locale);
    QFETCH(QString, Shown);
    QFETCH(QString, Typed);
    QFETCH(double, Gamma);
    // Set before TransferIn, so the edit shows the gamma in this locale; cleanup restores C.
    QLocale::setDefault(QLocale(Locale));
    FForm->TransferIn(FSettings);
    QCOMPARE(Find<QLineEdit>(*FForm, "ScreenGammaEdit")->text(), Shown);
    Find<QLineEdit>(*FForm, "ScreenGammaEdit")->setText(Typed);
    QVERIFY(OKButton(*FForm)->isEnabled());
    FForm->TransferOut(FSettings);
    QCOMPARE(double(pg::DefaultGamma), Gamma);
  }

  // A text that never became valid cannot reach its setting, whatever closes the dialog.
  void invalidTextsKeepSettings() {
    // Each edit holds text out of range or not a number. "99999999999" is beyond a 32-bit int.
    Find<QLineEdit>(*FForm, "MemEdit")->setText(QStringLiteral("0"));
    Find<QLineEdit>(*FForm, "FrameEdit")->setText(QStringLiteral("abc"));
    Find<QLineEdit>(*FForm, "JPEGWQualityEdit")->setText(QStringLiteral("300"));
    Find<QLineEdit>(*FForm, "ScreenGammaEdit")->setText(QStringLiteral("11"));
    Find<QLineEdit>(*FForm, "TIFFResHorizNEdit")->setText(QStringLiteral("99999999999"));
    Find<QLineEdit>(*FForm, "OptPalSizeEdit")->setText(QStringLiteral("-4"));
    Find<QLineEdit>(*FForm, "WebPQualityEdit")->setText(QStringLiteral("356"));
    Find<QLineEdit>(*FForm, "AVIFQualityEdit")->setText(QStringLiteral("-1"));
    Find<QLineEdit>(*FForm, "HEICQualityEdit")->setText(QStringLiteral("x"));
    // Every one of these texts blocks OK.
    QVERIFY(!OKButton(*FForm)->isEnabled());
    const auto LibraryBefore = kvtest::CopyOf(kvtest::LibrarySettings());
    // Transferred out anyway. The dialog settings must keep their defaults and the library must
    // not change.
    FForm->TransferOut(FSettings);
    QCOMPARE(FSettings.MemWarning, 8);
    QCOMPARE(FSettings.BorderWidth, 20);
    QCOMPARE(FSettings.OptimizedPaletteSize, 252);
    QVERIFY(kvtest::CopyOf(kvtest::LibrarySettings()) == LibraryBefore);
  }

  // ---- colour ------------------------------------------------------------------------------

  void chooseColor_data() {
    QTest::addColumn<bool>("Confirm");
    QTest::newRow("confirmed") << true;
    QTest::newRow("cancelled") << false;
  }
  void chooseColor() {
    QFETCH(bool, Confirm);
    // SetChooseColor replaces the real colour dialog with a function that receives the current
    // colour. An empty optional stands for cancelling.
    FSettings.BorderColor = pg::RGBColor(10, 20, 30);
    FForm->TransferIn(FSettings);
    QColor Offered;
    FForm->SetChooseColor([&](const QColor& Initial) -> std::optional<QColor> {
      Offered = Initial;
      if (!Confirm) return std::nullopt;
      return QColor(200, 100, 50);
    });
    QTest::mouseClick(Find<QPushButton>(*FForm, "FrameChooseColorBtn"), Qt::LeftButton);
    // The offered colour is the shape's current colour, the one transferred in.
    QCOMPARE(Offered, QColor(10, 20, 30));
    FForm->TransferOut(FSettings);
    // A cancelled choice leaves the border colour as transferred in.
    QCOMPARE(FSettings.BorderColor, Confirm ? pg::RGBColor(200, 100, 50) : pg::RGBColor(10, 20, 30));
  }

  // The colour dialog itself, preset with the shape's colour.
  void colorDialog() {
    // Without a SetChooseColor function, the click opens the dialog's own colour dialog.
    FSettings.BorderColor = pg::RGBColor(1, 2, 3);
    FForm->TransferIn(FSettings);
    QColor Preset;
    bool WasVisible = false;
    // The timer fires inside the nested event loop that FrameChooseColorBtnClick runs while the
    // colour dialog is open. The call below returns only after accept closes it.
    QTimer::singleShot(0, FForm.get(), [this, &Preset, &WasVisible] {
      QColorDialog* Dialog = Find<QColorDialog>(*FForm, "FrameColorDialog");
      // Shows that the colour dialog was actually open when the timer fired.
      WasVisible = Dialog->isVisible();
      Preset = Dialog->currentColor();
      Dialog->setCurrentColor(QColor(0, 255, 128));
      // Accepting applies the colour set just before to the frame shape.
      Dialog->accept();
    });
    FForm->FrameChooseColorBtnClick();
    QVERIFY(WasVisible);
    QCOMPARE(Preset, QColor(1, 2, 3));
    QCOMPARE(Find<TKVColorShape>(*FForm, "FrameShape")->GetBrushColor(), QColor(0, 255, 128));
  }

  // ---- layout ------------------------------------------------------------------------------

  // In both languages every caption fits its control, no control overlaps another or
  // leaves its parent, and every tab shows its whole caption. Set KORVALA_SCREENSHOT_DIR
  // to keep pictures of every page.
  void layoutFits_data() {
    // Each language gets its own pass over every page.
    QTest::addColumn<int>("Language");
    QTest::newRow("English") << LanguageEnglish;
    QTest::newRow("German") << LanguageGerman;
  }
  void layoutFits() {
    QFETCH(int, Language);
    FSettings.Language = Language;
    // TransferIn recaptions the already shown dialog into the row's language.
    FForm->TransferIn(FSettings);
    FForm->show();
    QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
    // The dialog must fit within 720 by 480 in either language.
    QVERIFY2(FForm->width() <= 720 && FForm->height() <= 480,
             qPrintable(QStringLiteral("%1 x %2").arg(FForm->width()).arg(FForm->height())));

    QTabBar* Tabs = PageControl(*FForm)->tabBar();
    // Each tab must be at least as wide as its text plus the style's horizontal tab padding. For
    // example, a 100 px text with 24 px padding needs a 124 px tab.
    for (int i = 0; i < Tabs->count(); ++i)
      QVERIFY2(Tabs->tabRect(i).width() >= Tabs->fontMetrics().horizontalAdvance(Tabs->tabText(i)) +
                                               Tabs->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, Tabs),
               qPrintable(Tabs->tabText(i)));

    // The dialog was shown in English first: its size must not change while the user
    // goes through the pages in the new language.
    QCoreApplication::processEvents();
    // Taken after pending events are processed, so relayouts queued by the recaptioning have
    // already happened.
    const QSize Size = FForm->size();
    const QString ShotDir = qEnvironmentVariable("KORVALA_SCREENSHOT_DIR");
    for (int Page = 0; Page < PageControl(*FForm)->count(); ++Page) {
      QWidget* Sheet = PageControl(*FForm)->widget(Page);
      // Showing a page must not resize the dialog.
      PageControl(*FForm)->setCurrentIndex(Page);
      QCoreApplication::processEvents();
      QCOMPARE(FForm->size(), Size);
      for (QWidget* W : Sheet->findChildren<QWidget*>()) {
        // isVisibleTo ignores whether the sheet itself is on screen. It skips only controls hidden
        // on purpose, such as the system-colour box.
        if (!W->isVisibleTo(Sheet)) continue;
        const QString Name = W->objectName();
        // Geometry is in parent coordinates, so it must lie within the parent's own rectangle.
        QVERIFY2(W->parentWidget()->rect().contains(W->geometry()), qPrintable(Name + " leaves its parent"));
        // A wrapping label may be narrower than its one-line hint. It only needs the height its
        // text takes at its actual width.
        const bool Wraps = qobject_cast<QLabel*>(W) && static_cast<QLabel*>(W)->wordWrap();
        if (Wraps)
          QVERIFY2(W->height() >= W->heightForWidth(W->width()), qPrintable(Name + " clipped"));
        else if (qobject_cast<QLabel*>(W) || qobject_cast<QAbstractButton*>(W))
          QVERIFY2(W->width() >= W->sizeHint().width() && W->height() >= W->sizeHint().height(),
                   qPrintable(Name + " clipped"));
        // Only siblings are compared, because only their geometries share one coordinate system.
        // Each pair is checked from both sides.
        for (QWidget* Other : W->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
          if (Other != W && Other->isVisibleTo(Sheet))
            QVERIFY2(!W->geometry().intersects(Other->geometry()),
                     qPrintable(Name + " overlaps " + Other->objectName()));
      }
      if (!ShotDir.isEmpty()) {
        QDir().mkpath(ShotDir);
        // The page number is zero-padded to two digits, so the files sort in tab order. The JPEG
        // page in German becomes options_de_05_JPEGTabSheet.png.
        const QString File = QStringLiteral("%1/options_%2_%3_%4.png")
                                 .arg(ShotDir, Language == LanguageGerman ? "de" : "en")
                                 .arg(Page, 2, 10, QLatin1Char('0'))
                                 .arg(Sheet->objectName());
        QVERIFY(FForm->grab().save(File));
      }
    }
  }

  // ---- JPEG settings test -------------------------------------------------------------------

  void numberTexts_data() {
    // Value is read as milliseconds for Seconds and as bytes for Kilobytes.
    QTest::addColumn<qint64>("Value");
    QTest::addColumn<QString>("Locale");
    QTest::addColumn<QString>("Seconds");
    QTest::addColumn<QString>("Kilobytes");
    QTest::newRow("zero") << qint64(0) << "C" << "0" << "0";
    // Seconds divide by 1000 and kilobytes by 1024, with at most three decimals and no trailing
    // zeros. 1024 gives 1.024 seconds and 1 KB, and 1000 gives 0.9765625 KB, shown as 0.977.
    QTest::newRow("1024") << qint64(1024) << "C" << "1.024" << "1";
    QTest::newRow("1536") << qint64(1536) << "C" << "1.536" << "1.5";
    QTest::newRow("1000") << qint64(1000) << "C" << "1" << "0.977";
    QTest::newRow("1025") << qint64(1025) << "C" << "1.025" << "1.001";
    // 64 bytes are 0.0625 KB and round down to the even 0.062. 192 bytes are 0.1875 KB and round
    // up to the even 0.188.
    QTest::newRow("half down to even") << qint64(64) << "C" << "0.064" << "0.062";
    QTest::newRow("half up to even") << qint64(192) << "C" << "0.192" << "0.188";
    // 123456789 ms give 123456.789 seconds and 120563.2705… KB, and no group separators appear
    // even in en_US.
    QTest::newRow("no grouping") << qint64(123456789) << "en_US" << "123456.789" << "120563.271";
    QTest::newRow("German") << qint64(1536) << "de_DE" << "1,536" << "1,5";
  }
  void numberTexts() {
    QFETCH(qint64, Value);
    QFETCH(QString, Locale);
    QFETCH(QString, Seconds);
    QFETCH(QString, Kilobytes);
    QCOMPARE(SecondsText(Value, QLocale(Locale)), Seconds);
    QCOMPARE(KilobytesText(Value, QLocale(Locale)), Kilobytes);
  }

  // The test writes with the dialog's choices, not the library's settings, and puts the
  // library's settings back; the file is gone before the preview shows.
  void jpegTest_data() {
    // Image format, quality text, progressive flag and the two method buttons, all set in the
    // dialog before the test.
    QTest::addColumn<int>("BitCountNum");
    QTest::addColumn<QString>("Quality");
    QTest::addColumn<bool>("Progressive");
    QTest::addColumn<QString>("WriteMethod");
    QTest::addColumn<QString>("ReadMethod");
    QTest::newRow("quality 10") << 3 << "10" << false << "JPEGWIntPreciseRB" << "JPEGRIntPreciseRB";
    QTest::newRow("quality 90") << 3 << "90" << false << "JPEGWIntFastRB" << "JPEGRFloatRB";
    QTest::newRow("progressive") << 3 << "50" << true << "JPEGWFloatRB" << "JPEGRIntFastRB";
    QTest::newRow("palette image converted unasked") << 1 << "80" << false << "JPEGWFloatRB" << "JPEGRIntPreciseRB";
    QTest::newRow("1-bit image converted unasked") << 0 << "80" << false << "JPEGWFloatRB" << "JPEGRIntPreciseRB";
  }
  void jpegTest() {
    QFETCH(int, BitCountNum);
    QFETCH(QString, Quality);
    QFETCH(bool, Progressive);
    QFETCH(QString, WriteMethod);
    QFETCH(QString, ReadMethod);
    // QTemporaryDir removes the folder on destruction. It is declared before InFolder, so TMPDIR
    // is restored before the folder goes.
    const QTemporaryDir Folder;
    const TTempFolder InFolder(Folder.path());
    const auto Image = DetailedImage(120, 90, BitCountNum);
    TKVOptionsForm Form(nullptr, Image.get());
    // The library's own quality and progressive flag are set unlike the dialog's. Writing with
    // them would give a different file size, and they are what must come back.
    pg::JPEGCompQuality = 33;
    pg::JPEGCompProgressive = !Progressive;
    Form.TransferIn(FSettings);
    // Snapshot taken after TransferIn. The dialog's choices below change only controls, not the
    // library.
    const auto LibraryBefore = kvtest::CopyOf(kvtest::LibrarySettings());
    Find<QLineEdit>(Form, "JPEGWQualityEdit")->setText(Quality);
    Find<QCheckBox>(Form, "JPEGWProgressiveCB")->setChecked(Progressive);
    Form.findChild<QRadioButton*>(WriteMethod)->setChecked(true);
    Form.findChild<QRadioButton*>(ReadMethod)->setChecked(true);
    TShown Shown;
    // The data tag with underscores names the optional screenshot, for example
    // jpeg_preview_quality_10.
    CaptureInto(Form, Shown, "jpeg_preview_" + QString(QTest::currentDataTag()).replace(' ', '_'));
    QString Error;
    // Replaces the error message box with a sink, so a failure shows up as text instead of
    // blocking.
    Form.SetShowError([&Error](const QString& Message) { Error = Message; });

    ClickTestAndWait(Form);
    QCOMPARE(Error, QString());
    QVERIFY(Shown.Shown);
    QCOMPARE(Shown.Title, QStringLiteral("Test of JPEG-settings"));
    // The time labels carry a number of seconds in their fixed wording, in the C locale set for
    // the tests.
    QVERIFY2(QRegularExpression("^Write: \\d+(\\.\\d+)? sec\\.$").match(Shown.Write).hasMatch(), qPrintable(Shown.Write));
    QVERIFY2(QRegularExpression("^Read: \\d+(\\.\\d+)? sec\\.$").match(Shown.Read).hasMatch(), qPrintable(Shown.Read));
    QCOMPARE(Shown.Action, QString());
    QCOMPARE(Shown.ImageSize, QSize(120, 90));
    // The test file is created in the redirected temporary folder with the KVT prefix.
    QVERIFY2(QString::fromStdString(Shown.FileName).startsWith(Folder.path() + "/KVT"), Shown.FileName.c_str());
    QVERIFY(!Shown.FileExists);
    // Already restored while the preview was up, and still restored now.
    QVERIFY(Shown.Library == LibraryBefore);
    QVERIFY(kvtest::CopyOf(kvtest::LibrarySettings()) == LibraryBefore);
    QCOMPARE(TestFilesIn(Folder.path()), QStringList());

    // The same image written with the dialog's choices gives the size shown.
    {
      const kvtest::TSettingsGuard Restore;
      // Reproduces the dialog's choices in the library inside a guarded block, then writes the
      // same image to memory.
      pg::JPEGCompQuality = static_cast<std::uint8_t>(Quality.toInt());
      pg::JPEGCompProgressive = Progressive;
      // The write buttons map to methods 0, 1 and 2, as in radioCoding.
      pg::JPEGCompMethod = WriteMethod == "JPEGWIntPreciseRB" ? 0 : WriteMethod == "JPEGWIntFastRB" ? 1 : 2;
      pg::TPixelGraphic Copy;
      Copy.Assign(Image.get());
      // Palette and 1-bit images are converted to true colour without asking, matching the rows
      // named converted unasked.
      Copy.SetSaveColorResWarningAction(pg::pgwaIgnore);
      pg::TMemoryStream Expected;
      Copy.SaveToStreamExt(Expected, "jpg");
      // The shown size must be exactly the in-memory file's size in the same kilobyte notation.
      QCOMPARE(Shown.Size, "File-size: " + KilobytesText(Expected.GetSize()) + " KB.");
    }
  }

  void lowerQualitySmallerFile() {
    // Each call installs a fresh capture, runs a test and returns the shown kilobytes, or -1 when
    // no preview came.
    auto SizeAt = [this](const char* Quality) {
      Find<QLineEdit>(*FForm, "JPEGWQualityEdit")->setText(QString::fromLatin1(Quality));
      TShown Shown;
      CaptureInto(*FForm, Shown);
      ClickTestAndWait(*FForm);
      return Shown.Shown ? NumberIn(Shown.Size) : -1.0;
    };
    // Copied into the image the form already points at, so the larger picture is tested without
    // rebuilding the dialog.
    FImage->Assign(DetailedImage(200, 150).get());
    const auto LibraryBefore = kvtest::CopyOf(kvtest::LibrarySettings());
    const double Low = SizeAt("10");
    const double High = SizeAt("90");
    // At quality 10 the file must be smaller than at 90, and both must have produced a number.
    QVERIFY2(Low > 0 && Low < High, qPrintable(QStringLiteral("%1 KB vs %2 KB").arg(Low).arg(High)));
    QVERIFY(kvtest::CopyOf(kvtest::LibrarySettings()) == LibraryBefore);
  }

  void jpegTestGerman() {
    // The stored language decides the preview's wording as well as the dialog's captions.
    FSettings.Language = LanguageGerman;
    FForm->TransferIn(FSettings);
    TShown Shown;
    CaptureInto(*FForm, Shown, "jpeg_preview_german");
    ClickTestAndWait(*FForm);
    QVERIFY(Shown.Shown);
    QCOMPARE(Shown.Title, QStringLiteral("Test der JPEG-Einstellungen"));
    QVERIFY2(QRegularExpression("^Schreiben: \\d+(\\.\\d+)? Sek\\.$").match(Shown.Write).hasMatch(),
             qPrintable(Shown.Write));
    QVERIFY2(QRegularExpression("^Lesen: \\d+(\\.\\d+)? Sek\\.$").match(Shown.Read).hasMatch(), qPrintable(Shown.Read));
    // The size pattern contains an umlaut and ß, so it is read as UTF-8.
    QVERIFY2(QRegularExpression(QString::fromUtf8("^Datei-Größe: \\d+(\\.\\d+)? KB\\.$")).match(Shown.Size).hasMatch(),
             qPrintable(Shown.Size));
  }

  // While the test runs the action label tells what happens, painted at once.
  void actionLabelDuringTest() {
    // The JPEG page is made current so that its action label is visible and actually gets painted.
    PageControl(*FForm)->setCurrentWidget(Find<QWidget>(*FForm, "JPEGTabSheet"));
    QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
    TPaintLog Painted;
    // The filter records each text the label shows while being painted.
    Find<QLabel>(*FForm, "JPEGPrevActionLabel")->installEventFilter(&Painted);
    TShown Shown;
    CaptureInto(*FForm, Shown);
    ClickTestAndWait(*FForm);
    QVERIFY(Shown.Shown);
    const qsizetype Writing = Painted.Texts.indexOf(QStringLiteral("Writing test-file!"));
    const qsizetype Reading = Painted.Texts.indexOf(QStringLiteral("Reading test-file!"));
    // Both texts must have been painted, the writing one before the reading one, so the label is
    // repainted as the work goes on.
    QVERIFY2(Writing >= 0 && Reading > Writing, qPrintable(Painted.Texts.join(" | ")));
    QCOMPARE(Shown.Action, QString());
    // The label is empty both while the preview is up and after the test.
    QCOMPARE(Find<QLabel>(*FForm, "JPEGPrevActionLabel")->text(), QString());
  }

  // A failure is reported after the file is removed and the settings are restored; no
  // preview appears.
  void jpegTestFailure_data() {
    // With the folder present, the width makes the JPEG write fail. Without it, no temporary file
    // can be created. Message is the expected start of the reported text.
    QTest::addColumn<bool>("FolderExists");
    QTest::addColumn<QString>("Message");
    QTest::newRow("JPEG cannot hold the width") << true << "JPG: ";
    QTest::newRow("no temporary folder") << false << "Cannot create a temporary file";
  }
  void jpegTestFailure() {
    QFETCH(bool, FolderExists);
    QFETCH(QString, Message);
    const QTemporaryDir Folder;
    // Pointing TMPDIR at a path that does not exist makes creating the file fail.
    const QString TempPath = FolderExists ? Folder.path() : Folder.path() + "/missing";
    const TTempFolder InFolder(TempPath);
    // Wider than any JPEG file can be.
    const auto Wide = DetailedImage(70000, 1);
    TKVOptionsForm Form(nullptr, Wide.get());
    Form.TransferIn(FSettings);
    // The dialog asks for float writing while the library holds method 0. The library at error
    // time must therefore equal the snapshot rather than the dialog's choices.
    Find<QLineEdit>(Form, "JPEGWQualityEdit")->setText(QStringLiteral("12"));
    Find<QRadioButton>(Form, "JPEGWFloatRB")->setChecked(true);
    pg::JPEGCompMethod = 0;
    const auto LibraryBefore = kvtest::CopyOf(kvtest::LibrarySettings());
    TShown Shown;
    CaptureInto(Form, Shown);
    QString Error;
    decltype(kvtest::CopyOf(kvtest::LibrarySettings())) LibraryAtError;
    // Starts as a non-empty marker, so the empty-list check fails if the error callback never ran.
    QStringList FilesAtError{QStringLiteral("not reported")};
    Form.SetShowError([&](const QString& Text) {
      Error = Text;
      LibraryAtError = kvtest::CopyOf(kvtest::LibrarySettings());
      // Listed inside the callback to show the file was removed before the error was reported.
      // With the missing subfolder this lists its existing parent.
      FilesAtError = TestFilesIn(Folder.path());
    });

    ClickTestAndWait(Form);
    QVERIFY2(Error.startsWith(Message), qPrintable(Error));
    QVERIFY(!Shown.Shown);
    QVERIFY(LibraryAtError == LibraryBefore);
    QCOMPARE(FilesAtError, QStringList());
    QCOMPARE(Find<QLabel>(Form, "JPEGPrevActionLabel")->text(), QString());
    // No preview form was created as a child of the dialog.
    QVERIFY(Form.findChildren<TKVJPEGPreviewForm*>().isEmpty());
  }
  // While the test runs the dialog stays usable and shows that it is busy; a second
  // click starts nothing; the one result is shown when the worker is done.
  void jpegTestWhileRunning() {
    const QTemporaryDir Folder;
    const TTempFolder InFolder(Folder.path());
    TWorkerGate Gate;
    // The worker now blocks at the gate before doing any work, so the running state can be
    // inspected.
    FForm->SetJPEGTestGate(Gate.Hook());
    TShown Shown;
    int Previews = 0;
    CaptureInto(*FForm, Shown);
    // Counts previews, so a second worker would show up as a second preview.
    FForm->SetShowPreview([&Previews](TKVJPEGPreviewForm&) { ++Previews; });
    QSignalSpy Finished(FForm.get(), &TKVOptionsForm::JPEGTestFinished);
    const auto LibraryBefore = kvtest::CopyOf(kvtest::LibrarySettings());
    // A quality different from the stored one, so the library differs from its snapshot while the
    // worker runs.
    Find<QLineEdit>(*FForm, "JPEGWQualityEdit")->setText(QStringLiteral("30"));

    FForm->JPEGPrevButtonClick();
    // QTRY_COMPARE keeps the event loop running until the worker has reached the gate.
    QTRY_COMPARE(Gate.Arrived(), 1);
    QVERIFY(FForm->JPEGTestRunning());
    QCOMPARE(FForm->cursor().shape(), Qt::BusyCursor);
    // The writing text is already set before the worker passes the gate.
    QCOMPARE(Find<QLabel>(*FForm, "JPEGPrevActionLabel")->text(), QStringLiteral("Writing test-file!"));
    // A second click while running must start no second worker; Arrived staying at 1 below proves
    // it.
    FForm->JPEGPrevButtonClick();
    // The checks while typing keep working while the worker is blocked.
    Find<QLineEdit>(*FForm, "FrameEdit")->setText(QStringLiteral("0"));
    QVERIFY(!OKButton(*FForm)->isEnabled());
    Find<QLineEdit>(*FForm, "FrameEdit")->setText(QStringLiteral("20"));
    QVERIFY(OKButton(*FForm)->isEnabled());

    // The worker can finish only after this call, and the result then arrives through the event
    // loop.
    Gate.Release();
    QVERIFY(Finished.wait(60000));
    QCOMPARE(Previews, 1);
    QCOMPARE(Gate.Arrived(), 1);
    QVERIFY(!FForm->JPEGTestRunning());
    // The busy cursor is taken back when the result is handled.
    QCOMPARE(FForm->cursor().shape(), Qt::ArrowCursor);
    QVERIFY(kvtest::CopyOf(kvtest::LibrarySettings()) == LibraryBefore);
    QCOMPARE(TestFilesIn(Folder.path()), QStringList());
  }

  // Closing or destroying the dialog while the test runs waits for the worker and drops
  // its result: no preview, no error, the settings and the temporary folder as before.
  void jpegTestAbandoned_data() {
    // Closing keeps the dialog object; destroying it ends its lifetime while the worker may still
    // run.
    QTest::addColumn<bool>("Destroy");
    QTest::newRow("dialog closed") << false;
    QTest::newRow("dialog destroyed") << true;
  }
  void jpegTestAbandoned() {
    QFETCH(bool, Destroy);
    const QTemporaryDir Folder;
    const TTempFolder InFolder(Folder.path());
    TWorkerGate Gate;
    // The gate holds the worker so that closing or destroying happens while the test is running.
    FForm->SetJPEGTestGate(Gate.Hook());
    bool Reported = false;
    FForm->SetShowPreview([&Reported](TKVJPEGPreviewForm&) { Reported = true; });
    FForm->SetShowError([&Reported](const QString&) { Reported = true; });
    QSignalSpy Finished(FForm.get(), &TKVOptionsForm::JPEGTestFinished);
    const auto LibraryBefore = kvtest::CopyOf(kvtest::LibrarySettings());
    Find<QLineEdit>(*FForm, "JPEGWQualityEdit")->setText(QStringLiteral("30"));
    FForm->JPEGPrevButtonClick();
    QTRY_COMPARE(Gate.Arrived(), 1);
    // While the worker waits at the gate, the library holds the dialog's choices, so the later
    // equality proves a real restore.
    QVERIFY(kvtest::CopyOf(kvtest::LibrarySettings()) != LibraryBefore);

    // Released first because closing or destroying waits for the worker, which would otherwise
    // stay blocked at the gate.
    Gate.Release();
    if (Destroy) {
      // Destroys the dialog while the worker may still run. cleanup later resets an already empty
      // pointer.
      FForm.reset();
    } else {
      FForm->reject();
      // Right after reject returns, no test is running any more and the action label is already
      // empty.
      QVERIFY(!FForm->JPEGTestRunning());
      QCOMPARE(Find<QLabel>(*FForm, "JPEGPrevActionLabel")->text(), QString());
    }
    QVERIFY(kvtest::CopyOf(kvtest::LibrarySettings()) == LibraryBefore);
    QCOMPARE(TestFilesIn(Folder.path()), QStringList());
    QVERIFY(!Reported);
    // The dropped result emits no finished signal either.
    QCOMPARE(Finished.count(), 0);
  }

  // A new program language recaptions the dialog in the language chosen in it.
  void languageChangeRecaptions() {
    // German is the language chosen in the dialog; the stale texts below must be replaced in it.
    FForm->ApplyLanguage(LanguageGerman);
    auto* Cancel = Find<QPushButton>(*FForm, "CancelButton");
    Cancel->setText(QStringLiteral("stale"));
    PageControl(*FForm)->setTabText(0, QStringLiteral("stale"));
    QEvent Change(QEvent::LanguageChange);
    // sendEvent delivers synchronously, so the captions are already renewed when the checks run.
    QCoreApplication::sendEvent(FForm.get(), &Change);
    QCOMPARE(Cancel->text(), QStringLiteral("Abbruch"));
    // Tab texts are renewed as well as button texts.
    QCOMPARE(PageControl(*FForm)->tabText(0), QStringLiteral("Sprache/Language"));
  }
};

// Creates the application object and runs every private slot as a test. The moc include compiles
// the meta-object code of this Q_OBJECT class declared in a .cpp file.
QTEST_MAIN(OptionsFormTest)
#include "options_form_test.moc"
