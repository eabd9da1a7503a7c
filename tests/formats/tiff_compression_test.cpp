// LZW and Deflate strips: what we code, we decode; decoding never writes past the strip,
// and damaged codes are refused with the reader's exception.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "pgraphic/exceptions.h"
#include "pgraphic/formats/tiff_compression.h"

using namespace pg;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Noise (table resets), long runs (long strings) and a short text.
std::vector<Bytes> Samples() {
  std::mt19937 Random(7);
  Bytes Noise(70000), Runs(200000, 9), Text{'a', 'b', 'a', 'b', 'a', 'b', 'a'};
  for (auto& b : Noise) b = static_cast<std::uint8_t>(Random() % 7);
  for (std::size_t i = 0; i < Runs.size(); i += 5000) Runs[i] = 200;
  return {Noise, Runs, Text, {}};
}

}  // namespace

TEST(TiffCompression, RoundTripsAndStopsAtTheStripEnd) {
  for (const bool Lzw : {true, false})
    for (const Bytes& In : Samples()) {
      const Bytes Coded = Lzw ? tiff::LZWEncode(In.data(), In.size()) : tiff::DeflateEncode(In.data(), In.size());
      const auto Decode = [&](std::uint8_t* Out, std::size_t Size) {
        return Lzw ? tiff::LZWDecode(Coded.data(), Coded.size(), Out, Size) : tiff::DeflateDecode(Coded.data(), Coded.size(), Out, Size);
      };
      Bytes Out(In.size() + 16, 0xEE);
      EXPECT_EQ(Decode(Out.data(), Out.size()), In.size()) << Lzw << " " << In.size();
      EXPECT_TRUE(std::equal(In.begin(), In.end(), Out.begin()));
      // A strip smaller than the data: only its bytes are written.
      if (In.size() < 10) continue;
      Bytes Small(In.size() / 3 + 1, 0xEE);
      Small.back() = 0x5A;
      EXPECT_EQ(Decode(Small.data(), Small.size() - 1), Small.size() - 1);
      EXPECT_EQ(Small.back(), 0x5A);
      EXPECT_TRUE(std::equal(Small.begin(), Small.end() - 1, In.begin()));
    }
}

// The predictor adds each sample to the one a pixel before it, modulo 256.
TEST(TiffCompression, HorizontalPredictor) {
  Bytes Row{10, 20, 30, 5, 250, 1, 0, 10, 0};
  tiff::UndoHorizontalPredictor(Row.data(), Row.size(), 3);
  EXPECT_EQ(Row, (Bytes{10, 20, 30, 15, 14, 31, 15, 24, 31}));
}

TEST(TiffCompression, DamagedCodesAreRefused) {
  struct Case { const char* Name; Bytes Data; bool Lzw; };
  const Case Cases[] = {
      // 9-bit codes, first bit highest: a code beyond the table right after Clear.
      {"lzw code beyond the table", {0x80, 0x3F, 0xF0, 0x00}, true},
      {"lzw first code not a byte", {0x81, 0x00, 0x00}, true},
      {"deflate header garbage", {0x12, 0x34, 0x56, 0x78}, false},
  };
  for (const Case& C : Cases) {
    Bytes Out(64);
    EXPECT_THROW(C.Lzw ? tiff::LZWDecode(C.Data.data(), C.Data.size(), Out.data(), Out.size())
                       : tiff::DeflateDecode(C.Data.data(), C.Data.size(), Out.data(), Out.size()),
                 EPGTIFFileFormatReader)
        << C.Name;
  }
}
