#pragma once
// TIFF files (tif, tiff): the first image of a file, uncompressed, PackBits, LZW or
// Deflate (with or without the horizontal predictor), in either byte order; bilevel, 4- and 8-bit grey or palette, RGB (with or without a
// fourth sample) and CMYK.

#include <optional>

#include "pgraphic/formats/file_format.h"

namespace pg {

class TTIFFileFormatReader : public TFileFormatReader {
public:
  explicit TTIFFileFormatReader(std::string Extension = "tif")
      : TFileFormatReader(std::move(Extension), "Tagged Image File Format", true) {}
  bool IsSignature(const TSignatureHeader& Header) const override;
  void ReadGraphic(TStream& Stream, TPixelGraphic& Graphic, int Index) const override;
  void GetInfo(TStream& Stream, int Index, TPGImageInfo& Info) const override;
  std::unique_ptr<TRowDecoder> OpenRows(TStream& Stream, const TPixelGraphic& Settings) const override;
};

// The Orientation tag (274) of the first directory of the TIFF data at the stream's
// position, when it holds 1..8; the position is left as it was.
std::optional<int> TiffOrientation(TStream& Stream);

class TTIFFFileFormatReader : public TTIFFileFormatReader {
public:
  TTIFFFileFormatReader() : TTIFFileFormatReader("tiff") {}
};

}  // namespace pg
