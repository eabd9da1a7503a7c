#pragma once
// Turning a picture upright as its EXIF or TIFF Orientation value says.

#include "pgraphic/pixel_graphic.h"

namespace pg {

// Rotates and/or mirrors Image so that a picture stored with Orientation (1..8, as EXIF
// counts it) stands upright: 2 mirrors left-right, 3 turns 180 degrees, 4 mirrors top-
// bottom, 5 transposes, 6 turns 90 degrees clockwise, 7 transverses, 8 turns 90 degrees
// counter-clockwise; 5..8 swap width and height. Depth, palette and palette identity
// stay; other values and empty images are left alone.
void ApplyOrientation(TPixelGraphic& Image, int Orientation);

}  // namespace pg
