#pragma once
// The LZW and Deflate coding of TIFF strips, and the horizontal predictor. Decoders
// write at most the bytes the caller's strip holds, whatever the data claims, so a
// hostile strip costs no more memory or time than an honest one of that size.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pg::tiff {

// Decodes an LZW strip (codes of 9 to 12 bits, first bit highest) into Out; returns the
// bytes written, fewer than Size when the data ends early. Throws EPGTIFFileFormatReader
// on a code the table cannot hold.
std::size_t LZWDecode(const std::uint8_t* In, std::size_t InSize, std::uint8_t* Out, std::size_t Size);
std::vector<std::uint8_t> LZWEncode(const std::uint8_t* In, std::size_t Size);

// A zlib stream (compression 8 and 32946) into Out; returns the bytes written. Throws
// EPGTIFFileFormatReader on damaged data.
std::size_t DeflateDecode(const std::uint8_t* In, std::size_t InSize, std::uint8_t* Out, std::size_t Size);
std::vector<std::uint8_t> DeflateEncode(const std::uint8_t* In, std::size_t Size);

// Undoes horizontal differencing (predictor 2) of one row of 8-bit samples with
// Samples samples per pixel.
void UndoHorizontalPredictor(std::uint8_t* Row, std::size_t RowBytes, std::size_t Samples);

}  // namespace pg::tiff
