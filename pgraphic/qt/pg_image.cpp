#include "pgraphic/qt/pg_image.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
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
#include "pgraphic/qt/viewer_cursors.h"

namespace pg {

namespace {

// Zoom step of one wheel notch with Ctrl held.
constexpr long double WheelZoomStep = 1.25L;
constexpr int SelectionTimerMs = 50;

// Restores the cursor however loading ends.
class TWaitCursor {
public:
  explicit TWaitCursor(bool Show) : FShown(Show) {
    if (FShown) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~TWaitCursor() {
    if (FShown) QGuiApplication::restoreOverrideCursor();
  }
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;

private:
  bool FShown;
};

}  // namespace

// --- picture box -------------------------------------------------------------------

TPicBox::TPicBox(TPGImage& Viewer, QWidget* Parent) : QWidget(Parent), FViewer(Viewer) {
  setMouseTracking(true);
  setAttribute(Qt::WA_NoSystemBackground);
}

void TPicBox::paintEvent(QPaintEvent*) {
  QPainter Painter(this);
  FViewer.PicBoxPaint(Painter);
  if (PicBoxOnPaint) PicBoxOnPaint(&FViewer);
}

void TPicBox::mousePressEvent(QMouseEvent* Event) {
  const QPoint P = FViewer.PicBoxPointOf(Event->position());
  FViewer.PicBoxMouseDown(Event->button(), P);
  if (PicBoxOnMouseDown) PicBoxOnMouseDown(&FViewer, Event->button(), Event->modifiers(), P.x(), P.y());
}

void TPicBox::mouseMoveEvent(QMouseEvent* Event) {
  const QPoint P = FViewer.PicBoxPointOf(Event->position());
  FViewer.PicBoxMouseMove(P);
  if (PicBoxOnMouseMove) PicBoxOnMouseMove(&FViewer, Qt::NoButton, Event->modifiers(), P.x(), P.y());
}

void TPicBox::mouseReleaseEvent(QMouseEvent* Event) {
  const QPoint P = FViewer.PicBoxPointOf(Event->position());
  if (PicBoxOnMouseUp) PicBoxOnMouseUp(&FViewer, Event->button(), Event->modifiers(), P.x(), P.y());
  FViewer.PicBoxMouseUp();
  FViewer.UpdateCursor(P);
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
  FSettings.DisplayDepth = ScreenDepth();
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  setFocusPolicy(Qt::WheelFocus);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  FPicBox = new TPicBox(*this, viewport());
  FPicBox->setGeometry(0, 0, 0, 0);
  resize(100, 100);
}

TPGImage::~TPGImage() { StopPaintThread(); }

qreal TPGImage::UnitRatio() const { return devicePixelRatioF(); }

int TPGImage::BorderWidth() const { return qRound(frameWidth() * UnitRatio()); }

QPoint TPGImage::UnitsFromWidget(QPointF P) const {
  const qreal r = UnitRatio();
  return QPoint(qFloor(P.x() * r), qFloor(P.y() * r));
}

QPoint TPGImage::PicBoxOrigin() const {
  return {FLayoutX0 - horizontalScrollBar()->value(), FLayoutY0 - verticalScrollBar()->value()};
}

QPoint TPGImage::PicBoxPointOf(QPointF P) const {
  // Through the viewport: the picture box's widget position is rounded to whole widget
  // pixels, its origin in units is exact.
  return UnitsFromWidget(P + FPicBox->pos()) - PicBoxOrigin();
}

QSize TPGImage::ScrollBarExtents() const {
  const int e = qRound(style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) * UnitRatio());
  return {e, e};
}

// --- the image ---------------------------------------------------------------------

void TPGImage::StopPaintThread() {
  FPaintThread->Terminate();
  FPaintThread->WaitFor();
}

TPixelGraphic* TPGImage::PixelGraphic() {
  StopPaintThread();
  return FPixelGraphic.get();
}

void TPGImage::HookEvents(TPixelGraphic& Graphic) {
  Graphic.SetOnChange([this](TObject*) { PixelGraphicChanged(); });
  Graphic.SetOnProgress([this](TObject* Sender, int Step, int Max, bool& Abort) {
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
  FPaintStale = true;
}

void TPGImage::ReplaceImage(std::unique_ptr<TPixelGraphic> Value) {
  StopPaintThread();
  FPixelGraphic.reset();
  DiscardPaintImage();
  if (Value) HookEvents(*Value);
  FPixelGraphic = std::move(Value);
  PixelGraphicChanged();
}

void TPGImage::SetPixelGraphic(const TPixelGraphic* Value) {
  std::unique_ptr<TPixelGraphic> Copy;
  if (Value) {
    Copy = std::make_unique<TPixelGraphic>();
    Copy->Assign(Value);
  }
  ReplaceImage(std::move(Copy));
}

void TPGImage::TakePixelGraphic(std::unique_ptr<TPixelGraphic> Value) { ReplaceImage(std::move(Value)); }

void TPGImage::LoadFromFileIndex(const std::string& FileName, int Index) {
  FFileName.clear();
  const TWaitCursor Wait(FShowHourGlass);
  StopPaintThread();
  FPixelGraphic.reset();
  // With an old picture kept, it stays up until the new one is ready.
  if (FKeepOldPaintPixelGraphic && FUseThread) FPaintStale = true; else DiscardPaintImage();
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
    HookEvents(*Graphic);
    FPixelGraphic = std::move(Graphic);
  }
  FFileName = FileName;
  PixelGraphicChanged();
}

void TPGImage::SaveToFile(const std::string& FileName) {
  FFileName.clear();
  if (!FPixelGraphic) throw EPGEmpty(PGLangStrS1(16, "PixelGraphic"));
  StopPaintThread();
  FPixelGraphic->SetSaveColorResWarningAction(FSaveColorResWarningAction);
  FPixelGraphic->SaveToFile(FileName);
  FFileName = FileName;
}

// --- layout ------------------------------------------------------------------------

void TPGImage::PixelGraphicChanged() {
  StopPaintThread();
  const int W = FPixelGraphic ? FPixelGraphic->GetWidth() : 0;
  const int H = FPixelGraphic ? FPixelGraphic->GetHeight() : 0;
  const qreal r = UnitRatio();
  auto Limit = [r](int Value) { return Value >= 2147483647 / 4 ? Value : qRound(Value * r); };
  const QSize Bars = ScrollBarExtents();
  const QSize Units = ComputeAutoSize({W, H, BorderWidth(), Limit(FAutoSizeMinWidth), Limit(FAutoSizeMaxWidth),
                                       Limit(FAutoSizeMinHeight), Limit(FAutoSizeMaxHeight), Bars.height(), Bars.width()});
  const QSize Wanted(qCeil(Units.width() / r), qCeil(Units.height() / r));
  if (OnNewAutoSize) OnNewAutoSize(this, Wanted.width(), Wanted.height());
  FPaintStale = true;
  if (FAutoSize && Wanted != size()) resize(Wanted);  // the resize lays out anew
  else Rearrange(false);
  if (OnPixelGraphicChange) OnPixelGraphicChange(this);
}

void TPGImage::resizeEvent(QResizeEvent* Event) {
  FPicBox->FUnitWidth = FPicBox->FUnitHeight = 0;
  FPicBox->setGeometry(0, 0, 0, 0);
  QAbstractScrollArea::resizeEvent(Event);
  Rearrange(true);
}

QRect TPGImage::PicBoxRectUnits() const { return QRect(PicBoxOrigin(), PicBoxUnits()); }

void TPGImage::PlacePicBox() {
  const qreal r = UnitRatio();
  const QPoint Origin = PicBoxOrigin();
  FPicBox->setGeometry(QRect(QPoint(qFloor(Origin.x() / r), qFloor(Origin.y() / r)),
                             QSize(qCeil(FPicBox->FUnitWidth / r), qCeil(FPicBox->FUnitHeight / r))));
}

QSize TPGImage::ClientUnits() const {
  // Computed rather than read from the viewport: the scroll area shows and hides its
  // bars later, from the event loop.
  const qreal r = UnitRatio();
  const QSize Bars = ScrollBarExtents();
  const int ContentW = FLayoutX0 + FPicBox->FUnitWidth, ContentH = FLayoutY0 + FPicBox->FUnitHeight;
  int W = qRound(width() * r) - 2 * BorderWidth(), H = qRound(height() * r) - 2 * BorderWidth();
  bool HBar = false, VBar = false;
  for (int Pass = 0; Pass < 2; ++Pass) {
    if (!HBar && ContentW > W) H -= Bars.height(), HBar = true;
    if (!VBar && ContentH > H) W -= Bars.width(), VBar = true;
  }
  return {std::max(0, W), std::max(0, H)};
}

void TPGImage::UpdateScrollRanges() {
  const QSize Client = ClientUnits();
  const qreal r = UnitRatio();
  horizontalScrollBar()->setRange(0, std::max(0, FLayoutX0 + FPicBox->FUnitWidth - Client.width()));
  verticalScrollBar()->setRange(0, std::max(0, FLayoutY0 + FPicBox->FUnitHeight - Client.height()));
  horizontalScrollBar()->setPageStep(std::max(1, Client.width()));
  verticalScrollBar()->setPageStep(std::max(1, Client.height()));
  horizontalScrollBar()->setSingleStep(qRound(20 * r));
  verticalScrollBar()->setSingleStep(qRound(20 * r));
}

bool TPGImage::Scrollable() const {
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

  if (L.Scale != FReportedScale) {
    FReportedScale = L.Scale;
    if (OnZoomFactorChange) OnZoomFactorChange(this);
  }

  auto CentredH = [&] { return CenteringScrollPosition(L.PicBoxWidth, ClientUnits().width()); };
  auto CentredV = [&] { return CenteringScrollPosition(L.PicBoxHeight, ClientUnits().height()); };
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

  FLayingOut = true;
  horizontalScrollBar()->setValue(0);
  verticalScrollBar()->setValue(0);
  FLayoutX0 = L.X0;
  FLayoutY0 = L.Y0;
  FPicBox->FUnitWidth = L.PicBoxWidth;
  FPicBox->FUnitHeight = L.PicBoxHeight;
  UpdateScrollRanges();
  if (FCenter) {
    if (L.HBarCounted) horizontalScrollBar()->setValue(CentredH());
    if (L.VBarCounted) verticalScrollBar()->setValue(CentredV());
  }
  PlacePicBox();
  FLayingOut = false;
  Repaint();
}

void TPGImage::scrollContentsBy(int Dx, int Dy) {
  if (FLayingOut) return;
  const qreal r = UnitRatio();
  // Whole widget pixels scroll what is on screen and repaint only the exposed band.
  if (r == 1.0) {
    viewport()->scroll(Dx, Dy);
    PlacePicBox();
  } else {
    PlacePicBox();
    Repaint();
  }
}

bool TPGImage::viewportEvent(QEvent* Event) {
  // Over the margins the viewer's own cursor shows, unless the application changes it.
  if (Event->type() == QEvent::Enter && OnSetCursor) {
    QCursor Cursor = cursor();
    OnSetCursor(this, Cursor);
    viewport()->setCursor(Cursor);
  }
  return QAbstractScrollArea::viewportEvent(Event);
}

const TPGLogPalette* TPGImage::GetPalette() {
  TPixelGraphic* Drawn = PreparePaintPixelGraphic() ? FPaintPixelGraphic.get() : FPixelGraphic.get();
  if (!Drawn) return nullptr;
  const TPaletteIdent Ident = Drawn->PaletteIdent();
  // The system's own colours need no palette of their own.
  if (Ident == pBlackWhite || Ident == pSysGray4 || Ident == pSys16) return nullptr;
  return Drawn->GetPalette();
}

void TPGImage::Repaint() {
  viewport()->update();
  FPicBox->update();
  // Captions placed over the picture are redrawn with it.
  InvalidateTransparentChildren(viewport());
}

// --- painting ----------------------------------------------------------------------

void TPGImage::paintEvent(QPaintEvent* Event) {
  if (FLayingOut) return;
  QPainter Painter(viewport());
  const qreal r = UnitRatio();
  Painter.scale(1 / r, 1 / r);
  const QRect Clip = QRectF(QRectF(Event->rect()).topLeft() * r, QRectF(Event->rect()).size() * r).toAlignedRect();
  Painter.setClipRect(Clip);
  Paint(Painter, Clip);
}

namespace {

// Draws Image into Rect, mirrored as asked.
void DrawTile(TPixelGraphic& Image, QPainter& Painter, const QRect& Rect, bool FlipH, bool FlipV, TPGPaintPalette& Palette) {
  if (!FlipH && !FlipV) {
    DrawToDC(Image, Painter, Rect, &Palette);
    return;
  }
  Painter.save();
  Painter.translate(Rect.left() + (FlipH ? Rect.width() : 0), Rect.top() + (FlipV ? Rect.height() : 0));
  Painter.scale(FlipH ? -1 : 1, FlipV ? -1 : 1);
  DrawToDC(Image, Painter, QRect(0, 0, Rect.width(), Rect.height()), &Palette);
  Painter.restore();
}

}  // namespace

void TPGImage::Paint(QPainter& Painter, const QRect& Clip) {
  struct TPaintEnd {
    TPGImage& Viewer;
    ~TPaintEnd() {
      if (Viewer.OnPaint) Viewer.OnPaint(&Viewer);
    }
  } const End{*this};

  const qreal r = UnitRatio();
  const QRect Client(0, 0, qCeil(viewport()->width() * r), qCeil(viewport()->height() * r));
  const QRect R = PicBoxRectUnits();
  TPixelGraphic* Drawn = PreparePaintPixelGraphic() ? FPaintPixelGraphic.get() : FPixelGraphic.get();
  if (OnPainting) OnPainting(this);
  const bool SomethingToDraw = Drawn && !Drawn->GetEmpty() && R.width() > 0 && R.height() > 0;

  if (FTiling == tNone || !SomethingToDraw)
    for (const QRect& Band : MarginBands(R, Client)) Painter.fillRect(Band, FColor);

  if (!SomethingToDraw) {
    Painter.setPen(FPicBoxFrameColor);
    Painter.setBrush(FPicBoxColor);
    if (R.width() > 0 && R.height() > 0) Painter.drawRect(R.adjusted(0, 0, -1, -1));
    if (FProgressClockVisible)
      DrawProgressClocks(Painter, R, FClockStep, FClockPercent, FProgress5Clocks, FProgressClockLineColor,
                         FProgressClockBkColor);
    return;
  }

  const TTilePlan Plan = PlanTiles(R, Client, Clip, FTiling, FFlipHorizontal, FFlipVertical);
  // A mirrored copy pays off when many tiles need the same flip.
  std::unique_ptr<TPixelGraphic> MirrorH, MirrorV, MirrorHV;
  if (UsesMirroredCopy(Plan.HorizontalOnly)) MirrorH = MirroredCopy(*Drawn, true, false);
  if (UsesMirroredCopy(Plan.VerticalOnly)) MirrorV = MirroredCopy(*Drawn, false, true);
  if (UsesMirroredCopy(Plan.Both)) MirrorHV = MirroredCopy(*Drawn, true, true);

  TPGPaintPalette Palette;
  std::vector<const TPixelGraphic*> DrawnOnce;
  for (const TTile& Tile : Plan.Tiles) {
    TPixelGraphic* Image = Drawn;
    bool FlipH = Tile.FlipHorizontal, FlipV = Tile.FlipVertical;
    if (FlipH && FlipV && MirrorHV) Image = MirrorHV.get(), FlipH = FlipV = false;
    else if (FlipH && !FlipV && MirrorH) Image = MirrorH.get(), FlipH = false;
    else if (FlipV && !FlipH && MirrorV) Image = MirrorV.get(), FlipV = false;
    const bool Seen = std::find(DrawnOnce.begin(), DrawnOnce.end(), Image) != DrawnOnce.end();
    Image->SetSkipRealizePalette(Seen);
    if (!Seen) DrawnOnce.push_back(Image);
    DrawTile(*Image, Painter, Tile.Rect, FlipH, FlipV, Palette);
  }
  Drawn->SetSkipRealizePalette(false);
}

// --- paint image -------------------------------------------------------------------

bool TPGImage::PreparePaintPixelGraphic() {
  const QSize Box = PicBoxUnits();
  FPaintStale = FPaintStale || (FSettings.StretchMode != smFast && !FSettings.ReduceOnLoad && Box != FPaintBuiltFor);
  const bool Need = PaintImageNeeded(FPixelGraphic.get(), Box, FPaintStale, FSettings);
  const bool KeepOld = FKeepOldPaintPixelGraphic && FUseThread;
  if (FPaintPixelGraphic && ((FPaintStale && !KeepOld) || !Need)) {
    StopPaintThread();
    FPaintPixelGraphic.reset();
  }
  // A fresh display copy, or one in the making, is not started again.
  if (!(Need && (FPaintStale || (!FPaintPixelGraphic && FPaintThread->Terminated())))) return Need;

  StopPaintThread();
  if (!KeepOld) FPaintPixelGraphic.reset();
  FClockStep = 1;
  FClockPercent = 0;
  try {
    // Replacing the old producer terminates it, which also drops anything it queued.
    FPaintThread = std::make_unique<TCreatePaintPGThread>(!FUseThread);
    TCreatePaintPGThread::TTarget Target;
    Target.Context = this;
    Target.OnReady = [this](std::unique_ptr<TPixelGraphic> Image) { HandOver(std::move(Image)); };
    Target.OnProgress = [this](int Step, int Percent) { ShowProgress(Step, Percent); };
    FPaintBuiltFor = FPaintThread->Prepare(*FPixelGraphic, Box, FSettings, FUseThread, std::move(Target));
    FPaintStale = false;
    if (FUseThread) FPaintThread->Resume(); else FPaintThread->DoTheWork();
  } catch (...) {
    // Nothing could be prepared: the empty frame shows, and the next paint tries again.
  }
  return Need;
}

void TPGImage::HandOver(std::unique_ptr<TPixelGraphic> PaintImage) {
  if (!PaintImage) return;
  if (FSettings.ReduceOnLoad) {
    // The image itself becomes the display copy, once; the producer that read it is
    // finished but may still be tidying up.
    FPaintThread->WaitFor();
    FPaintPixelGraphic.reset();
    HookEvents(*PaintImage);
    FPixelGraphic = std::move(PaintImage);
  } else {
    FPaintPixelGraphic = std::move(PaintImage);
  }
  Repaint();
}

void TPGImage::ShowProgress(int Step, int Percent) {
  FClockStep = Step;
  FClockPercent = Percent;
  viewport()->update();
}

// --- properties --------------------------------------------------------------------

void TPGImage::SetActionMode(TActionMode Value) {
  FActionMode = Value;
  Repaint();
}

#define PG_IMAGE_SETTING(Setter, Field, Condition) \
  void TPGImage::Setter(decltype(Field) Value) {    \
    if (Field == Value) return;                     \
    Field = Value;                                  \
    if (Condition) PixelGraphicChanged();           \
  }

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
  FAutoSize = Value;
  PixelGraphicChanged();
}

void TPGImage::SetCenter(bool Value) {
  FCenter = Value;
  Rearrange(true);
}

void TPGImage::SetStretch(TStretch Value) {
  FStretch = Value;
  Rearrange(true);
}

void TPGImage::SetZoomFactor(long double Value) {
  if (Value == FZoomFactor) return;
  FZoomFactor = Value;
  Rearrange(true);
}

void TPGImage::SetColor(QColor Value) {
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
  FUseThread = Value;
  StopPaintThread();
  FPaintStale = true;
  Repaint();
}

// --- wheel -------------------------------------------------------------------------

void TPGImage::wheelEvent(QWheelEvent* Event) {
  if (!(Event->modifiers() & Qt::ControlModifier) || FStretch != sZoomKAR || !FPixelGraphic) {
    QAbstractScrollArea::wheelEvent(Event);
    return;
  }
  const int Notches = Event->angleDelta().y() / 120;
  if (Notches == 0) return;
  // Keep the image point under the cursor where it is.
  const qreal r = UnitRatio();
  const QPointF Cursor = Event->position() * r;  // wheel events arrive through the viewport
  const long double OldScale = FReportedScale > 0 ? FReportedScale : 1.0L;
  const QPoint Scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
  const long double ImageX = (Cursor.x() + Scroll.x() - FLayoutX0) / OldScale;
  const long double ImageY = (Cursor.y() + Scroll.y() - FLayoutY0) / OldScale;
  SetZoomFactor((FZoomFactor > 0 ? FZoomFactor : 1.0L) * std::pow(WheelZoomStep, static_cast<long double>(Notches)));
  const long double NewScale = FReportedScale > 0 ? FReportedScale : 1.0L;
  horizontalScrollBar()->setValue(static_cast<int>(std::lround(ImageX * NewScale + FLayoutX0 - Cursor.x())));
  verticalScrollBar()->setValue(static_cast<int>(std::lround(ImageY * NewScale + FLayoutY0 - Cursor.y())));
  Event->accept();
}

// --- selection ---------------------------------------------------------------------

QPoint TPGImage::PicBoxFromImagePoint(QPoint P) const {
  const int W = FPixelGraphic ? FPixelGraphic->GetWidth() : 0, H = FPixelGraphic ? FPixelGraphic->GetHeight() : 0;
  return {PicBoxFromImage(P.x(), W, FPicBox->FUnitWidth), PicBoxFromImage(P.y(), H, FPicBox->FUnitHeight)};
}

QPoint TPGImage::ImageFromPicBoxPoint(QPoint P) const {
  const int W = FPixelGraphic ? FPixelGraphic->GetWidth() : 0, H = FPixelGraphic ? FPixelGraphic->GetHeight() : 0;
  return {ImageFromPicBox(P.x(), W, FPicBox->FUnitWidth), ImageFromPicBox(P.y(), H, FPicBox->FUnitHeight)};
}

TPGRect TPGImage::SelectionPicBox() const {
  const QPoint TL = PicBoxFromImagePoint({FSel.Left, FSel.Top});
  const QPoint BR = PicBoxFromImagePoint({FSel.Left + FSel.Width, FSel.Top + FSel.Height});
  return {TL.x(), TL.y(), BR.x(), BR.y()};
}

void TPGImage::InvalidateSelectionBands(const TSelectionBounds& Sel) {
  const TSelectionBounds Saved = FSel;
  FSel = Sel;
  const TPGRect S = SelectionPicBox();
  FSel = Saved;
  const qreal r = UnitRatio();
  for (const TPGRect& Band : SelectionBands(S, SelectionBandWidth(FActionMode))) {
    const QRectF Units(Band.Left, Band.Top, Band.Right - Band.Left, Band.Bottom - Band.Top);
    FPicBox->update(QRectF(Units.topLeft() / r, Units.size() / r).toAlignedRect().adjusted(-1, -1, 1, 1));
  }
}

void TPGImage::SetSelectionBounds(int Left, int Top, int Width, int Height) {
  const TSelectionBounds New{Left, Top, Width, Height};
  if (New == FSel) return;
  if (FSelection) InvalidateSelectionBands(FSel);
  FSel = New;
  if (FSelection) InvalidateSelectionBands(FSel);
  if (OnSelectionChange) OnSelectionChange(this);
}

void TPGImage::SetSelection(bool Value) {
  if (Value == FSelection) return;
  FSelection = Value;
  if (FSelection) {
    FAnimationTimer = std::make_unique<QTimer>();
    QObject::connect(FAnimationTimer.get(), &QTimer::timeout, this, [this] { AnimateSelection(); });
    FAnimationTimer->start(SelectionTimerMs);
  } else {
    FAnimationTimer.reset();
  }
  FPicBox->update();
  if (OnSelectionChange) OnSelectionChange(this);
}

void TPGImage::SetSelectionColor1(QColor Value) {
  if (Value == FSelectionColor1) return;
  FSelectionColor1 = Value;
  FPatterns.fill(QBrush());
  FPicBox->update();
}

void TPGImage::SetSelectionColor2(QColor Value) {
  if (Value == FSelectionColor2) return;
  FSelectionColor2 = Value;
  FPatterns.fill(QBrush());
  FPicBox->update();
}

void TPGImage::AnimateSelection() {
  FPhase = (FPhase + 1) % 8;
  InvalidateSelectionBands(FSel);
}

void TPGImage::PicBoxPaint(QPainter& Painter) {
  if (!FSelection) return;
  const qreal r = UnitRatio();
  Painter.scale(1 / r, 1 / r);
  DrawSelection(Painter);
}

void TPGImage::DrawSelection(QPainter& Painter) {
  for (int p = 0; p < 8; ++p)
    if (FPatterns[static_cast<std::size_t>(p)].style() == Qt::NoBrush)
      FPatterns[static_cast<std::size_t>(p)] = QBrush(SelectionPattern(p, FSelectionColor1, FSelectionColor2));
  const TPGRect S = SelectionPicBox();
  const QBrush& Brush = FPatterns[static_cast<std::size_t>(PatternIndex(FPhase, S.Left, S.Top))];
  // A frame one unit wide just outside the selected pixels (right and bottom exclusive).
  auto Frame = [&](int L, int T, int R, int B) {
    Painter.fillRect(QRect(L, T, R - L, 1), Brush);
    Painter.fillRect(QRect(L, B - 1, R - L, 1), Brush);
    Painter.fillRect(QRect(L, T, 1, B - T), Brush);
    Painter.fillRect(QRect(R - 1, T, 1, B - T), Brush);
  };
  Frame(S.Left - 1, S.Top - 1, S.Right + 1, S.Bottom + 1);
  if (FActionMode == amMoveResizeCreateSelection)
    for (const TPGRect& H : HandleRects(S)) Frame(H.Left, H.Top, H.Right, H.Bottom);
}

// --- mouse -------------------------------------------------------------------------

void TPGImage::PicBoxMouseDown(Qt::MouseButton Button, QPoint P) {
  if (Button != Qt::LeftButton) return;
  const QPoint Q = ImageFromPicBoxPoint(P);
  const TDragKind Kind = PressKind({FActionMode, FSelection, Scrollable(), SelectionPicBox(), P});
  if (Kind == TDragKind::None) return;
  FDrag = Kind;
  FDragStart = P;
  switch (Kind) {
    case TDragKind::MoveImage:
      if (!QGuiApplication::overrideCursor()) FPicBox->setCursor(ViewerCursorShape(TViewerCursor::ClosedHand));
      break;
    case TDragKind::CreateSelection:
      SetSelection(true);
      FAnchor = Q;
      SetSelectionBounds(std::min(Q.x(), FAnchor.x()), std::min(Q.y(), FAnchor.y()), 1, 1);
      break;
    default:
      FGrab = GrabOffset(Kind, Q, FSel);
  }
  if (Kind != TDragKind::MoveImage) {
    FAutoScrollTimer = std::make_unique<QTimer>();
    QObject::connect(FAutoScrollTimer.get(), &QTimer::timeout, this, [this] { AutoScroll(); });
    FAutoScrollTimer->start(SelectionTimerMs);
  }
}

void TPGImage::PicBoxMouseMove(QPoint P) {
  if (FDrag == TDragKind::MoveImage) {
    QScrollBar* HBar = horizontalScrollBar();
    QScrollBar* VBar = verticalScrollBar();
    const int OldH = HBar->value(), OldV = VBar->value();
    HBar->setValue(OldH + FDragStart.x() - P.x());
    VBar->setValue(OldV + FDragStart.y() - P.y());
    // The picture box moved under the mouse.
    FDragStart = QPoint(P.x() + HBar->value() - OldH, P.y() + VBar->value() - OldV);
  } else if (FDrag != TDragKind::None) {
    const int W = FPixelGraphic ? FPixelGraphic->GetWidth() : 0, H = FPixelGraphic ? FPixelGraphic->GetHeight() : 0;
    const TSelectionBounds New = DragSelection(FDrag, ImageFromPicBoxPoint(P), FGrab, FAnchor, FSel, W, H);
    SetSelectionBounds(New.Left, New.Top, New.Width, New.Height);
  }
  UpdateCursor(P);
}

void TPGImage::PicBoxMouseUp() {
  if (FDrag == TDragKind::None) return;
  const bool Selected = FDrag != TDragKind::MoveImage;
  FAutoScrollTimer.reset();
  FDrag = TDragKind::None;
  if (Selected) {
    SetSelection(true);
    if (OnSelectionMade) OnSelectionMade(this);
  }
}

void TPGImage::AutoScroll() {
  const QPoint Pos = UnitsFromWidget(viewport()->mapFromGlobal(QCursor::pos()));
  const QSize Client = ClientUnits();
  QScrollBar* HBar = horizontalScrollBar();
  QScrollBar* VBar = verticalScrollBar();
  const QSize Range(HBar->maximum() + Client.width(), VBar->maximum() + Client.height());
  const QPoint New = AutoScrollPosition(Pos, Client, QPoint(HBar->value(), VBar->value()), Range);
  HBar->setValue(New.x());
  VBar->setValue(New.y());
}

void TPGImage::UpdateCursor(QPoint P) {
  const TViewerCursor Kind = PicBoxCursor(
      {FActionMode, FSelection, Scrollable(), FDrag == TDragKind::MoveImage, SelectionPicBox(), P});
  QCursor Cursor = Kind == TViewerCursor::Own ? cursor() : ViewerCursorShape(Kind);
  if (PicBoxOnSetCursor) PicBoxOnSetCursor(this, Cursor);
  FPicBox->setCursor(Cursor);
}

}  // namespace pg
