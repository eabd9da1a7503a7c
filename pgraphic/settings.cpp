/*
 * Defines the storage and start-up value of every setting the header declares.
 */
#include "pgraphic/settings.h"

namespace pg {

// Constant-initialised, so the defaults hold before any other code of the program runs.
long double DefaultGamma = 1.8L;
bool GammaCorrectOnLoad = true;
bool Expand16BitChannels = true;
bool AutoOrientOnLoad = true;
bool KeepMetadata = true;
std::uint8_t JPEGDecompMethod = 0;
// 2 selects float coding for compression, while decompression starts at 0, slow integer.
std::uint8_t JPEGCompMethod = 2;
std::uint8_t JPEGCompQuality = 80;
bool JPEGCompProgressive = false;
bool PNGWriteGamma = true;
bool PNGUseFileBackground = true;
bool PXMWriteBinary = false;
std::uint8_t WebPQuality = 80;
bool WebPLossless = false;
// 1 is no compression among the header's codes.
int TIFFWriteCompression = 1;
std::uint8_t TIFFWriteTrueColorPhotInterpret = 0;
std::uint8_t TIFFWriteGrayScalePhotInterpret = 0;
std::uint8_t TIFFWriteByteOrder = 0;
// 1 selects inch, so the resolution defaults below mean 300 pixels per inch on each axis.
std::uint8_t TIFFWriteResolutionUnit = 1;
int TIFFWriteXResolutionNumerator = 300;
int TIFFWriteXResolutionDenominator = 1;
int TIFFWriteYResolutionNumerator = 300;
int TIFFWriteYResolutionDenominator = 1;
std::uint8_t AVIFCompQuality = 60;
std::uint8_t HEICCompQuality = 60;

}  // namespace pg
