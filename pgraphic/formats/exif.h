#pragma once
// Reading and adjusting EXIF data (TIFF-structured bytes, either byte order). Every
// offset and count is checked against the block: a damaged or hostile block gives "no
// value" or is left out, never a read outside it or an endless loop.

#include <cstdint>
#include <optional>
#include <vector>

#include "pgraphic/stream.h"

namespace pg {

// The Orientation tag (274) of the first image directory, when it holds 1..8.
std::optional<int> ExifOrientation(const std::vector<std::uint8_t>& Exif);

// The block as a result of Width x Height carries it: Orientation set to the turn the
// result still needs (1 for a picture that was turned upright on load; the stored value
// when it was not), the pixel dimensions (40962, 40963 in the EXIF directory) set to the
// new size where present, and the thumbnail directory dropped. Empty when the block
// cannot be parsed safely.
std::vector<std::uint8_t> ExifForResult(const std::vector<std::uint8_t>& Exif, int Width, int Height,
                                        int Orientation = 1);

// The orientation an "Exif" APP1 segment of the JPEG data at the stream's position
// gives, looking no further than the first 64 KiB (where the camera puts it). The
// position is left as it was; read errors count as "no value".
std::optional<int> JpegExifOrientation(TStream& Stream);

}  // namespace pg
