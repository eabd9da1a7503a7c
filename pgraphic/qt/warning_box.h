#pragma once
// The library's warning boxes as Qt message boxes.

class QWidget;

namespace pg {

// Installs a handler that shows the library's warnings in a message box over Parent
// (or the active window) with OK, or OK and Cancel.
void InstallQtWarningBoxHandler(QWidget* Parent = nullptr);

}  // namespace pg
