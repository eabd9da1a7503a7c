#pragma once
// The exact nearest entry of a palette, found by walking outwards from the colour's
// green in a copy of the palette sorted by green and stopping where green alone is
// farther than the best so far: the same entry as the search through every entry
// (the lowest index among the nearest), after a few dozen distances instead of all.

#include <array>
#include <cstdint>
#include <vector>

#include "pgraphic/types.h"

namespace pg {

class TSortedSearch {
public:
  explicit TSortedSearch(const std::vector<TRGB>& Palette);
  int Nearest(TRGB Color) const;

private:
  struct TEntry {
    int R, G, B, Index;
  };
  std::vector<TEntry> FEntries;               // by green, then by index
  std::array<std::uint16_t, 256> FStart{};    // first entry of green >= g
};

}  // namespace pg
