// AVIF and HEIC: registration, metadata through a save and load, turning as the file
// says exactly once, and bad files ending in the format's exception.

#include <gtest/gtest.h>
#include <libheif/heif.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "pgraphic/exceptions.h"
#include "pgraphic/formats/exif.h"
#include "pgraphic/formats/heif.h"
#include "pgraphic/formats/registry.h"
#include "pgraphic/settings.h"
#include "tests/settings_guard.h"

using namespace pg;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A 24 x 16 picture, red with a blue 4 x 4 block at its top left corner.
void Mark(TPixelGraphic& G) {
  G.SetFormat(24, 16, 3);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 24; ++x) G.SetPixel(x, y, x < 4 && y < 4 ? RGBColor(0, 0, 255) : RGBColor(255, 0, 0));
}

bool Blue(TRGB C) { return BlueOf(C) > 160 && RedOf(C) < 100; }

// Little-endian TIFF structure with one directory holding Orientation.
Bytes ExifWithOrientation(int O) {
  return {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, static_cast<std::uint8_t>(O), 0, 0, 0, 0, 0, 0, 0};
}

Bytes RgbProfile() {
  Bytes P(132, 0);
  P[3] = 132;
  std::memcpy(P.data() + 16, "RGB ", 4);
  std::memcpy(P.data() + 36, "acsp", 4);
  return P;
}

Bytes Saved(TPixelGraphic& G, const char* Extension) {
  TMemoryStream S;
  G.SaveToStreamExt(S, Extension);
  return S.Data();
}

void Load(TPixelGraphic& G, const Bytes& Data, const char* Extension) {
  TMemoryStream S(Data);
  G.LoadFromStreamExt(S, Extension);
}

// A phone-style file: pixels stored lying on their side, an irot box turning them
// upright, and EXIF Orientation 6 describing the same turn once more.
Bytes TurnedByIrotAndExif() {
  heif_context* Ctx = heif_context_alloc();
  heif_image* Img = nullptr;
  heif_image_create(16, 24, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &Img);
  heif_image_add_plane(Img, heif_channel_interleaved, 16, 24, 8);
  int Stride = 0;
  std::uint8_t* P = heif_image_get_plane(Img, heif_channel_interleaved, &Stride);
  // Stored so that a 90 degree clockwise turn brings the blue block from the bottom left
  // to the top left.
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 16; ++x) {
      std::uint8_t* Px = P + y * Stride + 3 * x;
      const bool Mark = x < 4 && y >= 20;
      Px[0] = Mark ? 0 : 255, Px[1] = 0, Px[2] = Mark ? 255 : 0;
    }
  heif_encoder* Enc = nullptr;
  heif_context_get_encoder_for_format(Ctx, heif_compression_AV1, &Enc);
  heif_encoder_set_lossy_quality(Enc, 90);
  heif_encoding_options* Opt = heif_encoding_options_alloc();
  Opt->image_orientation = heif_orientation_rotate_90_cw;
  heif_image_handle* H = nullptr;
  heif_context_encode_image(Ctx, Img, Enc, Opt, &H);
  const Bytes Exif = ExifWithOrientation(6);
  heif_context_add_exif_metadata(Ctx, H, Exif.data(), static_cast<int>(Exif.size()));
  Bytes Out;
  heif_writer W{1, [](heif_context*, const void* D, std::size_t N, void* U) {
                  auto* O = static_cast<Bytes*>(U);
                  O->insert(O->end(), static_cast<const std::uint8_t*>(D), static_cast<const std::uint8_t*>(D) + N);
                  return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
                }};
  heif_context_write(Ctx, &W, &Out);
  heif_image_handle_release(H);
  heif_encoding_options_free(Opt);
  heif_encoder_release(Enc);
  heif_image_release(Img);
  heif_context_free(Ctx);
  return Out;
}

}  // namespace

TEST(Heif, RegisteredForReadingAndTrueColourWriting) {
  for (const char* Ext : {"avif", "heic", "heif"}) {
    TFileFormatWriter* W = FindWriter(Ext);
    if (std::string(Ext) == "avif" ? CanWriteAVIF() : CanWriteHEIC()) {
      ASSERT_NE(W, nullptr) << Ext;
      EXPECT_EQ(W->CanWriteResolutions, 1u << crTrueColor) << Ext;
    } else {
      EXPECT_EQ(W, nullptr) << Ext;
    }
  }
  ASSERT_TRUE(CanWriteAVIF());
  TPixelGraphic G;
  Mark(G);
  for (const char* Ext : {"avif", "heic"}) {
    if (!FindWriter(Ext)) continue;
    const Bytes Data = Saved(G, Ext);
    TMemoryStream S(Data);
    TPGImageInfo Info;
    ASSERT_TRUE(GetStreamImageInfo(S, "", 0, Info)) << Ext;  // found by its brand
    EXPECT_EQ(Info.FormatName, std::string(Ext) == "avif" ? AVIFFormatName : HEICFormatName);
    EXPECT_EQ(Info.Width, 24);
    EXPECT_EQ(Info.Height, 16);
  }
}

// A grey picture is saved in true colour (the writer takes nothing else) and comes
// back as 256 grey levels.
TEST(Heif, GreyPictureComesBackGrey) {
  TPixelGraphic G;
  G.SetFormat(16, 8, 2);
  G.SetPaletteIdent(pGray256);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) G.SetPixel(x, y, x * 16);
  G.SetSaveColorResWarningAction(pgwaIgnore);
  TPixelGraphic Back;
  Load(Back, Saved(G, "avif"), "avif");
  EXPECT_EQ(Back.GetBitCountNum(), 2);
  EXPECT_EQ(G.GetBitCountNum(), 2);  // the saved image keeps its depth
}

TEST(Heif, MetadataTravelsWhenKept) {
  const kvtest::TSettingsGuard Keep;
  TPixelGraphic G;
  Mark(G);
  TPGMetadata Meta;
  Meta.Exif = ExifWithOrientation(1);
  Meta.IccProfile = RgbProfile();
  G.SetMetadata(Meta);
  for (const bool KeepIt : {true, false}) {
    KeepMetadata = KeepIt;
    TPixelGraphic Back;
    Load(Back, Saved(G, "avif"), "avif");
    EXPECT_EQ(Back.GetMetadata().IccProfile, KeepIt ? Meta.IccProfile : Bytes{});
    EXPECT_EQ(ExifOrientation(Back.GetMetadata().Exif), KeepIt ? std::optional<int>(1) : std::nullopt);
  }
}

// The irot box turns the picture; the EXIF Orientation beside it must not turn it a
// second time, whether or not loads turn photos upright.
TEST(Heif, TurnedOnceByTheFileTransformsNotByExif) {
  const kvtest::TSettingsGuard Keep;
  const Bytes File = TurnedByIrotAndExif();
  for (const bool Auto : {true, false}) {
    AutoOrientOnLoad = Auto;
    TPixelGraphic G;
    Load(G, File, "avif");
    ASSERT_EQ(G.GetWidth(), 24);
    ASSERT_EQ(G.GetHeight(), 16);
    EXPECT_TRUE(Blue(G.GetPixelColor(1, 1)));
    EXPECT_FALSE(Blue(G.GetPixelColor(22, 1)));
    EXPECT_FALSE(Blue(G.GetPixelColor(1, 14)));
    EXPECT_EQ(G.GetMetadata().Orientation, 1);
    TMemoryStream S(File);
    TPGImageInfo Info;
    ASSERT_TRUE(GetStreamImageInfo(S, "avif", 0, Info));
    EXPECT_EQ(Info.Width, 24);
  }
}

// Cut short anywhere, or with bytes overwritten, or claiming a huge picture: the
// format's own exception, never another failure.
TEST(Heif, BadFilesRaiseTheFormatsException) {
  TPixelGraphic G;
  Mark(G);
  const Bytes Good = Saved(G, "avif");
  std::vector<Bytes> Bad;
  for (std::size_t Cut : {std::size_t{12}, std::size_t{40}, Good.size() / 2, Good.size() - 1}) Bad.emplace_back(Good.begin(), Good.begin() + Cut);
  for (std::size_t At = 16; At < Good.size(); At += 29) {
    Bytes B = Good;
    B[At] ^= 0xFF;
    Bad.push_back(B);
  }
  Bytes Huge = Good;
  const auto Ispe = std::search(Huge.begin(), Huge.end(), std::begin("ispe"), std::end("ispe") - 1);
  ASSERT_NE(Ispe, Huge.end());
  for (int i = 0; i < 8; ++i) Ispe[8 + i] = i % 4 == 2 ? 0x75 : i % 4 == 3 ? 0x30 : 0;  // 30000 x 30000 in a few hundred bytes
  Bad.push_back(Huge);
  int Raised = 0;
  for (const Bytes& B : Bad) {
    TPixelGraphic Back;
    try {
      Load(Back, B, "avif");
    } catch (const EPGHEIFFileFormatReaderWriter& E) {
      EXPECT_EQ(std::string(E.what()).rfind("HEIF: ", 0), 0u);
      ++Raised;
    }
  }
  EXPECT_GE(Raised, 5);  // overwritten coded bytes may still decode
  TPixelGraphic Back;
  try {
    Load(Back, Huge, "avif");
    ADD_FAILURE() << "huge picture loaded";
  } catch (const EPGHEIFFileFormatReaderWriter& E) {
    EXPECT_STREQ(E.what(), "HEIF: Unexpected end of file");
  }
}
