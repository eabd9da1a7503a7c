#pragma once
// HEIF containers through libheif: AVIF (AV1-coded) and HEIC (HEVC-coded) files. The
// primary image is read with 8 bits per channel (deeper files are reduced), with the
// file's rotation, mirroring and cropping applied and transparency composed onto the
// background colour; a picture whose pixels are all grey loads as 256 grey levels.
// Images are written in true colour, AVIF always, HEIC where libheif has an HEVC encoder.

#include "pgraphic/formats/file_format.h"

namespace pg {

inline constexpr const char* AVIFFormatName = "AV1 Image File Format";
inline constexpr const char* HEICFormatName = "High Efficiency Image File Format";

// Whether this libheif can encode AV1 or HEVC; the registry offers writers only then.
bool CanWriteAVIF();
bool CanWriteHEIC();

// One reader for every HEIF file. IsSignature looks at the major brand of the leading
// 'ftyp' box, so AVIF and HEIC files each find the reader of their own name.
class THEIFFileFormatReaderBase : public TFileFormatReader {
public:
  using TFileFormatReader::TFileFormatReader;
  void ReadGraphic(TStream& Stream, TPixelGraphic& Graphic, int Index) const override;
  void GetInfo(TStream& Stream, int Index, TPGImageInfo& Info) const override;
};

class TAVIFFileFormatReader : public THEIFFileFormatReaderBase {
public:
  TAVIFFileFormatReader() : THEIFFileFormatReaderBase("avif", AVIFFormatName, true) {}
  bool IsSignature(const TSignatureHeader& Header) const override;
};

class THEICFileFormatReader : public THEIFFileFormatReaderBase {
public:
  explicit THEICFileFormatReader(std::string Extension = "heic")
      : THEIFFileFormatReaderBase(std::move(Extension), HEICFormatName, true) {}
  bool IsSignature(const TSignatureHeader& Header) const override;
};

class THEIFFileFormatReader : public THEICFileFormatReader {
public:
  THEIFFileFormatReader() : THEICFileFormatReader("heif") {}
};

class TAVIFFileFormatWriter : public TFileFormatWriter {
public:
  TAVIFFileFormatWriter() : TFileFormatWriter("avif", AVIFFormatName, true, 1u << crTrueColor) {}
  void WriteGraphic(TStream& Stream, TPixelGraphic& Graphic) override;
};

class THEICFileFormatWriter : public TFileFormatWriter {
public:
  THEICFileFormatWriter(std::string Extension = "heic", bool ShowInFilter = true)
      : TFileFormatWriter(std::move(Extension), HEICFormatName, ShowInFilter, 1u << crTrueColor) {}
  void WriteGraphic(TStream& Stream, TPixelGraphic& Graphic) override;
};

class THEIFFileFormatWriter : public THEICFileFormatWriter {
public:
  THEIFFileFormatWriter() : THEICFileFormatWriter("heif", false) {}
};

}  // namespace pg
