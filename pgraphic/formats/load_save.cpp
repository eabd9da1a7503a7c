// Loading and saving of TPixelGraphic through the format registry.

#include <cmath>
#include <filesystem>
#include <random>

#include "pgraphic/byte_order.h"
#include "pgraphic/formats/color_res_negotiation.h"
#include "pgraphic/formats/registry.h"
#include "pgraphic/lang_str.h"
#include "pgraphic/orientation.h"
#include "pgraphic/settings.h"

namespace pg {

namespace fs = std::filesystem;

// True only when gamma correction on load is enabled and Gamma differs from DefaultGamma by more
// than 5% of it; for example, Gamma equal to 1.04 times DefaultGamma gives 0.04, so nothing is
// remapped.
bool LoadRemapsGamma(long double Gamma) {
  return GammaCorrectOnLoad && std::fabs(Gamma / DefaultGamma - 1) > 0.05L;
}

// Orientation values 2 to 8 call for a turn; 1 and anything out of range leave the picture as it
// is.
bool LoadTurnsUpright(int Orientation) { return AutoOrientOnLoad && Orientation >= 2 && Orientation <= 8; }

void CorrectGammaOnLoad(TPixelGraphic& G) {
  if (!LoadRemapsGamma(G.GetGamma())) return;
  // The table maps each level v to 255 times PGPower(v/255, Exponent), rounded, so levels 0 and
  // 255 map to themselves for any exponent.
  const long double Exponent = G.GetGamma() / DefaultGamma;
  std::uint8_t T[256];
  for (int i = 0; i < 256; ++i)
    T[i] = static_cast<std::uint8_t>(std::nearbyint(static_cast<double>(PGPower(i / 255.0L, Exponent) * 255)));
  // Images below BitCountNum 3 hold palette indices, so only their palette entries are remapped;
  // otherwise every byte of the 3 bytes per pixel is remapped in place.
  if (G.GetBitCountNum() < 3) {
    for (int i = 0; i < G.PaletteCount(); ++i) {
      const TRGB C = G.GetPaletteEntry(i);
      G.SetPaletteEntry(i, RGBColor(T[RedOf(C)], T[GreenOf(C)], T[BlueOf(C)]));
    }
  } else if (G.GetWidth() > 0) {
    const std::size_t RowBytes = 3 * static_cast<std::size_t>(G.GetWidth());
    for (int y = 0; y < G.GetHeight(); ++y) {
      std::uint8_t* P = G.GetScanLine(y);
      for (std::size_t i = 0; i < RowBytes; ++i) P[i] = T[P[i]];
    }
  }
  // Once DefaultGamma is stored, a second call finds nothing to remap.
  G.SetGamma(DefaultGamma);
}

namespace {

// The name has the form "." + file name + ".kvt" + a number below 10^9, placed in the target's own
// directory so the final rename stays in that directory.
std::string TemporaryNameBeside(const fs::path& Target) {
  static thread_local std::mt19937 Rng{std::random_device{}()};
  std::string Name = ".";  // appended piece by piece: GCC 12 misreports "literal" + string
  Name.append(Target.filename().string()).append(".kvt").append(std::to_string(Rng() % 1000000000u));
  return (Target.parent_path() / Name).string();
}

std::string WithFileName(std::string Message, const std::string& TempName, const std::string& FileName) {
  // Only the first occurrence is replaced, and an empty TempName leaves the message unchanged.
  const auto At = TempName.empty() ? std::string::npos : Message.find(TempName);
  if (At != std::string::npos) Message.replace(At, TempName.size(), FileName);
  return Message;
}

}  // namespace

void TPixelGraphic::LoadFromFileIndex(const std::string& FileName, int Index) {
  TFileStream Stream(FileName, TFileStream::TMode::Read);
  LoadFromStreamIndex(Stream, ExtractExtension(FileName), Index);
}

void TPixelGraphic::LoadFromStreamIndex(TStream& Stream, const std::string& Extension, int Index) {
  Flush();
  BeginUpdate();
  try {
    // Size, gamma and metadata are reset before the reader runs, so nothing from the previous
    // image survives a reader that leaves them unset.
    SetFormat(0, 0, 3);
    FGamma = DefaultGamma;
    FMetadata = TPGMetadata{};
    const TFileFormatReader* Reader = FindReader(Stream, Extension);
    if (!Reader) throw EPGUnknownFileFormat(PGLangStr(6));
    Reader->ReadGraphic(Stream, *this, Index);
    // Readers report how the file says to turn the picture; the turn itself is done
    // here once for all of them. The EXIF block stays as read: writers adjust it.
    if (LoadTurnsUpright(FMetadata.Orientation)) {
      ApplyOrientation(*this, FMetadata.Orientation);
      FMetadata.Orientation = 1;
    }
    CorrectGammaOnLoad(*this);
    UpdatePaletteInfo();
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TPixelGraphic::SaveToFile(const std::string& FileName) {
  fs::path Target(FileName);
  std::string TempName;
  std::unique_ptr<TFileStream> Stream;
  try {
    // Replace the file a link points to, not the link.
    if (fs::is_symlink(Target)) Target = fs::canonical(Target);
    const bool Existed = fs::exists(Target);
    // A new random name is tried while creation fails and the name already exists, up to 101
    // attempts; any other creation failure is rethrown at once.
    for (int Attempt = 0; !Stream; ++Attempt) {
      TempName = TemporaryNameBeside(Target);
      try {
        Stream = std::make_unique<TFileStream>(TempName, TFileStream::TMode::CreateNew);
      } catch (const EPGStreamError&) {
        if (Attempt >= 100 || !fs::exists(TempName)) throw;
      }
    }
    // The target is touched only by the rename, after the whole image has been written and closed.
    SaveToStreamExt(*Stream, ExtractExtension(FileName));
    Stream->Close();
    // The replacement keeps the permissions of the file it replaces.
    if (Existed) fs::permissions(TempName, fs::status(Target).permissions());
    fs::rename(TempName, Target);
  } catch (...) {
    // The stream is closed before the temporary is removed; exceptions that are neither stream nor
    // filesystem errors pass through unchanged.
    Stream.reset();
    std::error_code Ignored;
    if (!TempName.empty()) fs::remove(TempName, Ignored);
    // Report file-system failures against the file the user named, not the temporary.
    try {
      throw;
    } catch (const EPGStreamError& E) {
      throw EPGStreamError(WithFileName(E.what(), TempName, FileName));
    } catch (const fs::filesystem_error& E) {
      throw EPGStreamError("Cannot write \"" + FileName + "\": " + E.code().message());
    }
  }
}

void TPixelGraphic::SaveToStreamExt(TStream& Stream, const std::string& Extension) {
  Flush();
  if (FileFormatWriters().empty()) throw EPGFileFormatWritersEmpty(PGLangStrS1(16, "FileFormatWriters"));
  TFileFormatWriter* Writer = FindWriter(Extension);
  if (!Writer) throw EPGUnknownExtension(PGLangStrS1(19, LowerCase(Extension)));
  WriteWithColorResolution(Stream, *Writer, *this);
}

// Always writes BMP, whatever the stream is used for.
void TPixelGraphic::SaveToStream(TStream& Stream) {
  Flush();
  DefaultBMPWriter().WriteGraphic(Stream, *this);
}

// Writes a 4-byte little-endian placeholder, then the BMP, then seeks back to store the BMP's
// size; for a 1000-byte BMP, End is P+1004 and the stored length is 1000. The stream must be
// seekable.
void TPixelGraphic::WriteData(TStream& Stream) {
  Flush();
  const std::int64_t P = Stream.GetPosition();
  std::uint8_t Length[4] = {0, 0, 0, 0};
  Stream.Write(Length, 4);
  DefaultBMPWriter().WriteGraphic(Stream, *this);
  const std::int64_t End = Stream.GetPosition();
  PutLE32(Length, static_cast<std::uint32_t>(End - P - 4));
  Stream.SetPosition(P);
  Stream.Write(Length, 4);
  Stream.SetPosition(End);
}

void TPixelGraphic::ReadData(TStream& Stream) {
  std::uint8_t Length[4];
  Stream.ReadFull(Length, 4);
  const std::int64_t Q = Stream.GetPosition();
  LoadFromStreamExt(Stream, "bmp");
  // Seeking by the stored length puts the stream just after the block even if the BMP reader
  // stopped short or read past it.
  Stream.SetPosition(Q + GetLE32(Length));
}

}  // namespace pg
