// Pictures that Pillow wrote with each Orientation value load upright, compared with
// Pillow's own upright decoding; with turning off they load as stored.

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "pgraphic/formats/registry.h"
#include "pgraphic/settings.h"
#include "tests/formats/peer_support.h"
#include "tests/settings_guard.h"

using namespace pg;
namespace fs = std::filesystem;

namespace {

// Writes o<N>.jpg and o<N>.tif for N = 1..8 of one asymmetric 24 x 16 picture (colour
// blocks, so that JPEG keeps them close), each with Orientation N, and beside each file
// the reference decodings as stored (.stored.ppm) and upright (.upright.ppm). JPEG
// references are Pillow's decodings of the file. Pillow's TIFF decoding applies tag 274
// only in part (pixels changed, size not), so the TIFF references come from the lossless
// picture itself: as given, and turned by Pillow from a PNG carrying the same EXIF.
constexpr const char* MakeScript = R"PY(
import sys
from PIL import Image, ImageOps
d = sys.argv[1]
img = Image.new("RGB", (24, 16))
for y in range(16):
    for x in range(24):
        img.putpixel((x, y), ((x // 8) * 110, (y // 8) * 200, 40 if x < 4 and y < 4 else 180))
for n in range(1, 9):
    exif = Image.Exif()
    exif[274] = n
    img.save(f"{d}/o{n}.jpg", quality=95, subsampling=0, exif=exif.tobytes())
    f = Image.open(f"{d}/o{n}.jpg")
    f.convert("RGB").save(f"{d}/o{n}.jpg.stored.ppm")
    ImageOps.exif_transpose(f).convert("RGB").save(f"{d}/o{n}.jpg.upright.ppm")
    img.save(f"{d}/o{n}.tif", tiffinfo={274: n})
    img.save(f"{d}/o{n}.tif.stored.ppm")
    img.save(f"{d}/o{n}.png", exif=exif.tobytes())
    ImageOps.exif_transpose(Image.open(f"{d}/o{n}.png")).convert("RGB").save(f"{d}/o{n}.tif.upright.ppm")
)PY";

class OrientationPeers : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Dir = fs::temp_directory_path() / ("korvala-orient-" + std::to_string(::getpid()));
    fs::create_directories(Dir);
    const fs::path Script = Dir / "make.py";
    {
      std::ofstream(Script) << MakeScript;
    }
    Made = std::system(("/usr/bin/python3 '" + Script.string() + "' '" + Dir.string() + "'").c_str()) == 0;
  }
  static void TearDownTestSuite() {
    std::error_code Ignored;
    fs::remove_all(Dir, Ignored);
  }
  static std::string File(int N, const char* Ext) { return (Dir / ("o" + std::to_string(N) + "." + Ext)).string(); }

  static inline fs::path Dir;
  static inline bool Made = false;
};

TEST_F(OrientationPeers, TiffCarriesTag274AsWritten) {
  ASSERT_TRUE(Made) << "Pillow could not write the pictures";
  for (int N = 2; N <= 8; ++N)
    EXPECT_EQ(std::system(("tiffinfo '" + File(N, "tif") + "' 2>/dev/null | grep -q 'Orientation:'").c_str()), 0) << N;
}

TEST_F(OrientationPeers, LoadUprightOrAsStored) {
  ASSERT_TRUE(Made) << "Pillow could not write the pictures";
  kvtest::TSettingsGuard Keep;
  struct Format {
    const char* Ext;
    int Tolerance;  // decoders of the same JPEG data may round differently
  };
  for (const Format F : {Format{"tif", 0}, Format{"jpg", 4}})
    for (const bool Auto : {true, false})
      for (int N = 1; N <= 8; ++N) {
        AutoOrientOnLoad = Auto;
        const std::string Path = File(N, F.Ext), Name = Path + (Auto ? " turned" : " as stored");
        const auto Ref = kvtest::ReadPpm(Path + (Auto ? ".upright.ppm" : ".stored.ppm"));
        ASSERT_GT(Ref.Width, 0) << Name;
        TPixelGraphic G;
        G.LoadFromFile(Path);
        EXPECT_LE(kvtest::MaxError(G, Ref), F.Tolerance) << Name;
        TPGImageInfo Info;
        ASSERT_TRUE(GetFileImageInfo(Path, 0, Info)) << Name;
        EXPECT_EQ(Info.Width, Ref.Width) << Name;
        EXPECT_EQ(Info.Height, Ref.Height) << Name;
        EXPECT_EQ(Info.Width, Auto && N >= 5 ? 16 : 24) << Name;
      }
}

}  // namespace
