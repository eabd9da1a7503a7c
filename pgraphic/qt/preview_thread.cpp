#include "pgraphic/qt/preview_thread.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "pgraphic/formats/registry.h"
#include "pgraphic/optimized_palette.h"
#include "pgraphic/qt/display_copy.h"

namespace pg {

namespace {

constexpr std::uint64_t ProgressInterval = 100;  // ms

// Whether reading FileName is safe: a regular file with content.
bool ReadableFile(const std::string& FileName) {
  std::error_code Error;
  const auto Status = std::filesystem::status(FileName, Error);
  if (Error || !std::filesystem::is_regular_file(Status)) return false;
  const auto Size = std::filesystem::file_size(FileName, Error);
  return !Error && Size > 0;
}

}  // namespace

QSize PreviewFitSize(QSize Image, QSize Max) {
  if (Image.isEmpty() || Max.isEmpty()) return {};
  if (Image.width() <= Max.width() && Image.height() <= Max.height()) return Image;
  // In integers: the aspect ratios compared by cross multiplication and the other side
  // truncated exactly, where a floating-point ratio could land just below a whole number.
  const std::int64_t W = Image.width(), H = Image.height(), MW = Max.width(), MH = Max.height();
  if (MW * H >= W * MH) return {static_cast<int>(std::clamp<std::int64_t>(W * MH / H, 1, W)), Max.height()};
  return {Max.width(), static_cast<int>(std::clamp<std::int64_t>(MW * H / W, 1, H))};
}

TCreateOpenSaveDialogPaintPGThread::TCreateOpenSaveDialogPaintPGThread() : TBackgroundProducer(true) {}

TCreateOpenSaveDialogPaintPGThread::TCreateOpenSaveDialogPaintPGThread(TPreviewJob Job, TTarget Target)
    : TBackgroundProducer(false), FJob(std::move(Job)) {
  SetTarget(std::move(Target), true);
}

TCreateOpenSaveDialogPaintPGThread::~TCreateOpenSaveDialogPaintPGThread() {
  Terminate();
  WaitFor();
}

void TCreateOpenSaveDialogPaintPGThread::Execute() {
  if (NoWork()) return;
  BeginProduction();
  try {
    const bool Readable = ReadableFile(FJob.FileName);
    if (FOnInfo) {
      TPGImageInfo Info;
      const bool Valid = Readable && GetFileImageInfo(FJob.FileName, 0, Info);
      Post([OnInfo = FOnInfo, Valid, Info] { OnInfo(Valid, Info); });
      if (!Valid) return;
      if (FJob.ImageSize.isEmpty()) FJob.ImageSize = QSize(Info.Width, Info.Height);
    }
    if (!Readable || FJob.MaxSize.isEmpty()) return;
    std::unique_ptr<TPixelGraphic> Image = NewImage();
    Image->SetReadWarningAction(pgwaIgnore);
    Image->SetFastDecode(true);
    const QSize Needed = PreviewFitSize(FJob.ImageSize, FJob.MaxSize);
    if (FJob.ReducedDecode && !Needed.isEmpty()) Image->SetDecodeSizeHint(Needed.width(), Needed.height());
    Image->LoadFromFile(FJob.FileName);
    if (Terminated() || Image->GetEmpty()) return;
    NextStage();
    // The fit makes a true-colour image; which palette suits the screen depends on the file.
    const bool PaletteFile = Image->GetBitCountNum() < 3;
    const std::vector<TRGB> FilePalette(Image->GetPaletteData(), Image->GetPaletteData() + Image->PaletteCount());
    Fit(Image);
    if (!Terminated()) ConvertToDisplayDepth(Image, PaletteFile, FilePalette);
    HandOver(std::move(Image));
  } catch (...) {
    // A file that cannot be read or converted leaves the preview empty; the image goes.
  }
}

void TCreateOpenSaveDialogPaintPGThread::Fit(std::unique_ptr<TPixelGraphic>& Image) {
  const QSize Size(Image->GetWidth(), Image->GetHeight());
  QSize Target = PreviewFitSize(Size, FJob.MaxSize);
  // A reduced decode rounds its size up: fitted from the file's own size the preview
  // comes out exactly as from a full decode.
  const QSize Full = FJob.ImageSize;
  if (Image->GetDecodeSizeHintWidth() > 0 && Size.width() < Full.width() && Size.height() < Full.height()) {
    const QSize FullTarget = PreviewFitSize(Full, FJob.MaxSize);
    if (FullTarget.width() <= Size.width() && FullTarget.height() <= Size.height()) Target = FullTarget;
  }
  if (Target.isEmpty() || Target == Size) return;
  std::unique_ptr<TPixelGraphic> Fitted = NewImage();
  Fitted->SetFormat(Target.width(), Target.height(), 3);
  Fitted->StretchFrom(*Image);
  Image = std::move(Fitted);
  NextStage();
}

void TCreateOpenSaveDialogPaintPGThread::ConvertToDisplayDepth(std::unique_ptr<TPixelGraphic>& Image, bool PaletteFile,
                                                               const std::vector<TRGB>& FilePalette) {
  const int D = FJob.DisplayDepth;
  if (D > 8) return;
  std::unique_ptr<TPixelGraphic> Copy = NewImage();
  if (D < 8) {
    Copy->SetFormat(Image->GetWidth(), Image->GetHeight(), 1);
    Copy->SetPaletteIdent(pSys16);
  } else {
    Copy->SetFormat(Image->GetWidth(), Image->GetHeight(), 2);
    const TPaletteIdent Ident = PaletteFile ? FJob.Palette8BitSys8BitGraphic : FJob.Palette8BitSys24BitGraphic;
    // A setting that names no palette (or the source's, of a true-colour file) leaves
    // only the optimized palette to choose.
    if (PaletteFile && Ident == pSource && !FilePalette.empty()) {
      Copy->SetPaletteCount(static_cast<int>(std::min<std::size_t>(FilePalette.size(), 256)));
      for (int i = 0; i < Copy->PaletteCount(); ++i) Copy->SetPaletteEntry(i, FilePalette[static_cast<std::size_t>(i)]);
    } else if (LoadablePalette(Ident)) {
      Copy->SetPaletteIdent(Ident);
    } else {
      CreateOptimizedPalette(*Copy, *Image, DisplayOptimizedPaletteCount, true);
    }
  }
  if (Terminated()) return;
  Copy->StretchFrom(*Image);
  Image = std::move(Copy);
  NextStage();
}

std::unique_ptr<TPixelGraphic> TCreateOpenSaveDialogPaintPGThread::NewImage() {
  auto Image = std::make_unique<TPixelGraphic>();
  Image->SetStretchMode(FJob.StretchMode);
  Image->SetOnProgress(ProgressHandler());
  return Image;
}

void TCreateOpenSaveDialogPaintPGThread::Progress(TObject* /*Sender*/, int Step, int Max, bool& Abort) {
  Abort = Terminated();
  if (Max <= 0) return;
  const int Percentage = static_cast<int>(std::clamp<std::int64_t>(std::int64_t{Step} * 100 / Max, 0, 100));
  if (Percentage == LastPercentage()) return;
  const std::uint64_t Tick = Now();
  if (Tick / ProgressInterval == LastTick() / ProgressInterval && Percentage / 16 == LastPercentage() / 16) return;
  Report(Percentage, Tick);
}

}  // namespace pg
