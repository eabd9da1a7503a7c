/*
 * Gives each CLI test its own empty folder under the system temp directory, with helpers to run
 * the tool, create and read files there, and compare images. SetUp saves the library's two gamma
 * settings and recreates the folder. TearDown restores those settings and deletes the folder, so
 * the Name helpers, which resolve through Path into that folder, work only between the two calls.
 * Run calls the tool's entry point in-process with captured streams. ShrinkCliTest's RunBinary
 * instead launches the built executable through the shell and reads its output back from files.
 */
#include "cli_fixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "cli/cli.h"
#include "pgraphic/settings.h"

namespace fs = std::filesystem;

void CliTest::SetUp() {
  // Run can change these library globals, so they are saved here and written back in TearDown.
  FSavedGamma = pg::DefaultGamma;
  FSavedGammaCorrect = pg::GammaCorrectOnLoad;
  const auto* Info = ::testing::UnitTest::GetInstance()->current_test_info();
  // Suite name, test name and process id together keep folders apart across tests and across test
  // processes running at once.
  std::string Name = std::string("korvala_cli_") + Info->test_suite_name() + "_" + Info->name() + "_" + std::to_string(getpid());
  // Parameterised test names contain '/', which would otherwise add a subfolder level.
  std::replace(Name.begin(), Name.end(), '/', '_');
  FDir = fs::temp_directory_path() / Name;
  // Clears anything left by an earlier run that ended before its TearDown.
  fs::remove_all(FDir);
  fs::create_directories(FDir);
}

void CliTest::TearDown() {
  pg::DefaultGamma = FSavedGamma;
  pg::GammaCorrectOnLoad = FSavedGammaCorrect;
  // The error_code overload keeps a failed removal from throwing out of TearDown.
  std::error_code Ignored;
  fs::remove_all(FDir, Ignored);
}

TCliResult CliTest::Run(const std::vector<std::string>& Args) {
  std::vector<const char*> Argv{"korvala-cli"};
  for (const auto& A : Args) Argv.push_back(A.c_str());
  Argv.push_back(nullptr);
  std::ostringstream Out, Err;
  // argc counts the program name but not the closing nullptr; for Args {"info", "a.bmp"} it is 3.
  const int Status = kv::RunCli(static_cast<int>(Args.size() + 1), Argv.data(), Out, Err);
  return {Status, Out.str(), Err.str()};
}

std::string CliTest::MakeImage(const std::string& Name, int BitCountNum) const {
  pg::TPixelGraphic G;
  G.SetFormat(5, 3, BitCountNum);
  // A zero count takes the true-colour branch below, which writes RGB values instead of palette
  // indices.
  const int Colors = G.MaxPaletteCount();
  if (Colors > 0) {
    G.SetPaletteCount(Colors);
    // Green 255 - i differs for every index, so no two palette entries are equal.
    for (int i = 0; i < Colors; ++i) G.SetPaletteEntry(i, pg::RGBColor(i * 7 % 256, 255 - i, i * 13 % 256));
  }
  for (int y = 0; y < G.GetHeight(); ++y)
    for (int x = 0; x < G.GetWidth(); ++x) {
      const int n = y * G.GetWidth() + x;
      // With 15 pixels all channels stay within 0..255; for x 2, y 1, n is 7 and the true-colour
      // pixel is (119, 192, 35).
      G.SetPixel(x, y, Colors > 0 ? n % Colors : pg::RGBColor(n * 17, 255 - n * 9, n * 5));
    }
  const std::string File = Path(Name);
  G.SaveToFile(File);
  return File;
}

void CliTest::WriteBytes(const std::string& Name, const std::string& Bytes) const {
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before returning.
  std::ofstream(Path(Name), std::ios::binary) << Bytes;
}

std::string CliTest::ReadBytes(const std::string& File) {
  std::ifstream In(File, std::ios::binary);
  // Reads raw bytes, whitespace and NULs included; a file that cannot be opened gives an empty
  // string.
  return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

std::vector<std::string> CliTest::Listing() const {
  std::vector<std::string> Names;
  for (const auto& E : fs::directory_iterator(FDir)) Names.push_back(E.path().filename().string());
  // directory_iterator order is unspecified, so the names are sorted to let two listings compare
  // equal.
  std::sort(Names.begin(), Names.end());
  return Names;
}

std::string ShrinkCliTest::MakePhoto(const std::string& Name) const {
  pg::TPixelGraphic G;
  G.SetFormat(40, 30, 3);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) G.SetPixel(x, y, pg::RGBColor(x * 6, y * 8, (x / 5 + y / 5) % 2 ? 220 : 30));
  G.SaveToFile(Path(Name));
  return Path(Name);
}

TCliResult ShrinkCliTest::RunBinary(const std::vector<std::string>& Args, const std::string& Stdin) const {
  // Changing into the folder makes relative names resolve there. The binary path joins the command
  // by string-literal concatenation, and each argument is single-quoted.
  std::string Cmd = "cd '" + FDir.string() + "' && '" KORVALA_CLI_BINARY "'";
  for (const auto& A : Args) Cmd += " '" + A + "'";
  if (!Stdin.empty()) Cmd += " <'" + Stdin + "'";
  const std::string OutFile = Path("stdout.txt"), ErrFile = Path("stderr.txt");
  const int Raw = std::system((Cmd + " >'" + OutFile + "' 2>'" + ErrFile + "'").c_str());
  // std::system returns a wait status; an exit code is taken only on a normal exit, and any other
  // end gives -1.
  TCliResult R{WIFEXITED(Raw) ? WEXITSTATUS(Raw) : -1, ReadBytes(OutFile), ReadBytes(ErrFile)};
  // The capture files are removed so that a later Listing shows only what the tool left.
  fs::remove(OutFile);
  fs::remove(ErrFile);
  return R;
}

std::unique_ptr<pg::TPixelGraphic> ShrinkCliTest::Loaded(const std::string& File) {
  // The image is built on the heap so it can be handed back.
  auto G = std::make_unique<pg::TPixelGraphic>();
  G->LoadFromFile(File);
  return G;
}

::testing::AssertionResult SameImage(const pg::TPixelGraphic& A, const pg::TPixelGraphic& B) {
  // Size and depth are checked first, so the pixel loops below index valid coordinates in both
  // images.
  if (A.GetWidth() != B.GetWidth() || A.GetHeight() != B.GetHeight() || A.GetBitCount() != B.GetBitCount())
    return ::testing::AssertionFailure() << A.GetWidth() << "x" << A.GetHeight() << "x" << A.GetBitCount() << " vs "
                                         << B.GetWidth() << "x" << B.GetHeight() << "x" << B.GetBitCount();
  if (A.PaletteCount() != B.PaletteCount())
    return ::testing::AssertionFailure() << "palette sizes " << A.PaletteCount() << " vs " << B.PaletteCount();
  for (int i = 0; i < A.PaletteCount(); ++i)
    if (A.GetPaletteEntry(i) != B.GetPaletteEntry(i)) return ::testing::AssertionFailure() << "palette entry " << i;
  for (int y = 0; y < A.GetHeight(); ++y)
    for (int x = 0; x < A.GetWidth(); ++x)
      if (A.GetPixel(x, y) != B.GetPixel(x, y))
        return ::testing::AssertionFailure() << "pixel " << x << "," << y << ": " << A.GetPixel(x, y) << " vs " << B.GetPixel(x, y);
  return ::testing::AssertionSuccess();
}
