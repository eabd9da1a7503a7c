#pragma once
// The batch report: JSON Lines, one object per input, written as each file finishes, so a
// killed run leaves the lines of the files it finished.

#include <cstdint>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>

namespace kv {

enum class TBatchStatus { Ok, Skipped, Error };
const char* BatchStatusName(TBatchStatus Status);

struct TBatchRecord {
  std::string Input, Output;
  TBatchStatus Status = TBatchStatus::Ok;
  std::string Message;  // why it was skipped or failed
  // -1 where not known (null in the report).
  int SourceWidth = -1, SourceHeight = -1, ResultWidth = -1, ResultHeight = -1;
  std::int64_t SourceBytes = -1, ResultBytes = -1;
  std::int64_t Milliseconds = 0;
};

// Text as a JSON string with its quotes. Control characters are escaped; bytes that are
// not UTF-8 (file names may hold any bytes) become U+FFFD, so every line stays valid JSON.
std::string JsonString(std::string_view Text);

// {"input":...,"output":...,"status":...,"message":...,"source_width":...,"source_height":...,
//  "source_bytes":...,"result_width":...,"result_height":...,"result_bytes":...,"ms":...}
std::string JsonLine(const TBatchRecord& Record);

// Appends one line per record; workers call Write at the same time.
class TBatchReport {
public:
  // An empty name writes nothing.
  explicit TBatchReport(const std::string& FileName);
  bool IsOpen() const { return FFile.is_open(); }
  void Write(const TBatchRecord& Record);

private:
  std::mutex FLock;
  std::ofstream FFile;
};

}  // namespace kv
