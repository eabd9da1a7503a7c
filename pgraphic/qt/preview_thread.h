#pragma once
// The file dialogs' preview producer: reads the selected file on a worker thread into a
// small image that fits the preview area and suits the screen's colour depth.
//
// Stages, counted from 1 in progress reports in the order they run: reading the file;
// fitting it into the area (only when it is larger); converting it to the screen's
// depth (only on screens of 8 bits or fewer). The worker owns the images it builds; the finished preview
// crosses to the owner's thread by a queued call and nothing else does.

#include <QObject>
#include <QSize>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "pgraphic/pixel_graphic.h"

namespace pg {

// The size an image of size Image is shown at in an area of size Max: its own when it
// fits, else the largest size of (nearly) its aspect inside Max, at least one pixel in
// each direction and never larger than the image. Empty for an empty area or image.
QSize PreviewFitSize(QSize Image, QSize Max);

// What one preview production needs.
struct TPreviewJob {
  std::string FileName;
  QSize MaxSize;    // the preview area's inner size, in device pixels
  QSize ImageSize;  // the image's size as the file's information gives it; empty when unknown
  TStretchMode StretchMode = smPrecise;
  TPaletteIdent Palette8BitSys24BitGraphic = pOptimized252Sys16;  // for true-colour files
  TPaletteIdent Palette8BitSys8BitGraphic = pOptimized252Sys16;   // for palette files
  int DisplayDepth = 24;  // bits per pixel of the screen
  // Lets a reader that can decode at a reduced scale (JPEG) deliver only what the fitted
  // preview needs instead of the whole image.
  bool ReducedDecode = true;
};

class TCreateOpenSaveDialogPaintPGThread {
public:
  // Where results go: the worker hands them to Context's thread by queued calls. A
  // call still queued when its producer is terminated, or when Context is gone, is
  // dropped and the image it carries freed, even if the producer object is gone by then.
  struct TTarget {
    QObject* Context = nullptr;
    std::function<void(std::unique_ptr<TPixelGraphic> Preview)> OnReady;
    std::function<void(int Stage, int Percent)> OnProgress;
  };

  // The idle producer every dialog owns, so that stopping is always valid: Resume
  // starts nothing.
  TCreateOpenSaveDialogPaintPGThread();
  // A producer for one preview, created suspended.
  TCreateOpenSaveDialogPaintPGThread(TPreviewJob Job, TTarget Target);
  ~TCreateOpenSaveDialogPaintPGThread();  // terminates and waits
  TCreateOpenSaveDialogPaintPGThread(const TCreateOpenSaveDialogPaintPGThread&) = delete;
  TCreateOpenSaveDialogPaintPGThread& operator=(const TCreateOpenSaveDialogPaintPGThread&) = delete;

  // Starts the worker running Execute; nothing for the idle producer or when started.
  void Resume();
  // The production, on the worker (tests may call it on their own thread instead of
  // Resume; the result is still handed over by a queued call).
  void Execute();
  void Terminate() { FTerminated->store(true); }
  bool Terminated() const { return FTerminated->load(); }
  // Joins the worker; safe to call repeatedly and on a never-started producer.
  void WaitFor();

  // Progress handler of the images in production: reports the stage and percentage when
  // the percentage changed and either a new 100 ms interval began or the percentage
  // crossed a multiple of 16; Abort := terminated.
  void Progress(TObject* Sender, int Step, int Max, bool& Abort);
  // The millisecond clock that progress reports are throttled by (for tests).
  void SetTickSource(std::function<std::uint64_t()> Tick) { FTick = std::move(Tick); }
  // The stage the production is in, 1-based; after the end one more than the stages
  // run (read it after WaitFor).
  int GetStage() const { return FStage; }

private:
  std::uint64_t Now() const;
  void Fit(std::unique_ptr<TPixelGraphic>& Image);
  void ConvertToDisplayDepth(std::unique_ptr<TPixelGraphic>& Image, bool PaletteFile, const std::vector<TRGB>& FilePalette);
  std::unique_ptr<TPixelGraphic> NewImage();
  void HandOver(std::unique_ptr<TPixelGraphic> Image);

  bool FNoWork;
  bool FStarted = false;
  TPreviewJob FJob;
  TTarget FTarget;
  int FStage = 1;
  int FLastPercentage = 0;
  int FLastPercentageDiv16 = 0;
  std::uint64_t FLastTick = 0;
  // Shared with the queued calls, which may run after this object is gone.
  std::shared_ptr<std::atomic<bool>> FTerminated = std::make_shared<std::atomic<bool>>(false);
  std::function<std::uint64_t()> FTick;
  std::thread FThread;
};

}  // namespace pg
