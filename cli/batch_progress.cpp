/*
 * Serialises a batch's messages onto one stream: Failed, FileDone, Update and Finish take FLock,
 * so lines from workers never interleave. Failed wipes the progress line before printing. FileDone
 * and Update change the state and call Draw, which rewrites the line in place, and Finish leaves
 * no line behind.
 */
#include "cli/batch_progress.h"

#include <cstdio>

namespace kv {

TBatchProgress::TBatchProgress(std::ostream& Err, bool Progress, std::size_t Total)
    : FErr(Err), FProgress(Progress), FTotal(Total), FStart(std::chrono::steady_clock::now()) {}

void TBatchProgress::Failed(const std::string& File, const std::string& Message) {
  std::lock_guard L(FLock);
  ClearLine();
  FErr << File << ": " << Message << '\n';
  FErr.flush();
}

void TBatchProgress::FileDone() {
  std::lock_guard L(FLock);
  ++FDone;
  FFile.clear();  // until a worker reports its next file
  // Forced, so each finished file shows despite the 100 ms limit.
  Draw(true);
}

void TBatchProgress::Update(const std::string& File, const char* Step, int Percent) {
  // FProgress is const, so it is read before locking; without a progress line there is nothing to
  // record.
  if (!FProgress) return;
  std::lock_guard L(FLock);
  FFile = File;
  FStep = Step;
  FPercent = Percent;
  Draw(false);
}

void TBatchProgress::Finish() {
  std::lock_guard L(FLock);
  ClearLine();
  FErr.flush();
}

void TBatchProgress::ClearLine() {
  // Erases only a line actually drawn, so plain logs get no escape codes.
  if (FProgress && FDrawn) FErr << "\r\033[K";
  FDrawn = false;
}

// Redraws in place at most every 100 ms, or at once when Force.
void TBatchProgress::Draw(bool Force) {
  if (!FProgress) return;
  const auto Now = std::chrono::steady_clock::now();
  if (!Force && FDrawn && Now - FLast < std::chrono::milliseconds(100)) return;
  FLast = Now;
  FErr << "\r\033[K" << FDone << "/" << FTotal << " files";
  // The files done so far at their average pace.
  if (FDone > 0 && FDone < FTotal) {
    const double Elapsed = std::chrono::duration<double>(Now - FStart).count();
    // With 10 of 40 files done in 50 s, each takes 5 s, so the other 30 need 150 s, shown as
    // "2:30". Adding 0.5 rounds to the nearest second.
    FErr << ", " << FormatDuration(static_cast<long long>(Elapsed / FDone * (FTotal - FDone) + 0.5)) << " left";
  }
  if (!FFile.empty() && FDone < FTotal) FErr << "  " << FFile << ": " << FStep << " " << FPercent << "%";
  FErr.flush();
  FDrawn = true;
}

std::string FormatDuration(long long Seconds) {
  char Text[32];
  // 3723 gives "1:02:03" and 75 gives "1:15".
  if (Seconds >= 3600)
    std::snprintf(Text, sizeof Text, "%lld:%02lld:%02lld", Seconds / 3600, Seconds / 60 % 60, Seconds % 60);
  else
    std::snprintf(Text, sizeof Text, "%lld:%02lld", Seconds / 60, Seconds % 60);
  return Text;
}

}  // namespace kv
