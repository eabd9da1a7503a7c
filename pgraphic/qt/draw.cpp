#include "pgraphic/qt/draw.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QtMath>

#include <cstdint>
#include <cstring>
#include <vector>

#include "pgraphic/qt/image_wrap.h"

namespace pg {

namespace {

// The colours of a palette image's pixel values, from the cache when allowed.
const std::array<QRgb, 256>& PaletteColors(TPixelGraphic& Graphic, TPGPaintPalette& Palette) {
  if (!(Graphic.GetSkipRealizePalette() && Palette.Graphic == &Graphic)) {
    Palette.Colors.fill(qRgb(0, 0, 0));
    const QList<QRgb> Table = ColorTableOf(Graphic);
    std::copy(Table.begin(), Table.end(), Palette.Colors.begin());
    Palette.Graphic = &Graphic;
    ++Palette.Realizations;
  }
  return Palette.Colors;
}

// Source index for each of Count target pixels starting Offset pixels into a target of
// Extent pixels showing Size source pixels: the pixel under the target pixel's centre.
std::vector<int> SampleMap(int Offset, int Count, int Extent, int Size) {
  std::vector<int> Map(static_cast<std::size_t>(Count));
  for (int i = 0; i < Count; ++i) {
    const std::int64_t t = Offset + i;
    Map[static_cast<std::size_t>(i)] = static_cast<int>((2 * t + 1) * Size / (2 * static_cast<std::int64_t>(Extent)));
  }
  return Map;
}

// Fills one target row from source row Src by the column map, in the image's depth.
void SampleRow(const std::uint8_t* Src, int Depth, const std::vector<int>& Columns, const QRgb* Colors, QRgb* Dst) {
  const std::size_t n = Columns.size();
  const int* c = Columns.data();
  switch (Depth) {
    case 0:
      for (std::size_t i = 0; i < n; ++i) Dst[i] = Colors[(Src[c[i] >> 3] >> (7 - (c[i] & 7))) & 1];
      break;
    case 1:
      for (std::size_t i = 0; i < n; ++i) Dst[i] = Colors[(Src[c[i] >> 1] >> ((c[i] & 1) ? 0 : 4)) & 15];
      break;
    case 2:
      for (std::size_t i = 0; i < n; ++i) Dst[i] = Colors[Src[c[i]]];
      break;
    default:
      for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* p = Src + 3 * static_cast<std::size_t>(c[i]);
        Dst[i] = 0xFF000000u | static_cast<QRgb>(p[2]) << 16 | static_cast<QRgb>(p[1]) << 8 | p[0];
      }
  }
}

// Device-pixel rectangle covered by a logical rectangle under a scaling (possibly
// mirroring) transform.
QRect DeviceRect(const QTransform& T, const QRectF& Logical) {
  const QRectF R = T.mapRect(Logical);
  const int L = qRound(R.left()), Tp = qRound(R.top());
  return QRect(QPoint(L, Tp), QPoint(qRound(R.right()) - 1, qRound(R.bottom()) - 1));
}

// Converts the visible part of the image at device resolution and draws it 1:1.
// Returns false, drawing nothing, when the painter's transform rotates or shears, or
// when the target holds more than MaxPixels device pixels.
bool DrawVisiblePart(TPixelGraphic& Graphic, QPainter& Painter, const QRect& Rect, TPGPaintPalette& Palette,
                     std::int64_t MaxPixels) {
  const QTransform T = Painter.deviceTransform();
  if (T.type() > QTransform::TxScale || T.m11() == 0 || T.m22() == 0) return false;
  // Without the painter's own transform: the device pixel ratio and, for a widget
  // painted into its window's backing store, the widget's place in it.
  Painter.save();
  Painter.setWorldTransform(QTransform());
  const QTransform Base = Painter.deviceTransform();
  Painter.restore();
  QPaintDevice* Device = Painter.device();

  const QRect Target = DeviceRect(T, QRectF(Rect));
  if (Target.isEmpty()) return true;
  if (static_cast<std::int64_t>(Target.width()) * Target.height() > MaxPixels) return false;
  QRect Visible = Target & DeviceRect(Base, QRectF(0, 0, Device->width(), Device->height()));
  if (Painter.hasClipping()) {
    // The clip's bounds in device pixels, rounded outwards.
    const QRectF Clip = T.mapRect(Painter.clipBoundingRect());
    Visible &= QRect(QPoint(qFloor(Clip.left()), qFloor(Clip.top())),
                     QPoint(qCeil(Clip.right()) - 1, qCeil(Clip.bottom()) - 1));
  }
  if (Visible.isEmpty()) return true;

  const int W = Graphic.GetWidth(), H = Graphic.GetHeight();
  const int Depth = Graphic.GetBitCountNum();
  const QRgb* Colors = Depth < 3 ? PaletteColors(Graphic, Palette).data() : nullptr;
  std::vector<int> Columns = SampleMap(Visible.left() - Target.left(), Visible.width(), Target.width(), W);
  std::vector<int> Rows = SampleMap(Visible.top() - Target.top(), Visible.height(), Target.height(), H);
  // A mirroring transform: the device's left (top) shows the image's right (bottom).
  if (T.m11() < 0)
    for (int& c : Columns) c = W - 1 - c;
  if (T.m22() < 0)
    for (int& r : Rows) r = H - 1 - r;

  QImage Out(Visible.size(), QImage::Format_RGB32);
  if (Out.isNull()) return true;  // no memory for the visible part: nothing drawn
  const std::uint8_t* Bits = Graphic.GetBits();
  const std::size_t Stride = static_cast<std::size_t>(Graphic.BytesPerLine());
  for (int y = 0; y < Visible.height(); ++y) {
    auto* Dst = reinterpret_cast<QRgb*>(Out.scanLine(y));
    if (y > 0 && Rows[static_cast<std::size_t>(y)] == Rows[static_cast<std::size_t>(y) - 1]) {
      std::memcpy(Dst, Out.constScanLine(y - 1), static_cast<std::size_t>(Visible.width()) * sizeof(QRgb));
      continue;
    }
    // Bottom-up memory: image row r is memory row H - 1 - r.
    const std::uint8_t* Src = Bits + static_cast<std::size_t>(H - 1 - Rows[static_cast<std::size_t>(y)]) * Stride;
    SampleRow(Src, Depth, Columns, Colors, Dst);
  }

  Painter.save();
  Painter.setWorldTransform(QTransform());
  Out.setDevicePixelRatio(Base.m11());
  Painter.drawImage(Base.inverted().map(QPointF(Visible.topLeft())), Out);
  Painter.restore();
  return true;
}

// The whole image at its own resolution, flipped upright by the painter, without
// smoothing (which a device may still apply).
void DrawWhole(TPixelGraphic& Graphic, QPainter& Painter, const QRect& Rect, TPGPaintPalette& Palette) {
  QImage Image = WrapBottomUp(Graphic);
  if (Image.isNull()) return;
  if (Graphic.GetBitCountNum() < 3) {
    const auto& Colors = PaletteColors(Graphic, Palette);
    Image.setColorTable(QList<QRgb>(Colors.begin(), Colors.begin() + Graphic.MaxPaletteCount()));
  }
  Painter.save();
  Painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  Painter.translate(Rect.left(), Rect.top() + Rect.height());
  Painter.scale(static_cast<qreal>(Rect.width()) / Graphic.GetWidth(),
                -static_cast<qreal>(Rect.height()) / Graphic.GetHeight());
  Painter.drawImage(QPointF(0, 0), Image);
  Painter.restore();
}

}  // namespace

void DrawToDC(TPixelGraphic& Graphic, QPainter& Painter, const QRect& Rect, TPGPaintPalette* Palette) {
  if (Graphic.GetWidth() <= 0 || Graphic.GetHeight() <= 0 || Graphic.GetEmpty() || !Painter.isActive()) return;
  TPGPaintPalette Local;
  TPGPaintPalette& Used = Palette ? *Palette : Local;
  // Screens, pixmaps and images get what is visible; printers and PDF files get the
  // image at device resolution too, so that no viewer or driver blurs its pixels, as
  // long as that stays a sensible size.
  const QPaintEngine* Engine = Painter.paintEngine();
  const bool Raster = Engine && Engine->type() == QPaintEngine::Raster;
  constexpr std::int64_t MaxPrintPixels = 64LL << 20;
  if (DrawVisiblePart(Graphic, Painter, Rect, Used, Raster ? INT64_MAX : MaxPrintPixels)) return;
  DrawWhole(Graphic, Painter, Rect, Used);
}

}  // namespace pg
