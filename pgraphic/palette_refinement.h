#pragma once
// Lloyd passes (k-means) that move the entries of a chosen palette to the mean of the
// source colours nearest to them, and splits of the worst-fitting clusters by entries
// that serve little, for a palette that fits the picture more closely.

#include "pgraphic/pixel_graphic.h"

namespace pg {

constexpr int DefaultRefinePasses = 4;

// Moves entries 0 .. Movable - 1 of Dest's palette towards the colours of the 24-bit
// Source. Runs of at most Passes Lloyd passes move each entry to the mean of the source
// colours nearest to it; between runs, the entries that serve least (one no colour is
// nearest to first) are taken from where they stand and split the clusters of greatest
// error, which the passes alone would leave in a poorer local fit. The entries from
// Movable on stay as they are but still take the colours nearest to them. Sums in
// integers, every choice in a fixed order with ties to the lower index: the same image
// and palette give the same entries on every run. Progress goes to Dest's OnProgress after
// each source row counted; an abort leaves the palette as it is. A palette source is
// left alone.
void RefinePalette(TPixelGraphic& Dest, const TPixelGraphic& Source, int Movable, int Passes = DefaultRefinePasses);

}  // namespace pg
