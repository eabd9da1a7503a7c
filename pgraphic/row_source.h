#pragma once
// The rows of a source image handed out top to bottom, for a step that reads each row
// at most once and in order (the stretch): an image in memory, or a file that another
// thread decodes while the step works, so that the whole source never has to be held.

#include <cstdint>

#include "pgraphic/image_metadata.h"
#include "pgraphic/types.h"

namespace pg {

class TPixelGraphic;

class TRowSource {
public:
  virtual ~TRowSource() = default;

  virtual int GetWidth() const = 0;
  virtual int GetHeight() const = 0;
  virtual int GetBitCountNum() const = 0;  // as TPixelGraphic counts it: 0, 1, 2 or 3
  // The palette (of a palette image: an index at or past its end is invalid).
  virtual int PaletteCount() const = 0;
  virtual const TRGB* GetPaletteData() const = 0;
  virtual const TPGMetadata& GetMetadata() const = 0;

  // Row Y's pixels in the image's format. Y never decreases from one call to the next,
  // and the pointer stays valid until the next call. Raises what reading the file raised.
  virtual const std::uint8_t* Row(int Y) = 0;
  // The image in memory the rows come from, which any number of threads may read at
  // once; nullptr for rows that exist only while they are handed out.
  virtual const TPixelGraphic* Image() const { return nullptr; }
  // Waits until the whole source has been read and raises what reading it raised, so
  // that a damaged end is reported even when the step needed none of its rows.
  virtual void Finish() {}
};

// An image in memory, which must outlive this and stay unchanged while it is read.
class TImageRows final : public TRowSource {
public:
  explicit TImageRows(const TPixelGraphic& Image) : FImage(Image) {}

  int GetWidth() const override;
  int GetHeight() const override;
  int GetBitCountNum() const override;
  int PaletteCount() const override;
  const TRGB* GetPaletteData() const override;
  const TPGMetadata& GetMetadata() const override;
  const std::uint8_t* Row(int Y) override;
  const TPixelGraphic* Image() const override { return &FImage; }

private:
  const TPixelGraphic& FImage;
};

}  // namespace pg
