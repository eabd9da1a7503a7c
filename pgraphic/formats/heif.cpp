#include "pgraphic/formats/heif.h"

#include <libheif/heif.h>

#include <algorithm>
#include <cstring>
#include <exception>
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

[[noreturn]] void Fail(const std::string& Text) { throw EPGHEIFFileFormatReaderWriter("HEIF: " + Text); }

// libheif's plugins are registered once for the whole program (heif_init counts its
// calls; the matching heif_deinit is left to the program's end).
void InitLibrary() {
  static const bool Done = [] {
    heif_init(nullptr);
    return true;
  }();
  (void)Done;
}

template <auto Free>
struct TFreeWith {
  template <typename T>
  void operator()(T* P) const { Free(P); }
};
using TContext = std::unique_ptr<heif_context, TFreeWith<heif_context_free>>;
using THandle = std::unique_ptr<heif_image_handle, TFreeWith<heif_image_handle_release>>;
using TImage = std::unique_ptr<heif_image, TFreeWith<heif_image_release>>;
using TEncoder = std::unique_ptr<heif_encoder, TFreeWith<heif_encoder_release>>;
using TDecodingOptions = std::unique_ptr<heif_decoding_options, TFreeWith<heif_decoding_options_free>>;
using TEncodingOptions = std::unique_ptr<heif_encoding_options, TFreeWith<heif_encoding_options_free>>;

// The catalogue's words where libheif's error has one; its own English text otherwise.
std::string ErrorText(const heif_error& E) {
  if (E.subcode == heif_suberror_End_of_data) return PGLangStr(32);
  if (E.code == heif_error_Unsupported_feature || E.code == heif_error_Unsupported_filetype)
    return PGLangStr(30) + " (" + E.message + ")";
  std::string Text = E.message ? E.message : "";
  while (!Text.empty() && (Text.back() == '\n' || Text.back() == ' ')) Text.pop_back();
  return Text;
}

TContext NewContext() {
  InitLibrary();
  TContext C(heif_context_alloc());
  if (!C) Fail(PGLangStrS1(31, "heif_context_alloc"));
  return C;
}

// Side lengths beyond this are refused while the file's boxes are read, before anything
// is decoded; far beyond photos and panoramas, and what our row arithmetic allows.
constexpr int MaxSide = 1 << 15;

// An AV1 or HEVC stream codes a flat picture in almost nothing: a 24-megapixel grey AVIF
// takes under 500 bytes, 150 000 image bytes per byte. Real files stay below this ratio
// (with the megabyte of slack in the check); a header promising far more pixels than its
// file could code is refused before libheif decodes into memory of that size.
constexpr std::int64_t MaxExpansion = std::int64_t{1} << 18;

// ---------------------------------------------------------------- reading

// The stream as libheif's source: positions count from where the data starts. Stream
// exceptions are kept and raised again as they are once libheif has returned.
class THeifSource {
public:
  explicit THeifSource(TStream& Stream) : FStream(Stream), FStart(Stream.GetPosition()), FSize(Stream.GetSize() - FStart) {}

  std::int64_t Size() const { return FSize; }

  void Check(const heif_error& E) const {
    if (FPending) std::rethrow_exception(FPending);
    if (E.code != heif_error_Ok) Fail(ErrorText(E));
  }

  static const heif_reader Reader;

private:
  static THeifSource& Of(void* P) { return *static_cast<THeifSource*>(P); }

  template <typename Work>
  int Catching(const Work& W) noexcept {
    try {
      return W() ? 0 : 1;
    } catch (...) {
      if (!FPending) FPending = std::current_exception();
      return 1;
    }
  }

  static std::int64_t Position(void* P) noexcept {
    THeifSource& S = Of(P);
    try {
      return S.FStream.GetPosition() - S.FStart;
    } catch (...) {
      if (!S.FPending) S.FPending = std::current_exception();
      return S.FSize;
    }
  }
  static int Read(void* Data, std::size_t Size, void* P) noexcept {
    THeifSource& S = Of(P);
    return S.Catching([&] { return S.FStream.ReadFull(Data, Size); });
  }
  static int Seek(std::int64_t Position, void* P) noexcept {
    THeifSource& S = Of(P);
    return S.Catching([&] {
      if (Position < 0 || Position > S.FSize) return false;
      S.FStream.SetPosition(S.FStart + Position);
      return true;
    });
  }
  static heif_reader_grow_status WaitForSize(std::int64_t Target, void* P) noexcept {
    return Target <= Of(P).FSize ? heif_reader_grow_status_size_reached : heif_reader_grow_status_size_beyond_eof;
  }

  TStream& FStream;
  const std::int64_t FStart, FSize;
  std::exception_ptr FPending;
};

const heif_reader THeifSource::Reader = {1, Position, Read, Seek, WaitForSize};

// A file opened up to its primary image's handle.
class THeifFile {
public:
  explicit THeifFile(TStream& Stream) : Source(Stream), Context(NewContext()) {
    heif_context_set_maximum_image_size_limit(Context.get(), MaxSide);
    Source.Check(heif_context_read_from_reader(Context.get(), &THeifSource::Reader, &Source, nullptr));
    heif_image_handle* H = nullptr;
    Source.Check(heif_context_get_primary_image_handle(Context.get(), &H));
    Handle.reset(H);
    // The size after the file's transformations: what a load delivers.
    Width = heif_image_handle_get_width(H);
    Height = heif_image_handle_get_height(H);
  }

  THeifSource Source;
  TContext Context;
  THandle Handle;
  int Width = 0, Height = 0;
};

// The first Exif item: a four-byte offset to the TIFF header, then the block.
std::vector<std::uint8_t> ExifOf(const heif_image_handle* H) {
  heif_item_id Id = 0;
  if (heif_image_handle_get_list_of_metadata_block_IDs(H, "Exif", &Id, 1) < 1) return {};
  const std::size_t Size = heif_image_handle_get_metadata_size(H, Id);
  if (Size < 4 || Size > MaxExifBytes + 4 + 64) return {};
  std::vector<std::uint8_t> Item(Size);
  if (heif_image_handle_get_metadata(H, Id, Item.data()).code != heif_error_Ok) return {};
  const std::size_t Offset = std::size_t{Item[0]} << 24 | std::size_t{Item[1]} << 16 | std::size_t{Item[2]} << 8 | Item[3];
  if (Offset > Size - 4 || Size - 4 - Offset > MaxExifBytes) return {};
  return {Item.begin() + 4 + static_cast<std::ptrdiff_t>(Offset), Item.end()};
}

std::vector<std::uint8_t> IccProfileOf(const heif_image_handle* H) {
  const std::size_t Size = heif_image_handle_get_raw_color_profile_size(H);
  if (Size == 0 || Size > MaxIccProfileBytes) return {};
  std::vector<std::uint8_t> Profile(Size);
  if (heif_image_handle_get_raw_color_profile(H, Profile.data()).code != heif_error_Ok || !PlausibleIccProfile(Profile)) return {};
  return Profile;
}

// libheif turns, mirrors and crops the picture as the file's irot, imir and clap boxes
// say, which are authoritative; an EXIF Orientation in such a file describes the coded
// pixels before those boxes and must not turn the picture once more. The image
// therefore reports "as stored" (1), and results carry EXIF that says so.
TPGMetadata MetadataOf(const heif_image_handle* H) {
  TPGMetadata Meta;
  Meta.Exif = ExifOf(H);
  Meta.IccProfile = IccProfileOf(H);
  Meta.Orientation = 1;
  return Meta;
}

// Composes an RGBA row onto Background in place, leaving RGB in its first 3 * Width
// bytes; the same rounding as libpng's composition of 8-bit samples.
void ComposeRow(std::uint8_t* Row, int Width, TRGB Background, bool Premultiplied) {
  const int Bg[3] = {RedOf(Background), GreenOf(Background), BlueOf(Background)};
  for (int x = 0; x < Width; ++x) {
    const std::uint8_t* In = Row + 4 * x;
    std::uint8_t* Out = Row + 3 * x;
    const int A = In[3];
    for (int c = 0; c < 3; ++c) {
      int V;
      if (Premultiplied) {
        const int T = Bg[c] * (255 - A) + 128;
        V = std::min(255, In[c] + ((T + (T >> 8)) >> 8));
      } else {
        const int T = In[c] * A + Bg[c] * (255 - A) + 128;
        V = (T + (T >> 8)) >> 8;
      }
      Out[c] = static_cast<std::uint8_t>(V);
    }
  }
}

// Rows of three bytes per pixel to one grey byte per pixel, or with red and blue swapped
// (RGB to the image's BGR, and back).
void ConvertRow(const std::uint8_t* In, std::uint8_t* Out, int Width, bool Grey) {
  if (Grey) {
    for (int x = 0; x < Width; ++x) Out[x] = In[3 * x];
    return;
  }
  for (int x = 0; x < Width; ++x, In += 3, Out += 3) {
    Out[0] = In[2];
    Out[1] = In[1];
    Out[2] = In[0];
  }
}

bool GreyRow(const std::uint8_t* Row, int Width) {
  for (int x = 0; x < Width; ++x, Row += 3)
    if (Row[0] != Row[1] || Row[0] != Row[2]) return false;
  return true;
}

// ---------------------------------------------------------------- writing

struct THeifSink {
  TStream& Stream;
  std::exception_ptr Pending;
};

heif_error WriteToStream(heif_context*, const void* Data, std::size_t Size, void* P) noexcept {
  THeifSink& S = *static_cast<THeifSink*>(P);
  try {
    S.Stream.Write(Data, Size);
    return {heif_error_Ok, heif_suberror_Unspecified, "Success"};
  } catch (...) {
    S.Pending = std::current_exception();
    return {heif_error_Encoding_error, heif_suberror_Cannot_write_output_data, "Write Error"};
  }
}

void Check(const heif_error& E) {
  if (E.code != heif_error_Ok) Fail(ErrorText(E));
}

void WriteHeif(TStream& Stream, TPixelGraphic& Graphic, heif_compression_format Format, int Quality) {
  const int Width = Graphic.GetWidth(), Height = Graphic.GetHeight();
  if (Width <= 0 || Height <= 0) Fail(PGLangStr(35));
  if (Graphic.GetBitCountNum() != 3) Fail(PGLangStrS1(20, "BitCount"));
  TContext Context = NewContext();
  heif_encoder* RawEncoder = nullptr;
  Check(heif_context_get_encoder_for_format(Context.get(), Format, &RawEncoder));
  const TEncoder Encoder(RawEncoder);
  Check(heif_encoder_set_lossy_quality(Encoder.get(), std::clamp(Quality, 0, 100)));

  // A picture of grey pixels only is coded as one channel: smaller, and it reads back
  // as grey levels (the colour conversion's rounding would tint it slightly otherwise).
  bool Grey = true;
  for (int y = 0; y < Height && Grey; ++y) Grey = GreyRow(Graphic.GetScanLine(y), Width);
  const heif_channel Channel = Grey ? heif_channel_Y : heif_channel_interleaved;
  heif_image* RawImage = nullptr;
  Check(heif_image_create(Width, Height, Grey ? heif_colorspace_monochrome : heif_colorspace_RGB,
                          Grey ? heif_chroma_monochrome : heif_chroma_interleaved_RGB, &RawImage));
  const TImage Image(RawImage);
  Check(heif_image_add_plane(Image.get(), Channel, Width, Height, 8));
  int Stride = 0;
  std::uint8_t* Plane = heif_image_get_plane(Image.get(), Channel, &Stride);
  if (!Plane) Fail(PGLangStrS1(31, "heif_image_add_plane"));
  Graphic.ProgressStart();
  try {
    for (int y = 0; y < Height; ++y) {
      ConvertRow(Graphic.GetScanLine(y), Plane + static_cast<std::ptrdiff_t>(y) * Stride, Width, Grey);
      Graphic.Progress(y, Height);  // every row is written: an abort is not honoured
    }
  } catch (...) {
    Graphic.ProgressEnd();
    throw;
  }
  Graphic.ProgressEnd();

  const TPGMetadata& Meta = Graphic.GetMetadata();
  if (KeepMetadata && IccProfileFits(Meta.IccProfile, Grey))
    Check(heif_image_set_raw_color_profile(Image.get(), "prof", Meta.IccProfile.data(), Meta.IccProfile.size()));
  const TEncodingOptions Options(heif_encoding_options_alloc());
  Options->save_alpha_channel = 0;
  // With a profile, the coding's own colour description is kept beside it, so that a
  // decoder converts the coded samples to RGB the way they were converted here.
  Options->save_two_colr_boxes_when_ICC_and_nclx_available = 1;
  heif_image_handle* RawHandle = nullptr;
  Check(heif_context_encode_image(Context.get(), Image.get(), Encoder.get(), Options.get(), &RawHandle));
  const THandle Handle(RawHandle);
  if (KeepMetadata && !Meta.Exif.empty()) {
    const std::vector<std::uint8_t> Exif = ExifForResult(Meta.Exif, Width, Height, Meta.Orientation);
    if (!Exif.empty()) Check(heif_context_add_exif_metadata(Context.get(), Handle.get(), Exif.data(), static_cast<int>(Exif.size())));
  }

  THeifSink Sink{Stream, nullptr};
  heif_writer Writer{1, WriteToStream};
  const heif_error E = heif_context_write(Context.get(), &Writer, &Sink);
  if (Sink.Pending) std::rethrow_exception(Sink.Pending);
  Check(E);
}

bool CanEncode(heif_compression_format Format) {
  InitLibrary();
  return heif_have_encoder_for_format(Format) != 0;
}

bool MajorBrandIn(const TSignatureHeader& H, std::initializer_list<const char*> Brands) {
  if (std::memcmp(H.data() + 4, "ftyp", 4) != 0) return false;
  return std::any_of(Brands.begin(), Brands.end(), [&](const char* B) { return std::memcmp(H.data() + 8, B, 4) == 0; });
}

}  // namespace

// x265 3.5 loses one small block per encoder it opens, and dav1d one when it is handed a
// damaged AV1 unit; under LeakSanitizer (tests, fuzzing) these third-party leaks would
// fail every HEIC save and every such AVIF file.
#if !defined(__SANITIZE_ADDRESS__) && defined(__has_feature)
#if __has_feature(address_sanitizer)
#define __SANITIZE_ADDRESS__ 1
#endif
#endif
#ifdef __SANITIZE_ADDRESS__
extern "C" const char* __lsan_default_suppressions() { return "leak:libx265.so\nleak:libdav1d.so\n"; }
#endif

bool CanWriteAVIF() { return CanEncode(heif_compression_AV1); }
bool CanWriteHEIC() { return CanEncode(heif_compression_HEVC); }

bool TAVIFFileFormatReader::IsSignature(const TSignatureHeader& Header) const {
  return MajorBrandIn(Header, {"avif", "avis"});
}

// The HEVC brands, and the general image brands that name no codec.
bool THEICFileFormatReader::IsSignature(const TSignatureHeader& Header) const {
  return MajorBrandIn(Header, {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1"});
}

void THEIFFileFormatReaderBase::ReadGraphic(TStream& Stream, TPixelGraphic& Graphic, int Index) const {
  if (Index != 0) Fail(PGLangStrS1(7, "Index"));
  Graphic.SetGamma(DefaultGamma);
  THeifFile F(Stream);
  if (F.Width <= 0 || F.Height <= 0) Fail(PGLangStr(35));
  if (!PlausibleImageSize(4 * std::int64_t{F.Width}, F.Height, F.Source.Size(), MaxExpansion)) Fail(PGLangStr(32));
  Graphic.SetMetadata(MetadataOf(F.Handle.get()));

  const bool Alpha = heif_image_handle_has_alpha_channel(F.Handle.get()) != 0;
  const TDecodingOptions Options(heif_decoding_options_alloc());
  Options->convert_hdr_to_8bit = 1;
  heif_image* RawImage = nullptr;
  F.Source.Check(heif_decode_image(F.Handle.get(), &RawImage, heif_colorspace_RGB,
                                   Alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, Options.get()));
  const TImage Image(RawImage);
  const int Width = heif_image_get_width(Image.get(), heif_channel_interleaved);
  const int Height = heif_image_get_height(Image.get(), heif_channel_interleaved);
  int Stride = 0;
  std::uint8_t* Plane = heif_image_get_plane(Image.get(), heif_channel_interleaved, &Stride);
  if (!Plane || Width != F.Width || Height != F.Height ||
      heif_image_get_bits_per_pixel_range(Image.get(), heif_channel_interleaved) != 8)
    Fail(PGLangStr(30));
  const auto Row = [&](int y) { return Plane + static_cast<std::ptrdiff_t>(y) * Stride; };

  bool Grey = true;
  const bool Premultiplied = Alpha && heif_image_is_premultiplied_alpha(Image.get());
  for (int y = 0; y < Height; ++y) {
    if (Alpha) ComposeRow(Row(y), Width, Graphic.GetBackGroundColor(), Premultiplied);
    if (Grey) Grey = GreyRow(Row(y), Width);
    else if (!Alpha) break;
  }

  Graphic.SetFormat(Width, Height, Grey ? 2 : 3);
  if (Grey) Graphic.SetPaletteIdent(pGray256);
  Graphic.ProgressStart();
  try {
    for (int y = 0; y < Height; ++y) {
      ConvertRow(Row(y), Graphic.GetScanLine(y), Width, Grey);
      if (Graphic.Progress(y + 1, Height)) break;
    }
  } catch (...) {
    Graphic.ProgressEnd();
    throw;
  }
  Graphic.ProgressEnd();
}

void THEIFFileFormatReaderBase::GetInfo(TStream& Stream, int Index, TPGImageInfo& Info) const {
  TFileFormatReader::GetInfo(Stream, Index, Info);
  if (Index != 0) Fail(PGLangStrS1(20, "Index"));
  THeifFile F(Stream);
  const heif_image_handle* H = F.Handle.get();
  const bool Alpha = heif_image_handle_has_alpha_channel(H) != 0;
  Info.Width = F.Width;
  Info.Height = F.Height;
  Info.BitCount = (Alpha ? 4 : 3) * 8;
  Info.Colors = Alpha ? "16.7M?" : "16.7M";
  Info.SubFormat = std::to_string(heif_image_handle_get_luma_bits_per_pixel(H)) + " bit";
  if (Alpha) Info.SubFormat += ", alpha";
  const int Images = heif_context_get_number_of_top_level_images(F.Context.get());
  if (Images > 1) Info.Details = "(" + std::to_string(Images) + " images, primary shown)";
}

void TAVIFFileFormatWriter::WriteGraphic(TStream& Stream, TPixelGraphic& Graphic) {
  WriteHeif(Stream, Graphic, heif_compression_AV1, AVIFCompQuality);
}

void THEICFileFormatWriter::WriteGraphic(TStream& Stream, TPixelGraphic& Graphic) {
  WriteHeif(Stream, Graphic, heif_compression_HEVC, HEICCompQuality);
}

}  // namespace pg
