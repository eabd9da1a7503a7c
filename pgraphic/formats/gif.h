#pragma once
// GIF files through giflib: the first image of a file (of an animation with a warning),
// interlaced or not, on its logical screen, into a 1-, 4- or 8-bit palette image; the
// transparent colour takes the image's background colour. Palette images of 1, 4 and 8
// bits are written with their palette as it is.

#include "pgraphic/formats/file_format.h"

namespace pg {

class TGIFFileFormatReader : public TFileFormatReader {
public:
  TGIFFileFormatReader() : TFileFormatReader("gif", "Graphics Interchange Format", true) {}
  bool IsSignature(const TSignatureHeader& Header) const override;
  void ReadGraphic(TStream& Stream, TPixelGraphic& Graphic, int Index) const override;
  void GetInfo(TStream& Stream, int Index, TPGImageInfo& Info) const override;
};

class TGIFFileFormatWriter : public TFileFormatWriter {
public:
  TGIFFileFormatWriter()
      : TFileFormatWriter("gif", "Graphics Interchange Format", true, AllColorResolutions & ~(1u << crTrueColor)) {}
  void WriteGraphic(TStream& Stream, TPixelGraphic& Graphic) override;
};

}  // namespace pg
