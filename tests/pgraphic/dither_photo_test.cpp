// Conversions of a photo-like picture into every palette kind, pinned by checksums of
// the resulting pixels. The sums were taken from the straightforward search and
// diffusion code, so any speed-up of the pixel writer has to give the same images.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "pgraphic/optimized_palette.h"
#include "pgraphic/pixel_graphic.h"
#include "tests/pgraphic/photo_like.h"

using namespace pg;
using pg::test::MakePhotoLike;

namespace {

// Hashes only the bytes that hold pixels, row by row, by xor then multiply per byte (the FNV-1a
// form), so two images with equal pixels give equal sums whatever their row padding holds.
std::uint64_t PixelChecksum(const TPixelGraphic& G) {
  std::uint64_t h = 14695981039346656037ull;
  // Bytes per row rounded up to whole bytes: a 331-wide row takes (331 * 4 + 7) / 8 = 166 bytes at
  // 4 bits and (331 + 7) / 8 = 42 at 1 bit.
  const int Used = (G.GetWidth() * G.GetBitCount() + 7) / 8;  // the padding is no pixel
  for (int y = 0; y < G.GetHeight(); ++y) {
    const std::uint8_t* Row = G.GetScanLine(y);
    for (int i = 0; i < Used; ++i) h = (h ^ Row[i]) * 1099511628211ull;
  }
  return h;
}

// One conversion target: Num is the format number given to SetFormat, Cache and Weighting are the
// colour cache and RGB weighting settings, and Dithered and Plain are the sums expected with
// dithering on and off.
struct TPhotoCase {
  const char* Name;
  int Num;
  TPaletteIdent Ident;  // pUnknown: an optimized palette of OptimizedSize entries
  int OptimizedSize;
  bool Cache, Weighting;
  std::uint64_t Dithered, Plain;
};

}  // namespace

// Each case is converted twice from the same photo, once dithered and once plain, into a fresh
// image, so no setting or palette carries over between runs.
TEST(Dither, PhotoConversionsKeepTheirPixels) {
  static const TPhotoCase Cases[] = {
      {"black and white", 0, pBlackWhite, 0, true, true, 0x859b24276669db16u, 0xdc750c0824c82400u},
      {"optimized 2", 0, pUnknown, 2, true, true, 0xf6702acfb1d0eb09u, 0x40fa0d3f8ab7f162u},
      {"system grey 4", 1, pSysGray4, 0, true, true, 0xc47c26c5809b18afu, 0x88fbd8d1be5ee9a0u},
      {"system 16", 1, pSys16, 0, true, true, 0xdebe64a0f382c07bu, 0x833eecdc006be22fu},
      {"grey 4 unweighted", 1, pGray4, 0, true, false, 0x442846673f5ca827u, 0x1bbc9fd6b9b709efu},
      {"grey 16", 1, pGray16, 0, true, true, 0x4bbfe480a43d844cu, 0x46f5e1d9f53be52eu},
      {"optimized 16", 1, pUnknown, 16, true, true, 0x6e545f5312272c69u, 0x00bcfd84e02db859u},
      {"grey 236", 2, pGray236, 0, true, true, 0x621c191a43ef5d0eu, 0xf19db8862ba86af1u},
      {"grey 256", 2, pGray256, 0, true, true, 0x4cc7095ec8b7bd8au, 0xae210cfc326871edu},
      {"grey 256 unweighted", 2, pGray256, 0, true, false, 0x73233916d0c3f87du, 0xde188e39aaba55acu},
      {"special 125", 2, pSpecial125, 0, true, true, 0xe3d97158a547e515u, 0x049c11116932a7f7u},
      {"special 216", 2, pSpecial216, 0, true, true, 0x3a56bda28b80e9eau, 0x44c0c4a68e14679fu},
      {"special 252", 2, pSpecial252, 0, true, true, 0xa040390e41fead87u, 0x1c6c2210086e21cau},
      {"optimized 256 with system colours", 2, pUnknown, 256, true, true, 0x34fe54a010fb7b89u, 0x433a407a7f0f82f5u},
      {"optimized 256, no colour cache", 2, pUnknown, 256, false, true, 0xc103b652962e684cu, 0xf034738293a120b9u},
      {"optimized 64", 2, pUnknown, 64, true, true, 0xf5350dffee4f79bdu, 0x779100b30c08722eu},
  };
  TPixelGraphic Photo;
  // Fixed size and seed: changing either changes the pixels and so every pinned sum.
  MakePhotoLike(Photo, 331, 217, 12345);
  for (const TPhotoCase& C : Cases)
    for (const bool Dither : {true, false}) {
      TPixelGraphic G;
      G.SetFormat(Photo.GetWidth(), Photo.GetHeight(), C.Num);
      // Optimized palettes are built from the photo itself; the fourth argument is true only above
      // 16 entries, as for the case named with system colours.
      if (C.Ident == pUnknown) CreateOptimizedPalette(G, Photo, C.OptimizedSize, C.OptimizedSize > 16);
      else G.SetPaletteIdent(C.Ident);
      G.SetColorCache(C.Cache);
      G.SetRGBWeighting(C.Weighting);
      G.SetDither(Dither);
      G.StretchFrom(Photo);
      const std::uint64_t Expected = Dither ? C.Dithered : C.Plain;
      // The message also prints the computed sum in hex, so the differing value can be read off
      // the failure output.
      EXPECT_EQ(PixelChecksum(G), Expected) << C.Name << (Dither ? ", dithered" : ", plain") << std::hex
                                            << " 0x" << PixelChecksum(G);
    }
}
