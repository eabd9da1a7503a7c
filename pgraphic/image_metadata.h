#pragma once
// What a photo carries beside its pixels: the EXIF block (camera, date, orientation) and
// the colour profile. An image keeps them as an attachment of its own, which Assign
// copies, so that a shrunk copy can carry them on into JPEG, PNG and WebP files.

#include <cstdint>
#include <vector>

namespace pg {

struct TPGMetadata {
  // The EXIF data as TIFF-structured bytes ("II*\0" or "MM\0*" first), without the
  // "Exif\0\0" prefix of a JPEG APP1 segment; empty when the file had none.
  std::vector<std::uint8_t> Exif;
  // The ICC colour profile, whole; empty when the file had none.
  std::vector<std::uint8_t> IccProfile;
  // How the stored pixels are to be turned to stand upright, 1..8 as EXIF and TIFF count
  // it (1: as stored). A load that turned the picture upright leaves 1.
  int Orientation = 1;

  bool Empty() const { return Exif.empty() && IccProfile.empty(); }
  bool operator==(const TPGMetadata&) const = default;
};

}  // namespace pg
