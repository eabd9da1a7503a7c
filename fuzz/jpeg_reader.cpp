#include <algorithm>
#include <vector>

#include "fuzz/reader_target.h"
#include "pgraphic/formats/exif.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  // The EXIF parser also takes the input itself as a block, so that the fuzzer reaches
  // its directory walking without first building a valid JPEG around it. Skipping a
  // six-byte "Exif\0\0" prefix lets seeds taken from APP1 segments serve as they are.
  std::vector<std::uint8_t> Exif(Data, Data + Size);
  if (Size >= 6 && std::equal(Data, Data + 6, "Exif\0\0")) Exif.erase(Exif.begin(), Exif.begin() + 6);
  (void)pg::ExifOrientation(Exif);
  (void)pg::ExifForResult(Exif, 640, 480);
  return kvfuzz::FuzzReader(Data, Size, "jpg");
}
