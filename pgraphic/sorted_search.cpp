/*
 * Builds a copy of the palette sorted by green and a table of where each green value starts.
 * Queries then scan upward and downward from the colour's green until the green distance alone
 * exceeds the best squared distance found so far.
 */
#include "pgraphic/sorted_search.h"

#include <algorithm>
#include <climits>

namespace pg {

TSortedSearch::TSortedSearch(const std::vector<TRGB>& Palette) {
  FEntries.reserve(Palette.size());
  for (std::size_t i = 0; i < Palette.size(); ++i) {
    const TRGB C = Palette[i];
    FEntries.push_back({RedOf(C), GreenOf(C), BlueOf(C), static_cast<int>(i)});
  }
  std::sort(FEntries.begin(), FEntries.end(),
            [](const TEntry& A, const TEntry& B) { return A.G != B.G ? A.G < B.G : A.Index < B.Index; });
  std::size_t k = 0;
  for (int g = 0; g < 256; ++g) {
    while (k < FEntries.size() && FEntries[k].G < g) ++k;
    // FStart[g] counts the entries with green below g; greens 10, 10, 40 give FStart[10] = 0,
    // FStart[11..40] = 2 and FStart[41..255] = 3.
    FStart[static_cast<std::size_t>(g)] = static_cast<std::uint16_t>(k);
  }
}

int TSortedSearch::Nearest(TRGB Color) const {
  const int r = RedOf(Color), g = GreenOf(Color), b = BlueOf(Color);
  int Best = INT_MAX, Result = INT_MAX;
  // Entries as far in green alone as the best so far may still tie with it; a tie
  // goes to the lower index.
  const auto Try = [&](const TEntry& E) {
    const int dr = E.R - r, dg = E.G - g, db = E.B - b;
    const int d = dr * dr + dg * dg + db * db;
    if (d < Best || (d == Best && E.Index < Result)) Best = d, Result = E.Index;
  };
  const auto n = static_cast<int>(FEntries.size());
  const int Start = FStart[static_cast<std::size_t>(g)];
  for (int i = Start; i < n; ++i) {
    const int dg = FEntries[static_cast<std::size_t>(i)].G - g;
    if (dg * dg > Best) break;
    Try(FEntries[static_cast<std::size_t>(i)]);
  }
  for (int i = Start - 1; i >= 0; --i) {
    const int dg = g - FEntries[static_cast<std::size_t>(i)].G;
    if (dg * dg > Best) break;
    Try(FEntries[static_cast<std::size_t>(i)]);
  }
  // An empty palette leaves Result at INT_MAX and yields index 0.
  return Result == INT_MAX ? 0 : Result;
}

}  // namespace pg
