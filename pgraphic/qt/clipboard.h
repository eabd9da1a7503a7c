#pragma once
// Images on the clipboard. Copy offers the packed device-independent bitmap block
// under the program's own type (an exact round trip, palette included) and an ordinary
// image for other programs; paste prefers the block and takes any other image too.

#include <QMimeData>

#include <cstdint>
#include <memory>

#include "pgraphic/pixel_graphic.h"

class QClipboard;

namespace pg {

// The type under which the packed bitmap block travels.
inline constexpr char DIBMimeType[] = "application/x-korvala-dib";

// Bytes of the block: the packed bitmap (40-byte header, colour table, pixels) and 18
// spare bytes after it.
std::int64_t GetDIBBlockSize(const TPixelGraphic& Graphic);

// The clipboard contents for the image: the block and the image as QImage.
std::unique_ptr<QMimeData> SaveToClipboardFormat(TPixelGraphic& Graphic);
// Replaces the image by the clipboard contents Data: the block when present, else the
// image Data holds (palette images keep their colours, all else becomes 24 bits with
// transparency laid on white). Raises EPGUnknownClipboardFormat when Data holds
// neither, and the bitmap reader's exceptions for a damaged block.
void LoadFromClipboardFormat(TPixelGraphic& Graphic, const QMimeData* Data);

// Whether the clipboard holds something that pastes as an image.
bool ClipboardHasImage(const QClipboard& Clipboard);
bool ClipboardHasImage();

void CopyToClipboard(TPixelGraphic& Graphic);
// Does nothing when the clipboard holds no image.
void PasteFromClipboard(TPixelGraphic& Graphic);

}  // namespace pg
