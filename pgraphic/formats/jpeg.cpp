#include "pgraphic/formats/jpeg.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>  // jpeglib.h uses FILE and size_t without including their headers
#include <cstdlib>
#include <cstring>
#include <exception>
#include <type_traits>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include "pgraphic/formats/exif.h"
#include "pgraphic/formats/icc_profile.h"
#include "pgraphic/formats/plausible_size.h"
#include "pgraphic/formats/row_decoder.h"
#include "pgraphic/lang_str.h"
#include "pgraphic/settings.h"

// Rows go between the library and the image's memory as they are: one byte per sample,
// and three-component rows in the library's blue-green-red colour space. The version
// and structure sizes are checked by the library itself when the objects are created.
static_assert(BITS_IN_JSAMPLE == 8 && sizeof(JSAMPLE) == 1, "rows are handed over as bytes");
#ifndef JCS_EXTENSIONS
#error "the JPEG library has no blue-green-red colour space (JCS_EXT_BGR)"
#endif

namespace pg {

namespace {

constexpr std::size_t StreamBufferSize = 4096;

[[noreturn]] void Fail(const std::string& Text) { throw EPGJPGFileFormatReaderWriter("JPG: " + Text); }

// The library reports errors by calling back and must not be returned to afterwards; it
// is left with a long jump. To skip no destructor, every library call runs inside
// Guarded below, whose frame and callees own nothing with a destructor, and the
// callbacks catch every C++ exception before they jump. Only after Guarded has returned
// is the failure raised as a C++ exception.

enum class TStop { None, LibraryError, Warning, Cancelled, Exception };

// The state of one reader or writer call, reached from the callbacks through client_data.
struct TJPGCall {
  jpeg_error_mgr Err{};
  std::jmp_buf Jump{};
  bool Armed = false;  // Jump belongs to a Guarded frame that is running
  TPGWarningAction WarningAction = pgwaRaise;
  TStop Stop = TStop::None;
  char Message[JMSG_LENGTH_MAX] = {};
  std::exception_ptr Exception;

  [[noreturn]] void Raise() const {
    if (Stop == TStop::Exception && Exception) std::rethrow_exception(Exception);
    if (Stop == TStop::Cancelled) Fail(PGLangStr(29));
    Fail(Message);
  }
};

TJPGCall& CallOf(j_common_ptr C) { return *static_cast<TJPGCall*>(C->client_data); }

[[noreturn]] void JumpOut(TJPGCall& Call) noexcept {
  if (!Call.Armed) std::abort();  // a library call outside Guarded: nowhere to go
  std::longjmp(Call.Jump, 1);
}

template <typename Step>
[[gnu::noinline]] bool Guarded(TJPGCall& Call, const Step& S) noexcept {
  static_assert(std::is_trivially_destructible_v<Step>, "a jump out of the step must skip no destructor");
  if (setjmp(Call.Jump) != 0) {
    Call.Armed = false;
    return false;
  }
  Call.Armed = true;
  S();
  Call.Armed = false;
  return true;
}

template <typename Step>
void Run(TJPGCall& Call, const Step& S) {
  if (!Guarded(Call, S)) Call.Raise();
}

// Runs C++ work for a callback; an exception is kept for Raise, and false tells the
// callback to jump out.
template <typename Work>
bool Catching(TJPGCall& Call, const Work& W) noexcept {
  try {
    W();
    return true;
  } catch (...) {
    Call.Exception = std::current_exception();
    Call.Stop = TStop::Exception;
    return false;
  }
}

void ErrorExit(j_common_ptr C) {
  TJPGCall& Call = CallOf(C);
  Call.Stop = TStop::LibraryError;
  if (C->err->msg_code == JERR_BAD_LIB_VERSION)
    std::snprintf(Call.Message, sizeof Call.Message, "%s", "Invalid library version");
  else
    (*C->err->format_message)(C, Call.Message);
  JumpOut(Call);
}

// Library warnings (the library passes on only the first of a call) under the policy.
void OutputMessage(j_common_ptr C) {
  TJPGCall& Call = CallOf(C);
  char Text[JMSG_LENGTH_MAX];
  (*C->err->format_message)(C, Text);
  TPGWarningOutcome Outcome = TPGWarningOutcome::Continue;
  if (!Catching(Call, [&] { Outcome = PGHandleWarning(Call.WarningAction, "JPG " + PGLangStr(28), Text); })) JumpOut(Call);
  if (Outcome == TPGWarningOutcome::Continue) return;
  Call.Stop = Outcome == TPGWarningOutcome::Cancelled ? TStop::Cancelled : TStop::Warning;
  std::memcpy(Call.Message, Text, sizeof Text);
  JumpOut(Call);
}

jpeg_error_mgr* InitErrorManager(TJPGCall& Call) {
  jpeg_std_error(&Call.Err);
  Call.Err.error_exit = ErrorExit;
  Call.Err.output_message = OutputMessage;
  return &Call.Err;
}

// --- the stream as the library's data source -------------------------------------

struct TJPGSource : jpeg_source_mgr {
  TStream* Stream = nullptr;
  bool StartOfFile = true;
  JOCTET Buffer[StreamBufferSize];
};

TJPGSource& SourceOf(j_decompress_ptr D) { return *static_cast<TJPGSource*>(D->src); }

void InitSource(j_decompress_ptr D) { SourceOf(D).StartOfFile = true; }

// Like the library's file source: at the end of the data a warning, then an end marker,
// so that a short file still decodes (padded) unless the warning policy stops it.
boolean FillInputBuffer(j_decompress_ptr D) {
  TJPGSource& S = SourceOf(D);
  std::size_t Got = 0;
  if (!Catching(CallOf(reinterpret_cast<j_common_ptr>(D)), [&] { Got = S.Stream->Read(S.Buffer, StreamBufferSize); }))
    JumpOut(CallOf(reinterpret_cast<j_common_ptr>(D)));
  if (Got == 0) {
    if (S.StartOfFile) ERREXIT(D, JERR_INPUT_EMPTY);
    WARNMS(D, JWRN_JPEG_EOF);
    S.Buffer[0] = 0xFF;
    S.Buffer[1] = JPEG_EOI;
    Got = 2;
  }
  S.next_input_byte = S.Buffer;
  S.bytes_in_buffer = Got;
  S.StartOfFile = false;
  return TRUE;
}

void SkipInputData(j_decompress_ptr D, long Count) {
  TJPGSource& S = SourceOf(D);
  if (Count <= 0) return;
  while (Count > static_cast<long>(S.bytes_in_buffer)) {
    Count -= static_cast<long>(S.bytes_in_buffer);
    FillInputBuffer(D);  // never suspends
  }
  S.next_input_byte += Count;
  S.bytes_in_buffer -= static_cast<std::size_t>(Count);
}

void TermSource(j_decompress_ptr) {}

// --- the stream as the library's destination --------------------------------------

struct TJPGDestination : jpeg_destination_mgr {
  TStream* Stream = nullptr;
  JOCTET Buffer[StreamBufferSize];
};

TJPGDestination& DestinationOf(j_compress_ptr C) { return *static_cast<TJPGDestination*>(C->dest); }

void InitDestination(j_compress_ptr C) {
  TJPGDestination& D = DestinationOf(C);
  D.next_output_byte = D.Buffer;
  D.free_in_buffer = StreamBufferSize;
}

void WriteOut(j_compress_ptr C, std::size_t Count) {
  TJPGDestination& D = DestinationOf(C);
  TJPGCall& Call = CallOf(reinterpret_cast<j_common_ptr>(C));
  if (Count > 0 && !Catching(Call, [&] { D.Stream->Write(D.Buffer, Count); })) JumpOut(Call);
  D.next_output_byte = D.Buffer;
  D.free_in_buffer = StreamBufferSize;
}

boolean EmptyOutputBuffer(j_compress_ptr C) {
  WriteOut(C, StreamBufferSize);  // the whole buffer, whatever free_in_buffer says
  return TRUE;
}

void TermDestination(j_compress_ptr C) { WriteOut(C, StreamBufferSize - DestinationOf(C).free_in_buffer); }

// --- library objects that are destroyed on every path -------------------------------

class TDecompressor {
public:
  TDecompressor(TStream& Stream, TPGWarningAction WarningAction) {
    FCall.WarningAction = WarningAction;
    Info.err = InitErrorManager(FCall);
    Info.client_data = &FCall;
    FSource.Stream = &Stream;
    FSource.init_source = InitSource;
    FSource.fill_input_buffer = FillInputBuffer;
    FSource.skip_input_data = SkipInputData;
    FSource.resync_to_restart = jpeg_resync_to_restart;
    FSource.term_source = TermSource;
    FSource.next_input_byte = nullptr;
    FSource.bytes_in_buffer = 0;
    // The library checks its version and structure size against this build here. A
    // failed creation may have taken memory already, and no destructor runs for it.
    if (!Guarded(FCall, [this] { jpeg_CreateDecompress(&Info, JPEG_LIB_VERSION, sizeof Info); })) {
      jpeg_destroy_decompress(&Info);
      FCall.Raise();
    }
    Info.src = &FSource;
  }
  ~TDecompressor() { jpeg_destroy_decompress(&Info); }
  TDecompressor(const TDecompressor&) = delete;
  TDecompressor& operator=(const TDecompressor&) = delete;

  template <typename Step>
  void operator()(const Step& S) { Run(FCall, S); }

  jpeg_decompress_struct Info{};  // zero: destroying it before creation is harmless

private:
  TJPGCall FCall;
  TJPGSource FSource;
};

class TCompressor {
public:
  TCompressor(TStream& Stream, TPGWarningAction WarningAction) {
    FCall.WarningAction = WarningAction;
    Info.err = InitErrorManager(FCall);
    Info.client_data = &FCall;
    FDestination.Stream = &Stream;
    FDestination.init_destination = InitDestination;
    FDestination.empty_output_buffer = EmptyOutputBuffer;
    FDestination.term_destination = TermDestination;
    if (!Guarded(FCall, [this] { jpeg_CreateCompress(&Info, JPEG_LIB_VERSION, sizeof Info); })) {
      jpeg_destroy_compress(&Info);
      FCall.Raise();
    }
    Info.dest = &FDestination;
  }
  ~TCompressor() { jpeg_destroy_compress(&Info); }
  TCompressor(const TCompressor&) = delete;
  TCompressor& operator=(const TCompressor&) = delete;

  template <typename Step>
  void operator()(const Step& S) { Run(FCall, S); }

  jpeg_compress_struct Info{};

private:
  TJPGCall FCall;
  TJPGDestination FDestination;
};

J_DCT_METHOD DCTMethod(std::uint8_t Setting, const char* Name) {
  if (Setting > JDCT_FLOAT) Fail(PGLangStrS1(20, Name));
  return static_cast<J_DCT_METHOD>(Setting);
}

// A header can promise far more pixels than the data behind it describes, and the
// library pads a short file: a few hundred bytes could otherwise take gigabytes (the
// image, and for progressive files a coefficient buffer of twice its size, taken before
// the first row) and minutes. Huffman-coded data spends at least a bit on every 8x8
// block of every component, which even with 4x4 chroma subsampling is under 1400 image
// bytes per byte; a file that cannot describe a meaningful part of its image is refused
// before the memory is taken. (Arithmetic coding of flat areas can go further; such
// files of many megapixels in a few kilobytes are refused too.)
void CheckPlausibleSize(std::int64_t DataBytes, const jpeg_decompress_struct& I) {
  const std::int64_t Bits = I.num_components == 1 ? 8 : 24;
  const std::int64_t RowBytes = (Bits * I.image_width + 31) / 32 * 4;
  if (!PlausibleImageSize(RowBytes, I.image_height, DataBytes, 2048)) Fail(PGLangStr(32));
}

// The reduction (1/8, 1/4 or 1/2, as the library's reduced transforms decode them
// directly, or 1 for none) that gives the smallest image still at least the size the
// image's hint asks for in both directions; full size without a hint.
unsigned ReductionFor(const jpeg_decompress_struct& I, const TPixelGraphic& Graphic) {
  const int HintWidth = Graphic.GetDecodeSizeHintWidth(), HintHeight = Graphic.GetDecodeSizeHintHeight();
  if (HintWidth <= 0 || HintHeight <= 0) return 1;
  for (const unsigned Denominator : {8u, 4u, 2u}) {
    // The library rounds reduced sizes up.
    const std::int64_t Width = (std::int64_t{I.image_width} + Denominator - 1) / Denominator;
    const std::int64_t Height = (std::int64_t{I.image_height} + Denominator - 1) / Denominator;
    if (Width >= HintWidth && Height >= HintHeight) return Denominator;
  }
  return 1;
}

// Ink to light: each colour is what its ink and the black ink let through, rounded.
// Files with an Adobe marker store every sample inverted (255 is no ink).
void CmykRowToBGR(const JSAMPLE* In, std::uint8_t* Out, JDIMENSION Width, bool Inverted) {
  const int Flip = Inverted ? 0 : 255;
  for (JDIMENSION x = 0; x < Width; ++x, In += 4, Out += 3) {
    const int K = In[3] ^ Flip;
    Out[0] = static_cast<std::uint8_t>(((In[2] ^ Flip) * K + 127) / 255);
    Out[1] = static_cast<std::uint8_t>(((In[1] ^ Flip) * K + 127) / 255);
    Out[2] = static_cast<std::uint8_t>(((In[0] ^ Flip) * K + 127) / 255);
  }
}

const char* ColorSpaceName(J_COLOR_SPACE Space) {
  switch (Space) {
    case JCS_UNKNOWN: return "unknown";
    case JCS_GRAYSCALE: return "GrayScale";
    case JCS_RGB: return "RGB";
    case JCS_YCbCr: return "YCbCr";
    case JCS_CMYK: return "CMYK";
    case JCS_YCCK: return "YCbCrK";
    default: return "";
  }
}

// --- metadata segments ----------------------------------------------------------

constexpr int ExifMarker = JPEG_APP0 + 1, IccMarker = JPEG_APP0 + 2;
constexpr std::uint8_t ExifPrefix[] = {'E', 'x', 'i', 'f', 0, 0};
constexpr std::uint8_t IccPrefix[] = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0};
constexpr std::size_t IccChunkHeader = sizeof IccPrefix + 2;  // then sequence number (from 1) and count
constexpr std::size_t MaxSegmentData = 65533;                  // a segment's length field counts itself
constexpr std::size_t MaxIccChunk = MaxSegmentData - IccChunkHeader;

bool HasPrefix(const jpeg_marker_struct& M, const std::uint8_t* Prefix, std::size_t Size) {
  return M.data_length >= Size && std::memcmp(M.data, Prefix, Size) == 0;
}

// The first EXIF segment without its prefix.
std::vector<std::uint8_t> ExifFrom(jpeg_saved_marker_ptr List) {
  for (jpeg_saved_marker_ptr M = List; M; M = M->next)
    if (M->marker == ExifMarker && M->data_length == M->original_length && HasPrefix(*M, ExifPrefix, sizeof ExifPrefix))
      return {M->data + sizeof ExifPrefix, M->data + M->data_length};
  return {};
}

// The profile spread over APP2 segments, joined in the order of their sequence numbers.
// Every chunk must give the same count, each number 1..count must come exactly once,
// and the joined profile must agree with its own header; otherwise there is no profile.
std::vector<std::uint8_t> IccProfileFrom(jpeg_saved_marker_ptr List) {
  std::vector<const jpeg_marker_struct*> Chunks;  // index: sequence number - 1
  std::size_t Total = 0;
  for (jpeg_saved_marker_ptr M = List; M; M = M->next) {
    if (M->marker != IccMarker || !HasPrefix(*M, IccPrefix, sizeof IccPrefix)) continue;
    if (M->data_length != M->original_length || M->data_length < IccChunkHeader) return {};
    const unsigned Sequence = M->data[sizeof IccPrefix], Count = M->data[sizeof IccPrefix + 1];
    if (Count == 0 || Sequence == 0 || Sequence > Count) return {};
    if (Chunks.empty()) Chunks.assign(Count, nullptr);
    if (Chunks.size() != Count || Chunks[Sequence - 1]) return {};
    Chunks[Sequence - 1] = M;
    Total += M->data_length - IccChunkHeader;
  }
  if (Chunks.empty() || Total > MaxIccProfileBytes) return {};
  std::vector<std::uint8_t> Profile;
  Profile.reserve(Total);
  for (const jpeg_marker_struct* M : Chunks) {
    if (!M) return {};
    Profile.insert(Profile.end(), M->data + IccChunkHeader, M->data + M->data_length);
  }
  if (!PlausibleIccProfile(Profile)) return {};
  return Profile;
}

struct TSegment {
  int Marker;
  std::vector<std::uint8_t> Data;
};

// The segments a result carries when metadata is kept: EXIF adjusted to the result
// (left out when it cannot be adjusted or does not fit one segment), then the profile in
// numbered chunks (left out when it does not describe the result's colour space).
std::vector<TSegment> MetadataSegments(const TPixelGraphic& Graphic, bool Grey) {
  std::vector<TSegment> Segments;
  const TPGMetadata& Meta = Graphic.GetMetadata();
  if (!KeepMetadata || Meta.Empty()) return Segments;
  if (!Meta.Exif.empty()) {
    const std::vector<std::uint8_t> Exif = ExifForResult(Meta.Exif, Graphic.GetWidth(), Graphic.GetHeight(), Meta.Orientation);
    if (!Exif.empty() && Exif.size() <= MaxSegmentData - sizeof ExifPrefix) {
      TSegment& S = Segments.emplace_back(TSegment{ExifMarker, {ExifPrefix, ExifPrefix + sizeof ExifPrefix}});
      S.Data.insert(S.Data.end(), Exif.begin(), Exif.end());
    }
  }
  const std::vector<std::uint8_t>& Icc = Meta.IccProfile;
  const std::size_t Count = (Icc.size() + MaxIccChunk - 1) / MaxIccChunk;
  if (!Icc.empty() && Count <= 255 && IccProfileFits(Icc, Grey)) {
    for (std::size_t i = 0; i < Count; ++i) {
      TSegment& S = Segments.emplace_back(TSegment{IccMarker, {IccPrefix, IccPrefix + sizeof IccPrefix}});
      S.Data.push_back(static_cast<std::uint8_t>(i + 1));
      S.Data.push_back(static_cast<std::uint8_t>(Count));
      const auto From = Icc.begin() + static_cast<std::ptrdiff_t>(i * MaxIccChunk);
      S.Data.insert(S.Data.end(), From, From + static_cast<std::ptrdiff_t>(std::min(MaxIccChunk, Icc.size() - i * MaxIccChunk)));
    }
  }
  return Segments;
}

}  // namespace

bool TJPGFileFormatReader::IsSignature(const TSignatureHeader& Header) const {
  return Header[0] == 0xFF && Header[1] == 0xD8;
}

namespace {

class TJPGRowDecoder final : public TRowDecoder {
public:
  TJPGRowDecoder(TStream& Stream, const TPixelGraphic& Settings) : FD(Stream, Settings.GetReadWarningAction()) {
    const std::int64_t DataBytes = Stream.GetSize() - Stream.GetPosition();
    j_decompress_ptr I = &FD.Info;
    // Kept by the library for the length of the call; a segment holds at most 65533
    // bytes, so nothing is cut and the file's size bounds what is kept.
    FD([I] {
      jpeg_save_markers(I, ExifMarker, 0xFFFF);
      jpeg_save_markers(I, IccMarker, 0xFFFF);
      jpeg_read_header(I, TRUE);
    });
    CheckPlausibleSize(DataBytes, *I);
    const bool Cmyk = I->jpeg_color_space == JCS_CMYK || I->jpeg_color_space == JCS_YCCK;
    FFormat.Gamma = DefaultGamma;
    FFormat.Metadata.Exif = ExifFrom(I->marker_list);
    FFormat.Metadata.IccProfile = IccProfileFrom(I->marker_list);
    FFormat.Metadata.Orientation = ExifOrientation(FFormat.Metadata.Exif).value_or(1);
    FFormat.Metadata.CMYKJPEG = Cmyk;

    I->scale_num = 1;
    I->scale_denom = ReductionFor(*I, Settings);
    I->dct_method = Settings.GetFastDecode() ? JDCT_IFAST : DCTMethod(JPEGDecompMethod, "JPEGDecompMethod");
    I->quantize_colors = FALSE;
    I->dither_mode = JDITHER_NONE;
    I->two_pass_quantize = FALSE;
    if (I->out_color_space == JCS_RGB) I->out_color_space = JCS_EXT_BGR;
    // Four components come as CMYK (the library turns YCCK into it) and are converted
    // here, row by row.
    if (Cmyk) I->out_color_space = JCS_CMYK;
    FD([I] { jpeg_start_decompress(I); });

    if (I->output_components == 1) FFormat.BitCountNum = 2;
    else if (I->output_components == 3 || (Cmyk && I->output_components == 4)) FFormat.BitCountNum = 3;
    else Fail(PGLangStr(30));
    FFormat.PaletteIdent = FFormat.BitCountNum == 2 ? pGray256 : pTrueColor;
    FFormat.Width = static_cast<int>(I->output_width);
    FFormat.Height = static_cast<int>(I->output_height);
    FCmykRow.resize(Cmyk ? 4 * static_cast<std::size_t>(I->output_width) : 0);
    FInverted = I->saw_Adobe_marker;
  }

  void ReadRow(std::uint8_t* Target) override {
    j_decompress_ptr I = &FD.Info;
    JSAMPROW Row = FCmykRow.empty() ? Target : FCmykRow.data();
    FD([I, &Row] { jpeg_read_scanlines(I, &Row, 1); });
    if (!FCmykRow.empty()) CmykRowToBGR(FCmykRow.data(), Target, I->output_width, FInverted);
  }

  void Finish() override {
    j_decompress_ptr I = &FD.Info;
    FD([I] { jpeg_finish_decompress(I); });
  }

private:
  TDecompressor FD;
  std::vector<JSAMPLE> FCmykRow;
  bool FInverted = false;
};

}  // namespace

std::unique_ptr<TRowDecoder> TJPGFileFormatReader::OpenRows(TStream& Stream, const TPixelGraphic& Settings) const {
  return std::make_unique<TJPGRowDecoder>(Stream, Settings);
}

void TJPGFileFormatReader::ReadGraphic(TStream& Stream, TPixelGraphic& Graphic, int Index) const {
  if (Index != 0) Fail(PGLangStrS1(7, "Index"));
  TJPGRowDecoder Decoder(Stream, Graphic);
  ReadAllRows(Decoder, Graphic);
}

void TJPGFileFormatReader::GetInfo(TStream& Stream, int Index, TPGImageInfo& Info) const {
  TFileFormatReader::GetInfo(Stream, Index, Info);
  if (Index != 0) Fail(PGLangStrS1(20, "Index"));
  // Warnings while reading the header make the description fail, whatever the policy.
  TDecompressor D(Stream, pgwaRaise);
  j_decompress_ptr I = &D.Info;
  D([I] { jpeg_read_header(I, TRUE); });
  Info.Width = static_cast<int>(I->image_width);
  Info.Height = static_cast<int>(I->image_height);
  Info.BitCount = 8 * I->num_components;
  std::string Sub = ColorSpaceName(I->jpeg_color_space);
  if (I->progressive_mode) Sub += ", Progressive";
  if (I->saw_Adobe_marker) Sub = "Adope, " + Sub;
  if (I->saw_JFIF_marker) Sub = "JFIF, " + Sub;
  Info.SubFormat = Sub;
  switch (I->num_components) {
    case 1: Info.Colors = "256"; break;
    case 2: Info.Colors = "64K"; break;
    case 3: Info.Colors = "16.7M"; break;
    case 4: Info.Colors = "4294.9M"; break;
    default: Info.Colors = "?"; break;
  }
}

void TJPGFileFormatWriter::WriteGraphic(TStream& Stream, TPixelGraphic& Graphic) {
  TCompressor C(Stream, Graphic.GetReadWarningAction());
  j_compress_ptr I = &C.Info;
  I->image_width = static_cast<JDIMENSION>(Graphic.GetWidth());
  I->image_height = static_cast<JDIMENSION>(Graphic.GetHeight());
  Graphic.UpdatePaletteInfo();
  const bool Grey = Graphic.GetBitCountNum() == 2 && Graphic.PaletteIdent() == pGray256;
  if (!Grey && Graphic.GetBitCountNum() != 3) Fail(PGLangStrS1(20, "BitCount"));
  I->input_components = Grey ? 1 : 3;
  I->in_color_space = Grey ? JCS_GRAYSCALE : JCS_EXT_BGR;

  const int Quality = JPEGCompQuality;
  const boolean Progressive = JPEGCompProgressive ? TRUE : FALSE;
  const J_DCT_METHOD Method = DCTMethod(JPEGCompMethod, "JPEGCompMethod");
  C([I, Quality, Progressive] {
    jpeg_set_defaults(I);
    if (Progressive) jpeg_simple_progression(I);
    jpeg_set_quality(I, Quality, TRUE);
  });
  I->dct_method = Method;
  const std::vector<TSegment> Segments = MetadataSegments(Graphic, Grey);
  C([I] { jpeg_start_compress(I, TRUE); });
  for (const TSegment& S : Segments) {
    const TSegment* P = &S;
    C([I, P] { jpeg_write_marker(I, P->Marker, P->Data.data(), static_cast<unsigned>(P->Data.size())); });
  }

  Graphic.ProgressStart();
  try {
    while (I->next_scanline < I->image_height) {
      JSAMPROW Row = Graphic.GetScanLine(static_cast<int>(I->next_scanline));
      C([I, &Row] { jpeg_write_scanlines(I, &Row, 1); });
      Graphic.Progress(static_cast<int>(I->next_scanline), static_cast<int>(I->image_height));  // every row is written
    }
  } catch (...) {
    Graphic.ProgressEnd();
    throw;
  }
  Graphic.ProgressEnd();
  C([I] { jpeg_finish_compress(I); });
}

}  // namespace pg
