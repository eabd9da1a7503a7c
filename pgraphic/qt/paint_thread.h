#pragma once
// The viewer's display copy ("paint image"): whether one is needed, and the producer
// that builds it from the viewer's image, on a worker thread or on the caller's.
//
// A production runs in up to three stages: an optional stretch into a true-colour help
// image, an optional optimized palette, and the conversion into the paint image. The
// worker only reads the viewer's image and writes the images it owns; the finished
// paint image crosses to the owner's thread by a queued call and nothing else does.

#include <QSize>

#include <cstdint>
#include <memory>

#include "pgraphic/pixel_graphic.h"
#include "pgraphic/qt/background_producer.h"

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

class TCreatePaintPGThread : public TBackgroundProducer {
public:
  // Where results go (see TBackgroundProducer::TTarget). Without posting, OnReady is
  // called directly by DoTheWork and no progress is reported.
  using TTarget = TBackgroundProducer::TTarget;

  // NoWork: Resume starts nothing (the idle object every viewer owns, so that stopping
  // is always valid; also the producer that runs DoTheWork on the caller's thread).
  explicit TCreatePaintPGThread(bool NoWork);
  ~TCreatePaintPGThread() override;  // terminates and waits

  // Sets up the production (one per object) of a paint image for Image (which must stay unchanged until
  // the producer has finished or been stopped) and returns the size the paint image
  // is built for. Raises on failure, leaving nothing to do.
  QSize Prepare(const TPixelGraphic& Image, QSize PicBoxSize, const TPaintSettings& Settings, bool PostMessages,
                TTarget Target);
  // The production: on the worker that Resume starts, or on the caller's thread for a
  // production that does not post.
  void DoTheWork();

  // Reports the stage and percentage when the percentage changed and a new 50 ms
  // interval began; Abort := terminated.
  void Progress(TObject* Sender, int Step, int Max, bool& Abort) override;

  // The stage the production is in, 1-based (for tests; read it after WaitFor).
  int GetStep() const { return Stage(); }

private:
  void Work() override { DoTheWork(); }
  void RunStages();
  void MapThroughPalette(const TPixelGraphic& Help, TPixelGraphic& Paint);
  void ReleaseImages();

  bool FStretchFirst = false;
  bool FOptimizePalette = false;
  const TPixelGraphic* FPixelGraphic = nullptr;
  std::unique_ptr<TPixelGraphic> FPaintPixelGraphic;
  // The help image: the viewer's image itself, or FOwnHelpPixelGraphic.
  const TPixelGraphic* FHelpPixelGraphic = nullptr;
  std::unique_ptr<TPixelGraphic> FOwnHelpPixelGraphic;
};

}  // namespace pg
