// Peer-written files of the newer codecs cut short or with bytes overwritten: every
// load either succeeds or ends in the format's own exception, never a crash.

#include <filesystem>
#include <fstream>
#include <iterator>

#include "pgraphic/exceptions.h"
#include "pgraphic/formats/registry.h"
#include "pgraphic/warning.h"
#include "tests/formats/peer_support.h"

using namespace pg;
namespace fs = std::filesystem;

namespace {

// True when the caught exception's dynamic type is E or derives from E; passed as a plain function
// pointer so each case can name its format's exception.
template <typename E>
bool IsA(const std::exception& X) {
  return dynamic_cast<const E*>(&X) != nullptr;
}

}  // namespace

// From every corpus file, three cut copies are made (half, nine tenths and the first 40 bytes),
// plus copies with 8 bytes flipped by XOR 0xA5 at spots from offset 20 on, every Whole.size() / 7
// bytes. Each load must either succeed or throw that format's exception. At least two refusals are
// required, since the cuts should not all pass.
TEST(DamagedFiles, EndInTheFormatsException) {
  struct Case { const char* File; bool (*IsOwn)(const std::exception&); };
  const Case Cases[] = {
      {"webp/lossy_67x45.webp", IsA<EPGWebPFileFormatReaderWriter>},
      {"webp/alpha_lossless_37x23.webp", IsA<EPGWebPFileFormatReaderWriter>},
      {"webp/animated_3frames_lossless_33x21.webp", IsA<EPGWebPFileFormatReaderWriter>},
      {"gif/pal8_interlaced_67x45.gif", IsA<EPGGIFFileFormatReaderWriter>},
      {"gif/pal4_interlaced_37x23.gif", IsA<EPGGIFFileFormatReaderWriter>},
      {"tiff/lzw_predictor_rgb_strips_131x97.tif", IsA<EPGTIFFileFormatReader>},
      {"tiff/deflate_predictor_grey8_strips_67x45.tif", IsA<EPGTIFFileFormatReader>},
      {"jpeg/ycck_adobe_67x45.jpg", IsA<EPGJPGFileFormatReaderWriter>},
  };
  for (const Case& C : Cases) {
    std::ifstream F(fs::path(kvtest::CorpusDir()) / C.File, std::ios::binary);
    const std::vector<std::uint8_t> Whole{std::istreambuf_iterator<char>(F), {}};
    // Over 100 bytes keeps the step Whole.size() / 7 at 14 or more, so the damage loop always
    // advances and the 40-byte cut is a real cut.
    ASSERT_GT(Whole.size(), 100u) << C.File;
    std::vector<std::vector<std::uint8_t>> Damaged;
    for (const std::size_t Keep : {Whole.size() / 2, Whole.size() * 9 / 10, std::size_t{40}})
      Damaged.emplace_back(Whole.begin(), Whole.begin() + static_cast<std::ptrdiff_t>(Keep));
    for (std::size_t At = 20; At < Whole.size(); At += Whole.size() / 7) {
      auto D = Whole;
      // The min keeps the 8-byte flip inside the data when a spot lies near its end.
      for (std::size_t i = At; i < std::min(D.size(), At + 8); ++i) D[i] = static_cast<std::uint8_t>(D[i] ^ 0xA5);
      Damaged.push_back(std::move(D));
    }
    int Refused = 0;
    for (const auto& D : Damaged) {
      TMemoryStream S(D.data(), D.size());
      TPixelGraphic G;
      // pgwaRaise turns read warnings into exceptions, so damage that a reader would only warn
      // about is still checked for its exception type.
      G.SetReadWarningAction(pgwaRaise);
      try {
        G.LoadFromStreamExt(S, ExtractExtension(C.File));
      } catch (const std::exception& E) {
        EXPECT_TRUE(C.IsOwn(E)) << C.File << ": " << E.what();
        ++Refused;
      }
    }
    EXPECT_GE(Refused, 2) << C.File << ": the cut files are refused";
  }
}
