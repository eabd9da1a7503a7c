/*
 * Supplies the base reader's and writer's do-nothing defaults and maps a palette image to its
 * colour resolution. Derived readers call the base GetInfo first, so Info starts from a known
 * state before they fill in what they know.
 */
#include "pgraphic/formats/file_format.h"

#include "pgraphic/formats/row_decoder.h"
#include "pgraphic/lang_str.h"

namespace pg {

std::string ColorResolutionName(TColorResolution R) { return PGLangStr(8 + R); }

TColorResolution ColorResolutionOf(const TPixelGraphic& Graphic) {
  const TPaletteIdent P = Graphic.PaletteIdent();
  // Num 0, 1 and 2 are the 2-, 16- and 256-entry palette formats, and the palette ident only
  // chooses among resolutions of that size; anything higher counts as true colour.
  switch (Graphic.GetBitCountNum()) {
    case 0: return P == pBlackWhite ? crBlackWhite : cr2Colors;
    case 1: return P == pSys16 ? cr16SysColors : P == pGray16 ? cr16Grays : cr16Colors;
    case 2: return P == pGray256 ? cr256Grays : cr256Colors;
    default: return crTrueColor;
  }
}

bool TFileFormatReader::IsSignature(const TSignatureHeader&) const { return false; }

void TFileFormatReader::ReadGraphic(TStream&, TPixelGraphic&, int) const {}

void TFileFormatReader::GetInfo(TStream&, int, TPGImageInfo& Info) const {
  Info.SubFormat.clear();
  Info.Details.clear();
  Info.Width = Info.Height = 0;
  Info.Colors.clear();
  Info.BitCount = 0;
  // A reader that never counts its images still reports one.
  Info.ImageCount = 1;
}

// Null means the format offers no row-by-row decoding.
std::unique_ptr<TRowDecoder> TFileFormatReader::OpenRows(TStream&, const TPixelGraphic&) const { return nullptr; }

void TFileFormatWriter::WriteGraphic(TStream&, TPixelGraphic&) {}
void TFileFormatWriter::BeginMultiImage(TStream&) {}
void TFileFormatWriter::WriteMultiImage(TStream&, TPixelGraphic&) {}
void TFileFormatWriter::EndMultiImage(TStream&) {}

}  // namespace pg
