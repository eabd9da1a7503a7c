#include "pgraphic/formats/decoded_rows.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "pgraphic/formats/registry.h"
#include "pgraphic/formats/row_decoder.h"
#include "pgraphic/lang_str.h"
#include "pgraphic/pixel_graphic.h"

namespace pg {

namespace {

// A file loaded whole, for formats and pictures that cannot be streamed.
class TLoadedRows final : public TRowSource {
public:
  TLoadedRows(const std::string& FileName, TPGWarningAction ReadWarningAction) {
    FImage.SetReadWarningAction(ReadWarningAction);
    FImage.LoadFromFile(FileName);
  }
  int GetWidth() const override { return FRows.GetWidth(); }
  int GetHeight() const override { return FRows.GetHeight(); }
  int GetBitCountNum() const override { return FRows.GetBitCountNum(); }
  int PaletteCount() const override { return FRows.PaletteCount(); }
  const TRGB* GetPaletteData() const override { return FRows.GetPaletteData(); }
  const TPGMetadata& GetMetadata() const override { return FRows.GetMetadata(); }
  const std::uint8_t* Row(int Y) override { return FRows.Row(Y); }
  const TPixelGraphic* Image() const override { return &FImage; }

private:
  TPixelGraphic FImage;
  TImageRows FRows{FImage};
};

// Rows decoded on a thread of their own into a ring of Slots rows. The caller holds
// the row it asked for last; every row below it is free for the decoder to reuse.
class TDecodedRows final : public TRowSource {
public:
  TDecodedRows(std::unique_ptr<TStream> Stream, std::unique_ptr<TRowDecoder> Decoder, std::size_t BufferBytes)
      : FStream(std::move(Stream)), FDecoder(std::move(Decoder)), FFormat(FDecoder->Format()) {
    FRowBytes = FFormat.RowBytes();
    FSlots = static_cast<int>(std::clamp<std::size_t>(BufferBytes / std::max<std::size_t>(FRowBytes, 1), 2,
                                                      static_cast<std::size_t>(std::max(FFormat.Height, 2))));
    FBatch = std::min(MaxBatch, (FSlots - 1) / 2);
    FRing.resize(FRowBytes * static_cast<std::size_t>(FSlots));
    if (FFormat.BitCountNum < 3) {
      if (FFormat.PaletteIdent == pUnknown) {
        FPalette = FFormat.Palette;
      } else {
        TPixelGraphic Standard;  // the entries of a standard palette, as an image has them
        Standard.SetFormat(1, 1, FFormat.BitCountNum);
        Standard.SetPaletteIdent(FFormat.PaletteIdent);
        FPalette.assign(Standard.GetPaletteData(), Standard.GetPaletteData() + Standard.PaletteCount());
      }
    }
    FThread = std::thread([this] { Decode(); });
  }

  ~TDecodedRows() override {
    {
      std::lock_guard Lock(FMutex);
      FStop = true;
    }
    FWritable.notify_one();
    FThread.join();
  }

  int GetWidth() const override { return FFormat.Width; }
  int GetHeight() const override { return FFormat.Height; }
  int GetBitCountNum() const override { return FFormat.BitCountNum; }
  int PaletteCount() const override { return static_cast<int>(FPalette.size()); }
  const TRGB* GetPaletteData() const override { return FPalette.data(); }
  const TPGMetadata& GetMetadata() const override { return FFormat.Metadata; }

  const std::uint8_t* Row(int Y) override {
    std::unique_lock Lock(FMutex);
    Release(Y);
    if (FDecoded <= Y && !FDone) {
      FReaderWaitsFor = std::min(Y + FBatch, FFormat.Height - 1);
      FReadable.wait(Lock, [&] { return FDecoded > FReaderWaitsFor || FDone; });
      FReaderWaitsFor = NotWaiting;
    }
    if (FDecoded <= Y) {
      if (FError) std::rethrow_exception(FError);
      return nullptr;  // past the picture's last row
    }
    return Slot(Y);
  }

  void Finish() override {
    std::unique_lock Lock(FMutex);
    Release(FFormat.Height);
    FReadable.wait(Lock, [&] { return FDone; });
    if (FError) std::rethrow_exception(FError);
  }

private:
  std::uint8_t* Slot(int Y) { return FRing.data() + FRowBytes * static_cast<std::size_t>(Y % FSlots); }

  // Called with the lock held: the rows below Y are no longer needed.
  void Release(int Y) {
    if (Y <= FReleased) return;
    FReleased = Y;
    if (FDecoderWaitsFor != NotWaiting && HasRoom(FDecoderWaitsFor)) FWritable.notify_one();
  }

  // Whether row y and a batch after it fit beside the rows still needed. A batch of
  // rows at most twice is less than the ring, so neither side can wait for the other.
  bool HasRoom(int y) const { return y + FBatch < FReleased + FSlots; }

  void Decode() {
    std::exception_ptr Error;
    try {
      for (int y = 0; y < FFormat.Height; ++y) {
        {
          std::unique_lock Lock(FMutex);
          if (!FStop && !HasRoom(y)) {
            FDecoderWaitsFor = y;
            FWritable.wait(Lock, [&] { return FStop || HasRoom(y); });
            FDecoderWaitsFor = NotWaiting;
          }
          if (FStop) break;
        }
        FDecoder->ReadRow(Slot(y));
        bool Wake;
        {
          std::lock_guard Lock(FMutex);
          FDecoded = y + 1;
          Wake = FReaderWaitsFor != NotWaiting && FDecoded > FReaderWaitsFor;
        }
        if (Wake) FReadable.notify_one();
      }
      if (!StopRequested()) FDecoder->Finish();
    } catch (...) {
      Error = std::current_exception();
    }
    {
      std::lock_guard Lock(FMutex);
      FError = Error;
      FDone = true;
    }
    FReadable.notify_one();
  }

  bool StopRequested() {
    std::lock_guard Lock(FMutex);
    return FStop;
  }

  std::unique_ptr<TStream> FStream;
  std::unique_ptr<TRowDecoder> FDecoder;
  const TRowFormat& FFormat;
  std::vector<TRGB> FPalette;
  std::size_t FRowBytes = 0;
  int FSlots = 2;
  std::vector<std::uint8_t> FRing;

  std::mutex FMutex;
  std::condition_variable FReadable, FWritable;
  int FDecoded = 0;   // rows decoded into the ring
  int FReleased = 0;  // the caller's row: those below it may be overwritten
  // The row each side waits for. Each is woken once a batch of rows is ready for it
  // rather than for every row: a wake is a system call on the other side's time.
  static constexpr int NotWaiting = -1, MaxBatch = 16;
  int FBatch = 0;
  int FReaderWaitsFor = NotWaiting, FDecoderWaitsFor = NotWaiting;
  bool FStop = false, FDone = false;
  std::exception_ptr FError;
  std::thread FThread;  // last: started when everything it uses exists
};

// Whether a load would leave the decoded pixels as they are.
bool LoadKeepsRows(const TRowFormat& F) {
  return !LoadTurnsUpright(F.Metadata.Orientation) && !LoadRemapsGamma(F.Gamma);
}

}  // namespace

std::unique_ptr<TRowSource> OpenRowSource(const std::string& FileName, TPGWarningAction ReadWarningAction,
                                          std::size_t BufferBytes) {
  {
    auto Stream = std::make_unique<TFileStream>(FileName, TFileStream::TMode::Read);
    const TFileFormatReader* Reader = FindReader(*Stream, ExtractExtension(FileName));
    if (!Reader) throw EPGUnknownFileFormat(PGLangStr(6));
    TPixelGraphic Settings;
    Settings.SetReadWarningAction(ReadWarningAction);
    if (auto Decoder = Reader->OpenRows(*Stream, Settings); Decoder && LoadKeepsRows(Decoder->Format()))
      return std::make_unique<TDecodedRows>(std::move(Stream), std::move(Decoder), BufferBytes);
  }
  return std::make_unique<TLoadedRows>(FileName, ReadWarningAction);
}

}  // namespace pg
