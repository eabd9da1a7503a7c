#include "pgraphic/formats/tiff_compression.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>
#include <memory>
#include <string>

#include "pgraphic/exceptions.h"

namespace pg::tiff {

namespace {

[[noreturn]] void Fail(const std::string& Text) { throw EPGTIFFileFormatReader("TIFF: " + Text); }

constexpr int ClearCode = 256, EndCode = 257, FirstFree = 258, MinBits = 9, MaxBits = 12;
constexpr int TableSize = 1 << MaxBits;

}  // namespace

std::size_t LZWDecode(const std::uint8_t* In, std::size_t InSize, std::uint8_t* Out, std::size_t Size) {
  // Each entry is a prefix entry plus one byte; Length and First save walking the chain.
  std::array<std::uint16_t, TableSize> Prefix{}, Length{};
  std::array<std::uint8_t, TableSize> Suffix{}, First{};
  for (int i = 0; i < 256; ++i) {
    Suffix[i] = First[i] = static_cast<std::uint8_t>(i);
    Length[i] = 1;
  }
  int Next = FirstFree, Bits = MinBits, Previous = -1;
  std::uint32_t Acc = 0;
  int AccBits = 0;
  std::size_t InPos = 0, Done = 0;
  // Writes the string of Code at the current end, as far as Out reaches.
  const auto Emit = [&](int Code) {
    const std::size_t Len = Length[Code];
    for (std::size_t i = Len; i-- > 0; Code = Prefix[Code])
      if (Done + i < Size) Out[Done + i] = Suffix[Code];
    Done += Len;
  };
  while (Done < Size) {
    while (AccBits < Bits && InPos < InSize) {
      Acc = Acc << 8 | In[InPos++];
      AccBits += 8;
    }
    if (AccBits < Bits) break;  // the data ends without an end code
    const int Code = static_cast<int>((Acc >> (AccBits - Bits)) & ((1u << Bits) - 1));
    AccBits -= Bits;
    if (Code == EndCode) break;
    if (Code == ClearCode) {
      Next = FirstFree;
      Bits = MinBits;
      Previous = -1;
      continue;
    }
    if (Previous < 0) {
      if (Code > 255) Fail("LZW: invalid code " + std::to_string(Code));
      Emit(Code);
    } else {
      if (Code > Next || (Code == Next && Next >= TableSize)) Fail("LZW: invalid code " + std::to_string(Code));
      const std::uint8_t Head = First[Code == Next ? Previous : Code];
      if (Next < TableSize) {
        Prefix[Next] = static_cast<std::uint16_t>(Previous);
        Suffix[Next] = Head;
        First[Next] = First[Previous];
        Length[Next] = static_cast<std::uint16_t>(Length[Previous] + 1);
        ++Next;
      }
      Emit(Code);
    }
    Previous = Code;
    // The table is one entry behind the coder, which widens its codes when its next
    // entry would not fit; so the decoder widens one entry early.
    if (Next >= (1 << Bits) - 1 && Bits < MaxBits) ++Bits;
  }
  return std::min(Done, Size);
}

std::vector<std::uint8_t> LZWEncode(const std::uint8_t* In, std::size_t Size) {
  std::vector<std::uint8_t> Out;
  Out.reserve(Size / 2 + 16);
  std::uint32_t Acc = 0;
  int AccBits = 0, Bits = MinBits, Next = FirstFree;
  const auto Put = [&](int Code) {
    Acc = Acc << Bits | static_cast<std::uint32_t>(Code);
    AccBits += Bits;
    while (AccBits >= 8) {
      Out.push_back(static_cast<std::uint8_t>(Acc >> (AccBits - 8)));
      AccBits -= 8;
    }
  };
  // Open addressing on (prefix code, byte); 0 marks a free slot.
  constexpr std::size_t HashSize = 1 << 13;
  std::vector<std::uint32_t> Keys(HashSize), Codes(HashSize);
  const auto Slot = [&](std::uint32_t Key) {
    std::size_t h = (Key * 2654435761u) >> (32 - 13);
    while (Keys[h] && Keys[h] != Key) h = (h + 1) & (HashSize - 1);
    return h;
  };
  // After a code has been put the table grows by one; the code width follows it, and a
  // nearly full table starts again.
  const auto Grow = [&] {
    ++Next;
    if (Next == TableSize - 2) {
      Put(ClearCode);
      Bits = MinBits;
      Next = FirstFree;
      std::fill(Keys.begin(), Keys.end(), 0);
    } else if (Next > (1 << Bits) - 1) {
      ++Bits;
    }
  };
  Put(ClearCode);
  if (Size > 0) {
    int Current = In[0];
    for (std::size_t i = 1; i < Size; ++i) {
      const std::uint32_t Key = (static_cast<std::uint32_t>(Current) << 8 | In[i]) + 1;
      const std::size_t h = Slot(Key);
      if (Keys[h]) {
        Current = static_cast<int>(Codes[h]);
        continue;
      }
      Put(Current);
      Keys[h] = Key;
      Codes[h] = static_cast<std::uint32_t>(Next);
      Grow();
      Current = In[i];
    }
    Put(Current);
    Grow();
  }
  Put(EndCode);
  if (AccBits > 0) Out.push_back(static_cast<std::uint8_t>(Acc << (8 - AccBits)));
  return Out;
}

std::size_t DeflateDecode(const std::uint8_t* In, std::size_t InSize, std::uint8_t* Out, std::size_t Size) {
  z_stream Z{};
  if (inflateInit(&Z) != Z_OK) Fail("Deflate: zlib failed to start");
  const std::unique_ptr<z_stream, int (*)(z_streamp)> End(&Z, inflateEnd);
  // Strip byte counts are 32-bit, so the input fits zlib's counters; the output may not.
  Z.next_in = const_cast<Bytef*>(In);
  Z.avail_in = static_cast<uInt>(std::min<std::size_t>(InSize, UINT_MAX));
  std::size_t Done = 0;
  int Status = Z_OK;
  while (Status == Z_OK && Done < Size) {
    Z.next_out = Out + Done;
    Z.avail_out = static_cast<uInt>(std::min<std::size_t>(Size - Done, UINT_MAX));
    const uInt Before = Z.avail_out;
    Status = inflate(&Z, Z_NO_FLUSH);
    Done += Before - Z.avail_out;
  }
  // Z_BUF_ERROR: the data ends before the strip is full.
  if (Status != Z_OK && Status != Z_STREAM_END && Status != Z_BUF_ERROR)
    Fail(std::string("Deflate: ") + (Z.msg ? Z.msg : "damaged data"));
  return Done;
}

std::vector<std::uint8_t> DeflateEncode(const std::uint8_t* In, std::size_t Size) {
  uLongf Length = compressBound(static_cast<uLong>(Size));
  std::vector<std::uint8_t> Out(Length);
  if (compress2(Out.data(), &Length, In, static_cast<uLong>(Size), Z_DEFAULT_COMPRESSION) != Z_OK)
    throw EPGTIFFileFormatWriter("TIFF: Deflate failed");
  Out.resize(Length);
  return Out;
}

void UndoHorizontalPredictor(std::uint8_t* Row, std::size_t RowBytes, std::size_t Samples) {
  for (std::size_t i = Samples; i < RowBytes; ++i) Row[i] = static_cast<std::uint8_t>(Row[i] + Row[i - Samples]);
}

}  // namespace pg::tiff
