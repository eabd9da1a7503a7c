/*
 * Tests the EXIF reader and rewriter on TIFF-structured blocks built byte by byte in either byte
 * order. Writer and MakeExif lay out the header, IFD0, an optional EXIF sub-directory and an
 * optional thumbnail IFD1, working out each offset with IfdSize. The same builder makes both the
 * inputs and the exact blocks that ExifForResult should return. Further tests check that
 * JpegExifOrientation finds the APP1 block in a JPEG head without moving the stream. The last test
 * checks that a TIFF's tag 274 turns both the image info and the loaded pixels when
 * AutoOrientOnLoad is set.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "pgraphic/byte_order.h"
#include "pgraphic/formats/exif.h"
#include "pgraphic/formats/registry.h"
#include "pgraphic/settings.h"
#include "tests/settings_guard.h"

using namespace pg;

namespace {

using Bytes = std::vector<std::uint8_t>;

// One 12-byte IFD entry: tag, type, count and the 4-byte value field.
struct Entry {
  std::uint16_t Tag, Type;
  std::uint32_t Count, Value;  // Value as the entry's 4-byte field holds it (SHORTs left-aligned)
};

// TIFF field type codes used below.
constexpr std::uint16_t Short = 3, Long = 4, Ascii = 2;

// Appends to B in the byte order BE selects; the pointer is taken after resize because resizing
// may move the buffer.
struct Writer {
  bool BE;
  Bytes B;
  void U16(std::uint32_t V) {
    B.resize(B.size() + 2);
    BE ? PutBE16(&B[B.size() - 2], V) : PutLE16(&B[B.size() - 2], V);
  }
  void U32(std::uint32_t V) {
    B.resize(B.size() + 4);
    BE ? PutBE32(&B[B.size() - 4], V) : PutLE32(&B[B.size() - 4], V);
  }
  // An IFD is a 2-byte entry count, 12 bytes per entry and a 4-byte link to the next IFD, or 0 for
  // none. Two entries therefore take 2 + 24 + 4 = 30 bytes, as IfdSize gives.
  void Ifd(const std::vector<Entry>& Entries, std::uint32_t Next) {
    U16(static_cast<std::uint32_t>(Entries.size()));
    for (const Entry& E : Entries) {
      U16(E.Tag);
      U16(E.Type);
      U32(E.Count);
      // A single SHORT sits in the first two bytes of the value field followed by two zero bytes,
      // in either byte order. Any other value is written as a 32-bit number.
      if (E.Type == Short && E.Count == 1) {
        U16(E.Value);
        U16(0);
      } else {
        U32(E.Value);
      }
    }
    U32(Next);
  }
};

std::size_t IfdSize(std::size_t Entries) { return 2 + 12 * Entries + 4; }

// Header, IFD0 at 8, then the EXIF sub-directory (when given, linked from IFD0 by tag
// 34665), then a thumbnail directory IFD1 (linked from IFD0 when LinkThumbnail).
Bytes MakeExif(bool BE, std::vector<Entry> Ifd0, const std::vector<Entry>& Sub = {}, bool Thumbnail = false,
               bool LinkThumbnail = true) {
  Writer W{BE, {}};
  W.B = BE ? Bytes{'M', 'M', 0, 42} : Bytes{'I', 'I', 42, 0};
  W.U32(8);
  // The EXIF pointer entry is counted before it is added. One IFD0 entry plus the pointer puts the
  // sub-directory at 8 + 2 + 24 + 4 = 38.
  const std::size_t SubAt = 8 + IfdSize(Ifd0.size() + (Sub.empty() ? 0 : 1));
  if (!Sub.empty()) Ifd0.push_back({34665, Long, 1, static_cast<std::uint32_t>(SubAt)});
  const std::size_t ThumbAt = SubAt + (Sub.empty() ? 0 : IfdSize(Sub.size()));
  // With LinkThumbnail false, IFD1's bytes are still written but IFD0 does not link to them. This
  // is the form ExifForResult's output should take.
  W.Ifd(Ifd0, Thumbnail && LinkThumbnail ? static_cast<std::uint32_t>(ThumbAt) : 0);
  if (!Sub.empty()) W.Ifd(Sub, 0);
  if (Thumbnail) W.Ifd({{259, Short, 1, 6}, {513, Long, 1, 0}}, 0);
  return W.B;
}

Entry Orientation(std::uint32_t V) { return {274, Short, 1, V}; }

// Each orientation 1 to 8 sits between other entries, so the reader must pick tag 274 out of the
// list in both byte orders.
TEST(Exif, OrientationInBothByteOrders) {
  for (const bool BE : {false, true})
    for (int O = 1; O <= 8; ++O) {
      const Bytes E = MakeExif(BE, {{256, Long, 1, 640}, Orientation(static_cast<std::uint32_t>(O)), {296, Short, 1, 2}});
      EXPECT_EQ(ExifOrientation(E), O) << (BE ? "MM " : "II ") << O;
    }
  // Out-of-range values and a missing tag give no orientation.
  for (const bool BE : {false, true}) {
    EXPECT_EQ(ExifOrientation(MakeExif(BE, {Orientation(0)})), std::nullopt);
    EXPECT_EQ(ExifOrientation(MakeExif(BE, {Orientation(9)})), std::nullopt);
    EXPECT_EQ(ExifOrientation(MakeExif(BE, {{256, Long, 1, 640}})), std::nullopt);
  }
}

// Each block is damaged in one way; the buffers are exactly as long as the data, so
// that a read past them shows up under AddressSanitizer.
TEST(Exif, HostileBlocksGiveNothing) {
  // Good is 56 bytes: the header, a 30-byte IFD0 at 8 and an 18-byte sub-directory at 38. IFD0's
  // first entry starts at 10, so its type is at 12 and its count at 14. The pointer entry starts
  // at 22, with its value at 30. The sub-directory's only entry has its type at 42. Cutting at 36
  // splits IFD0's next link, which lies at 34 to 37.
  const Bytes Good = MakeExif(false, {Orientation(6)}, {{40962, Short, 1, 100}});
  const auto With = [](Bytes B, std::size_t At, std::vector<std::uint8_t> Patch) {
    for (std::size_t i = 0; i < Patch.size(); ++i) B[At + i] = Patch[i];
    return B;
  };
  const auto Cut = [](Bytes B, std::size_t Size) {
    B.resize(Size);
    return B;
  };
  // Offsets into Good: IFD0 at 8 with two entries (orientation, EXIF pointer at 22),
  // the sub-directory at 38.
  struct Case {
    const char* Name;
    Bytes Block;
    std::optional<int> Orientation;  // what ExifOrientation gives
    bool ResultEmpty;                // whether ExifForResult refuses the block
  };
  // Damage inside the sub-directory still gives orientation 6, because it is read from IFD0.
  // ExifForResult must still refuse the whole block in that case.
  const std::vector<Case> Cases = {
      {"empty", {}, std::nullopt, true},
      {"not-tiff-header", With(Good, 0, {'X', 'X'}), std::nullopt, true},
      {"wrong-magic", With(Good, 2, {43}), std::nullopt, true},
      {"header-only-6-bytes", Cut(Good, 6), std::nullopt, true},
      {"ifd0-offset-past-end", With(Good, 4, {0xF0, 0xFF, 0xFF, 0xFF}), std::nullopt, true},
      {"ifd0-offset-into-header", With(Good, 4, {2, 0, 0, 0}), std::nullopt, true},
      {"ifd0-offset-at-last-byte", With(Good, 4, {static_cast<std::uint8_t>(Good.size() - 1), 0, 0, 0}), std::nullopt, true},
      {"entry-count-huge", With(Good, 8, {0xFF, 0xFF}), std::nullopt, true},
      {"truncated-inside-ifd0", Cut(Good, 20), std::nullopt, true},
      {"truncated-before-next-link", Cut(Good, 36), std::nullopt, true},
      {"orientation-as-ascii", With(Good, 12, {Ascii, 0}), std::nullopt, true},
      {"orientation-count-huge", With(Good, 14, {0xFF, 0xFF, 0xFF, 0xFF}), std::nullopt, true},
      {"exif-pointer-past-end", With(Good, 30, {0xFF, 0xFF, 0xFF, 0x7F}), 6, true},
      {"exif-pointer-loops-to-ifd0", With(Good, 30, {8, 0, 0, 0}), 6, true},
      {"exif-pointer-into-ifd0", With(Good, 30, {20, 0, 0, 0}), 6, true},
      {"exif-count-huge", With(Good, 38, {0xFF, 0xFF}), 6, true},
      {"exif-dimension-as-ascii", With(Good, 42, {Ascii, 0}), 6, true},
      {"exif-sub-ifd-truncated", Cut(Good, Good.size() - 2), 6, true},
  };
  for (const Case& C : Cases) {
    EXPECT_EQ(ExifOrientation(C.Block), C.Orientation) << C.Name;
    // 10 x 20 is just a new size to write into the block.
    EXPECT_EQ(ExifForResult(C.Block, 10, 20).empty(), C.ResultEmpty) << C.Name;
  }
  // The undamaged block is accepted, so every refusal above comes from its damage.
  EXPECT_FALSE(ExifForResult(Good, 10, 20).empty());
}

// The rewritten block must hold orientation 1, the new pixel size in tags 40962 and 40963, and
// IFD1 unlinked but left in place. 70000 does not fit a SHORT (at most 65535), so that tag becomes
// a LONG. With a count of 1, both types fit the 4-byte value field, so no offset moves.
TEST(Exif, ResultBlockIsUprightWithNewSizeAndNoThumbnail) {
  struct Case {
    const char* Name;
    std::uint16_t DimType;
    int Width, Height;
    std::uint16_t XType, YType;  // expected: a SHORT too small for the new size becomes a LONG
  };
  const Case Cases[] = {
      {"short-dimensions", Short, 1200, 900, Short, Short},
      {"long-dimensions", Long, 1200, 900, Long, Long},
      {"short-dimension-too-small-for-size", Short, 70000, 900, Long, Short},
  };
  for (const bool BE : {false, true})
    for (const Case& C : Cases) {
      const Bytes In = MakeExif(BE, {{271, Ascii, 4, 0x00414141}, Orientation(8)},
                                {{36867, Ascii, 4, 0x00323032}, {40962, C.DimType, 1, 4000}, {40963, C.DimType, 1, 3000}}, true);
      const Bytes Expected = MakeExif(BE, {{271, Ascii, 4, 0x00414141}, Orientation(1)},
                                      {{36867, Ascii, 4, 0x00323032},
                                       {40962, C.XType, 1, static_cast<std::uint32_t>(C.Width)},
                                       {40963, C.YType, 1, static_cast<std::uint32_t>(C.Height)}},
                                      true, false);
      EXPECT_EQ(ExifForResult(In, C.Width, C.Height), Expected) << C.Name << (BE ? " MM" : " II");
    }
  // Without orientation and EXIF directory only the thumbnail link changes.
  EXPECT_EQ(ExifForResult(MakeExif(true, {{256, Long, 1, 5}}, {}, true), 1, 1), MakeExif(true, {{256, Long, 1, 5}}, {}, true, false));
}

TEST(Exif, ThumbnailLinkLoopingToItselfIsDroppedNotFollowed) {
  Bytes E = MakeExif(false, {Orientation(3)});
  // With one IFD0 entry, IFD0's next link sits at 8 + 2 + 12 = 22; pointing it at 8 makes IFD0 its
  // own successor. The expected result has that link cleared to 0.
  PutLE32(&E[8 + 2 + 12], 8);  // IFD0's next link points back at IFD0
  EXPECT_EQ(ExifOrientation(E), 3);
  EXPECT_EQ(ExifForResult(E, 5, 5), MakeExif(false, {Orientation(1)}));
}

// ---- orientation from the first bytes of a JPEG file

Bytes Segment(std::uint8_t Marker, const Bytes& Body) {
  // A JPEG segment length counts its own two bytes, so a 3-byte body is stored as 5.
  Bytes S = {0xFF, Marker, 0, 0};
  PutBE16(&S[2], static_cast<std::uint32_t>(Body.size() + 2));
  S.insert(S.end(), Body.begin(), Body.end());
  return S;
}

Bytes ExifApp1(const Bytes& Exif) {
  // The Exif identifier with its two zero bytes comes before the TIFF block in the APP1 segment
  // (0xE1).
  Bytes Body = {'E', 'x', 'i', 'f', 0, 0};
  Body.insert(Body.end(), Exif.begin(), Exif.end());
  return Segment(0xE1, Body);
}

Bytes Concat(std::initializer_list<Bytes> Parts) {
  Bytes R;
  for (const Bytes& P : Parts) R.insert(R.end(), P.begin(), P.end());
  return R;
}

TEST(Exif, JpegHeadOrientation) {
  const Bytes Soi = {0xFF, 0xD8}, Sos = Segment(0xDA, {1, 2, 3}), App0 = Segment(0xE0, {'J', 'F', 'I', 'F', 0});
  const Bytes Exif6 = ExifApp1(MakeExif(true, {Orientation(6)}));
  Bytes LengthPastEnd = Concat({Soi, App0, Exif6});
  // The APP1 length field sits two bytes after the APP1 segment's start, which follows SOI and
  // APP0.
  PutBE16(&LengthPastEnd[Soi.size() + App0.size() + 2], 0xFFF0);  // the APP1 claims more than there is
  struct Case {
    const char* Name;
    Bytes Data;
    std::optional<int> Expect;
  };
  // A scan start marker ends the search, and a missing SOI or a stray non-marker byte gives
  // nothing. An APP1 without the Exif identifier is skipped. In the last case the EXIF segment
  // starts 2 + 2 x 65534 = 131070 bytes in and must not be found.
  const std::vector<Case> Cases = {
      {"app1-after-app0", Concat({Soi, App0, Exif6, Sos}), 6},
      {"fill-bytes-before-marker", Concat({Soi, {0xFF, 0xFF}, Exif6, Sos}), 6},
      {"xmp-app1-first", Concat({Soi, Segment(0xE1, {'h', 't', 't', 'p', 0}), Exif6}), 6},
      {"exif-after-scan-start", Concat({Soi, Sos, Exif6}), std::nullopt},
      {"no-soi", Concat({App0, Exif6}), std::nullopt},
      {"length-below-two", Concat({Soi, {0xFF, 0xE0, 0, 1}, Exif6}), std::nullopt},
      {"app1-length-past-end", LengthPastEnd, 6},  // what is there still parses, bounded
      {"app1-cut-in-header", Concat({Soi, Bytes(Exif6.begin(), Exif6.begin() + 9)}), std::nullopt},
      {"garbage-between-segments", Concat({Soi, App0, {0x12}, Exif6}), std::nullopt},
      {"beyond-64-kib", Concat({Soi, Segment(0xE2, Bytes(65530, 0)), Segment(0xE2, Bytes(65530, 0)), Exif6}), std::nullopt},
  };
  for (const Case& C : Cases) {
    TMemoryStream S(C.Data);
    S.SetPosition(0);
    EXPECT_EQ(JpegExifOrientation(S), C.Expect) << C.Name;
    // Every case, found or not, must leave the stream where it started, so a load can follow.
    EXPECT_EQ(S.GetPosition(), 0) << C.Name;
  }
}

// ---- the load path: a TIFF whose tag 274 says how to turn it

// A 3 x 2 8-bit grey TIFF, pixel values 10 * (row + 1) + column, with tag 274.
Bytes GreyTiff(std::uint16_t Orient) {
  // The pixel data follows the nine-entry IFD directly, at 8 + IfdSize(9) = 122, which entry 273
  // points to.
  Writer W{false, {'I', 'I', 42, 0}};
  W.U32(8);
  const std::vector<Entry> Entries = {{256, Short, 1, 3}, {257, Short, 1, 2}, {258, Short, 1, 8}, {259, Short, 1, 1},
                                      {262, Short, 1, 1}, {273, Long, 1, static_cast<std::uint32_t>(8 + IfdSize(9))},
                                      {274, Short, 1, Orient}, {277, Short, 1, 1}, {278, Short, 1, 2}};
  W.Ifd(Entries, 0);
  for (const std::uint8_t V : {10, 11, 12, 20, 21, 22}) W.B.push_back(V);
  return W.B;
}

// Stored rows are 10 11 12 and 20 21 22. Turning for orientation 6 makes a 2 x 3 picture whose top
// row is 20 10. Orientation 9 is out of range and leaves the pixels as stored. With
// AutoOrientOnLoad off, nothing is turned and the info keeps 3 x 2.
TEST(Exif, TiffTagTurnsTheLoadAndTheInfo) {
  kvtest::TSettingsGuard Keep;
  struct Case {
    std::uint16_t Orientation;
    int Width, Height;
    std::vector<int> Rows;  // upright pixels, top row first
  };
  const Case Cases[] = {
      {1, 3, 2, {10, 11, 12, 20, 21, 22}},
      {3, 3, 2, {22, 21, 20, 12, 11, 10}},
      {6, 2, 3, {20, 10, 21, 11, 22, 12}},
      {8, 2, 3, {12, 22, 11, 21, 10, 20}},
      {9, 3, 2, {10, 11, 12, 20, 21, 22}},  // out of range: as stored
  };
  for (const bool Auto : {true, false})
    for (const Case& C : Cases) {
      AutoOrientOnLoad = Auto;
      const bool Turned = Auto && C.Orientation != 9;
      TMemoryStream S(GreyTiff(C.Orientation));
      TPGImageInfo I;
      ASSERT_TRUE(GetStreamImageInfo(S, "", 0, I));
      EXPECT_EQ(I.Width, Turned ? C.Width : 3) << C.Orientation;
      EXPECT_EQ(I.Height, Turned ? C.Height : 2) << C.Orientation;
      TPixelGraphic G;
      G.LoadFromStream(S);
      ASSERT_EQ(G.GetWidth(), Turned ? C.Width : 3) << C.Orientation;
      std::vector<int> Got;
      for (int y = 0; y < G.GetHeight(); ++y)
        for (int x = 0; x < G.GetWidth(); ++x) Got.push_back(G.GetPixel(x, y));
      EXPECT_EQ(Got, Turned ? C.Rows : (std::vector<int>{10, 11, 12, 20, 21, 22})) << C.Orientation << " auto " << Auto;
      // The stored value is kept only when the picture is left unturned and the value is valid; a
      // turned load and the invalid 9 both report 1.
      EXPECT_EQ(G.GetMetadata().Orientation, Turned || C.Orientation == 9 ? 1 : C.Orientation) << C.Orientation;
      EXPECT_EQ(G.PaletteIdent(), pGray256);
    }
}

}  // namespace
