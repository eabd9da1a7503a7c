#pragma once
// WebP files through libwebp: lossy and lossless images, with alpha composed onto the
// image's background colour, and of an animation its first frame (with a warning);
// written lossy at the WebPQuality setting or lossless (WebPLossless), true colour only.
// EXIF and colour profile are read into the image's metadata and written back when
// metadata is kept.

#include <optional>

#include "pgraphic/formats/file_format.h"

namespace pg {

class TWebPFileFormatReader : public TFileFormatReader {
public:
  TWebPFileFormatReader() : TFileFormatReader("webp", "WebP", true) {}
  bool IsSignature(const TSignatureHeader& Header) const override;
  void ReadGraphic(TStream& Stream, TPixelGraphic& Graphic, int Index) const override;
  void GetInfo(TStream& Stream, int Index, TPGImageInfo& Info) const override;
};

class TWebPFileFormatWriter : public TFileFormatWriter {
public:
  TWebPFileFormatWriter() : TFileFormatWriter("webp", "WebP", true, 1u << crTrueColor) {}
  void WriteGraphic(TStream& Stream, TPixelGraphic& Graphic) override;
};

// The EXIF orientation of the WebP data at the stream's position, when it holds 1..8;
// the position is left as it was.
std::optional<int> WebPOrientation(TStream& Stream);

}  // namespace pg
