// Photos with EXIF data and a colour profile, written by Pillow, through the shrink steps
// into JPEG and PNG results that Pillow and exiftool read back.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/shrink/shrink_job.h"
#include "pgraphic/formats/exif.h"
#include "pgraphic/settings.h"
#include "tests/formats/peer_support.h"
#include "tests/settings_guard.h"

using namespace pg;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes source.jpg and source.png (64 x 48, stored turned: Orientation 6) with an EXIF
// block built by hand, so that it has a thumbnail directory, and an sRGB profile from
// Pillow's colour management; profile.icc holds the profile.
constexpr const char* MakeSources = R"PY(
import io, struct, sys
from PIL import Image, ImageCms
out = sys.argv[1]
icc = ImageCms.ImageCmsProfile(ImageCms.createProfile("sRGB")).tobytes()
open(out + "/profile.icc", "wb").write(icc)
im = Image.new("RGB", (64, 48))
im.putdata([(x * 4, y * 5, (x + y) * 2) for y in range(48) for x in range(64)])
thumb = io.BytesIO()
im.resize((16, 12)).save(thumb, "JPEG")
thumb = thumb.getvalue()

def ifd(entries, start, nxt):
    # entries: (tag, type, count, value bytes); values over 4 bytes follow the directory
    size = 2 + 12 * len(entries) + 4
    head, data = struct.pack("<H", len(entries)), b""
    for tag, typ, count, val in sorted(entries):
        if len(val) <= 4:
            head += struct.pack("<HHI", tag, typ, count) + val.ljust(4, b"\0")
        else:
            head += struct.pack("<HHII", tag, typ, count, start + size + len(data))
            data += val + (b"\0" if len(val) % 2 else b"")
    return head + struct.pack("<I", nxt) + data

def ascii(s):
    return (2, len(s) + 1, s.encode() + b"\0")

def ifd_len(entries):
    return len(ifd(entries, 0, 0))

short = lambda v: (3, 1, struct.pack("<H", v))
long_ = lambda v: (4, 1, struct.pack("<I", v))
exif_entries = [(0x9003,) + ascii("2021:06:05 14:03:22"), (0xA002,) + long_(64), (0xA003,) + long_(48)]
ifd0 = [(0x010F,) + ascii("KorvalaTestCam"), (0x0110,) + ascii("Model K-7"), (0x0112,) + short(6), (0x8769,) + long_(0)]
ifd1 = [(0x0103,) + short(6), (0x0201,) + long_(0), (0x0202,) + long_(len(thumb))]
at_exif = 8 + ifd_len(ifd0)
at_ifd1 = at_exif + ifd_len(exif_entries)
at_thumb = at_ifd1 + ifd_len(ifd1)
ifd0[3] = (0x8769,) + long_(at_exif)
ifd1[1] = (0x0201,) + long_(at_thumb)
tiff = b"II*\0" + struct.pack("<I", 8) + ifd(ifd0, 8, at_ifd1) + ifd(exif_entries, at_exif, 0) + ifd(ifd1, at_ifd1, 0) + thumb
open(out + "/exif.bin", "wb").write(tiff)
im.save(out + "/source.jpg", "JPEG", quality=95, exif=b"Exif\0\0" + tiff, icc_profile=icc)
im.save(out + "/source.png", "PNG", exif=b"Exif\0\0" + tiff, icc_profile=icc)
)PY";

// Prints what Pillow, and exiftool when installed, find in a file: key=value lines.
constexpr const char* Describe = R"PY(
import shutil, struct, subprocess, sys
from PIL import Image
path, icc_path = sys.argv[1], sys.argv[2]
im = Image.open(path)
im.load()
print("size=%dx%d" % im.size)
icc = im.info.get("icc_profile")
print("icc=" + ("none" if not icc else "same" if icc == open(icc_path, "rb").read() else "different"))
raw = im.info.get("exif") or b""
if raw.startswith(b"Exif\0\0"):
    raw = raw[6:]
if raw:
    e = im.getexif()
    x = e.get_ifd(0x8769)
    print("make=%s" % e.get(0x010F))
    print("model=%s" % e.get(0x0110))
    print("orientation=%s" % e.get(0x0112))
    print("datetimeoriginal=%s" % x.get(0x9003))
    print("pixels=%sx%s" % (x.get(0xA002), x.get(0xA003)))
    fmt = "<" if raw[:2] == b"II" else ">"
    ifd0 = struct.unpack(fmt + "I", raw[4:8])[0]
    count = struct.unpack(fmt + "H", raw[ifd0:ifd0 + 2])[0]
    print("next_ifd=%d" % struct.unpack(fmt + "I", raw[ifd0 + 2 + 12 * count:ifd0 + 6 + 12 * count])[0])
else:
    print("exif=none")
if shutil.which("exiftool"):
    r = subprocess.run(["exiftool", "-s", "-n", "-Make", "-Model", "-DateTimeOriginal", "-Orientation", "-ExifImageWidth",
                        "-ExifImageHeight", "-ThumbnailLength", "-ICC_Profile:ProfileDescription", path],
                       capture_output=True, text=True)
    for line in r.stdout.splitlines():
        k, _, v = line.partition(":")
        print("exiftool_%s=%s" % (k.strip(), v.strip()))
)PY";

// Runs a Python script kept in Dir and collects its key=value lines, and its exit status
// under "status".
std::map<std::string, std::string> RunPython(const fs::path& Dir, const char* Name, const char* Script, const std::string& Args) {
  const fs::path ScriptFile = Dir / Name;
  std::ofstream(ScriptFile) << Script;
  std::map<std::string, std::string> Values;
  FILE* Pipe = popen(("/usr/bin/python3 '" + ScriptFile.string() + "' " + Args).c_str(), "r");
  if (!Pipe) return Values;
  char Line[4096];
  while (std::fgets(Line, sizeof Line, Pipe)) {
    std::string L(Line);
    while (!L.empty() && (L.back() == '\n' || L.back() == '\r')) L.pop_back();
    const auto Eq = L.find('=');
    if (Eq != std::string::npos) Values[L.substr(0, Eq)] = L.substr(Eq + 1);
  }
  Values["status"] = std::to_string(pclose(Pipe));
  return Values;
}

class MetadataPeers : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    if (kvtest::CorpusDir().empty()) return;
    // A folder of this process's own: ctest may run the tests of this suite side by side.
    Dir = fs::path(kvtest::CorpusDir()) / ("metadata-" + std::to_string(getpid()));
    fs::create_directories(Dir);
    Made = RunPython(Dir, "make_sources.py", MakeSources, "'" + Dir.string() + "'")["status"] == "0";
  }
  static void TearDownTestSuite() {
    std::error_code Ignored;
    if (!Dir.empty()) fs::remove_all(Dir, Ignored);
  }
  void SetUp() override {
    if (kvtest::CorpusDir().empty()) GTEST_SKIP() << "KORVALA_CORPUS not set";
    ASSERT_TRUE(Made) << "Pillow could not write the sources (python3-pil with ImageCms needed)";
  }

  // The source loaded (turned upright) and shrunk to half size by the shrink steps.
  static std::unique_ptr<TPixelGraphic> Shrunk(const std::string& Source) {
    TPixelGraphic G;
    G.SetReadWarningAction(pgwaRaise);
    G.LoadFromFile((Dir / Source).string());
    kv::TShrinkParams P;
    P.Width = G.GetWidth() / 2;
    P.Height = G.GetHeight() / 2;
    kv::TShrinkResult R = kv::RunShrinkJob(G, P);
    return std::move(R.Image);
  }

  static std::map<std::string, std::string> DescribeFile(const fs::path& File) {
    return RunPython(Dir, "describe.py", Describe, "'" + File.string() + "' '" + (Dir / "profile.icc").string() + "'");
  }

  static Bytes ReadBytes(const fs::path& File) {
    std::ifstream F(File, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(F), {});
  }

  static inline fs::path Dir;
  static inline bool Made = false;
};

// Both sources, both writers, metadata kept or not: peers find the camera's fields with
// the orientation done and the size of the result, no thumbnail, the profile unchanged;
// or nothing at all.
TEST_F(MetadataPeers, KeptFieldsReachPeersAndStrippedLeaveNothing) {
  kvtest::TSettingsGuard Settings;
  const bool HaveExiftool = std::system("command -v exiftool >/dev/null 2>&1") == 0;
  for (const char* Source : {"source.jpg", "source.png"})
    for (const char* Ext : {"jpg", "png"})
      for (const bool Keep : {true, false}) {
        const std::string Row = std::string(Source) + " to " + Ext + (Keep ? " kept" : " stripped");
        auto R = Shrunk(Source);
        ASSERT_TRUE(R) << Row;
        ASSERT_EQ(R->GetWidth(), 24) << Row << ": Orientation 6 turns 64 x 48 upright";
        ASSERT_EQ(R->GetHeight(), 32) << Row;
        KeepMetadata = Keep;
        const fs::path Out = Dir / (std::string("result_") + (Source[7] == 'j' ? "j_" : "p_") + (Keep ? "keep." : "strip.") + Ext);
        R->SaveToFile(Out.string());
        auto V = DescribeFile(Out);
        ASSERT_EQ(V["status"], "0") << Row;
        EXPECT_EQ(V["size"], "24x32") << Row;
        if (!Keep) {
          EXPECT_EQ(V["icc"], "none") << Row;
          EXPECT_EQ(V["exif"], "none") << Row;
          if (HaveExiftool) {
            EXPECT_EQ(V.count("exiftool_Make"), 0u) << Row;
          }
          continue;
        }
        EXPECT_EQ(V["icc"], "same") << Row;
        EXPECT_EQ(V["make"], "KorvalaTestCam") << Row;
        EXPECT_EQ(V["model"], "Model K-7") << Row;
        EXPECT_EQ(V["datetimeoriginal"], "2021:06:05 14:03:22") << Row;
        EXPECT_EQ(V["orientation"], "1") << Row;
        EXPECT_EQ(V["pixels"], "24x32") << Row;
        EXPECT_EQ(V["next_ifd"], "0") << Row << ": the thumbnail shows the whole source, not the result";
        if (HaveExiftool) {
          EXPECT_EQ(V["exiftool_Make"], "KorvalaTestCam") << Row;
          EXPECT_EQ(V["exiftool_DateTimeOriginal"], "2021:06:05 14:03:22") << Row;
          EXPECT_EQ(V["exiftool_Orientation"], "1") << Row;
          EXPECT_EQ(V["exiftool_ExifImageWidth"], "24") << Row;
          EXPECT_EQ(V["exiftool_ExifImageHeight"], "32") << Row;
          EXPECT_EQ(V.count("exiftool_ThumbnailLength"), 0u) << Row;
          EXPECT_FALSE(V["exiftool_ProfileDescription"].empty()) << Row;
        }
      }
}

// A picture loaded as stored still needs its turn: the result says so, so that viewers
// show it upright.
TEST_F(MetadataPeers, ResultOfAPictureNotTurnedKeepsItsOrientation) {
  kvtest::TSettingsGuard Settings;
  AutoOrientOnLoad = false;
  KeepMetadata = true;
  auto R = Shrunk("source.jpg");
  ASSERT_TRUE(R);
  ASSERT_EQ(R->GetWidth(), 32);  // 64 x 48 as stored
  const fs::path Out = Dir / "result_as_stored.jpg";
  R->SaveToFile(Out.string());
  auto V = DescribeFile(Out);
  ASSERT_EQ(V["status"], "0");
  EXPECT_EQ(V["orientation"], "6");
  EXPECT_EQ(V["pixels"], "32x24");
}

// Our reader takes back what our writers wrote: the profile as it was, the EXIF block as
// adjusted for the result.
TEST_F(MetadataPeers, OwnRoundTrip) {
  kvtest::TSettingsGuard Settings;
  KeepMetadata = true;
  const Bytes Profile = ReadBytes(Dir / "profile.icc"), Exif = ReadBytes(Dir / "exif.bin");
  for (const char* Source : {"source.jpg", "source.png"}) {
    TPixelGraphic Loaded;
    Loaded.LoadFromFile((Dir / Source).string());
    EXPECT_EQ(Loaded.GetMetadata().IccProfile, Profile) << Source;
    EXPECT_EQ(Loaded.GetMetadata().Exif, Exif) << Source;
    auto R = Shrunk(Source);
    ASSERT_TRUE(R) << Source;
    for (const char* Ext : {"jpg", "png"}) {
      const fs::path Out = Dir / (std::string("roundtrip.") + Ext);
      R->SaveToFile(Out.string());
      TPixelGraphic Back;
      Back.LoadFromFile(Out.string());
      EXPECT_EQ(Back.GetMetadata().IccProfile, Profile) << Source << " to " << Ext;
      EXPECT_EQ(Back.GetMetadata().Exif, ExifForResult(Exif, 24, 32)) << Source << " to " << Ext;
      EXPECT_EQ(Back.GetMetadata().Orientation, 1) << Source << " to " << Ext;
    }
  }
}

// Formats without a place for the data write the picture alone.
TEST_F(MetadataPeers, BmpResultCarriesNothing) {
  kvtest::TSettingsGuard Settings;
  KeepMetadata = true;
  auto R = Shrunk("source.jpg");
  ASSERT_TRUE(R);
  const fs::path Out = Dir / "result.bmp";
  R->SaveToFile(Out.string());
  auto V = DescribeFile(Out);
  ASSERT_EQ(V["status"], "0");
  EXPECT_EQ(V["icc"], "none");
  EXPECT_EQ(V["exif"], "none");
  TPixelGraphic Back;
  Back.LoadFromFile(Out.string());
  EXPECT_TRUE(Back.GetMetadata().Empty());
}

}  // namespace
