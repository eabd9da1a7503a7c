#include "pgraphic/formats/gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "pgraphic/formats/plausible_size.h"
#include "pgraphic/lang_str.h"

namespace pg {

namespace {

[[noreturn]] void Fail(const std::string& Text) { throw EPGGIFFileFormatReaderWriter("GIF: " + Text); }

// giflib is C: stream exceptions are kept here and raised again once it has returned.
struct TGifIO {
  TStream* Stream;
  std::exception_ptr Pending;
};

int ReadFunc(GifFileType* Gif, GifByteType* Buffer, int Count) {
  auto* IO = static_cast<TGifIO*>(Gif->UserData);
  try {
    return static_cast<int>(IO->Stream->Read(Buffer, static_cast<std::size_t>(Count)));
  } catch (...) {
    IO->Pending = std::current_exception();
    return 0;
  }
}

int WriteFunc(GifFileType* Gif, const GifByteType* Buffer, int Count) {
  auto* IO = static_cast<TGifIO*>(Gif->UserData);
  try {
    IO->Stream->Write(Buffer, static_cast<std::size_t>(Count));
    return Count;
  } catch (...) {
    IO->Pending = std::current_exception();
    return 0;
  }
}

struct TDecoderCloser {
  void operator()(GifFileType* G) const { DGifCloseFile(G, nullptr); }
};
struct TEncoderCloser {
  void operator()(GifFileType* G) const { EGifCloseFile(G, nullptr); }
};
struct TMapDeleter {
  void operator()(ColorMapObject* M) const { GifFreeMapObject(M); }
};

[[noreturn]] void Raise(const TGifIO& IO, int Error) {
  if (IO.Pending) std::rethrow_exception(IO.Pending);
  if (Error == D_GIF_ERR_READ_FAILED || Error == D_GIF_ERR_EOF_TOO_SOON) Fail(PGLangStr(32));
  const char* Text = GifErrorString(Error);
  Fail(Text ? Text : "error " + std::to_string(Error));
}

class TDecoder {
public:
  explicit TDecoder(TStream& Stream) : FIO{&Stream, nullptr} {
    int Error = 0;
    Gif.reset(DGifOpen(&FIO, ReadFunc, &Error));
    if (!Gif) Raise(FIO, Error);
  }
  void Check(int Result) const {
    if (Result == GIF_ERROR) Raise(FIO, Gif->Error);
  }
  std::unique_ptr<GifFileType, TDecoderCloser> Gif;

private:
  TGifIO FIO;
};

// The records up to the first image's descriptor; the transparent index of the graphic
// control block before it, or -1.
int ReadToFirstImage(TDecoder& D) {
  int Transparent = -1;
  for (;;) {
    GifRecordType Type;
    D.Check(DGifGetRecordType(D.Gif.get(), &Type));
    if (Type == IMAGE_DESC_RECORD_TYPE) {
      D.Check(DGifGetImageDesc(D.Gif.get()));
      return Transparent;
    }
    if (Type == TERMINATE_RECORD_TYPE) Fail(PGLangStrS1(16, "GIF"));
    if (Type != EXTENSION_RECORD_TYPE) Fail(PGLangStr(33));
    int Code = 0;
    GifByteType* Block = nullptr;
    D.Check(DGifGetExtension(D.Gif.get(), &Code, &Block));
    if (Code == GRAPHICS_EXT_FUNC_CODE && Block && Block[0] >= 4) {
      GraphicsControlBlock Gcb;
      if (DGifExtensionToGCB(Block[0], Block + 1, &Gcb) == GIF_OK) Transparent = Gcb.TransparentColor;
    }
    while (Block) D.Check(DGifGetExtensionNext(D.Gif.get(), &Block));
  }
}

// The images that follow the current one, counted up to Limit. PixelsLeft: the current
// image's pixel data is still to be skipped (giflib skips the rest itself once the last
// row has been read). Damage after the first image ends the count.
int ImagesFollowing(TDecoder& D, bool PixelsLeft, int Limit) {
  GifFileType* G = D.Gif.get();
  GifByteType* Block = nullptr;
  int CodeSize = 0, Count = 0;
  const auto SkipPixels = [&] {
    if (DGifGetCode(G, &CodeSize, &Block) == GIF_ERROR) return false;
    while (Block)
      if (DGifGetCodeNext(G, &Block) == GIF_ERROR) return false;
    return true;
  };
  if (PixelsLeft && !SkipPixels()) return 0;
  while (Count < Limit) {
    GifRecordType Type;
    if (DGifGetRecordType(G, &Type) == GIF_ERROR) break;
    if (Type == IMAGE_DESC_RECORD_TYPE) {
      ++Count;
      if (Count == Limit || DGifGetImageDesc(G) == GIF_ERROR || !SkipPixels()) break;
      continue;
    }
    if (Type != EXTENSION_RECORD_TYPE) break;
    int Code = 0;
    if (DGifGetExtension(G, &Code, &Block) == GIF_ERROR) break;
    while (Block)
      if (DGifGetExtensionNext(G, &Block) == GIF_ERROR) return Count;
  }
  return Count;
}

const ColorMapObject* MapOf(const GifFileType& G) { return G.Image.ColorMap ? G.Image.ColorMap : G.SColorMap; }

// LZW gives at most 4096 bytes for a code of 12 bits.
constexpr std::int64_t MaxExpansion = 2731;

void PutIndex(std::uint8_t* Row, int X, int Num, int Value) {
  switch (Num) {
    case 0: {
      const std::uint8_t Bit = static_cast<std::uint8_t>(0x80 >> (X & 7));
      Row[X >> 3] = static_cast<std::uint8_t>(Value ? Row[X >> 3] | Bit : Row[X >> 3] & ~Bit);
      break;
    }
    case 1:
      Row[X >> 1] = static_cast<std::uint8_t>((X & 1) ? (Row[X >> 1] & 0xF0) | Value : (Row[X >> 1] & 0x0F) | Value << 4);
      break;
    default:
      Row[X] = static_cast<std::uint8_t>(Value);
      break;
  }
}

int GetIndex(const std::uint8_t* Row, int X, int Num) {
  switch (Num) {
    case 0: return (Row[X >> 3] >> (7 - (X & 7))) & 1;
    case 1: return (X & 1) ? Row[X >> 1] & 15 : Row[X >> 1] >> 4;
    default: return Row[X];
  }
}

}  // namespace

bool TGIFFileFormatReader::IsSignature(const TSignatureHeader& Header) const {
  return std::memcmp(Header.data(), "GIF87a", 6) == 0 || std::memcmp(Header.data(), "GIF89a", 6) == 0;
}

void TGIFFileFormatReader::ReadGraphic(TStream& Stream, TPixelGraphic& Graphic, int Index) const {
  if (Index != 0) Fail(PGLangStrS1(7, "Index"));
  const TRGB Background = Graphic.GetBackGroundColor();  // while it is still a colour
  TDecoder D(Stream);
  GifFileType& G = *D.Gif;
  const int Transparent = ReadToFirstImage(D);
  const GifImageDesc& Frame = G.Image;
  const ColorMapObject* Map = MapOf(G);
  if (!Map || Map->ColorCount <= 0) Fail(PGLangStr(2));
  // The image is the logical screen, grown where the frame reaches beyond it.
  const int Width = std::max<int>(G.SWidth, Frame.Left + Frame.Width);
  const int Height = std::max<int>(G.SHeight, Frame.Top + Frame.Height);
  if (Width <= 0 || Height <= 0) Fail(PGLangStr(35));
  const int Count = std::min(Map->ColorCount, 256);
  const int Num = Count <= 2 ? 0 : Count <= 16 ? 1 : 2;
  const std::int64_t MemRowBytes = (std::int64_t{NumToBitCount(Num)} * Width + 31) / 32 * 4;
  if (!PlausibleImageSize(MemRowBytes, Height, Stream.Remaining(), MaxExpansion)) Fail(PGLangStr(32));

  Graphic.SetFormat(Width, Height, Num);
  Graphic.SetPaletteCount(0);
  Graphic.SetPaletteCount(Count);
  for (int i = 0; i < Count; ++i) Graphic.SetPaletteEntry(i, RGBColor(Map->Colors[i].Red, Map->Colors[i].Green, Map->Colors[i].Blue));
  if (Transparent >= 0 && Transparent < Count) Graphic.SetPaletteEntry(Transparent, Background);
  Graphic.SetBackGroundColor(Background);  // an index now: the transparent entry, when there is one
  // Around the frame: the transparent colour when there is one, else the screen's.
  const int Fill = Transparent >= 0 && Transparent < Count ? Transparent : G.SBackGroundColor < Count ? G.SBackGroundColor : 0;
  const int FillByte = Num == 0 ? (Fill ? 0xFF : 0) : Num == 1 ? Fill * 17 : Fill;
  for (int y = 0; y < Height; ++y) std::memset(Graphic.GetScanLine(y), FillByte, static_cast<std::size_t>(Graphic.BytesPerLine()));

  // Interlaced rows come in four passes: every 8th from 0 and from 4, every 4th from 2,
  // every 2nd from 1.
  static constexpr int PassStart[] = {0, 4, 2, 1}, PassStep[] = {8, 8, 4, 2};
  std::vector<GifPixelType> Line(static_cast<std::size_t>(std::max(Frame.Width, 1)));
  std::vector<int> Rows;
  if (Frame.Interlace) {
    for (int p = 0; p < 4; ++p)
      for (int y = PassStart[p]; y < Frame.Height; y += PassStep[p]) Rows.push_back(y);
  } else {
    for (int y = 0; y < Frame.Height; ++y) Rows.push_back(y);
  }
  Graphic.ProgressStart();
  bool Aborted = false;
  try {
    for (std::size_t r = 0; r < Rows.size() && !Aborted && Frame.Width > 0; ++r) {
      D.Check(DGifGetLine(&G, Line.data(), Frame.Width));
      std::uint8_t* Row = Graphic.GetScanLine(Frame.Top + Rows[r]);
      for (int x = 0; x < Frame.Width; ++x) PutIndex(Row, Frame.Left + x, Num, Line[x] < Count ? Line[x] : 0);
      Aborted = Graphic.Progress(static_cast<int>(r), static_cast<int>(Rows.size()));
    }
  } catch (...) {
    Graphic.ProgressEnd();
    throw;
  }
  Graphic.ProgressEnd();
  if (!Aborted && ImagesFollowing(D, Frame.Width <= 0 || Frame.Height <= 0, 1) > 0 &&
      PGHandleWarning(Graphic.GetReadWarningAction(), "GIF " + PGLangStr(28), PGLangStr(85)) != TPGWarningOutcome::Continue)
    Fail(PGLangStr(85));
}

void TGIFFileFormatReader::GetInfo(TStream& Stream, int Index, TPGImageInfo& Info) const {
  TFileFormatReader::GetInfo(Stream, Index, Info);
  if (Index != 0) Fail(PGLangStrS1(20, "Index"));
  // The version as the file states it (giflib would guess it from the extensions read).
  char Version[7] = {};
  const std::int64_t Start = Stream.GetPosition();
  Stream.Read(Version, 6);
  Stream.SetPosition(Start);
  TDecoder D(Stream);
  GifFileType& G = *D.Gif;
  ReadToFirstImage(D);
  const ColorMapObject* Map = MapOf(G);
  Info.Width = std::max<int>(G.SWidth, G.Image.Left + G.Image.Width);
  Info.Height = std::max<int>(G.SHeight, G.Image.Top + G.Image.Height);
  Info.BitCount = Map ? Map->BitsPerPixel : 8;
  Info.Colors = std::to_string(Map ? Map->ColorCount : 256);
  Info.SubFormat = Version;
  if (G.Image.Interlace) Info.SubFormat += ", interlaced";
  // Each image costs giflib a record; the file's size bounds their number.
  Info.ImageCount = 1 + ImagesFollowing(D, true, 1 << 16);
  if (Info.ImageCount > 1) Info.SubFormat += ", animated";
}

void TGIFFileFormatWriter::WriteGraphic(TStream& Stream, TPixelGraphic& Graphic) {
  const int Width = Graphic.GetWidth(), Height = Graphic.GetHeight();
  if (Width <= 0 || Height <= 0 || Graphic.GetEmpty()) Fail(PGLangStr(35));
  if (Width > 0xFFFF || Height > 0xFFFF) Fail(PGLangStrS1(41, "Size"));
  const int Num = Graphic.GetBitCountNum();
  if (Num > 2) Fail(PGLangStr(36));
  // The colour map holds a power of two of entries: the palette, then black.
  const int Bits = Num == 0 ? 1 : Num == 1 ? 4 : 8;
  const int Used = std::min(Graphic.PaletteCount(), 1 << Bits);
  int MapBits = 1;
  while ((1 << MapBits) < Used) ++MapBits;
  std::vector<GifColorType> Colors(static_cast<std::size_t>(1) << MapBits, GifColorType{0, 0, 0});
  for (int i = 0; i < Used; ++i) {
    const TRGB C = Graphic.GetPaletteEntry(i);
    Colors[static_cast<std::size_t>(i)] = {static_cast<GifByteType>(RedOf(C)), static_cast<GifByteType>(GreenOf(C)),
                                           static_cast<GifByteType>(BlueOf(C))};
  }
  const std::unique_ptr<ColorMapObject, TMapDeleter> Map(GifMakeMapObject(1 << MapBits, Colors.data()));
  if (!Map) Fail(PGLangStrS1(31, "GifMakeMapObject"));

  TGifIO IO{&Stream, nullptr};
  int Error = 0;
  std::unique_ptr<GifFileType, TEncoderCloser> Gif(EGifOpen(&IO, WriteFunc, &Error));
  if (!Gif) Raise(IO, Error);
  const auto Check = [&](int Result) {
    if (Result == GIF_ERROR) Raise(IO, Gif->Error);
  };
  Check(EGifPutScreenDesc(Gif.get(), Width, Height, MapBits, 0, Map.get()));
  Check(EGifPutImageDesc(Gif.get(), 0, 0, Width, Height, false, nullptr));
  std::vector<GifPixelType> Line(static_cast<std::size_t>(Width));
  Graphic.ProgressStart();
  try {
    for (int y = 0; y < Height; ++y) {
      const std::uint8_t* Row = Graphic.GetScanLine(y);
      // An index beyond the colour map would make another colour of it; it gets entry 0.
      for (int x = 0; x < Width; ++x) {
        const int v = GetIndex(Row, x, Num);
        Line[static_cast<std::size_t>(x)] = static_cast<GifPixelType>(v < (1 << MapBits) ? v : 0);
      }
      Check(EGifPutLine(Gif.get(), Line.data(), Width));
      Graphic.Progress(y, Height - 1);  // every row is written
    }
  } catch (...) {
    Graphic.ProgressEnd();
    throw;
  }
  Graphic.ProgressEnd();
  // Closing writes the trailer; the structure is gone whatever the result.
  GifFileType* G = Gif.release();
  if (EGifCloseFile(G, &Error) == GIF_ERROR) Raise(IO, Error);
}

}  // namespace pg
