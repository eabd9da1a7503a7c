/*
 * Writes each file's result as one JSON object per line. JsonLine assembles the object, quoting
 * texts with JsonString and writing counts with Number. JsonString copies well-formed UTF-8 and
 * replaces bad bytes, so any file name gives a valid line. TBatchReport::Write formats outside its
 * lock, then writes and flushes inside it.
 */
#include "cli/batch_report.h"

namespace kv {

const char* BatchStatusName(TBatchStatus Status) {
  switch (Status) {
    case TBatchStatus::Ok: return "ok";
    case TBatchStatus::Skipped: return "skipped";
    case TBatchStatus::Error: return "error";
  }
  // Reached only for a value outside the three enumerators.
  return "error";
}

namespace {

// The length of the well-formed UTF-8 sequence at Text[i], or 0 (overlong forms,
// surrogates and values past U+10FFFF are not well-formed).
std::size_t Utf8Length(std::string_view Text, std::size_t i) {
  const auto Byte = [&](std::size_t k) { return static_cast<unsigned char>(Text[k]); };
  const unsigned char B = Byte(i);
  std::size_t Len;
  // These are the second-byte bounds. E0 needs A0 or more and F0 needs 90 or more, which rules out
  // overlong forms. ED stops at 9F against surrogates, and F4 stops at 8F against values past
  // U+10FFFF.
  unsigned Lo = 0x80, Hi = 0xBF;  // range of the second byte
  // C0, C1, F5 to FF and lone continuation bytes start no sequence.
  if (B >= 0xC2 && B <= 0xDF) Len = 2;
  else if (B >= 0xE0 && B <= 0xEF) Len = 3, Lo = B == 0xE0 ? 0xA0 : 0x80, Hi = B == 0xED ? 0x9F : 0xBF;
  else if (B >= 0xF0 && B <= 0xF4) Len = 4, Lo = B == 0xF0 ? 0x90 : 0x80, Hi = B == 0xF4 ? 0x8F : 0xBF;
  else return 0;
  // A sequence cut short by the end of Text is rejected before anything past the end is read.
  if (i + Len > Text.size() || Byte(i + 1) < Lo || Byte(i + 1) > Hi) return 0;
  for (std::size_t k = 2; k < Len; ++k)
    if (Byte(i + k) < 0x80 || Byte(i + k) > 0xBF) return 0;
  return Len;
}

void Number(std::string& Line, const char* Key, std::int64_t Value) {
  // Any negative value, such as -1, becomes null.
  Line.append(",\"").append(Key).append("\":").append(Value < 0 ? "null" : std::to_string(Value));
}

}  // namespace

std::string JsonString(std::string_view Text) {
  static const char Hex[] = "0123456789abcdef";
  std::string S = "\"";
  for (std::size_t i = 0; i < Text.size();) {
    const unsigned char C = static_cast<unsigned char>(Text[i]);
    if (C >= 0x80) {
      const std::size_t Len = Utf8Length(Text, i);
      if (Len) S.append(Text.substr(i, Len));
      else S.append("\xEF\xBF\xBD");
      // A bad byte advances by one, so the next byte is tried afresh as a start.
      i += Len ? Len : 1;
      continue;
    }
    switch (C) {
      case '"': S += "\\\""; break;
      case '\\': S += "\\\\"; break;
      case '\n': S += "\\n"; break;
      case '\r': S += "\\r"; break;
      case '\t': S += "\\t"; break;
      default:
        if (C < 0x20 || C == 0x7F) S.append("\\u00").append(1, Hex[C >> 4]).append(1, Hex[C & 15]);
        else S += static_cast<char>(C);
    }
    ++i;
  }
  return S + '"';
}

std::string JsonLine(const TBatchRecord& R) {
  std::string Line = "{\"input\":" + JsonString(R.Input);
  Line.append(",\"output\":").append(JsonString(R.Output));
  Line.append(",\"status\":\"").append(BatchStatusName(R.Status)).append("\"");
  Line.append(",\"message\":").append(R.Message.empty() ? "null" : JsonString(R.Message));
  Number(Line, "source_width", R.SourceWidth);
  Number(Line, "source_height", R.SourceHeight);
  Number(Line, "source_bytes", R.SourceBytes);
  Number(Line, "result_width", R.ResultWidth);
  Number(Line, "result_height", R.ResultHeight);
  Number(Line, "result_bytes", R.ResultBytes);
  Number(Line, "ms", R.Milliseconds);
  return Line + "}\n";
}

TBatchReport::TBatchReport(const std::string& FileName) {
  // Without a file name nothing opens and Write does nothing; trunc starts each run's report
  // empty.
  if (!FileName.empty()) FFile.open(FileName, std::ios::binary | std::ios::trunc);
}

void TBatchReport::Write(const TBatchRecord& Record) {
  if (!FFile.is_open()) return;
  const std::string Line = JsonLine(Record);
  std::lock_guard L(FLock);
  FFile << Line;
  FFile.flush();  // a line per file even if the run is killed
}

}  // namespace kv
