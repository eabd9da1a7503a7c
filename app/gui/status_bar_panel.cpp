/*
 * Builds a status bar of four labelled panels and a permanent zoom panel. Panel 0 holds the job's
 * state word, panel 1 the percent as text, panel 2 the same number drawn as a bar, and panel 3 the
 * step name, a note or the quality hint. A Busy status fills panels 1 to 3. Any other status
 * clears panels 1 and 2, and ShowText then puts the note before the hint into panel 3. ShowText
 * does nothing while panel 1 holds a percent, so a run's step name is not overwritten. A language
 * change re-translates the state word, the zoom and panel 3.
 */
#include "app/gui/status_bar_panel.h"

#include <QEvent>
#include <QLocale>
#include <QPainter>

namespace kv {

void TKVStatusBarPanel::paintEvent(QPaintEvent* Event) {
  QLabel::paintEvent(Event);  // the sunken frame
  if (text().isEmpty()) return;
  bool Ok = false;
  // A text that is not a number leaves Ok false and draws nothing beyond the frame.
  const int Percent = qBound(0, text().toInt(&Ok), 100);
  if (!Ok) return;
  QPainter Painter(this);
  const QRect Inner = contentsRect().adjusted(1, 1, -1, -1);
  Painter.fillRect(Inner, palette().color(QPalette::Window));
  // The multiplication comes before the division. Example: 37 % of an inner width of 200 gives a
  // bar of 74 pixels.
  Painter.fillRect(QRect(Inner.topLeft(), QSize(Percent * Inner.width() / 100, Inner.height())),
                   palette().color(QPalette::Highlight));
}

TKVStatusBar::TKVStatusBar(QWidget* Parent) : QStatusBar(Parent) {
  setObjectName("StatusBar");
  setSizeGripEnabled(true);
  const int Widths[] = {90, 40, 100, 50};
  for (std::size_t i = 0; i < FPanels.size(); ++i) {
    // Only panel 2 draws its text as a bar.
    QLabel* Label = i == 2 ? new TKVStatusBarPanel(this) : new QLabel(this);
    Label->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    Label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Label->setMinimumWidth(Widths[i]);
    if (i < 2) Label->setAlignment(Qt::AlignCenter);
    FPanels[i] = Label;
    // The step name or hint takes what is left.
    addWidget(Label, i == 3 ? 1 : 0);
  }
  FZoomPanel = new QLabel(this);
  FZoomPanel->setObjectName("ZoomPanel");
  FZoomPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  FZoomPanel->setAlignment(Qt::AlignCenter);
  addPermanentWidget(FZoomPanel);
}

QString TKVStatusBar::StatusWord() const {
  switch (FStatus) {
    case TJobStatus::Ready: return tr("READY");
    case TJobStatus::Busy: return tr("BUSY");
    case TJobStatus::Aborted: return tr("ABORTED");
    case TJobStatus::Waiting: return tr("WAITING");
  }
  // Reached only for a value outside the four listed ones.
  return {};
}

void TKVStatusBar::SetStatus(TJobStatus Status, int Percent, const QString& StepName) {
  FStatus = Status;
  FStatusShown = true;
  FPanels[0]->setText(StatusWord());
  if (Status == TJobStatus::Busy) {
    FPanels[1]->setText(QString::number(Percent) + "%");
    FPanels[2]->setText(QString::number(Percent));
    // Panel 3 gets the step name without going through ShowText, which would return early because
    // panel 1 now holds text.
    FPanels[3]->setText(StepName);
    return;
  }
  // Panel 1 must be empty before ShowText, or ShowText would leave the step name in panel 3.
  FPanels[1]->clear();
  FPanels[2]->clear();
  ShowText();
}

void TKVStatusBar::ClearStatus() {
  FStatus = TJobStatus::Ready;
  FStatusShown = false;
  FPanels[0]->clear();
  FPanels[1]->clear();
  FPanels[2]->clear();
  ShowText();
}

void TKVStatusBar::ShowQualityHint(bool Better) {
  FHintShown = Better;
  ShowText();
}

void TKVStatusBar::ShowNote(const QString& Text) {
  FNote = Text;
  ShowText();
}

void TKVStatusBar::ShowText() {
  if (!FPanels[1]->text().isEmpty()) return;  // a run reports its step there
  if (!FNote.isEmpty()) FPanels[3]->setText(FNote);
  else FPanels[3]->setText(FHintShown ? tr("Quality of picture is better than displayed!") : QString());
  // A narrow window cuts the text: its tip shows it whole.
  FPanels[3]->setToolTip(FPanels[3]->text());
}

void TKVStatusBar::ShowZoom(bool Fitted, double Scale) {
  FZoomFitted = Fitted;
  FZoomScale = Scale;
  ShowZoomText();
}

void TKVStatusBar::ShowZoomText() {
  if (FZoomScale <= 0) {
    FZoomPanel->clear();
    return;
  }
  // Whole percents, one decimal below 10 %, in the language's number format.
  const double Percent = FZoomScale * 100;
  // Example: a scale of 0.0996 gives 9.96, which is not below 9.95, so it shows as "10" rather
  // than "10.0". A scale of 0.05 shows as "5.0".
  const QString Number = QLocale().toString(Percent, 'f', Percent < 9.95 ? 1 : 0);
  //: A zoom in percent, as the status bar shows it.
  const QString Shown = tr("%1 %").arg(Number);
  //: The zoom of a picture fitted to its viewer; %1 is the percentage it comes to.
  FZoomPanel->setText(FZoomFitted ? tr("Fit (%1)").arg(Shown) : Shown);
}

void TKVStatusBar::changeEvent(QEvent* Event) {
  if (Event->type() == QEvent::LanguageChange) {
    ShowZoomText();
    // The word is restored only if a status is shown, so a cleared panel 0 stays empty.
    if (FStatusShown) FPanels[0]->setText(StatusWord());
    ShowText();
  }
  QStatusBar::changeEvent(Event);
}

}  // namespace kv
