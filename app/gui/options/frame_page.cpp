/*
 * Builds the frame options page from a width edit, a colour swatch and a button that asks for a
 * new colour through the chooser set with SetChooseColor. The swatch itself holds the colour
 * between TransferIn and TransferOut. TransferIn splits the stored RGB value into a QColor for it,
 * and TransferOut packs the swatch's colour back and takes the width through TakeInteger.
 */
#include "app/gui/options/frame_page.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/settings/settings_store.h"

namespace kv {

TKVColorShape::TKVColorShape(QWidget* Parent) : QFrame(Parent) {}

void TKVColorShape::SetBrushColor(const QColor& Value) {
  FBrushColor = Value;
  update();
}

void TKVColorShape::paintEvent(QPaintEvent*) {
  QPainter Painter(this);
  Painter.setPen(palette().color(QPalette::WindowText));
  Painter.setBrush(FBrushColor);
  // A one-pixel pen draws a rectangle one pixel wider and taller than given, so the rectangle is
  // shrunk to keep the outline inside the widget.
  Painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

TKVFramePage::TKVFramePage() : TKVOptionsPage("FrameTabSheet") {
  FWidthLabel = NewLabel(this, "FrameSizeLabel");
  FWidthEdit = AddIntegerEdit(this, "FrameEdit", 5, 2, 1000);
  FColorLabel = NewLabel(this, "FrameColorLabel");
  FShape = new TKVColorShape(this);
  FShape->setObjectName(QStringLiteral("FrameShape"));
  // The swatch takes the edit's width and height, so the colour row lines up with the width row
  // above it.
  FShape->setFixedSize(FWidthEdit->width(), FWidthEdit->sizeHint().height());
  FChooseButton = new QPushButton(this);
  FChooseButton->setObjectName(QStringLiteral("FrameChooseColorBtn"));
  connect(FChooseButton, &QPushButton::clicked, this, [this] { ChooseColorClick(); });
  auto* Grid = new QGridLayout;
  Grid->addWidget(FWidthLabel, 0, 0);
  Grid->addWidget(FWidthEdit, 0, 1);
  Grid->addWidget(FColorLabel, 1, 0);
  Grid->addWidget(FShape, 1, 1);
  Grid->addWidget(FChooseButton, 1, 2);
  // The empty fourth column takes all spare width, keeping the three used columns packed at the
  // left.
  Grid->setColumnStretch(3, 1);
  auto* Layout = new QVBoxLayout(this);
  Layout->addLayout(Grid);
  Layout->addStretch(1);
}

void TKVFramePage::TransferIn(const TKVSettings& Settings) {
  FWidthEdit->setText(QString::number(Settings.BorderWidth));
  const pg::TRGB Border = Settings.BorderColor;
  // Only red, green and blue are carried over; the QColor built here is fully opaque.
  FShape->SetBrushColor(QColor(pg::RedOf(Border), pg::GreenOf(Border), pg::BlueOf(Border)));
}

void TKVFramePage::TransferOut(TKVSettings& Settings) const {
  TakeInteger(FWidthEdit, Settings.BorderWidth);
  const QColor Border = FShape->GetBrushColor();
  Settings.BorderColor = pg::RGBColor(Border.red(), Border.green(), Border.blue());
}

void TKVFramePage::ChooseColorClick() {
  // A cancelled chooser returns no value and the swatch keeps its colour; toRgb turns whatever
  // colour spec the chooser returns into RGB.
  if (const auto Chosen = FChooseColor(FShape->GetBrushColor())) FShape->SetBrushColor(Chosen->toRgb());
}

void TKVFramePage::RetranslateUi() {
  SetTitle(QT_TR_NOOP("Frame"));
  FWidthLabel->setText(Text(QT_TR_NOOP("Width:")));
  FColorLabel->setText(Text(QT_TR_NOOP("Color:")));
  FChooseButton->setText(Text(QT_TR_NOOP("Choose...")));
}

}  // namespace kv
