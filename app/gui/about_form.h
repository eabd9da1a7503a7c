#pragma once
// TKVAboutForm: the information box of the Help menu. It shows the program icon and the
// version line and has one OK button, which Enter and Escape both press.

#include <QDialog>
#include <QIcon>

class QLabel;
class QPushButton;

namespace kv {

// The program icon from the resources, for the windows and this box.
QIcon ProgramIcon();

class TKVAboutForm : public QDialog {
  Q_OBJECT

public:
  explicit TKVAboutForm(QWidget* Parent);

  // The OK button is the cancel button too: Escape and closing the window answer as OK does.
  void reject() override { accept(); }

  // --- controls (owned by the dialog) --------------------------------------------
  QLabel* IconImage = nullptr;
  QLabel* VersionLabel = nullptr;
  QPushButton* OKButton = nullptr;

protected:
  // Every showing puts the box in the middle of its screen, not of the parent window.
  void showEvent(QShowEvent* Event) override;
};

// Shows the information box modally.
void ShowAboutBox(QWidget* Parent);

}  // namespace kv
