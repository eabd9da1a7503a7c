/*
 * Exercises the JPEG reader and writer through the format registry, image description, decoding at
 * each depth, the global JPEG settings, the warning policy and damaged or hostile input, progress
 * and abort, failing streams and handlers, reduced-size decoding and the ICC and EXIF metadata
 * segments. Test files come from two sources: our own writer (Encode and Sample) or libjpeg called
 * directly (WriteWithLibrary), for colour spaces our writer never produces. Byte-level helpers
 * then find markers, scan data and segments so a test can cut or patch a file at a chosen place.
 * Settings are library-wide globals, so any test that changes them holds a SettingsGuard for as
 * long as the change must last.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <utility>
#include <vector>

#include <jpeglib.h>

#include "pgraphic/exceptions.h"
#include "pgraphic/formats/jpeg.h"
#include "pgraphic/formats/registry.h"
#include "pgraphic/settings.h"
#include "tests/settings_guard.h"

using namespace pg;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Restores the library-wide settings a test changes, and the warning box.
struct SettingsGuard {
  // Members are destroyed after the destructor body runs, so the warning box is cleared first and
  // the settings are restored after it.
  kvtest::TSettingsGuard Settings;
  // Clearing the handler lets the next case, or the next test, start with no box; the
  // truncated-file case "without a handler" depends on this.
  ~SettingsGuard() { SetPGWarningBoxHandler(nullptr); }
};

// A textured true-colour image (a diagonal pattern with some noise), or the same in grey.
void Fill(TPixelGraphic& G, int W, int H, bool Grey) {
  // Depth code 2 with the 256-grey palette is the only 8-bit form the writer accepts (see
  // RefusedImages); 3 is true colour.
  G.SetFormat(W, H, Grey ? 2 : 3);
  if (Grey) G.SetPaletteIdent(pGray256);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      // n adds a noise term in 0..22 so the picture is not a pure gradient; for x = 1, y = 1 it is
      // 128 % 23 = 13, and the grey value becomes (9 + 5 + 13) % 256 = 27.
      const int n = (x * 37 + y * 91) % 23;
      if (Grey) G.SetPixel(x, y, (x * 9 + y * 5 + n) % 256);
      else G.SetPixel(x, y, RGBColor((x * 11 + n) % 256, (y * 13 + n) % 256, (x * y + n) % 256));
    }
}

// Goes straight to the "jpg" writer, so the file reflects whatever global settings and metadata
// are current when it is called.
Bytes Encode(TPixelGraphic& G) {
  TMemoryStream S;
  FindWriter("jpg")->WriteGraphic(S, G);
  return S.Data();
}

// The guard snapshots the settings as the caller left them, so a quality the caller set beforehand
// still applies; only the progressive flag is changed, and it is put back on return. Its
// destructor also clears any warning box handler, so handlers must be set after Sample is called.
Bytes Sample(int W = 21, int H = 13, bool Grey = false, bool Progressive = false) {
  SettingsGuard Keep;
  JPEGCompProgressive = Progressive;
  TPixelGraphic G;
  Fill(G, W, H, Grey);
  return Encode(G);
}

// No extension is passed, so the reader is chosen by the file's signature alone.
void Load(TPixelGraphic& G, const Bytes& File) {
  TMemoryStream S(File);
  G.LoadFromStream(S);
}

// The message of the JPEG exception a load raises, "other: ..." for other exceptions,
// "loaded" when none.
std::string LoadError(const Bytes& File, TPGWarningAction Action = pgwaRaise) {
  TPixelGraphic G;
  G.SetReadWarningAction(Action);
  try {
    Load(G, File);
  } catch (const EPGJPGFileFormatReaderWriter& E) {
    return E.what();
  } catch (const EPixelGraphic& E) {
    return std::string("other: ") + E.what();
  }
  return "loaded";
}

// Only the JPEG exception becomes a string; a successful write yields "written".
std::string WriteError(TPixelGraphic& G) {
  try {
    Encode(G);
  } catch (const EPGJPGFileFormatReaderWriter& E) {
    return E.what();
  }
  return "written";
}

// EXPECT_TRUE records a failure but still returns, so a file that cannot be described yields a
// default TPGImageInfo and the caller's checks fail as well.
TPGImageInfo Info(const Bytes& File) {
  TMemoryStream S(File);
  TPGImageInfo I;
  EXPECT_TRUE(GetStreamImageInfo(S, "", 0, I));
  return I;
}

// Scans from the start and returns the first 0xFF followed by Marker; F.size() means not found,
// which is why callers test "< F.size()".
std::size_t FindMarker(const Bytes& F, std::uint8_t Marker) {
  for (std::size_t i = 0; i + 1 < F.size(); ++i)
    if (F[i] == 0xFF && F[i + 1] == Marker) return i;
  return F.size();
}

// Positions inside entropy-coded data: from after a scan header up to the next marker.
std::vector<bool> ScanData(const Bytes& F) {
  // One slot longer than the file, because In[j + 1] records byte j; In[n] therefore says whether
  // an n-byte prefix ends on an entropy-coded byte, and any prefix length from 0 to F.size() can
  // be indexed.
  std::vector<bool> In(F.size() + 1, false);
  for (std::size_t i = 0; i + 3 < F.size(); ++i) {
    if (F[i] != 0xFF || F[i + 1] != 0xDA) continue;
    // The two length bytes are big-endian and count themselves but not the marker; for example, an
    // SOS at i = 600 with length 12 puts the first data byte at 614.
    std::size_t j = i + 2 + (static_cast<std::size_t>(F[i + 2]) << 8 | F[i + 3]);
    // The scan runs until an 0xFF followed by a real marker: stuffed 0xFF 0x00 pairs and restart
    // markers 0xD0..0xD7 both belong to the scan.
    for (; j < F.size() && !(F[j] == 0xFF && F[j + 1] != 0 && (F[j + 1] < 0xD0 || F[j + 1] > 0xD7)); ++j) In[j + 1] = true;
    // Resuming at the marker that ended the scan lets the loop find each further SOS of a
    // progressive file.
    i = j - 1;
  }
  return In;
}

// Files written by the library directly, in colour spaces our writer does not produce.
struct LibraryFile {
  // In is the colour space of the rows handed in; Out is the one jpeg_set_colorspace stores in the
  // file.
  J_COLOR_SPACE In, Out;
  int Components;
  bool Adobe;
};

// jpeg_set_defaults must follow the setting of in_color_space, because the defaults it picks
// depend on it; jpeg_set_colorspace then overrides the stored space, and write_Adobe_marker is
// forced afterwards so the override keeps it. Quality 100 keeps the samples close to what was
// written. The memory destination allocates the output with malloc, hence the copy into F and then
// std::free.
Bytes WriteWithLibrary(const LibraryFile& Kind, int W = 16, int H = 8) {
  jpeg_compress_struct C;
  jpeg_error_mgr Err;
  C.err = jpeg_std_error(&Err);
  jpeg_create_compress(&C);
  unsigned char* Out = nullptr;
  unsigned long Size = 0;
  jpeg_mem_dest(&C, &Out, &Size);
  C.image_width = static_cast<JDIMENSION>(W);
  C.image_height = static_cast<JDIMENSION>(H);
  C.input_components = Kind.Components;
  C.in_color_space = Kind.In;
  jpeg_set_defaults(&C);
  jpeg_set_colorspace(&C, Kind.Out);
  if (Kind.Adobe) C.write_Adobe_marker = TRUE;
  jpeg_set_quality(&C, 100, TRUE);
  jpeg_start_compress(&C, TRUE);
  std::vector<JSAMPLE> Row(static_cast<std::size_t>(W * Kind.Components));
  while (C.next_scanline < C.image_height) {
    // With three components every pixel is red 200, green 40, blue 40; with four or two components
    // the same repeating pattern drifts across pixels.
    for (std::size_t i = 0; i < Row.size(); ++i) Row[i] = static_cast<JSAMPLE>(i % 3 == 0 ? 200 : 40);
    JSAMPROW P = Row.data();
    jpeg_write_scanlines(&C, &P, 1);
  }
  jpeg_finish_compress(&C);
  jpeg_destroy_compress(&C);
  Bytes F(Out, Out + Size);
  std::free(Out);
  return F;
}

}  // namespace

// The three extensions share one format; only "jpg" appears in the file filter, and none of them
// claims multiple images.
TEST(JpegRegistry, ThreeReadersAndWritersClaimTheSignature) {
  for (const char* Ext : {"jpg", "jpeg", "jif"}) {
    const TFileFormatWriter* W = FindWriter(Ext);
    ASSERT_NE(W, nullptr) << Ext;
    EXPECT_EQ(W->FormatName, "JPEG (JFIF compliant)");
    EXPECT_EQ(W->CanWriteResolutions, 160) << Ext;
    EXPECT_EQ(W->ShowInFilter, std::string(Ext) == "jpg") << Ext;
    EXPECT_FALSE(W->MultiImage);
  }
  int Readers = 0;
  for (const auto& R : FileFormatReaders())
    if (R->FormatName == "JPEG (JFIF compliant)") {
      ++Readers;
      EXPECT_TRUE(R->HasSignature);
      EXPECT_TRUE(R->ShowInFilter);
    }
  EXPECT_EQ(Readers, 3);
  // Two bytes decide, whatever the name and whatever follows.
  for (const char* Ext : {"", "png", "bmp", "jpg"}) {
    TMemoryStream S(Bytes{0xFF, 0xD8, 'x'});
    const TFileFormatReader* R = FindReader(S, Ext);
    ASSERT_NE(R, nullptr) << Ext;
    EXPECT_EQ(R->Extension, "jif");
  }
  // 0xFF 0xD9 is the end-of-image marker, so the data is rejected even though the hint is "jpg".
  TMemoryStream NotJpeg(Bytes{0xFF, 0xD9, 0xFF});
  EXPECT_EQ(FindReader(NotJpeg, "jpg"), nullptr);
}

TEST(JpegReader, GreyAndColourDepthsAndByteOrder) {
  SettingsGuard Keep;
  // Set so the check below can see that the loaded image is given the default gamma.
  DefaultGamma = 2.2L;
  TPixelGraphic Src;
  Src.SetFormat(16, 16, 3);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) Src.SetPixel(x, y, RGBColor(250, 10, 10));
  // Quality 100 keeps the flat red within 3 levels, so a swapped channel would show up as an error
  // of about 240.
  JPEGCompQuality = 100;
  TPixelGraphic G;
  Load(G, Encode(Src));
  EXPECT_EQ(G.GetBitCountNum(), 3);
  EXPECT_EQ(G.GetGamma(), 2.2L);
  // Scan lines hold blue, green and red in that order, so byte 2 carries the red channel.
  const std::uint8_t* P = G.GetScanLine(5);  // blue, green, red in memory
  EXPECT_NEAR(P[0], 10, 3);
  EXPECT_NEAR(P[1], 10, 3);
  EXPECT_NEAR(P[2], 250, 3);

  TPixelGraphic Grey;
  Fill(Grey, 9, 7, true);
  Load(G, Encode(Grey));
  EXPECT_EQ(G.GetBitCountNum(), 2);
  EXPECT_EQ(G.PaletteIdent(), pGray256);
  EXPECT_EQ(G.GetWidth(), 9);
  EXPECT_EQ(G.GetHeight(), 7);
  // Grey samples pass through the lossy transform too, so a tolerance of 4 levels is allowed.
  EXPECT_NEAR(G.GetPixel(8, 6), Grey.GetPixel(8, 6), 4);
  EXPECT_NEAR(G.GetPixel(0, 0), Grey.GetPixel(0, 0), 4);
}

TEST(JpegInfo, SubFormatColoursAndDepth) {
  struct Case { const char* Name; Bytes File; const char* SubFormat; int BitCount; const char* Colors; const char* Load; };
  SettingsGuard Keep;
  // Every case is described the same way regardless of source; only the two-component file,
  // although described, is refused when loaded.
  const Case Cases[] = {
      {"baseline", Sample(), "JFIF, YCbCr", 24, "16.7M", "loaded"},
      {"progressive", Sample(21, 13, false, true), "JFIF, YCbCr, Progressive", 24, "16.7M", "loaded"},
      {"grey", Sample(21, 13, true), "JFIF, GrayScale", 8, "256", "loaded"},
      {"cmyk", WriteWithLibrary({JCS_CMYK, JCS_CMYK, 4, false}, 21, 13), "Adope, CMYK", 32, "4294.9M", "loaded"},
      {"ycck", WriteWithLibrary({JCS_CMYK, JCS_YCCK, 4, false}, 21, 13), "Adope, YCbCrK", 32, "4294.9M", "loaded"},
      {"rgb", WriteWithLibrary({JCS_RGB, JCS_RGB, 3, false}, 21, 13), "Adope, RGB", 24, "16.7M", "loaded"},
      {"two components", WriteWithLibrary({JCS_UNKNOWN, JCS_UNKNOWN, 2, false}, 21, 13), "unknown", 16, "64K", "JPG: Not supported subformat"},
      {"both markers", WriteWithLibrary({JCS_RGB, JCS_YCbCr, 3, true}, 21, 13), "JFIF, Adope, YCbCr", 24, "16.7M", "loaded"},
  };
  for (const auto& C : Cases) {
    const TPGImageInfo I = Info(C.File);
    EXPECT_EQ(I.FormatName, "JPEG (JFIF compliant)") << C.Name;
    EXPECT_EQ(I.SubFormat, C.SubFormat) << C.Name;
    EXPECT_EQ(I.BitCount, C.BitCount) << C.Name;
    EXPECT_EQ(I.Colors, C.Colors) << C.Name;
    EXPECT_EQ(I.Width, 21) << C.Name;
    EXPECT_EQ(I.Height, 13) << C.Name;
    EXPECT_EQ(I.Details, "") << C.Name;
    EXPECT_EQ(I.ImageCount, 1) << C.Name;
    EXPECT_EQ(LoadError(C.File), C.Load) << C.Name;
  }
}

// Rows of an RGB file come out in the image's blue-green-red order too.
TEST(JpegReader, RgbColourSpaceFile) {
  TPixelGraphic G;
  Load(G, WriteWithLibrary({JCS_RGB, JCS_RGB, 3, false}));
  EXPECT_EQ(G.GetBitCountNum(), 3);
  // WriteWithLibrary defaults to 16 x 8, so (4, 4) lies inside the picture.
  const TRGB C = G.GetPixelColor(4, 4);  // written as red 200, green 40, blue 40
  EXPECT_NEAR(RedOf(C), 200, 2);
  EXPECT_NEAR(GreenOf(C), 40, 2);
  EXPECT_NEAR(BlueOf(C), 40, 2);
}

TEST(JpegReader, IndexOtherThanZero) {
  const Bytes File = Sample();
  TPixelGraphic G;
  TMemoryStream S(File);
  try {
    // Loading and describing report an invalid index with different texts; both are checked.
    G.LoadFromStreamIndex(S, "", 1);
    ADD_FAILURE() << "loaded";
  } catch (const EPGJPGFileFormatReaderWriter& E) {
    EXPECT_STREQ(E.what(), "JPG: Index invalid");
  }
  TPGImageInfo I;
  // The failed load moved the stream, so it is rewound before signature detection and GetInfo read
  // from the start.
  S.SetPosition(0);
  try {
    FindReader(S, "")->GetInfo(S, 1, I);
    ADD_FAILURE() << "described";
  } catch (const EPGJPGFileFormatReaderWriter& E) {
    EXPECT_STREQ(E.what(), "JPG: Invalid value for Index");
  }
}

TEST(JpegWriter, RefusedImages) {
  struct Case { const char* Name; int W, H, Num; TPaletteIdent Palette; const char* Message; };
  // The writer takes true colour or 8-bit with the 256-grey palette; a 236-grey palette is refused
  // even though it is grey. The empty and too-wide messages carry libjpeg's own text, since 70000
  // exceeds its 65500 limit.
  const Case Cases[] = {
      {"4-bit image", 4, 4, 1, pGray16, "JPG: Invalid value for BitCount"},
      {"1-bit image", 4, 4, 0, pBlackWhite, "JPG: Invalid value for BitCount"},
      {"8-bit image with a colour palette", 4, 4, 2, pSpecial216, "JPG: Invalid value for BitCount"},
      {"8-bit image with grey palette of 236", 4, 4, 2, pGray236, "JPG: Invalid value for BitCount"},
      {"empty image", 0, 0, 3, pTrueColor, "JPG: Empty JPEG image (DNL not supported)"},
      {"too wide", 70000, 1, 3, pTrueColor, "JPG: Maximum supported image dimension is 65500 pixels"},
      {"grey with the 256-grey palette", 4, 4, 2, pGray256, "written"},
  };
  for (const auto& C : Cases) {
    TPixelGraphic G;
    G.SetFormat(C.W, C.H, C.Num);
    G.SetPaletteIdent(C.Palette);
    EXPECT_EQ(WriteError(G), C.Message) << C.Name;
  }
}

TEST(JpegSettings, MethodsOutsideTheCodingAreRefused) {
  SettingsGuard Keep;
  const Bytes File = Sample();
  // Methods 0, 1 and 2 are the valid decode methods (see DecodeMethodAndFastDecode), so 3 is
  // rejected at load time.
  JPEGDecompMethod = 3;
  EXPECT_EQ(LoadError(File), "JPG: Invalid value for JPEGDecompMethod");
  JPEGDecompMethod = 0;
  JPEGCompMethod = 7;
  TPixelGraphic G;
  Fill(G, 4, 4, false);
  EXPECT_EQ(WriteError(G), "JPG: Invalid value for JPEGCompMethod");
}

// The quality goes to the library unchanged: it scales the first luminance quantizer
// (16 in the standard table) by 5000/q below 50 and by 2 - q/50 above, capped to 1..255.
TEST(JpegSettings, QualityAndProgressionReachTheFile) {
  struct Case { int Quality; bool Progressive; int FirstQuantizer; std::uint8_t Frame; };
  // Worked through the rule: quality 10 gives a scale of 500%, 16 * 500 / 100 = 80; quality 80
  // gives 40%, (16 * 40 + 50) / 100 = 6; quality 95 gives 10%, (160 + 50) / 100 = 2; quality 100
  // gives 0, which is raised to 1; quality 0 is treated by libjpeg as 1, giving 16 * 5000 / 100 =
  // 800, which is capped to 255.
  const Case Cases[] = {{50, false, 16, 0xC0}, {100, false, 1, 0xC0}, {0, false, 255, 0xC0}, {10, false, 80, 0xC0},
                        {80, true, 6, 0xC2}, {95, true, 2, 0xC2}};
  for (const auto& C : Cases) {
    SettingsGuard Keep;
    JPEGCompQuality = static_cast<std::uint8_t>(C.Quality);
    JPEGCompProgressive = C.Progressive;
    TPixelGraphic G;
    Fill(G, 20, 12, false);
    const Bytes F = Encode(G);
    const std::size_t Dqt = FindMarker(F, 0xDB);
    ASSERT_LT(Dqt + 5, F.size());
    // After the marker (two bytes) and the length (two bytes), byte 4 holds the precision and
    // table id, so the first quantizer value sits at offset 5.
    EXPECT_EQ(F[Dqt + 5], C.FirstQuantizer) << "quality " << C.Quality;
    // 0xC0 is the baseline frame header and 0xC2 the progressive one.
    EXPECT_LT(FindMarker(F, C.Frame), F.size()) << "quality " << C.Quality;
    // 0xE0 is APP0, where the JFIF header lives.
    EXPECT_LT(FindMarker(F, 0xE0), F.size()) << "JFIF header";
  }
}

// FastDecode (the dialog preview) uses the fast integer transform whatever the setting.
TEST(JpegSettings, DecodeMethodAndFastDecode) {
  SettingsGuard Keep;
  // Sample's guard snapshots this value, so the sample is encoded at quality 60, which makes the
  // three transforms produce different bytes.
  JPEGCompQuality = 60;
  const Bytes File = Sample(40, 24);
  const auto Decode = [&](std::uint8_t Method, bool Fast) {
    JPEGDecompMethod = Method;
    TPixelGraphic G;
    G.SetFastDecode(Fast);
    Load(G, File);
    // The raw pixel bytes are copied so the outputs of the different methods can be compared
    // exactly.
    return Bytes(G.GetBits(), G.GetBits() + G.ImageSize());
  };
  const Bytes Slow = Decode(0, false), Fast = Decode(1, false), Float = Decode(2, false);
  EXPECT_NE(Slow, Fast);
  EXPECT_NE(Fast, Float);
  // With FastDecode on, the result equals method 1 whatever method is set, including 0 and 2.
  EXPECT_EQ(Decode(0, true), Fast);
  EXPECT_EQ(Decode(2, true), Fast);
}

TEST(JpegReader, LibraryErrorsKeepTheLibraryText) {
  const Bytes Good = Sample();
  // In the frame header, offset 1 is the process type, 4 the precision, 5..6 the height and 7..8
  // the width; the sample is 21 wide, so zeroing offset 8 makes the width zero.
  const std::size_t Sof = FindMarker(Good, 0xC0), Dqt = FindMarker(Good, 0xDB), Sos = FindMarker(Good, 0xDA);
  struct Case { const char* Name; std::size_t At; std::uint8_t Value; const char* Message; };
  // Offset 4 of the quantization segment holds the table id; offset 5 of the scan header is the
  // first component id; offset 3 of the frame header is the low byte of its length.
  const Case Cases[] = {
      {"lossless process", Sof + 1, 0xC3, "JPG: Unsupported JPEG process: SOF type 0xc3"},
      {"12-bit precision", Sof + 4, 12, "JPG: Unsupported JPEG data precision 12"},
      {"zero width", Sof + 8, 0, "JPG: Empty JPEG image (DNL not supported)"},
      {"quantizer table id 5", Dqt + 4, 5, "JPG: Bogus DQT index 5"},
      {"scan of an unknown component", Sos + 5, 9, "JPG: Invalid component ID 9 in SOS"},
      {"marker length 1", Sof + 3, 1, "JPG: Bogus marker length"},
  };
  for (const auto& C : Cases) {
    Bytes F = Good;
    F[C.At] = C.Value;
    // Under pgwaIgnore only fatal library errors can end the load, so each message here is an
    // error, not a warning; each patched file also fails to be described.
    EXPECT_EQ(LoadError(F, pgwaIgnore), C.Message) << C.Name;
    TMemoryStream S(F);
    TPGImageInfo I;
    EXPECT_FALSE(GetStreamImageInfo(S, "", 0, I)) << C.Name;
  }
  // The start-of-image marker alone carries no frame.
  EXPECT_EQ(LoadError(Bytes{0xFF, 0xD8}, pgwaIgnore), "JPG: JPEG datastream contains no image");
}

// A short file is padded by the library after a warning, which the image's policy
// decides: the box shows the library's text under "JPG Warning".
TEST(JpegReader, TruncatedFileFollowsTheWarningPolicy) {
  struct Case { const char* Name; TPGWarningAction Action; bool HasHandler; TPGBoxResult Answer; const char* Result; int Boxes; };
  // Cancel on an OK/Cancel box and a missing handler both abort; under pgwaRaise the warning text
  // itself becomes the exception.
  const Case Cases[] = {
      {"ignore", pgwaIgnore, true, TPGBoxResult::Cancel, "loaded", 0},
      {"ok box", pgwaOKBox, true, TPGBoxResult::OK, "loaded", 1},
      {"ok/cancel box answered ok", pgwaOKCancelBox, true, TPGBoxResult::OK, "loaded", 1},
      {"ok/cancel box answered cancel", pgwaOKCancelBox, true, TPGBoxResult::Cancel, "JPG: Operation aborted on user request", 1},
      {"ok/cancel box without a handler", pgwaOKCancelBox, false, TPGBoxResult::OK, "JPG: Operation aborted on user request", 0},
      {"raise", pgwaRaise, true, TPGBoxResult::OK, "JPG: Premature end of JPEG file", 0},
  };
  for (const bool Progressive : {false, true}) {
    const Bytes Full = Sample(40, 40, false, Progressive);
    const std::vector<bool> InScan = ScanData(Full);
    // Walk back from three quarters of the file until the prefix ends on scan data; for a
    // 2000-byte file the search starts at 1500. Cut there, libjpeg reports only "premature end", a
    // warning, and not a marker error.
    std::size_t n = Full.size() * 3 / 4;  // a cut inside scan data, not inside a marker segment
    while (!InScan[n]) --n;
    const Bytes Cut(Full.begin(), Full.begin() + static_cast<std::ptrdiff_t>(n));
    for (const auto& C : Cases) {
      SettingsGuard Keep;
      int Boxes = 0;
      if (C.HasHandler)
        SetPGWarningBoxHandler([&](const std::string& Caption, const std::string& Text, TPGBoxButtons Buttons) {
          ++Boxes;
          EXPECT_EQ(Caption, "JPG Warning");
          EXPECT_EQ(Text, "Premature end of JPEG file");
          EXPECT_EQ(Buttons, C.Action == pgwaOKBox ? TPGBoxButtons::OK : TPGBoxButtons::OKCancel);
          return C.Answer;
        });
      EXPECT_EQ(LoadError(Cut, C.Action), C.Result) << C.Name << (Progressive ? " progressive" : "");
      EXPECT_EQ(Boxes, C.Boxes) << C.Name;
    }
  }
}

// Every prefix either loads, padded, at the header's size or raises the JPEG exception:
// a cut inside scan data always loads; a cut inside a marker segment may fail, as the
// inserted end marker is read as part of the segment. Under pgwaRaise every proper
// prefix raises.
TEST(JpegReader, EveryPrefixOfAFileIsSafe) {
  for (const bool Progressive : {false, true}) {
    const Bytes File = Sample(17, 9, false, Progressive);
    const std::vector<bool> InScan = ScanData(File);
    const std::size_t FirstScan = FindMarker(File, 0xDA);
    // n starts at 2, the start-of-image marker alone, and runs through the whole file.
    for (std::size_t n = 2; n <= File.size(); ++n) {
      const Bytes Prefix(File.begin(), File.begin() + static_cast<std::ptrdiff_t>(n));
      TPixelGraphic G;
      G.SetReadWarningAction(pgwaIgnore);
      try {
        Load(G, Prefix);
        // A successful load needs a prefix reaching past the first scan marker, and it then always
        // has the header's size.
        EXPECT_GT(n, FirstScan) << "prefix " << n;
        EXPECT_EQ(G.GetWidth(), 17) << "prefix " << n;
        EXPECT_EQ(G.GetHeight(), 9) << "prefix " << n;
      } catch (const EPGJPGFileFormatReaderWriter& E) {
        // A failure is only acceptable where the prefix ends outside scan data.
        EXPECT_FALSE(InScan[n]) << "prefix " << n << ": " << E.what();
      }
      // pgwaRaise turns the premature-end warning into the exception, so only the complete file
      // loads.
      const std::string Strict = LoadError(Prefix);
      if (n < File.size()) EXPECT_EQ(Strict.rfind("JPG: ", 0), 0u) << "prefix " << n << ": " << Strict;
      else EXPECT_EQ(Strict, "loaded");
    }
  }
}

// Flipped bytes anywhere end in a load or the JPEG exception, never anything else.
TEST(JpegReader, FlippedBytesEndInTheFormatsException) {
  for (const bool Progressive : {false, true}) {
    const Bytes File = Sample(17, 9, false, Progressive);
    // Starting at byte 2 keeps the signature, so the JPEG reader is always the one chosen.
    for (std::size_t i = 2; i < File.size(); ++i) {
      Bytes F = File;
      F[i] ^= 0xFF;
      for (const TPGWarningAction Action : {pgwaIgnore, pgwaRaise}) {
        const std::string R = LoadError(F, Action);
        EXPECT_TRUE(R == "loaded" || R.rfind("JPG: ", 0) == 0) << "byte " << i << ": " << R;
      }
      TMemoryStream S(F);
      TPGImageInfo I;
      // The result is ignored: the check is only that describing a damaged file ends without an
      // exception of another kind.
      GetStreamImageInfo(S, "", 0, I);
    }
  }
}

// Warnings while reading a header make the description fail, whatever the policy.
TEST(JpegInfo, HeaderWarningsRaise) {
  Bytes F = Sample();
  const std::size_t Dqt = FindMarker(F, 0xDB);
  // Two stray bytes before the quantization marker make libjpeg warn about extraneous data while
  // it reads the header.
  F.insert(F.begin() + static_cast<std::ptrdiff_t>(Dqt), {0x12, 0x34});
  TMemoryStream S(F);
  TPGImageInfo I;
  try {
    FindReader(S, "")->GetInfo(S, 0, I);
    ADD_FAILURE() << "described";
  } catch (const EPGJPGFileFormatReaderWriter& E) {
    EXPECT_STREQ(E.what(), "JPG: Corrupt JPEG data: 2 extraneous bytes before marker 0xdb");
  }
  // Loading follows the image's policy: ignored, the file loads; raised, the warning text becomes
  // the exception.
  EXPECT_EQ(LoadError(F, pgwaIgnore), "loaded");
  EXPECT_EQ(LoadError(F, pgwaRaise), "JPG: Corrupt JPEG data: 2 extraneous bytes before marker 0xdb");
}

// A header that promises far more pixels than its data could describe is refused
// before the memory is taken.
TEST(JpegReader, HugeImageInATinyFile) {
  Bytes F = Sample();
  const std::size_t Sof = FindMarker(F, 0xC0);
  // Offsets 5 and 7 are the high bytes of height and width; 0xF0 0x00 is 61440.
  for (const std::size_t At : {Sof + 5, Sof + 7}) F[At] = 0xF0, F[At + 1] = 0x00;  // 61440 x 61440
  EXPECT_EQ(LoadError(F, pgwaIgnore), "JPG: Unexpected end of file");
  // The header is still described with the size it claims.
  const TPGImageInfo I = Info(F);
  EXPECT_EQ(I.Width, 61440);
}

TEST(JpegReader, ProgressAndAbort) {
  const Bytes File = Sample(8, 20);
  // Steps start at 1, so AbortAt 0 never aborts; AbortAt 2 stops after the second row.
  for (const int AbortAt : {0, 2}) {
    TPixelGraphic G;
    std::vector<int> Steps;
    int Starts = 0, Ends = 0;
    G.SetOnProgressStart([&](TObject*) { ++Starts; });
    G.SetOnProgressEnd([&](TObject*) { ++Ends; });
    G.SetOnProgress([&](TObject*, int Step, int Max, bool& Abort) {
      // Max is the image height, one step per decoded row.
      EXPECT_EQ(Max, 20);
      Steps.push_back(Step);
      Abort = Step == AbortAt;
    });
    // An abort from the handler ends the load without an exception, and the start and end events
    // each still fire once.
    Load(G, File);
    EXPECT_EQ(Starts, 1);
    EXPECT_EQ(Ends, 1);
    if (AbortAt == 0) {
      ASSERT_EQ(Steps.size(), 20u);
      EXPECT_EQ(Steps.front(), 1);
      EXPECT_EQ(Steps.back(), 20);
    } else {
      // Rows read before the abort keep their pixels; the rest stay zero.
      EXPECT_EQ(Steps, (std::vector<int>{1, 2}));
      EXPECT_NE(G.GetPixel(7, 1), 0);  // the two rows read are kept
      EXPECT_EQ(G.GetPixel(7, 2), 0);
      EXPECT_EQ(G.GetPixel(0, 19), 0);
    }
  }
}

TEST(JpegWriter, ProgressCannotAbort) {
  TPixelGraphic G;
  Fill(G, 8, 20, false);
  std::vector<int> Steps;
  G.SetOnProgress([&](TObject*, int Step, int Max, bool& Abort) {
    EXPECT_EQ(Max, 20);
    Steps.push_back(Step);
    // The writer ignores Abort: all 20 rows are reported and the file loads afterwards.
    Abort = true;
  });
  const Bytes F = Encode(G);
  ASSERT_EQ(Steps.size(), 20u);
  EXPECT_EQ(Steps.back(), 20);
  EXPECT_EQ(LoadError(F), "loaded");
}

namespace {

// Fails on demand: each counter is checked and then decremented, so a value of k lets k calls
// through and throws on the next one; 0 fails the first call.
class FailingStream : public TMemoryStream {
public:
  using TMemoryStream::TMemoryStream;
  std::size_t ReadsLeft = 1000, WritesLeft = 1000;
  std::size_t Read(void* Buffer, std::size_t Count) override {
    if (ReadsLeft-- == 0) throw EPGStreamError("read failed");
    // Reads are capped at 64 bytes, so the read counts 1, 3 and 10 fail after 64, 192 and 640
    // bytes and land at different points in the file.
    return TMemoryStream::Read(Buffer, Count < 64 ? Count : 64);
  }
  void Write(const void* Buffer, std::size_t Count) override {
    if (WritesLeft-- == 0) throw EPGStreamError("write failed");
    TMemoryStream::Write(Buffer, Count);
  }
};

}  // namespace

// Exceptions from the stream and from handlers pass through the library unchanged,
// with the progress bracket closed and the library objects freed.
TEST(JpegCodec, ExceptionsFromStreamsAndHandlersPassThrough) {
  SettingsGuard Keep;
  const Bytes File = Sample(40, 40);
  for (const std::size_t Reads : {1u, 3u, 10u}) {
    FailingStream S(File);
    S.ReadsLeft = Reads;
    TPixelGraphic G;
    int Ends = 0;
    G.SetOnProgressEnd([&](TObject*) { ++Ends; });
    EXPECT_THROW(G.LoadFromStream(S), EPGStreamError) << Reads;
    // A read can fail before progress starts, so the end event fires at most once.
    EXPECT_LE(Ends, 1);
    S.SetPosition(0);
    S.ReadsLeft = Reads;
    TPGImageInfo I;
    // Rewound, with the same budget, describing must pass the same stream exception through.
    EXPECT_THROW(FindReader(S, "")->GetInfo(S, 0, I), EPGStreamError);
  }
  TPixelGraphic Src;
  // A 300 x 200 image is used so the writer has plenty of output; failing at the first or the
  // second write must both surface.
  Fill(Src, 300, 200, false);
  for (const std::size_t Writes : {0u, 1u}) {
    FailingStream S;
    S.WritesLeft = Writes;
    EXPECT_THROW(FindWriter("jpg")->WriteGraphic(S, Src), EPGStreamError) << Writes;
  }

  TPixelGraphic G;
  int Ends = 0;
  G.SetOnProgressEnd([&](TObject*) { ++Ends; });
  // The throwing handler stays attached to G, so both the load below and the encode of G stop at
  // step 3 with the handler's exception, and the end event still fires once each time.
  G.SetOnProgress([](TObject*, int Step, int, bool&) {
    if (Step == 3) throw std::runtime_error("handler");
  });
  EXPECT_THROW(Load(G, File), std::runtime_error);
  EXPECT_EQ(Ends, 1);
  Ends = 0;
  EXPECT_THROW(Encode(G), std::runtime_error);
  EXPECT_EQ(Ends, 1);

  SetPGWarningBoxHandler([](const std::string&, const std::string&, TPGBoxButtons) -> TPGBoxResult { throw std::logic_error("box"); });
  TPixelGraphic W;
  W.SetReadWarningAction(pgwaOKBox);
  // Cutting the last 40 bytes makes libjpeg warn; under pgwaOKBox the box handler is called, and
  // its exception must reach the caller.
  EXPECT_THROW(Load(W, Bytes(File.begin(), File.end() - 40)), std::logic_error);
}

TEST(JpegWriter, SaveByExtensionRoundTrip) {
  for (const char* Ext : {"jpg", "jpeg", "jif"}) {
    SettingsGuard Keep;
    JPEGCompQuality = 95;
    TPixelGraphic G;
    G.SetFormat(33, 21, 3);
    for (int y = 0; y < 21; ++y)
      for (int x = 0; x < 33; ++x) G.SetPixel(x, y, RGBColor(x * 7, y * 11, (x + y) * 4));
    TMemoryStream S;
    G.SaveToStreamExt(S, Ext);
    S.SetPosition(0);
    TPixelGraphic R;
    R.LoadFromStream(S);
    ASSERT_EQ(R.GetWidth(), 33);
    ASSERT_EQ(R.GetHeight(), 21);
    long Sum = 0;
    for (int y = 0; y < 21; ++y)
      for (int x = 0; x < 33; ++x) {
        const TRGB A = G.GetPixelColor(x, y), B = R.GetPixelColor(x, y);
        Sum += std::abs(RedOf(A) - RedOf(B)) + std::abs(GreenOf(A) - GreenOf(B)) + std::abs(BlueOf(A) - BlueOf(B));
      }
    // Mean absolute error per channel; at quality 95 it stays well below 1.5.
    EXPECT_LT(Sum / (33.0 * 21 * 3), 1.5) << Ext;
  }
}

// A decode size hint lets the reader decode at 1/8, 1/4 or 1/2 of the size: the
// smallest of these that is still at least the hint both ways, else the full size.
TEST(JpegReader, DecodeSizeHintChoosesTheReduction) {
  SettingsGuard Keep;
  JPEGCompQuality = 90;
  struct Case { int HintWidth, HintHeight, Width, Height; bool Grey; };
  // Examples on the 400 x 300 file: 1/8 gives 50 x 38 (300 / 8 = 37.5, rounded up), too small for
  // a 51-wide hint, so 51 x 10 takes 1/4 = 100 x 75; a hint larger than the picture, or with a
  // zero side, gives the full size.
  const Case Cases[] = {
      {0, 0, 400, 300, false},     {50, 38, 50, 38, false},     {51, 10, 100, 75, false},
      {100, 75, 100, 75, false},   {101, 75, 200, 150, false},  {200, 150, 200, 150, false},
      {201, 1, 400, 300, false},   {500, 500, 400, 300, false}, {100, 0, 400, 300, false},
      {60, 40, 100, 75, true},
  };
  const Bytes Colour = Sample(400, 300), Grey = Sample(400, 300, true);
  for (const Case& C : Cases) {
    TPixelGraphic G;
    G.SetDecodeSizeHint(C.HintWidth, C.HintHeight);
    Load(G, C.Grey ? Grey : Colour);
    EXPECT_EQ(G.GetWidth(), C.Width) << C.HintWidth << "x" << C.HintHeight;
    EXPECT_EQ(G.GetHeight(), C.Height) << C.HintWidth << "x" << C.HintHeight;
    EXPECT_EQ(G.GetBitCountNum(), C.Grey ? 2 : 3);
  }
}

// The reduced decode of a photograph-like picture looks like the full decode reduced by
// averaging each 4 x 4 block.
TEST(JpegReader, ReducedDecodeMatchesTheFullDecodeAveraged) {
  SettingsGuard Keep;
  JPEGCompQuality = 90;
  // F = 4 makes the hint exactly one quarter, so the reader picks the 1/4 reduction.
  constexpr int W = 480, H = 320, F = 4;
  TPixelGraphic Picture;
  Picture.SetFormat(W, H, 3);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      // Sky, a soft-edged sun and a horizon.
      const double Sun = std::hypot(x - 320.0, y - 100.0);
      // Full brightness within 40 pixels of the sun's centre, then falling by 6 per pixel to 135
      // at 60 pixels, since 255 - 20 * 6 = 135.
      const int Glow = Sun < 40 ? 255 : Sun < 60 ? static_cast<int>(255 - (Sun - 40) * 6) : 135;
      // Below row 220 the ground follows a separate formula, giving the picture a horizon edge.
      Picture.SetPixel(x, y, y > 220 ? RGBColor(40 + x / 8, 90 + (y - 220) / 2, 30)
                                     : RGBColor(Glow, std::min(255, Glow / 2 + y / 2), 200 - y / 3));
    }
  const Bytes File = Encode(Picture);
  TPixelGraphic Full, Reduced;
  Load(Full, File);
  Reduced.SetDecodeSizeHint(W / F, H / F);
  Load(Reduced, File);
  ASSERT_EQ(Reduced.GetWidth(), W / F);
  ASSERT_EQ(Reduced.GetHeight(), H / F);
  double Sum = 0;
  int Max = 0;
  for (int y = 0; y < H / F; ++y) {
    const std::uint8_t* R = Reduced.GetScanLine(y);
    for (int c = 0; c < 3 * (W / F); ++c) {
      int Box = 0;
      for (int dy = 0; dy < F; ++dy)
        for (int dx = 0; dx < F; ++dx) Box += Full.GetScanLine(y * F + dy)[3 * ((c / 3) * F + dx) + c % 3];
      // Adding F * F / 2 = 8 before dividing by 16 rounds the average to the nearest level.
      const int d = std::abs(R[c] - (Box + F * F / 2) / (F * F));
      Sum += d;
      Max = std::max(Max, d);
    }
  }
  EXPECT_LT(Sum / (3.0 * (W / F) * (H / F)), 1.0);
  EXPECT_LE(Max, 8);
}

// --- metadata segments -----------------------------------------------------------------

namespace {

// A stand-in profile that passes the reader's checks: its own size first, the colour
// space at 16 and the signature at 36, a byte pattern elsewhere.
Bytes FakeProfile(std::size_t Size) {
  Bytes P(Size);
  // A varying byte pattern, so chunks joined in the wrong order or from the wrong offsets change
  // the profile and fail the comparison.
  for (std::size_t i = 0; i < Size; ++i) P[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  // The size is stored big-endian in the first four bytes; 300 becomes 00 00 01 2C.
  for (int i = 0; i < 4; ++i) P[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(Size >> (24 - 8 * i));
  std::copy_n("RGB ", 4, P.begin() + 16);
  std::copy_n("acsp", 4, P.begin() + 36);
  return P;
}

Bytes Segment(std::uint8_t Marker, const Bytes& Data) {
  // The length counts its own two bytes and the data but not the marker; 14 data bytes give 00 10.
  // Data must stay under 65534 bytes to fit in the field.
  Bytes S{0xFF, Marker, static_cast<std::uint8_t>((Data.size() + 2) >> 8), static_cast<std::uint8_t>(Data.size() + 2)};
  S.insert(S.end(), Data.begin(), Data.end());
  return S;
}

// An ICC_PROFILE chunk: prefix, sequence number, count, then bytes From..To of the profile.
Bytes IccChunk(int Sequence, int Count, const Bytes& Profile, std::size_t From, std::size_t To) {
  // Sequence and count follow the 12-byte prefix, at data offsets 12 and 13; values are cut to one
  // byte each.
  Bytes D{'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, static_cast<std::uint8_t>(Sequence), static_cast<std::uint8_t>(Count)};
  D.insert(D.end(), Profile.begin() + static_cast<std::ptrdiff_t>(From), Profile.begin() + static_cast<std::ptrdiff_t>(To));
  return Segment(0xE2, D);
}

// Marker and data of every segment up to the first scan.
std::vector<std::pair<int, Bytes>> SegmentsBeforeScan(const Bytes& F) {
  std::vector<std::pair<int, Bytes>> Found;
  // Walks from just after the start-of-image marker and stops at the first scan, at a byte that
  // does not start a marker, or when fewer than four bytes remain.
  for (std::size_t i = 2; i + 4 <= F.size() && F[i] == 0xFF && F[i + 1] != 0xDA;) {
    const std::size_t Length = static_cast<std::size_t>(F[i + 2]) << 8 | F[i + 3];
    // Each stored entry excludes the marker and the length field; since the length counts itself,
    // the data ends at i + 2 + Length.
    Found.emplace_back(F[i + 1], Bytes(F.begin() + static_cast<std::ptrdiff_t>(i + 4), F.begin() + static_cast<std::ptrdiff_t>(i + 2 + Length)));
    i += 2 + Length;
  }
  return Found;
}

// The file with segments inserted after the start-of-image marker.
Bytes WithSegments(const Bytes& File, const std::vector<Bytes>& Segments) {
  // Inserted right after the start-of-image marker, the segments come before the writer's own JFIF
  // segment.
  Bytes F(File.begin(), File.begin() + 2);
  for (const Bytes& S : Segments) F.insert(F.end(), S.begin(), S.end());
  F.insert(F.end(), File.begin() + 2, File.end());
  return F;
}

}  // namespace

// Chunk sets a damaged or hostile file may hold: any inconsistency leaves no profile, and
// the picture loads as it would without them.
TEST(JpegReader, IccChunkSetsAreCheckedBeforeJoining) {
  const Bytes Base = Sample();
  const Bytes P = FakeProfile(300);
  const auto C = [&](int Seq, int Count, std::size_t From, std::size_t To) { return IccChunk(Seq, Count, P, From, To); };
  Bytes Short = P;
  // Joining Short's chunks yields 299 bytes while its header still says 300.
  Short.pop_back();  // the header still says 300
  const struct {
    const char* Fault;
    std::vector<Bytes> Segments;
    bool Kept;
  } Rows[] = {
      {"whole-set-in-order", {C(1, 3, 0, 100), C(2, 3, 100, 200), C(3, 3, 200, 300)}, true},
      {"whole-set-out-of-order", {C(3, 3, 200, 300), C(1, 3, 0, 100), C(2, 3, 100, 200)}, true},
      {"one-chunk", {C(1, 1, 0, 300)}, true},
      {"count-mismatch", {C(1, 3, 0, 100), C(2, 2, 100, 200), C(3, 3, 200, 300)}, false},
      {"missing-sequence", {C(1, 3, 0, 100), C(3, 3, 200, 300)}, false},
      {"duplicate-sequence", {C(1, 3, 0, 100), C(2, 3, 100, 200), C(2, 3, 100, 200), C(3, 3, 200, 300)}, false},
      {"zero-count", {C(1, 0, 0, 300)}, false},
      {"sequence-zero", {C(0, 2, 0, 150), C(1, 2, 150, 300)}, false},
      {"sequence-above-count", {C(1, 2, 0, 150), C(2, 2, 150, 300), C(3, 2, 0, 0)}, false},
      {"chunk-header-cut-short", {C(1, 1, 0, 300), Segment(0xE2, {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, 1})}, false},
      {"joined-size-disagrees-with-header", {IccChunk(1, 2, Short, 0, 150), IccChunk(2, 2, Short, 150, 299)}, false},
      {"header-only", {IccChunk(1, 1, P, 0, 100)}, false},
  };
  TPixelGraphic Plain;
  Load(Plain, Base);
  for (const auto& R : Rows) {
    TPixelGraphic G;
    // pgwaRaise makes any warning these segments provoked fail the load, so a load that passes
    // shows they were dropped quietly.
    G.SetReadWarningAction(pgwaRaise);
    ASSERT_NO_THROW(Load(G, WithSegments(Base, R.Segments))) << R.Fault;
    EXPECT_EQ(G.GetMetadata().IccProfile, R.Kept ? P : Bytes{}) << R.Fault;
    ASSERT_EQ(G.GetWidth(), Plain.GetWidth()) << R.Fault;
    ASSERT_EQ(G.GetHeight(), Plain.GetHeight()) << R.Fault;
    // Pixels must match the plain file byte for byte, so bad chunks affect only the profile.
    EXPECT_TRUE(std::equal(G.GetBits(), G.GetBits() + G.ImageSize(), Plain.GetBits())) << R.Fault;
  }
}

// The EXIF block is the first APP1 segment that starts "Exif\0\0"; other APP1 data (XMP
// packets) is not EXIF.
TEST(JpegReader, ExifIsTheFirstExifSegmentWithoutItsPrefix) {
  const Bytes Tiff{'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0};  // an empty directory
  Bytes Exif{'E', 'x', 'i', 'f', 0, 0};
  Exif.insert(Exif.end(), Tiff.begin(), Tiff.end());
  const Bytes Xmp{'h', 't', 't', 'p', ':', '/', '/', 'n', 's', 0, 1, 2};
  Bytes Second = Exif;
  // The second EXIF block differs in its last byte, so matching Tiff shows the first one was
  // taken.
  Second.back() = 9;
  TPixelGraphic G;
  // The XMP-like APP1 segment comes first and must be skipped because it lacks the "Exif\0\0"
  // prefix.
  Load(G, WithSegments(Sample(), {Segment(0xE1, Xmp), Segment(0xE1, Exif), Segment(0xE1, Second)}));
  EXPECT_EQ(G.GetMetadata().Exif, Tiff);
  EXPECT_TRUE(G.GetMetadata().IccProfile.empty());
  // An empty directory has no Orientation tag, and the result is 1.
  EXPECT_EQ(G.GetMetadata().Orientation, 1);
}

// A profile too long for one segment goes out in numbered chunks and comes back whole;
// segments are written only when metadata is kept, so files without stay as they were.
TEST(JpegWriter, ProfileInChunksOnlyWhenKept) {
  // The guard restores KeepMetadata, which this test switches.
  SettingsGuard Keep;
  TPixelGraphic G;
  Fill(G, 21, 13, false);
  const Bytes Plain = Encode(G);
  TPGMetadata Meta;
  // Each segment holds at most 65533 data bytes, and 14 of them go to the chunk prefix, leaving
  // 65519 for the profile; 150000 bytes therefore need three chunks.
  Meta.IccProfile = FakeProfile(150000);  // three chunks
  G.SetMetadata(Meta);
  KeepMetadata = false;
  // With metadata not kept, the output is byte-identical to the file encoded before the metadata
  // was set.
  EXPECT_EQ(Encode(G), Plain);
  KeepMetadata = true;
  const Bytes Kept = Encode(G);
  std::vector<int> Numbers;  // sequence number and count of each APP2 segment
  for (const auto& [Marker, Data] : SegmentsBeforeScan(Kept))
    if (Marker == 0xE2) Numbers.insert(Numbers.end(), {Data.at(12), Data.at(13)});
  // Pairs of sequence number and count: 1 of 3, 2 of 3, 3 of 3, written in order.
  EXPECT_EQ(Numbers, (std::vector<int>{1, 3, 2, 3, 3, 3}));
  TPixelGraphic Back;
  Load(Back, Kept);
  EXPECT_EQ(Back.GetMetadata().IccProfile, Meta.IccProfile);
}
