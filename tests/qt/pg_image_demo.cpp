// A window with the image viewer, for looking at it by eye: pg_image_demo FILE
// [--stretch N] [--zoom Z] [--tiling N] [--center] [--select] [--precise] [--size WxH].
// Stretch and tiling are the enumerations' numbers.

#include <QApplication>
#include <QMessageBox>
#include <QStringList>

#include "pgraphic/exceptions.h"
#include "pgraphic/qt/pg_image.h"

int main(int argc, char** argv) {
  QApplication App(argc, argv);
  const QStringList Args = App.arguments();
  auto Option = [&](const QString& Name) {
    const qsizetype i = Args.indexOf(Name);
    return i >= 0 && i + 1 < Args.size() ? Args[i + 1] : QString();
  };
  pg::TPGImage Viewer;
  Viewer.setWindowTitle("Viewer");
  const QStringList Size = Option("--size").split('x');
  Viewer.resize(Size.size() == 2 ? Size[0].toInt() : 640, Size.size() == 2 ? Size[1].toInt() : 480);
  if (!Option("--stretch").isEmpty()) Viewer.SetStretch(static_cast<pg::TStretch>(Option("--stretch").toInt()));
  if (!Option("--zoom").isEmpty()) Viewer.SetZoomFactor(Option("--zoom").toDouble());
  if (!Option("--tiling").isEmpty()) Viewer.SetTiling(static_cast<pg::TTiling>(Option("--tiling").toInt()));
  Viewer.SetCenter(Args.contains("--center"));
  if (Args.contains("--precise")) Viewer.SetStretchMode(pg::smPrecise);
  if (Args.contains("--select")) {
    pg::TSelectionTool& Tool = Viewer.SelectionTool();
    Tool.SetActionMode(pg::amMoveResizeCreateSelection);
    Tool.SetSelectionBounds(20, 20, 120, 80);
    Tool.SetSelection(true);
  }
  try {
    if (Args.size() > 1 && !Args[1].startsWith("--")) Viewer.LoadFromFile(Args[1].toStdString());
  } catch (const pg::EPixelGraphic& E) {
    QMessageBox::critical(nullptr, "Viewer", QString::fromStdString(E.what()));
  }
  Viewer.show();
  return App.exec();
}
