#include "pgraphic/qt/paint_thread.h"

#include <algorithm>
#include <array>
#include <new>
#include <stdexcept>

#include "pgraphic/exceptions.h"
#include "pgraphic/optimized_palette.h"
#include "pgraphic/qt/display_copy.h"

namespace pg {

namespace {

constexpr std::uint64_t ProgressInterval = 50;  // ms

bool Stretched(const TPixelGraphic& Image, QSize PicBoxSize, TStretchMode Mode) {
  return Mode != smFast && PicBoxSize != QSize(Image.GetWidth(), Image.GetHeight());
}

// A size the memory cannot hold still gives the viewer an image to hand over and draw.
void SetFormatOr1x1(TPixelGraphic& G, QSize Size, int BitCountNum) {
  try {
    G.SetFormat(Size.width(), Size.height(), BitCountNum);
  } catch (const EPixelGraphic&) {
    G.SetFormat(1, 1, BitCountNum);
  } catch (const std::bad_alloc&) {
    G.SetFormat(1, 1, BitCountNum);
  }
}

// Nearest-colour search without the cell cache: for at most 256 look-ups, filling the
// cache costs more than the exhaustive search, and the exhaustive answer is exact.
class TColorCacheOff {
public:
  explicit TColorCacheOff(TPixelGraphic& G) : FG(G), FWas(G.GetColorCache()) { FG.SetColorCache(false); }
  ~TColorCacheOff() { FG.SetColorCache(FWas); }
  TColorCacheOff(const TColorCacheOff&) = delete;
  TColorCacheOff& operator=(const TColorCacheOff&) = delete;

private:
  TPixelGraphic& FG;
  bool FWas;
};

}  // namespace

bool PaintImageNeeded(const TPixelGraphic* Image, QSize PicBoxSize, bool Stale, const TPaintSettings& Settings) {
  if (!Image || Image->GetEmpty()) return false;
  const int B = Image->GetBitCount();
  const int D = Settings.DisplayDepth;
  bool Need = B > D && D <= 8;
  Need = Need || Stretched(*Image, PicBoxSize, Settings.StretchMode);
  if (B <= 8 && D <= 8) {
    if (D == 4) {
      // The screen shows the 16 system colours: any other palette needs converting,
      // unless the image was already reduced to the screen and nothing changed since.
      Need = Need || (Image->PaletteIdent() != pSys16 && (!Settings.ReduceOnLoad || Stale));
    } else if (!Need) {
      const TPaletteIdent Wanted = Settings.Palette8BitSys8BitGraphic;
      if (Wanted == pSource || Wanted == Image->PaletteIdent()) Need = false;
      else Need = Settings.ReduceOnLoad ? Stale : true;
    }
  }
  return Need;
}

TCreatePaintPGThread::TCreatePaintPGThread(bool NoWork) : TBackgroundProducer(NoWork) {}

TCreatePaintPGThread::~TCreatePaintPGThread() {
  Terminate();
  WaitFor();
}

QSize TCreatePaintPGThread::Prepare(const TPixelGraphic& Image, QSize PicBoxSize, const TPaintSettings& Settings,
                                    bool PostMessages, TTarget Target) {
  if (Started()) throw std::logic_error("TCreatePaintPGThread::Prepare: the producer has been started");
  ReleaseImages();
  FStretchFirst = false;
  FOptimizePalette = false;
  SetTarget(std::move(Target), PostMessages);
  // Pending canvas drawing on the image ends here: on the worker, its first row read
  // would end it there and fire the image's change event on the wrong thread.
  Image.GetBits();
  const TPGProgressEvent OnProgress = ProgressHandler();
  const int D = Settings.DisplayDepth;
  const QSize Size = Settings.StretchMode != smFast ? PicBoxSize : QSize(Image.GetWidth(), Image.GetHeight());

  try {
    // On an 8-bit screen the optimized palette is better chosen from the colours of the
    // stretched true-colour picture than from the original's.
    if (Settings.Allow24BitStretch && Stretched(Image, PicBoxSize, Settings.StretchMode) && D == 8 &&
        Settings.Palette8BitSys24BitGraphic == pOptimized252Sys16) {
      FOwnHelpPixelGraphic = std::make_unique<TPixelGraphic>();
      FOwnHelpPixelGraphic->SetStretchMode(Settings.StretchMode);
      SetFormatOr1x1(*FOwnHelpPixelGraphic, PicBoxSize, 3);
      FOwnHelpPixelGraphic->SetOnProgress(OnProgress);
      FHelpPixelGraphic = FOwnHelpPixelGraphic.get();
      FStretchFirst = true;
    } else {
      FHelpPixelGraphic = &Image;
    }

    auto Paint = std::make_unique<TPixelGraphic>();
    Paint->SetOnProgress(OnProgress);
    const int BitCountNum = D < 8 ? 1 : D > 8 ? 3 : 2;
    SetFormatOr1x1(*Paint, Size, BitCountNum);
    if (BitCountNum == 1) {
      Paint->SetPaletteIdent(pSys16);
    } else if (BitCountNum == 2) {
      // A palette identity that names no palette (and a source palette that is empty)
      // leaves only the optimized palette to choose.
      if (FHelpPixelGraphic->GetBitCountNum() == 3) {
        const TPaletteIdent Ident = Settings.Palette8BitSys24BitGraphic;
        if (LoadablePalette(Ident)) Paint->SetPaletteIdent(Ident);
        else FOptimizePalette = true;
      } else {
        const TPaletteIdent Ident = Settings.Palette8BitSys8BitGraphic;
        if (Ident == pSource && FHelpPixelGraphic->PaletteCount() > 0) Paint->CopyPaletteFrom(*FHelpPixelGraphic);
        else if (Ident != pSource && LoadablePalette(Ident)) Paint->SetPaletteIdent(Ident);
        else FOptimizePalette = true;
      }
    }
    Paint->SetStretchMode(Settings.StretchMode);
    Paint->SetDither(Settings.Dither);
    Paint->SetDitherErrorLimit(Settings.DitherErrorLimit);
    Paint->SetDitherErrorLimitAuto(Settings.DitherErrorLimitAuto);
    Paint->SetDitherErrorLimitSoft(Settings.DitherErrorLimitSoft);
    Paint->SetRGBWeighting(Settings.RGBWeighting);
    FPaintPixelGraphic = std::move(Paint);
    FPixelGraphic = &Image;
  } catch (...) {
    ReleaseImages();
    throw;
  }
  // The requested size, also after a 1x1 fallback: recording 1x1 would mark the paint
  // image stale at every paint and retry the failing allocation each time.
  return Size;
}

void TCreatePaintPGThread::DoTheWork() {
  BeginProduction();
  if (FPixelGraphic && FPaintPixelGraphic) {
    try {
      RunStages();
    } catch (...) {
      // A production that failed has nothing to show; the viewer keeps its empty frame.
      FPaintPixelGraphic.reset();
    }
    HandOver(std::move(FPaintPixelGraphic));
  }
  ReleaseImages();
}

void TCreatePaintPGThread::RunStages() {
  if (!Terminated() && FStretchFirst) {
    FOwnHelpPixelGraphic->StretchFrom(*FPixelGraphic);
    NextStage();
  }
  if (!Terminated() && FOptimizePalette) {
    CreateOptimizedPalette(*FPaintPixelGraphic, *FHelpPixelGraphic, DisplayOptimizedPaletteCount, true);
    NextStage();
  }
  if (!Terminated()) {
    const TPixelGraphic& Help = *FHelpPixelGraphic;
    TPixelGraphic& Paint = *FPaintPixelGraphic;
    if (FOptimizePalette && Help.GetBitCountNum() == 2 && Help.GetWidth() == Paint.GetWidth() &&
        Help.GetHeight() == Paint.GetHeight())
      MapThroughPalette(Help, Paint);
    else
      Paint.StretchFrom(Help);
    NextStage();
  }
}

// Same size, 8 bits both: one colour search per palette entry instead of one per pixel.
void TCreatePaintPGThread::MapThroughPalette(const TPixelGraphic& Help, TPixelGraphic& Paint) {
  // Entries past the palette stay 0; the palette builder has refused such pixels already.
  std::array<std::uint8_t, 256> Map{};
  {
    TColorCacheOff CacheOff(Paint);
    const int Count = std::min(Help.PaletteCount(), 256);
    for (int i = 0; i < Count; ++i)
      Map[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(Paint.NearestPaletteIndex(Help.GetPaletteEntry(i)));
  }
  const int Width = Paint.GetWidth(), Height = Paint.GetHeight();
  for (int y = 0; y < Height; ++y) {
    const std::uint8_t* Src = Help.GetScanLine(y);
    std::uint8_t* Dst = Paint.GetScanLine(y);
    for (int x = 0; x < Width; ++x) Dst[x] = Map[Src[x]];
    if (Paint.Progress(y, Height - 1)) break;
  }
}

void TCreatePaintPGThread::Progress(TObject* /*Sender*/, int Step, int Max, bool& Abort) {
  const int Percentage =
      Max == 0 ? 100 : static_cast<int>(std::clamp<std::int64_t>(std::int64_t{Step} * 100 / Max, 0, 100));
  const std::uint64_t Tick = Now();
  if (Percentage != LastPercentage() && Tick / ProgressInterval != LastTick() / ProgressInterval)
    Report(Percentage, Tick);
  Abort = Terminated();
}

void TCreatePaintPGThread::ReleaseImages() {
  FPaintPixelGraphic.reset();
  FOwnHelpPixelGraphic.reset();
  FHelpPixelGraphic = nullptr;
  FPixelGraphic = nullptr;
}

}  // namespace pg
