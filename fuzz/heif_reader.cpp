#include "fuzz/reader_target.h"

// AVIF and HEIC files go through the same reader; the extension only matters for data
// whose brand no reader recognises.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  return kvfuzz::FuzzReader(Data, Size, "heic");
}
