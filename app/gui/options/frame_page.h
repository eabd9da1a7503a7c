#pragma once
// The frame page: width and colour of the border the result can get.

#include <QColor>
#include <QFrame>

#include <functional>
#include <optional>

#include "app/gui/options/options_page.h"

class QPushButton;

namespace kv {

// A rectangle filled with one colour and outlined, like a swatch.
class TKVColorShape : public QFrame {
public:
  explicit TKVColorShape(QWidget* Parent);
  QColor GetBrushColor() const { return FBrushColor; }
  void SetBrushColor(const QColor& Value);

protected:
  void paintEvent(QPaintEvent* Event) override;

private:
  QColor FBrushColor = Qt::white;
};

class TKVFramePage : public TKVOptionsPage {
  Q_OBJECT

public:
  // Asks for a colour starting from Initial; no value when the user cancels.
  using TChooseColor = std::function<std::optional<QColor>(const QColor& Initial)>;

  TKVFramePage();
  void TransferIn(const TKVSettings& Settings) override;
  void TransferOut(TKVSettings& Settings) const override;
  TKVFieldCheck Check() const override { return CheckOf(FWidthEdit); }

  void SetChooseColor(TChooseColor Value) { FChooseColor = std::move(Value); }
  // The "Choose..." button: the shape takes the chosen colour.
  void ChooseColorClick();

protected:
  void RetranslateUi() override;

private:
  QLabel* FWidthLabel;
  QLineEdit* FWidthEdit;
  QLabel* FColorLabel;
  TKVColorShape* FShape;
  QPushButton* FChooseButton;
  TChooseColor FChooseColor;
};

}  // namespace kv
