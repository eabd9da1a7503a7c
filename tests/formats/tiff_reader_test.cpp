/*
 * Tests the TIFF reader on files built in memory: a TiffPlan lists directory fields and strip
 * bytes, MakeTiff lays out header, strips, out-of-line values and directory, and Plan, With,
 * Without, Also and DirectoryFirst produce the variants. Outcome loads the bytes from a memory
 * stream and reduces the result to "loaded", the bare TIFF exception text, or "other: " plus
 * another library exception's text, so each case compares a single string. The tests then check
 * decoded pixels, palettes, the image-info texts, exact error messages, the warning policy,
 * signature matching, truncated and bit-flipped files, and progress callbacks.
 */
#include <gtest/gtest.h>

#include <optional>

#include "pgraphic/byte_order.h"
#include "pgraphic/exceptions.h"
#include "pgraphic/formats/registry.h"
#include "pgraphic/formats/tiff_common.h"
#include "pgraphic/formats/tiff_reader.h"

using namespace pg;

namespace {

using Bytes = std::vector<std::uint8_t>;

// ---- a small TIFF builder: every field can be given any type, count or value field

struct Field {
  // Tag and Type are written as given, and Type alone sets each value's width through TypeSize; a
  // Type of 0 passed to With removes the tag instead of adding it.
  std::uint16_t Tag, Type;
  // MakeTiff decides inline versus out-of-line storage from Values.size() times the type width, so
  // a declared Count never moves the values.
  std::vector<std::uint32_t> Values;           // written where the count says they go
  // When set, this goes into the entry's count field instead of Values.size(), so a field can
  // claim far more values than are written, e.g. 0xFFFFFFFF strip offsets.
  std::optional<std::uint32_t> Count = {};      // declared count, when it differs from the values
  // Written over the value field after the values, so it wins over both inline values and the
  // offset of an out-of-line block.
  std::optional<std::uint32_t> ValueField = {}; // the 4-byte field as stored (an offset, say)
};

// Everything MakeTiff needs for one file; the field order here is the entry order in the
// directory.
struct TiffPlan {
  // Selects the "MM" mark and big-endian writes for every number in the file.
  bool BigEndian = false;
  // A field counts as automatic only when it has no values, no Count and no ValueField; one strip
  // yields one offset and one byte count.
  std::vector<Field> Fields;  // StripOffsets / StripByteCounts without values get the strips'
  std::vector<Bytes> Strips;
  // Puts the directory right after the header, so the strips end the file and any truncation cuts
  // strip data.
  bool DirectoryFirst = false;
  // The copy is appended at the end of the file, and its own link is zero.
  bool SecondDirectory = false;  // the next-directory link points at a copy of the first
};

// Grows the buffer when a write would pass its end; Size 1 stores the low byte, 2 stores 16 bits,
// and any other size stores 32 bits.
void Put(Bytes& F, std::size_t At, std::uint32_t V, int Size, bool BE) {
  if (F.size() < At + static_cast<std::size_t>(Size)) F.resize(At + static_cast<std::size_t>(Size));
  if (Size == 1) F[At] = static_cast<std::uint8_t>(V);
  else if (Size == 2) BE ? PutBE16(&F[At], V) : PutLE16(&F[At], V);
  else BE ? PutBE32(&F[At], V) : PutLE32(&F[At], V);
}

// Every type other than BYTE and SHORT is laid out as 4 bytes wide.
int TypeSize(std::uint16_t Type) { return Type == tiff::ftByte ? 1 : Type == tiff::ftShort ? 2 : 4; }

// Layout: header, then strips, long values and directory; with DirectoryFirst the
// directory and long values come first, so that the strips end the file.
Bytes MakeTiff(const TiffPlan& P) {
  // The fields are copied because automatic strip fields get their values filled in below.
  const bool BE = P.BigEndian;
  std::vector<Field> Fields = P.Fields;
  std::vector<bool> Inline(Fields.size()), AutoOffsets(Fields.size()), AutoCounts(Fields.size());
  for (std::size_t i = 0; i < Fields.size(); ++i) {
    Field& Fd = Fields[i];
    // A field with an explicit Count or ValueField is never automatic, even when its Values are
    // empty.
    const bool Auto = Fd.Values.empty() && !Fd.Count && !Fd.ValueField;
    AutoOffsets[i] = Auto && Fd.Tag == tiff::StripOffsets;
    AutoCounts[i] = Auto && Fd.Tag == tiff::StripByteCounts;
    // Placeholders give automatic fields their final size before layout; two LONG strip offsets
    // take 8 bytes and so go out of line.
    if (AutoOffsets[i] || AutoCounts[i]) Fd.Values.assign(P.Strips.size(), 0);
    // Values that fit the 4-byte value field stay in the entry: two SHORTs (4 bytes) are inline,
    // three SHORTs (6 bytes) are not.
    Inline[i] = Fd.Values.size() * static_cast<std::size_t>(TypeSize(Fd.Type)) <= 4;
  }
  // Two bytes for the entry count, one entry per field, and four bytes for the next-directory
  // link.
  const std::size_t DirSize = 2 + tiff::EntrySize * Fields.size() + 4;
  // At is the running end of the file; Dir stays 8, right after the header, unless the directory
  // is placed last.
  std::size_t At = 8, Dir = 8;
  std::vector<std::size_t> ValuesAt(Fields.size()), StripAt;
  const auto PlaceValues = [&] {
    for (std::size_t i = 0; i < Fields.size(); ++i)
      if (!Inline[i]) {
        // Each out-of-line block starts at an even offset; a padding byte stays zero.
        At += At % 2;
        ValuesAt[i] = At;
        At += Fields[i].Values.size() * static_cast<std::size_t>(TypeSize(Fields[i].Type));
      }
  };
  // Strips are placed back to back with no padding, so a strip may start at an odd offset.
  const auto PlaceStrips = [&] {
    for (const Bytes& S : P.Strips) {
      StripAt.push_back(At);
      At += S.size();
    }
  };
  // Directory first: header, directory, values, strips, with the strips ending the file.
  if (P.DirectoryFirst) {
    At += DirSize;
    PlaceValues();
    PlaceStrips();
  } else {
    // Otherwise strips, then values, then the directory at the end, whose last four bytes are the
    // link to a next directory.
    PlaceStrips();
    PlaceValues();
    // The directory is word-aligned too: an end at 13 puts it at 14.
    Dir = At + At % 2;
    At = Dir + DirSize;
  }
  // Strip positions are known only now, so the automatic offsets and byte counts are filled in
  // after layout.
  for (std::size_t i = 0; i < Fields.size(); ++i)
    for (std::size_t s = 0; s < P.Strips.size(); ++s) {
      if (AutoOffsets[i]) Fields[i].Values[s] = static_cast<std::uint32_t>(StripAt[s]);
      if (AutoCounts[i]) Fields[i].Values[s] = static_cast<std::uint32_t>(P.Strips[s].size());
    }

  // Zero-filled, so padding bytes, unused parts of value fields and the next-directory link are 0
  // unless written.
  Bytes F(At, 0);
  // The byte-order mark is "II" for little-endian or "MM" for big-endian.
  F[0] = F[1] = static_cast<std::uint8_t>(BE ? 'M' : 'I');
  Put(F, 2, tiff::Magic, 2, BE);
  // The first directory's offset goes at byte 4 in the file's byte order.
  Put(F, 4, static_cast<std::uint32_t>(Dir), 4, BE);
  for (std::size_t s = 0; s < P.Strips.size(); ++s)
    std::copy(P.Strips[s].begin(), P.Strips[s].end(), F.begin() + static_cast<std::ptrdiff_t>(StripAt[s]));
  Put(F, Dir, static_cast<std::uint32_t>(Fields.size()), 2, BE);
  for (std::size_t i = 0; i < Fields.size(); ++i) {
    const Field& Fd = Fields[i];
    const int Size = TypeSize(Fd.Type);
    const std::size_t E = Dir + 2 + tiff::EntrySize * i;
    Put(F, E, Fd.Tag, 2, BE);
    Put(F, E + 2, Fd.Type, 2, BE);
    // The declared count, or the real number of values when none is given.
    Put(F, E + 4, Fd.Count.value_or(static_cast<std::uint32_t>(Fd.Values.size())), 4, BE);
    // Inline values pack from the start of the value field, so a single SHORT fills its first two
    // bytes and leaves the rest zero.
    const std::size_t Target = Inline[i] ? E + 8 : ValuesAt[i];
    for (std::size_t k = 0; k < Fd.Values.size(); ++k) Put(F, Target + k * static_cast<std::size_t>(Size), Fd.Values[k], Size, BE);
    // Out-of-line values leave their block's offset in the value field.
    if (!Inline[i]) Put(F, E + 8, static_cast<std::uint32_t>(ValuesAt[i]), 4, BE);
    if (Fd.ValueField) Put(F, E + 8, *Fd.ValueField, 4, BE);
  }
  // The copy is taken before the first link is set, so its own link stays zero and ends the chain;
  // its out-of-line offsets still point at the first directory's values.
  if (P.SecondDirectory) {
    const Bytes Copy(F.begin() + static_cast<std::ptrdiff_t>(Dir), F.begin() + static_cast<std::ptrdiff_t>(Dir + DirSize));
    Put(F, Dir + DirSize - 4, static_cast<std::uint32_t>(F.size()), 4, BE);
    F.insert(F.end(), Copy.begin(), Copy.end());
  }
  return F;
}

// An image with the usual fields; one strip per entry of Strips.
TiffPlan Plan(std::uint32_t Width, std::uint32_t Height, std::vector<std::uint32_t> Bits, std::uint32_t Photometric,
              std::vector<Bytes> Strips, std::uint32_t Compression = tiff::cNone, std::uint32_t RowsPerStrip = 0) {
  // The entries are listed in ascending tag number; With and Also append, so an edited plan can
  // hold them out of order.
  TiffPlan P;
  // SamplesPerPixel is the number of BitsPerSample entries given.
  const auto Samples = static_cast<std::uint32_t>(Bits.size());
  P.Fields = {{tiff::NewSubfileType, tiff::ftLong, {0}},
              {tiff::ImageWidth, tiff::ftLong, {Width}},
              {tiff::ImageLength, tiff::ftShort, {Height}},
              {tiff::BitsPerSample, tiff::ftShort, std::move(Bits)},
              {tiff::Compression, tiff::ftShort, {Compression}},
              {tiff::PhotometricInterpretation, tiff::ftShort, {Photometric}},
              {tiff::StripOffsets, tiff::ftLong, {}},
              {tiff::SamplesPerPixel, tiff::ftShort, {Samples}},
              {tiff::RowsPerStrip, tiff::ftLong, {RowsPerStrip ? RowsPerStrip : Height}},
              {tiff::StripByteCounts, tiff::ftLong, {}},
              {tiff::PlanarConfiguration, tiff::ftShort, {1}}};
  // StripOffsets and StripByteCounts above are left empty, so MakeTiff fills them from these
  // strips; a RowsPerStrip of 0 means one strip for the whole height.
  P.Strips = std::move(Strips);
  return P;
}

// Replaces the field of that tag (or appends it); a field without type is removed.
TiffPlan With(TiffPlan P, Field Fd) {
  // Every field of that tag is removed, including duplicates added by Also, and the new one goes
  // at the end.
  std::erase_if(P.Fields, [&](const Field& F) { return F.Tag == Fd.Tag; });
  if (Fd.Type) P.Fields.push_back(std::move(Fd));
  return P;
}

// Type 0 keeps With from re-adding the tag.
TiffPlan Without(TiffPlan P, std::uint16_t Tag) { return With(std::move(P), {Tag, 0, {}}); }

// Appends a field, keeping any earlier one of that tag.
TiffPlan Also(TiffPlan P, Field Fd) {
  // This leaves two entries of one tag; the "last of two entries counts" case relies on that.
  P.Fields.push_back(std::move(Fd));
  return P;
}

TiffPlan DirectoryFirst(TiffPlan P) {
  P.DirectoryFirst = true;
  return P;
}

// ---- loading

struct BoxHandler {
  // Installs a process-wide warning box handler for one scope; the destructor sets it back to
  // nullptr so later cases see no handler.
  explicit BoxHandler(TPGWarningBoxHandler H) { SetPGWarningBoxHandler(std::move(H)); }
  ~BoxHandler() { SetPGWarningBoxHandler(nullptr); }
};

// The warning action must be set before loading. The empty name leaves the reader to be found from
// the bytes, and a cut signature gives "other: Unknown file format". Exceptions outside the
// library's hierarchy are not caught and fail the test.
std::string Outcome(const Bytes& File, TPixelGraphic& G, TPGWarningAction Action = pgwaRaise, int Index = 0) {
  G.SetReadWarningAction(Action);
  try {
    TMemoryStream S(File);
    G.LoadFromStreamIndex(S, "", Index);
  } catch (const EPGTIFFileFormatReader& E) {
    return E.what();
  } catch (const EPixelGraphic& E) {
    return std::string("other: ") + E.what();
  }
  return "loaded";
}

// Same as above with a fresh graphic, for cases that look only at the outcome.
std::string Outcome(const Bytes& File, TPGWarningAction Action = pgwaRaise, int Index = 0) {
  TPixelGraphic G;
  return Outcome(File, G, Action, Index);
}

// Top row first; palette indices, or 0xRRGGBB for 24 bits.
std::vector<std::vector<int>> Pixels(const TPixelGraphic& G) {
  // One inner vector per row, with the raw GetPixel values, so whole images compare with a single
  // EXPECT_EQ.
  std::vector<std::vector<int>> Rows(static_cast<std::size_t>(G.GetHeight()));
  for (int y = 0; y < G.GetHeight(); ++y)
    for (int x = 0; x < G.GetWidth(); ++x) Rows[static_cast<std::size_t>(y)].push_back(G.GetPixel(x, y));
  return Rows;
}

TPGImageInfo Info(const Bytes& File) {
  TMemoryStream S(File);
  TPGImageInfo I;
  // A failed lookup is recorded but still returns the default info, so the caller's checks then
  // report which fields differ.
  EXPECT_TRUE(GetStreamImageInfo(S, "", 0, I));
  return I;
}

// Builds a TIFF colour map: all reds, then all greens, then all blues, each Entries long, with
// unused entries zero (black). Red times 257, green times 256, and blue times 256 plus 255 all
// keep the 8-bit value as the high byte while giving different low bytes: 200 gives 0xC8C8, 100
// gives 0x6400, 50 gives 0x32FF.
std::vector<std::uint32_t> ColorMap(const std::vector<TRGB>& Colors, std::size_t Entries) {
  std::vector<std::uint32_t> M(3 * Entries, 0);
  // Colours beyond Entries are dropped.
  for (std::size_t i = 0; i < std::min(Colors.size(), Entries); ++i) {
    M[i] = static_cast<std::uint32_t>(RedOf(Colors[i])) * 257;
    M[i + Entries] = static_cast<std::uint32_t>(GreenOf(Colors[i])) * 256;
    M[i + 2 * Entries] = static_cast<std::uint32_t>(BlueOf(Colors[i])) * 256 + 255;
  }
  return M;
}

constexpr std::uint32_t PB = tiff::cPackBits;

}  // namespace

// Each layout's expected rows are worked out by hand from the strip bytes below.
TEST(TiffReader, EveryLayoutDecodes) {
  // The strip 0x2F 0x10 holds the nibbles 2, 15 and 1, the last nibble being row padding; the map
  // has 16 entries of which three are set.
  const TiffPlan Pal4 = With(Plan(3, 1, {4}, 3, {{0x2F, 0x10}}),
                             {tiff::ColorMap, tiff::ftShort, ColorMap({RGBColor(1, 2, 3), 0, RGBColor(200, 100, 50)}, 16)});
  // In these cases Num is 0 for 1-bit, 1 for 4-bit, 2 for 8-bit and 3 for 24-bit images.
  struct Case { const char* Name; TiffPlan Plan; int Num; TPaletteIdent Ident; std::vector<std::vector<int>> Rows; };
  // Rows start on a byte boundary: the first case's 10-pixel rows take 2 bytes each, so 0x40 0x3F
  // is row 0 and 0xFF 0xC0 is row 1. In the CMYK case the third pixel has C 200 and K 100, giving
  // red 255-200-100 clamped to 0 and green and blue 255-100 = 155. PackBits 0x01 copies the next 2
  // bytes, 0x80 does nothing, and 0xFD repeats the next byte 4 times.
  const Case Cases[] = {
      {"bilevel WhiteIsZero: a 0 bit is white", Plan(10, 2, {1}, 0, {{0x40, 0x3F, 0xFF, 0xC0}}), 0, pBlackWhite,
       {{1, 0, 1, 1, 1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}},
      {"bilevel BlackIsZero", Plan(3, 1, {1}, 1, {{0xA0}}), 0, pBlackWhite, {{1, 0, 1}}},
      {"bilevel palette without colour map", Plan(3, 1, {1}, 3, {{0x60}}), 0, pBlackWhite, {{0, 1, 1}}},
      {"4-bit WhiteIsZero is 15 - v", Plan(3, 1, {4}, 0, {{0x0F, 0x30}}), 1, pGray16, {{15, 0, 12}}},
      {"4-bit BlackIsZero, high nibble first", Plan(3, 1, {4}, 1, {{0x0F, 0x30}}), 1, pGray16, {{0, 15, 3}}},
      {"8-bit WhiteIsZero 0, 255 gives 255, 0", Plan(2, 1, {8}, 0, {{0, 255}}), 2, pGray256, {{255, 0}}},
      {"8-bit BlackIsZero copied", Plan(2, 2, {8}, 1, {{7, 8, 9, 10}}), 2, pGray256, {{7, 8}, {9, 10}}},
      {"4-bit palette keeps its indices", Pal4, 1, pUnknown, {{2, 15, 1}}},
      {"RGB", Plan(2, 1, {8, 8, 8}, 2, {{1, 2, 3, 4, 5, 6}}), 3, pTrueColor, {{RGBColor(1, 2, 3), RGBColor(4, 5, 6)}}},
      {"RGB with a fourth sample ignores it", Plan(2, 1, {8, 8, 8, 8}, 2, {{1, 2, 3, 99, 4, 5, 6, 98}}), 3, pTrueColor,
       {{RGBColor(1, 2, 3), RGBColor(4, 5, 6)}}},
      {"CMYK: none is white, K is black, and C and K subtract", Plan(3, 1, {8, 8, 8, 8}, 5, {{0, 0, 0, 0, 0, 0, 0, 255, 200, 0, 0, 100}}),
       3, pTrueColor, {{0xFFFFFF, 0x000000, RGBColor(0, 155, 155)}}},
      {"big-endian RGB in two strips with SHORT offsets in the value field",
       [] {
         // Two strips of one row each; with the strips written first they land at offsets 8 and
         // 11.
         TiffPlan P = Plan(1, 2, {8, 8, 8}, 2, {{1, 2, 3}, {4, 5, 6}}, tiff::cNone, 1);
         P.BigEndian = true;
         // Two SHORT offsets take exactly 4 bytes, so both sit in the value field itself, and so
         // do the two SHORT byte counts.
         return With(With(P, {tiff::StripOffsets, tiff::ftShort, {8, 11}}), {tiff::StripByteCounts, tiff::ftShort, {3, 3}});
       }(),
       3, pTrueColor, {{RGBColor(1, 2, 3)}, {RGBColor(4, 5, 6)}}},
      {"strips of three rows, the last one short", Plan(1, 4, {8}, 1, {{1, 2, 3}, {4}}, tiff::cNone, 3), 2, pGray256, {{1}, {2}, {3}, {4}}},
      {"strips sharing their data", With(Plan(2, 3, {8}, 1, {{5, 6}}, tiff::cNone, 1), {tiff::StripOffsets, tiff::ftLong, {8, 8, 8}}), 2, pGray256, {{5, 6}, {5, 6}, {5, 6}}},
      {"PackBits literal, repeat and no-op codes", Plan(6, 1, {8}, 1, {{0x01, 7, 8, 0x80, 0xFD, 9}}, PB), 2, pGray256,
       {{7, 8, 9, 9, 9, 9}}},
      {"PackBits runs end with their row", Plan(2, 2, {8}, 1, {{0xFF, 1, 0x01, 2, 3}}, PB), 2, pGray256, {{1, 1}, {2, 3}}},
      {"PackBits bilevel WhiteIsZero", Plan(9, 1, {1}, 0, {{0xFF, 0x0F}}, PB), 0, pBlackWhite, {{1, 1, 1, 1, 0, 0, 0, 0, 1}}},
      {"width 0 has no pixels to read", Plan(0, 3, {8}, 1, {{}}), 2, pGray256, {{}, {}, {}}},
  };
  // Every case must load before its depth, palette kind and pixels are compared.
  for (const auto& C : Cases) {
    TPixelGraphic G;
    ASSERT_EQ(Outcome(MakeTiff(C.Plan), G), "loaded") << C.Name;
    EXPECT_EQ(G.GetBitCountNum(), C.Num) << C.Name;
    EXPECT_EQ(G.PaletteIdent(), C.Ident) << C.Name;
    EXPECT_EQ(Pixels(G), C.Rows) << C.Name;
  }
}

// Colour maps hold 16-bit values (kept: the high byte); only the entries the depth can
// index are taken, and pixels beyond a short map never read past the palette.
TEST(TiffReader, ColorMapEntries) {
  TPixelGraphic G;
  const std::vector<TRGB> Three = {RGBColor(1, 2, 3), RGBColor(4, 5, 6), RGBColor(255, 128, 0)};
  // Three map entries give a palette of 3; the third pixel's index 3 is beyond it, so asking for
  // its colour throws.
  ASSERT_EQ(Outcome(MakeTiff(With(Plan(3, 1, {8}, 3, {{0, 2, 3}}), {tiff::ColorMap, tiff::ftShort, ColorMap(Three, 3)})), G), "loaded");
  EXPECT_EQ(G.PaletteCount(), 3);
  EXPECT_EQ(G.GetPixelColor(1, 0), RGBColor(255, 128, 0));
  EXPECT_THROW(G.GetPixelColor(2, 0), EPGInvalidPaletteIndex);

  // The map claims 300 entries, but a 4-bit image takes only 16; the thirds still start at 0, 300
  // and 600, so index 1 reads red at 1, green at 301 and blue at 601, and index 15 is an all-zero
  // entry.
  ASSERT_EQ(Outcome(MakeTiff(With(Plan(2, 1, {4}, 3, {{0x1F}}), {tiff::ColorMap, tiff::ftShort, ColorMap(Three, 300)})), G), "loaded");
  EXPECT_EQ(G.PaletteCount(), 16);
  EXPECT_EQ(G.GetPixelColor(0, 0), RGBColor(4, 5, 6));
  EXPECT_EQ(G.GetPixelColor(1, 0), 0);

  // A bilevel palette file shows its own two colours.
  ASSERT_EQ(Outcome(MakeTiff(With(Plan(2, 1, {1}, 3, {{0x40}}), {tiff::ColorMap, tiff::ftShort, ColorMap(Three, 2)})), G), "loaded");
  EXPECT_EQ(G.PaletteCount(), 2);
  EXPECT_EQ(G.GetPixelColor(0, 0), RGBColor(1, 2, 3));
  EXPECT_EQ(G.GetPixelColor(1, 0), RGBColor(4, 5, 6));

  // A map of only two values gives the image no palette at all, so reading a colour throws.
  ASSERT_EQ(Outcome(MakeTiff(With(Plan(2, 1, {8}, 3, {{0, 1}}), {tiff::ColorMap, tiff::ftShort, {1, 2}})), G), "loaded");
  EXPECT_EQ(G.PaletteIdent(), pNone);
  EXPECT_THROW(G.GetPixelColor(0, 0), EPGInvalidPaletteIndex);
}

// Each case edits one field of a 2-by-1 grey image with the bytes 3 and 4. With BitsPerSample
// missing and a width of 9, the bytes 00000011 00000100 read as the nine 1-bit pixels
// 0,0,0,0,0,0,1,1,0.
TEST(TiffReader, FieldsAndDirectory) {
  const TiffPlan Grey = Plan(2, 1, {8}, 1, {{3, 4}});
  struct Case { const char* Name; TiffPlan Plan; std::vector<std::vector<int>> Rows; };
  const Case Cases[] = {
      {"the last of two entries counts", Also(Grey, {tiff::ImageWidth, tiff::ftShort, {1}}), {{3}}},
      {"BYTE values", With(With(Grey, {tiff::ImageWidth, tiff::ftByte, {1}}), {tiff::BitsPerSample, tiff::ftByte, {8}}), {{3}}},
      {"LONG values", With(Grey, {tiff::SamplesPerPixel, tiff::ftLong, {1}}), {{3, 4}}},
      {"a single value is the start of the value field", With(Grey, {tiff::ImageWidth, tiff::ftShort, {1, 7}}), {{3}}},
      {"tags not asked for may have any type", With(Grey, {305, 2, {}, 5, 0}), {{3, 4}}},
      {"samples per pixel absent: one", Without(Grey, tiff::SamplesPerPixel), {{3, 4}}},
      {"bits per sample absent: one", Without(With(Grey, {tiff::ImageWidth, tiff::ftShort, {9}}), tiff::BitsPerSample), {{0, 0, 0, 0, 0, 0, 1, 1, 0}}},
      {"planar configuration absent", Without(Grey, tiff::PlanarConfiguration), {{3, 4}}},
      {"rows per strip absent with one strip", Without(Grey, tiff::RowsPerStrip), {{3, 4}}},
      {"strip byte counts absent", Without(Grey, tiff::StripByteCounts), {{3, 4}}},
      {"directory before the data", DirectoryFirst(Grey), {{3, 4}}},
  };
  // Loading must succeed and give exactly the listed rows.
  for (const auto& C : Cases) {
    TPixelGraphic G;
    ASSERT_EQ(Outcome(MakeTiff(C.Plan), G), "loaded") << C.Name;
    EXPECT_EQ(Pixels(G), C.Rows) << C.Name;
  }
}

// Offsets count from where the file starts in the stream.
TEST(TiffReader, EmbeddedInALargerStream) {
  // Thirteen filler bytes, an odd count, put the file at an odd position in the stream.
  Bytes Data(13, 0xEE);
  const Bytes File = MakeTiff(Plan(2, 1, {8, 8, 8}, 2, {{1, 2, 3, 4, 5, 6}}));
  Data.insert(Data.end(), File.begin(), File.end());
  TMemoryStream S(Data);
  // The reader starts from the stream's current position, not from 0.
  S.SetPosition(13);
  TPixelGraphic G;
  G.LoadFromStreamExt(S, "tif");
  EXPECT_EQ(G.GetPixel(1, 0), RGBColor(4, 5, 6));
  // The position is set back because loading moved it.
  S.SetPosition(13);
  TPGImageInfo I;
  ASSERT_TRUE(GetStreamImageInfo(S, "", 0, I));
  EXPECT_EQ(I.SubFormat, "I, Uncompr., RGB");
}

TEST(TiffReader, ErrorTexts) {
  const TiffPlan Grey = Plan(2, 2, {8}, 1, {{1, 2, 3, 4}});
  // Takes the file by value, so each edit patches a copy.
  const auto Edit = [](Bytes F, std::size_t At, std::uint8_t V) { F[At] = V; return F; };
  const Bytes GreyFile = MakeTiff(Grey);
  struct Case { const char* Name; Bytes File; const char* Message; };
  // Among these cases, byte 6 is the third byte of the little-endian directory offset, so 0x7F
  // pushes it past the end. Bytes 8 and 9 of a directory-first file are its entry count. PackBits
  // 0xFE repeats a byte 3 times, one more than a 2-pixel row holds. A 40000-by-40000 8-bit image
  // claims 1.6 billion bytes against a 4-byte strip.
  const Case Cases[] = {
      {"planar configuration 2", MakeTiff(With(Grey, {tiff::PlanarConfiguration, tiff::ftShort, {2}})), "TIFF: PlanarConfiguration invalid"},
      {"two samples", MakeTiff(With(With(Grey, {tiff::SamplesPerPixel, tiff::ftShort, {2}}), {tiff::BitsPerSample, tiff::ftShort, {8, 8}})),
       "TIFF: Invalid SamplesPerPixel"},
      {"RGB without bits per sample", MakeTiff(Without(Plan(1, 1, {8, 8, 8}, 2, {{1, 2, 3}}), tiff::BitsPerSample)), "TIFF: Invalid SamplesPerPixel"},
      {"bits per sample without values", MakeTiff(With(Grey, {tiff::BitsPerSample, tiff::ftShort, {}})), "TIFF: Invalid count of SamplesPerPixel"},
      {"bits for three samples of one", MakeTiff(With(Grey, {tiff::BitsPerSample, tiff::ftShort, {8, 8, 8}})),
       "TIFF: Invalid count of SamplesPerPixel"},
      {"16-bit samples", MakeTiff(With(Grey, {tiff::BitsPerSample, tiff::ftShort, {16}})), "TIFF: Invalid SamplesPerPixel"},
      {"2-bit samples", MakeTiff(With(Grey, {tiff::BitsPerSample, tiff::ftShort, {2}})), "TIFF: Invalid SamplesPerPixel"},
      {"4-bit RGB", MakeTiff(Plan(2, 2, {4, 4, 4}, 2, {{0, 0, 0, 0, 0, 0}})), "TIFF: Invalid SamplesPerPixel"},
      {"RGB called CMYK", MakeTiff(Plan(1, 1, {8, 8, 8}, 5, {{0, 0, 0}})), "TIFF: Invalid SamplesPerPixel"},
      {"grey called RGB", MakeTiff(With(Grey, {tiff::PhotometricInterpretation, tiff::ftShort, {2}})), "TIFF: Invalid SamplesPerPixel"},
      {"transparency mask", MakeTiff(With(Grey, {tiff::PhotometricInterpretation, tiff::ftShort, {4}})), "TIFF: Invalid SamplesPerPixel"},
      {"rows per strip absent, three strips", MakeTiff(Without(Plan(1, 3, {8}, 1, {{1}, {2}, {3}}), tiff::RowsPerStrip)),
       "TIFF: Invalid RowsPerStrip"},
      {"rows per strip absent, height 0", MakeTiff(Without(Plan(1, 0, {8}, 1, {{1}}), tiff::RowsPerStrip)), "TIFF: Invalid RowsPerStrip"},
      {"ASCII width", MakeTiff(With(Grey, {tiff::ImageWidth, tiff::ftAscii, {}, 1, 2})), "TIFF: Unsupported field Type: 2"},
      {"RATIONAL colour map", MakeTiff(With(Grey, {tiff::ColorMap, tiff::ftRational, {}, 1, 8})), "TIFF: Unsupported field Type: 5"},
      {"compression absent", MakeTiff(Without(Grey, tiff::Compression)), "TIFF: Unsupported compression 0"},
      {"CCITT 1D", MakeTiff(With(Grey, {tiff::Compression, tiff::ftShort, {2}})), "TIFF: Unsupported compression CCITT 1D"},
      {"Group 3", MakeTiff(With(Grey, {tiff::Compression, tiff::ftShort, {3}})), "TIFF: Unsupported compression Group 3 Fax"},
      {"Group 4", MakeTiff(With(Grey, {tiff::Compression, tiff::ftShort, {4}})), "TIFF: Unsupported compression Group 4 Fax"},
      {"LZW strip holding no LZW codes", MakeTiff(With(Grey, {tiff::Compression, tiff::ftShort, {5}})), "TIFF: Unexpected end of file"},
      {"JPEG", MakeTiff(With(Grey, {tiff::Compression, tiff::ftShort, {6}})), "TIFF: Unsupported compression JPEG"},
      {"Deflate strip holding no zlib data", MakeTiff(With(Grey, {tiff::Compression, tiff::ftShort, {8}})),
       "TIFF: Deflate: incorrect header check"},
      {"floating-point predictor", MakeTiff(With(With(Grey, {tiff::Compression, tiff::ftShort, {5}}), {tiff::Predictor, tiff::ftShort, {3}})),
       "TIFF: Unsupported Predictor 3"},
      {"predictor without coding", MakeTiff(With(Grey, {tiff::Predictor, tiff::ftShort, {2}})), "TIFF: Unsupported Predictor 2"},
      {"two strips for one", MakeTiff(Plan(1, 2, {8}, 1, {{1}, {2}}, tiff::cNone, 2)),
       "TIFF: NumStripOffsets<>(ImageLength+RowsPerStrip-1) div RowsPerStrip"},
      {"no strip offsets", MakeTiff(Without(Grey, tiff::StripOffsets)), "TIFF: NumStripOffsets<>(ImageLength+RowsPerStrip-1) div RowsPerStrip"},
      {"PackBits literal claims 5 bytes when 3 remain", MakeTiff(Plan(4, 2, {8}, 1, {{0x03, 1, 2, 3, 4, 0x00, 5, 0x04, 1, 2, 3, 4, 5}}, PB)),
       "TIFF (PackBits): Invalid count of bytes in row 1"},
      {"PackBits repeat past the row", MakeTiff(Plan(2, 1, {8}, 1, {{0xFE, 1}}, PB)), "TIFF (PackBits): Invalid count of bytes in row 0"},
      {"PackBits strip cut short", MakeTiff(DirectoryFirst(Plan(4, 1, {8}, 1, {{0x03, 1, 2}}, PB))), "TIFF: Unexpected end of file"},
      {"uncompressed strip cut short", MakeTiff(DirectoryFirst(Plan(4, 1, {8}, 1, {{1, 2, 3}}))), "TIFF: Unexpected end of file"},
      {"strip offset past the end", MakeTiff(With(Grey, {tiff::StripOffsets, tiff::ftLong, {100000}})), "TIFF: Unexpected end of file"},
      {"directory offset past the end", Edit(GreyFile, 6, 0x7F), "TIFF: Unexpected end of file"},
      {"empty directory", MakeTiff(TiffPlan{}), "TIFF: Invalid RowsPerStrip"},
      {"65535 directory entries", Edit(Edit(MakeTiff(DirectoryFirst(Grey)), 8, 0xFF), 9, 0xFF), "TIFF: Unexpected end of file"},
      {"bits per sample array past the end", MakeTiff(With(Plan(1, 1, {8, 8, 8}, 2, {{1, 2, 3}}), {tiff::BitsPerSample, tiff::ftShort, {}, 3, 60000})),
       "TIFF: Unexpected end of file"},
      {"four billion strip offsets", MakeTiff(With(Grey, {tiff::StripOffsets, tiff::ftLong, {}, 0xFFFFFFFF, 8})), "TIFF: Unexpected end of file"},
      {"four billion colour map entries", MakeTiff(With(Grey, {tiff::ColorMap, tiff::ftShort, {}, 0xFFFFFFFF, 8})), "TIFF: Unexpected end of file"},
      {"strip byte counts past the end", MakeTiff(With(Grey, {tiff::StripByteCounts, tiff::ftLong, {}, 1000, 8})), "TIFF: Unexpected end of file"},
      {"width beyond 32-bit signed", MakeTiff(With(Grey, {tiff::ImageWidth, tiff::ftLong, {0x80000000}})), "TIFF: ImageWidth invalid"},
      {"height beyond 32-bit signed", MakeTiff(With(Grey, {tiff::ImageLength, tiff::ftLong, {0xFFFFFFFF}})), "TIFF: ImageLength invalid"},
      {"huge image in a tiny file", MakeTiff(Plan(40000, 40000, {8}, 1, {{1, 2, 3, 4}})), "TIFF: Unexpected end of file"},
      {"huge PackBits image in a tiny file", MakeTiff(Plan(65536, 4096, {8}, 1, {{0x81, 0}}, PB)), "TIFF: Unexpected end of file"},
      // Strips may share their data, but each counts only for its own rows.
      {"a million rows from one shared strip",
       MakeTiff(With(With(Plan(1000, 1, {8}, 1, {{0x81, 0}}, PB, 1000), {tiff::ImageLength, tiff::ftLong, {1000000}}),
                     {tiff::StripOffsets, tiff::ftLong, std::vector<std::uint32_t>(1000, 8)})),
       "TIFF: Unexpected end of file"},
  };
  // Every message is compared as exact text.
  for (const auto& C : Cases) EXPECT_EQ(Outcome(C.File), C.Message) << C.Name;

  // A broken signature reaches the reader only when it is called directly.
  for (const auto& [At, Value] : {std::pair<std::size_t, std::uint8_t>{1, 'M'}, {2, 43}, {3, 42}}) {
    // Byte 1 set to 'M' mixes the byte-order marks; bytes 2 and 3 change the magic number from 42.
    // Loading through the registry would find no reader for these, so ReadGraphic is called
    // directly.
    TMemoryStream S(Edit(GreyFile, At, Value));
    TPixelGraphic G;
    try {
      TTIFFileFormatReader().ReadGraphic(S, G, 0);
      ADD_FAILURE() << "byte " << At;
    } catch (const EPGTIFFileFormatReader& E) {
      EXPECT_STREQ(E.what(), "TIFF: Not a TIF file");
    }
  }

  // Only the first directory exists for the reader, even when there are more.
  TiffPlan Two = Grey;
  // The second directory is the copy MakeTiff appends at the end of the file.
  Two.SecondDirectory = true;
  EXPECT_EQ(Outcome(MakeTiff(Two), pgwaRaise, 0), "loaded");
  // Index 1 is refused even though a second directory follows the link.
  EXPECT_EQ(Outcome(MakeTiff(Two), pgwaRaise, 1), "TIFF: Index invalid");
  TMemoryStream S(MakeTiff(Two));
  TPGImageInfo I;
  // The info path refuses that index as well.
  EXPECT_THROW(TTIFFileFormatReader().GetInfo(S, 1, I), EPGTIFFileFormatReader);
}

// No-op codes are skipped, but the image skips no more of them than its data has bytes:
// strips that share a long stretch of them would otherwise take quadratic time.
TEST(TiffReader, SharedNoOpCodesAreSkippedOnce) {
  // 2000 PackBits no-op codes (0x80), then 0x00 copies the single byte 7: a 1-by-1 image that
  // loads.
  Bytes Strip(2000, 0x80);
  Strip.push_back(0x00);
  Strip.push_back(7);
  EXPECT_EQ(Outcome(MakeTiff(Plan(1, 1, {8}, 1, {Strip}, PB))), "loaded");
  // Ten one-row strips all start at offset 8, so each row would begin by skipping the same 2000
  // codes again; row 1 is refused instead.
  const TiffPlan Shared = With(Plan(1, 10, {8}, 1, {Strip}, PB, 1), {tiff::StripOffsets, tiff::ftLong, std::vector<std::uint32_t>(10, 8)});
  EXPECT_EQ(Outcome(MakeTiff(Shared)), "TIFF (PackBits): Invalid count of bytes in row 1");
}

// One strip for more rows than RowsPerStrip: the image's policy decides, and reading on
// takes all rows from that strip.
TEST(TiffReader, SingleStripWarningFollowsThePolicy) {
  // The pixel in row i holds i, so any row shows which strip bytes it came from.
  Bytes Strip(100);
  for (int i = 0; i < 100; ++i) Strip[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  // A RowsPerStrip of 8 over 100 rows calls for (100+8-1)/8 = 13 strips, but only one is given,
  // which raises the warning.
  const Bytes File = MakeTiff(Plan(1, 100, {8}, 1, {Strip}, tiff::cNone, 8));
  const char* Text = "TIFF: NumStripOffsets<>(ImageLength+RowsPerStrip-1) div RowsPerStrip";
  // With no Answer, no box handler is installed; Boxes is how many times the box must be shown.
  struct Case { const char* Name; TPGWarningAction Action; std::optional<TPGBoxResult> Answer; const char* Outcome; int Boxes; };
  const Case Cases[] = {
      {"ignore", pgwaIgnore, {}, "loaded", 0},
      {"OK box", pgwaOKBox, TPGBoxResult::OK, "loaded", 1},
      {"OK/Cancel box, OK", pgwaOKCancelBox, TPGBoxResult::OK, "loaded", 1},
      {"OK/Cancel box, Cancel", pgwaOKCancelBox, TPGBoxResult::Cancel, Text, 1},
      {"raise", pgwaRaise, {}, Text, 0},
  };
  for (const auto& C : Cases) {
    int Boxes = 0;
    // The handler counts its calls, checks the caption, the text and the buttons for the action,
    // and returns the case's scripted answer.
    BoxHandler H(C.Answer ? TPGWarningBoxHandler([&](const std::string& Caption, const std::string& Msg, TPGBoxButtons Buttons) {
      ++Boxes;
      EXPECT_EQ(Caption, "TIFF-Warning") << C.Name;
      EXPECT_EQ(Msg, Text) << C.Name;
      EXPECT_EQ(Buttons, C.Action == pgwaOKBox ? TPGBoxButtons::OK : TPGBoxButtons::OKCancel) << C.Name;
      return *C.Answer;
    }) : nullptr);
    TPixelGraphic G;
    EXPECT_EQ(Outcome(File, G, C.Action), C.Outcome) << C.Name;
    EXPECT_EQ(Boxes, C.Boxes) << C.Name;
    // When loading goes on, rows past the eighth come from the same strip, so row 99 holds 99.
    if (std::string(C.Outcome) == "loaded") {
      EXPECT_EQ(G.GetPixel(0, 99), 99) << C.Name;
      EXPECT_EQ(G.GetPixel(0, 50), 50) << C.Name;
    }
  }
}

// Each strip is empty, so the info is built from the directory alone, without strip data.
TEST(TiffReader, InfoTexts) {
  struct Case { const char* Name; TiffPlan Plan; const char* SubFormat; const char* Details; int Bits; const char* Colors; };
  // Applied to a plan copy, so the shared plans stay little-endian.
  const auto Big = [](TiffPlan P) { P.BigEndian = true; return P; };
  // Bits is the sum of BitsPerSample, such as 32 for CMYK; compression codes 8 and 32946 both read
  // as Deflate, and an unnamed code leaves an empty part between the commas.
  const Case Cases[] = {
      {"big-endian PackBits RGB", Big(Plan(3, 2, {8, 8, 8}, 2, {{}}, PB)), "M, PackBits, RGB", "", 24, "16.7 M"},
      {"bilevel WhiteIsZero", Plan(3, 2, {1}, 0, {{}}), "I, Uncompr., WhiteIsZero", "", 1, "2"},
      {"4-bit grey", Plan(3, 2, {4}, 1, {{}}), "I, Uncompr., BlackIsZero", "", 4, "16"},
      {"8-bit palette", Plan(3, 2, {8}, 3, {{}}), "I, Uncompr., RGB Palette", "", 8, "256"},
      {"CMYK", Plan(3, 2, {8, 8, 8, 8}, 5, {{}}), "I, Uncompr., CMYK", "", 32, "16.7 M"},
      {"LZW", Plan(3, 2, {8, 8, 8}, 2, {{}}, tiff::cLZW), "I, LZW, RGB", "", 24, "16.7 M"},
      {"CCITT 1D", Plan(3, 2, {1}, 0, {{}}, 2), "I, CCITT 1D, WhiteIsZero", "(Unsupported compression)", 1, "2"},
      {"Group 3", Plan(3, 2, {1}, 0, {{}}, 3), "I, Group 3 F., WhiteIsZero", "(Unsupported compression)", 1, "2"},
      {"Group 4", Big(Plan(3, 2, {1}, 0, {{}}, 4)), "M, Group 4 F., WhiteIsZero", "(Unsupported compression)", 1, "2"},
      {"JPEG", Plan(3, 2, {8, 8, 8}, 2, {{}}, tiff::cJPEG), "I, JPEG, RGB", "(Unsupported compression)", 24, "16.7 M"},
      {"Deflate", Plan(3, 2, {8}, 1, {{}}, 8), "I, Deflate, BlackIsZero", "", 8, "256"},
      {"old Deflate code", Plan(3, 2, {8}, 1, {{}}, 32946), "I, Deflate, BlackIsZero", "", 8, "256"},
      {"other codes name nothing", Plan(3, 2, {8}, 1, {{}}, 34712), "I, , BlackIsZero", "", 8, "256"},
  };
  for (const auto& C : Cases) {
    const TPGImageInfo I = Info(MakeTiff(C.Plan));
    EXPECT_EQ(I.FormatName, "Tagged Image File Format") << C.Name;
    EXPECT_EQ(I.SubFormat, C.SubFormat) << C.Name;
    EXPECT_EQ(I.Details, C.Details) << C.Name;
    EXPECT_EQ(I.Width, 3) << C.Name;
    EXPECT_EQ(I.Height, 2) << C.Name;
    EXPECT_EQ(I.BitCount, C.Bits) << C.Name;
    EXPECT_EQ(I.Colors, C.Colors) << C.Name;
    EXPECT_EQ(I.ImageCount, 1) << C.Name;
  }
  // The info parses the directory with its messages.
  TMemoryStream S(MakeTiff(Plan(3, 2, {16}, 1, {{}})));
  TPGImageInfo I;
  try {
    TTIFFileFormatReader().GetInfo(S, 0, I);
    ADD_FAILURE() << "16-bit samples accepted";
  } catch (const EPGTIFFileFormatReader& E) {
    EXPECT_STREQ(E.what(), "TIFF: Invalid SamplesPerPixel");
  }
}

TEST(TiffReader, SignatureAndRegistration) {
  TTIFFileFormatReader R;
  // "II" must go with a little-endian 42 and "MM" with a big-endian one; "II" followed by the
  // big-endian form is refused.
  const TSignatureHeader LE = {0x49, 0x49, 0x2A, 0}, BE = {0x4D, 0x4D, 0, 0x2A}, Mixed = {0x49, 0x49, 0, 0x2A};
  EXPECT_TRUE(R.IsSignature(LE));
  EXPECT_TRUE(R.IsSignature(BE));
  EXPECT_FALSE(R.IsSignature(Mixed));
  EXPECT_EQ(R.Extension, "tif");
  // A second reader class that differs from the first in its extension.
  EXPECT_EQ(TTIFFFileFormatReader().Extension, "tiff");
  TMemoryStream S(MakeTiff(Plan(1, 1, {8}, 1, {{1}})));
  // Found from the bytes alone; the "tif" reader is the one chosen.
  const TFileFormatReader* Found = FindReader(S, "");
  ASSERT_NE(Found, nullptr);
  EXPECT_EQ(Found->Extension, "tif");
  EXPECT_TRUE(Found->HasSignature);
  EXPECT_TRUE(Found->ShowInFilter);
}

// Every prefix of a file ends in the format's exception (or finds no reader when the
// signature is cut), unless only the unread link to a next directory is missing.
TEST(TiffReader, EveryPrefixOfAFileFails) {
  // Directory first, so the strips end the file.
  TiffPlan Rgb = Plan(3, 2, {8, 8, 8}, 2, {Bytes(9, 1), Bytes(9, 2)}, tiff::cNone, 1);
  Rgb.DirectoryFirst = true;
  // Two rows per strip of 5 nibbles (3 bytes) each: 0x02 copies 3 bytes for row 0, 0xFE repeats
  // 0x77 three times for row 1, and the second strip's 0x02 copies row 2.
  TiffPlan Packed = Plan(5, 3, {4}, 3, {{0x02, 0x12, 0x34, 0x50, 0xFE, 0x77}, {0x02, 1, 2, 3}}, PB, 2);
  Packed = With(Packed, {tiff::ColorMap, tiff::ftShort, ColorMap({RGBColor(1, 2, 3)}, 16)});
  Packed.BigEndian = true;
  TiffPlan Cmyk = Plan(2, 1, {8, 8, 8, 8}, 5, {Bytes(8, 9)});
  for (const auto& P : {Rgb, Packed, Cmyk}) {
    const Bytes File = MakeTiff(P);
    ASSERT_EQ(Outcome(File), "loaded");
    // Every length from 0 up to one byte short of the full file is tried.
    for (std::size_t n = 0; n < File.size(); ++n) {
      const std::string Got = Outcome(Bytes(File.begin(), File.begin() + static_cast<std::ptrdiff_t>(n)));
      // "II*" is still a signature: the header is zero-filled.
      if (n < 4) EXPECT_TRUE(Got == "other: Unknown file format" || Got == "TIFF: Unexpected end of file") << "prefix " << n;
      else if (!P.DirectoryFirst && n >= File.size() - 4) EXPECT_EQ(Got, "loaded") << "prefix " << n;
      else EXPECT_EQ(Got.rfind("TIFF", 0), 0u) << "prefix " << n << ": " << Got;
    }
  }
  // Cut inside the second strip: the image keeps its size and the first strip's rows.
  const Bytes File = MakeTiff(Rgb);
  TPixelGraphic G;
  EXPECT_EQ(Outcome(Bytes(File.begin(), File.end() - 4), G), "TIFF: Unexpected end of file");
  ASSERT_EQ(G.GetWidth(), 3);
  EXPECT_EQ(G.GetPixel(2, 0), RGBColor(1, 1, 1));
  EXPECT_EQ(G.GetPixel(2, 1), 0);
}

// Flipped bytes anywhere end in a loaded image or the format's exception.
TEST(TiffReader, FlippedBytesEndInTheFormatsException) {
  // Row 0 needs 5 bytes: 0x02 copies 1, 2, 3 and 0xFF repeats 4 twice. 0x04 copies the 5 bytes of
  // row 1, and 0xFC repeats 9 five times for row 2.
  TiffPlan Pal = Plan(9, 3, {4}, 3, {{0x02, 1, 2, 3, 0xFF, 4, 0x04, 1, 2, 3, 4, 5}, {0xFC, 9}}, PB, 2);
  Pal = With(Pal, {tiff::ColorMap, tiff::ftShort, ColorMap({RGBColor(1, 2, 3), RGBColor(4, 5, 6)}, 16)});
  // Four 8-bit samples per pixel make each 3-pixel row 12 bytes, one strip per row.
  TiffPlan Rgb = Plan(3, 2, {8, 8, 8, 8}, 2, {Bytes(12, 1), Bytes(12, 2)}, tiff::cNone, 1);
  Rgb.BigEndian = true;
  for (const auto& P : {Pal, Rgb}) {
    const Bytes File = MakeTiff(P);
    ASSERT_EQ(Outcome(File), "loaded");
    for (std::size_t p = 0; p < File.size(); ++p) {
      // One low bit, the high bit, or every bit of each byte is flipped, and each file is loaded
      // under both the ignore and the raise policy.
      for (const std::uint8_t Mask : {0x01, 0x80, 0xFF}) {
        Bytes F = File;
        F[p] ^= Mask;
        for (const auto Action : {pgwaIgnore, pgwaRaise}) {
          TPixelGraphic G;
          const std::string Got = Outcome(F, G, Action);
          // Only the first four bytes may leave no reader at all.
          EXPECT_TRUE(Got == "loaded" || Got.rfind("TIFF", 0) == 0 || (p < 4 && Got == "other: Unknown file format"))
              << "byte " << p << " ^ " << int(Mask) << ": " << Got;
        }
      }
    }
  }
}

TEST(TiffReader, ProgressAndAbort) {
  // Directory first, so the second strip ends the file and cutting 3 bytes from the end breaks
  // only row 3's data.
  const Bytes File = MakeTiff(DirectoryFirst(Plan(2, 4, {8}, 1, {{1, 2, 3, 4}, {5, 6, 7, 8}}, tiff::cNone, 2)));
  struct Case { const char* Name; Bytes File; int AbortAt; int Calls; const char* Outcome; };
  const Case Cases[] = {
      {"every row", File, -1, 4, "loaded"},
      {"abort after the second row", File, 1, 2, "loaded"},
      {"failure in the second strip", Bytes(File.begin(), File.end() - 3), -1, 2, "TIFF: Unexpected end of file"},
  };
  for (const auto& C : Cases) {
    TPixelGraphic G;
    // Start and end must each be reported exactly once, whether the load finishes, is aborted or
    // fails.
    int Calls = 0, Starts = 0, Ends = 0;
    G.SetOnProgressStart([&](TObject*) { ++Starts; });
    G.SetOnProgressEnd([&](TObject*) { ++Ends; });
    // Progress arrives once per row, with Step counting from 0 and Max equal to the height of 4.
    G.SetOnProgress([&](TObject*, int Step, int Max, bool& Abort) {
      EXPECT_EQ(Step, Calls) << C.Name;
      EXPECT_EQ(Max, 4) << C.Name;
      // Abort turns true on the call whose number equals AbortAt; -1 never matches, so every row
      // is read.
      Abort = Calls++ == C.AbortAt;
    });
    EXPECT_EQ(Outcome(C.File, G), C.Outcome) << C.Name;
    EXPECT_EQ(Calls, C.Calls) << C.Name;
    EXPECT_EQ(Starts, 1) << C.Name;
    EXPECT_EQ(Ends, 1) << C.Name;
    // Row 1 is read in every case; row 2 holds 5 only when a third progress call shows it was
    // read, and stays 0 otherwise.
    EXPECT_EQ(G.GetPixel(1, 1), 4) << C.Name;
    EXPECT_EQ(G.GetPixel(0, 2), C.Calls > 2 ? 5 : 0) << C.Name;
  }
}
