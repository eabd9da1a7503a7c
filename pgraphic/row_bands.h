#pragma once
// Rows of an image computed in bands side by side, one thread a band, for steps whose
// rows do not depend on each other (a stretch or a convolution into true colour). The
// result is the same as row by row: each row is computed exactly as it would be alone.

#include <functional>

namespace pg {

// Computes rows First .. Last in Bands bands: Band(From, To, RowDone) computes rows From
// .. To and calls RowDone after each row it counts, stopping when RowDone returns true.
// The calling thread computes the first band and alone calls Progress, with the number
// of rows counted so far by all bands; Progress returning true stops every band after
// its current row. When bands raise, the exception of the topmost one is raised after
// all have stopped.
void RunInBands(int First, int Last, int Bands,
                const std::function<void(int From, int To, const std::function<bool()>& RowDone)>& Band,
                const std::function<bool(int Done)>& Progress);

}  // namespace pg
