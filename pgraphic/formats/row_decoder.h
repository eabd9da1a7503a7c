#pragma once
// A reader's decoding of one picture row by row, top to bottom: what a load fills an
// image with, and what a row source hands to the stretch while the file is still being
// read. Both go through the same decoder, so they see the same pixels.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pgraphic/image_metadata.h"
#include "pgraphic/palettes.h"
#include "pgraphic/types.h"

namespace pg {

class TPixelGraphic;

// What the header says, known once the decoder is open.
struct TRowFormat {
  int Width = 0, Height = 0;
  int BitCountNum = 3;                   // as TPixelGraphic counts it: 0, 1, 2 or 3
  TPaletteIdent PaletteIdent = pTrueColor;  // a standard palette, or pUnknown for Palette
  std::vector<TRGB> Palette;             // the entries when PaletteIdent is pUnknown
  long double Gamma = 0;                 // of the pixel data, as the file says or the default
  TPGMetadata Metadata;

  // Bytes of a row as ReadRow writes it: the pixels without padding.
  std::size_t RowBytes() const {
    constexpr int Bits[] = {1, 4, 8, 24};
    return (static_cast<std::size_t>(Width) * static_cast<std::size_t>(Bits[BitCountNum]) + 7) / 8;
  }
};

class TRowDecoder {
public:
  virtual ~TRowDecoder() = default;
  const TRowFormat& Format() const { return FFormat; }
  // Decodes the next row into Row, which holds a row of the format's width and depth.
  virtual void ReadRow(std::uint8_t* Row) = 0;
  // After the last row: reads what the file has after the pixels, raising for damage
  // there. Formats with nothing after the pixels that could be damaged keep this.
  virtual void Finish() {}

protected:
  TRowFormat FFormat;
};

// Gives Graphic the format's gamma, metadata, size and palette.
void SetUpForRows(const TRowFormat& Format, TPixelGraphic& Graphic);

// Sizes Graphic to the decoder's format and fills it row by row with progress; an abort
// keeps the rows read so far.
void ReadAllRows(TRowDecoder& Decoder, TPixelGraphic& Graphic);

}  // namespace pg
