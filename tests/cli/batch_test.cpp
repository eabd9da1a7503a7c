// Whole collections through the built binary: folder trees, lists, resuming after a kill,
// shards under GNU parallel, the report and the exit codes.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "cli/batch_inputs.h"
#include "cli_fixture.h"

// The spawned batch process inherits this environment through posix_spawn.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// Adds to the shrink CLI fixture the helpers for checking whole batch runs: reading reports,
// comparing output trees, making input trees.
class BatchCliTest : public ShrinkCliTest {
protected:
  // Report fields as python's json module reads them, one "input|status|message|source
  // bytes|result width x height|result bytes" line per input, keyed by input.
  std::map<std::string, std::string> ParsedReport(const std::string& Report) const {
    // An independent JSON reader checks the report, so a line that only looks like JSON fails
    // here. Python prints null as None. The map is keyed by the text before the first '|', and an
    // input that appears twice is flagged.
    const std::string Parsed = Path("parsed.txt");
    const std::string Cmd =
        "python3 -c 'import json, sys\n"
        "for line in open(sys.argv[1], encoding=\"utf-8\"):\n"
        "    o = json.loads(line)\n"
        "    print(o[\"input\"], o[\"status\"], o[\"message\"], o[\"source_bytes\"],\n"
        "          \"%sx%s\" % (o[\"result_width\"], o[\"result_height\"]), o[\"result_bytes\"], sep=\"|\")\n"
        "' '" + Report + "' >'" + Parsed + "'";
    EXPECT_EQ(std::system(Cmd.c_str()), 0) << "the report does not parse as JSON Lines";
    std::map<std::string, std::string> Lines;
    std::istringstream In(ReadBytes(Parsed));
    for (std::string Line; std::getline(In, Line);) {
      const std::string Input = Line.substr(0, Line.find('|'));
      EXPECT_TRUE(Lines.emplace(Input, Line.substr(Input.size() + 1)).second) << "twice in the report: " << Input;
    }
    fs::remove(Parsed);
    return Lines;
  }

  // The report line expected for a file shrunk from 40 x 30 to its half.
  static std::string ShrunkLine(const std::string& In, const std::string& Out) {
    // An ok line has a null message, read as None, and a result of 20 x 15, half the 40 x 30
    // photos. The byte counts come from the files on disk.
    return "ok|None|" + std::to_string(fs::file_size(In)) + "|20x15|" + std::to_string(fs::file_size(Out));
  }

  // Relative name and content of every file below Folder.
  static std::map<std::string, std::string> Tree(const std::string& Folder) {
    // Keys are generic relative paths and values are whole contents, so comparing two trees
    // compares both names and bytes.
    std::map<std::string, std::string> Files;
    for (const auto& E : fs::recursive_directory_iterator(Folder))
      if (E.is_regular_file()) Files[E.path().lexically_relative(Folder).generic_string()] = ReadBytes(E.path());
    return Files;
  }

  // The container's command of a Job manifest: the folded block after "- >-".
  static std::string JobCommand(const std::string& Manifest) {
    // The first loop skips to the line holding "- >-". Lines indented exactly two past that dash
    // are then joined with spaces, as a folded block reads; the block ends at the first shorter or
    // differently indented line.
    std::istringstream In(ReadBytes(Manifest));
    std::string Command, Line;
    while (std::getline(In, Line) && Line.find("- >-") == std::string::npos) {
    }
    const std::size_t Indent = Line.find('-') + 2;
    while (std::getline(In, Line) && Line.size() > Indent && Line.find_first_not_of(' ') == Indent)
      Command += Line.substr(Indent) + " ";
    EXPECT_NE(Command, "") << Manifest;
    return Command;
  }

  // Photos at the places given, below Folder.
  void MakeTree(const std::string& Folder, const std::vector<std::string>& Places) const {
    // Parent folders are created first, so places may be nested at any depth.
    for (const auto& P : Places) {
      fs::create_directories(fs::path(Path(Folder + "/" + P)).parent_path());
      MakePhoto(Folder + "/" + P);
    }
  }
};

}  // namespace

TEST_F(BatchCliTest, MirrorsAFolderTreeAndPassesOverWhatIsNoImage) {
  // With notes.txt, fake.jpg, jpeg.png and dangling.bmp added, there are 8 inputs: 5 images, 2
  // non-images and 1 unreadable link. The empty folder adds nothing.
  MakeTree("in", {"a.bmp", "sub dir/b.png", "sub dir/\xc3\xbc \xc3\xb1/c.bmp", "deep/x/y/d.tga"});
  WriteBytes("in/notes.txt", "not an image");
  WriteBytes("in/sub dir/fake.jpg", "a text with an image name");
  fs::create_directories(Path("in/empty"));
  // A JPEG under a PNG name: read by its content, written as named.
  ASSERT_EQ(RunBinary({"shrink", Path("in/a.bmp"), "-o", Path("in/sub dir/real.png.jpg"), "--width", "200%"}).Status, 0);
  fs::rename(Path("in/sub dir/real.png.jpg"), Path("in/sub dir/jpeg.png"));
  fs::create_symlink(Path("in/missing.bmp"), Path("in/dangling.bmp"));  // found, but unreadable

  const TCliResult R = RunBinary({"shrink", "-r", "in", "-d", "out", "--report", "report.jsonl", "-j", "2"});
  // A single failed file makes the exit status 1, while skipped non-images do not.
  EXPECT_EQ(R.Status, 1) << R.Err;
  EXPECT_EQ(R.Err.rfind("in/dangling.bmp: ", 0), 0u) << R.Err;
  EXPECT_EQ(R.Out, "8 files: 5 shrunk, 0 up to date, 2 not images, 1 failed\n");

  const std::map<std::string, std::string> Report = ParsedReport(Path("report.jsonl"));
  std::map<std::string, std::string> Expected;
  for (const char* P : {"a.bmp", "sub dir/b.png", "sub dir/\xc3\xbc \xc3\xb1/c.bmp", "deep/x/y/d.tga"}) {
    const std::string In = "in/" + std::string(P), Out = "out/" + std::string(P);
    ASSERT_TRUE(fs::exists(Path(Out))) << Out;
    EXPECT_EQ(Loaded(Path(Out))->GetWidth(), 20) << Out;
    Expected[In] = ShrunkLine(Path(In), Path(Out));
  }
  EXPECT_EQ(Loaded(Path("out/sub dir/jpeg.png"))->GetWidth(), 40);
  Expected["in/sub dir/jpeg.png"] = "ok|None|" + std::to_string(fs::file_size(Path("in/sub dir/jpeg.png"))) +
                                     "|40x30|" + std::to_string(fs::file_size(Path("out/sub dir/jpeg.png")));
  // 12 and 25 are the byte lengths of the two texts written above. A skipped file has no result
  // size, so its fields read None.
  Expected["in/notes.txt"] = "skipped|not an image|12|NonexNone|None";
  Expected["in/sub dir/fake.jpg"] = "skipped|not an image|25|NonexNone|None";
  // The dangling link's error message is not fixed, so its line is taken from the report itself
  // and only its "error|" prefix is checked.
  Expected["in/dangling.bmp"] = Report.count("in/dangling.bmp") ? Report.at("in/dangling.bmp") : "";
  EXPECT_EQ(Expected["in/dangling.bmp"].rfind("error|", 0), 0u) << Expected["in/dangling.bmp"];
  EXPECT_EQ(Report, Expected);
  // Nothing else was written: no output for what was passed over or failed.
  EXPECT_EQ(Tree(Path("out")).size(), 5u);
}

TEST_F(BatchCliTest, AnOutputFolderInsideTheTreeIsNotReadBack) {
  MakeTree("in", {"a.bmp", "sub/b.bmp"});
  for (const char* Run : {"first", "rerun"}) {
    // The output folder lies inside the input tree. The rerun must still count 2 files, both up to
    // date, so outputs are never read back as inputs.
    const TCliResult R = RunBinary({"shrink", "-r", "in", "-d", "in/small", "--skip-existing"});
    EXPECT_EQ(R.Status, 0) << Run << ": " << R.Err;
    EXPECT_EQ(R.Out, std::string(Run) == "first" ? "2 files: 2 shrunk, 0 up to date, 0 not images, 0 failed\n"
                                                 : "2 files: 0 shrunk, 2 up to date, 0 not images, 0 failed\n")
        << Run;
  }
  EXPECT_EQ(Tree(Path("in/small")).size(), 2u);
}

TEST_F(BatchCliTest, ListsOfFilesKeepTheirFolders) {
  MakeTree("in", {"a.bmp", "sub dir/b.bmp", "sub dir/c.bmp"});
  const struct {
    const char* Fault;
    std::string List;
    std::vector<std::string> Options;
    bool FromStdin;
  } Rows[] = {
      {"lines", "in/a.bmp\nin/sub dir/b.bmp\n", {}, false},
      {"NUL-separated", std::string("./in/a.bmp\0in/sub dir/b.bmp\0", 28), {"--null"}, false},
      {"standard input", "in/a.bmp\r\nin/sub dir/b.bmp\r\n", {}, true},
      {"a listed folder with -r", "in/a.bmp\nin/sub dir\n", {"-r"}, false},
  };
  for (const auto& R : Rows) {
    fs::remove_all(Path("out"));
    WriteBytes("list", R.List);
    std::vector<std::string> Args{"shrink", "--files-from", R.FromStdin ? "-" : "list", "-d", "out"};
    Args.insert(Args.end(), R.Options.begin(), R.Options.end());
    // The second argument feeds the list file to the binary's standard input for the "-" row.
    const TCliResult Result = RunBinary(Args, R.FromStdin ? Path("list") : "");
    EXPECT_EQ(Result.Status, 0) << R.Fault << ": " << Result.Err;
    std::set<std::string> Names;
    for (const auto& [Name, Bytes] : Tree(Path("out"))) Names.insert(Name);
    std::set<std::string> Expected{"in/a.bmp", "in/sub dir/b.bmp"};
    // Only with -r does the listed folder expand to both of its files. The "./" prefix does not
    // show up in the output names.
    if (R.Options == std::vector<std::string>{"-r"}) Expected.insert("in/sub dir/c.bmp");
    EXPECT_EQ(Names, Expected) << R.Fault;
  }
}

// A batch killed at any moment leaves whole outputs and perhaps a temporary; a rerun with
// --skip-existing keeps the whole ones, clears the temporaries and does the rest.
TEST_F(BatchCliTest, ResumesAfterAKill) {
  constexpr int Count = 200;
  MakePhoto("photo.bmp");
  fs::create_directories(Path("in"));
  for (int i = 0; i < Count; ++i) fs::copy_file(Path("photo.bmp"), Path("in/p" + std::to_string(1000 + i) + ".bmp"));

  // Run with one worker and kill it as soon as its first output is in place.
  const std::string Binary = KORVALA_CLI_BINARY, In = Path("in"), Out = Path("out");
  std::vector<const char*> Argv{Binary.c_str(), "shrink", "-r", In.c_str(), "-d", Out.c_str(), "-j", "1", "-q", nullptr};
  pid_t Pid = 0;
  // The binary is spawned directly rather than through RunBinary, so that it can be killed while
  // it is still working.
  ASSERT_EQ(posix_spawn(&Pid, Binary.c_str(), nullptr, nullptr, const_cast<char**>(Argv.data()), environ), 0);
  auto Outputs = [&] {
    std::set<std::string> Whole, Temporaries;
    std::error_code Ec;
    // The error_code form avoids an exception while the output folder does not yet exist. Names
    // that SaveTemporaryTarget accepts count as temporaries.
    for (fs::directory_iterator It(Out, Ec), End; !Ec && It != End; It.increment(Ec)) {
      const std::string Name = It->path().filename().string();
      (kv::SaveTemporaryTarget(Name).empty() ? Whole : Temporaries).insert(Name);
    }
    return std::pair{Whole, Temporaries};
  };
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (Outputs().first.empty() && std::chrono::steady_clock::now() < Deadline) std::this_thread::yield();
  kill(Pid, SIGKILL);
  int Status = 0;
  // Reaping the killed child ensures it has stopped writing before the folder is inspected.
  waitpid(Pid, &Status, 0);
  const auto [Whole, Temporaries] = Outputs();
  ASSERT_FALSE(Whole.empty());
  std::map<std::string, fs::file_time_type> Written;
  for (const auto& Name : Whole) {
    // Every output present after the kill must load at full size, so a save never leaves a partial
    // file under the final name.
    EXPECT_EQ(Loaded(Out + "/" + Name)->GetWidth(), 20) << Name << " is not whole";
    Written[Name] = fs::last_write_time(Out + "/" + Name);
  }
  // A save cut short, whether or not the kill caught one.
  WriteBytes("out/.p1150.bmp.kvt123456", "BM half");

  // An input changed after its output was written is done again.
  const std::string Changed = *Whole.begin();
  // A timestamp an hour ahead makes this input newer than its output, so --skip-existing must redo
  // it.
  fs::last_write_time(Path("in/" + Changed), fs::file_time_type::clock::now() + std::chrono::hours(1));

  const TCliResult R = RunBinary({"shrink", "-r", "in", "-d", "out", "--skip-existing", "--report", "report.jsonl"});
  EXPECT_EQ(R.Status, 0) << R.Err;
  const auto [WholeAfter, TemporariesAfter] = Outputs();
  EXPECT_EQ(WholeAfter.size(), static_cast<std::size_t>(Count));
  EXPECT_TRUE(TemporariesAfter.empty()) << *TemporariesAfter.begin();
  const std::map<std::string, std::string> Report = ParsedReport(Path("report.jsonl"));
  EXPECT_EQ(Report.size(), static_cast<std::size_t>(Count));
  for (const auto& [Input, Line] : Report) {
    const std::string Name = fs::path(Input).filename().string();
    const bool Kept = Written.count(Name) && Name != Changed;
    // Only the status and message, up to the second '|', are compared. Kept outputs report up to
    // date; every other input, including the changed one and the file behind the fake temporary,
    // is shrunk again.
    EXPECT_EQ(Line.substr(0, Line.find('|', Line.find('|') + 1)), Kept ? "skipped|up to date" : "ok|None") << Name;
    if (Kept) {
      // An unchanged modification time shows that a kept output was not rewritten.
      EXPECT_EQ(fs::last_write_time(Out + "/" + Name), Written[Name]) << Name << " was written again";
    }
  }
  for (const auto& Name : WholeAfter) EXPECT_EQ(Loaded(Out + "/" + Name)->GetWidth(), 20) << Name;
}

// The recipes of deploy/ run here with their shards one after another or as local
// processes; on a cluster they differ only in where the shards run.
TEST_F(BatchCliTest, ShardsUnderEachEngineMakeWhatOneRunMakes) {
  std::vector<std::string> Places;
  // Every third file goes to "b/c d/", a folder with a space in its name, and the rest to "a/".
  // With readme.txt that makes 13 inputs.
  for (int i = 0; i < 12; ++i) Places.push_back(std::string(i % 3 ? "a/" : "b/c d/") + "p" + std::to_string(i) + ".bmp");
  MakeTree("photos", Places);
  WriteBytes("photos/a/readme.txt", "text");
  ASSERT_EQ(RunBinary({"shrink", "-r", "photos", "-d", "single", "-q"}).Status, 0);

  const std::string Bin = KORVALA_CLI_BINARY, Deploy = KORVALA_DEPLOY_DIR;
  // The manifest's container command is saved as a script, so the Kubernetes row can run it
  // locally.
  WriteBytes("job.sh", JobCommand(Deploy + "/kubernetes-indexed-job.yaml"));
  const struct {
    const char* Engine;
    const char* Needs;  // a program the row cannot run without
    std::string Command;
  } Rows[] = {
      {"GNU parallel, local processes", "parallel",
       "parallel --will-cite --halt now,fail=1 -j 3 '" + Bin +
           "' shrink -r photos -d photos-small -q --skip-existing --shard {}/3 --report reports/shard-{}.jsonl "
           "::: 1 2 3"},
      {"Slurm job array", "bash",
       "for k in 1 2 3; do SLURM_ARRAY_TASK_ID=$k SLURM_ARRAY_TASK_COUNT=3 KORVALA_CLI='" + Bin +
           "' IN=photos OUT=photos-small REPORTS=reports bash '" + Deploy + "/slurm-shrink.sh' || exit 1; done"},
      // The manifest's command with /data as the test's folder.
      {"Kubernetes Indexed Job", "sh",
       "sed \"s|/data|$PWD|g; s|korvala-cli |'" + Bin + "' |\" job.sh >job-here.sh && "
       "for i in 0 1 2 3 4 5 6 7; do JOB_COMPLETION_INDEX=$i sh job-here.sh || exit 1; done"},
  };
  for (const auto& R : Rows) {
    if (std::system(("command -v " + std::string(R.Needs) + " >/dev/null 2>&1").c_str()) != 0) {
      // A missing program fails the row rather than skipping it, and the other rows still run.
      ADD_FAILURE() << R.Engine << ": " << R.Needs << " is missing (scripts/install-deps.sh)";
      continue;
    }
    fs::remove_all(Path("photos-small"));
    fs::remove_all(Path("reports"));
    fs::create_directories(Path("reports"));
    ASSERT_EQ(std::system(("cd '" + FDir.string() + "' && " + R.Command).c_str()), 0) << R.Engine;
    EXPECT_EQ(Tree(Path("photos-small")), Tree(Path("single"))) << R.Engine;
    // Every input is in exactly one shard's report.
    std::map<std::string, std::string> All;
    for (const auto& Report : fs::directory_iterator(Path("reports")))
      for (const auto& [Input, Line] : ParsedReport(Report.path().string()))
        EXPECT_TRUE(All.emplace(Input, Line).second) << R.Engine << ": " << Input << " in two shards";
    // The +1 counts readme.txt, which each engine reports as a non-image.
    EXPECT_EQ(All.size(), Places.size() + 1) << R.Engine;
  }
}

// Exit status 0 means every input succeeded, 1 means some input failed, and 2 marks bad options or
// inputs, such as a wrong shard, --null without a list, -o with several inputs, or a missing list.
TEST_F(BatchCliTest, ExitCodes) {
  MakeTree("in", {"a.bmp", "b.bmp"});
  WriteBytes("bad.bmp", "BM broken");
  const struct {
    const char* Case;
    std::vector<std::string> Args;
    int Status;
  } Rows[] = {
      {"all shrunk", {"-r", "in", "-d", "out"}, 0},
      {"one of three failed", {"in/a.bmp", "bad.bmp", "in/b.bmp", "-d", "out"}, 1},
      {"shard 0", {"-r", "in", "-d", "out", "--shard", "0/2"}, 2},
      {"shard beyond N", {"-r", "in", "-d", "out", "--shard", "3/2"}, 2},
      {"shard without N", {"-r", "in", "-d", "out", "--shard", "1"}, 2},
      {"--null without a list", {"in/a.bmp", "-d", "out", "--null"}, 2},
      {"-r with -o", {"-r", "in", "-o", "o.bmp"}, 2},
      {"a list with -o", {"in/a.bmp", "--files-from", "in/a.bmp", "-o", "o.bmp"}, 2},
      {"no inputs", {"-d", "out"}, 2},
      {"a list that is not there", {"--files-from", "missing.txt", "-d", "out"}, 2},
  };
  for (const auto& R : Rows) {
    std::vector<std::string> Args{"shrink", "-q"};
    Args.insert(Args.end(), R.Args.begin(), R.Args.end());
    const TCliResult Result = RunBinary(Args);
    EXPECT_EQ(Result.Status, R.Status) << R.Case << ": " << Result.Err;
  }
}
