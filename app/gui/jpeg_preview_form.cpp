/*
 * Builds the dialog that shows a test JPEG after it is read back. A viewer fills the top, and a
 * fixed-height panel at the bottom holds three selectable labels on the left and an OK button on
 * the right. SetImage passes the decoded picture to the viewer and stores the file name. The label
 * texts are set from outside, and SecondsText and KilobytesText format the figures for them as
 * decimals in the given locale.
 */
#include "app/gui/jpeg_preview_form.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "pgraphic/pixel_graphic.h"
#include "pgraphic/qt/pg_image.h"

namespace kv {

// A dialog frame with title, system menu, maximise and close buttons, but no minimise button.
TKVJPEGPreviewForm::TKVJPEGPreviewForm(QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("KVJPEGPreviewForm"));
  resize(435, 300);

  JPEGPrevPGImage = new pg::TPGImage(this);
  JPEGPrevPGImage->setObjectName(QStringLiteral("JPEGPrevPGImage"));
  JPEGPrevPGImage->SetCenter(true);
  JPEGPrevPGImage->SetZoomFactor(1.0L);
  JPEGPrevPGImage->SetStretch(pg::sZoomKAR);
  // The area around the picture takes the palette's button colour rather than black or white.
  JPEGPrevPGImage->SetPicBoxColor(palette().color(QPalette::Button));

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  // The bottom panel never changes height; the viewer is added with stretch 1, so it takes every
  // extra pixel when the dialog grows.
  Panel1->setFixedHeight(61);
  auto* Labels = new QVBoxLayout;
  Labels->setSpacing(2);
  WTimeLabel = new QLabel(Panel1);
  WTimeLabel->setObjectName(QStringLiteral("WTimeLabel"));
  RTimeLabel = new QLabel(Panel1);
  RTimeLabel->setObjectName(QStringLiteral("RTimeLabel"));
  FSizeLabel = new QLabel(Panel1);
  FSizeLabel->setObjectName(QStringLiteral("FSizeLabel"));
  // The figures can be selected and copied with the mouse, but not edited.
  for (QLabel* Label : {WTimeLabel, RTimeLabel, FSizeLabel}) {
    Label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Labels->addWidget(Label);
  }

  // Panel2 lies inside Panel1 after the stretch, so the OK button stays at the right edge whatever
  // the width.
  Panel2 = new QFrame(Panel1);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  Button1 = new QPushButton(QStringLiteral("OK"), Panel2);
  Button1->setObjectName(QStringLiteral("Button1"));
  // As the default button, OK also answers the Enter key; accept() closes the dialog with the
  // result Accepted.
  Button1->setDefault(true);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  auto* ButtonLayout = new QVBoxLayout(Panel2);
  ButtonLayout->setContentsMargins(0, 0, 0, 0);
  ButtonLayout->addWidget(Button1, 0, Qt::AlignRight | Qt::AlignVCenter);

  auto* PanelLayout = new QHBoxLayout(Panel1);
  PanelLayout->setContentsMargins(8, 4, 8, 4);
  PanelLayout->addLayout(Labels);
  PanelLayout->addStretch(1);
  PanelLayout->addWidget(Panel2);

  auto* FormLayout = new QVBoxLayout(this);
  FormLayout->setContentsMargins(0, 0, 0, 0);
  FormLayout->setSpacing(0);
  FormLayout->addWidget(JPEGPrevPGImage, 1);
  FormLayout->addWidget(Panel1);
}

void TKVJPEGPreviewForm::SetImage(std::unique_ptr<pg::TPixelGraphic> Image, std::string FileName) {
  // The viewer takes ownership of the picture; the caller's pointer is empty afterwards.
  JPEGPrevPGImage->TakePixelGraphic(std::move(Image));
  FFileName = std::move(FileName);
}

namespace {

// Plain decimals: no digit grouping and no exponent, however large the value.
QString ShortestDecimal(double Value, const QLocale& Locale) {
  QLocale Plain = Locale;
  // Only grouping is switched off, so the decimal separator still follows Locale: 1234.5 reads
  // "1234.5" in English and "1234,5" in German.
  Plain.setNumberOptions(Plain.numberOptions() | QLocale::OmitGroupSeparator);
  // With 'f' and FloatingPointShortest the output has exactly as many decimals as the value needs,
  // and no trailing zeros.
  return Plain.toString(Value, 'f', QLocale::FloatingPointShortest);
}

}  // namespace

// For example, 1500 ms gives 1.5, shown as "1.5", or as "1,5" in a German locale.
QString SecondsText(qint64 Milliseconds, const QLocale& Locale) {
  // Dividing (rather than multiplying by 0.001) gives the double nearest to the exact
  // decimal, whose shortest form is that decimal.
  return ShortestDecimal(static_cast<double>(Milliseconds) / 1000.0, Locale);
}

QString KilobytesText(qint64 Bytes, const QLocale& Locale) {
  // Thousandths of a kilobyte are Bytes * 1000 / 1024 = Bytes * 125 / 128: integer
  // arithmetic rounds exactly.
  const qint64 Scaled = Bytes * 125;
  // Worked example: 1536 bytes give 192000 / 128 = 1500 with remainder 0, which reads "1.5"; a
  // single byte gives 125 / 128 = 0 with remainder 125, which rounds up to "0.001".
  qint64 Thousandths = Scaled / 128;
  const qint64 Rest = Scaled % 128;
  // A remainder of exactly 64 is a half. For 64 bytes, 8000 = 62·128 + 64, and 62 is even, so it
  // stays "0.062". For 192 bytes, 24000 = 187·128 + 64, and 187 is odd, so it becomes "0.188".
  if (Rest > 64 || (Rest == 64 && Thousandths % 2 != 0)) ++Thousandths;
  return ShortestDecimal(static_cast<double>(Thousandths) / 1000.0, Locale);
}

}  // namespace kv
