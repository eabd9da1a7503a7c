/*
 * Exercises the convert subcommand through CliTest::Run. It round-trips images of bit-count
 * indices 0 to 3 through DIB, and replaces an unrelated existing output. The failure cases are row
 * tables whose first field is the text printed when that row's expectation fails. For these they
 * check exit status 1, an error that names the offending path, and that the folder listing or the
 * input's bytes stay as they were.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "cli_fixture.h"

namespace fs = std::filesystem;

namespace {

// The image is neither copyable nor movable.
std::unique_ptr<pg::TPixelGraphic> Loaded(const std::string& File) {
  auto G = std::make_unique<pg::TPixelGraphic>();
  G->LoadFromFile(File);
  return G;
}

}  // namespace

TEST_F(CliTest, ConvertThroughDibAndBackKeepsPixels) {
  for (int Num = 0; Num <= 3; ++Num) {
    SCOPED_TRACE("bit-count index " + std::to_string(Num));
    // Every pass reuses the same three names, so passes after the first also depend on convert
    // replacing an existing output.
    const std::string In = MakeImage("in.bmp", Num), Mid = Path("mid.dib"), Out = Path("out.bmp");
    const TCliResult There = Run({"convert", In, Mid});
    EXPECT_EQ(There.Status, 0) << There.Err;
    const TCliResult Back = Run({"convert", Mid, Out});
    EXPECT_EQ(Back.Status, 0) << Back.Err;
    // Joining all four streams checks that a successful convert prints nothing on either stream.
    EXPECT_EQ(There.Out + There.Err + Back.Out + Back.Err, "");
    const auto Original = Loaded(In);
    // Both the intermediate and the final file are compared with the original, so a loss is tied
    // to the step that made it.
    EXPECT_TRUE(SameImage(*Original, *Loaded(Mid)));
    EXPECT_TRUE(SameImage(*Original, *Loaded(Out)));
  }
}

TEST_F(CliTest, ConvertReplacesAnOtherExistingOutput) {
  // The existing output has a different bit-count index (3 against 2), so an unchanged file would
  // fail the comparison.
  const std::string In = MakeImage("in.bmp", 2), Out = MakeImage("out.bmp", 3);
  const TCliResult Result = Run({"convert", In, Out});
  EXPECT_EQ(Result.Status, 0) << Result.Err;
  EXPECT_TRUE(SameImage(*Loaded(In), *Loaded(Out)));
}

TEST_F(CliTest, ConvertFailedSaveLeavesNothingBehind) {
  struct Row {
    const char* Fault;
    const char* OutName;
    bool OutExists;
    const char* Message;
  };
  const Row Rows[] = {
      {"unknown extension writes a file", "out.ico", false, "Unknown file extension \"ico\""},
      {"name without extension writes a file", "out", false, "Unknown file extension \"\""},
      {"failed save damages the existing file", "keep.ico", true, "Unknown file extension \"ico\""},
  };
  for (const Row& R : Rows) {
    // Each row starts from an empty folder, so files from the previous row cannot leak into
    // Before.
    fs::remove_all(FDir);
    fs::create_directories(FDir);
    const std::string In = MakeImage("in.bmp");
    if (R.OutExists) WriteBytes(R.OutName, "keep me");
    // Taken after the input and any kept file exist, so an equal listing afterwards means no new
    // file of any name appeared.
    const auto Before = Listing();
    const std::string Out = Path(R.OutName);
    const TCliResult Result = Run({"convert", In, Out});
    EXPECT_EQ(Result.Status, 1) << R.Fault;
    // The whole error is pinned as the output path, a colon, the message and a newline; a name
    // with no extension gives an empty quoted extension.
    EXPECT_EQ(Result.Err, Out + ": " + R.Message + "\n") << R.Fault;
    EXPECT_EQ(Listing(), Before) << R.Fault;  // no output and no temporary file
    if (R.OutExists) {
      EXPECT_EQ(ReadBytes(Out), "keep me") << R.Fault;
    }
  }
}

TEST_F(CliTest, ConvertUnreadableInputWritesNothing) {
  struct Row {
    const char* Fault;
    const char* InName;
    const char* Bytes;  // nullptr: the file does not exist
  };
  const Row Rows[] = {
      {"missing input goes unreported", "missing.bmp", nullptr},
      {"unknown data is saved as an image", "noise.bmp", "not an image at all"},
  };
  for (const Row& R : Rows) {
    // Rows share the folder without a reset, and each expects out.bmp to be absent, so a stray
    // output from one row would also fail the next.
    if (R.Bytes) WriteBytes(R.InName, R.Bytes);
    const std::string In = Path(R.InName), Out = Path("out.bmp");
    const TCliResult Result = Run({"convert", In, Out});
    EXPECT_EQ(Result.Status, 1) << R.Fault;
    // rfind from position 0 tests only for a prefix: the error must begin with the input path and
    // ": ", and the rest is free.
    EXPECT_EQ(Result.Err.rfind(In + ": ", 0), 0u) << R.Fault << ": " << Result.Err;
    EXPECT_FALSE(fs::exists(Out)) << R.Fault;
  }
}

TEST_F(CliTest, ConvertRefusesToWriteOverItsInput) {
  struct Row {
    const char* Fault;
    // Makes the output name for the input in.bmp.
    std::string (*MakeOut)(const fs::path& Dir);
  };
  // The rows reach the same file by an identical path, by a path with a "." component, by a hard
  // link and by a symbolic link with another extension, so comparing spelled paths would not catch
  // every row.
  const Row Rows[] = {
      {"same name overwritten", [](const fs::path& Dir) { return (Dir / "in.bmp").string(); }},
      {"dotted path overwritten", [](const fs::path& Dir) { return (Dir / "." / "in.bmp").string(); }},
      {"hard link overwritten", [](const fs::path& Dir) {
         fs::create_hard_link(Dir / "in.bmp", Dir / "hard.bmp");
         return (Dir / "hard.bmp").string();
       }},
      {"symbolic link followed onto the input", [](const fs::path& Dir) {
         fs::create_symlink(Dir / "in.bmp", Dir / "soft.dib");
         return (Dir / "soft.dib").string();
       }},
  };
  for (const Row& R : Rows) {
    fs::remove_all(FDir);
    fs::create_directories(FDir);
    // A tail after the pixels, which readers ignore and a rewrite would drop.
    const std::string Bytes = ReadBytes(MakeImage("in.bmp", 1)) + "tail";
    WriteBytes("in.bmp", Bytes);
    const std::string In = Path("in.bmp");
    // MakeOut runs before Before is taken, so any link it creates belongs to the expected listing.
    const std::string Out = R.MakeOut(FDir);
    const auto Before = Listing();
    const TCliResult Result = Run({"convert", In, Out});
    EXPECT_EQ(Result.Status, 1) << R.Fault;
    // Only this phrase is pinned; the rest of the message may vary.
    EXPECT_NE(Result.Err.find("refusing to write over the input file"), std::string::npos) << R.Fault << ": " << Result.Err;
    // A byte-for-byte match, tail included, also catches a rewrite that keeps every pixel.
    EXPECT_EQ(ReadBytes(In), Bytes) << R.Fault;
    EXPECT_EQ(Listing(), Before) << R.Fault;
  }
}
