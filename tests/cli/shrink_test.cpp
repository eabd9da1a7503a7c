// Runs the built korvala-cli binary, as a user would, on small files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/shrink/shrink_job.h"
#include "cli_fixture.h"

namespace fs = std::filesystem;

// Each row runs the binary on the same photo with extra options and checks the output's size, bit
// depth and palette bound. The default row's 20 x 15 and the other rows imply a 40 x 30 photo with
// fractional sizes cut down. For example, --width 10 is 25 %, so the height is 25 % of 30, which
// is 7.5, giving 7. Likewise, --height 20% gives 6 rows and 20 % of 40, which is 8 columns.
TEST_F(ShrinkCliTest, OptionsSetSizeAndColourFormat) {
  const std::string In = MakePhoto("in.bmp");
  struct Row {
    // Fault is printed with every failed expectation, so a broken row names itself.
    const char* Fault;
    std::vector<std::string> Options;
    int Width, Height, BitCount, PaletteCount;
  };
  const Row Rows[] = {
      {"default is not half size in true colour", {}, 20, 15, 24, 0},
      {"pixel width does not carry its percentage to the height", {"--width", "10"}, 10, 7, 24, 0},
      {"height alone does not set the width", {"--height", "20%"}, 8, 6, 24, 0},
      {"without aspect ratio the other axis is not the default half",
       {"--keep-aspect-ratio", "off", "--height", "6"}, 20, 6, 24, 0},
      {"both axes without aspect ratio", {"--keep-aspect-ratio", "off", "--width", "30%", "--height", "5"}, 12, 5, 24, 0},
      {"black and white by name", {"--colors", "bw"}, 20, 15, 1, 2},
      {"row number not taken", {"--colors", "14"}, 20, 15, 8, 216},
      {"optimized 4 bit keeps the 8-bit default size", {"--colors", "optimized4"}, 20, 15, 4, 16},
      {"optimized size ignored", {"--colors", "optimized8", "--optimized-size", "40"}, 20, 15, 8, 40},
      {"gray 16", {"--colors", "gray16"}, 20, 15, 4, 16},
  };
  for (const Row& R : Rows) {
    // The same out.bmp is written over by each row, so every row's checks read only what that row
    // produced.
    std::vector<std::string> Args{"shrink", In, "-o", Path("out.bmp")};
    Args.insert(Args.end(), R.Options.begin(), R.Options.end());
    const TCliResult Result = RunBinary(Args);
    ASSERT_EQ(Result.Status, 0) << R.Fault << ": " << Result.Err;
    // RunBinary does not hand the tool a terminal, so any text on stdout or stderr here is a stray
    // message or an unwanted progress line.
    EXPECT_EQ(Result.Out + Result.Err, "") << R.Fault << ": no progress display unless stderr is a terminal";
    const auto Out = Loaded(Path("out.bmp"));
    EXPECT_EQ(Out->GetWidth(), R.Width) << R.Fault;
    EXPECT_EQ(Out->GetHeight(), R.Height) << R.Fault;
    EXPECT_EQ(Out->GetBitCount(), R.BitCount) << R.Fault;
    // Paletted results are only held to an upper bound: the palette must have at least one entry
    // and at most the row's count. The 216 and optimized rows are not pinned to an exact number.
    if (R.BitCount < 24) {
      EXPECT_GE(Out->PaletteCount(), 1) << R.Fault;
      EXPECT_LE(Out->PaletteCount(), R.PaletteCount) << R.Fault;
    }
  }
}

// Runs the binary with many options and then calls kv::RunShrinkJob on the same input with the
// parameters those options should become. Identical pixels show that the command line is turned
// into exactly these TShrinkParams.
TEST_F(ShrinkCliTest, WritesWhatTheShrinkStepsCompute) {
  const std::string In = MakePhoto("in.bmp");
  const TCliResult Result = RunBinary({"shrink", In, "-o", Path("out.bmp"), "--width", "17", "--sharpen", "70",
                                       "--border", "rect", "--border-width", "3", "--border-color", "FF0000",
                                       "--precision", "fast", "--colors", "special125", "--dither", "off"});
  ASSERT_EQ(Result.Status, 0) << Result.Err;

  kv::TShrinkParams P;
  P.Width = 17;
  // 17 of 40 columns is 42.5 %, and 42.5 % of 30 rows is 12.75, which the tool must cut to 12.
  P.Height = 12;  // 42.5 % of 30
  P.Sharpen = 70;
  P.DoBorder = true;
  P.BorderWidth = 3;
  P.BorderColor = pg::RGBColor(255, 0, 0);
  P.StretchMode = pg::smFast;
  // The test expects --colors special125 to pick selection 13.
  P.Selection = 13;
  P.Dithering = false;
  const kv::TShrinkResult Expected = kv::RunShrinkJob(*Loaded(In), P);
  ASSERT_TRUE(Expected.Image);
  EXPECT_TRUE(SameImage(*Expected.Image, *Loaded(Path("out.bmp"))));
}

// One unreadable file among four with -j 2 makes the run end with status 1 and exactly one stderr
// line naming it. The three good files are still written under the -d folder with the --ext
// extension at the default width of 20.
TEST_F(ShrinkCliTest, BatchGoesOnPastAFailingFile) {
  const std::string A = MakePhoto("a.bmp"), B = MakePhoto("b.bmp"), C = MakePhoto("c.bmp");
  WriteBytes("bad.bmp", "not an image");
  const TCliResult Result =
      RunBinary({"shrink", A, Path("bad.bmp"), B, C, "-d", Path("out"), "--ext", "png", "-j", "2"});
  EXPECT_EQ(Result.Status, 1);
  EXPECT_EQ(Result.Err, Path("bad.bmp") + ": Unknown file format\n");
  for (const char* Name : {"a.png", "b.png", "c.png"}) {
    ASSERT_TRUE(fs::exists(Path("out") + "/" + Name)) << Name;
    EXPECT_EQ(Loaded(Path("out") + "/" + Name)->GetWidth(), 20) << Name;
  }
  // A failed input leaves no half-written output behind.
  EXPECT_FALSE(fs::exists(Path("out/bad.png")));
}

// The refined palette reaches the shrink steps and gives the same files whether one or
// two files are shrunk at once.
TEST_F(ShrinkCliTest, RefinedPaletteIsTheSameInEveryBatch) {
  const std::string A = MakePhoto("a.bmp"), B = MakePhoto("b.bmp");
  for (const char* Jobs : {"1", "2"}) {
    const TCliResult Result = RunBinary({"shrink", A, B, "-d", Path(std::string("out") + Jobs), "--colors", "optimized8",
                                         "--optimized-size", "32", "--refine-palette", "on", "-j", Jobs});
    ASSERT_EQ(Result.Status, 0) << Result.Err;
  }
  kv::TShrinkParams P;
  P.Width = 20;
  P.Height = 15;
  // The test expects --colors optimized8 to pick selection 18.
  P.Selection = 18;
  P.OptimizedPaletteSize = 32;
  P.RefinePalette = true;
  const kv::TShrinkResult Expected = kv::RunShrinkJob(*Loaded(A), P);
  ASSERT_TRUE(Expected.Image);
  for (const char* Name : {"a.bmp", "b.bmp"}) {
    // Both outputs are checked against the result for a.bmp, so this relies on MakePhoto giving
    // the same pixels under both names.
    EXPECT_TRUE(SameImage(*Expected.Image, *Loaded(Path("out1/") + Name))) << Name;
    // Byte equality between the -j 1 and -j 2 folders shows that running files side by side does
    // not change what is written.
    EXPECT_EQ(ReadBytes(Path("out1/") + Name), ReadBytes(Path("out2/") + Name)) << Name;
  }
}

// With -d set to the input's own folder and no --ext, the output path is the input path, so the
// tool must stop with status 1. The input's bytes are compared before and after to prove that
// nothing was written.
TEST_F(ShrinkCliTest, NeverWritesOverAnInput) {
  const std::string In = MakePhoto("in.bmp");
  const std::string Before = ReadBytes(In);
  // -d into the input's own folder under its own name and extension.
  const TCliResult Result = RunBinary({"shrink", In, "-d", FDir.string()});
  EXPECT_EQ(Result.Status, 1);
  EXPECT_NE(Result.Err.find("refusing to write over the input file"), std::string::npos) << Result.Err;
  EXPECT_EQ(ReadBytes(In), Before);
}

TEST_F(ShrinkCliTest, FormatLimitsAreAcceptedEvenWhenStrict) {
  const std::string In = MakePhoto("in.bmp");
  // JPEG holds no 1-bit image: the save converts a copy after an OK-only warning.
  const TCliResult Result = RunBinary({"--strict", "shrink", In, "-o", Path("out.jpg"), "--colors", "bw"});
  // --strict is given before the subcommand, yet a warning that only offers OK must not turn into
  // a failure.
  EXPECT_EQ(Result.Status, 0) << Result.Err;
  EXPECT_NE(Result.Err.find("Warning: "), std::string::npos);
  EXPECT_TRUE(fs::exists(Path("out.jpg")));
}

// Each malformed command line must give status 2, which is kept apart from the status 1 of a
// failed file, and must create no output. Row 14 is accepted earlier, so "20" here is out of
// range. optimized4 allows at most 16 colours, so 17 is refused.
TEST_F(ShrinkCliTest, UsageErrors) {
  const std::string In = MakePhoto("in.bmp");
  const struct {
    const char* Fault;
    std::vector<std::string> Args;
  } Rows[] = {
      {"no output accepted", {"shrink", In}},
      {"-o with two inputs accepted", {"shrink", In, In, "-o", Path("o.bmp")}},
      {"-o and -d together accepted", {"shrink", In, "-o", Path("o.bmp"), "-d", Path("d")}},
      {"both sizes with aspect ratio accepted", {"shrink", In, "-o", Path("o.bmp"), "--width", "5", "--height", "5"}},
      {"unknown colour format accepted", {"shrink", In, "-o", Path("o.bmp"), "--colors", "gray17"}},
      {"row 20 accepted", {"shrink", In, "-o", Path("o.bmp"), "--colors", "20"}},
      {"optimized size beyond the depth accepted",
       {"shrink", In, "-o", Path("o.bmp"), "--colors", "optimized4", "--optimized-size", "17"}},
      {"zero percent accepted", {"shrink", In, "-o", Path("o.bmp"), "--width", "0%"}},
      {"bad colour accepted", {"shrink", In, "-o", Path("o.bmp"), "--border-color", "red"}},
  };
  for (const auto& R : Rows) {
    const TCliResult Result = RunBinary(R.Args);
    // The Fault text is printed with stderr so a wrong status shows the tool's own message.
    EXPECT_EQ(Result.Status, 2) << R.Fault << ": " << Result.Err;
    EXPECT_FALSE(fs::exists(Path("o.bmp"))) << R.Fault;
  }
}

TEST_F(ShrinkCliTest, ProgressOnlyOnATerminal) {
  // script(1) is needed to give the tool a terminal; without it the test is skipped, not failed.
  if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "script(1) is missing";
  const std::string In = MakePhoto("in.bmp"), In2 = MakePhoto("in2.bmp"), In3 = MakePhoto("in3.bmp");
  // A carriage return followed by the ANSI erase-to-end-of-line sequence, which clears the
  // progress line.
  const std::string Wipe = "\r\033[K";
  const struct {
    const char* Fault;
    std::string Args;
    const char* Shown;  // nullptr: no progress at all
    std::string End;    // the line is wiped at the end, before any summary
  } Rows[] = {
      {"no progress on a terminal", "-o '" + Path("out.bmp") + "'", "1/1 files", Wipe},
      {"--quiet still draws progress", "-o '" + Path("out.bmp") + "' --quiet", nullptr, ""},
      // After the first of three files the time left is known, whatever it is.
      {"no time left in a batch", "'" + In2 + "' '" + In3 + "' -d '" + Path("out") + "' -j 1", "1/3 files, 0:",
       Wipe + "3 files: 3 shrunk, 0 up to date, 0 not images, 0 failed\r\n"},
  };
  for (const auto& R : Rows) {
    // script(1) gives the tool a terminal as stderr; its output lands in the file.
    const std::string Cmd = std::string("script -qec \"'" KORVALA_CLI_BINARY "' shrink '") + In + "' " + R.Args +
                            " --colors optimized8\" /dev/null >'" + Path("tty.txt") + "'";
    ASSERT_EQ(std::system(Cmd.c_str()), 0) << R.Fault;
    const std::string Screen = ReadBytes(Path("tty.txt"));
    // When Shown is nullptr, the search is for "files" and finding it counts as the failure.
    EXPECT_EQ(Screen.find(R.Shown ? R.Shown : "files") != std::string::npos, R.Shown != nullptr)
        << R.Fault << ": " << Screen;
    EXPECT_TRUE(Screen.size() >= R.End.size() && Screen.substr(Screen.size() - R.End.size()) == R.End)
        << R.Fault << ": " << Screen;
  }
}
