/*
 * Every error type derives from EPixelGraphic, itself a std::runtime_error, so what() gives the
 * text passed to the constructor and a catch of std::exception also sees these errors. A macro
 * declares each subclass with only an explicit message constructor, and is undefined at the end so
 * it does not reach includers. EPGConvFilter sits under EPGFilter, so a handler for filter errors
 * also catches convolution errors.
 */
#pragma once
// The library's exception family. Every error carries a catalogue text in the current
// language; callers that only need "this failed" catch EPixelGraphic.

#include <stdexcept>
#include <string>

namespace pg {

class EPixelGraphic : public std::runtime_error {
public:
  explicit EPixelGraphic(const std::string& Message) : std::runtime_error(Message) {}
};

// The macro supplies the closing semicolon itself, so each use below ends without one.
#define PG_DECLARE_EXCEPTION(Name, Base)                                   \
  class Name : public Base {                                               \
  public:                                                                  \
    explicit Name(const std::string& Message) : Base(Message) {}           \
  };

// The order of these declarations does not matter; only the Base argument decides which catch
// clauses see an exception.
PG_DECLARE_EXCEPTION(EPGXYIndexOutOfRange, EPixelGraphic)
PG_DECLARE_EXCEPTION(EPGNoPalette, EPixelGraphic)
PG_DECLARE_EXCEPTION(EPGInvalidPaletteIndex, EPixelGraphic)
PG_DECLARE_EXCEPTION(EPGEmpty, EPixelGraphic)
PG_DECLARE_EXCEPTION(EPGCanWriteResolutionsEmpty, EPixelGraphic)
PG_DECLARE_EXCEPTION(EPGCannotWriteColorRes, EPixelGraphic)
PG_DECLARE_EXCEPTION(EPGFileFormatWritersEmpty, EPixelGraphic)
PG_DECLARE_EXCEPTION(EPGUnknownExtension, EPixelGraphic)
PG_DECLARE_EXCEPTION(EPGUnknownFileFormat, EPixelGraphic)
PG_DECLARE_EXCEPTION(EPGUnknownClipboardFormat, EPixelGraphic)
PG_DECLARE_EXCEPTION(EPGBMPFileFormatReader, EPixelGraphic)
PG_DECLARE_EXCEPTION(EPGJPGFileFormatReaderWriter, EPixelGraphic)
PG_DECLARE_EXCEPTION(EPGPNGFileFormatReaderWriter, EPixelGraphic)
PG_DECLARE_EXCEPTION(EPGPCXFileFormatReader, EPixelGraphic)
PG_DECLARE_EXCEPTION(EPGPxMFileFormatReader, EPixelGraphic)
PG_DECLARE_EXCEPTION(EPGPxMFileFormatWriter, EPixelGraphic)
PG_DECLARE_EXCEPTION(EPGTGAFileFormatReader, EPixelGraphic)
PG_DECLARE_EXCEPTION(EPGTIFFileFormatReader, EPixelGraphic)
PG_DECLARE_EXCEPTION(EPGTIFFileFormatWriter, EPixelGraphic)
PG_DECLARE_EXCEPTION(EPGHEIFFileFormatReaderWriter, EPixelGraphic)
PG_DECLARE_EXCEPTION(EPGWebPFileFormatReaderWriter, EPixelGraphic)
PG_DECLARE_EXCEPTION(EPGGIFFileFormatReaderWriter, EPixelGraphic)
PG_DECLARE_EXCEPTION(EPGInvalidBitCountNum, EPixelGraphic)
PG_DECLARE_EXCEPTION(EPGInvalidSize, EPixelGraphic)
PG_DECLARE_EXCEPTION(EPGFilter, EPixelGraphic)
PG_DECLARE_EXCEPTION(EPGConvFilter, EPGFilter)

#undef PG_DECLARE_EXCEPTION

}  // namespace pg
