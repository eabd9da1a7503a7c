/*
 * Places an image on a printer page and prints it. PrintRect compares the image's shape with the
 * page's physical shape in long double and returns a centred rectangle. Print checks the size, may
 * run the print dialog, sets the orientation and the document name, opens a QPainter on the
 * printer and hands that rectangle to DrawToDC. A scope guard restores the orientation on every
 * exit after the dialog, including the exception thrown when the painter cannot begin.
 */
#include "pgraphic/qt/print.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>

#include <cmath>

#include "pgraphic/exceptions.h"
#include "pgraphic/qt/draw.h"

namespace pg {

QRect PrintRect(int Width, int Height, int PageWidth, int PageHeight, long double AspectX, long double AspectY) {
  const long double W = Width, H = Height, PW = PageWidth, PH = PageHeight;
  int Left, Top, Right, Bottom;
  // Compared on paper: the page is PW·AspectX wide and PH·AspectY high.
  if (W / H >= (PW / PH) * AspectX / AspectY) {
    // Relatively wider than the page: full width.
    Left = 0;
    Right = PageWidth;
    const auto h = static_cast<int>(std::nearbyint(PW * (H / W) * AspectX / AspectY));
    // Integer division puts any odd pixel of the margin at the bottom. For example, a 200x100
    // image on a 1000x1400 page with square pixels fills the width, h = 500 and Top = 450.
    Top = (PageHeight - h) / 2;
    // Bottom mirrors Top, so Bottom = 950 in that example.
    Bottom = PageHeight - Top;
  } else {
    Top = 0;
    Bottom = PageHeight;
    const auto w = static_cast<int>(std::nearbyint(PH * (W / H) * AspectY / AspectX));
    Left = (PageWidth - w) / 2;
    Right = PageWidth - Left;
  }
  // QRect's corner constructor takes inclusive corners, so the exclusive Right and Bottom drop by
  // one: (0, 450) to (999, 949).
  return QRect(QPoint(Left, Top), QPoint(Right - 1, Bottom - 1));
}

void Print(TPixelGraphic& Graphic, QPrinter& Printer, bool ShowDialog, bool AutoOrientation, QWidget* Owner,
           const QString& Title) {
  const int Width = Graphic.GetWidth(), Height = Graphic.GetHeight();
  // An empty image returns before any dialog opens, so the printer is left untouched.
  if (Width <= 0 || Height <= 0) return;
  if (ShowDialog) {
    QPrintDialog Dialog(&Printer, Owner);
    if (Dialog.exec() != QDialog::Accepted) return;
  }

  // The printer's orientation comes back however printing ends.
  const auto Restore = qScopeGuard([&Printer, Was = Printer.pageLayout().orientation()] {
    Printer.setPageOrientation(Was);
  });
  if (AutoOrientation && Width != Height)
    Printer.setPageOrientation(Width > Height ? QPageLayout::Landscape : QPageLayout::Portrait);
  // A 64-bit shift, so a 24-bit image gives 16777216 without overflow.
  const long long Colors = 1LL << Graphic.GetBitCount();
  Printer.setDocName(!Title.isEmpty() ? Title
                                      : QStringLiteral("%1 Graphic %2x%3x%4")
                                            .arg(QGuiApplication::applicationDisplayName())
                                            .arg(Width)
                                            .arg(Height)
                                            .arg(Colors));

  QPainter Painter;
  if (!Painter.begin(&Printer)) throw EPixelGraphic("Printing failed: the printer did not start the document");
  // A device pixel is 1/dpi wide and high.
  const long double AspectX = 1.0L / Printer.physicalDpiX(), AspectY = 1.0L / Printer.physicalDpiY();
  // The page size comes from the printer after the orientation change, so a turned page already
  // swaps its width and height here.
  const QRect Target = PrintRect(Width, Height, Printer.width(), Printer.height(), AspectX, AspectY);
  DrawToDC(Graphic, Painter, Target);
  Painter.end();
}

}  // namespace pg
