// Our WebP reader against dwebp's decodings of files by cwebp, img2webp and webpmux (the
// corpus of scripts/corpus/webp_variants.py), and our files read back by dwebp and Pillow.

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "pgraphic/exceptions.h"
#include "pgraphic/formats/registry.h"
#include "pgraphic/orientation.h"
#include "pgraphic/settings.h"
#include "pgraphic/warning.h"
#include "tests/formats/peer_support.h"
#include "tests/settings_guard.h"

using namespace pg;
namespace fs = std::filesystem;

namespace {

fs::path WebPCorpus() { return fs::path(kvtest::CorpusDir()) / "webp"; }

std::vector<std::uint8_t> ReadBytes(const fs::path& File) {
  std::ifstream F(File, std::ios::binary);
  return {std::istreambuf_iterator<char>(F), {}};
}

// White, as the corpus composes transparent pixels.
void Load(TPixelGraphic& G, const fs::path& File) {
  G.SetBackGroundColor(RGBColor(255, 255, 255));
  G.SetReadWarningAction(pgwaIgnore);
  G.LoadFromFile(File.string());
}

}  // namespace

TEST(WebPPeers, DecodedPixelsEqualDwebp) {
  kvtest::TSettingsGuard Settings;
  AutoOrientOnLoad = false;
  const auto Corpus = kvtest::CorpusFiles(WebPCorpus(), ".webp");
  ASSERT_GE(Corpus.size(), 10u) << "corpus missing: run scripts/make-test-corpus.sh";
  for (const auto& File : Corpus) {
    const std::string Name = File.stem().string();
    TPixelGraphic G;
    Load(G, File);
    auto Ref = File;
    EXPECT_EQ(kvtest::CountMismatches(G, kvtest::ReadPpm(Ref.replace_extension(".ppm").string()), Name), 0);
    TPGImageInfo Info;
    ASSERT_TRUE(GetFileImageInfo(File.string(), 0, Info)) << Name;
    EXPECT_EQ(Info.FormatName, "WebP");
    const char* Kind = kvtest::Has(Name, "animated") ? "animated" : kvtest::Has(Name, "lossless") || kvtest::Has(Name, "exif") ? "lossless" : "lossy";
    EXPECT_EQ(Info.SubFormat.rfind(Kind, 0), 0u) << Info.SubFormat;
    EXPECT_EQ(Info.SubFormat.find("alpha") != std::string::npos, kvtest::Has(Name, "alpha")) << Name;
    EXPECT_EQ(Info.SubFormat.find("animated") != std::string::npos, kvtest::Has(Name, "animated")) << Name;
    EXPECT_EQ(Info.Width, G.GetWidth()) << Name;
  }
}

// An animation loads its first frame only after a warning, which the policy may turn
// into a refusal.
TEST(WebPPeers, AnimationWarnsAndCanBeRefused) {
  const fs::path File = WebPCorpus() / "animated_3frames_lossless_33x21.webp";
  TPixelGraphic G;
  G.SetReadWarningAction(pgwaRaise);
  EXPECT_THROW(G.LoadFromFile(File.string()), EPGWebPFileFormatReaderWriter);
}

// EXIF and profile come into the image's metadata; the orientation turns the picture
// upright on load, and the info reports the upright size.
TEST(WebPPeers, ExifOrientationAndProfile) {
  kvtest::TSettingsGuard Settings;
  for (const char* Name : {"exif_orientation6_icc_40x24", "exif_orientation3_40x24"}) {
    const fs::path File = WebPCorpus() / (std::string(Name) + ".webp");
    const int Orientation = kvtest::Has(Name, "orientation6") ? 6 : 3;
    AutoOrientOnLoad = false;
    TPixelGraphic Stored;
    Load(Stored, File);
    EXPECT_EQ(Stored.GetMetadata().Orientation, Orientation) << Name;
    std::vector<std::uint8_t> Exif = ReadBytes(WebPCorpus() / (std::string(Name) + ".exif"));
    EXPECT_EQ(Stored.GetMetadata().Exif, Exif) << Name;
    EXPECT_EQ(Stored.GetMetadata().IccProfile, ReadBytes(WebPCorpus() / (std::string(Name) + ".icc"))) << Name;

    AutoOrientOnLoad = true;
    TPixelGraphic Upright;
    Load(Upright, File);
    ApplyOrientation(Stored, Orientation);
    ASSERT_EQ(Upright.GetWidth(), Stored.GetWidth()) << Name;
    ASSERT_EQ(Upright.GetHeight(), Stored.GetHeight()) << Name;
    for (int y = 0; y < Upright.GetHeight(); ++y)
      for (int x = 0; x < Upright.GetWidth(); ++x) ASSERT_EQ(Upright.GetPixelColor(x, y), Stored.GetPixelColor(x, y)) << Name;
    TPGImageInfo Info;
    ASSERT_TRUE(GetFileImageInfo(File.string(), 0, Info));
    EXPECT_EQ(Info.Width, Orientation == 6 ? 24 : 40) << Name;
  }
}

// What we write, dwebp and Pillow read: lossless exactly, lossy within an error that
// fits the quality, and a lower quality gives a smaller file. Kept metadata travels.
TEST(WebPPeers, PeersReadWhatWeWrite) {
  kvtest::TSettingsGuard Settings;
  AutoOrientOnLoad = false;
  TPixelGraphic Photo;
  Load(Photo, WebPCorpus() / "lossless_67x45.webp");
  const fs::path Dir = fs::temp_directory_path() / ("korvala-webp-" + std::to_string(::getpid()));
  fs::create_directories(Dir);
  struct Case { const char* Name; bool Lossless; int Quality; double MaxMean; };
  const Case Cases[] = {{"lossless", true, 80, 0}, {"q90", false, 90, 6}, {"q20", false, 20, 14}};
  std::map<std::string, std::uintmax_t> Sizes;
  for (const Case& C : Cases) {
    WebPLossless = C.Lossless;
    WebPQuality = static_cast<std::uint8_t>(C.Quality);
    const fs::path Out = Dir / (std::string(C.Name) + ".webp");
    Photo.SaveToFile(Out.string());
    Sizes[C.Name] = fs::file_size(Out);
    const kvtest::Rgb8Image Back = kvtest::DecodeWithPeer(kvtest::Peer::Pillow, Out.string());
    ASSERT_EQ(Back.Width, 67) << C.Name;
    double Sum = 0;
    for (int y = 0; y < 45; ++y)
      for (int x = 0; x < 67; ++x) {
        const TRGB A = Photo.GetPixelColor(x, y), B = Back.At(x, y);
        Sum += std::abs(RedOf(A) - RedOf(B)) + std::abs(GreenOf(A) - GreenOf(B)) + std::abs(BlueOf(A) - BlueOf(B));
      }
    const double Mean = Sum / (3.0 * 67 * 45);
    EXPECT_LE(Mean, C.MaxMean) << C.Name;
    ASSERT_EQ(std::system(("dwebp -quiet '" + Out.string() + "' -ppm -o '" + Out.string() + ".ppm'").c_str()), 0);
    if (C.Lossless) {
      EXPECT_EQ(kvtest::CountMismatches(Photo, kvtest::ReadPpm(Out.string() + ".ppm"), C.Name), 0);
    }
  }
  EXPECT_LT(Sizes["q20"], Sizes["q90"]);

  // A turned photo with a profile, loaded upright and written again: webpmux finds both
  // chunks, and the EXIF orientation is 1.
  KeepMetadata = true;
  AutoOrientOnLoad = true;
  WebPLossless = true;
  TPixelGraphic Turned;
  Load(Turned, WebPCorpus() / "exif_orientation6_icc_40x24.webp");
  const fs::path Out = Dir / "kept.webp";
  Turned.SaveToFile(Out.string());
  ASSERT_EQ(std::system(("webpmux -get icc '" + Out.string() + "' -o '" + Out.string() + ".icc' >/dev/null").c_str()), 0);
  EXPECT_EQ(ReadBytes(Out.string() + ".icc"), ReadBytes(WebPCorpus() / "exif_orientation6_icc_40x24.icc"));
  ASSERT_EQ(std::system(("webpmux -get exif '" + Out.string() + "' -o '" + Out.string() + ".exif' >/dev/null").c_str()), 0);
  TPixelGraphic Again;
  Load(Again, Out);
  EXPECT_EQ(Again.GetMetadata().Orientation, 1);
  EXPECT_EQ(Again.GetMetadata().Exif, ReadBytes(Out.string() + ".exif"));
  EXPECT_EQ(Again.GetWidth(), 24);
  KeepMetadata = false;
  Turned.SaveToFile(Out.string());
  EXPECT_NE(std::system(("webpmux -get exif '" + Out.string() + "' -o /dev/null >/dev/null 2>&1").c_str()), 0);
  fs::remove_all(Dir);
}
