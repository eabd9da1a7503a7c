#pragma once
// What a batch tells while it runs: one "FILE: message" line per failed file, the
// library's warnings, and on a terminal a progress line redrawn in place with the files
// done and the time the rest will take. Workers call it at the same time.

#include <chrono>
#include <cstddef>
#include <mutex>
#include <ostream>
#include <string>

namespace kv {

class TBatchProgress {
public:
  TBatchProgress(std::ostream& Err, bool Progress, std::size_t Total);

  std::mutex& Lock() { return FLock; }
  void Failed(const std::string& File, const std::string& Message);
  void FileDone();
  void Update(const std::string& File, const char* Step, int Percent);
  void Finish();
  // Wipes the progress line; the caller holds Lock().
  void ClearLine();

private:
  void Draw(bool Force);

  std::ostream& FErr;
  const bool FProgress;
  const std::size_t FTotal;
  const std::chrono::steady_clock::time_point FStart;
  std::mutex FLock;
  std::size_t FDone = 0;
  std::string FFile, FStep;
  int FPercent = 0;
  bool FDrawn = false;
  std::chrono::steady_clock::time_point FLast;
};

// "0:07", "12:30", "1:02:03": Seconds as minutes and seconds, with hours when needed.
std::string FormatDuration(long long Seconds);

}  // namespace kv
