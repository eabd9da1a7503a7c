/*
 * Tests the PNG reader and writer against files that MakePng builds in memory from a PngPlan,
 * covering depth and palette per colour type, composition of tRNS and alpha onto a background,
 * gamma, info and error texts, warning policy, progress and abort, cut and damaged input, and iCCP
 * and eXIf metadata. Most reader tests feed a table of cases through Outcome, which loads under a
 * chosen warning action and turns any library exception into its message, so one string comparison
 * covers both success and failure. Expected pixels come from ExpectedColor, which works out the
 * reader's rules again from the raw samples. Writer tests save to a memory stream, split the bytes
 * with Chunks and read them back. Tests that change global settings hold a Scope or
 * TSettingsGuard.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <optional>
#include <utility>

#include <zlib.h>

#include "pgraphic/exceptions.h"
#include "pgraphic/formats/png.h"
#include "pgraphic/formats/registry.h"
#include "pgraphic/settings.h"
#include "tests/formats/png_builder.h"
#include "tests/settings_guard.h"

using namespace pg;
using kvtest::BE16;
using kvtest::BE32;
using kvtest::Bytes;
using kvtest::MakePng;
using kvtest::PngPlan;

namespace {

// Runs a test body with a warning box handler and the library settings it changes, and
// puts both back afterwards.
class Scope {
public:
  // Installs the handler for the lifetime of the scope; with the default nullptr no box handler is
  // set.
  explicit Scope(TPGWarningBoxHandler Handler = nullptr) { SetPGWarningBoxHandler(std::move(Handler)); }
  // Sets the handler and the four settings to these fixed values, not to whatever they held before
  // the scope, so every test that changes them must leave them at these values to stay independent
  // of test order.
  ~Scope() {
    SetPGWarningBoxHandler(nullptr);
    GammaCorrectOnLoad = true;
    PNGWriteGamma = true;
    PNGUseFileBackground = true;
    DefaultGamma = 1.8L;
  }
};

// Loads through a memory stream so the reader finds the format by signature, not by file name.
void Load(TPixelGraphic& G, const Bytes& File) {
  TMemoryStream S(File);
  G.LoadFromStream(S);
}

// "loaded", or the message of a PNG exception, or "other: " and the message of any
// other library exception.
std::string Outcome(const Bytes& File, TPGWarningAction Action = pgwaRaise, TPixelGraphic* Into = nullptr) {
  // A local image is used when the caller does not want to inspect the result; passing Into lets a
  // test check the pixels kept after a failed or aborted load.
  TPixelGraphic Own;
  TPixelGraphic& G = Into ? *Into : Own;
  G.SetReadWarningAction(Action);
  try {
    Load(G, File);
  } catch (const EPGPNGFileFormatReaderWriter& E) {
    return E.what();
  } catch (const EPixelGraphic& E) {
    return std::string("other: ") + E.what();
  }
  // Exceptions that are not library exceptions (std::runtime_error, Boom) are not caught and reach
  // the test.
  return "loaded";
}

// Expect says whether GetStreamImageInfo should succeed; any other result fails the test.
TPGImageInfo Info(const Bytes& File, bool Expect = true) {
  TMemoryStream S(File);
  TPGImageInfo I;
  // The empty extension makes the lookup rely on the signature alone.
  if (GetStreamImageInfo(S, "", 0, I) != Expect) {
    // On an unexpected result the stream is rewound and the PNG reader's GetInfo is called
    // directly, so the failure message shows the exception text, or "succeeded" when it did not
    // throw.
    std::string Why = "succeeded";
    try {
      S.SetPosition(0);
      TPNGFileFormatReader().GetInfo(S, 0, I);
    } catch (const EPixelGraphic& E) {
      Why = E.what();
    }
    ADD_FAILURE() << "info " << Why;
  }
  return I;
}

// Fills only the fields given; all other PngPlan fields keep their defaults (no chunks, no
// palette, not interlaced).
PngPlan Plan(int Width, int Height, int BitDepth, int ColorType, std::vector<int> Samples) {
  PngPlan S;
  S.Width = Width;
  S.Height = Height;
  S.BitDepth = BitDepth;
  S.ColorType = ColorType;
  S.Samples = std::move(Samples);
  return S;
}

// A test pattern: sample c of pixel i, spread over the whole range of the depth.
std::vector<int> Pattern(int Width, int Height, int BitDepth, int Channels) {
  // Samples are laid out pixel by pixel, Channels per pixel, the same order ExpectedColor reads
  // them in.
  std::vector<int> V;
  // Max is the largest sample of the depth, 1 for 1 bit and 65535 for 16 bits; the modulo by Max +
  // 1 keeps every value in range and, with the quadratic term, gives varied values rather than a
  // simple ramp.
  const int Max = (1 << BitDepth) - 1;
  for (int i = 0; i < Width * Height; ++i)
    for (int c = 0; c < Channels; ++c) V.push_back((i * 7919 + c * 104729 + i * i * 31) % (Max + 1));
  return V;
}

// Samples of the file's scale brought to 8 bits the way the reader does.
int To8(int v, int BitDepth) { return BitDepth == 16 ? v >> 8 : v * 255 / ((1 << BitDepth) - 1); }

// The colour the reader must give pixel i of S, worked out from the raw samples: palette
// entries as stored; transparent and partly transparent samples composed onto Bg (in
// the file's scale) as round((F a + B (Max - a)) / Max), then cut to 8 bits.
struct Background { int R, G, B, Gray; };

// Takes the file's tRNS colour, if any, and the background in the file's sample scale; an empty
// Background, as in the depth test, composes onto zero but with full opacity the background never
// shows.
TRGB ExpectedColor(const PngPlan& S, int i, std::optional<int> TrnsGray, std::optional<std::array<int, 3>> TrnsRgb,
                   const Background& Bg) {
  // Over adds Max / 2 before dividing to round to nearest: Max 255, F 100, A 128, B 200 gives
  // (12800 + 25400 + 127) / 255 = 150. With A == Max the result is F exactly and with A == 0 it is
  // B exactly.
  const int Max = (1 << S.BitDepth) - 1;
  const int Ch = kvtest::ChannelsOf(S.ColorType);
  const auto Sample = [&](int c) { return S.Samples[static_cast<std::size_t>(i * Ch + c)]; };
  const auto Over = [&](int F, int A, int B) {
    return static_cast<int>((static_cast<std::int64_t>(F) * A + static_cast<std::int64_t>(B) * (Max - A) + Max / 2) / Max);
  };
  // Palette samples are indices; their colours are compared as stored, with no composition, which
  // matches PaletteTransparencyKeepsThePalette.
  if (S.ColorType == 3) {
    const auto& E = S.Palette[static_cast<std::size_t>(Sample(0))];
    return RGBColor(E[0], E[1], E[2]);
  }
  // Colour types without bit 2 are grey (0) and grey with alpha (4); alpha is sample 1 for type 4,
  // else 0 only when the grey sample equals the tRNS value.
  if (!(S.ColorType & 2)) {
    int g = Sample(0);
    const int A = S.ColorType == 4 ? Sample(1) : (TrnsGray && g == *TrnsGray ? 0 : Max);
    g = Over(g, A, Bg.Gray);
    // Composition happens in the file's scale and only then is the result cut to 8 bits: 16-bit
    // 0x1234 keeps its high byte 0x12, 2-bit level 2 becomes 2 * 255 / 3 = 170.
    g = To8(g, S.BitDepth);
    return RGBColor(g, g, g);
  }
  // RGB types 2 and 6; a pixel is transparent under tRNS only when all three samples match the
  // key.
  int r = Sample(0), g = Sample(1), b = Sample(2);
  const int A = S.ColorType == 6 ? Sample(3) : (TrnsRgb && r == (*TrnsRgb)[0] && g == (*TrnsRgb)[1] && b == (*TrnsRgb)[2] ? 0 : Max);
  return RGBColor(To8(Over(r, A, Bg.R), S.BitDepth), To8(Over(g, A, Bg.G), S.BitDepth), To8(Over(b, A, Bg.B), S.BitDepth));
}

}  // namespace

// Each case names the pixel format the reader must choose (bit count number and palette identity)
// for one depth and colour type; 2-bit files widen to 4-bit pixels and 16-bit samples keep their
// high byte.
TEST(PngReader, DepthAndPaletteOfEveryColourType) {
  struct Case { const char* Name; int BitDepth, ColorType; bool Interlaced; int Num; TPaletteIdent Ident; };
  const Case Cases[] = {
      {"grey 1 bit", 1, 0, false, 0, pBlackWhite},
      {"grey 2 bits widen to 4", 2, 0, false, 1, pGray4},
      {"grey 2 bits interlaced", 2, 0, true, 1, pGray4},
      {"grey 4 bits", 4, 0, false, 1, pGray16},
      {"grey 8 bits", 8, 0, false, 2, pGray256},
      {"grey 16 bits keep the high byte", 16, 0, false, 2, pGray256},
      {"rgb 8 bits", 8, 2, false, 3, pTrueColor},
      {"rgb 8 bits interlaced", 8, 2, true, 3, pTrueColor},
      {"rgb 16 bits keep the high byte", 16, 2, false, 3, pTrueColor},
      {"palette 1 bit", 1, 3, false, 0, pUnknown},
      {"palette 2 bits widen to 4", 2, 3, false, 1, pUnknown},
      {"palette 2 bits interlaced", 2, 3, true, 1, pUnknown},
      {"palette 4 bits", 4, 3, false, 1, pUnknown},
      {"palette 8 bits", 8, 3, false, 2, pUnknown},
  };
  // Both a single pixel and an odd 13 x 11 image are tried, so rows that do not fill whole bytes
  // and the smallest interlaced image are covered.
  for (const auto& C : Cases) {
    for (const auto& [W, H] : {std::pair{1, 1}, std::pair{13, 11}}) {
      const std::string Name = std::string(C.Name) + " " + std::to_string(W) + "x" + std::to_string(H);
      PngPlan S = Plan(W, H, C.BitDepth, C.ColorType, Pattern(W, H, C.BitDepth, kvtest::ChannelsOf(C.ColorType)));
      S.Interlaced = C.Interlaced;
      // A palette of exactly 2^depth entries lets every pattern sample be a valid index.
      if (C.ColorType == 3)
        for (int i = 0; i < (1 << C.BitDepth); ++i)
          S.Palette.push_back({static_cast<std::uint8_t>(i * 3 + 1), static_cast<std::uint8_t>(200 - i), static_cast<std::uint8_t>(i * 5 % 256)});
      TPixelGraphic G;
      ASSERT_EQ(Outcome(MakePng(S), pgwaRaise, &G), "loaded") << Name;
      EXPECT_EQ(G.GetBitCountNum(), C.Num) << Name;
      EXPECT_EQ(G.PaletteIdent(), C.Ident) << Name;
      // The palette count must equal the full 2^depth entries written, including for 2-bit files
      // whose pixels widen to 4 bits.
      if (C.ColorType == 3) { EXPECT_EQ(G.PaletteCount(), 1 << C.BitDepth) << Name; }
      // Only the first wrong pixel is reported; Bad++ == 0 is true just once per image.
      int Bad = 0;
      for (int i = 0; i < W * H; ++i) {
        const TRGB Want = ExpectedColor(S, i, {}, {}, {});
        if (G.GetPixelColor(i % W, i / W) != Want && Bad++ == 0)
          ADD_FAILURE() << Name << ": pixel " << i << std::hex << " is " << G.GetPixelColor(i % W, i / W) << ", wanted " << Want;
        // 2-bit files give the sample values 0..3 as 4-bit pixels.
        if (C.BitDepth == 2) { EXPECT_EQ(G.GetPixel(i % W, i / W), S.Samples[static_cast<std::size_t>(i)]) << Name; }
      }
    }
  }
}

// The background a transparent pixel is composed on is the file's bKGD when present and
// PNGUseFileBackground is on, otherwise the image's own background colour brought to the file's
// scale.
TEST(PngReader, TransparencyIsComposedOntoTheBackground) {
  const TRGB ImageBg = RGBColor(200, 101, 50);
  struct Case {
    const char* Name;
    int BitDepth, ColorType;
    std::optional<int> TrnsGray;
    std::optional<std::array<int, 3>> TrnsRgb;
    Bytes Bkgd;             // raw bKGD chunk data; empty for none
    bool UseFileBackground;
    Background Bg;          // what the pixels are composed on, in the file's scale
    TRGB BackGroundColor;   // the image's background colour afterwards
  };
  // The image colour in 8-bit scale; its grey is the average, (200 + 101 + 50) / 3 = 117.
  const Background Image8{200, 101, 50, (200 + 101 + 50) / 3};
  // The same colour in 16-bit scale is each 8-bit value times 256; grey is 351 * 256 / 3 = 29952.
  const Background Image16{200 * 256, 101 * 256, 50 * 256, (200 + 101 + 50) * 256 / 3};
  // For low grey depths the image grey is expected at the nearest level of the file's depth: 117
  // is nearest 0 of 0 and 255 at 1 bit, level 1 (85) of 0, 85, 170, 255 at 2 bits, and level 7
  // (119) at 4 bits, as the Bg fields of those cases show.
  const Case Cases[] = {
      {"grey+alpha 8 on the image colour", 8, 4, {}, {}, {}, true, Image8, ImageBg},
      {"grey+alpha 16 on the image colour", 16, 4, {}, {}, {}, true, Image16, ImageBg},
      {"rgba 8 on the image colour", 8, 6, {}, {}, {}, true, Image8, ImageBg},
      {"rgba 16 on the image colour", 16, 6, {}, {}, {}, true, Image16, ImageBg},
      {"rgba 8 on the file colour", 8, 6, {}, {}, BE16({10, 20, 30}), true, {10, 20, 30, 0}, RGBColor(10, 20, 30)},
      {"rgba 16 on the exact 16-bit file colour", 16, 6, {}, {}, BE16({0x1111, 0x22FF, 0xFEDC}), true, {0x1111, 0x22FF, 0xFEDC, 0},
       RGBColor(0x11, 0x22, 0xFE)},
      {"rgba 16 with the file colour switched off", 16, 6, {}, {}, BE16({0x1111, 0x22FF, 0xFEDC}), false, Image16, ImageBg},
      {"grey+alpha 16 on the file grey", 16, 4, {}, {}, BE16({0x7F80}), true, {0, 0, 0, 0x7F80}, RGBColor(0x7F, 0x7F, 0x7F)},
      {"grey 1 bit trns", 1, 0, 1, {}, {}, true, {0, 0, 0, 0}, ImageBg},
      {"grey 2 bits trns on the nearest level", 2, 0, 0, {}, {}, true, {0, 0, 0, 1}, ImageBg},
      {"grey 2 bits trns on the file level", 2, 0, 0, {}, BE16({2}), true, {0, 0, 0, 2}, RGBColor(170, 170, 170)},
      {"grey 4 bits trns", 4, 0, 5, {}, {}, true, {0, 0, 0, 7}, ImageBg},
      {"grey 8 bits trns", 8, 0, 77, {}, {}, true, Image8, ImageBg},
      {"grey 16 bits trns", 16, 0, 0x1234, {}, {}, true, Image16, ImageBg},
      {"rgb 8 trns", 8, 2, {}, std::array<int, 3>{7, 8, 9}, {}, true, Image8, ImageBg},
      {"rgb 16 trns", 16, 2, {}, std::array<int, 3>{0x0707, 0x0808, 0x0909}, BE16({0xABCD, 0x0102, 0xFFFF}), true,
       {0xABCD, 0x0102, 0xFFFF, 0}, RGBColor(0xAB, 0x01, 0xFF)},
  };
  // One 9 x 7 image per case; its samples are then edited so every kind of alpha occurs.
  for (const auto& C : Cases) {
    const int W = 9, H = 7;
    const int Ch = kvtest::ChannelsOf(C.ColorType);
    PngPlan S = Plan(W, H, C.BitDepth, C.ColorType, Pattern(W, H, C.BitDepth, Ch));
    const int Max = (1 << C.BitDepth) - 1;
    // Fully transparent, fully opaque and transparent-colour samples must all occur.
    if (C.ColorType & 4) {
      S.Samples[static_cast<std::size_t>(Ch - 1)] = 0;
      S.Samples[static_cast<std::size_t>(2 * Ch - 1)] = Max;
    }
    // Pixel 0 is set to the tRNS key so at least one sample is transparent.
    if (C.TrnsGray) {
      S.Samples[0] = *C.TrnsGray;
      S.Chunks.push_back({"tRNS", BE16({*C.TrnsGray})});
    }
    if (C.TrnsRgb) {
      for (int c = 0; c < 3; ++c) S.Samples[static_cast<std::size_t>(c)] = (*C.TrnsRgb)[static_cast<std::size_t>(c)];
      S.Chunks.push_back({"tRNS", BE16({(*C.TrnsRgb)[0], (*C.TrnsRgb)[1], (*C.TrnsRgb)[2]})});
    }
    if (!C.Bkgd.empty()) S.Chunks.push_back({"bKGD", C.Bkgd});
    // Both layouts and both gamma settings must give the same pixels, since gAMA is read but
    // GammaCorrectOnLoad is off here.
    for (const bool Interlaced : {false, true}) {
      for (const bool WithGamma : {false, true}) {
        // A fresh Scope each pass puts the settings back before the next variant changes them.
        Scope Settings;
        PNGUseFileBackground = C.UseFileBackground;
        GammaCorrectOnLoad = false;
        // A copy, so the gAMA chunk added for one variant does not stay in S for the next.
        PngPlan F = S;
        F.Interlaced = Interlaced;
        if (WithGamma) F.Chunks.push_back({"gAMA", BE32(45455)});  // must not change the composition
        const std::string Name = std::string(C.Name) + (Interlaced ? ", interlaced" : "") + (WithGamma ? ", gAMA" : "");
        TPixelGraphic G;
        // Set before loading because the reader composes onto the image's current background when
        // the file gives none.
        G.SetBackGroundColor(ImageBg);
        ASSERT_EQ(Outcome(MakePng(F), pgwaRaise, &G), "loaded") << Name;
        int Bad = 0;
        for (int i = 0; i < W * H; ++i) {
          const TRGB Want = ExpectedColor(F, i, C.TrnsGray, C.TrnsRgb, C.Bg);
          if (G.GetPixelColor(i % W, i / W) != Want && Bad++ == 0)
            ADD_FAILURE() << Name << ": pixel " << i << std::hex << " is " << G.GetPixelColor(i % W, i / W) << ", wanted " << Want;
        }
        // (A palette image keeps the background colour as an index into the new palette.)
        if ((C.ColorType & 2) || (!C.Bkgd.empty() && C.UseFileBackground)) { EXPECT_EQ(G.GetBackGroundColor(), C.BackGroundColor) << Name; }
      }
    }
  }
}

// A palette's tRNS chunk changes neither the palette nor the pixels.
TEST(PngReader, PaletteTransparencyKeepsThePalette) {
  // A 2-bit palette image of four pixels, one per index, with tRNS making entry 0 transparent and
  // entry 1 partly so.
  PngPlan S = Plan(4, 1, 2, 3, {0, 1, 2, 3});
  S.Palette = {{{10, 20, 30}}, {{40, 50, 60}}, {{70, 80, 90}}, {{100, 110, 120}}};
  S.Chunks = {{"tRNS", {0, 128}}, {"bKGD", {3}}};
  TPixelGraphic G;
  // White is set first so a kept white would show that bKGD was ignored; index 3 must win.
  G.SetBackGroundColor(RGBColor(255, 255, 255));
  ASSERT_EQ(Outcome(MakePng(S), pgwaRaise, &G), "loaded");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(G.GetPixelColor(i, 0), RGBColor(S.Palette[i][0], S.Palette[i][1], S.Palette[i][2]));
  EXPECT_EQ(G.GetBackGroundColor(), RGBColor(100, 110, 120));
}

// The stored gamma is 1 / gAMA; with GammaCorrectOnLoad on, a file gamma far from DefaultGamma is
// remapped to 1.8 and its pixels changed, while one within 5 % of it is kept as is.
TEST(PngReader, GammaOfTheFile) {
  struct Case { const char* Name; std::vector<std::pair<std::string, Bytes>> Chunks; bool Correct; long double Gamma; };
  // The float literal 0.45455f is used so the expected value is the same long double the reader
  // gets, which EXPECT_EQ needs.
  const Case Cases[] = {
      {"gAMA 0.45455 gives 2.2", {{"gAMA", BE32(45455)}}, false, 1.0L / 0.45455f},
      {"no gAMA gives the default", {}, false, 1.8L},
      {"sRGB alone is not a gamma", {{"sRGB", {0}}}, false, 1.8L},
      {"gAMA 0.45455 corrected on load", {{"gAMA", BE32(45455)}}, true, 1.8L},
      {"gAMA 0.54 within 5 % stays", {{"gAMA", BE32(54000)}}, true, 1.0L / 0.54f},
  };
  for (const auto& C : Cases) {
    Scope Settings;
    GammaCorrectOnLoad = C.Correct;
    PngPlan S = Plan(2, 1, 8, 0, {64, 128});
    S.Chunks = C.Chunks;
    TPixelGraphic G;
    ASSERT_EQ(Outcome(MakePng(S), pgwaRaise, &G), "loaded") << C.Name;
    EXPECT_EQ(G.GetGamma(), C.Gamma) << C.Name;
    // Only the case that ends at 1.8 from a real gAMA has its pixels changed; the 0.54 case keeps
    // gamma 1 / 0.54, not 1.8.
    const bool Remapped = C.Correct && std::fabs(C.Gamma - 1.8L) < 1e-9L && !C.Chunks.empty();
    // Worked value: 64 / 255 = 0.251, raised to 2.19998 / 1.8 = 1.2222 gives 0.1846, times 255 is
    // 47.07, so red 64 becomes 47.
    const int Want = Remapped ? static_cast<int>(std::nearbyint(std::pow(64 / 255.0, (1 / 0.45455f) / 1.8) * 255)) : 64;
    EXPECT_EQ(RedOf(G.GetPixelColor(0, 0)), Want) << C.Name;
  }
}

// Eight big-endian 32-bit values back to back, the 32 bytes of cHRM data.
Bytes SRGBChromaticities() {
  Bytes B;
  for (const std::uint32_t V : {31270u, 32900u, 64000u, 33000u, 30000u, 60000u, 15000u, 6000u}) {
    const Bytes P = BE32(V);
    B.insert(B.end(), P.begin(), P.end());
  }
  return B;
}

// Checks the texts of the image info; Details lists recognised ancillary chunks in a fixed order
// regardless of their order in the file, and Colors carries a question mark for alpha types or
// stands alone for 16-bit samples.
TEST(PngReader, InfoTexts) {
  struct Case { const char* Name; PngPlan Plan; const char* SubFormat; const char* Details; int BitCount; const char* Colors; };
  // Chunks go before PLTE when there is a palette, else into the normal chunk list.
  const auto With = [](PngPlan S, std::vector<std::pair<std::string, Bytes>> Chunks, bool Interlaced = false) {
    (S.Palette.empty() ? S.Chunks : S.BeforePalette) = std::move(Chunks);
    S.Interlaced = Interlaced;
    return S;
  };
  // A 3 x 2 palette image with two entries; its info still reports 8 bits and 256 colours, the
  // depth of the file rather than the palette size.
  PngPlan Pal = Plan(3, 2, 8, 3, {0, 1, 0, 1, 0, 1});
  Pal.Palette = {{{1, 2, 3}}, {{4, 5, 6}}};
  const Case Cases[] = {
      {"palette with gamma", With(Pal, {{"gAMA", BE32(45455)}}), "palette", "(gama, plte)", 8, "256"},
      {"grey 1 bit", Plan(3, 2, 1, 0, Pattern(3, 2, 1, 1)), "GrayScale", "", 1, "2"},
      {"grey 2 bits", Plan(3, 2, 2, 0, Pattern(3, 2, 2, 1)), "GrayScale", "", 2, "4"},
      {"grey 4 bits", Plan(3, 2, 4, 0, Pattern(3, 2, 4, 1)), "GrayScale", "", 4, "16"},
      {"grey+alpha 8", Plan(3, 2, 8, 4, Pattern(3, 2, 8, 2)), "GrayScale, alpha", "", 16, "64K?"},
      {"rgb 8 interlaced", With(Plan(3, 2, 8, 2, Pattern(3, 2, 8, 3)), {}, true), "RGB, interlaced", "", 24, "16.7M"},
      {"rgba 8", Plan(3, 2, 8, 6, Pattern(3, 2, 8, 4)), "RGB, alpha", "", 32, "16.7M?"},
      {"rgb 16", Plan(3, 2, 16, 2, Pattern(3, 2, 16, 3)), "RGB", "", 48, "?"},
      {"rgba 16 interlaced", With(Plan(3, 2, 16, 6, Pattern(3, 2, 16, 4)), {}, true), "RGB, alpha, interlaced", "", 64, "?"},
      {"every listed chunk in order",
       With(Plan(3, 2, 8, 2, Pattern(3, 2, 8, 3)),
            {{"tIME", {7, 208, 1, 2, 3, 4, 5}}, {"oFFs", {0, 0, 0, 1, 0, 0, 0, 1, 0}}, {"pHYs", {0, 0, 0, 1, 0, 0, 0, 1, 0}},
             {"bKGD", BE16({1, 2, 3})}, {"tRNS", BE16({1, 2, 3})}, {"cHRM", SRGBChromaticities()}, {"sBIT", {8, 8, 8}},
             {"gAMA", BE32(45455)}}),
       "RGB", "(gama, sbit, chrm, trns, bkgd, phys, offs, time)", 24, "16.7M"},
      {"oFFs alone gives no details", With(Plan(3, 2, 8, 0, Pattern(3, 2, 8, 1)), {{"oFFs", {0, 0, 0, 1, 0, 0, 0, 1, 0}}}),
       "GrayScale", "", 8, "256"},
      {"chunks we skip are not listed", With(Plan(3, 2, 8, 0, Pattern(3, 2, 8, 1)), {{"sRGB", {0}}, {"iCCP", {'x', 0, 0, 0x78, 1}}}),
       "GrayScale", "", 8, "256"},
  };
  for (const auto& C : Cases) {
    const TPGImageInfo I = Info(MakePng(C.Plan));
    EXPECT_EQ(I.FormatName, "Portable Network Graphics") << C.Name;
    EXPECT_EQ(I.SubFormat, C.SubFormat) << C.Name;
    EXPECT_EQ(I.Details, C.Details) << C.Name;
    EXPECT_EQ(I.Width, 3) << C.Name;
    EXPECT_EQ(I.Height, 2) << C.Name;
    EXPECT_EQ(I.BitCount, C.BitCount) << C.Name;
    EXPECT_EQ(I.Colors, C.Colors) << C.Name;
    EXPECT_EQ(I.ImageCount, 1) << C.Name;
  }
}

// Each case edits a valid 3 x 2 grey file at a fixed offset: the signature takes 8 bytes, IHDR's
// length and type bytes 8 to 15, width 16 to 19, height 20 to 23 and bit depth 24.
TEST(PngReader, ErrorTexts) {
  PngPlan Good = Plan(3, 2, 8, 0, Pattern(3, 2, 8, 1));
  // Applies a byte edit to a fresh copy of the valid file.
  const auto Changed = [&](std::function<void(Bytes&)> Change) {
    Bytes F = MakePng(Good);
    Change(F);
    return F;
  };
  const auto WithChunks = [&](std::vector<std::pair<std::string, Bytes>> Chunks, TPGWarningAction) {
    PngPlan S = Good;
    S.Chunks = std::move(Chunks);
    return MakePng(S);
  };
  struct Case { const char* Name; Bytes File; TPGWarningAction Action; const char* Outcome; };
  // FixCrc(F, 8) recomputes the CRC of the chunk at offset 8 after an IHDR edit, so only the
  // intended fault is left; the first case instead flips a byte 16 from the end, inside the CRC of
  // the chunk before the 12-byte IEND.
  const Case Cases[] = {
      {"crc error in image data", Changed([](Bytes& F) { F[F.size() - 16] ^= 1; }), pgwaIgnore, "PNG: IDAT: CRC error"},
      {"bit depth 3", Changed([](Bytes& F) { F[24] = 3; kvtest::FixCrc(F, 8); }), pgwaIgnore, "PNG: Invalid IHDR data"},
      {"bit depth 3, warning raised first", Changed([](Bytes& F) { F[24] = 3; kvtest::FixCrc(F, 8); }), pgwaRaise,
       "PNG: Invalid bit depth in IHDR"},
      {"unknown critical chunk first", Changed([](Bytes& F) { F[12] = 'X'; kvtest::FixCrc(F, 8); }), pgwaIgnore, "PNG: XHDR: unhandled critical chunk"},
      {"ancillary chunk before the header", Changed([](Bytes& F) { F[12] = 'x'; kvtest::FixCrc(F, 8); }), pgwaIgnore, "PNG: IDAT: Missing IHDR before IDAT"},
      {"compressed data checksum wrong",
       Changed([](Bytes& F) { F[8 + 25 + 8 + 2 + 1] = 5; F[8 + 25 + 8 + 2 + 3] = static_cast<std::uint8_t>(~5); kvtest::FixCrc(F, 33); }),
       pgwaIgnore, "PNG: IDAT: incorrect data check"},
      {"image data ends a row early", Changed([](Bytes& F) { F[23] = 3; kvtest::FixCrc(F, 8); }), pgwaIgnore, "PNG: Not enough image data"},
      {"bad gAMA is a warning", WithChunks({{"gAMA", BE32(0)}}, pgwaRaise), pgwaRaise, "PNG: gAMA: gamma value out of range"},
      {"bad gAMA ignored", WithChunks({{"gAMA", BE32(0)}}, pgwaIgnore), pgwaIgnore, "loaded"},
      {"huge image in a tiny file", Changed([](Bytes& F) { F[18] = 0x40; F[22] = 0x40; kvtest::FixCrc(F, 8); }), pgwaIgnore,
       "PNG: Unexpected end of file"},
  };
  // Index 1 is checked separately below, through the load call and through GetInfo, which report
  // it with different messages.
  for (const auto& C : Cases) EXPECT_EQ(Outcome(C.File, C.Action), C.Outcome) << C.Name;

  TPixelGraphic G;
  TMemoryStream S(MakePng(Good));
  try {
    // A PNG holds a single image, so index 1 fails even though the stream is valid.
    G.LoadFromStreamIndex(S, "", 1);
    ADD_FAILURE() << "index 1 loaded";
  } catch (const EPGPNGFileFormatReaderWriter& E) {
    EXPECT_STREQ(E.what(), "PNG: Index invalid");
  }
  TPGImageInfo I;
  S.SetPosition(0);
  try {
    // The stream is rewound because the failed load may have read from it.
    TPNGFileFormatReader().GetInfo(S, 1, I);
    ADD_FAILURE() << "info for index 1";
  } catch (const EPGPNGFileFormatReaderWriter& E) {
    EXPECT_STREQ(E.what(), "PNG: Invalid value for Index");
  }
}

// libpng warnings follow the image's warning policy; the info always raises them.
TEST(PngReader, WarningsFollowThePolicy) {
  // The tEXt chunk follows IHDR, so its data starts at 8 + 25 + 8 and its 3 data bytes end just
  // before the CRC at offset 44.
  PngPlan S = Plan(3, 2, 8, 0, Pattern(3, 2, 8, 1));
  S.Chunks = {{"tEXt", {'a', 0, 'b'}}};
  Bytes File = MakePng(S);
  File[8 + 25 + 8 + 3] ^= 1;  // the text's CRC no longer fits: an ancillary chunk is dropped with a warning
  struct Case { const char* Name; TPGWarningAction Action; std::optional<TPGBoxResult> Answer; const char* Outcome; int Boxes; };
  const Case Cases[] = {
      {"ignore", pgwaIgnore, {}, "loaded", 0},
      {"OK box", pgwaOKBox, TPGBoxResult::OK, "loaded", 1},
      {"OK/Cancel box, OK", pgwaOKCancelBox, TPGBoxResult::OK, "loaded", 1},
      {"OK/Cancel box, Cancel", pgwaOKCancelBox, TPGBoxResult::Cancel, "PNG: Operation aborted on user request", 1},
      {"OK/Cancel box without a handler", pgwaOKCancelBox, {}, "PNG: Operation aborted on user request", 0},
      {"raise", pgwaRaise, {}, "PNG: tEXt: CRC error", 0},
  };
  for (const auto& C : Cases) {
    int Boxes = 0;
    // A handler is installed only for cases that give an answer; without one, an OK/Cancel box
    // counts as Cancel and no box is counted.
    Scope Handler(C.Answer ? TPGWarningBoxHandler([&](const std::string& Caption, const std::string& Text, TPGBoxButtons Buttons) {
      ++Boxes;
      EXPECT_EQ(Caption, "PNG Warning") << C.Name;
      EXPECT_EQ(Text, "tEXt: CRC error") << C.Name;
      EXPECT_EQ(Buttons, C.Action == pgwaOKBox ? TPGBoxButtons::OK : TPGBoxButtons::OKCancel) << C.Name;
      return *C.Answer;
    }) : nullptr);
    EXPECT_EQ(Outcome(File, C.Action), C.Outcome) << C.Name;
    EXPECT_EQ(Boxes, C.Boxes) << C.Name;
  }
  // The damaged file must fail GetStreamImageInfo and the intact one succeed, whatever policy any
  // image had.
  Info(File, false);
  Info(MakePng(Plan(3, 2, 8, 0, Pattern(3, 2, 8, 1))), true);
}

// libpng only warns about a chunk longer than its limit and then asks for the memory;
// our allocator refuses such requests, so a few bytes cannot cost gigabytes.
TEST(PngReader, HugeChunkLengthsCostNoMemory) {
  // The tEXt chunk comes right after IHDR, so its 4 length bytes begin at offset 33.
  PngPlan S = Plan(3, 2, 8, 0, Pattern(3, 2, 8, 1));
  S.Chunks = {{"tEXt", {'k', 0, 'v'}}};
  Bytes File = MakePng(S);
  File[33] = 0x68;  // the chunk after IHDR claims 1.7 GB
  std::vector<std::string> Warnings;
  Scope Handler([&](const std::string&, const std::string& Text, TPGBoxButtons) {
    Warnings.push_back(Text);
    return TPGBoxResult::OK;
  });
  // Only the prefix is checked: the load ends with some PNG error once the chunk's data is
  // missing.
  EXPECT_EQ(Outcome(File, pgwaOKBox).rfind("PNG: ", 0), 0u);
  EXPECT_EQ(Warnings.front(), "tEXt: chunk data is too large");
  EXPECT_EQ(Warnings.back(), "tEXt: out of memory");  // the request was refused
}

// Exceptions of the stream and of the warning box pass through libpng unchanged.
TEST(PngReader, ForeignExceptionsPassThrough) {
  // An exception type the library does not know, to show it crosses libpng as thrown.
  struct Boom : std::runtime_error {
    Boom() : std::runtime_error("boom") {}
  };
  // Reads fail once they would reach past FailAt, but only after position 20, so the signature and
  // the start of IHDR are always read.
  class FailingStream : public TMemoryStream {
  public:
    FailingStream(Bytes Data, std::size_t FailAt) : TMemoryStream(std::move(Data)), FFailAt(FailAt) {}
    std::size_t Read(void* Buffer, std::size_t Count) override {
      if (static_cast<std::size_t>(GetPosition()) + Count > FFailAt && GetPosition() > 20) throw EPGStreamError("read failed");
      return TMemoryStream::Read(Buffer, Count);
    }
  private:
    std::size_t FFailAt;
  };
  PngPlan S = Plan(5, 4, 8, 2, Pattern(5, 4, 8, 3));
  const Bytes File = MakePng(S);
  // Failing 30 bytes before the end puts the failure inside the image data or its end chunks.
  FailingStream In(File, File.size() - 30);
  TPixelGraphic G;
  EXPECT_THROW(G.LoadFromStream(In), EPGStreamError);

  // A zero gamma raises a warning; with pgwaOKBox the handler is asked and throws instead of
  // answering.
  S.Chunks = {{"gAMA", BE32(0)}};
  Scope Handler([](const std::string&, const std::string&, TPGBoxButtons) -> TPGBoxResult { throw Boom(); });
  G.SetReadWarningAction(pgwaOKBox);
  EXPECT_THROW(Load(G, MakePng(S)), Boom);
}

// Every prefix of a file fails with the format's exception (or finds no reader when the
// signature is cut), and keeps the rows that arrived.
TEST(PngReader, EveryPrefixOfAFileFails) {
  // A 4-bit palette image with tRNS and a chunk after the image data, so a cut can fall in any
  // kind of chunk.
  PngPlan Pal = Plan(5, 3, 4, 3, Pattern(5, 3, 4, 1));
  for (int i = 0; i < 16; ++i) Pal.Palette.push_back({static_cast<std::uint8_t>(i * 16), 0, 0});
  Pal.Chunks = {{"tRNS", {0, 10}}};
  Pal.Trailing = {{"tEXt", {'k', 0, 'v'}}};
  PngPlan Interlaced = Plan(9, 9, 2, 0, Pattern(9, 9, 2, 1));
  Interlaced.Interlaced = true;
  const PngPlan Plans[] = {Plan(3, 3, 8, 6, Pattern(3, 3, 8, 4)), Pal, Interlaced, Plan(2, 2, 16, 0, Pattern(2, 2, 16, 1))};
  for (const auto& S : Plans) {
    const Bytes File = MakePng(S);
    ASSERT_EQ(Outcome(File), "loaded");
    // Every length from 0 to one byte short of the whole file; shorter than 8 bytes the signature
    // is incomplete and no reader claims the data.
    for (std::size_t n = 0; n < File.size(); ++n) {
      const Bytes Prefix(File.begin(), File.begin() + static_cast<std::ptrdiff_t>(n));
      const std::string Got = Outcome(Prefix, pgwaIgnore);
      if (n < 8) EXPECT_EQ(Got, "other: Unknown file format") << "prefix " << n;
      else EXPECT_EQ(Got.rfind("PNG: ", 0), 0u) << "prefix " << n << ": " << Got;
    }
  }
  // Cut inside the image data: the rows of the chunks that arrived are there.
  PngPlan Tall = Plan(4, 8, 8, 0, Pattern(4, 8, 8, 1));
  // Image data split into chunks of 10 bytes, each taking 22 bytes of file, so a cut can be placed
  // on a chunk edge.
  Tall.IdatChunkSize = 10;
  const Bytes File = MakePng(Tall);
  TPixelGraphic G;
  // The prefix holds IHDR, three whole IDAT chunks and 12 bytes of the fourth: its header and 4
  // data bytes.
  EXPECT_EQ(Outcome(Bytes(File.begin(), File.begin() + 8 + 25 + 3 * 22 + 12), pgwaIgnore, &G), "PNG: Read Error");
  ASSERT_EQ(G.GetWidth(), 4);
  for (int x = 0; x < 4; ++x) {
    // Row 3 arrived, its samples 12 to 15 given unchanged as 8-bit grey; row 7 did not and is
    // still zero.
    EXPECT_EQ(RedOf(G.GetPixelColor(x, 3)), Tall.Samples[static_cast<std::size_t>(12 + x)]);
    EXPECT_EQ(G.GetPixel(x, 7), 0);
  }
}

// Flipped bytes anywhere after the signature, with the checksums left wrong or made to
// fit, end in a loaded image or the format's exception, under either policy.
TEST(PngReader, FlippedBytesEndInTheFormatsException) {
  // A 2-bit palette file with tRNS, bKGD and gAMA, and an interlaced 16-bit RGBA file with bKGD,
  // so flips land in many chunk types.
  PngPlan Pal = Plan(3, 2, 2, 3, {0, 1, 2, 3, 2, 1});
  Pal.Palette = {{{1, 2, 3}}, {{4, 5, 6}}, {{7, 8, 9}}, {{10, 11, 12}}};
  Pal.Chunks = {{"tRNS", {0, 9}}, {"bKGD", {1}}, {"gAMA", BE32(45455)}};
  PngPlan Rgba = Plan(3, 3, 16, 6, Pattern(3, 3, 16, 4));
  Rgba.Interlaced = true;
  Rgba.Chunks = {{"bKGD", BE16({1, 2, 3})}};
  for (const auto& S : {Pal, Rgba}) {
    const Bytes File = MakePng(S);
    // Chunk starts, to make the CRC fit again.
    std::vector<std::size_t> Starts;
    // Walks the chunks by their length fields: each chunk takes 12 bytes plus its data.
    for (std::size_t At = 8; At + 8 <= File.size();) {
      Starts.push_back(At);
      At += 12 + (static_cast<std::size_t>(File[At]) << 24 | File[At + 1] << 16 | File[At + 2] << 8 | File[At + 3]);
    }
    // Starts after the signature, whose damage only means no reader claims the file.
    for (std::size_t p = 8; p < File.size(); ++p) {
      for (const bool FixCrc : {false, true}) {
        Bytes F = File;
        F[p] ^= 0x5A;
        if (FixCrc) {
          // The last chunk start not after p is the chunk holding p.
          const auto Start = *std::prev(std::upper_bound(Starts.begin(), Starts.end(), p));
          // Only flips in the data or the CRC get a fitting CRC; a flip in the length or type
          // field keeps its old CRC.
          if (p >= Start + 8) kvtest::FixCrc(F, Start);
        }
        for (const auto Action : {pgwaIgnore, pgwaRaise}) {
          const std::string Got = Outcome(F, Action);
          EXPECT_TRUE(Got == "loaded" || Got.rfind("PNG: ", 0) == 0) << "byte " << p << (FixCrc ? " crc fixed" : "") << ": " << Got;
        }
      }
    }
  }
}

// Plain has 5 rows, so 5 progress calls; the interlaced file gives 35 calls, 5 rows for each of
// the 7 passes. AbortAt is the zero-based call that sets Abort, so aborting at call 0 makes 1 call
// and at call 31 makes 32.
TEST(PngReader, ProgressAndAbort) {
  struct Case { const char* Name; PngPlan Plan; int AbortAt; int Calls; int Max; };
  // 4 x 5 grey at 2 bits whose every row holds samples 1, 2, 3, 0.
  PngPlan Plain = Plan(4, 5, 2, 0, {1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0});
  PngPlan Adam7 = Plain;
  Adam7.Interlaced = true;
  // Chunk after the image data whose CRC is wrong: png_read_end raises it.
  Plain.Trailing = Adam7.Trailing = {{"tEXt", {'k', 0, 'v'}}};
  const Case Cases[] = {
      {"plain, every row", Plain, -1, 5, 5},
      {"interlaced, every row of every pass", Adam7, -1, 35, 35},
      {"plain, abort after the first row", Plain, 0, 1, 5},
      {"interlaced, abort in the last pass", Adam7, 31, 32, 35},
  };
  for (const auto& C : Cases) {
    Bytes File = MakePng(C.Plan);
    // IEND takes the last 12 bytes, so this is the last byte of the tEXt CRC; the error only
    // surfaces when reading goes on to the end chunks.
    File[File.size() - 12 - 1] ^= 1;  // the tEXt CRC
    TPixelGraphic G;
    int Calls = 0, Starts = 0, Ends = 0, Last = -1;
    G.SetOnProgressStart([&](TObject*) { ++Starts; });
    G.SetOnProgressEnd([&](TObject*) { ++Ends; });
    // Steps must come one by one from 0 and Max must stay fixed for the whole load.
    G.SetOnProgress([&](TObject*, int Step, int Max, bool& Abort) {
      EXPECT_EQ(Step, Last + 1) << C.Name;
      EXPECT_EQ(Max, C.Max) << C.Name;
      Last = Step;
      Abort = Calls++ == C.AbortAt;
    });
    const std::string Got = Outcome(File, pgwaRaise, &G);
    EXPECT_EQ(Got, C.AbortAt < 0 ? "PNG: tEXt: CRC error" : "loaded") << C.Name;  // read_end only when not aborted
    EXPECT_EQ(Calls, C.Calls) << C.Name;
    EXPECT_EQ(Starts, 1) << C.Name;
    EXPECT_EQ(Ends, 1) << C.Name;
    if (C.AbortAt >= 0) {
      // A complete row is there, still packed two bits a pixel: 01 10 11 00.
      const int Row = C.Plan.Interlaced ? 4 : 0;
      EXPECT_EQ(G.GetPixel(0, Row), 0x6) << C.Name;
      EXPECT_EQ(G.GetPixel(1, Row), 0xC) << C.Name;
      if (!C.Plan.Interlaced) { EXPECT_EQ(G.GetPixel(0, 1), 0) << C.Name; }
    } else {
      // A finished load leaves 4-bit pixels equal to the sample values 1, 2, 3, 0 of row 4.
      for (int x = 0; x < 4; ++x) EXPECT_EQ(G.GetPixel(x, 4), C.Plan.Samples[static_cast<std::size_t>(16 + x)]) << C.Name;
    }
  }
  // A handler that throws still gets its end notification.
  TPixelGraphic G;
  // The end notification is counted even though the handler throws before the first row completes.
  int Ends = 0;
  G.SetOnProgressEnd([&](TObject*) { ++Ends; });
  G.SetOnProgress([](TObject*, int, int, bool&) { throw std::runtime_error("handler"); });
  EXPECT_THROW(Load(G, MakePng(Plain)), std::runtime_error);
  EXPECT_EQ(Ends, 1);
}

namespace {

// The chunks of a file we wrote: type and data, in order.
std::vector<std::pair<std::string, Bytes>> Chunks(const Bytes& F) {
  // Stops when fewer than 12 bytes remain, the smallest chunk; the CRC is skipped and not checked.
  std::vector<std::pair<std::string, Bytes>> C;
  for (std::size_t At = 8; At + 12 <= F.size();) {
    const std::size_t n = static_cast<std::size_t>(F[At]) << 24 | F[At + 1] << 16 | F[At + 2] << 8 | F[At + 3];
    C.push_back({std::string(F.begin() + static_cast<std::ptrdiff_t>(At + 4), F.begin() + static_cast<std::ptrdiff_t>(At + 8)),
                 Bytes(F.begin() + static_cast<std::ptrdiff_t>(At + 8), F.begin() + static_cast<std::ptrdiff_t>(At + 8 + n))});
    At += 12 + n;
  }
  return C;
}

// Fills an image of the given bit count number and palette identity; pUnknown gets a full palette,
// pTrueColor pixels get RGB colours and other formats palette indices spread over the palette.
void Fill(TPixelGraphic& G, int Width, int Height, int Num, TPaletteIdent Ident) {
  G.SetFormat(Width, Height, Num);
  // Only named palettes are set by identity; pUnknown gets the explicit entries below.
  if (Ident != pTrueColor && Ident != pUnknown) G.SetPaletteIdent(Ident);
  if (Ident == pUnknown) {
    G.SetPaletteCount(G.MaxPaletteCount());
    for (int i = 0; i < G.PaletteCount(); ++i) G.SetPaletteEntry(i, RGBColor(i, 255 - i, i * 7 % 256));
  }
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x)
      G.SetPixel(x, y, Num == 3 ? RGBColor(x * 30, y * 40, x + y) : (x * 5 + y * 3) % G.MaxPaletteCount());
}

}  // namespace

// Each case fixes the pixel format and gives the expected depth, colour type, PLTE size and chunk
// order; the file is then read back to check pixels and gamma.
TEST(PngWriter, ColourTypeDepthAndChunks) {
  struct Case { const char* Name; int Num; TPaletteIdent Ident; bool WriteGamma; int BitDepth, ColorType; std::size_t PaletteEntries; std::vector<std::string> Types; };
  const Case Cases[] = {
      {"24 bits as rgb", 3, pTrueColor, true, 8, 2, 0, {"IHDR", "gAMA", "IDAT", "IEND"}},
      {"256 greys as grey", 2, pGray256, true, 8, 0, 0, {"IHDR", "gAMA", "IDAT", "IEND"}},
      {"256 colours as palette", 2, pUnknown, true, 8, 3, 256, {"IHDR", "gAMA", "PLTE", "IDAT", "IEND"}},
      {"16 greys as palette", 1, pGray16, true, 4, 3, 16, {"IHDR", "gAMA", "PLTE", "IDAT", "IEND"}},
      {"black and white as palette", 0, pBlackWhite, false, 1, 3, 2, {"IHDR", "PLTE", "IDAT", "IEND"}},
      {"without gamma", 3, pTrueColor, false, 8, 2, 0, {"IHDR", "IDAT", "IEND"}},
  };
  for (const auto& C : Cases) {
    Scope Settings;
    PNGWriteGamma = C.WriteGamma;
    TPixelGraphic G;
    Fill(G, 7, 5, C.Num, C.Ident);
    TMemoryStream S;
    G.SaveToStreamExt(S, "png");
    const auto Found = Chunks(S.Data());
    std::vector<std::string> Types;
    for (const auto& [T, D] : Found) Types.push_back(T);
    EXPECT_EQ(Types, C.Types) << C.Name;
    // IHDR data holds width and height in its first 8 bytes, then depth, colour type, compression,
    // filter and interlace at bytes 8 to 12.
    const Bytes& H = Found[0].second;
    EXPECT_EQ(H[8], C.BitDepth) << C.Name;
    EXPECT_EQ(H[9], C.ColorType) << C.Name;
    EXPECT_EQ(H[12], 0) << C.Name;  // not interlaced
    for (const auto& [T, D] : Found) {
      if (T == "PLTE") { EXPECT_EQ(D.size(), 3 * C.PaletteEntries) << C.Name; }
      if (T == "gAMA") { EXPECT_EQ(D, BE32(55556)) << C.Name; }  // 1 / 1.8
    }

    // Read back: the same pixels, and a gamma within reach of the one written.
    S.SetPosition(0);
    TPixelGraphic R;
    R.LoadFromStream(S);
    ASSERT_EQ(R.GetBitCountNum(), C.Num) << C.Name;
    // The written gAMA is rounded to 5 digits, so the gamma read back is only near 1.8.
    EXPECT_NEAR(static_cast<double>(R.GetGamma()), 1.8, 1e-4) << C.Name;
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x) EXPECT_EQ(R.GetPixelColor(x, y), G.GetPixelColor(x, y)) << C.Name << " at " << x << "," << y;
  }
  // A gamma set on the image is written: 1 / 2.2 gives 45455, found as the second chunk right
  // after IHDR.
  Scope Settings;
  TPixelGraphic G;
  Fill(G, 2, 2, 3, pTrueColor);
  G.SetGamma(2.2L);
  TMemoryStream S;
  G.SaveToStreamExt(S, "png");
  EXPECT_EQ(Chunks(S.Data())[1].second, BE32(45455));
}

// The writer reports rows 0 to 3 with Max 3, one less than the height, and ignores Abort: every
// row is written and the file reads back whole.
TEST(PngWriter, ProgressWritesEveryRow) {
  TPixelGraphic G;
  Fill(G, 3, 4, 3, pTrueColor);
  std::vector<int> Steps;
  int Starts = 0, Ends = 0;
  G.SetOnProgressStart([&](TObject*) { ++Starts; });
  G.SetOnProgressEnd([&](TObject*) { ++Ends; });
  G.SetOnProgress([&](TObject*, int Step, int Max, bool& Abort) {
    EXPECT_EQ(Max, 3);
    Steps.push_back(Step);
    Abort = true;
  });
  TMemoryStream S;
  G.SaveToStreamExt(S, "png");
  EXPECT_EQ(Steps, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(Starts, 1);
  EXPECT_EQ(Ends, 1);
  S.SetPosition(0);
  TPixelGraphic R;
  R.LoadFromStream(S);
  EXPECT_EQ(R.GetPixelColor(2, 3), G.GetPixelColor(2, 3));
}

// Failures found before writing starts send no progress end; a stream failure during writing does,
// and passes through as the stream's own exception.
TEST(PngWriter, Failures) {
  class FullDisk : public TMemoryStream {
  public:
    // Refuses any write that would make the stream longer than 60 bytes.
    void Write(const void* Buffer, std::size_t Count) override {
      if (GetSize() + static_cast<std::int64_t>(Count) > 60) throw EPGStreamError("disk full");
      TMemoryStream::Write(Buffer, Count);
    }
  };
  struct Case { const char* Name; std::function<void(TPixelGraphic&)> Make; bool FullDisk; const char* Message; };
  const Case Cases[] = {
      {"empty image", [](TPixelGraphic& G) { G.SetFormat(0, 3, 3); }, false, "PNG: Width = 0 or Height = 0"},
      {"palette image without colours", [](TPixelGraphic& G) { G.SetFormat(2, 2, 2); }, false, "PNG: Invalid palette"},
      {"stream fails", [](TPixelGraphic& G) { Fill(G, 40, 40, 3, pTrueColor); }, true, "disk full"},
  };
  for (const auto& C : Cases) {
    TPixelGraphic G;
    C.Make(G);
    int Ends = 0;
    G.SetOnProgressEnd([&](TObject*) { ++Ends; });
    FullDisk Disk;
    TMemoryStream Memory;
    TStream& S = C.FullDisk ? static_cast<TStream&>(Disk) : Memory;
    try {
      // The writer is called directly so the error is not wrapped by the save path.
      TPNGFileFormatWriter().WriteGraphic(S, G);
      ADD_FAILURE() << C.Name << " was written";
    } catch (const EPixelGraphic& E) {
      EXPECT_STREQ(E.what(), C.Message) << C.Name;
      // Only the full-disk case may throw the stream error type.
      EXPECT_EQ(C.FullDisk, dynamic_cast<const EPGStreamError*>(&E) != nullptr) << C.Name;
    }
    EXPECT_EQ(Ends, C.FullDisk ? 1 : 0) << C.Name;
  }
}

// libpng calls an index beyond the palette a benign error; like when reading, it is a
// warning under the image's policy instead of a failed save.
TEST(PngWriter, IndexBeyondThePaletteIsAWarning) {
  // The read warning action also governs warnings raised while saving.
  for (const auto Action : {pgwaIgnore, pgwaRaise}) {
    TPixelGraphic G;
    G.SetFormat(3, 2, 2);
    G.SetPaletteCount(100);
    for (int i = 0; i < 100; ++i) G.SetPaletteEntry(i, RGBColor(i, 2 * i, 0));
    // Pixel value 200 lies past the 100 palette entries.
    G.SetPixel(1, 1, 200);
    G.SetReadWarningAction(Action);
    TMemoryStream S;
    try {
      G.SaveToStreamExt(S, "png");
      EXPECT_EQ(Action, pgwaIgnore);
    } catch (const EPGPNGFileFormatReaderWriter& E) {
      EXPECT_EQ(Action, pgwaRaise);
      EXPECT_STREQ(E.what(), "PNG: Wrote palette index exceeding num_palette");
    }
  }
}

// The reader is found by signature whatever the extension given, even "bmp".
TEST(PngRegistry, ReaderAndWriterRows) {
  const TFileFormatWriter* W = FindWriter("png");
  ASSERT_NE(W, nullptr);
  EXPECT_EQ(W->FormatName, "Portable Network Graphics");
  EXPECT_EQ(W->CanWriteResolutions, AllColorResolutions);
  EXPECT_TRUE(W->ShowInFilter);
  EXPECT_FALSE(W->MultiImage);
  const Bytes File = MakePng(Plan(1, 1, 8, 0, {0}));
  for (const char* Ext : {"", "bmp", "png"}) {
    TMemoryStream S(File);
    const TFileFormatReader* R = FindReader(S, Ext);
    ASSERT_NE(R, nullptr);
    EXPECT_EQ(R->Extension, "png");
    EXPECT_TRUE(R->HasSignature);
  }
}

// --- metadata chunks ---------------------------------------------------------------------

namespace {

// A stand-in profile that libpng accepts too: its own size, a display class, the colour
// space, an XYZ connection space, the signature, a D50 illuminant and no tags in the
// header, then a byte pattern.
Bytes FakeProfile(std::size_t Size, const char* Space = "RGB ") {
  // Bytes from 132 on get a pattern; the header bytes before it stay zero except the fields set
  // below.
  Bytes P(Size);
  for (std::size_t i = 132; i < Size; ++i) P[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  const auto Put32 = [&](std::size_t At, std::uint32_t V) {
    for (int i = 0; i < 4; ++i) P[At + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(V >> (24 - 8 * i));
  };
  Put32(0, static_cast<std::uint32_t>(Size));
  std::copy_n("mntr", 4, P.begin() + 12);
  std::copy_n(Space, 4, P.begin() + 16);
  std::copy_n("XYZ ", 4, P.begin() + 20);
  std::copy_n("acsp", 4, P.begin() + 36);
  Put32(68, 0xF6D6);
  Put32(72, 0x10000);
  Put32(76, 0xD32D);
  return P;
}

Bytes Deflated(const Bytes& Raw) {
  // compressBound gives room for the worst case; Size then shrinks to the bytes compress2 wrote,
  // at level 9.
  uLongf Size = compressBound(static_cast<uLong>(Raw.size()));
  Bytes Z(Size);
  EXPECT_EQ(compress2(Z.data(), &Size, Raw.data(), static_cast<uLong>(Raw.size()), 9), Z_OK);
  Z.resize(Size);
  return Z;
}

// iCCP data: name, a zero terminator, the compression method byte, then the compressed profile.
Bytes Iccp(const std::string& Name, int Method, const Bytes& Compressed) {
  Bytes D(Name.begin(), Name.end());
  D.push_back(0);
  D.push_back(static_cast<std::uint8_t>(Method));
  D.insert(D.end(), Compressed.begin(), Compressed.end());
  return D;
}

}  // namespace

// What a damaged or hostile iCCP chunk may hold: the picture loads as without it, with
// no profile, and no warning stops the load.
TEST(PngReader, IccpIsUnpackedAndChecked) {
  // A 3000-byte profile; only the "whole" and "stored-blocks" rows must keep it.
  const Bytes P = FakeProfile(3000);
  const Bytes Z = Deflated(P);
  Bytes Damaged = Z;
  // Two bytes in the middle of the stream are flipped so inflation fails or gives wrong data.
  Damaged[Z.size() / 2] ^= 0x55;
  Damaged[Z.size() / 2 + 1] ^= 0xAA;
  Bytes Short = P;
  Short.pop_back();  // the header still says 3000
  const struct {
    const char* Fault;
    Bytes Chunk;
    bool Kept;
  } Rows[] = {
      {"whole", Iccp("ICC Profile", 0, Z), true},
      {"stored-blocks", Iccp("x", 0, kvtest::Stored(P)), true},
      {"unknown-compression-method", Iccp("ICC Profile", 1, Z), false},
      {"empty-name", Iccp("", 0, Z), false},
      {"name-without-end", Bytes(100, 'n'), false},
      {"deflate-damaged", Iccp("ICC Profile", 0, Damaged), false},
      {"deflate-cut-short", Iccp("ICC Profile", 0, Bytes(Z.begin(), Z.end() - 20)), false},
      {"unpacks-beyond-16-MiB", Iccp("ICC Profile", 0, Deflated(Bytes((16u << 20) + 1, 0))), false},
      {"size-disagrees-with-header", Iccp("ICC Profile", 0, Deflated(Short)), false},
      {"not-a-profile", Iccp("ICC Profile", 0, Deflated(Bytes(3000, 1))), false},
  };
  PngPlan S = Plan(5, 3, 8, 2, Pattern(5, 3, 8, 3));
  TPixelGraphic Plain;
  // The same image without iCCP, whose gamma and pixel bytes every row must match.
  Load(Plain, MakePng(S));
  for (const auto& R : Rows) {
    S.Chunks = {{"iCCP", R.Chunk}};
    TPixelGraphic G;
    ASSERT_EQ(Outcome(MakePng(S), pgwaRaise, &G), "loaded") << R.Fault;
    EXPECT_EQ(G.GetMetadata().IccProfile, R.Kept ? P : Bytes{}) << R.Fault;
    EXPECT_EQ(G.GetGamma(), Plain.GetGamma()) << R.Fault;
    // Compares the raw pixel memory, ImageSize() bytes, against the plain load.
    EXPECT_TRUE(std::equal(G.GetBits(), G.GetBits() + G.ImageSize(), Plain.GetBits())) << R.Fault;
  }
}

// eXIf is taken as stored, up to 64 KiB; only the first counts. The reader does not judge
// the block: writers adjust it or leave it out.
TEST(PngReader, ExifKeptAsStored) {
  // A 14-byte little-endian TIFF block, stored unchanged.
  const Bytes Tiff{'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const struct {
    const char* Fault;
    std::vector<std::pair<std::string, Bytes>> Chunks;
    Bytes Exif;
  } Rows[] = {
      {"one", {{"eXIf", Tiff}}, Tiff},
      {"first-of-two", {{"eXIf", Tiff}, {"eXIf", Bytes{'M', 'M', 0, 42}}}, Tiff},
      {"not-tiff-data", {{"eXIf", Bytes{1, 2, 3}}}, Bytes{1, 2, 3}},
      {"over-64-KiB", {{"eXIf", Bytes((64u << 10) + 1, 'I')}}, {}},
  };
  for (const auto& R : Rows) {
    PngPlan S = Plan(3, 2, 8, 0, Pattern(3, 2, 8, 1));
    S.Chunks = R.Chunks;
    TPixelGraphic G;
    ASSERT_EQ(Outcome(MakePng(S), pgwaRaise, &G), "loaded") << R.Fault;
    EXPECT_EQ(G.GetMetadata().Exif, R.Exif) << R.Fault;
    // The kept block does not set Orientation; it stays 1 in every row.
    EXPECT_EQ(G.GetMetadata().Orientation, 1) << R.Fault;
  }
}

// The profile is written when kept and when it fits the file's colour type; a grey file
// cannot carry a colour profile, nor a colour file a grey one, and one libpng refuses is
// left out without a warning. Without kept metadata the file is the one written before
// metadata existed.
TEST(PngWriter, ProfileWhenKeptAndFitting) {
  // Restores KeepMetadata, which the loop changes.
  kvtest::TSettingsGuard Settings;
  const struct {
    const char* Name;
    int Num;
    TPaletteIdent Ident;
    const char* Space;
    bool TooManyTags;  // a header libpng refuses
    bool Written;
  } Rows[] = {
      {"colour-profile-on-rgb", 3, pTrueColor, "RGB ", false, true},
      {"colour-profile-on-palette", 2, pUnknown, "RGB ", false, true},
      {"grey-profile-on-grey", 2, pGray256, "GRAY", false, true},
      {"colour-profile-on-grey", 2, pGray256, "RGB ", false, false},
      {"grey-profile-on-rgb", 3, pTrueColor, "GRAY", false, false},
      {"profile-libpng-refuses", 3, pTrueColor, "RGB ", true, false},
  };
  for (const auto& R : Rows) {
    TPixelGraphic G;
    // pgwaRaise makes any warning while saving throw, so a refused profile would fail the save
    // instead of being left out silently.
    G.SetReadWarningAction(pgwaRaise);
    Fill(G, 7, 5, R.Num, R.Ident);
    TMemoryStream Plain;
    G.SaveToStreamExt(Plain, "png");
    TPGMetadata Meta;
    Meta.IccProfile = FakeProfile(2000, R.Space);
    // Changes byte 131, the last of the header FakeProfile left zero, into the header libpng
    // refuses.
    if (R.TooManyTags) Meta.IccProfile[131] = 200;
    G.SetMetadata(Meta);
    KeepMetadata = false;
    TMemoryStream Off;
    G.SaveToStreamExt(Off, "png");
    // With KeepMetadata off the file must equal, byte for byte, the one saved before metadata was
    // set.
    EXPECT_EQ(Off.Data(), Plain.Data()) << R.Name;
    KeepMetadata = true;
    TMemoryStream On;
    G.SaveToStreamExt(On, "png");
    std::vector<std::string> Types;
    for (const auto& [T, D] : Chunks(On.Data())) {
      Types.push_back(T);
      if (T == "iCCP") {
        // The profile is written under the name "ICC Profile" with its terminator, 12 bytes.
        EXPECT_EQ(std::string(D.begin(), D.begin() + 12), std::string("ICC Profile\0", 12)) << R.Name;
      }
    }
    EXPECT_EQ(std::count(Types.begin(), Types.end(), "iCCP"), R.Written ? 1 : 0) << R.Name;
    // Writing a profile must not add cHRM or sRGB.
    EXPECT_EQ(std::count(Types.begin(), Types.end(), "cHRM") + std::count(Types.begin(), Types.end(), "sRGB"), 0) << R.Name;
    On.SetPosition(0);
    TPixelGraphic Back;
    Back.LoadFromStream(On);
    EXPECT_EQ(Back.GetMetadata().IccProfile, R.Written ? Meta.IccProfile : Bytes{}) << R.Name;
  }
}
