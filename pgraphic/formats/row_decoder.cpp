/*
 * Turns a decoder's row format into a sized, paletted image and fills it. SetUpForRows sets gamma,
 * metadata, size and palette; ReadAllRows calls it, reads rows top-down with progress, and calls
 * Finish only when every row came through.
 */
#include "pgraphic/formats/row_decoder.h"

#include "pgraphic/pixel_graphic.h"

namespace pg {

void SetUpForRows(const TRowFormat& F, TPixelGraphic& Graphic) {
  Graphic.SetGamma(F.Gamma);
  Graphic.SetMetadata(F.Metadata);
  Graphic.SetFormat(F.Width, F.Height, F.BitCountNum);
  // True colour has no palette; pUnknown copies the decoder's entries, any other ident sets a
  // standard palette.
  if (F.BitCountNum < 3) {
    if (F.PaletteIdent == pUnknown) {
      Graphic.SetPaletteCount(static_cast<int>(F.Palette.size()));
      for (std::size_t i = 0; i < F.Palette.size(); ++i) Graphic.SetPaletteEntry(static_cast<int>(i), F.Palette[i]);
    } else {
      Graphic.SetPaletteIdent(F.PaletteIdent);
    }
  }
}

void ReadAllRows(TRowDecoder& Decoder, TPixelGraphic& Graphic) {
  const TRowFormat& F = Decoder.Format();
  SetUpForRows(F, Graphic);

  Graphic.ProgressStart();
  bool Aborted = false;
  try {
    for (int y = 0; y < F.Height && !Aborted; ++y) {
      Decoder.ReadRow(Graphic.GetScanLine(y));
      // Rows done are reported, so a 100-row image ends with 100 of 100; a true return stops
      // before the next row.
      Aborted = Graphic.Progress(y + 1, F.Height);
    }
  } catch (...) {
    // ProgressEnd runs on failure too, so every ProgressStart is paired.
    Graphic.ProgressEnd();
    throw;
  }
  Graphic.ProgressEnd();
  // After an abort the rows read so far stay; the rest keep what the sizing left.
  if (!Aborted) Decoder.Finish();
}

}  // namespace pg
