/*
 * Places a batch's outputs and checks them before and after writing. BatchOutputPath joins the
 * output folder with an input's Relative place, and RefusedOutputs takes those outputs index for
 * index with the inputs. OutputUpToDate compares modification times. RemoveStaleTemporaries clears
 * the files of interrupted saves beside these outputs only, matched through SaveTemporaryTarget.
 */
#include "cli/batch_outputs.h"

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <set>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace kv {

std::string BatchOutputPath(const std::string& Folder, const TBatchInput& Input, const std::string& Ext) {
  fs::path Out = fs::path(Folder) / fs::path(Input.Relative);
  // "a/b.png" with "jpg" or ".jpg" gives "a/b.jpg", and a name without an extension gains one.
  if (!Ext.empty()) Out.replace_extension(Ext.front() == '.' ? Ext : "." + Ext);
  return Out.string();
}

std::vector<TRefusal> RefusedOutputs(const std::vector<TBatchInput>& Inputs, const std::vector<std::string>& Outputs) {
  // Files by device and inode, so links and other spellings of a path are caught too.
  using TFileId = std::pair<dev_t, ino_t>;
  auto Id = [](const std::string& Path, TFileId& File) {
    struct stat S;
    if (stat(Path.c_str(), &S) != 0) return false;
    File = {S.st_dev, S.st_ino};
    return true;
  };
  std::map<TFileId, std::string> InputFiles;
  for (const auto& I : Inputs)
    if (TFileId F; Id(I.Path, F)) InputFiles.emplace(F, I.Path);
  std::vector<TRefusal> Refusals(Inputs.size());
  std::set<std::string> Taken;
  for (std::size_t i = 0; i < Inputs.size(); ++i) {
    // stat follows links, and hard links share an inode, so an input reached under any name is
    // refused here, before its output enters Taken.
    if (TFileId F; Id(Outputs[i], F) && InputFiles.count(F)) {
      Refusals[i] = {Outputs[i], "refusing to write over the input file " + InputFiles[F]};
      continue;
    }
    std::error_code Ec;
    // weakly_canonical makes "./x" and "x" one key even when the file does not exist yet, and on
    // failure the raw path is the key. The first input to claim a key wins; later ones are
    // refused.
    const std::string Key = fs::weakly_canonical(Outputs[i], Ec).string();
    if (!Taken.insert(Ec ? Outputs[i] : Key).second)
      Refusals[i] = {Inputs[i].Path, "another input already writes " + Outputs[i]};
  }
  return Refusals;
}

bool OutputUpToDate(const std::string& Input, const std::string& Output) {
  std::error_code Ec1, Ec2;
  const auto OutTime = fs::last_write_time(Output, Ec1);
  const auto InTime = fs::last_write_time(Input, Ec2);
  // Equal times count as stale. Any error, or an output that is not a regular file, means the file
  // is redone.
  return !Ec1 && !Ec2 && fs::is_regular_file(Output, Ec1) && OutTime > InTime;
}

std::size_t RemoveStaleTemporaries(const std::vector<std::string>& Outputs) {
  std::map<fs::path, std::set<std::string>> NamesByFolder;
  for (const auto& O : Outputs) {
    const fs::path P(O);
    // Bare file names are grouped under ".".
    NamesByFolder[P.parent_path().empty() ? fs::path(".") : P.parent_path()].insert(P.filename().string());
  }
  std::size_t Removed = 0;
  for (const auto& [Folder, Names] : NamesByFolder) {
    std::vector<fs::path> Stale;  // removed after the listing, which removal would disturb
    std::error_code Ec;
    for (fs::directory_iterator It(Folder, Ec), End; !Ec && It != End; It.increment(Ec)) {
      const std::string Target = SaveTemporaryTarget(It->path().filename().string());
      if (!Target.empty() && Names.count(Target)) Stale.push_back(It->path());
    }
    // A failed removal is not counted, and the rest are still removed.
    for (const auto& P : Stale) Removed += fs::remove(P, Ec) ? 1 : 0;
  }
  return Removed;
}

}  // namespace kv
