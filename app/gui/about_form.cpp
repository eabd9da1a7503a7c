#include "app/gui/about_form.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

// The icon's resource is compiled into a static library, and nothing refers to its
// registration code by name, so the linker would drop it; registering it explicitly keeps
// it. Q_INIT_RESOURCE must stand outside any namespace.
static void InitProgramIconResource() { Q_INIT_RESOURCE(korvala_icon); }

namespace kv {

namespace {

// A PNG rather than the SVG itself: loading SVG would need Qt's SVG plugin at run time.
constexpr auto ProgramIconPath = ":/korvala/korvala.png";
constexpr int IconSize = 64;

}  // namespace

QIcon ProgramIcon() {
  static const bool Registered = (InitProgramIconResource(), true);
  Q_UNUSED(Registered);
  return QIcon(QString::fromLatin1(ProgramIconPath));
}

TKVAboutForm::TKVAboutForm(QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("KVAboutForm"));
  setWindowTitle(QStringLiteral("Info"));
  const QIcon Icon = ProgramIcon();
  setWindowIcon(Icon);

  IconImage = new QLabel(this);
  IconImage->setObjectName(QStringLiteral("IconImage"));
  IconImage->setPixmap(Icon.pixmap(QSize(IconSize, IconSize), devicePixelRatioF()));

  VersionLabel = new QLabel(QStringLiteral("Korvala Version 1.02"), this);
  VersionLabel->setObjectName(QStringLiteral("VersionLabel"));
  QFont Bigger = VersionLabel->font();
  Bigger.setPointSizeF(Bigger.pointSizeF() * 1.25);
  Bigger.setBold(true);
  VersionLabel->setFont(Bigger);

  OKButton = new QPushButton(QStringLiteral("OK"), this);
  OKButton->setObjectName(QStringLiteral("OKButton"));
  OKButton->setDefault(true);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

  auto* Top = new QHBoxLayout;
  Top->setSpacing(18);
  Top->addWidget(IconImage);
  Top->addWidget(VersionLabel);
  Top->addStretch();

  auto* Bottom = new QHBoxLayout;
  Bottom->addStretch();
  Bottom->addWidget(OKButton);
  Bottom->addStretch();

  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(24, 20, 24, 16);
  Layout->setSpacing(18);
  Layout->addLayout(Top);
  Layout->addLayout(Bottom);
  // The box takes exactly the size its contents need and cannot be resized.
  Layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TKVAboutForm::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  if (Event->spontaneous()) return;  // restored from minimised: leave it where the user put it
  QScreen* Screen = parentWidget() ? parentWidget()->screen() : screen();
  if (!Screen) Screen = QGuiApplication::primaryScreen();
  if (!Screen) return;
  QRect Frame = frameGeometry();
  Frame.moveCenter(Screen->availableGeometry().center());
  move(Frame.topLeft());
}

void ShowAboutBox(QWidget* Parent) {
  TKVAboutForm Form(Parent);
  Form.exec();
}

}  // namespace kv
