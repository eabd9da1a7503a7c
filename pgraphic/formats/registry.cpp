/*
 * Builds the lists of format readers and writers once, sorted by lower-case extension, and looks
 * entries up in them: a reader by the data's signature first and by extension only among readers
 * without one, a writer by extension alone. The info helpers find a reader, let it fill
 * TPGImageInfo, put the stream back where it started, and swap width and height when a load would
 * turn the picture upright. Each public lookup and info call turns any exception into nullptr or
 * false.
 */
#include "pgraphic/formats/registry.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "pgraphic/formats/bmp.h"
#include "pgraphic/formats/exif.h"
#include "pgraphic/formats/heif.h"
#include "pgraphic/formats/jpeg.h"
#include "pgraphic/formats/pcx.h"
#include "pgraphic/formats/png.h"
#include "pgraphic/formats/pnm.h"
#include "pgraphic/formats/tga.h"
#include "pgraphic/formats/tiff_reader.h"
#include "pgraphic/formats/tiff_writer.h"
#include "pgraphic/formats/webp.h"
#include "pgraphic/formats/gif.h"
#include "pgraphic/settings.h"

namespace pg {

namespace {

// Characters that end a folder or drive part of a file name.
#ifdef _WIN32
constexpr const char* PathSeparators = ":\\/";
#else
// Elsewhere only the slash ends a folder part; a backslash stays part of the name.
constexpr const char* PathSeparators = "/";
#endif

// The Orientation value of the data at the stream's position, for the readers whose
// files carry one; the position is left as it was.
std::optional<int> StoredOrientation(const TFileFormatReader& Reader, TStream& Stream) {
  // dynamic_cast also matches readers derived from these classes, so their subclasses are asked
  // for an orientation too.
  if (dynamic_cast<const TJPGFileFormatReader*>(&Reader)) return JpegExifOrientation(Stream);
  if (dynamic_cast<const TTIFFileFormatReader*>(&Reader)) return TiffOrientation(Stream);
  if (dynamic_cast<const TWebPFileFormatReader*>(&Reader)) return WebPOrientation(Stream);
  return std::nullopt;
}

// One row per reader and writer, in order of registration. Lookups use the lists
// sorted by extension, so that order decides which reader of a shared signature wins.
TFileFormatReaders MakeReaders() {
  // The stable sort keeps this order among readers whose extensions are equal after lowering, so
  // the earlier one here is tried first.
  TFileFormatReaders R;
  R.push_back(std::make_unique<TBMPFileFormatReader>());
  R.push_back(std::make_unique<TDIBFileFormatReader>());
  R.push_back(std::make_unique<TRLEFileFormatReader>());
  R.push_back(std::make_unique<TJPGFileFormatReader>());
  R.push_back(std::make_unique<TJPEGFileFormatReader>());
  R.push_back(std::make_unique<TJIFFileFormatReader>());
  R.push_back(std::make_unique<TPNGFileFormatReader>());
  R.push_back(std::make_unique<TPCXFileFormatReader>());
  R.push_back(std::make_unique<TPBMFileFormatReader>());
  R.push_back(std::make_unique<TPGMFileFormatReader>());
  R.push_back(std::make_unique<TPPMFileFormatReader>());
  R.push_back(std::make_unique<TTGAFileFormatReader>());
  R.push_back(std::make_unique<TTIFFileFormatReader>());
  R.push_back(std::make_unique<TTIFFFileFormatReader>());
  R.push_back(std::make_unique<TAVIFFileFormatReader>());
  R.push_back(std::make_unique<THEICFileFormatReader>());
  R.push_back(std::make_unique<THEIFFileFormatReader>());
  R.push_back(std::make_unique<TWebPFileFormatReader>());
  R.push_back(std::make_unique<TGIFFileFormatReader>());
  return R;
}

// FindWriter returns the first writer with the extension in sorted order; for equal extensions the
// earlier push wins.
TFileFormatWriters MakeWriters() {
  TFileFormatWriters W;
  W.push_back(std::make_unique<TBMPFileFormatWriter>());
  W.push_back(std::make_unique<TDIBFileFormatWriter>());
  W.push_back(std::make_unique<TJPGFileFormatWriter>());
  W.push_back(std::make_unique<TJPEGFileFormatWriter>());
  W.push_back(std::make_unique<TJIFFileFormatWriter>());
  W.push_back(std::make_unique<TPNGFileFormatWriter>());
  W.push_back(std::make_unique<TPBMFileFormatWriter>());
  W.push_back(std::make_unique<TPGMFileFormatWriter>());
  W.push_back(std::make_unique<TPPMFileFormatWriter>());
  W.push_back(std::make_unique<TTGAFileFormatWriter>());
  W.push_back(std::make_unique<TTIFFileFormatWriter>());
  W.push_back(std::make_unique<TTIFFFileFormatWriter>());
  // Writers of formats whose encoder this libheif may lack.
  if (CanWriteAVIF()) W.push_back(std::make_unique<TAVIFFileFormatWriter>());
  // One test covers both, so the HEIC and HEIF writers are both present or both absent.
  if (CanWriteHEIC()) {
    W.push_back(std::make_unique<THEICFileFormatWriter>());
    W.push_back(std::make_unique<THEIFFileFormatWriter>());
  }
  W.push_back(std::make_unique<TWebPFileFormatWriter>());
  W.push_back(std::make_unique<TGIFFileFormatWriter>());
  return W;
}

template <typename List>
List Sorted(List L) {
  // Keys are lowered copies, so "PNG" and "png" compare equal and keep their registration order.
  std::stable_sort(L.begin(), L.end(), [](const auto& A, const auto& B) { return LowerCase(A->Extension) < LowerCase(B->Extension); });
  return L;
}

}  // namespace

// Only ASCII A to Z are lowered; every other byte, UTF-8 included, passes unchanged, e.g. "JPG"
// gives "jpg".
std::string LowerCase(std::string S) {
  for (char& c : S)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return S;
}

const TFileFormatReaders& FileFormatReaders() {
  // A function-local static is built on first call (initialisation is thread-safe in C++11) and
  // lives to program exit, so the returned reference stays valid.
  static const TFileFormatReaders Readers = Sorted(MakeReaders());
  return Readers;
}

const TFileFormatWriters& FileFormatWriters() {
  static const TFileFormatWriters Writers = Sorted(MakeWriters());
  return Writers;
}

// A separate instance outside the lists, chosen whatever the signatures or the sorted order say.
const TFileFormatReader& DefaultBMPReader() {
  static const TBMPFileFormatReader Reader;
  return Reader;
}

TFileFormatWriter& DefaultBMPWriter() {
  static TBMPFileFormatWriter Writer;
  return Writer;
}

const TFileFormatReader* FindReader(TStream& Stream, std::string Extension) {
  // ".PNG", "PNG" and "png" all become "png".
  if (!Extension.empty() && Extension[0] == '.') Extension.erase(0, 1);
  Extension = LowerCase(Extension);
  try {
    // Zero-filled, so if Read delivers fewer bytes than the header holds, the signatures see zeros
    // in the rest.
    TSignatureHeader Header{};
    const std::int64_t Start = Stream.GetPosition();
    // The position is restored before the rethrow; the outer catch then yields nullptr.
    try {
      Stream.Read(Header.data(), Header.size());
    } catch (...) {
      Stream.SetPosition(Start);
      throw;
    }
    // The chosen reader starts at the same position it would have had without this peek.
    Stream.SetPosition(Start);
    // Every signature reader is tried before any name match, so content outranks the extension.
    for (const auto& R : FileFormatReaders())
      if (R->HasSignature && R->IsSignature(Header)) return R.get();
    // A signature reader whose check failed is never picked by name; only readers without a
    // signature are.
    if (!Extension.empty())
      for (const auto& R : FileFormatReaders())
        if (!R->HasSignature && LowerCase(R->Extension) == Extension) return R.get();
  } catch (...) {
  }
  return nullptr;
}

TFileFormatWriter* FindWriter(const std::string& Extension) {
  // The extension is only lowered here, so it must come without a leading dot.
  const std::string Ext = LowerCase(Extension);
  for (const auto& W : FileFormatWriters())
    if (LowerCase(W->Extension) == Ext) return W.get();
  return nullptr;
}

bool GetStreamImageInfo(TStream& Stream, const std::string& Extension, int Index, TPGImageInfo& Info) {
  // Cleared first so fields from an earlier call do not linger; a failure after FormatName is set
  // can leave fields filled so far.
  Info = TPGImageInfo{};
  try {
    const TFileFormatReader* Reader = FindReader(Stream, Extension);
    if (!Reader) return false;
    Info.FormatName = Reader->FormatName;
    const std::int64_t Start = Stream.GetPosition();
    try {
      Reader->GetInfo(Stream, Index, Info);
      // StoredOrientation reads from the start of the data, so GetInfo's position is undone first;
      // a missing orientation counts as 1, and 5 or more turns a 4000 x 3000 report into 3000 x
      // 4000.
      Stream.SetPosition(Start);
      // The size a load delivers: upright when loads turn pictures upright.
      if (AutoOrientOnLoad && StoredOrientation(*Reader, Stream).value_or(1) >= 5) std::swap(Info.Width, Info.Height);
    } catch (...) {
      Stream.SetPosition(Start);
      throw;
    }
    // In both outcomes the caller gets the stream back at the start.
    Stream.SetPosition(Start);
    return true;
  } catch (...) {
    return false;
  }
}

bool GetFileImageInfo(const std::string& FileName, int Index, TPGImageInfo& Info) {
  Info = TPGImageInfo{};
  try {
    // With no separator, find_last_of gives npos and npos + 1 wraps to 0, keeping the whole name;
    // "dir/" gives an empty part and false.
    const auto NamePart = FileName.substr(FileName.find_last_of(PathSeparators) + 1);
    // Folders and missing paths are rejected before opening; a filesystem error is caught below
    // and gives false.
    if (NamePart.empty() || !std::filesystem::is_regular_file(FileName)) return false;
    TFileStream Stream(FileName, TFileStream::TMode::Read);
    return GetStreamImageInfo(Stream, ExtractExtension(FileName), Index, Info);
  } catch (...) {
    return false;
  }
}

std::string ExtractExtension(const std::string& FileName) {
  // "archive.tar.gz" gives "gz"; "name." gives an empty string.
  const auto Dot = FileName.find_last_of('.');
  if (Dot == std::string::npos) return {};
  // A dot followed by a separator belongs to a folder: "my.dir/file" gives an empty string.
  if (FileName.find_first_of(PathSeparators, Dot) != std::string::npos) return {};
  return LowerCase(FileName.substr(Dot + 1));
}

}  // namespace pg
