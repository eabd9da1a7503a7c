/*
 * Gathers the files a batch reads, plus the sharding helpers. CollectInputs sends each named or
 * listed path through Add, which walks folders with Walk under Recursive or otherwise keeps the
 * path as given. It then sorts everything by Relative place, which ListedPlace and Walk choose.
 */
#include "cli/batch_inputs.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace kv {

// XOR comes before the multiply, and the multiply wraps modulo 2^64. The unsigned char cast keeps
// bytes above 0x7F from sign-extending, so platforms with a signed char agree.
std::uint64_t ShardHash(std::string_view Bytes) {
  std::uint64_t H = 0xcbf29ce484222325ULL;
  for (const char C : Bytes) {
    H ^= static_cast<unsigned char>(C);
    H *= 0x100000001b3ULL;
  }
  return H;
}

bool ParseShard(const std::string& Text, TShard& Shard) {
  const auto Slash = Text.find('/');
  if (Slash == std::string::npos) return false;
  auto Number = [](const std::string& S, std::uint64_t& V) {
    // Allowing at most nine digits keeps stoull from overflowing; signs, spaces or an empty side,
    // as in "/4", fail.
    if (S.empty() || S.size() > 9 || S.find_first_not_of("0123456789") != std::string::npos) return false;
    V = std::stoull(S);
    return true;
  };
  TShard S;
  if (!Number(Text.substr(0, Slash), S.K) || !Number(Text.substr(Slash + 1), S.N)) return false;
  // K >= 1 forces N >= 1, so Holds never divides by zero. "0/3" and "4/3" fail and leave Shard
  // unchanged.
  if (S.K < 1 || S.K > S.N) return false;
  Shard = S;
  return true;
}

std::vector<std::string> ReadPathList(std::istream& In, bool NulSeparated) {
  std::vector<std::string> Paths;
  for (std::string Line; std::getline(In, Line, NulSeparated ? '\0' : '\n');) {
    if (!NulSeparated && !Line.empty() && Line.back() == '\r') Line.pop_back();
    if (!Line.empty()) Paths.push_back(std::move(Line));
  }
  return Paths;
}

std::string SaveTemporaryTarget(const std::string& FileName) {
  // ".x.png.kvt12" gives At 6 and yields "x.png". ".kvt5" (no name), ".x.kvt" (no digits) and
  // ".x.kvt1a" return empty.
  const auto At = FileName.rfind(".kvt");
  if (FileName.size() < 2 || FileName[0] != '.' || At == std::string::npos || At < 2 || At + 4 == FileName.size() ||
      FileName.find_first_not_of("0123456789", At + 4) != std::string::npos)
    return {};
  return FileName.substr(1, At - 1);
}

namespace {

void Walk(const fs::path& Folder, const fs::path& Place, const std::string& Exclude, std::vector<TBatchInput>& Inputs) {
  std::error_code Ec;
  // A missing or unreadable Folder sets Ec at once and adds nothing; an error later in the walk
  // ends it, keeping the files found so far.
  fs::recursive_directory_iterator It(Folder, fs::directory_options::skip_permission_denied, Ec), End;
  for (; !Ec && It != End; It.increment(Ec)) {
    const fs::directory_entry& E = *It;
    std::error_code Ignored;  // a dangling link is no folder: listed, and fails when read
    if (E.is_directory(Ignored)) {  // links to folders are listed but not entered
      // equivalent compares files, not spellings, so no form of the output folder is walked; when
      // the check fails, the folder is entered.
      if (!Exclude.empty() && fs::equivalent(E.path(), Exclude, Ignored)) It.disable_recursion_pending();
      continue;
    }
    if (!SaveTemporaryTarget(E.path().filename().string()).empty()) continue;
    // Walking "in" with Place "shots" turns "in/a/b.png" into "shots/a/b.png"; a named folder
    // passes an empty Place, giving "a/b.png".
    const fs::path Relative = (Place / E.path().lexically_relative(Folder)).lexically_normal();
    Inputs.push_back({E.path().string(), Relative.generic_string(), true});
  }
}

// The place a listed path keeps below the output folder.
fs::path ListedPlace(const fs::path& P) {
  const fs::path Normal = P.lexically_normal();
  // "../x/y.png" and absolute paths keep only "y.png"; "sub/./y.png" keeps "sub/y.png".
  if (Normal.is_absolute() || Normal.empty() || *Normal.begin() == "..") return P.filename();
  return Normal;
}

}  // namespace

std::vector<TBatchInput> CollectInputs(const std::vector<std::string>& Named, const std::vector<std::string>& Listed,
                                       bool Recursive, const std::string& Exclude) {
  std::vector<TBatchInput> Inputs;
  auto Add = [&](const std::string& Path, const fs::path& Place, bool WalkPlace) {
    std::error_code Ec;
    if (Recursive && fs::is_directory(Path, Ec))
      Walk(Path, WalkPlace ? Place : fs::path(), Exclude, Inputs);
    else
      Inputs.push_back({Path, Place.generic_string(), false});
  };
  for (const auto& P : Named) Add(P, fs::path(P).filename(), false);
  for (const auto& P : Listed) Add(P, ListedPlace(P), true);
  // The sort is stable, so inputs with equal places keep their named-then-listed order.
  std::stable_sort(Inputs.begin(), Inputs.end(),
                   [](const TBatchInput& A, const TBatchInput& B) { return A.Relative < B.Relative; });
  return Inputs;
}

}  // namespace kv
