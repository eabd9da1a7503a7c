/*
 * Fuzzer entry handing each input to the shared reader target, with extension gif.
 */
#include "fuzz/reader_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  return kvfuzz::FuzzReader(Data, Size, "gif");
}
