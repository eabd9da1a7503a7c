#include "pgraphic/row_source.h"

#include "pgraphic/pixel_graphic.h"

namespace pg {

// An image without pixel memory has no rows to give, whatever size it was set to.
int TImageRows::GetWidth() const { return FImage.GetEmpty() ? 0 : FImage.GetWidth(); }
int TImageRows::GetHeight() const { return FImage.GetEmpty() ? 0 : FImage.GetHeight(); }
int TImageRows::GetBitCountNum() const { return FImage.GetBitCountNum(); }
int TImageRows::PaletteCount() const { return FImage.PaletteCount(); }
const TRGB* TImageRows::GetPaletteData() const { return FImage.GetPaletteData(); }
const TPGMetadata& TImageRows::GetMetadata() const { return FImage.GetMetadata(); }
const std::uint8_t* TImageRows::Row(int Y) { return FImage.GetScanLine(Y); }

}  // namespace pg
