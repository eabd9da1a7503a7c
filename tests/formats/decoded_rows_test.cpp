// A picture file read row by row while it is decoded on another thread must give what
// loading it whole gives, whatever the ring's size, and must report damage and stop
// cleanly like a load.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "pgraphic/exceptions.h"
#include "pgraphic/formats/decoded_rows.h"
#include "pgraphic/formats/registry.h"
#include "pgraphic/pixel_graphic.h"
#include "pgraphic/settings.h"
#include "pgraphic/stream.h"
#include "tests/formats/bmp_builder.h"
#include "tests/formats/png_builder.h"
#include "tests/settings_guard.h"

using namespace pg;
namespace fs = std::filesystem;

namespace {

using kvtest::Bytes;
using kvtest::PngPlan;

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

  std::string Write(const std::string& Name, const Bytes& File) {
    const std::string Path = (FDir / Name).string();
    std::ofstream(Path, std::ios::binary).write(reinterpret_cast<const char*>(File.data()), static_cast<std::streamsize>(File.size()));
    return Path;
  }

  // A textured picture saved by the TIFF writer with the given compression and
  // photometric interpretations (of colour and of grey pictures).
  Bytes Tiff(int W, int H, int BitCountNum, int Compression, std::uint8_t ColourPhotometric = 0, std::uint8_t GreyPhotometric = 0) {
    TIFFWriteCompression = Compression;
    TIFFWriteTrueColorPhotInterpret = ColourPhotometric;
    TIFFWriteGrayScalePhotInterpret = GreyPhotometric;
    return ReadFile(Make("made.tiff", W, H, BitCountNum));
  }

  static Bytes ReadFile(const std::string& Path) {
    Bytes Data(fs::file_size(Path));
    std::ifstream(Path, std::ios::binary).read(reinterpret_cast<char*>(Data.data()), static_cast<std::streamsize>(Data.size()));
    return Data;
  }

  static std::size_t RowBytes(const TPixelGraphic& G) {
    const int Bits[] = {1, 4, 8, 24};
    return (static_cast<std::size_t>(G.GetWidth()) * static_cast<std::size_t>(Bits[G.GetBitCountNum()]) + 7) / 8;
  }

  fs::path FDir;
  kvtest::TSettingsGuard FSettings;
};

// The EXIF block of a picture stored turned (6: turn clockwise to stand up) or upright (1).
std::vector<std::uint8_t> Exif(std::uint8_t Orientation = 6) {
  return {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, Orientation, 0, 0, 0, 0, 0, 0, 0};
}

// Samples 0..Max of a texture, in the order the PNG builder takes them.
std::vector<int> Texture(int W, int H, int Channels, int Max) {
  std::vector<int> S;
  for (int i = 0; i < W * H * Channels; ++i) S.push_back((i * 37 + i / (W * Channels) * 91) % (Max + 1));
  return S;
}

Bytes Png(int W, int H, int BitDepth, int ColorType, std::vector<std::pair<std::string, Bytes>> Chunks = {}, bool Interlaced = false) {
  PngPlan P;
  P.Width = W;
  P.Height = H;
  P.BitDepth = BitDepth;
  P.ColorType = ColorType;
  P.Interlaced = Interlaced;
  P.Samples = Texture(W, H, kvtest::ChannelsOf(ColorType), (1 << BitDepth) - 1);
  if (ColorType == 3)
    for (int i = 0; i < (1 << BitDepth); ++i)
      P.Palette.push_back({static_cast<std::uint8_t>(i * 17), static_cast<std::uint8_t>(255 - i * 9), static_cast<std::uint8_t>(i * 41)});
  P.Chunks = std::move(Chunks);
  return kvtest::MakePng(P);
}

// A PNM file of type 1 to 6 with texture samples up to MaxVal (ignored for bitmaps).
Bytes Pnm(int Type, int W, int H, int MaxVal) {
  const int Kind = (Type - 1) % 3, Channels = Kind == 2 ? 3 : 1;
  if (Kind == 0) MaxVal = 1;
  std::string Head = "P" + std::to_string(Type) + "\n# a comment\n" + std::to_string(W) + " " + std::to_string(H) + "\n";
  if (Kind > 0) Head += std::to_string(MaxVal) + "\n";
  Bytes F(Head.begin(), Head.end());
  const std::vector<int> S = Texture(W, H, Channels, MaxVal);
  if (Type <= 3) {
    for (std::size_t i = 0; i < S.size(); ++i) {
      const std::string T = std::to_string(S[i]) + (Kind == 0 ? "" : (i + 1) % 7 ? " " : "\n");
      F.insert(F.end(), T.begin(), T.end());
    }
  } else if (Kind == 0) {
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; x += 8) {
        int B = 0;
        for (int k = 0; k < 8; ++k) B = B << 1 | (x + k < W ? S[static_cast<std::size_t>(y * W + x + k)] : 0);
        F.push_back(static_cast<std::uint8_t>(B));
      }
  } else {
    for (const int v : S) F.push_back(static_cast<std::uint8_t>(v));
  }
  return F;
}

// A bitmap file with texture pixels: a negative height stores the top row first, Masks
// are bit fields, HeaderSize 12 makes an old-style header. RLE8 files hold one run a row.
Bytes Bmp(int W, int H, int Bits, std::uint32_t Compression = 0, std::vector<std::uint32_t> Masks = {}, std::uint32_t HeaderSize = 40) {
  kvtest::BmpSpec S;
  S.Width = W;
  S.Height = H;
  S.BitCount = Bits;
  S.Compression = Compression;
  S.Masks = std::move(Masks);
  S.HeaderSize = HeaderSize;
  if (Bits <= 8)
    for (int i = 0; i < (1 << Bits); ++i) S.Palette.push_back(static_cast<std::uint32_t>(i * 0x010307 + 0x204000));
  const int Rows = std::abs(H);
  if (Compression == 1) {
    for (int y = 0; y < Rows; ++y) S.Pixels.insert(S.Pixels.end(), {static_cast<std::uint8_t>(W), static_cast<std::uint8_t>(y * 7), 0, 0});
    S.Pixels.insert(S.Pixels.end(), {0, 1});
  } else {
    for (const int v : Texture((Bits * W + 31) / 32 * 4, Rows, 1, 255)) S.Pixels.push_back(static_cast<std::uint8_t>(v));
  }
  return kvtest::MakeBmp(S);
}

// A TGA file of Type 1 (colour-mapped: 24-bit entries from MapFirst on), 2 (true colour)
// or 3 (grey), plus 8 for run-length data of one packet a row.
Bytes Tga(int W, int H, int Type, int Depth, int Descriptor = 0, int MapFirst = 0) {
  Bytes F(18, 0);
  const bool Mapped = (Type & 7) == 1;
  const int MapLength = Mapped ? 256 - MapFirst : 0;
  F[1] = Mapped ? 1 : 0;
  F[2] = static_cast<std::uint8_t>(Type);
  pg::PutLE16(&F[3], static_cast<std::uint32_t>(MapFirst));
  pg::PutLE16(&F[5], static_cast<std::uint32_t>(MapLength));
  F[7] = Mapped ? 24 : 0;
  pg::PutLE16(&F[12], static_cast<std::uint32_t>(W));
  pg::PutLE16(&F[14], static_cast<std::uint32_t>(H));
  F[16] = static_cast<std::uint8_t>(Depth);
  F[17] = static_cast<std::uint8_t>(Descriptor);
  for (int i = 0; i < 3 * MapLength; ++i) F.push_back(static_cast<std::uint8_t>(i * 29));
  const int Bpp = Depth / 8;
  if (Type & 8) {
    for (int y = 0; y < H; ++y) {
      F.push_back(static_cast<std::uint8_t>(0x80 | (W - 1)));
      for (int b = 0; b < Bpp; ++b) F.push_back(static_cast<std::uint8_t>(y * 13 + b));
    }
  } else {
    for (const int v : Texture(W * Bpp, H, 1, 255)) F.push_back(static_cast<std::uint8_t>(v));
  }
  return F;
}

Bytes Cut(Bytes Data) {
  Data.resize(Data.size() / 2);
  return Data;
}

TEST_F(DecodedRowsTest, RowsFormatAndMetadataAreThoseOfALoad) {
  const struct {
    const char* Name;
    std::size_t Buffer;
    Bytes File;  // when empty: a textured picture of W x H saved by the library
    int W = 0, H = 0, Bits = 3;
    std::vector<std::uint8_t> Exif = {};
  } Cases[] = {
      {"colour.jpg", DefaultRowBufferBytes, {}, 61, 47},
      {"colour-ring-of-two.jpg", 1, {}, 61, 47},                // decoder and reader in lockstep
      {"colour-ring-of-five.jpg", 5 * 61 * 3, {}, 61, 47},      // wraps around many times
      {"grey.jpg", 7 * 40, {}, 40, 33, 2},
      {"exif.jpg", 1, {}, 24, 16, 3, Exif()},                   // the writer stores it upright: streamed
      {"colour.png", 1, {}, 30, 20},
      {"grey.png", 3 * 30, {}, 30, 20, 2},
      {"upright-exif.png", 1, Png(10, 6, 8, 2, {{"eXIf", Exif(1)}})},
      {"turned.png", 1, Png(10, 6, 8, 2, {{"eXIf", Exif()}})},  // turned upright whole: loaded first
      {"palette-transparent.png", 1, Png(13, 9, 4, 3, {{"tRNS", {0, 40, 255, 128, 7}}})},
      {"palette-1bit.png", 1, Png(21, 5, 1, 3)},
      {"grey-2bit.png", 2 * 6, Png(11, 7, 2, 0)},               // widened to four bits row by row
      {"grey-alpha-file-background.png", 1, Png(9, 8, 8, 4, {{"bKGD", kvtest::BE16({200})}})},
      {"rgba-16bit.png", 1, Png(10, 6, 16, 6)},
      {"grey-16bit-transparent.png", 1, Png(10, 6, 16, 0, {{"tRNS", kvtest::BE16({1234})}})},
      {"file-gamma.png", 1, Png(8, 8, 8, 2, {{"gAMA", kvtest::BE32(100000)}})},  // re-mapped whole: loaded first
      {"interlaced.png", 1, Png(17, 11, 8, 2, {}, true)},       // complete only after its last pass: loaded first
      {"ascii.pbm", 1, Pnm(1, 19, 6, 1)},
      {"ascii.pgm", 1, Pnm(2, 12, 6, 65535)},
      {"ascii.ppm", 1, Pnm(3, 12, 6, 1000)},
      {"binary.pbm", 1, Pnm(4, 19, 6, 1)},
      {"binary.pgm", 1, Pnm(5, 12, 6, 100)},
      {"binary.ppm", 4 * 12 * 3, Pnm(6, 12, 6, 255)},
      {"bottom-up.bmp", 1, {}, 30, 20},
      {"top-down.bmp", 1, Bmp(13, -9, 24)},
      {"palette-8bit.bmp", 1, Bmp(13, 9, 8)},
      {"palette-4bit-top-down.bmp", 1, Bmp(13, -9, 4)},
      {"palette-1bit.bmp", 1, Bmp(21, 9, 1)},
      {"old-header.bmp", 1, Bmp(13, 9, 8, 0, {}, 12)},
      {"bit-fields-16bit.bmp", 1, Bmp(13, 9, 16, 3, {0xF800, 0x07E0, 0x001F})},
      {"default-fields-32bit-top-down.bmp", 1, Bmp(13, -9, 32)},
      {"short.bmp", 1, Cut(Bmp(13, 9, 24))},                    // rows the file lacks are black, no error
      {"short-top-down.bmp", 1, Cut(Bmp(13, -9, 16))},
      {"run-length.bmp", 1, Bmp(13, 9, 8, 1)},                  // no row decoder: loaded first
      {"library.tga", 1, {}, 30, 20},
      {"colour-mapped.tga", 1, Tga(13, 9, 1, 8, 0, 40)},
      {"grey-top-first.tga", 1, Tga(13, 9, 3, 8, 0x20)},
      {"16bit-right-to-left.tga", 1, Tga(13, 9, 2, 16, 0x10)},
      {"32bit-top-first-right-to-left.tga", 1, Tga(13, 9, 2, 32, 0x30)},
      {"short.tga", 1, Cut(Tga(13, 9, 2, 24))},
      {"run-length.tga", 1, Tga(13, 9, 10, 24)},                // no row decoder: loaded first
      {"strips.tiff", 1, Tiff(30, 20, 3, 1)},
      {"lzw.tiff", 1, Tiff(30, 20, 3, 5)},
      {"deflate-grey.tiff", 1, Tiff(30, 20, 2, 8)},
      {"packbits-white-is-zero.tiff", 1, Tiff(30, 20, 2, 32773, 0, 1)},
      {"cmyk.tiff", 1, Tiff(30, 20, 3, 1, 1)},
      {"other-format.gif", 1, {}, 30, 20, 2},                   // no row decoder: loaded first
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::string Path = C.File.empty() ? Make(C.Name, C.W, C.H, C.Bits, C.Exif) : Write(C.Name, C.File);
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
  const Bytes Jpeg = ReadFile(Make("whole.jpg", 64, 256, 3)), Colour = Png(20, 30, 8, 2), Lzw = Tiff(20, 30, 3, 5);
  // A chunk after the image data whose check sum is wrong: found once every row is read.
  Bytes BadEnd = Colour;
  BadEnd.insert(BadEnd.end() - 12, {0, 0, 0, 1, 't', 'E', 'X', 't', 'k', 0, 0, 0, 0});
  const struct {
    const char* Name;
    Bytes Whole, Damaged;
  } Cases[] = {
      {"cut.jpg", Jpeg, Cut(Jpeg)},
      {"cut.png", Colour, Cut(Colour)},
      {"bad-end.png", Colour, BadEnd},
      {"cut.ppm", Pnm(6, 20, 30, 255), Cut(Pnm(6, 20, 30, 255))},
      {"cut.pbm", Pnm(1, 20, 30, 1), Cut(Pnm(1, 20, 30, 1))},
      {"cut.tiff", Lzw, Cut(Lzw)},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TPixelGraphic Loaded;
    Loaded.LoadFromFile(Write(std::string("whole-") + C.Name, C.Whole));
    const std::string Path = Write(C.Name, C.Damaged);
    TPixelGraphic Load;
    Load.SetReadWarningAction(pgwaRaise);
    std::string LoadMessage;
    try {
      Load.LoadFromFile(Path);
    } catch (const std::exception& E) {
      LoadMessage = std::string(typeid(E).name()) + ": " + E.what();
    }
    ASSERT_FALSE(LoadMessage.empty());

    // Rows before the damage arrive as they are; the row source raises the load's error
    // at the first row it cannot give, or at the end when it gave them all.
    std::string Message;
    try {
      auto Rows = OpenRowSource(Path, pgwaRaise, 1);
      for (int y = 0; y < Loaded.GetHeight(); ++y)
        ASSERT_EQ(std::memcmp(Rows->Row(y), Loaded.GetScanLine(y), RowBytes(Loaded)), 0) << "row " << y;
      Rows->Finish();
    } catch (const std::exception& E) {
      Message = std::string(typeid(E).name()) + ": " + E.what();
    }
    EXPECT_EQ(Message, LoadMessage);
    EXPECT_ANY_THROW(OpenRowSource(Path, pgwaRaise)->Finish());
  }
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
