/*
 * Routes the library's warning boxes to a Qt warning dialog, translating the button choice and the
 * answer between the library's enums and Qt's.
 */
#include "pgraphic/qt/warning_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

#include "pgraphic/warning.h"

namespace pg {

void InstallQtWarningBoxHandler(QWidget* Parent) {
  // The parent is held as a QPointer, so a widget destroyed after installation reads as null and
  // the box falls back to the active window.
  SetPGWarningBoxHandler([Owner = QPointer<QWidget>(Parent)](const std::string& Caption, const std::string& Text,
                                                              TPGBoxButtons Buttons) {
    QWidget* Over = Owner ? Owner.data() : QApplication::activeWindow();
    const auto Choice = Buttons == TPGBoxButtons::OK ? QMessageBox::Ok : QMessageBox::Ok | QMessageBox::Cancel;
    const auto Answer = QMessageBox::warning(Over, QString::fromStdString(Caption), QString::fromStdString(Text), Choice);
    // Any answer other than Ok maps to Cancel.
    return Answer == QMessageBox::Ok ? TPGBoxResult::OK : TPGBoxResult::Cancel;
  });
}

}  // namespace pg
