#pragma once
// The file dialogs' preview producer: reads the selected file on a worker thread into a
// small image that fits the preview area and suits the screen's colour depth.
//
// Only regular files with content are opened, and only on the worker: a pipe or device
// may never answer, nor may a pseudo-file of size 0 (as under /proc), and the owner
// waits for the worker whenever it stops it.
//
// Stages, counted from 1 in progress reports in the order they run: reading the file;
// fitting it into the area (only when it is larger); converting it to the screen's
// depth (only on screens of 8 bits or fewer). The worker owns the images it builds; the
// finished preview, and the file's information when asked for, cross to the owner's
// thread by queued calls and nothing else does.

#include <QSize>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pgraphic/formats/file_format.h"
#include "pgraphic/pixel_graphic.h"
#include "pgraphic/qt/background_producer.h"

namespace pg {

// The size an image of size Image is shown at in an area of size Max: its own when it
// fits, else the largest size of (nearly) its aspect inside Max, at least one pixel in
// each direction and never larger than the image. Empty for an empty area or image.
QSize PreviewFitSize(QSize Image, QSize Max);

// What one preview production needs.
struct TPreviewJob {
  std::string FileName;
  QSize MaxSize;    // the preview area's inner size, in device pixels; empty: nothing to show
  QSize ImageSize;  // the image's size as the file's information gives it; empty when unknown
  TStretchMode StretchMode = smPrecise;
  TPaletteIdent Palette8BitSys24BitGraphic = pOptimized252Sys16;  // for true-colour files
  TPaletteIdent Palette8BitSys8BitGraphic = pOptimized252Sys16;   // for palette files
  int DisplayDepth = 24;  // bits per pixel of the screen
  // Lets a reader that can decode at a reduced scale (JPEG) deliver only what the fitted
  // preview needs instead of the whole image.
  bool ReducedDecode = true;
};

class TCreateOpenSaveDialogPaintPGThread : public TBackgroundProducer {
public:
  // Where results go (see TBackgroundProducer::TTarget); the preview is always posted.
  using TTarget = TBackgroundProducer::TTarget;

  // The idle producer every dialog owns, so that stopping is always valid: Resume
  // starts nothing.
  TCreateOpenSaveDialogPaintPGThread();
  // A producer for one preview, created suspended; Resume starts the worker running
  // Execute.
  TCreateOpenSaveDialogPaintPGThread(TPreviewJob Job, TTarget Target);
  ~TCreateOpenSaveDialogPaintPGThread() override;  // terminates and waits

  // The production, on the worker (tests may call it on their own thread instead of
  // Resume; the result is still handed over by a queued call).
  void Execute();

  // With a handler, the production first reads the file's information and hands it
  // over (by a queued call, like the preview; Valid is false for a file that is no
  // image or cannot be read, and then nothing follows). The information gives the
  // image size when the job has none. Set it before Resume.
  using TInfoEvent = std::function<void(bool Valid, const TPGImageInfo& Info)>;
  void SetOnInfo(TInfoEvent Handler) { FOnInfo = std::move(Handler); }

  // Reports the stage and percentage when the percentage changed and either a new
  // 100 ms interval began or the percentage crossed a multiple of 16; Abort := terminated.
  void Progress(TObject* Sender, int Step, int Max, bool& Abort) override;
  // The stage the production is in, 1-based; after the end one more than the stages
  // run (read it after WaitFor).
  int GetStage() const { return Stage(); }

private:
  void Work() override { Execute(); }
  void Fit(std::unique_ptr<TPixelGraphic>& Image);
  void ConvertToDisplayDepth(std::unique_ptr<TPixelGraphic>& Image, bool PaletteFile, const std::vector<TRGB>& FilePalette);
  std::unique_ptr<TPixelGraphic> NewImage();

  TPreviewJob FJob;
  TInfoEvent FOnInfo;
};

}  // namespace pg
