/*
 * Implements the viewer TPGImage, a scroll area whose viewport holds a picture box (TPicBox) that
 * passes mouse input, in picture-box units, to the selection tool and to listeners. Layout works
 * in device units: PixelGraphicChanged computes the auto size, Rearrange places the box from
 * ComputeLayout and sets the scroll ranges, and paintEvent fills the margins and draws the tiles.
 * At each paint, PreparePaintPixelGraphic decides whether the image itself or a display copy is
 * drawn; the copy is made by a TCreatePaintPGThread and arrives through HandOver. Every path that
 * replaces the image or hands it out first stops that producer, because it reads the image.
 */
#include "pgraphic/qt/pg_image.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyle>
#include <QtMath>

#include <cmath>

#include "pgraphic/exceptions.h"
#include "pgraphic/lang_str.h"
#include "pgraphic/qt/captioned_controls.h"
#include "pgraphic/qt/display_copy.h"
#include "pgraphic/qt/draw.h"
#include "pgraphic/qt/progress_clock.h"

namespace pg {

namespace {

// Zoom step of one wheel notch with Ctrl held, and of ZoomIn and ZoomOut.
constexpr long double ZoomStep = 1.25L;

// The centre of a size in fractional units: a width of 101 gives x = 50.5.
QPointF Middle(QSize Size) { return {Size.width() / 2.0, Size.height() / 2.0}; }

}  // namespace

// --- picture box -------------------------------------------------------------------

TPicBox::TPicBox(TPGImage& Viewer, QWidget* Parent) : QWidget(Parent), FViewer(Viewer) {
  // Tracking lets MouseMove reach the selection tool without a button held.
  setMouseTracking(true);
  // Qt fills no background for the box, so the image the viewer painted on the viewport shows
  // through under the tool's marks.
  setAttribute(Qt::WA_NoSystemBackground);
}

void TPicBox::paintEvent(QPaintEvent*) {
  QPainter Painter(this);
  // The box paints only the selection tool's marks; the image is drawn by the viewer on the
  // viewport underneath.
  FViewer.SelectionTool().Paint(Painter);
  emit Painted();
}

void TPicBox::mousePressEvent(QMouseEvent* Event) {
  // Positions are converted to picture-box units before the tool and the listeners see them.
  const QPoint P = FViewer.PicBoxPointOf(Event->position());
  FViewer.SelectionTool().MousePress(Event->button(), P);
  emit MousePressed(Event->button(), Event->modifiers(), P);
}

void TPicBox::mouseMoveEvent(QMouseEvent* Event) {
  const QPoint P = FViewer.PicBoxPointOf(Event->position());
  FViewer.SelectionTool().MouseMove(P);
  emit MouseMoved(Event->modifiers(), P);
}

void TPicBox::mouseReleaseEvent(QMouseEvent* Event) {
  const QPoint P = FViewer.PicBoxPointOf(Event->position());
  // Unlike press and move, the listeners hear the release before the tool handles it.
  emit MouseReleased(Event->button(), Event->modifiers(), P);
  FViewer.SelectionTool().MouseRelease(P);
}

// --- construction ------------------------------------------------------------------

TPGImage::TPGImage(QWidget* Parent)
    : QAbstractScrollArea(Parent),
      FPaintThread(std::make_unique<TCreatePaintPGThread>(true)),
      FColor(palette().color(QPalette::Window)),
      FPicBoxColor(palette().color(QPalette::Button)),
      FPicBoxFrameColor(palette().color(QPalette::Dark)),
      FProgressClockBkColor(palette().color(QPalette::Button)),
      FProgressClockLineColor(palette().color(QPalette::Dark)) {
  // The paint settings start at the screen's depth; SetDisplayDepth can replace it later.
  FSettings.DisplayDepth = ScreenDepth();
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  setFocusPolicy(Qt::WheelFocus);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  FSelectionTool = new TSelectionTool(*this);
  FPicBox = new TPicBox(*this, viewport());
  // The box starts with no size; Rearrange gives it one once a layout is computed.
  FPicBox->setGeometry(0, 0, 0, 0);
  resize(100, 100);
}

// The producer may still be reading the image, so it must end before the members it uses are
// destroyed.
TPGImage::~TPGImage() { StopPaintThread(); }

// Units are device pixels: at a ratio of 1.5, a widget 100 pixels wide is 150 units.
qreal TPGImage::UnitRatio() const { return devicePixelRatioF(); }

// The frame width in units: a 2-pixel frame at ratio 1.5 gives qRound(3.0) = 3.
int TPGImage::BorderWidth() const { return qRound(frameWidth() * UnitRatio()); }

QPoint TPGImage::UnitsFromWidget(QPointF P) const {
  const qreal r = UnitRatio();
  // Flooring keeps a point inside the unit it falls in: 10.7 widget pixels at ratio 1.5 are 16.05,
  // so unit 16.
  return QPoint(qFloor(P.x() * r), qFloor(P.y() * r));
}

QPoint TPGImage::PicBoxOrigin() const {
  // The layout offset minus the scrolled amount: with X0 = 40 and the bar at 100, the box starts
  // at -60 units.
  return {FLayoutX0 - horizontalScrollBar()->value(), FLayoutY0 - verticalScrollBar()->value()};
}

QPoint TPGImage::PicBoxPointOf(QPointF P) const {
  // Through the viewport: the picture box's widget position is rounded to whole widget
  // pixels, its origin in units is exact.
  return UnitsFromWidget(P + FPicBox->pos()) - PicBoxOrigin();
}

QSize TPGImage::ScrollBarExtents() const {
  // The style's scroll bar thickness in units, used for both bars.
  const int e = qRound(style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) * UnitRatio());
  return {e, e};
}

// --- the image ---------------------------------------------------------------------

void TPGImage::StopPaintThread() {
  // Called before anything touches the image, because the worker reads it; it also works on the
  // idle producer the viewer starts with.
  FPaintThread->Terminate();
  FPaintThread->WaitFor();
}

TPixelGraphic* TPGImage::PixelGraphic() {
  // Handing the image out lets the caller change it, so the producer that reads it is stopped
  // first.
  StopPaintThread();
  return FPixelGraphic.get();
}

void TPGImage::HookEvents(TPixelGraphic& Graphic) {
  // Every change of the image goes through PixelGraphicChanged, which lays out again and marks the
  // display copy stale.
  Graphic.SetOnChange([this](TObject*) { PixelGraphicChanged(); });
  Graphic.SetOnProgress([this](TObject* Sender, int Step, int Max, bool& Abort) {
    // The handlers are looked up at each event, so they can be assigned after the image was
    // hooked.
    if (OnPixelGraphicProgress) OnPixelGraphicProgress(Sender, Step, Max, Abort);
  });
  Graphic.SetOnProgressStart([this](TObject* Sender) {
    if (OnPixelGraphicProgressStart) OnPixelGraphicProgressStart(Sender);
  });
  Graphic.SetOnProgressEnd([this](TObject* Sender) {
    if (OnPixelGraphicProgressEnd) OnPixelGraphicProgressEnd(Sender);
  });
}

void TPGImage::DiscardPaintImage() {
  FPaintPixelGraphic.reset();
  // The stale flag makes the next paint decide afresh instead of trusting FPaintBuiltFor.
  FPaintStale = true;
}

void TPGImage::ReplaceImage(std::unique_ptr<TPixelGraphic> Value) {
  // The producer stops before the old image is freed, since it may still be reading it.
  StopPaintThread();
  FPixelGraphic.reset();
  DiscardPaintImage();
  // A null value leaves the viewer empty; a real image is hooked before it is stored.
  if (Value) HookEvents(*Value);
  FPixelGraphic = std::move(Value);
  // A new image shows under the rule's stretch and zoom again, which drops any zoom set by ZoomIn
  // or the wheel.
  FStretch = FRuleStretch;
  FZoomFactor = FRuleZoom;
  PixelGraphicChanged();
}

void TPGImage::SetPixelGraphic(const TPixelGraphic* Value) {
  std::unique_ptr<TPixelGraphic> Copy;
  if (Value) {
    Copy = std::make_unique<TPixelGraphic>();
    // The viewer's image is a new object filled by Assign, so the caller's object is never hooked
    // or owned by the viewer.
    Copy->Assign(Value);
  }
  ReplaceImage(std::move(Copy));
}

void TPGImage::TakePixelGraphic(std::unique_ptr<TPixelGraphic> Value) { ReplaceImage(std::move(Value)); }

void TPGImage::LoadFromFileIndex(const std::string& FileName, int Index) {
  // Cleared first, so a failed load leaves no name behind.
  FFileName.clear();
  if (FShowHourGlass) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  // The guard undoes the cursor on every exit, the throwing ones too; Shown captures the setting
  // at this moment, so a change to FShowHourGlass in between cannot unbalance the cursor.
  const auto RestoreCursor = qScopeGuard([Shown = FShowHourGlass] {
    if (Shown) QGuiApplication::restoreOverrideCursor();
  });
  StopPaintThread();
  FPixelGraphic.reset();
  FStretch = FRuleStretch;
  FZoomFactor = FRuleZoom;
  // With an old picture kept, it stays up until the new one is ready.
  if (FKeepOldPaintPixelGraphic && FUseThread) FPaintStale = true; else DiscardPaintImage();
  // Only the part after the last slash, backslash or colon is tested: a path like "pics/" has an
  // empty name part, so nothing is read and the viewer stays empty.
  const std::size_t Cut = FileName.find_last_of("/\\:");
  const std::string NamePart = Cut == std::string::npos ? FileName : FileName.substr(Cut + 1);
  if (!NamePart.empty()) {
    auto Graphic = std::make_unique<TPixelGraphic>();
    Graphic->SetReadWarningAction(FReadWarningAction);
    Graphic->SetBackGroundColor(FBackGroundColor);
    try {
      Graphic->LoadFromFileIndex(FileName, Index);
    } catch (...) {
      Graphic.reset();
      PixelGraphicChanged();
      throw;
    }
    // Hooked only after a successful load, so the read's own progress never reaches the viewer's
    // handlers.
    HookEvents(*Graphic);
    FPixelGraphic = std::move(Graphic);
  }
  // An empty name part still records FileName.
  FFileName = FileName;
  PixelGraphicChanged();
}

void TPGImage::SaveToFile(const std::string& FileName) {
  FFileName.clear();
  // Without an image this raises EPGEmpty before anything else is touched.
  if (!FPixelGraphic) throw EPGEmpty(PGLangStrS1(16, "PixelGraphic"));
  // The worker may still be reading the image that is about to be saved.
  StopPaintThread();
  FPixelGraphic->SetSaveColorResWarningAction(FSaveColorResWarningAction);
  FPixelGraphic->SaveToFile(FileName);
  // The name is kept only after the save returned without raising.
  FFileName = FileName;
}

// --- layout ------------------------------------------------------------------------

void TPGImage::PixelGraphicChanged() {
  StopPaintThread();
  // A missing image lays out as 0 by 0.
  const int W = FPixelGraphic ? FPixelGraphic->GetWidth() : 0;
  const int H = FPixelGraphic ? FPixelGraphic->GetHeight() : 0;
  const qreal r = UnitRatio();
  // Limits are given in widget pixels and scaled to units; values of a quarter of the int range or
  // more pass unchanged, since at ratio 2 a value of 2147483647 would double past the range.
  auto Limit = [r](int Value) { return Value >= 2147483647 / 4 ? Value : qRound(Value * r); };
  const QSize Bars = ScrollBarExtents();
  const QSize Units = ComputeAutoSize({W, H, BorderWidth(), Limit(FAutoSizeMinWidth), Limit(FAutoSizeMaxWidth),
                                       Limit(FAutoSizeMinHeight), Limit(FAutoSizeMaxHeight), Bars.height(), Bars.width()});
  // Back to widget pixels, rounded up so the widget holds every unit: 301 units at ratio 2 give
  // 151 pixels.
  const QSize Wanted(qCeil(Units.width() / r), qCeil(Units.height() / r));
  // Emitted even without AutoSize, so an owner can size the viewer itself.
  emit NewAutoSize(Wanted.width(), Wanted.height());
  FPaintStale = true;
  if (FAutoSize && Wanted != size()) resize(Wanted);  // the resize lays out anew
  else Rearrange(false);
  emit ImageChanged();
}

void TPGImage::resizeEvent(QResizeEvent* Event) {
  // Zeroing the box's recorded size means Rearrange never finds the same size and always places
  // the box anew.
  FPicBox->FUnitWidth = FPicBox->FUnitHeight = 0;
  FPicBox->setGeometry(0, 0, 0, 0);
  QAbstractScrollArea::resizeEvent(Event);
  Rearrange(true);
}

QRect TPGImage::PicBoxRectUnits() const { return QRect(PicBoxOrigin(), PicBoxUnits()); }

void TPGImage::PlacePicBox() {
  const qreal r = UnitRatio();
  const QPoint Origin = PicBoxOrigin();
  // The origin is floored and the size ceiled so the box covers every unit it owns: at ratio 1.5
  // an origin of 31 units becomes 20 pixels and a 100-unit width 67.
  FPicBox->setGeometry(QRect(QPoint(qFloor(Origin.x() / r), qFloor(Origin.y() / r)),
                             QSize(qCeil(FPicBox->FUnitWidth / r), qCeil(FPicBox->FUnitHeight / r))));
}

QSize TPGImage::ClientUnits() const {
  // Computed rather than read from the viewport: the scroll area shows and hides its
  // bars later, from the event loop.
  const qreal r = UnitRatio();
  const QSize Bars = ScrollBarExtents();
  const int ContentW = FLayoutX0 + FPicBox->FUnitWidth, ContentH = FLayoutY0 + FPicBox->FUnitHeight;
  // The widget minus the frame on both sides.
  int W = qRound(width() * r) - 2 * BorderWidth(), H = qRound(height() * r) - 2 * BorderWidth();
  bool HBar = false, VBar = false;
  // Two passes, because one bar can shrink the client enough to need the other: content 495x410 in
  // 500x400 with 16-unit bars gets the vertical bar first (W = 484), then the second pass adds the
  // horizontal one (H = 384).
  for (int Pass = 0; Pass < 2; ++Pass) {
    if (!HBar && ContentW > W) H -= Bars.height(), HBar = true;
    if (!VBar && ContentH > H) W -= Bars.width(), VBar = true;
  }
  // Clamped to 0 for a widget smaller than its frame and bars.
  return {std::max(0, W), std::max(0, H)};
}

void TPGImage::UpdateScrollRanges() {
  const QSize Client = ClientUnits();
  const qreal r = UnitRatio();
  // The range is the content beyond the client: 1000 units of content in a 600-unit client give 0
  // to 400.
  horizontalScrollBar()->setRange(0, std::max(0, FLayoutX0 + FPicBox->FUnitWidth - Client.width()));
  verticalScrollBar()->setRange(0, std::max(0, FLayoutY0 + FPicBox->FUnitHeight - Client.height()));
  // A page step of at least 1, also for a collapsed client.
  horizontalScrollBar()->setPageStep(std::max(1, Client.width()));
  verticalScrollBar()->setPageStep(std::max(1, Client.height()));
  // One arrow click scrolls 20 widget pixels, expressed in units.
  horizontalScrollBar()->setSingleStep(qRound(20 * r));
  verticalScrollBar()->setSingleStep(qRound(20 * r));
}

bool TPGImage::Scrollable() const {
  // Judged by IsScrollable from the client, the box size and whether each bar currently has room
  // to move.
  return IsScrollable(ClientUnits(), PicBoxUnits(), horizontalScrollBar()->maximum() > 0,
                      verticalScrollBar()->maximum() > 0);
}

void TPGImage::Rearrange(bool Force) {
  TLayoutInput In;
  In.ImageWidth = FPixelGraphic ? FPixelGraphic->GetWidth() : 0;
  In.ImageHeight = FPixelGraphic ? FPixelGraphic->GetHeight() : 0;
  const qreal r = UnitRatio();
  In.AreaWidth = qRound(width() * r) - 2 * BorderWidth();
  In.AreaHeight = qRound(height() * r) - 2 * BorderWidth();
  const QSize Bars = ScrollBarExtents();
  In.HScrollBarHeight = Bars.height();
  In.VScrollBarWidth = Bars.width();
  In.Stretch = FStretch;
  In.ZoomFactor = FZoomFactor;
  In.Center = FCenter;
  const TLayout L = ComputeLayout(In);

  // ZoomChanged fires only when the layout's scale differs from the last one reported; ZoomKeeping
  // also converts by FReportedScale.
  if (L.Scale != FReportedScale) {
    FReportedScale = L.Scale;
    emit ZoomChanged(static_cast<double>(L.Scale));
  }

  // Lambdas, because ClientUnits depends on the box size and must be read after that size is
  // updated below.
  auto CentredH = [&] { return CenteringScrollPosition(L.PicBoxWidth, ClientUnits().width()); };
  auto CentredV = [&] { return CenteringScrollPosition(L.PicBoxHeight, ClientUnits().height()); };
  // When the box keeps its size, a rearrange that is neither forced nor FRearrangeAlways only
  // repaints; a forced one also stops here if the origin and the scroll positions already match
  // this layout.
  const bool SameSize = FPicBox->FUnitWidth == L.PicBoxWidth && FPicBox->FUnitHeight == L.PicBoxHeight;
  if (SameSize) {
    const bool ScrollAgrees =
        FCenter ? ((!L.HBarCounted || horizontalScrollBar()->value() == std::max(0, CentredH())) &&
                   (!L.VBarCounted || verticalScrollBar()->value() == std::max(0, CentredV())))
                : horizontalScrollBar()->value() == 0 && verticalScrollBar()->value() == 0;
    const bool InPlace = FLayoutX0 == L.X0 && FLayoutY0 == L.Y0 && ScrollAgrees;
    if (!(FRearrangeAlways || Force) || InPlace) {
      Repaint();
      return;
    }
  }

  {
    // The scroll bars move while the picture box is placed: nothing scrolls or paints.
    const QScopedValueRollback LayingOut(FLayingOut, true);
    // Reset before the ranges change, then set again below: centred where a bar is counted,
    // otherwise left at 0.
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    FLayoutX0 = L.X0;
    FLayoutY0 = L.Y0;
    FPicBox->FUnitWidth = L.PicBoxWidth;
    FPicBox->FUnitHeight = L.PicBoxHeight;
    // Ranges first, because setValue is clamped to the range in force and the centring values
    // would be cut to the old maximum.
    UpdateScrollRanges();
    if (FCenter) {
      if (L.HBarCounted) horizontalScrollBar()->setValue(CentredH());
      if (L.VBarCounted) verticalScrollBar()->setValue(CentredV());
    }
    // Placed last, once the scroll values it subtracts are final.
    PlacePicBox();
  }
  Repaint();
}

void TPGImage::scrollContentsBy(int Dx, int Dy) {
  // While Rearrange moves the bars, it places the box itself.
  if (FLayingOut) return;
  const qreal r = UnitRatio();
  // Whole widget pixels scroll what is on screen and repaint only the exposed band.
  if (r == 1.0) {
    viewport()->scroll(Dx, Dy);
    PlacePicBox();
  } else {
    // At a fractional ratio a scroll in units is no whole widget pixel, so the box is placed again
    // and everything is repainted.
    PlacePicBox();
    Repaint();
  }
}

bool TPGImage::viewportEvent(QEvent* Event) {
  // Over the margins the viewer's own cursor shows, unless the application changes it.
  if (Event->type() == QEvent::Enter && OnSetCursor) {
    // OnSetCursor may change the cursor passed to it; what it leaves is set on the viewport at
    // each entry.
    QCursor Cursor = cursor();
    OnSetCursor(this, Cursor);
    viewport()->setCursor(Cursor);
  }
  return QAbstractScrollArea::viewportEvent(Event);
}

const TPGLogPalette* TPGImage::GetPalette() {
  // The palette of whatever is drawn; asking for it can start a display copy's production.
  TPixelGraphic* Drawn = PreparePaintPixelGraphic() ? FPaintPixelGraphic.get() : FPixelGraphic.get();
  if (!Drawn) return nullptr;
  const TPaletteIdent Ident = Drawn->PaletteIdent();
  // The system's own colours need no palette of their own.
  if (Ident == pBlackWhite || Ident == pSysGray4 || Ident == pSys16) return nullptr;
  return Drawn->GetPalette();
}

void TPGImage::Repaint() {
  // Both the viewport (margins and image) and the picture box (selection marks) are redrawn.
  viewport()->update();
  FPicBox->update();
  // Captions placed over the picture are redrawn with it.
  InvalidateTransparentChildren(viewport());
}

// --- painting ----------------------------------------------------------------------

void TPGImage::paintEvent(QPaintEvent* Event) {
  // No painting while Rearrange has the layout half changed.
  if (FLayingOut) return;
  QPainter Painter(viewport());
  const qreal r = UnitRatio();
  Painter.scale(1 / r, 1 / r);
  // The painter works in units, so the update rectangle is scaled by the ratio and widened to
  // whole units: x from 3 to 10 at ratio 1.5 gives 4.5 to 15, so 4 to 15.
  const QRect Clip = QRectF(QRectF(Event->rect()).topLeft() * r, QRectF(Event->rect()).size() * r).toAlignedRect();
  Painter.setClipRect(Clip);
  Paint(Painter, Clip);
}

namespace {

// Draws Image into Rect, mirrored as asked.
void DrawTile(TPixelGraphic& Image, QPainter& Painter, const QRect& Rect, bool FlipH, bool FlipV, TPGPaintPalette& Palette) {
  // Unflipped tiles are drawn directly.
  if (!FlipH && !FlipV) {
    DrawToDC(Image, Painter, Rect, &Palette);
    return;
  }
  Painter.save();
  // For a flip the origin moves to the opposite edge and the axis is negated, so an image drawn at
  // 0,0 lands mirrored in Rect: a 100-wide tile at x 20 flipped horizontally is drawn leftwards
  // from x 120.
  Painter.translate(Rect.left() + (FlipH ? Rect.width() : 0), Rect.top() + (FlipV ? Rect.height() : 0));
  Painter.scale(FlipH ? -1 : 1, FlipV ? -1 : 1);
  DrawToDC(Image, Painter, QRect(0, 0, Rect.width(), Rect.height()), &Palette);
  Painter.restore();
}

}  // namespace

void TPGImage::Paint(QPainter& Painter, const QRect& Clip) {
  // The guard emits Painted on every return, including the early one for an empty frame.
  const auto End = qScopeGuard([this] { emit Painted(); });

  const qreal r = UnitRatio();
  // Rounded up so a partial unit at the edge is still filled.
  const QRect Client(0, 0, qCeil(viewport()->width() * r), qCeil(viewport()->height() * r));
  const QRect R = PicBoxRectUnits();
  // Chosen before Painting is emitted; without a thread, this call may build the display copy
  // right here.
  TPixelGraphic* Drawn = PreparePaintPixelGraphic() ? FPaintPixelGraphic.get() : FPixelGraphic.get();
  emit Painting();
  // An empty image or a collapsed box leaves nothing to draw.
  const bool SomethingToDraw = Drawn && !Drawn->GetEmpty() && R.width() > 0 && R.height() > 0;

  // The margins get the background colour only without tiling or without an image; with tiling,
  // the planned tiles are drawn there instead.
  if (FTiling == tNone || !SomethingToDraw)
    for (const QRect& Band : MarginBands(R, Client)) Painter.fillRect(Band, FColor);

  if (!SomethingToDraw) {
    Painter.setPen(FPicBoxFrameColor);
    Painter.setBrush(FPicBoxColor);
    // Shrunk by one unit so the outline's right and bottom edges stay inside R.
    if (R.width() > 0 && R.height() > 0) Painter.drawRect(R.adjusted(0, 0, -1, -1));
    // Over the empty frame the clocks show how far the display copy has come.
    if (FProgressClockVisible)
      DrawProgressClocks(Painter, R, FClockStep, FClockPercent, FProgress5Clocks, FProgressClockLineColor,
                         FProgressClockBkColor);
    return;
  }

  const TTilePlan Plan = PlanTiles(R, Client, Clip, FTiling, FFlipHorizontal, FFlipVertical);
  // A mirrored copy pays off when many tiles need the same flip.
  std::unique_ptr<TPixelGraphic> MirrorH, MirrorV, MirrorHV;
  // Each copy is made only when UsesMirroredCopy accepts that flip's group of tiles.
  if (UsesMirroredCopy(Plan.HorizontalOnly)) MirrorH = MirroredCopy(*Drawn, true, false);
  if (UsesMirroredCopy(Plan.VerticalOnly)) MirrorV = MirroredCopy(*Drawn, false, true);
  if (UsesMirroredCopy(Plan.Both)) MirrorHV = MirroredCopy(*Drawn, true, true);

  TPGPaintPalette Palette;
  std::vector<const TPixelGraphic*> DrawnOnce;
  for (const TTile& Tile : Plan.Tiles) {
    TPixelGraphic* Image = Drawn;
    bool FlipH = Tile.FlipHorizontal, FlipV = Tile.FlipVertical;
    // Tiles that need exactly the flip a copy holds draw that copy unflipped; the rest are
    // mirrored by the painter.
    if (FlipH && FlipV && MirrorHV) Image = MirrorHV.get(), FlipH = FlipV = false;
    else if (FlipH && !FlipV && MirrorH) Image = MirrorH.get(), FlipH = false;
    else if (FlipV && !FlipH && MirrorV) Image = MirrorV.get(), FlipV = false;
    // Only the first tile drawn from each image realizes its palette; later tiles of the same
    // image skip that step.
    const bool Seen = std::find(DrawnOnce.begin(), DrawnOnce.end(), Image) != DrawnOnce.end();
    Image->SetSkipRealizePalette(Seen);
    if (!Seen) DrawnOnce.push_back(Image);
    DrawTile(*Image, Painter, Tile.Rect, FlipH, FlipV, Palette);
  }
  // Cleared again so other drawing of the image realizes its palette; the mirrored copies are
  // destroyed on return.
  Drawn->SetSkipRealizePalette(false);
}

// --- paint image -------------------------------------------------------------------

bool TPGImage::PreparePaintPixelGraphic() {
  const QSize Box = PicBoxUnits();
  // Under a slow stretch mode, a copy built for another box size is stale, except with
  // ReduceOnLoad.
  FPaintStale = FPaintStale || (FSettings.StretchMode != smFast && !FSettings.ReduceOnLoad && Box != FPaintBuiltFor);
  const bool Need = PaintImageNeeded(FPixelGraphic.get(), Box, FPaintStale, FSettings);
  // Keeping the old copy needs the thread: it stays on screen until HandOver brings the new one.
  const bool KeepOld = FKeepOldPaintPixelGraphic && FUseThread;
  // A stale copy goes unless it is being kept for showing meanwhile; any copy goes once none is
  // needed.
  if (FPaintPixelGraphic && ((FPaintStale && !KeepOld) || !Need)) {
    StopPaintThread();
    FPaintPixelGraphic.reset();
  }
  // A fresh display copy, or one in the making, is not started again.
  if (!(Need && (FPaintStale || (!FPaintPixelGraphic && FPaintThread->Terminated())))) return Need;

  StopPaintThread();
  if (!KeepOld) FPaintPixelGraphic.reset();
  // The clock restarts at stage 1 and 0 percent for the new production.
  FClockStep = 1;
  FClockPercent = 0;
  try {
    // Replacing the old producer terminates it, which also drops anything it queued.
    FPaintThread = std::make_unique<TCreatePaintPGThread>(!FUseThread);
    TCreatePaintPGThread::TTarget Target;
    Target.Context = this;
    Target.OnReady = [this](std::unique_ptr<TPixelGraphic> Image) { HandOver(std::move(Image)); };
    Target.OnProgress = [this](int Step, int Percent) { ShowProgress(Step, Percent); };
    // Need implies an image, so the dereference holds; FPaintBuiltFor records the requested box
    // size, which Prepare returns also after its 1x1 fallback.
    FPaintBuiltFor = FPaintThread->Prepare(*FPixelGraphic, Box, FSettings, FUseThread, std::move(Target));
    // Cleared only after Prepare succeeded; a throw leaves it set, so the next paint tries again.
    FPaintStale = false;
    // Without a thread the producer runs here, and HandOver has already run when this returns.
    if (FUseThread) FPaintThread->Resume(); else FPaintThread->DoTheWork();
  } catch (...) {
    // Nothing could be prepared: the empty frame shows, and the next paint tries again.
  }
  // Need tells the caller to draw FPaintPixelGraphic, which may still be null while it is in the
  // making; the empty frame then shows.
  return Need;
}

void TPGImage::HandOver(std::unique_ptr<TPixelGraphic> PaintImage) {
  // A failed production hands over nothing and the current state stays.
  if (!PaintImage) return;
  if (FSettings.ReduceOnLoad) {
    // The image itself becomes the display copy, once; the producer that read it is
    // finished but may still be tidying up.
    FPaintThread->WaitFor();
    FPaintPixelGraphic.reset();
    // The reduced image replaces the viewer's own and gets its events, as any new image does.
    HookEvents(*PaintImage);
    FPixelGraphic = std::move(PaintImage);
  } else {
    FPaintPixelGraphic = std::move(PaintImage);
  }
  Repaint();
}

void TPGImage::ShowProgress(int Step, int Percent) {
  // Only the viewport is updated: the clocks are drawn there, over the empty frame.
  FClockStep = Step;
  FClockPercent = Percent;
  viewport()->update();
}

// --- properties --------------------------------------------------------------------

#define PG_IMAGE_SETTING(Setter, Field, Condition) \
  void TPGImage::Setter(decltype(Field) Value) {    \
    if (Field == Value) return;                     \
    Field = Value;                                  \
    if (Condition) PixelGraphicChanged();           \
  }

// Each setter returns on an unchanged value; otherwise it stores it and, when the condition holds
// after the store, calls PixelGraphicChanged, which lays out and marks the copy stale. Dither
// limits matter only with dithering on, auto-size limits only with AutoSize.
PG_IMAGE_SETTING(SetAllow24BitStretch, FSettings.Allow24BitStretch, true)
PG_IMAGE_SETTING(SetAutoSizeMaxWidth, FAutoSizeMaxWidth, FAutoSize)
PG_IMAGE_SETTING(SetAutoSizeMaxHeight, FAutoSizeMaxHeight, FAutoSize)
PG_IMAGE_SETTING(SetAutoSizeMinWidth, FAutoSizeMinWidth, FAutoSize)
PG_IMAGE_SETTING(SetAutoSizeMinHeight, FAutoSizeMinHeight, FAutoSize)
PG_IMAGE_SETTING(SetDither, FSettings.Dither, true)
PG_IMAGE_SETTING(SetDitherErrorLimit, FSettings.DitherErrorLimit, FSettings.Dither)
PG_IMAGE_SETTING(SetDitherErrorLimitAuto, FSettings.DitherErrorLimitAuto, FSettings.Dither)
PG_IMAGE_SETTING(SetDitherErrorLimitSoft, FSettings.DitherErrorLimitSoft, FSettings.Dither)
PG_IMAGE_SETTING(SetPalette8BitSys24BitGraphic, FSettings.Palette8BitSys24BitGraphic, true)
PG_IMAGE_SETTING(SetPalette8BitSys8BitGraphic, FSettings.Palette8BitSys8BitGraphic, true)
PG_IMAGE_SETTING(SetRGBWeighting, FSettings.RGBWeighting, true)
PG_IMAGE_SETTING(SetStretchMode, FSettings.StretchMode, true)
PG_IMAGE_SETTING(SetDisplayDepth, FSettings.DisplayDepth, true)

#undef PG_IMAGE_SETTING

void TPGImage::SetAutoSize(bool Value) {
  // Lays out again even for an unchanged value, so turning AutoSize on resizes at once.
  FAutoSize = Value;
  PixelGraphicChanged();
}

void TPGImage::SetCenter(bool Value) {
  FCenter = Value;
  // Forced, so the box is centred or moved back to the origin at once.
  Rearrange(true);
}

void TPGImage::SetColor(QColor Value) {
  // Colours, flips and tiling need only a repaint: the layout and the display copy stay.
  FColor = Value;
  Repaint();
}

void TPGImage::SetPicBoxColor(QColor Value) {
  FPicBoxColor = Value;
  Repaint();
}

void TPGImage::SetFlipHorizontal(bool Value) {
  FFlipHorizontal = Value;
  Repaint();
}

void TPGImage::SetFlipVertical(bool Value) {
  FFlipVertical = Value;
  Repaint();
}

void TPGImage::SetTiling(TTiling Value) {
  FTiling = Value;
  Repaint();
}

void TPGImage::SetUseThread(bool Value) {
  // The current producer stops and the copy is marked stale, so the next paint builds it the new
  // way.
  FUseThread = Value;
  StopPaintThread();
  FPaintStale = true;
  Repaint();
}

// --- zoom --------------------------------------------------------------------------

void TPGImage::SetStretch(TStretch Value) {
  // Sets both the shown stretch and the rule that a new image and ResetZoom return to.
  FStretch = FRuleStretch = Value;
  Rearrange(true);
}

void TPGImage::SetZoomFactor(long double Value) {
  // The rule's factor is stored even when the shown one already equals it; the layout changes only
  // when the shown factor does.
  FRuleZoom = Value;
  if (Value == FZoomFactor) return;
  FZoomFactor = Value;
  Rearrange(true);
}

void TPGImage::ShowZoom(TStretch Stretch, long double Zoom) {
  // Nothing happens when both already show.
  if (Stretch == FStretch && Zoom == FZoomFactor) return;
  FStretch = Stretch;
  FZoomFactor = Zoom;
  Rearrange(true);
}

long double TPGImage::ShownZoom() const {
  // Under the zoom rule its factor (0 and below show scale 1); under the others the
  // uniform scale they gave.
  if (FStretch == sZoomKAR) return FZoomFactor > 0 ? FZoomFactor : 1.0L;
  return FReportedScale > 0 ? FReportedScale : 1.0L;
}

void TPGImage::ZoomKeeping(long double Zoom, QPointF Anchor) {
  // The anchor, in viewport units, becomes an image position under the old scale: with X0 = 10,
  // scroll 90, anchor 200 and scale 2, image x is (200 + 90 - 10) / 2 = 140.
  const long double OldScale = FReportedScale > 0 ? FReportedScale : 1.0L;
  const QPoint Scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
  const long double ImageX = (Anchor.x() + Scroll.x() - FLayoutX0) / OldScale;
  const long double ImageY = (Anchor.y() + Scroll.y() - FLayoutY0) / OldScale;
  // ShowZoom lays out again, which updates FReportedScale and FLayoutX0.
  ShowZoom(sZoomKAR, Zoom);
  const long double NewScale = FReportedScale > 0 ? FReportedScale : 1.0L;
  // The view scrolls so that this image point is under the anchor again: at scale 2.5 with X0
  // still 10, 140·2.5 + 10 - 200 = 160; setValue clamps to the range.
  horizontalScrollBar()->setValue(static_cast<int>(std::lround(ImageX * NewScale + FLayoutX0 - Anchor.x())));
  verticalScrollBar()->setValue(static_cast<int>(std::lround(ImageY * NewScale + FLayoutY0 - Anchor.y())));
}

// Fit keeps the current factor, so a later switch back to zoom returns to it.
void TPGImage::ZoomToFit() { ShowZoom(sAlwaysKAR, FZoomFactor); }

// Zooms about the client's centre.
void TPGImage::ZoomActualPixels() { ZoomKeeping(1.0L, Middle(ClientUnits())); }

void TPGImage::ZoomIn() { ZoomKeeping(ShownZoom() * ZoomStep, Middle(ClientUnits())); }

void TPGImage::ZoomOut() { ZoomKeeping(ShownZoom() / ZoomStep, Middle(ClientUnits())); }

// Back to the rule that SetStretch and SetZoomFactor last set.
void TPGImage::ResetZoom() { ShowZoom(FRuleStretch, FRuleZoom); }

void TPGImage::wheelEvent(QWheelEvent* Event) {
  // A plain wheel scrolls; zooming needs Ctrl, the zoom rule and an image.
  if (!(Event->modifiers() & Qt::ControlModifier) || FStretch != sZoomKAR || !FPixelGraphic) {
    QAbstractScrollArea::wheelEvent(Event);
    return;
  }
  // Only whole notches of 120 count: a smooth-scrolling delta of 60 gives 0 and the event is
  // dropped without being accepted.
  const int Notches = Event->angleDelta().y() / 120;
  if (Notches == 0) return;
  // Keep the image point under the cursor where it is; wheel events arrive through the
  // viewport.
  ZoomKeeping(ShownZoom() * std::pow(ZoomStep, static_cast<long double>(Notches)), Event->position() * UnitRatio());
  Event->accept();
}

// --- coordinates ---------------------------------------------------------------------

QPoint TPGImage::PicBoxFromImagePoint(QPoint P) const {
  // Each axis maps on its own, from the image's size to the box's recorded unit size; without an
  // image the size is 0.
  const int W = FPixelGraphic ? FPixelGraphic->GetWidth() : 0, H = FPixelGraphic ? FPixelGraphic->GetHeight() : 0;
  return {PicBoxFromImage(P.x(), W, FPicBox->FUnitWidth), PicBoxFromImage(P.y(), H, FPicBox->FUnitHeight)};
}

QPoint TPGImage::ImageFromPicBoxPoint(QPoint P) const {
  // The inverse of PicBoxFromImagePoint, with the same sizes.
  const int W = FPixelGraphic ? FPixelGraphic->GetWidth() : 0, H = FPixelGraphic ? FPixelGraphic->GetHeight() : 0;
  return {ImageFromPicBox(P.x(), W, FPicBox->FUnitWidth), ImageFromPicBox(P.y(), H, FPicBox->FUnitHeight)};
}

}  // namespace pg
