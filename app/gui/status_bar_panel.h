#pragma once
// The window's status bar: the job's state, its progress in percent and as a bar, and
// the step name or a hint in the last panel.

#include <QLabel>
#include <QStatusBar>

#include <array>

#include "app/gui/shrink_job_runner.h"

namespace kv {

// The progress panel: its text is a percentage, drawn as a bar.
class TKVStatusBarPanel : public QLabel {
  Q_OBJECT

public:
  explicit TKVStatusBarPanel(QWidget* Parent) : QLabel(Parent) {}

protected:
  void paintEvent(QPaintEvent* Event) override;
};

class TKVStatusBar : public QStatusBar {
  Q_OBJECT

public:
  explicit TKVStatusBar(QWidget* Parent);

  // The job's state; Busy with its progress in percent and the step's name.
  void SetStatus(TJobStatus Status, int Percent = 0, const QString& StepName = {});
  // No job state at all: nothing to compute.
  void ClearStatus();
  // Panel 3 tells that the picture is better than the screen shows, when no job
  // and no note reports there.
  void ShowQualityHint(bool Better);
  // A text in panel 3 while no job reports there (empty: none); it stays until replaced.
  void ShowNote(const QString& Text);
  QString Text(int Panel) const { return FPanels[static_cast<std::size_t>(Panel)]->text(); }
  // The zoom of the picture on view at the right end: its scale (1.0 = 100 %), fitted to
  // the viewer or not; nothing for a scale of 0 or below (no picture).
  void ShowZoom(bool Fitted, double Scale);
  QString ZoomText() const { return FZoomPanel->text(); }

protected:
  void changeEvent(QEvent* Event) override;

private:
  QString StatusWord() const;
  // Panel 3 outside a run: the note, else the hint.
  void ShowText();
  void ShowZoomText();

  std::array<QLabel*, 4> FPanels{};
  TJobStatus FStatus = TJobStatus::Ready;
  bool FStatusShown = false;
  bool FHintShown = false;
  QString FNote;
  QLabel* FZoomPanel = nullptr;
  bool FZoomFitted = false;
  double FZoomScale = 0;
};

}  // namespace kv
