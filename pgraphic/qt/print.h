#pragma once
// Printing an image fitted to the page.

#include <QRect>
#include <QString>

#include "pgraphic/pixel_graphic.h"

class QPrinter;
class QWidget;

namespace pg {

// Where an image of Width x Height lands on a page of PageWidth x PageHeight device
// pixels whose pixels are AspectX wide and AspectY high (relative units): as large as
// fits, centred, keeping its proportions on paper. Right and bottom are exclusive.
QRect PrintRect(int Width, int Height, int PageWidth, int PageHeight, long double AspectX, long double AspectY);

// Prints the image on one page of Printer, fitted by PrintRect. With ShowDialog the
// print dialog (owned by Owner) comes first and Cancel prints nothing; with
// AutoOrientation a non-square image turns the page to its own orientation. The
// printer's orientation is restored afterwards in every case. The document (a PDF's
// title, a print queue's job name) is called Title, or after the program and the
// image's size when Title is empty. Raises EPixelGraphic when the printer cannot start
// the document.
void Print(TPixelGraphic& Graphic, QPrinter& Printer, bool ShowDialog, bool AutoOrientation, QWidget* Owner,
           const QString& Title = QString());

}  // namespace pg
