// Our AVIF and HEIC reader against heif-convert's decodings of files written by heif-enc
// and ImageMagick, and heif-convert reading what we write.

#include <cstdlib>
#include <filesystem>

#include "pgraphic/formats/registry.h"
#include "pgraphic/settings.h"
#include "tests/formats/peer_support.h"
#include "tests/settings_guard.h"

using namespace pg;
namespace fs = std::filesystem;

namespace {

fs::path HeifCorpus() { return fs::path(kvtest::CorpusDir()) / "heif"; }

kvtest::Rgb8Image DecodeWithHeifConvert(const std::string& File) {
  const std::string Png = File + ".peer.png", Ppm = File + ".peer.ppm";
  const std::string Cmd = "heif-convert '" + File + "' '" + Png + "' >/dev/null && convert-im6.q16 '" + Png +
                          "' -background black -flatten -depth 8 'ppm:" + Ppm + "'";
  if (std::system(Cmd.c_str()) != 0) return {};
  return kvtest::ReadPpm(Ppm);
}

}  // namespace

// The same libheif decodes both sides; what is left is how deep samples are cut to 8
// bits and transparency composed, a level at most.
TEST(HeifPeers, DecodedPixelsMatchHeifConvert) {
  std::vector<fs::path> Corpus = kvtest::CorpusFiles(HeifCorpus(), ".avif");
  for (const auto& F : kvtest::CorpusFiles(HeifCorpus(), ".heic")) Corpus.push_back(F);
  ASSERT_GE(Corpus.size(), 8u) << "corpus missing: run scripts/make-test-corpus.sh";
  for (const auto& File : Corpus) {
    TPixelGraphic G;
    G.LoadFromFile(File.string());
    const std::string Name = File.filename().string();
    EXPECT_EQ(G.GetBitCountNum(), Name.rfind("grey", 0) == 0 ? 2 : 3) << Name;
    auto Ref = File;
    EXPECT_LE(kvtest::MaxError(G, kvtest::ReadPpm(Ref.replace_extension(".ppm").string())), 1) << Name;
  }
}

// heif-convert decodes our files to our own decoding; against the lossless source the
// error fits the quality (measured: maximum 40 to 70 at quality 60, 20 to 40 at 90).
TEST(HeifPeers, HeifConvertReadsWhatWeWrite) {
  const kvtest::TSettingsGuard Keep;
  const fs::path Dir = fs::path(kvtest::CorpusDir()) / "written";
  fs::create_directories(Dir);
  struct Case { const char* Extension; int Quality; int Max; };
  const Case Cases[] = {{"avif", 60, 96}, {"avif", 90, 48}, {"heic", 60, 96}};
  for (const char* Source : {"chelsea_67x45", "coffee_33x21"}) {
    TPixelGraphic G;
    G.LoadFromFile((HeifCorpus() / "source" / (std::string(Source) + ".ppm")).string());
    ASSERT_EQ(G.GetBitCountNum(), 3) << Source;
    for (const Case& C : Cases) {
      AVIFCompQuality = HEICCompQuality = static_cast<std::uint8_t>(C.Quality);
      const std::string Name = std::string(Source) + "_q" + std::to_string(C.Quality) + "." + C.Extension;
      const std::string Out = (Dir / Name).string();
      G.SaveToFile(Out);
      TPixelGraphic Ours;
      Ours.LoadFromFile(Out);
      const kvtest::Rgb8Image Peer = DecodeWithHeifConvert(Out);
      EXPECT_EQ(kvtest::MaxError(Ours, Peer), 0) << Name;
      EXPECT_LE(kvtest::MaxError(G, Peer), C.Max) << Name;
    }
  }
}
