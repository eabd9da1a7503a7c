// The pieces of a batch on their own: shard hash and shares, path lists, the names of
// interrupted saves, JSON strings and the time left.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/batch_inputs.h"
#include "cli/batch_progress.h"
#include "cli/batch_report.h"

using namespace std::string_literals;

// Each row pairs a text with its expected 64-bit hash. The empty string gives the starting value,
// because no byte is folded in.
TEST(BatchParts, ShardHashIsFnv1a64OfTheBytes) {
  const struct {
    std::string Text;
    std::uint64_t Hash;
  } Rows[] = {
      {"", 0xcbf29ce484222325ULL},
      {"a", 0xaf63dc4c8601ec8cULL},
      {"foobar", 0x85944171f73967e8ULL},
      {"sub dir/\xc3\xa4.jpg", 0xc57ced2d76030a91ULL},  // bytes taken unsigned
  };
  for (const auto& R : Rows) EXPECT_EQ(kv::ShardHash(R.Text), R.Hash) << R.Text;
}

// A shard is valid only as two decimal numbers around one slash, with 1 <= K <= N; a zero, a K
// above N, a sign, a missing part or an extra part all fail. K and N are checked only for valid
// rows.
TEST(BatchParts, ShardSyntax) {
  const struct {
    const char* Text;
    bool Valid;
    std::uint64_t K, N;
  } Rows[] = {
      {"1/1", true, 1, 1}, {"3/3", true, 3, 3}, {"2/10", true, 2, 10}, {"0/3", false, 0, 0},
      {"4/3", false, 0, 0}, {"1/0", false, 0, 0}, {"-1/2", false, 0, 0}, {"1", false, 0, 0},
      {"1/2/3", false, 0, 0}, {"a/b", false, 0, 0}, {"/2", false, 0, 0}, {"", false, 0, 0},
  };
  for (const auto& R : Rows) {
    kv::TShard S;
    EXPECT_EQ(kv::ParseShard(R.Text, S), R.Valid) << R.Text;
    if (R.Valid) {
      EXPECT_EQ(S.K, R.K) << R.Text;
      EXPECT_EQ(S.N, R.N) << R.Text;
    }
  }
}

// For N of 1, 2, 3 and 7, each of 500 paths must be held by exactly one shard K from 1 to N, so
// the shards split the set with no overlap and no gap.
TEST(BatchParts, ShardsAreDisjointAndTogetherComplete) {
  for (const std::uint64_t N : {1u, 2u, 3u, 7u}) {
    std::vector<int> Held(500, 0);
    for (std::uint64_t K = 1; K <= N; ++K)
      for (int i = 0; i < 500; ++i)
        if (kv::TShard{K, N}.Holds({"", "photos/" + std::to_string(i) + ".jpg"})) ++Held[i];
    for (int i = 0; i < 500; ++i) ASSERT_EQ(Held[i], 1) << "file " << i << " of " << N << " shards";
  }
}

// In line mode, carriage returns and empty lines are dropped. In NUL mode, newlines stay part of a
// name and a doubled NUL adds no empty path. The s suffix keeps the embedded NULs in the string.
TEST(BatchParts, PathLists) {
  const struct {
    const char* Fault;
    std::string Text;
    bool Nul;
    std::vector<std::string> Paths;
  } Rows[] = {
      {"lines", "a.jpg\nsub dir/b.png\n", false, {"a.jpg", "sub dir/b.png"}},
      {"carriage returns and empty lines", "a.jpg\r\n\r\n\nb.jpg", false, {"a.jpg", "b.jpg"}},
      {"NUL ends keep newlines in names", "a\nb.jpg\0c.jpg\0\0"s, true, {"a\nb.jpg", "c.jpg"}},
  };
  for (const auto& R : Rows) {
    std::istringstream In(R.Text);
    EXPECT_EQ(kv::ReadPathList(In, R.Nul), R.Paths) << R.Fault;
  }
}

// A temporary name is a dot, the target, ".kvt" and at least one digit, with nothing after the
// digits. Any other form gives the empty string, including an empty target.
TEST(BatchParts, NamesOfInterruptedSaves) {
  const struct {
    const char* Name;
    const char* Target;
  } Rows[] = {
      {".a.jpg.kvt123456", "a.jpg"}, {".my photo.png.kvt0", "my photo.png"}, {".a.jpg.kvt", ""},
      {"a.jpg.kvt12", ""},           {".a.jpg.kvt12x", ""},                 {".kvt12", ""},
      {"..kvt12", ""},               {"a.jpg", ""},
  };
  for (const auto& R : Rows) EXPECT_EQ(kv::SaveTemporaryTarget(R.Name), R.Target) << R.Name;
}

// Each invalid byte becomes the same three-byte replacement on its own: the 2-byte overlong form
// gives two, the surrogate three, and the form beyond range four. The NUL is appended separately,
// because a literal would end there.
TEST(BatchParts, JsonStrings) {
  const struct {
    const char* Fault;
    std::string Text, Json;
  } Rows[] = {
      {"plain", "a b/c.jpg", R"("a b/c.jpg")"},
      {"quote and backslash", R"(say "x\y")", R"("say \"x\\y\"")"},
      {"short escapes", "a\nb\tc\rd", R"("a\nb\tc\rd")"},
      {"other control characters", "\x01\x1f\x7f"s + '\0', R"("\u0001\u001f\u007f\u0000")"},
      {"UTF-8 kept", "\xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80", "\"\xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80\""},
      {"stray byte", "a\xff" "b", "\"a\xef\xbf\xbd" "b\""},
      {"cut sequence at the end", "a\xc3", "\"a\xef\xbf\xbd\""},
      {"overlong form", "\xc0\xaf", "\"\xef\xbf\xbd\xef\xbf\xbd\""},
      {"surrogate", "\xed\xa0\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},
  };
  for (const auto& R : Rows) EXPECT_EQ(kv::JsonString(R.Text), R.Json) << R.Fault;
}

// Fields come in a fixed order. Sizes that were never set are written as null rather than 0, and
// the line ends with a newline.
TEST(BatchParts, ReportLineHasEveryFieldAndNullsForTheUnknown) {
  kv::TBatchRecord R;
  R.Input = "in/a.jpg";
  R.Output = "out/a.jpg";
  R.Status = kv::TBatchStatus::Skipped;
  R.Message = "not an image";
  R.SourceBytes = 12;
  R.Milliseconds = 3;
  EXPECT_EQ(kv::JsonLine(R),
            R"({"input":"in/a.jpg","output":"out/a.jpg","status":"skipped","message":"not an image",)"
            R"("source_width":null,"source_height":null,"source_bytes":12,"result_width":null,)"
            R"("result_height":null,"result_bytes":null,"ms":3})"
            "\n");
}

// Below an hour the form is M:SS. From 3600 seconds up it is H:MM:SS, with hours not wrapping at a
// day: 90123 = 25 x 3600 + 2 x 60 + 3 gives 25:02:03.
TEST(BatchParts, TimeLeft) {
  const struct {
    long long Seconds;
    const char* Text;
  } Rows[] = {{0, "0:00"}, {59, "0:59"}, {61, "1:01"}, {3599, "59:59"}, {3600, "1:00:00"}, {90123, "25:02:03"}};
  for (const auto& R : Rows) EXPECT_EQ(kv::FormatDuration(R.Seconds), R.Text) << R.Seconds;
}
