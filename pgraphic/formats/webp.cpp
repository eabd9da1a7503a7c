/*
 * Reads and writes WebP files through libwebp, always working on the whole file in memory. Reading
 * parses the container, checks the canvas size against the file's size, takes EXIF and ICC
 * metadata, and then decodes either an animation's first frame or a still image into 3-byte rows,
 * composing any alpha onto the image's background colour. Writing encodes into a memory writer and
 * writes that output as it is when no metadata goes along; otherwise it wraps the output in a mux
 * together with EXIF and ICCP chunks. Every failure throws through Fail.
 */
#include "pgraphic/formats/webp.h"

#include <webp/decode.h>
#include <webp/demux.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "pgraphic/formats/exif.h"
#include "pgraphic/formats/icc_profile.h"
#include "pgraphic/formats/plausible_size.h"
#include "pgraphic/lang_str.h"
#include "pgraphic/settings.h"

namespace pg {

namespace {

// Every error in this file is raised here, so each message carries the "WebP: " prefix.
[[noreturn]] void Fail(const std::string& Text) { throw EPGWebPFileFormatReaderWriter("WebP: " + Text); }

// A file is held whole: libwebp decodes from memory. Its size is what the stream holds.
std::vector<std::uint8_t> ReadAll(TStream& Stream) {
  // An empty or exhausted stream is refused before anything is allocated.
  const std::int64_t Size = Stream.Remaining();
  if (Size <= 0) Fail(PGLangStr(32));
  std::vector<std::uint8_t> Data(static_cast<std::size_t>(Size));
  if (!Stream.ReadFull(Data.data(), Data.size())) Fail(PGLangStr(32));
  return Data;
}

struct TDemuxDeleter {
  void operator()(WebPDemuxer* D) const { WebPDemuxDelete(D); }
};
using TDemux = std::unique_ptr<WebPDemuxer, TDemuxDeleter>;

struct TAnimDeleter {
  void operator()(WebPAnimDecoder* D) const { WebPAnimDecoderDelete(D); }
};

struct TMuxDeleter {
  void operator()(WebPMux* M) const { WebPMuxDelete(M); }
};

// The container parsed; a file whose headers are incomplete or damaged is refused.
TDemux Demux(const std::vector<std::uint8_t>& Data) {
  const WebPData D{Data.data(), Data.size()};
  WebPDemuxState State = WEBP_DEMUX_PARSE_ERROR;
  // The partial parser reports a truncated file as a state short of DONE instead of failing
  // outright, so truncation (text 32) and a damaged container (text 34) get different messages.
  TDemux Result(WebPDemuxPartial(&D, &State));
  if (!Result || State == WEBP_DEMUX_PARSE_ERROR) Fail(PGLangStrS1(34, "WebP"));
  if (State != WEBP_DEMUX_DONE) Fail(PGLangStr(32));
  return Result;
}

std::vector<std::uint8_t> Chunk(WebPDemuxer* D, const char* FourCC, std::size_t Max) {
  WebPChunkIterator It;
  std::vector<std::uint8_t> Result;
  // Index 1 is the first chunk with that FourCC. A missing chunk, or one larger than Max, gives an
  // empty vector. The iterator is released on both paths.
  if (WebPDemuxGetChunk(D, FourCC, 1, &It) && It.chunk.size <= Max) Result.assign(It.chunk.bytes, It.chunk.bytes + It.chunk.size);
  WebPDemuxReleaseChunkIterator(&It);
  return Result;
}

// EXIF chunks hold TIFF-structured data; some writers put the JPEG segment's prefix first.
TPGMetadata MetadataOf(WebPDemuxer* D) {
  TPGMetadata Meta;
  const std::uint32_t Flags = WebPDemuxGetI(D, WEBP_FF_FORMAT_FLAGS);
  if (Flags & EXIF_FLAG) {
    // The six extra bytes leave room for the "Exif\0\0" prefix. A chunk of MaxExifBytes + 6 that
    // starts with the prefix keeps MaxExifBytes after the erase. The same size without the prefix
    // is cleared below.
    Meta.Exif = Chunk(D, "EXIF", MaxExifBytes + 6);
    if (Meta.Exif.size() >= 6 && std::memcmp(Meta.Exif.data(), "Exif\0\0", 6) == 0) Meta.Exif.erase(Meta.Exif.begin(), Meta.Exif.begin() + 6);
    if (Meta.Exif.size() > MaxExifBytes) Meta.Exif.clear();
  }
  if (Flags & ICCP_FLAG) {
    Meta.IccProfile = Chunk(D, "ICCP", MaxIccProfileBytes);
    if (!PlausibleIccProfile(Meta.IccProfile)) Meta.IccProfile.clear();
  }
  // Orientation is 1 when there is no EXIF or it yields no orientation.
  Meta.Orientation = ExifOrientation(Meta.Exif).value_or(1);
  return Meta;
}

// Lossless coding of a flat image reaches a few bytes per megapixel; files claiming
// more than this per byte of file are refused before memory is taken.
constexpr std::int64_t MaxExpansion = 1 << 14;

void CheckSize(int Width, int Height, std::size_t FileBytes) {
  if (Width <= 0 || Height <= 0) Fail(PGLangStr(35));
  // This is the row size of 24-bit pixels padded to 4 bytes. For example, width 10 gives (240 +
  // 31) / 32 * 4 = 32 bytes for 30 bytes of pixels.
  const std::int64_t RowBytes = (std::int64_t{24} * Width + 31) / 32 * 4;
  if (!PlausibleImageSize(RowBytes, Height, static_cast<std::int64_t>(FileBytes), MaxExpansion)) Fail(PGLangStr(32));
}

// Blue, green, red, alpha rows composed onto the background into the image's rows.
void ComposeRows(const std::uint8_t* Bgra, int Stride, TRGB Back, TPixelGraphic& G) {
  const int Bb = BlueOf(Back), Bg = GreenOf(Back), Br = RedOf(Back);
  const int Width = G.GetWidth();
  for (int y = 0; y < G.GetHeight(); ++y) {
    const std::uint8_t* In = Bgra + static_cast<std::ptrdiff_t>(y) * Stride;
    std::uint8_t* Out = G.GetScanLine(y);
    for (int x = 0; x < Width; ++x, In += 4, Out += 3) {
      const int A = In[3];
      // This is a rounded blend. With A = 255 the pixel is kept, with A = 0 the background shows,
      // and with A = 128, In = 255 and a background of 0 it gives 32767 / 255 = 128. The channel
      // order stays blue, green, red.
      Out[0] = static_cast<std::uint8_t>((In[0] * A + Bb * (255 - A) + 127) / 255);
      Out[1] = static_cast<std::uint8_t>((In[1] * A + Bg * (255 - A) + 127) / 255);
      Out[2] = static_cast<std::uint8_t>((In[2] * A + Br * (255 - A) + 127) / 255);
    }
  }
}

// The first frame of an animation, rendered on its canvas.
void ReadFirstFrame(const std::vector<std::uint8_t>& Data, TRGB Back, TPixelGraphic& G) {
  WebPAnimDecoderOptions Options;
  if (!WebPAnimDecoderOptionsInit(&Options)) Fail("Invalid library version");
  Options.color_mode = MODE_BGRA;
  // Decoding stays on the calling thread.
  Options.use_threads = 0;
  const WebPData D{Data.data(), Data.size()};
  const std::unique_ptr<WebPAnimDecoder, TAnimDeleter> Anim(WebPAnimDecoderNew(&D, &Options));
  if (!Anim) Fail(PGLangStrS1(34, "WebP"));
  WebPAnimInfo Info;
  if (!WebPAnimDecoderGetInfo(Anim.get(), &Info)) Fail(PGLangStrS1(34, "WebP"));
  // The canvas must match the format that ReadGraphic set from the container's canvas size.
  // Otherwise ComposeRows would read past the frame.
  if (static_cast<int>(Info.canvas_width) != G.GetWidth() || static_cast<int>(Info.canvas_height) != G.GetHeight())
    Fail(PGLangStrS1(27, "canvas"));
  std::uint8_t* Frame = nullptr;
  int Timestamp = 0;
  // The frame buffer belongs to the decoder and is composed before Anim is deleted. Its stride is
  // the full canvas width of 4-byte pixels.
  if (!WebPAnimDecoderGetNext(Anim.get(), &Frame, &Timestamp)) Fail(PGLangStr(32));
  ComposeRows(Frame, G.GetWidth() * 4, Back, G);
}

// A still image. Without alpha it is decoded straight into the image's memory, whose
// rows lie bottom-up: decoded top-down from the lowest row address, it is flipped after.
void ReadStill(const std::vector<std::uint8_t>& Data, const WebPBitstreamFeatures& Features, TRGB Back, TPixelGraphic& G) {
  WebPDecoderConfig Config;
  if (!WebPInitDecoderConfig(&Config)) Fail("Invalid library version");
  const int Height = G.GetHeight();
  std::vector<std::uint8_t> Bgra;
  WebPDecBuffer& Out = Config.output;
  // The decoder writes into the buffers given here. WebPFreeDecBuffer runs before the status
  // checks, so it is reached on every outcome.
  Out.is_external_memory = 1;
  if (Features.has_alpha) {
    Out.colorspace = MODE_BGRA;
    Bgra.resize(4 * static_cast<std::size_t>(G.GetWidth()) * static_cast<std::size_t>(Height));
    Out.u.RGBA.rgba = Bgra.data();
    Out.u.RGBA.stride = 4 * G.GetWidth();
    Out.u.RGBA.size = Bgra.size();
  } else {
    Out.colorspace = MODE_BGR;
    // Decoding starts at the row with the lowest address and steps up by a positive stride. The
    // picture therefore lands upside down and is flipped below.
    Out.u.RGBA.rgba = G.GetScanLine(Height - 1);
    Out.u.RGBA.stride = G.BytesPerLine();
    Out.u.RGBA.size = static_cast<std::size_t>(G.BytesPerLine()) * static_cast<std::size_t>(Height);
  }
  const VP8StatusCode Status = WebPDecode(Data.data(), Data.size(), &Config);
  WebPFreeDecBuffer(&Out);
  if (Status == VP8_STATUS_NOT_ENOUGH_DATA) Fail(PGLangStr(32));
  if (Status != VP8_STATUS_OK) Fail("decoding failed (" + std::to_string(static_cast<int>(Status)) + ")");
  if (Features.has_alpha) {
    ComposeRows(Bgra.data(), 4 * G.GetWidth(), Back, G);
    return;
  }
  std::vector<std::uint8_t> Swap(static_cast<std::size_t>(G.BytesPerLine()));
  // The loop swaps mirrored pairs, so the middle row of an odd height stays put. For height 5 it
  // swaps rows 0 with 4 and 1 with 3.
  for (int y = 0; y < Height / 2; ++y) {
    std::uint8_t* A = G.GetScanLine(y);
    std::uint8_t* B = G.GetScanLine(Height - 1 - y);
    std::memcpy(Swap.data(), A, Swap.size());
    std::memcpy(A, B, Swap.size());
    std::memcpy(B, Swap.data(), Swap.size());
  }
}

WebPBitstreamFeatures FeaturesOf(const std::vector<std::uint8_t>& Data) {
  WebPBitstreamFeatures F;
  const VP8StatusCode Status = WebPGetFeatures(Data.data(), Data.size(), &F);
  if (Status == VP8_STATUS_NOT_ENOUGH_DATA) Fail(PGLangStr(32));
  if (Status != VP8_STATUS_OK) Fail(PGLangStrS1(34, "WebP"));
  return F;
}

}  // namespace

bool TWebPFileFormatReader::IsSignature(const TSignatureHeader& Header) const {
  // Bytes 4 to 7 hold the RIFF size and are not checked.
  return std::memcmp(Header.data(), "RIFF", 4) == 0 && std::memcmp(Header.data() + 8, "WEBP", 4) == 0;
}

void TWebPFileFormatReader::ReadGraphic(TStream& Stream, TPixelGraphic& Graphic, int Index) const {
  if (Index != 0) Fail(PGLangStrS1(7, "Index"));
  const std::vector<std::uint8_t> Data = ReadAll(Stream);
  const TDemux D = Demux(Data);
  // The alpha, animation and coding flags come from the bitstream. The size comes from the
  // container's canvas.
  const WebPBitstreamFeatures Features = FeaturesOf(Data);
  const int Width = static_cast<int>(WebPDemuxGetI(D.get(), WEBP_FF_CANVAS_WIDTH));
  const int Height = static_cast<int>(WebPDemuxGetI(D.get(), WEBP_FF_CANVAS_HEIGHT));
  CheckSize(Width, Height, Data.size());
  const bool Animated = Features.has_animation;
  // Only an animation with more than one frame raises the warning. The read goes on only when the
  // handler answers Continue.
  if (Animated && WebPDemuxGetI(D.get(), WEBP_FF_FRAME_COUNT) > 1 &&
      PGHandleWarning(Graphic.GetReadWarningAction(), "WebP " + PGLangStr(28), PGLangStr(85)) != TPGWarningOutcome::Continue)
    Fail(PGLangStr(85));
  Graphic.SetMetadata(MetadataOf(D.get()));
  Graphic.SetGamma(DefaultGamma);
  const TRGB Background = Graphic.GetBackGroundColor();  // while it is still a colour
  // Three bytes per pixel are set only after the background colour has been read.
  Graphic.SetFormat(Width, Height, 3);
  Graphic.ProgressStart();
  // ProgressEnd follows ProgressStart on both the normal path and the throwing path.
  try {
    if (Animated) ReadFirstFrame(Data, Background, Graphic);
    else ReadStill(Data, Features, Background, Graphic);
    // Decoding happens in one call, so progress is reported once, as complete.
    Graphic.Progress(Height - 1, Height);
  } catch (...) {
    Graphic.ProgressEnd();
    throw;
  }
  Graphic.ProgressEnd();
}

void TWebPFileFormatReader::GetInfo(TStream& Stream, int Index, TPGImageInfo& Info) const {
  // The base class fills its part first. The index is checked only after that.
  TFileFormatReader::GetInfo(Stream, Index, Info);
  if (Index != 0) Fail(PGLangStrS1(20, "Index"));
  const std::vector<std::uint8_t> Data = ReadAll(Stream);
  const TDemux D = Demux(Data);
  const WebPBitstreamFeatures F = FeaturesOf(Data);
  Info.Width = static_cast<int>(WebPDemuxGetI(D.get(), WEBP_FF_CANVAS_WIDTH));
  Info.Height = static_cast<int>(WebPDemuxGetI(D.get(), WEBP_FF_CANVAS_HEIGHT));
  // An animation's frames may be coded each its own way.
  Info.SubFormat = F.has_animation ? "animated" : F.format == 2 ? "lossless" : "lossy";
  if (F.has_alpha) Info.SubFormat += ", alpha";
  Info.ImageCount = static_cast<int>(WebPDemuxGetI(D.get(), WEBP_FF_FRAME_COUNT));
  // The 32 here describes the file. ReadGraphic still produces 24-bit rows.
  Info.BitCount = F.has_alpha ? 32 : 24;
  Info.Colors = "16.7M";
}

std::optional<int> WebPOrientation(TStream& Stream) {
  // The start position is saved so that it can be restored whether or not the read succeeds. Any
  // library error leaves the result empty instead of escaping.
  const std::int64_t Start = Stream.GetPosition();
  std::optional<int> Result;
  try {
    const std::vector<std::uint8_t> Data = ReadAll(Stream);
    // The temporary demuxer lives until the end of this statement, so its pointer stays valid
    // through MetadataOf.
    Result = ExifOrientation(MetadataOf(Demux(Data).get()).Exif);
  } catch (const EPixelGraphic&) {
  }
  try {
    Stream.SetPosition(Start);
  } catch (const EPixelGraphic&) {
  }
  return Result;
}

void TWebPFileFormatWriter::WriteGraphic(TStream& Stream, TPixelGraphic& Graphic) {
  const int Width = Graphic.GetWidth(), Height = Graphic.GetHeight();
  if (Width <= 0 || Height <= 0 || Graphic.GetEmpty()) Fail(PGLangStr(35));
  if (Width > WEBP_MAX_DIMENSION || Height > WEBP_MAX_DIMENSION) Fail(PGLangStrS1(41, "Size"));
  if (Graphic.GetBitCountNum() != 3) Fail(PGLangStr(36));
  // The quality setting is passed straight to the preset, so values above 100 are refused here.
  if (WebPQuality > 100) Fail(PGLangStrS1(20, "WebPQuality"));

  WebPConfig Config;
  if (!WebPConfigPreset(&Config, WEBP_PRESET_DEFAULT, WebPQuality)) Fail("Invalid library version");
  Config.lossless = WebPLossless ? 1 : 0;
  Config.thread_level = 0;
  WebPPicture Picture;
  if (!WebPPictureInit(&Picture)) Fail("Invalid library version");
  // This guard frees the picture's buffers on every exit, including a Fail after the import.
  const std::unique_ptr<WebPPicture, void (*)(WebPPicture*)> FreePicture(&Picture, WebPPictureFree);
  Picture.width = Width;
  Picture.height = Height;
  // ARGB storage is chosen for lossless coding and YUV storage for lossy coding.
  Picture.use_argb = Config.lossless;
  // The top row is the last in memory: the rows are handed over from it, going down.
  if (!WebPPictureImportBGR(&Picture, Graphic.GetScanLine(0), -Graphic.BytesPerLine())) Fail(PGLangStrS1(31, "WebPPictureImportBGR"));
  WebPMemoryWriter Writer;
  WebPMemoryWriterInit(&Writer);
  // This guard frees the encoded bytes on every exit, including after they have been handed to the
  // mux.
  const std::unique_ptr<WebPMemoryWriter, void (*)(WebPMemoryWriter*)> FreeWriter(&Writer, WebPMemoryWriterClear);
  Picture.writer = WebPMemoryWrite;
  Picture.custom_ptr = &Writer;
  Graphic.ProgressStart();
  const int Encoded = WebPEncode(&Config, &Picture);
  Graphic.Progress(Height - 1, Height - 1);
  Graphic.ProgressEnd();
  // The error code is reported as a number.
  if (!Encoded) Fail("encoding failed (" + std::to_string(static_cast<int>(Picture.error_code)) + ")");

  // Kept metadata, EXIF adjusted to the result, goes in through the container.
  const TPGMetadata& Meta = Graphic.GetMetadata();
  std::vector<std::uint8_t> Exif;
  // EXIF goes along only when metadata is kept, and is first adjusted to the written size and
  // orientation.
  if (KeepMetadata && !Meta.Exif.empty()) Exif = ExifForResult(Meta.Exif, Width, Height, Meta.Orientation);
  const bool Icc = KeepMetadata && IccProfileFits(Meta.IccProfile, false) && PlausibleIccProfile(Meta.IccProfile);
  // With no chunk to add, the encoder's output is already a complete file.
  if (Exif.empty() && !Icc) {
    Stream.Write(Writer.mem, Writer.size);
    return;
  }
  const std::unique_ptr<WebPMux, TMuxDeleter> Mux(WebPMuxNew());
  if (!Mux) Fail(PGLangStrS1(31, "WebPMuxNew"));
  const WebPData Image{Writer.mem, Writer.size};
  // The last argument 0 means no copy, so the mux refers to the writer's memory, which lives until
  // the function returns.
  if (WebPMuxSetImage(Mux.get(), &Image, 0) != WEBP_MUX_OK) Fail(PGLangStrS1(31, "WebPMuxSetImage"));
  if (!Exif.empty()) {
    const WebPData Chunk{Exif.data(), Exif.size()};
    // The last argument 1 makes the mux copy the chunk's bytes.
    if (WebPMuxSetChunk(Mux.get(), "EXIF", &Chunk, 1) != WEBP_MUX_OK) Fail(PGLangStrS1(31, "WebPMuxSetChunk"));
  }
  if (Icc) {
    const WebPData Chunk{Meta.IccProfile.data(), Meta.IccProfile.size()};
    if (WebPMuxSetChunk(Mux.get(), "ICCP", &Chunk, 1) != WEBP_MUX_OK) Fail(PGLangStrS1(31, "WebPMuxSetChunk"));
  }
  WebPData Assembled;
  WebPDataInit(&Assembled);
  if (WebPMuxAssemble(Mux.get(), &Assembled) != WEBP_MUX_OK) Fail(PGLangStrS1(31, "WebPMuxAssemble"));
  // The guard is created only once the assembly has succeeded, so it frees only bytes the mux
  // actually produced.
  const std::unique_ptr<WebPData, void (*)(WebPData*)> FreeAssembled(&Assembled, WebPDataClear);
  Stream.Write(Assembled.bytes, Assembled.size);
}

}  // namespace pg
