// A picture file read row by row while it is decoded on another thread must give what
// loading it whole gives, whatever the ring's size, and must report damage and stop
// cleanly like a load.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pgraphic/exceptions.h"
#include "pgraphic/formats/decoded_rows.h"
#include "pgraphic/formats/registry.h"
#include "pgraphic/pixel_graphic.h"
#include "pgraphic/settings.h"
#include "pgraphic/stream.h"
#include "tests/settings_guard.h"

using namespace pg;
namespace fs = std::filesystem;

namespace {

class DecodedRowsTest : public ::testing::Test {
protected:
  void SetUp() override {
    FDir = fs::temp_directory_path() / ("kv_decoded_rows_" + std::to_string(::getpid()));
    fs::create_directories(FDir);
  }
  void TearDown() override { fs::remove_all(FDir); }

  // A textured picture saved under Name: 3 for colour, 2 for grey; Exif is attached.
  std::string Make(const std::string& Name, int W, int H, int BitCountNum, std::vector<std::uint8_t> Exif = {}) {
    TPixelGraphic G;
    G.SetFormat(W, H, BitCountNum);
    if (BitCountNum == 2) G.SetPaletteIdent(pGray256);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const int n = (x * 37 + y * 91) % 23;
        G.SetPixel(x, y, BitCountNum == 2 ? (x * 9 + y * 5 + n) % 256
                                          : RGBColor((x * 11 + n) % 256, (y * 13 + n) % 256, (x * y + n) % 256));
      }
    TPGMetadata M;
    M.Exif = std::move(Exif);
    G.SetMetadata(std::move(M));
    const std::string Path = (FDir / Name).string();
    G.SaveToFile(Path);
    return Path;
  }

  static std::size_t RowBytes(const TPixelGraphic& G) {
    return static_cast<std::size_t>(G.GetWidth()) * (G.GetBitCountNum() == 3 ? 3 : 1);
  }

  fs::path FDir;
  kvtest::TSettingsGuard FSettings;
};

// The EXIF block of a picture stored turned: orientation 6 (turn clockwise to stand up).
std::vector<std::uint8_t> TurnedExif() {
  return {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0};
}

TEST_F(DecodedRowsTest, RowsFormatAndMetadataAreThoseOfALoad) {
  const struct {
    const char* Name;
    int W, H, Bits;
    std::vector<std::uint8_t> Exif;
    std::size_t Buffer;
  } Cases[] = {
      {"colour.jpg", 61, 47, 3, {}, DefaultRowBufferBytes},
      {"colour-ring-of-two.jpg", 61, 47, 3, {}, 1},          // decoder and reader in lockstep
      {"colour-ring-of-five.jpg", 61, 47, 3, {}, 5 * 61 * 3},  // wraps around many times
      {"grey.jpg", 40, 33, 2, {}, 7 * 40},
      {"turned.jpg", 24, 16, 3, TurnedExif(), 1},  // turned upright whole: loaded first
      {"other-format.png", 30, 20, 3, {}, 1},       // no row decoder: loaded first
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::string Path = Make(C.Name, C.W, C.H, C.Bits, C.Exif);
    TPixelGraphic Loaded;
    Loaded.LoadFromFile(Path);
    auto Rows = OpenRowSource(Path, pgwaRaise, C.Buffer);
    ASSERT_EQ(Rows->GetWidth(), Loaded.GetWidth());
    ASSERT_EQ(Rows->GetHeight(), Loaded.GetHeight());
    ASSERT_EQ(Rows->GetBitCountNum(), Loaded.GetBitCountNum());
    EXPECT_EQ(std::vector<TRGB>(Rows->GetPaletteData(), Rows->GetPaletteData() + Rows->PaletteCount()),
              std::vector<TRGB>(Loaded.GetPaletteData(), Loaded.GetPaletteData() + Loaded.PaletteCount()));
    EXPECT_EQ(Rows->GetMetadata(), Loaded.GetMetadata());
    for (int y = 0; y < Loaded.GetHeight(); ++y)
      ASSERT_EQ(std::memcmp(Rows->Row(y), Loaded.GetScanLine(y), RowBytes(Loaded)), 0) << "row " << y;
    Rows->Finish();
  }
}

TEST_F(DecodedRowsTest, RowsSkippedOrAskedForAgainStayRight) {
  const std::string Path = Make("skips.jpg", 50, 90, 3);
  TPixelGraphic Loaded;
  Loaded.LoadFromFile(Path);
  auto Rows = OpenRowSource(Path, pgwaRaise, 4 * 50 * 3);
  for (int y = 0; y < 90; y += 7) {
    ASSERT_EQ(std::memcmp(Rows->Row(y), Loaded.GetScanLine(y), RowBytes(Loaded)), 0) << "row " << y;
    ASSERT_EQ(std::memcmp(Rows->Row(y), Loaded.GetScanLine(y), RowBytes(Loaded)), 0) << "row " << y << " again";
  }
  Rows->Finish();
}

TEST_F(DecodedRowsTest, DamageIsRaisedWhereTheReaderMeetsIt) {
  const std::string Path = Make("whole.jpg", 64, 256, 3);
  TPixelGraphic Loaded;
  Loaded.LoadFromFile(Path);
  std::vector<char> Data(fs::file_size(Path));
  std::ifstream(Path, std::ios::binary).read(Data.data(), static_cast<std::streamsize>(Data.size()));
  const std::string Cut = (FDir / "cut.jpg").string();
  std::ofstream(Cut, std::ios::binary).write(Data.data(), static_cast<std::streamsize>(Data.size() / 2));

  TPixelGraphic Load;
  Load.SetReadWarningAction(pgwaRaise);
  std::string LoadMessage;
  try {
    Load.LoadFromFile(Cut);
  } catch (const EPGJPGFileFormatReaderWriter& E) {
    LoadMessage = E.what();
  }
  ASSERT_FALSE(LoadMessage.empty());

  // Rows before the damage arrive as they are; the row source raises the load's error
  // at the first row it cannot give, or at the end when no later row was asked for.
  auto Rows = OpenRowSource(Cut, pgwaRaise, 1);
  ASSERT_EQ(std::memcmp(Rows->Row(0), Loaded.GetScanLine(0), RowBytes(Loaded)), 0);
  try {
    Rows->Row(255);
    FAIL() << "the last row was given";
  } catch (const EPGJPGFileFormatReaderWriter& E) {
    EXPECT_EQ(E.what(), LoadMessage);
  }
  auto Untouched = OpenRowSource(Cut, pgwaRaise);
  EXPECT_THROW(Untouched->Finish(), EPGJPGFileFormatReaderWriter);
}

TEST_F(DecodedRowsTest, ASourceLeftEarlyStopsItsDecoder) {
  // The decoder waits on a full ring of two rows; destroying the source must free it.
  const std::string Path = Make("left.jpg", 40, 400, 3);
  for (const int Read : {0, 1, 200}) {
    auto Rows = OpenRowSource(Path, pgwaRaise, 1);
    for (int y = 0; y < Read; ++y) ASSERT_NE(Rows->Row(y), nullptr);
  }
}

TEST_F(DecodedRowsTest, FilesThatCannotBeReadRaiseAsALoadDoes) {
  EXPECT_THROW(OpenRowSource((FDir / "missing.jpg").string(), pgwaRaise), EPGStreamError);
  const std::string Text = (FDir / "text.jpg").string();
  std::ofstream(Text) << "not a picture at all";
  EXPECT_THROW(OpenRowSource(Text, pgwaRaise), EPGUnknownFileFormat);
}

}  // namespace
