#pragma once
// TKVJPEGPreviewForm: shows the result of the JPEG settings test, the image as read back
// from the test file, with the times taken and the file size. The options dialog fills
// it; the form itself only lays out its controls.

#include <QDialog>
#include <QLocale>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <string>

class QFrame;
class QLabel;
class QPushButton;

namespace pg {
class TPGImage;
class TPixelGraphic;
}

namespace kv {

class TKVJPEGPreviewForm : public QDialog {
  Q_OBJECT

public:
  explicit TKVJPEGPreviewForm(QWidget* Parent = nullptr);

  // Shows Image, read back from the test file FileName (which is gone by now).
  void SetImage(std::unique_ptr<pg::TPixelGraphic> Image, std::string FileName);
  const std::string& GetFileName() const { return FFileName; }

  // Shows the image read back at its own size (zoom 1, aspect kept), centred, so that
  // the artefacts of the chosen quality stay visible; larger images scroll.
  pg::TPGImage* JPEGPrevPGImage = nullptr;
  QFrame* Panel1 = nullptr;
  QLabel* WTimeLabel = nullptr;
  QLabel* RTimeLabel = nullptr;
  QLabel* FSizeLabel = nullptr;
  QFrame* Panel2 = nullptr;
  QPushButton* Button1 = nullptr;  // "OK", closes the form

private:
  std::string FFileName;
};

// Milliseconds as seconds in the shortest form that reads back exactly ("0.25", "1").
QString SecondsText(qint64 Milliseconds, const QLocale& Locale = QLocale());
// Bytes as kilobytes (1024 bytes) rounded to three decimals, halves to even.
QString KilobytesText(qint64 Bytes, const QLocale& Locale = QLocale());

}  // namespace kv
