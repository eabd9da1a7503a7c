// The paint image: when the viewer needs one, what the producer builds for each screen
// depth, how results and progress reach the owner's thread, stopping a production, and
// the progress clocks.

#include <QtTest>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>

#include "pgraphic/optimized_palette.h"
#include "pgraphic/qt/paint_thread.h"
#include "pgraphic/qt/progress_clock.h"
#include "tests/qt/test_images.h"

using namespace pg;
using kvtest::PatternImage;

namespace {

// A pattern image of the given depth; with a standard Ident its palette is that one and
// its pixels stay inside it (pUnknown keeps the pattern's own palette).
std::unique_ptr<TPixelGraphic> Image(int BitCountNum, int Width, int Height, TPaletteIdent Ident = pUnknown) {
  // PatternImage supplies the pixels; only palette depths (below 3) get the named standard palette
  // here, so a true-colour image keeps whatever ident PatternImage gave it.
  auto G = PatternImage(BitCountNum, Width, Height);
  if (BitCountNum < 3 && Ident != pUnknown) {
    // The ident is set before the loop so that PaletteCount in the loop already reports the new
    // palette's size.
    G->SetPaletteIdent(Ident);
    for (int y = 0; y < Height; ++y)
      for (int x = 0; x < Width; ++x) G->SetPixel(x, y, G->GetPixel(x, y) % G->PaletteCount());
  }
  return G;
}

// Compares size, depth code and every pixel value; palettes are not compared, so two images with
// equal indices but different palettes still count as the same.
bool SamePixels(const TPixelGraphic& A, const TPixelGraphic& B) {
  if (A.GetWidth() != B.GetWidth() || A.GetHeight() != B.GetHeight() || A.GetBitCountNum() != B.GetBitCountNum())
    return false;
  for (int y = 0; y < A.GetHeight(); ++y)
    for (int x = 0; x < A.GetWidth(); ++x)
      if (A.GetPixel(x, y) != B.GetPixel(x, y)) return false;
  return true;
}

// Collects what a producer hands to its owner.
struct TReceiver {
  // The object whose thread results are delivered on; queuedResultIsDropped swaps in its own
  // context to destroy it independently of the receiver.
  QObject Context;
  std::unique_ptr<TPixelGraphic> Result;
  // Counts deliveries, so a check can tell none from one from a duplicate.
  int Results = 0;
  // Thread of the most recent delivery, compared with Context's thread to prove delivery went
  // through the owner's event loop.
  QThread* ResultThread = nullptr;
  // x holds the step, y the percentage.
  QList<QPoint> Reports;  // (step, percent)

  // Both callbacks capture this, so the receiver must outlive any delivery the producer may still
  // make.
  TCreatePaintPGThread::TTarget Target() {
    return {&Context,
            [this](std::unique_ptr<TPixelGraphic> PaintImage) {
              // Keeps only the latest paint image; an earlier one is freed when a later one
              // arrives.
              Result = std::move(PaintImage);
              ++Results;
              ResultThread = QThread::currentThread();
            },
            [this](int Step, int Percent) { Reports.append(QPoint(Step, Percent)); }};
  }
};

// A clock that holds the worker at its Nth reading until the test opens it, so that a
// stop lands at a known row however fast the worker runs.
class TClockGate {
public:
  // FHoldAt counts readings from 1; with 0 the gate never holds because the first increment
  // already makes FCalls 1.
  explicit TClockGate(int HoldAt) : FHoldAt(HoldAt) {}

  // Every reading is counted; the FHoldAt-th marks the gate held, wakes WaitUntilHeld and blocks
  // until Open. It always returns 0, so the clock itself never moves and only the counting
  // matters.
  std::uint64_t Tick() {
    std::unique_lock Lock(FMutex);
    if (++FCalls == FHoldAt) {
      FHeld = true;
      FChanged.notify_all();
      // The predicate form survives spurious wakeups and returns at once if Open came first.
      FChanged.wait(Lock, [this] { return FOpen; });
    }
    return 0;
  }
  // Returns false if the worker has not reached the held reading within 60 seconds, so a hung
  // worker fails the check instead of blocking forever.
  bool WaitUntilHeld() {
    std::unique_lock Lock(FMutex);
    return FChanged.wait_for(Lock, std::chrono::seconds(60), [this] { return FHeld; });
  }
  // FOpen stays true, so the held reader goes on and no later reading waits again.
  void Open() {
    const std::lock_guard Lock(FMutex);
    FOpen = true;
    FChanged.notify_all();
  }
  // Read under the lock because the worker increments FCalls concurrently.
  int Calls() {
    const std::lock_guard Lock(FMutex);
    return FCalls;
  }

private:
  std::mutex FMutex;
  std::condition_variable FChanged;
  const int FHoldAt;
  int FCalls = 0;
  bool FHeld = false;
  bool FOpen = false;
};

// Draws the clocks over a white widget, so that a grab shows them as the viewer would.
class TClockWidget : public QWidget {
public:
  // Forwarded to DrawProgressClocks on every paint; changing them takes effect on the next grab.
  int Step = 1, Percent = 0;
  bool Five = false;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter P(this);
    // The white fill makes every pixel a clock leaves untouched read back as white.
    P.fillRect(rect(), Qt::white);
    // Black is the line colour for outline and hands, the grey fills the face.
    DrawProgressClocks(P, rect(), Step, Percent, Five, Qt::black, QColor(128, 128, 128));
  }
};

}  // namespace

class PaintThreadTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TPixelGraphic> FLarge;  // long enough to stop in the middle

private slots:
  // Runs once before all slots; the 3000 x 2000 true-colour image is shared by every round of
  // terminateStopsWithinOneRow.
  void initTestCase() {
    FLarge = std::make_unique<TPixelGraphic>();
    FLarge->SetFormat(3000, 2000, 3);
    for (int y = 0; y < FLarge->GetHeight(); ++y) {
      // Rows are written through the scan line for speed; each byte is (i * 7 + y * 3) truncated
      // to 8 bits, so neighbouring rows and bytes differ.
      std::uint8_t* Row = FLarge->GetScanLine(y);
      for (int i = 0; i < FLarge->BytesPerLine(); ++i) Row[i] = static_cast<std::uint8_t>(i * 7 + y * 3);
    }
  }

  // --- the decision ------------------------------------------------------------

  void paintImageNeeded_data() {
    QTest::addColumn<int>("Depth");      // screen bits per pixel
    QTest::addColumn<int>("BitCountNum");
    QTest::addColumn<int>("Ident");
    QTest::addColumn<bool>("Stretched");  // picture box of another size than the image
    QTest::addColumn<int>("Mode");
    QTest::addColumn<bool>("Stale");
    QTest::addColumn<bool>("Reduce");
    QTest::addColumn<int>("Palette8");
    QTest::addColumn<bool>("Need");
    // Short aliases for the enum values keep each row on one line.
    const int O = pOptimized252Sys16, TC = pTrueColor, U = pUnknown, S252 = pSpecial252, Sys16 = pSys16;
    const int G16 = pGray16, G256 = pGray256, Src = pSource, F = smFast, M = smMedium, P = smPrecise;
    // At 24 bits the rows expect no paint image with smFast or at the image's own size, and one
    // for medium or precise at another size.
    QTest::newRow("24: fast at another size") << 24 << 3 << TC << true << F << true << false << O << false;
    QTest::newRow("24: fast, 8-bit image") << 24 << 2 << U << true << F << true << false << O << false;
    QTest::newRow("24: 4-bit image unstretched") << 24 << 1 << G16 << false << P << true << false << O << false;
    QTest::newRow("24: precise at another size") << 24 << 3 << TC << true << P << false << false << O << true;
    QTest::newRow("24: medium at another size") << 24 << 2 << U << true << M << false << false << O << true;
    QTest::newRow("24: precise at the same size") << 24 << 3 << TC << false << P << true << false << O << false;
    // At 8 bits an 8-bit image whose palette is already the wanted one (or pSource is wanted) is
    // drawn as it is unless stretched with a slower mode; another palette needs one, except when
    // ReduceOnLoad is set and the image is not stale.
    QTest::newRow("8: identity as wanted") << 8 << 2 << S252 << false << F << true << false << S252 << false;
    QTest::newRow("8: source palette wanted") << 8 << 2 << U << false << F << true << false << Src << false;
    QTest::newRow("8: source palette wanted, stretched") << 8 << 2 << U << true << P << false << false << Src << true;
    QTest::newRow("8: identity as wanted, stretched") << 8 << 2 << S252 << true << M << false << false << S252 << true;
    QTest::newRow("8: other identity") << 8 << 2 << U << false << F << false << false << O << true;
    QTest::newRow("8: other identity, reduced, fresh") << 8 << 2 << U << false << F << false << true << O << false;
    QTest::newRow("8: other identity, reduced, stale") << 8 << 2 << U << false << F << true << true << O << true;
    QTest::newRow("8: true colour") << 8 << 3 << TC << false << F << false << false << O << true;
    // At 4 bits the only image drawn as it is, is a 4-bit pSys16 image at its own size; every
    // other depth or palette needs a paint image, again except reduced and fresh.
    QTest::newRow("4: black and white") << 4 << 0 << int(pBlackWhite) << false << F << false << false << O << true;
    QTest::newRow("4: system greys") << 4 << 1 << int(pSysGray4) << false << F << false << false << O << true;
    QTest::newRow("4: 16 greys") << 4 << 1 << G16 << false << F << false << false << O << true;
    QTest::newRow("4: system 16") << 4 << 1 << Sys16 << false << F << false << false << O << false;
    QTest::newRow("4: system 16, stretched") << 4 << 1 << Sys16 << true << P << false << false << O << true;
    QTest::newRow("4: system 16 in 8 bits") << 4 << 2 << Sys16 << false << F << false << false << O << true;
    QTest::newRow("4: 256 greys") << 4 << 2 << G256 << false << F << false << false << O << true;
    QTest::newRow("4: special 252") << 4 << 2 << S252 << false << F << false << false << O << true;
    QTest::newRow("4: 16 greys, reduced, fresh") << 4 << 1 << G16 << false << F << false << true << O << false;
    QTest::newRow("4: 16 greys, reduced, stale") << 4 << 1 << G16 << false << F << true << true << O << true;
    QTest::newRow("4: true colour") << 4 << 3 << TC << false << F << false << false << O << true;
  }

  // The image is 20 x 10, so Stretched means a 31 x 17 picture box and otherwise a box of exactly
  // the image's size.
  void paintImageNeeded() {
    QFETCH(int, Depth);
    QFETCH(int, BitCountNum);
    QFETCH(int, Ident);
    QFETCH(bool, Stretched);
    QFETCH(int, Mode);
    QFETCH(bool, Stale);
    QFETCH(bool, Reduce);
    QFETCH(int, Palette8);
    QFETCH(bool, Need);
    const auto G = Image(BitCountNum, 20, 10, TPaletteIdent(Ident));
    // Guards the row itself: the image really carries the ident the row names, so a wrong ident
    // cannot make a row pass by accident.
    QCOMPARE(G->PaletteIdent(), TPaletteIdent(Ident));
    TPaintSettings S;
    S.DisplayDepth = Depth;
    S.StretchMode = TStretchMode(Mode);
    S.ReduceOnLoad = Reduce;
    S.Palette8BitSys8BitGraphic = TPaletteIdent(Palette8);
    QCOMPARE(PaintImageNeeded(G.get(), Stretched ? QSize(31, 17) : QSize(20, 10), Stale, S), Need);
  }

  // The settings (4 bits, precise, stale) would ask for a paint image for any real picture, so
  // only the null and empty images can explain the false results.
  void nothingToDrawNeedsNothing() {
    TPaintSettings S;
    S.DisplayDepth = 4;
    S.StretchMode = smPrecise;
    QVERIFY(!PaintImageNeeded(nullptr, QSize(30, 30), true, S));
    TPixelGraphic Empty;
    QVERIFY(!PaintImageNeeded(&Empty, QSize(30, 30), true, S));
  }

  // --- what is produced ---------------------------------------------------------

  void productionWithoutThread_data() {
    QTest::addColumn<int>("Depth");
    QTest::addColumn<int>("BitCountNum");
    QTest::addColumn<int>("Ident");
    QTest::addColumn<int>("Mode");
    QTest::addColumn<QSize>("PicBox");
    QTest::addColumn<bool>("Allow24");
    QTest::addColumn<int>("Palette24");
    QTest::addColumn<int>("Palette8");
    // Depth code of the result: 1 for 4 bits, 2 for 8 bits, 3 for 24 bits.
    QTest::addColumn<int>("WantNum");
    QTest::addColumn<int>("WantIdent");   // pOptimized252Sys16: an optimized palette; pSource: the image's
    QTest::addColumn<bool>("StretchFirst");
    QTest::addColumn<bool>("Mapped");     // translated through a palette map instead of converted
    const int O = pOptimized252Sys16, TC = pTrueColor, U = pUnknown, S252 = pSpecial252, Sys16 = pSys16;
    const int G16 = pGray16, G256 = pGray256, Src = pSource, F = smFast, M = smMedium, P = smPrecise;
    // Same equals the 40 x 32 source made in productionWithoutThread, Other differs in both
    // dimensions.
    const QSize Same(40, 32), Other(53, 29);
    // Every 4-bit screen row expects a 4-bit image in the system 16 palette, whatever the source.
    QTest::newRow("4: 16 greys") << 4 << 1 << G16 << F << Other << false << O << O << 1 << Sys16 << false << false;
    QTest::newRow("4: black and white") << 4 << 0 << int(pBlackWhite) << F << Same << false << O << O << 1 << Sys16 << false << false;
    QTest::newRow("4: 8 bits stretched") << 4 << 2 << G256 << P << Other << false << O << O << 1 << Sys16 << false << false;
    QTest::newRow("4: true colour") << 4 << 3 << TC << F << Same << false << O << O << 1 << Sys16 << false << false;
    // A true-colour source on an 8-bit screen gets an optimized palette when Palette24 names it,
    // names pSource or names nothing, and the fixed palette only when one is named.
    QTest::newRow("8: true colour, optimized") << 8 << 3 << TC << F << Other << false << O << O << 2 << O << false << false;
    QTest::newRow("8: true colour, source means optimized") << 8 << 3 << TC << F << Same << false << Src << O << 2 << O << false << false;
    QTest::newRow("8: true colour, fixed palette") << 8 << 3 << TC << M << Other << false << S252 << O << 2 << S252 << false << false;
    QTest::newRow("8: true colour, no palette named") << 8 << 3 << TC << F << Same << false << U << O << 2 << O << false << false;
    // With smFast the result keeps the image's size despite the Other box, which is why this row
    // is mapped.
    QTest::newRow("8: palette image, optimized, same size") << 8 << 2 << U << F << Other << false << O << O << 2 << O << false << true;
    // A 4-bit source is converted, not mapped, even at the same size.
    QTest::newRow("8: 4-bit image, optimized, same size") << 8 << 1 << U << P << Same << false << O << O << 2 << O << false << false;
    QTest::newRow("8: palette image, optimized, stretched") << 8 << 2 << U << M << Other << false << O << O << 2 << O << false << false;
    QTest::newRow("8: palette image, source palette") << 8 << 1 << U << P << Other << false << O << Src << 2 << Src << false << false;
    QTest::newRow("8: palette image, fixed palette") << 8 << 2 << U << F << Same << false << O << G256 << 2 << G256 << false << false;
    // With Allow24 the picture is first stretched in 24 bits and then reduced to an optimized
    // palette, although Palette8 names 256 greys.
    QTest::newRow("8: stretch first") << 8 << 2 << U << P << Other << true << O << G256 << 2 << O << true << false;
    // With a fixed palette for true colour no 24-bit stretch comes first.
    QTest::newRow("8: stretch first needs the optimized palette")
        << 8 << 3 << TC << P << Other << true << int(pSpecial216) << O << 2 << int(pSpecial216) << false << false;
    // At the image's own size there is nothing to stretch first, so the palette image is mapped as
    // usual.
    QTest::newRow("8: stretch first needs another size") << 8 << 2 << U << P << Same << true << O << O << 2 << O << false << true;
    // On a 24-bit screen the result is always true colour, whatever the mode.
    QTest::newRow("24: precise") << 24 << 3 << TC << P << Other << false << O << O << 3 << TC << false << false;
    QTest::newRow("24: palette image, medium") << 24 << 2 << U << M << Other << false << O << O << 3 << TC << false << false;
  }

  // The paint image has the screen's format and the picture box size (the image's with
  // smFast), and holds what the conversion engine makes of the image in that format, or
  // for a same-size palette image under an optimized palette each pixel's nearest entry.
  void productionWithoutThread() {
    QFETCH(int, Depth);
    QFETCH(int, BitCountNum);
    QFETCH(int, Ident);
    QFETCH(int, Mode);
    QFETCH(QSize, PicBox);
    QFETCH(bool, Allow24);
    QFETCH(int, Palette24);
    QFETCH(int, Palette8);
    QFETCH(int, WantNum);
    QFETCH(int, WantIdent);
    QFETCH(bool, StretchFirst);
    QFETCH(bool, Mapped);
    // More colours than an optimized palette holds, so that mapping and dithering differ.
    const auto Source = Image(BitCountNum, 40, 32, TPaletteIdent(Ident));
    TPaintSettings S;
    S.DisplayDepth = Depth;
    S.StretchMode = TStretchMode(Mode);
    S.Allow24BitStretch = Allow24;
    S.Palette8BitSys24BitGraphic = TPaletteIdent(Palette24);
    S.Palette8BitSys8BitGraphic = TPaletteIdent(Palette8);
    // Both settings must reach the paint image; the checks after DoTheWork read them back.
    S.DitherErrorLimit = 20;
    S.RGBWeighting = false;

    TReceiver R;
    // Driven on this thread by calling DoTheWork directly, without Resume.
    TCreatePaintPGThread Producer(true);
    // Each reading advances 50 ticks, one full throttle interval, so the clock never holds a
    // report back.
    Producer.SetTickSource([n = std::uint64_t{0}]() mutable { return n += 50; });  // every change would report
    // Prepare returns the size the paint image will have; with smFast that is the image's 40 x 32,
    // otherwise the picture box.
    const QSize Size = Producer.Prepare(*Source, PicBox, S, false, R.Target());
    const QSize WantSize = S.StretchMode == smFast ? QSize(40, 32) : PicBox;
    QCOMPARE(Size, WantSize);
    Producer.DoTheWork();
    QCOMPARE(R.Results, 1);  // handed over before DoTheWork returned
    // Nothing reached Reports by the time DoTheWork returned, although the clock would allow a
    // report at each reading.
    QVERIFY(R.Reports.isEmpty());
    // Two stages always, one more for a 24-bit stretch first and one more for building an
    // optimized palette; "8: stretch first" therefore ends at step 4.
    QCOMPARE(Producer.GetStep(), 2 + int(StretchFirst) + int(WantIdent == pOptimized252Sys16));

    TPixelGraphic& Paint = *R.Result;
    QCOMPARE(QSize(Paint.GetWidth(), Paint.GetHeight()), WantSize);
    QCOMPARE(Paint.GetBitCountNum(), WantNum);
    QCOMPARE(Paint.GetStretchMode(), S.StretchMode);
    QCOMPARE(Paint.GetDitherErrorLimit(), std::uint8_t{20});
    QCOMPARE(Paint.GetRGBWeighting(), false);
    // The result is handed over with no progress callback still set.
    QVERIFY(!Paint.GetOnProgress());  // nothing left pointing at the producer
    // An optimized palette holds more than 16 and at most 252 entries, and its last 16 are the
    // system 16 colours in order.
    if (WantIdent == pOptimized252Sys16) {
      QVERIFY(Paint.PaletteCount() > 16 && Paint.PaletteCount() <= 252);
      const auto Sys = StandardPalette(pSys16);
      for (int i = 0; i < 16; ++i) QCOMPARE(Paint.GetPaletteEntry(Paint.PaletteCount() - 16 + i), Sys[std::size_t(i)]);
    } else if (WantIdent == pSource) {
      // The source palette is expected entry for entry, not just by ident.
      QCOMPARE(Paint.PaletteCount(), Source->PaletteCount());
      for (int i = 0; i < Source->PaletteCount(); ++i) QCOMPARE(Paint.GetPaletteEntry(i), Source->GetPaletteEntry(i));
    } else {
      // Any other wanted palette is a standard one and is identified by its ident alone.
      QCOMPARE(Paint.PaletteIdent(), TPaletteIdent(WantIdent));
    }

    // Same size here, so each paint pixel must be the palette entry nearest the source colour at
    // the same position.
    if (Mapped) {
      // The colour cache is turned off before the NearestPaletteIndex lookups.
      Paint.SetColorCache(false);
      for (int y = 0; y < Paint.GetHeight(); ++y)
        for (int x = 0; x < Paint.GetWidth(); ++x)
          QCOMPARE(Paint.GetPixel(x, y), Paint.NearestPaletteIndex(Source->GetPixelColor(x, y)));
      return;
    }
    // The engine's own conversion of the same picture into the same format and palette.
    const TPixelGraphic* From = Source.get();
    TPixelGraphic Help;
    // Rebuilds the intermediate step: a 24-bit stretch to the picture box with the same mode, then
    // converted below like any other source.
    if (StretchFirst) {
      Help.SetStretchMode(S.StretchMode);
      Help.SetFormat(PicBox.width(), PicBox.height(), 3);
      Help.StretchFrom(*Source);
      From = &Help;
    }
    TPixelGraphic Want;
    Want.SetFormat(WantSize.width(), WantSize.height(), WantNum);
    // Palette results need the identical palette for the indices to be comparable.
    if (WantNum < 3) {
      // An optimized palette has no standard table, so its entries are copied from the paint
      // image; a standard one is set by ident.
      if (StandardPalette(Paint.PaletteIdent()).empty()) Want.CopyPaletteFrom(Paint);
      else Want.SetPaletteIdent(Paint.PaletteIdent());
    }
    Want.SetStretchMode(S.StretchMode);
    Want.SetDitherErrorLimit(20);
    Want.SetRGBWeighting(false);
    // StretchFrom converts size, depth and palette in one pass, with the same mode, dither limit
    // and weighting as the paint image.
    Want.StretchFrom(*From);
    QVERIFY(SamePixels(Paint, Want));
  }

  // An image the engine refuses (pixels past the end of its palette) gives no paint
  // image, and the failure stays inside the production.
  void failedProductionHandsNothingOver() {
    auto Source = PatternImage(2, 32, 24);  // indices up to 255
    // Cuts the palette to 100 entries, so pattern indices 100 to 255 point past it.
    Source->SetPaletteCount(100);
    TPaintSettings S;
    S.DisplayDepth = 8;
    TReceiver R;
    TCreatePaintPGThread Producer(true);
    Producer.Prepare(*Source, QSize(32, 24), S, false, R.Target());
    Producer.DoTheWork();
    // DoTheWork returned normally and nothing was delivered.
    QCOMPARE(R.Results, 0);
  }

  // A size no memory holds still gives an image to draw.
  void unallocatableSizeFallsBackTo1x1() {
    const auto Source = Image(3, 10, 10);
    TPaintSettings S;
    S.StretchMode = smPrecise;
    TReceiver R;
    TCreatePaintPGThread Producer(true);
    // Prepare still reports the requested size; only the delivered image shows the fallback.
    QCOMPARE(Producer.Prepare(*Source, QSize(100000, 100000), S, false, R.Target()), QSize(100000, 100000));
    Producer.DoTheWork();
    QVERIFY(R.Result);
    // A 1 x 1 image is delivered in place of the one that could not be allocated.
    QCOMPARE(QSize(R.Result->GetWidth(), R.Result->GetHeight()), QSize(1, 1));
  }

  // --- on a worker ----------------------------------------------------------------

  // The result is delivered by the owner's event loop on the owner's thread.
  void resultArrivesThroughTheEventLoop() {
    const auto Source = Image(3, 64, 48);
    TPaintSettings S;
    S.DisplayDepth = 8;
    S.StretchMode = smPrecise;
    TReceiver R;
    // Created with false and started with Resume, so the work runs on a worker thread.
    TCreatePaintPGThread Producer(false);
    Producer.Prepare(*Source, QSize(40, 30), S, true, R.Target());
    Producer.Resume();
    // WaitFor returns once the worker is finished; the result is then posted to Context's thread
    // but not yet run.
    Producer.WaitFor();
    QCOMPARE(R.Results, 0);  // posted, not called
    // QTRY_COMPARE spins the event loop until the posted delivery runs.
    QTRY_COMPARE(R.Results, 1);
    QCOMPARE(R.ResultThread, R.Context.thread());
    QCOMPARE(R.Result->GetWidth(), 40);
    // An 8-bit screen gives the 8-bit depth code 2.
    QCOMPARE(R.Result->GetBitCountNum(), 2);
    QVERIFY(!Producer.Terminated());
    // A second WaitFor on a finished producer returns at once.
    Producer.WaitFor();  // again: harmless
  }

  void progressReportsAreThrottled_data() {
    QTest::addColumn<QList<int>>("Calls");     // tick, step, max; ...
    QTest::addColumn<QList<int>>("Reported");  // percentages
    // A row is (tick, step, max) triples; the throttle keeps a report only when the tick lies in a
    // new 50-tick interval and the integer percentage differs from the last, e.g. 1000 and 1049
    // both fall in interval 20, while 1050 starts interval 21.
    QTest::newRow("new interval, new percentage") << QList<int>{1000, 10, 100} << QList<int>{10};
    QTest::newRow("same interval") << QList<int>{1000, 10, 100, 1049, 20, 100} << QList<int>{10};
    QTest::newRow("next interval") << QList<int>{1000, 10, 100, 1050, 20, 100} << QList<int>{10, 20};
    // 105 of 1000 is 10 percent after integer division, the same as the last report, so it is
    // dropped even in a new interval.
    QTest::newRow("same percentage") << QList<int>{1000, 10, 100, 1200, 10, 100, 1300, 105, 1000} << QList<int>{10};
    // 0 of 100 and 1 of 1000 both give 0 percent, the value a fresh production starts from, so
    // nothing is reported.
    QTest::newRow("unchanged from the start") << QList<int>{1000, 0, 100, 2000, 1, 1000} << QList<int>{};
    // Prepare runs at tick 0, so tick 49 is still the start's interval and only the report at tick
    // 50 gets through.
    QTest::newRow("interval of the start") << QList<int>{49, 50, 100, 50, 50, 100} << QList<int>{50};
    // A maximum of 0 counts as complete, 100 percent.
    QTest::newRow("no maximum is complete") << QList<int>{1000, 0, 0} << QList<int>{100};
    // Values are clamped: 300 of 200 reports 100 and -5 reports 0.
    QTest::newRow("beyond the maximum") << QList<int>{1000, 300, 200, 2000, -5, 200} << QList<int>{100, 0};
  }

  void progressReportsAreThrottled() {
    QFETCH(QList<int>, Calls);
    QFETCH(QList<int>, Reported);
    const auto Source = Image(3, 8, 8);
    TReceiver R;
    TCreatePaintPGThread Producer(false);
    std::uint64_t Now = 0;
    // Captured by reference, so assigning Now between calls sets the tick each Progress call
    // reads.
    Producer.SetTickSource([&Now] { return Now; });
    Producer.Prepare(*Source, QSize(8, 8), TPaintSettings{}, true, R.Target());
    for (qsizetype i = 0; i + 2 < Calls.size(); i += 3) {
      Now = std::uint64_t(Calls[i]);
      // Preset to true, so the check below proves Progress clears it while the producer is not
      // terminated.
      bool Abort = true;
      // Called directly from this thread with a null sender, without ever resuming a worker.
      Producer.Progress(nullptr, Calls[i + 1], Calls[i + 2], Abort);
      QVERIFY(!Abort);
    }
    // Delivers the queued reports so Reports can be read.
    QCoreApplication::sendPostedEvents();
    QList<int> Got;
    for (const QPoint& P : R.Reports) {
      // Direct calls are always reported as step 1.
      QCOMPARE(P.x(), 1);
      Got.append(P.y());
    }
    QCOMPARE(Got, Reported);
  }

  // Terminating asks the running pass to stop and drops what was posted but not yet
  // delivered.
  void terminateAbortsAndDropsQueuedReports() {
    const auto Source = Image(3, 8, 8);
    TReceiver R;
    TCreatePaintPGThread Producer(false);
    std::uint64_t Now = 1000;
    Producer.SetTickSource([&Now] { return Now; });
    Producer.Prepare(*Source, QSize(8, 8), TPaintSettings{}, true, R.Target());
    bool Abort = true;
    Producer.Progress(nullptr, 1, 2, Abort);
    QVERIFY(!Abort);
    Producer.Terminate();
    QVERIFY(Producer.Terminated());
    // The next call lies in a new interval with a new percentage, so only the termination keeps it
    // from being reported.
    Now = 2000;
    Producer.Progress(nullptr, 2, 2, Abort);
    // After Terminate, Progress sets Abort so the running pass stops.
    QVERIFY(Abort);
    QCoreApplication::sendPostedEvents();
    QVERIFY(R.Reports.isEmpty());
  }

  void progressNamesTheStage_data() {
    QTest::addColumn<bool>("ClockRuns");
    QTest::newRow("clock runs") << true;
    QTest::newRow("clock stands") << false;
  }

  // On a worker the optimized palette is stage 1 and the conversion stage 2; within a
  // stage the percentage only grows. A clock that does not move reports nothing.
  void progressNamesTheStage() {
    QFETCH(bool, ClockRuns);
    const auto Source = Image(3, 60, 80);
    TPaintSettings S;
    S.DisplayDepth = 8;
    S.StretchMode = smMedium;
    TReceiver R;
    TCreatePaintPGThread Producer(false);
    // Shared and atomic because the worker reads it while this thread may still hold it.
    auto Ticks = std::make_shared<std::atomic<std::uint64_t>>(0);
    // A running clock advances 50 ticks per reading, a full interval each time; the standing clock
    // always reads 7, which never leaves the start's interval.
    Producer.SetTickSource([Ticks, ClockRuns] { return ClockRuns ? Ticks->fetch_add(50) : 7; });
    Producer.Prepare(*Source, QSize(50, 70), S, true, R.Target());
    Producer.Resume();
    // The result is queued after every report, so once it has arrived all reports have been
    // delivered too.
    QTRY_COMPARE(R.Results, 1);  // queued after every report
    Producer.WaitFor();
    if (!ClockRuns) {
      QVERIFY(R.Reports.isEmpty());
      return;
    }
    QVERIFY(R.Reports.size() > 2);
    // The optimized palette for the 8-bit screen is built first, so the first report names stage
    // 1.
    QCOMPARE(R.Reports.first().x(), 1);
    QCOMPARE(R.Reports.last(), QPoint(2, 100));
    for (qsizetype i = 1; i < R.Reports.size(); ++i) {
      const QPoint A = R.Reports[i - 1], B = R.Reports[i];
      // Each report either begins the next stage or raises the percentage within the current one.
      QVERIFY2(B.x() == A.x() + 1 || (B.x() == A.x() && B.y() > A.y()), qPrintable(QString("report %1").arg(i)));
    }
  }

  // A production stopped in the middle ends within one row and hands nothing over.
  // The clock holds the worker at a chosen reading (the start, then one per row) until
  // the stop is made; reading 0 stops the producer before it is started.
  void terminateStopsWithinOneRow() {
    TPaintSettings S;
    S.StretchMode = smPrecise;
    // Ten rounds cycle StopAt through 0 to 4 twice, once with and once without destroying the
    // producer early.
    for (int Round = 0; Round < 10; ++Round) {
      const int StopAt = Round % 5;
      TReceiver R;
      auto Producer = std::make_unique<TCreatePaintPGThread>(false);
      // Shared so that the gate lives as long as the clock lambda that the producer holds.
      auto Gate = std::make_shared<TClockGate>(StopAt);
      Producer->SetTickSource([Gate] { return Gate->Tick(); });
      Producer->Prepare(*FLarge, QSize(1500, 1000), S, true, R.Target());
      // With StopAt 0 the gate never holds, so the stop is made before the worker starts.
      if (StopAt == 0) Producer->Terminate();
      Producer->Resume();
      if (StopAt > 0) {
        // Blocks until the worker sits at reading StopAt, so the stop lands at a known point.
        QVERIFY(Gate->WaitUntilHeld());
        Producer->Terminate();
      }
      // Read while the worker is still held, so the count cannot change until Open.
      const int AtStop = Gate->Calls();
      Gate->Open();
      Producer->WaitFor();
      // At most one reading may follow the stop, meaning the worker ends within one row.
      QVERIFY2(Gate->Calls() <= AtStop + 1, qPrintable(QString("round %1: %2 rows after the stop")
                                                          .arg(Round).arg(Gate->Calls() - AtStop)));
      // A 1000-row production would take about 1000 readings, so far fewer proves it did not run
      // to the end.
      QVERIFY(Gate->Calls() < 1000);
      // Odd rounds destroy the producer before its posted events are flushed.
      if (Round % 2) Producer.reset();  // the producer may go before the owner looks
      QCoreApplication::sendPostedEvents();
      // A stopped production delivers nothing, whether or not its producer still exists.
      QCOMPARE(R.Results, 0);
    }
  }

  void queuedResultIsDropped_data() {
    QTest::addColumn<QString>("Case");
    QTest::newRow("owner destroyed") << "owner";
    QTest::newRow("producer terminated") << "terminated";
    QTest::newRow("producer destroyed") << "destroyed";
  }

  // A finished result waiting in the queue is freed instead of delivered when its
  // owner goes, or when its producer is stopped (the owner then no longer wants it).
  void queuedResultIsDropped() {
    QFETCH(QString, Case);
    const auto Source = Image(3, 30, 20);
    TPaintSettings S;
    S.StretchMode = smPrecise;
    auto R = std::make_unique<TReceiver>();
    int Delivered = 0;
    auto Context = std::make_unique<QObject>();
    // Starts from the receiver's target, then replaces both the context and the result callback
    // with ones this check controls.
    TCreatePaintPGThread::TTarget Target = R->Target();
    Target.Context = Context.get();
    Target.OnReady = [&Delivered](std::unique_ptr<TPixelGraphic>) { ++Delivered; };
    auto Producer = std::make_unique<TCreatePaintPGThread>(false);
    Producer->Prepare(*Source, QSize(20, 10), S, true, Target);
    Producer->Resume();
    // By now the worker is done and the result is waiting in the queue.
    Producer->WaitFor();
    if (Case == "owner") Context.reset();
    if (Case == "terminated") Producer->Terminate();
    if (Case == "destroyed") Producer.reset();
    QCoreApplication::sendPostedEvents();
    // In all three cases the queued result was freed without calling OnReady.
    QCOMPARE(Delivered, 0);
  }

  void idleProducerStopsSafely() {
    // Never prepared, so every call below acts on a producer with no work.
    TCreatePaintPGThread Idle(true);
    Idle.WaitFor();
    // Resume without Prepare starts nothing that WaitFor would have to wait on.
    Idle.Resume();
    Idle.WaitFor();
    Idle.DoTheWork();  // nothing prepared: nothing happens
    Idle.Terminate();
    QVERIFY(Idle.Terminated());
    Idle.WaitFor();
  }

  // --- progress clocks ------------------------------------------------------------

  void clockHands_data() {
    QTest::addColumn<QPoint>("TopLeft");
    QTest::addColumn<int>("Step");
    QTest::addColumn<int>("Percent");
    QTest::addColumn<QPoint>("Hour");
    QTest::addColumn<QPoint>("Minute");
    // The hour hand is 6 long and turns a twelfth per step plus Percent of that twelfth; the
    // minute hand is 7 long and turns Percent of a full circle, both from straight up and rounded
    // to the nearest pixel.
    QTest::newRow("start") << QPoint(0, 0) << 1 << 0 << QPoint(7, 1) << QPoint(7, 0);
    // At 25 percent the hour hand has turned 7.5 degrees: 6 times sin 7.5 is about 0.8, rounded to
    // 1, so the end is (8, 1).
    QTest::newRow("quarter") << QPoint(0, 0) << 1 << 25 << QPoint(8, 1) << QPoint(14, 7);
    QTest::newRow("step 10 of 20 points down") << QPoint(10, 20) << 1 << 50 << QPoint(19, 21) << QPoint(17, 34);
    QTest::newRow("three quarters") << QPoint(0, 0) << 1 << 75 << QPoint(9, 1) << QPoint(0, 7);
    // Step 2 at 0 percent is 30 degrees: 6 times sin 30 is 3 and 7 - 6 times cos 30 is about 1.8,
    // giving (10, 2).
    QTest::newRow("second stage: a twelfth") << QPoint(0, 0) << 2 << 0 << QPoint(10, 2) << QPoint(7, 0);
    // Step 7 is six twelfths, half a turn, so the hour hand points straight down to the centre
    // plus (0, 6).
    QTest::newRow("seventh stage: half a turn") << QPoint(5, 5) << 7 << 0 << QPoint(12, 18) << QPoint(12, 5);
  }

  void clockHands() {
    QFETCH(QPoint, TopLeft);
    QFETCH(int, Step);
    QFETCH(int, Percent);
    QFETCH(QPoint, Hour);
    QFETCH(QPoint, Minute);
    const TClockHands H = ClockHands(TopLeft, Step, Percent);
    // The centre is always 7 pixels right and down from the top left of the 15-pixel clock.
    QCOMPARE(H.Center, TopLeft + QPoint(7, 7));
    QCOMPARE(H.HourEnd, Hour);
    QCOMPARE(H.MinuteEnd, Minute);
  }

  void clockPositions_data() {
    QTest::addColumn<QRect>("PicBox");
    QTest::addColumn<bool>("Five");
    QTest::addColumn<QList<QPoint>>("Positions");
    // A box narrower or lower than 21 pixels gets no clock at all.
    QTest::newRow("20 wide: none") << QRect(0, 0, 20, 50) << true << QList<QPoint>{};
    QTest::newRow("20 high: none") << QRect(0, 0, 50, 20) << true << QList<QPoint>{};
    // A single clock sits in the middle: (21 - 15) / 2 gives 3 on both axes.
    QTest::newRow("21 square: centre") << QRect(0, 0, 21, 21) << true << QList<QPoint>{{3, 3}};
    // Half pixels round up: (100 - 15) / 2 = 42.5 gives 43 and (300 - 15) / 2 = 142.5 gives 143.
    QTest::newRow("100 wide: centre") << QRect(0, 0, 100, 300) << true << QList<QPoint>{{43, 143}};
    QTest::newRow("large, one clock") << QRect(10, 20, 200, 101) << false << QList<QPoint>{{103, 63}};
    // The centre clock comes first, then the corners top left, top right, bottom left, bottom
    // right, each 5 pixels in from the edges: 10 + 200 - 15 - 5 = 190 and 20 + 101 - 15 - 5 = 101.
    QTest::newRow("large, five clocks") << QRect(10, 20, 200, 101) << true
                                        << QList<QPoint>{{103, 63}, {15, 25}, {190, 25}, {15, 101}, {190, 101}};
    QTest::newRow("empty") << QRect() << true << QList<QPoint>{};
  }

  void clockPositions() {
    QFETCH(QRect, PicBox);
    QFETCH(bool, Five);
    QFETCH(QList<QPoint>, Positions);
    const auto Got = ClockPositions(PicBox, Five);
    // Converts whatever container ClockPositions returns into a QList for the comparison.
    QCOMPARE(QList<QPoint>(Got.begin(), Got.end()), Positions);
  }

  // A clock half through its first stage: 15 pixels across, outline and hands in the
  // line colour, the minute hand straight down, the face in the back colour.
  void clockIsDrawn() {
    // Step stays at 1, so the clock is in its first stage.
    TClockWidget W;
    // Centres the clock at ((61 - 15) / 2, (41 - 15) / 2) = (23, 13), whose centre pixel is (30,
    // 20).
    W.resize(61, 41);
    W.Percent = 50;
    const QImage G = W.grab().toImage();
    const QRgb Line = qRgb(0, 0, 0), Face = qRgb(128, 128, 128), Back = qRgb(255, 255, 255);
    const QPoint C(30, 20);  // centre of the clock at (23, 13)
    QCOMPARE(G.pixel(C), Line);
    // At 50 percent the minute hand runs straight down from the centre over its full 7 pixels.
    for (int y = C.y(); y <= C.y() + 7; ++y) QCOMPARE(G.pixel(C.x(), y), Line);
    // These points 7 from the centre lie on the outline.
    QCOMPARE(G.pixel(C.x() - 7, C.y()), Line);
    QCOMPARE(G.pixel(C.x() + 7, C.y()), Line);
    QCOMPARE(G.pixel(C.x(), C.y() - 7), Line);
    // One pixel past the outline the widget's white shows.
    QCOMPARE(G.pixel(C.x() - 8, C.y()), Back);
    QCOMPARE(G.pixel(C.x() + 8, C.y()), Back);
    QCOMPARE(G.pixel(C.x(), C.y() + 8), Back);
    // A point inside the circle and off both hands shows the face colour.
    QCOMPARE(G.pixel(C.x() - 4, C.y() + 3), Face);
    QCOMPARE(G.pixel(C.x() - 7, C.y() - 7), Back);  // the corner of the square stays free
  }

  void fiveClocksAreDrawn() {
    TClockWidget W;
    // Large enough for the five-clock layout, with corner clocks inset 5 pixels.
    W.resize(120, 110);
    W.Five = true;
    const QImage G = W.grab().toImage();
    for (const QPoint& P : ClockPositions(QRect(0, 0, 120, 110), true))
      QCOMPARE(G.pixel(P + QPoint(7, 7)), qRgb(0, 0, 0));
    // A point between the centre clock and the top left corner clock stays white.
    QCOMPARE(G.pixel(30, 30), qRgb(255, 255, 255));
  }
};

// Creates the application object the event-loop checks need and runs every private slot in order.
QTEST_MAIN(PaintThreadTest)
#include "paint_thread_test.moc"
