#pragma once
// Small builders for the window's widgets: each control carries its name as objectName,
// which the tests and the keyboard checks find it by.

#include <QBoxLayout>
#include <QFrame>
#include <QPushButton>

namespace kv {

template <typename T>
T* Named(QWidget* Parent, const char* Name) {
  auto* W = new T(Parent);
  W->setObjectName(Name);
  return W;
}

// A borderless panel.
inline QFrame* Panel(QWidget* Parent, const char* Name) {
  auto* P = Named<QFrame>(Parent, Name);
  P->setFrameStyle(QFrame::NoFrame);
  return P;
}

inline QFrame* Bevel(QWidget* Parent, const char* Name, QFrame::Shape Shape) {
  auto* B = Named<QFrame>(Parent, Name);
  B->setFrameStyle(Shape | QFrame::Sunken);
  return B;
}

// A least height for a panel laid out by Layout, margins included. Unlike a minimum
// height set on the panel itself, it never hides that the contents need more.
inline void MinimumPanelHeight(QBoxLayout* Layout, int Height) {
  const QMargins Margins = Layout->contentsMargins();
  Layout->addStrut(Height - Margins.top() - Margins.bottom());
}

// Two buttons one above the other in a panel of their own.
struct TButtonColumn {
  QFrame* Column;
  QPushButton* First;
  QPushButton* Second;
};

inline TButtonColumn ButtonColumn(QWidget* Parent, const char* PanelName, const char* First, const char* Second) {
  QFrame* Column = Panel(Parent, PanelName);
  auto* Layout = new QVBoxLayout(Column);
  Layout->setContentsMargins(0, 0, 0, 0);
  auto* A = Named<QPushButton>(Column, First);
  auto* B = Named<QPushButton>(Column, Second);
  Layout->addWidget(A);
  Layout->addWidget(B);
  return {Column, A, B};
}

}  // namespace kv
