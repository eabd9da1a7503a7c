#pragma once
// Limits and checks for the metadata readers take from files. A hostile file can claim
// any size; nothing larger than these is kept, and a profile whose own header disagrees
// with the bytes found is dropped rather than handed on to other programs.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace pg {

// Far above real profiles (a few kilobytes, large device links a few megabytes).
constexpr std::size_t MaxIccProfileBytes = std::size_t{16} << 20;
// A JPEG segment holds at most 65533 bytes; a PNG eXIf chunk is kept to the same scale.
constexpr std::size_t MaxExifBytes = std::size_t{64} << 10;

// A profile whose header (128 bytes and the tag count) is there, names its own size as
// the bytes held, and carries the profile signature "acsp".
inline bool PlausibleIccProfile(const std::vector<std::uint8_t>& P) {
  if (P.size() < 132 || P.size() > MaxIccProfileBytes) return false;
  const std::uint32_t Declared = std::uint32_t{P[0]} << 24 | std::uint32_t{P[1]} << 16 | std::uint32_t{P[2]} << 8 | P[3];
  return Declared == P.size() && std::memcmp(P.data() + 36, "acsp", 4) == 0;
}

// Whether the profile describes the colour space of an image written as grey (one
// channel) or as colour: a profile of the other kind would mislead every reader, so
// writers leave it out (a colour photo shrunk to grey levels, a grey one to true colour).
inline bool IccProfileFits(const std::vector<std::uint8_t>& P, bool Grey) {
  if (P.size() < 20) return false;
  return std::memcmp(P.data() + 16, Grey ? "GRAY" : "RGB ", 4) == 0;
}

}  // namespace pg
