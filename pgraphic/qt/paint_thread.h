#pragma once
// The viewer's display copy ("paint image"): whether one is needed, and the producer
// that builds it from the viewer's image, on a worker thread or on the caller's.
//
// A production runs in up to three stages: an optional stretch into a true-colour help
// image, an optional optimized palette, and the conversion into the paint image. The
// worker only reads the viewer's image and writes the images it owns; the finished
// paint image crosses to the owner's thread by a queued call and nothing else does.

#include <QObject>
#include <QSize>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "pgraphic/pixel_graphic.h"

namespace pg {

// Everything the decision and the set-up read from the viewer.
struct TPaintSettings {
  TStretchMode StretchMode = smFast;
  bool Dither = true;
  std::uint8_t DitherErrorLimit = 32;
  bool DitherErrorLimitAuto = true;
  bool DitherErrorLimitSoft = true;
  bool RGBWeighting = true;
  bool Allow24BitStretch = false;
  bool ReduceOnLoad = false;
  TPaletteIdent Palette8BitSys24BitGraphic = pOptimized252Sys16;
  TPaletteIdent Palette8BitSys8BitGraphic = pOptimized252Sys16;
  int DisplayDepth = 24;  // bits per pixel of the screen
};

// Whether the viewer must draw a paint image instead of Image itself: the screen holds
// fewer colours than the image, the image is shown at another size with a slow stretch
// mode, or a palette image would show in colours the screen does not offer. Stale says
// that the current paint image (if any) no longer matches. Null and empty images never
// need one.
bool PaintImageNeeded(const TPixelGraphic* Image, QSize PicBoxSize, bool Stale, const TPaintSettings& Settings);

class TCreatePaintPGThread {
public:
  // Where results go. When posting, the worker hands them to Context's thread by queued
  // calls; if Context is destroyed before such a call runs, the call is dropped and the
  // image it carries freed. Context must outlive the producer's worker (stop the
  // producer before destroying it). Without posting, OnReady is called directly by
  // DoTheWork and no progress is reported.
  //
  // A result or progress report still queued when its producer is terminated is dropped
  // (and the image freed) instead of being delivered, even if the producer object is
  // gone by then. The owner terminates the old producer before starting a new one, so a
  // result that arrives always comes from the production the owner is waiting for.
  struct TTarget {
    QObject* Context = nullptr;
    std::function<void(std::unique_ptr<TPixelGraphic> PaintImage)> OnReady;
    std::function<void(int Step, int Percent)> OnProgress;
  };

  // NoWork: Resume starts nothing (the idle object every viewer owns, so that stopping
  // is always valid; also the producer that runs DoTheWork on the caller's thread).
  explicit TCreatePaintPGThread(bool NoWork);
  ~TCreatePaintPGThread();  // terminates and waits
  TCreatePaintPGThread(const TCreatePaintPGThread&) = delete;
  TCreatePaintPGThread& operator=(const TCreatePaintPGThread&) = delete;

  // Sets up the production (one per object) of a paint image for Image (which must stay unchanged until
  // the producer has finished or been stopped) and returns the size the paint image
  // is built for. Raises on failure, leaving nothing to do.
  QSize Prepare(const TPixelGraphic& Image, QSize PicBoxSize, const TPaintSettings& Settings, bool PostMessages,
                TTarget Target);
  // Starts the worker running DoTheWork; does nothing for a NoWork object or when
  // started already. A production that does not post runs DoTheWork on the owner's
  // thread instead (Resume raises std::logic_error for it).
  void Resume();
  // The production; on the worker, or on the caller's thread without one.
  void DoTheWork();
  void Terminate();
  bool Terminated() const { return FTerminated->load(); }
  // Joins the worker; safe to call repeatedly and on a never-started object.
  void WaitFor();

  // The millisecond clock that progress reports are throttled by (for tests).
  void SetTickSource(std::function<std::uint64_t()> Tick) { FTick = std::move(Tick); }
  // Progress handler of the images in production: reports the stage and percentage
  // when the percentage changed and a new 50 ms interval began; Abort := terminated.
  void Progress(TObject* Sender, int Step, int Max, bool& Abort);

  // The stage the production is in, 1-based (for tests; read it after WaitFor).
  int GetStep() const { return FStep; }

private:
  void RunStages();
  void MapThroughPalette(const TPixelGraphic& Help, TPixelGraphic& Paint);
  void HandOver();
  void ReleaseImages();

  bool FNoWork;
  bool FStarted = false;
  bool FStretchFirst = false;
  bool FOptimizePalette = false;
  const TPixelGraphic* FPixelGraphic = nullptr;
  std::unique_ptr<TPixelGraphic> FPaintPixelGraphic;
  // The help image: the viewer's image itself, or FOwnHelpPixelGraphic.
  const TPixelGraphic* FHelpPixelGraphic = nullptr;
  std::unique_ptr<TPixelGraphic> FOwnHelpPixelGraphic;
  int FStep = 1;
  int FLastPercentage = 0;
  std::uint64_t FLastTick = 0;
  bool FPostMessages = false;
  TTarget FTarget;
  // Shared with the queued calls, which may run after this object is gone.
  std::shared_ptr<std::atomic<bool>> FTerminated = std::make_shared<std::atomic<bool>>(false);
  std::function<std::uint64_t()> FTick;
  std::thread FThread;
};

}  // namespace pg
