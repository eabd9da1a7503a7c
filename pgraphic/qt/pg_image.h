#pragma once
// TPGImage: the image viewer. A scroll area that owns one image and shows it scaled by
// one of twelve stretch rules, centred or not, tiled or mirrored, with a display copy
// prepared in the background when the screen or the scale needs one. The selection and
// what the mouse does over the picture live in its tool (selection_tool.h).
//
// Layout and picture-box coordinates are in device pixels ("units"): at zoom 1.0 one
// image pixel covers one device pixel, also on high-density screens. On an ordinary
// screen units are the widget's own pixels.

#include <QAbstractScrollArea>
#include <QColor>

#include <functional>
#include <memory>
#include <string>

#include "pgraphic/pixel_graphic.h"
#include "pgraphic/qt/paint_thread.h"
#include "pgraphic/qt/selection_tool.h"
#include "pgraphic/qt/viewer_layout.h"

namespace pg {

class TPGImage;

// The picture box: a child whose geometry is the image's on-screen rectangle. The viewer
// paints the image itself; the picture box paints only the tool's selection over it. A
// press, a move and a paint reach the viewer's tool before these signals, a release
// after them.
class TPicBox : public QWidget {
  Q_OBJECT

public:
  explicit TPicBox(TPGImage& Viewer, QWidget* Parent);

  // Width and height in units, as the layout set them.
  int UnitWidth() const { return FUnitWidth; }
  int UnitHeight() const { return FUnitHeight; }

signals:
  // Points in picture-box units.
  void MousePressed(Qt::MouseButton Button, Qt::KeyboardModifiers Modifiers, QPoint P);
  void MouseMoved(Qt::KeyboardModifiers Modifiers, QPoint P);
  void MouseReleased(Qt::MouseButton Button, Qt::KeyboardModifiers Modifiers, QPoint P);
  void Painted();

protected:
  void paintEvent(QPaintEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;

private:
  friend class TPGImage;
  TPGImage& FViewer;
  int FUnitWidth = 0, FUnitHeight = 0;
};

class TPGImage : public QAbstractScrollArea, public TObject {
  Q_OBJECT

public:
  explicit TPGImage(QWidget* Parent = nullptr);
  ~TPGImage() override;

  // --- the image -----------------------------------------------------------------
  // Stops the paint thread first; nullptr when empty.
  TPixelGraphic* PixelGraphic();
  // Sizes and formats while painting goes on; the pixels may be read by the thread.
  const TPixelGraphic* PixelGraphicNoWait() const { return FPixelGraphic.get(); }
  // A new image (set, taken or loaded) is shown by the stretch rule and zoom factor the
  // program set (see ResetZoom), not at a zoom the user chose for the one before.
  // A copy of Value (nullptr empties the viewer).
  void SetPixelGraphic(const TPixelGraphic* Value);
  // Adopts Value itself.
  void TakePixelGraphic(std::unique_ptr<TPixelGraphic> Value);
  void LoadFromFile(const std::string& FileName) { LoadFromFileIndex(FileName, 0); }
  void LoadFromFileIndex(const std::string& FileName, int Index);
  virtual void SaveToFile(const std::string& FileName);
  const std::string& GetFileName() const { return FFileName; }
  void SetFileName(const std::string& Value) { LoadFromFile(Value); }

  // --- layout ----------------------------------------------------------------------
  void PixelGraphicChanged();
  void Rearrange(bool Force);
  TPicBox* PicBox() const { return FPicBox; }
  // The effective scale of the last layout (-1 for a non-uniform one).
  long double EffectiveScale() const { return FReportedScale; }
  // Device pixels per widget pixel, and the frame width in units.
  qreal UnitRatio() const;
  int BorderWidth() const;
  // A viewport point in units.
  QPoint UnitsFromWidget(QPointF P) const;
  // The client area the current layout gives, in units.
  QSize ClientUnits() const;
  // Whether the picture box is larger than the client along a side with a scroll bar.
  bool Scrollable() const;
  // Picture-box units of an image point and back.
  QPoint PicBoxFromImagePoint(QPoint P) const;
  QPoint ImageFromPicBoxPoint(QPoint P) const;

  // --- zoom --------------------------------------------------------------------------
  // SetStretch and SetZoomFactor set the program's rule; the zoom commands and Ctrl+wheel
  // change only what is shown (GetStretch and GetZoomFactor report that), until ResetZoom
  // or a new image returns to the rule.
  TStretch GetStretch() const { return FStretch; }
  void SetStretch(TStretch Value);
  long double GetZoomFactor() const { return FZoomFactor; }
  void SetZoomFactor(long double Value);

public slots:
  // The image fitted into the client, enlarged or shrunk, keeping its aspect ratio
  // (sAlwaysKAR); it stays fitted as the viewer resizes.
  void ZoomToFit();
  // One image pixel per device pixel (sZoomKAR at 1.0).
  void ZoomActualPixels();
  // The scale shown times or divided by 1.25 (sZoomKAR), as one Ctrl+wheel notch; the
  // image point in the middle of the client stays where it is.
  void ZoomIn();
  void ZoomOut();
  // Back to the stretch rule and zoom factor the program set.
  void ResetZoom();

public:
  // --- properties ------------------------------------------------------------------
  bool GetAllow24BitStretch() const { return FSettings.Allow24BitStretch; }
  void SetAllow24BitStretch(bool Value);
  bool GetAutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value);
  int GetAutoSizeMaxWidth() const { return FAutoSizeMaxWidth; }
  void SetAutoSizeMaxWidth(int Value);
  int GetAutoSizeMaxHeight() const { return FAutoSizeMaxHeight; }
  void SetAutoSizeMaxHeight(int Value);
  int GetAutoSizeMinWidth() const { return FAutoSizeMinWidth; }
  void SetAutoSizeMinWidth(int Value);
  int GetAutoSizeMinHeight() const { return FAutoSizeMinHeight; }
  void SetAutoSizeMinHeight(int Value);
  TRGB GetBackGroundColor() const { return FBackGroundColor; }
  void SetBackGroundColor(TRGB Value) { FBackGroundColor = Value; }
  bool GetCenter() const { return FCenter; }
  void SetCenter(bool Value);
  // The colour of the margins around the picture box.
  QColor GetColor() const { return FColor; }
  void SetColor(QColor Value);
  bool GetDither() const { return FSettings.Dither; }
  void SetDither(bool Value);
  std::uint8_t GetDitherErrorLimit() const { return FSettings.DitherErrorLimit; }
  void SetDitherErrorLimit(std::uint8_t Value);
  bool GetDitherErrorLimitAuto() const { return FSettings.DitherErrorLimitAuto; }
  void SetDitherErrorLimitAuto(bool Value);
  bool GetDitherErrorLimitSoft() const { return FSettings.DitherErrorLimitSoft; }
  void SetDitherErrorLimitSoft(bool Value);
  bool GetFlipHorizontal() const { return FFlipHorizontal; }
  void SetFlipHorizontal(bool Value);
  bool GetFlipVertical() const { return FFlipVertical; }
  void SetFlipVertical(bool Value);
  bool GetKeepOldPaintPixelGraphic() const { return FKeepOldPaintPixelGraphic; }
  void SetKeepOldPaintPixelGraphic(bool Value) { FKeepOldPaintPixelGraphic = Value; }
  TPaletteIdent GetPalette8BitSys24BitGraphic() const { return FSettings.Palette8BitSys24BitGraphic; }
  void SetPalette8BitSys24BitGraphic(TPaletteIdent Value);
  TPaletteIdent GetPalette8BitSys8BitGraphic() const { return FSettings.Palette8BitSys8BitGraphic; }
  void SetPalette8BitSys8BitGraphic(TPaletteIdent Value);
  QColor GetPicBoxColor() const { return FPicBoxColor; }
  void SetPicBoxColor(QColor Value);
  QColor GetPicBoxFrameColor() const { return FPicBoxFrameColor; }
  void SetPicBoxFrameColor(QColor Value) { FPicBoxFrameColor = Value; }
  bool GetProgress5Clocks() const { return FProgress5Clocks; }
  void SetProgress5Clocks(bool Value) { FProgress5Clocks = Value; }
  QColor GetProgressClockBkColor() const { return FProgressClockBkColor; }
  void SetProgressClockBkColor(QColor Value) { FProgressClockBkColor = Value; }
  QColor GetProgressClockLineColor() const { return FProgressClockLineColor; }
  void SetProgressClockLineColor(QColor Value) { FProgressClockLineColor = Value; }
  bool GetProgressClockVisible() const { return FProgressClockVisible; }
  void SetProgressClockVisible(bool Value) { FProgressClockVisible = Value; }
  TPGWarningAction GetReadWarningAction() const { return FReadWarningAction; }
  void SetReadWarningAction(TPGWarningAction Value) { FReadWarningAction = Value; }
  bool GetRearrangeAlways() const { return FRearrangeAlways; }
  void SetRearrangeAlways(bool Value) { FRearrangeAlways = Value; }
  bool GetReduceOnLoad() const { return FSettings.ReduceOnLoad; }
  void SetReduceOnLoad(bool Value) { FSettings.ReduceOnLoad = Value; }
  bool GetRGBWeighting() const { return FSettings.RGBWeighting; }
  void SetRGBWeighting(bool Value);
  TPGWarningAction GetSaveColorResWarningAction() const { return FSaveColorResWarningAction; }
  void SetSaveColorResWarningAction(TPGWarningAction Value) { FSaveColorResWarningAction = Value; }
  bool GetShowHourGlass() const { return FShowHourGlass; }
  void SetShowHourGlass(bool Value) { FShowHourGlass = Value; }
  TStretchMode GetStretchMode() const { return FSettings.StretchMode; }
  void SetStretchMode(TStretchMode Value);
  TTiling GetTiling() const { return FTiling; }
  void SetTiling(TTiling Value);
  bool GetUseThread() const { return FUseThread; }
  void SetUseThread(bool Value);
  // The screen depth the display copies are made for (bits per pixel); the primary
  // screen's unless set.
  int GetDisplayDepth() const { return FSettings.DisplayDepth; }
  void SetDisplayDepth(int Value);

  // The selection and the mouse over the picture box.
  TSelectionTool& SelectionTool() const { return *FSelectionTool; }

  // --- paint image (display copy) ---------------------------------------------------
  // Whether the viewer draws a display copy (which may still be in the making); starts
  // its production when needed.
  bool PreparePaintPixelGraphic();
  const TPixelGraphic* PaintPixelGraphic() const { return FPaintPixelGraphic.get(); }
  int ClockStep() const { return FClockStep; }
  int ClockPercent() const { return FClockPercent; }
  // The colour table of the image as drawn (the display copy when one is in use);
  // nullptr without image, for true colour and for the system's own palettes.
  const TPGLogPalette* GetPalette();
  // Terminates the current production and waits for it.
  void StopPaintThread();

  // --- events ------------------------------------------------------------------------
  // The image's own progress reports, passed on while it loads or works.
  TPGProgressEvent OnPixelGraphicProgress;
  TNotifyEvent OnPixelGraphicProgressStart, OnPixelGraphicProgressEnd;
  // Over the margins (the picture box has its tool's).
  TPGSetCursorEvent OnSetCursor;

signals:
  // The image was replaced or changed, after the layout.
  void ImageChanged();
  // The effective scale shown changed: image pixels per device pixel (1.0 = 100 %), -1
  // for a rule that scales the sides differently.
  void ZoomChanged(double Scale);
  // The outer size (widget pixels) the viewer would take for its image with AutoSize;
  // reported on every change of the image, before the viewer resizes itself.
  void NewAutoSize(int Width, int Height);
  // Around each paint of the viewport: before the image is drawn, and when all is drawn.
  void Painting();
  void Painted();

protected:
  // Paints margins, tiles, the empty frame and the clocks on the viewport.
  virtual void Paint(QPainter& Painter, const QRect& Clip);

  bool viewportEvent(QEvent* Event) override;
  void paintEvent(QPaintEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void scrollContentsBy(int Dx, int Dy) override;
  void wheelEvent(QWheelEvent* Event) override;

private:
  friend class TPicBox;
  void HookEvents(TPixelGraphic& Graphic);
  void ReplaceImage(std::unique_ptr<TPixelGraphic> Value);
  void ShowZoom(TStretch Stretch, long double Zoom);
  void ZoomKeeping(long double Zoom, QPointF Anchor);
  long double ShownZoom() const;
  void DiscardPaintImage();
  void HandOver(std::unique_ptr<TPixelGraphic> PaintImage);
  void ShowProgress(int Step, int Percent);
  void Repaint();
  QSize PicBoxUnits() const { return {FPicBox->FUnitWidth, FPicBox->FUnitHeight}; }
  QRect PicBoxRectUnits() const;  // in viewport units
  void PlacePicBox();
  void UpdateScrollRanges();
  QSize ScrollBarExtents() const;  // vertical bar width, horizontal bar height, in units
  QPoint PicBoxPointOf(QPointF P) const;  // a picture-box widget point in picture-box units
  QPoint PicBoxOrigin() const;            // the picture box's top left in viewport units

  std::unique_ptr<TPixelGraphic> FPixelGraphic;
  std::unique_ptr<TPixelGraphic> FPaintPixelGraphic;
  bool FPaintStale = true;
  QSize FPaintBuiltFor;
  std::unique_ptr<TCreatePaintPGThread> FPaintThread;
  int FClockStep = 1, FClockPercent = 0;
  TPicBox* FPicBox = nullptr;  // owned through Qt's parent
  std::string FFileName;
  bool FLayingOut = false;
  long double FReportedScale = 1.0L;
  int FLayoutX0 = 0, FLayoutY0 = 0;  // picture box offset of the last layout, in units

  TPaintSettings FSettings;
  bool FAutoSize = false;
  int FAutoSizeMaxWidth = 2147483647, FAutoSizeMaxHeight = 2147483647;
  int FAutoSizeMinWidth = 0, FAutoSizeMinHeight = 0;
  TRGB FBackGroundColor = 0;
  bool FCenter = false;
  QColor FColor;
  bool FFlipHorizontal = false, FFlipVertical = false;
  bool FKeepOldPaintPixelGraphic = false;
  QColor FPicBoxColor, FPicBoxFrameColor;
  bool FProgress5Clocks = true;
  QColor FProgressClockBkColor, FProgressClockLineColor;
  bool FProgressClockVisible = true;
  TPGWarningAction FReadWarningAction = pgwaOKCancelBox;
  TPGWarningAction FSaveColorResWarningAction = pgwaOKCancelBox;
  bool FRearrangeAlways = false;
  bool FShowHourGlass = true;
  TStretch FStretch = sNeverKAR, FRuleStretch = sNeverKAR;
  TTiling FTiling = tNone;
  bool FUseThread = true;
  long double FZoomFactor = 1.0L, FRuleZoom = 1.0L;

  TSelectionTool* FSelectionTool = nullptr;  // owned through Qt's parent
};

}  // namespace pg
