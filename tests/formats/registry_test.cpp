/*
 * Tests the image format registry. It checks the sorted reader and writer tables, reader lookup by
 * file signature, extension parsing, image-info queries, gamma correction on load, raw data round
 * trips and how SaveToFile replaces a file. The helpers build a small BMP in memory, give each
 * test its own scratch folder, and read a file back as raw bytes. The save tests count that
 * folder's entries to show that no temporary file is left behind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "pgraphic/exceptions.h"
#include "pgraphic/formats/registry.h"
#include "pgraphic/settings.h"
#include "tests/formats/bmp_builder.h"

using namespace pg;
namespace fs = std::filesystem;

namespace {

// Only the pixel bytes are set, 16 bytes of 0x40; the other fields keep the BmpSpec defaults,
// which the ImageInfo test expects to give a 2-pixel-wide, 24-bit image.
std::vector<std::uint8_t> SmallBmp() {
  kvtest::BmpSpec S;
  S.Pixels.assign(16, 0x40);
  return kvtest::MakeBmp(S);
}

class TempDir {
public:
  // The folder name joins the run's random seed and the test name, so each test in a run gets its
  // own folder. remove_all first clears anything a prior run with the same seed left there.
  TempDir() : FPath(fs::temp_directory_path() / ("kv-registry-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    fs::remove_all(FPath);
    fs::create_directories(FPath);
  }
  ~TempDir() { fs::remove_all(FPath); }
  // Returns a string rather than a path, so the result passes straight to SaveToFile and can be
  // concatenated into expected error messages.
  std::string operator/(const std::string& Name) const { return (FPath / Name).string(); }
  // Counts only the folder's direct entries, not recursively; the save test relies on this count
  // to prove no temporary file was left.
  std::size_t Count() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(FPath), fs::directory_iterator())); }

private:
  fs::path FPath;
};

// Reads in binary mode; if the file cannot be opened, both iterators are at end at once and the
// result is an empty string.
std::string ReadAll(const std::string& Path) {
  std::ifstream F(Path, std::ios::binary);
  return {std::istreambuf_iterator<char>(F), std::istreambuf_iterator<char>()};
}

}  // namespace

// The full lists as the open and save dialogs show them, in the sorted order that
// decides which reader of a shared signature wins.
TEST(Registry, ListsHoldEveryFormatSortedByExtension) {
  struct ReaderRow { const char* Ext; const char* Name; bool HasSignature; };
  // Rows must follow the registry's order exactly, sorted by extension; tga is the only reader
  // without a signature.
  const ReaderRow Readers[] = {
      {"avif", "AV1 Image File Format", true},
      {"bmp", "Bitmap", true}, {"dib", "Bitmap", true}, {"gif", "Graphics Interchange Format", true},
      {"heic", "High Efficiency Image File Format", true}, {"heif", "High Efficiency Image File Format", true},
      {"jif", "JPEG (JFIF compliant)", true},
      {"jpeg", "JPEG (JFIF compliant)", true}, {"jpg", "JPEG (JFIF compliant)", true}, {"pbm", "Portable Bitmap", true},
      {"pcx", "Paintbrush", true}, {"pgm", "Portable Graymap", true}, {"png", "Portable Network Graphics", true},
      {"ppm", "Portable Pixelmap", true}, {"rle", "Bitmap", true}, {"tga", "Truevision Targa", false},
      {"tif", "Tagged Image File Format", true}, {"tiff", "Tagged Image File Format", true}, {"webp", "WebP", true},
  };
  // ASSERT rather than EXPECT, so a size mismatch stops the test before the loop indexes past
  // either list.
  ASSERT_EQ(FileFormatReaders().size(), std::size(Readers));
  for (std::size_t i = 0; i < std::size(Readers); ++i) {
    const TFileFormatReader& R = *FileFormatReaders()[i];
    EXPECT_EQ(R.Extension, Readers[i].Ext) << i;
    EXPECT_EQ(R.FormatName, Readers[i].Name) << R.Extension;
    EXPECT_EQ(R.HasSignature, Readers[i].HasSignature) << R.Extension;
    // Every reader appears in the open filter, while aliases among the writers are hidden.
    EXPECT_TRUE(R.ShowInFilter) << R.Extension;
  }

  struct WriterRow { const char* Ext; const char* Name; bool Show; TColorResolutions Can; bool Multi; };
  // Each format shows one writer in the save dialog (dib, heif, jif, jpeg and tiff are hidden),
  // and only tif/tiff can hold several images. pcx and rle have readers but no writers, so this
  // list has 17 rows against 19.
  const WriterRow Writers[] = {
      {"avif", "AV1 Image File Format", true, 128, false},
      {"bmp", "Bitmap", true, 255, false}, {"dib", "Bitmap", false, 255, false},
      {"gif", "Graphics Interchange Format", true, 127, false},
      // Debian's libheif encodes HEVC (x265) as well as AV1.
      {"heic", "High Efficiency Image File Format", true, 128, false},
      {"heif", "High Efficiency Image File Format", false, 128, false},
      {"jif", "JPEG (JFIF compliant)", false, 160, false}, {"jpeg", "JPEG (JFIF compliant)", false, 160, false},
      {"jpg", "JPEG (JFIF compliant)", true, 160, false}, {"pbm", "Portable Bitmap", true, 1, false},
      {"pgm", "Portable Graymap", true, 32, false}, {"png", "Portable Network Graphics", true, 255, false},
      {"ppm", "Portable Pixelmap", true, 128, false}, {"tga", "Truevision Targa", true, 192, false},
      {"tif", "Tagged Image File Format", true, 253, true}, {"tiff", "Tagged Image File Format", false, 253, true},
      {"webp", "WebP", true, 128, false},
  };
  ASSERT_EQ(FileFormatWriters().size(), std::size(Writers));
  for (std::size_t i = 0; i < std::size(Writers); ++i) {
    const TFileFormatWriter& W = *FileFormatWriters()[i];
    EXPECT_EQ(W.Extension, Writers[i].Ext) << i;
    EXPECT_EQ(W.FormatName, Writers[i].Name) << W.Extension;
    EXPECT_EQ(W.ShowInFilter, Writers[i].Show) << W.Extension;
    EXPECT_EQ(W.CanWriteResolutions, Writers[i].Can) << W.Extension;
    EXPECT_EQ(W.MultiImage, Writers[i].Multi) << W.Extension;
  }
}

TEST(Registry, FindReaderBySignatureNotByName) {
  const auto File = SmallBmp();
  // The extension hint may be empty, carry a dot or name another format; it never overrides the
  // signature, and FindReader must put the stream back at 0.
  for (const char* Ext : {"", "bmp", ".rle", "png", "tga"}) {
    TMemoryStream S(File);
    S.SetPosition(0);
    const TFileFormatReader* R = FindReader(S, Ext);
    ASSERT_NE(R, nullptr) << Ext;
    EXPECT_EQ(R->Extension, "bmp");
    EXPECT_EQ(S.GetPosition(), 0);
  }
  // Shorter than a signature header: probed all the same, and nothing matches.
  TMemoryStream Short(std::vector<std::uint8_t>{'B'});
  // A one-byte stream is still probed, finds no reader, and keeps its position.
  EXPECT_EQ(FindReader(Short, "bmp"), nullptr);
  EXPECT_EQ(Short.GetPosition(), 0);
  TPixelGraphic G;
  try {
    // LoadFromStream turns the failed lookup into EPGUnknownFileFormat.
    G.LoadFromStream(Short);
    FAIL();
  } catch (const EPGUnknownFileFormat& E) {
    EXPECT_STREQ(E.what(), "Unknown file format");
  }
}

TEST(Registry, ExtractExtension) {
  struct Case { const char* Name; const char* Ext; };
  // The extension comes after the last dot of the last name part and is lowercased. A dot in a
  // folder name does not count, a trailing dot gives an empty result, a leading dot counts, and
  // the colon after a drive letter ends the folder part.
  const Case Cases[] = {{"photo.JPG", "jpg"}, {"a.b.tif", "tif"}, {"noext", ""}, {"dir.d/file", ""},
                        {"x.", ""}, {".hidden", "hidden"}, {"c:file.Bmp", "bmp"},
#ifdef _WIN32
                        {"C:\\dir.d\\file", ""},
#else
                        {"dir.d\\file", "d\\file"},  // a backslash is part of the name here
#endif
  };
  for (const auto& C : Cases) EXPECT_EQ(ExtractExtension(C.Name), C.Ext) << C.Name;
}

TEST(Registry, ImageInfo) {
  TMemoryStream S(SmallBmp());
  // Info is read from the current position, so at offset 5 no signature is found and the call
  // fails.
  S.SetPosition(5);
  TPGImageInfo I;
  EXPECT_FALSE(GetStreamImageInfo(S, "bmp", 0, I));
  S.SetPosition(0);
  ASSERT_TRUE(GetStreamImageInfo(S, "bmp", 0, I));
  EXPECT_EQ(S.GetPosition(), 0);
  EXPECT_EQ(I.FormatName, "Bitmap");
  EXPECT_EQ(I.SubFormat, "Windows, RGB");
  EXPECT_EQ(I.Width, 2);
  EXPECT_EQ(I.BitCount, 24);
  EXPECT_EQ(I.ImageCount, 1);
  // Index 1 is past the only image, so it fails; a missing file and a folder path fail too,
  // without throwing.
  EXPECT_FALSE(GetStreamImageInfo(S, "bmp", 1, I));
  EXPECT_FALSE(GetFileImageInfo("/nonexistent/file.bmp", 0, I));
  EXPECT_FALSE(GetFileImageInfo("/tmp/", 0, I));
}

TEST(Registry, UnknownExtensionOnSave) {
  TPixelGraphic G;
  G.SetFormat(1, 1, 3);
  TMemoryStream S;
  try {
    // The extension is given in upper case, but the message shows it lowercased, and nothing
    // reaches the stream.
    G.SaveToStreamExt(S, "ICO");
    FAIL();
  } catch (const EPGUnknownExtension& E) {
    EXPECT_STREQ(E.what(), "Unknown file extension \"ico\"");
  }
  EXPECT_EQ(S.GetSize(), 0);
}

TEST(Registry, GammaCorrectionOnLoad) {
  TPixelGraphic G;
  G.SetFormat(1, 1, 3);
  G.SetPixel(0, 0, RGBColor(128, 0, 255));
  // 1.85 is within 5 % of the default (1.8 × 1.05 = 1.89), so nothing changes; 2.2 is about 22 %
  // above it and gets converted.
  G.SetGamma(1.85L);  // within 5 %: left as read
  CorrectGammaOnLoad(G);
  EXPECT_EQ(G.GetGamma(), 1.85L);
  EXPECT_EQ(G.GetPixel(0, 0), RGBColor(128, 0, 255));
  G.SetGamma(2.2L);
  CorrectGammaOnLoad(G);
  EXPECT_EQ(G.GetGamma(), DefaultGamma);
  EXPECT_EQ(G.GetPixel(0, 0), RGBColor(110, 0, 255));  // round(255 * (128/255)^(2.2/1.8)) = round(109.6)

  TPixelGraphic P;
  P.SetFormat(1, 1, 2);
  P.SetPaletteIdent(pGray256);
  P.SetGamma(2.2L);
  // With the global flag off nothing is corrected. It is restored before the checks run, so a
  // failed check cannot leave it off for later tests. For palette images the palette entries are
  // corrected, 128 to 110.
  GammaCorrectOnLoad = false;
  CorrectGammaOnLoad(P);
  GammaCorrectOnLoad = true;
  EXPECT_EQ(P.GetPaletteEntry(128), RGBColor(128, 128, 128));
  CorrectGammaOnLoad(P);
  EXPECT_EQ(P.GetPaletteEntry(128), RGBColor(110, 110, 110));
}

TEST(Registry, WriteDataThenReadData) {
  TPixelGraphic G;
  G.SetFormat(3, 2, 1);
  G.SetPaletteIdent(pSys16);
  G.SetPixel(2, 1, 9);
  TMemoryStream S;
  // The "xy" before and "z" after show that WriteData writes at the current position and ReadData
  // consumes exactly its block, stopping on the "z".
  S.Write("xy", 2);
  G.WriteData(S);
  S.Write("z", 1);
  S.SetPosition(2);
  TPixelGraphic R;
  R.ReadData(S);
  EXPECT_EQ(S.GetPosition(), S.GetSize() - 1);
  EXPECT_EQ(R.GetPixel(2, 1), 9);
  EXPECT_EQ(R.PaletteIdent(), pSys16);
}

TEST(SaveToFile, ReplacesOnlyWhenComplete) {
  TempDir Dir;
  TPixelGraphic G;
  G.SetFormat(2, 2, 3);
  G.SetPixel(0, 0, RGBColor(1, 2, 3));
  const std::string Target = Dir / "out.bmp";
  { std::ofstream(Target) << "old contents"; }
  // Unusual permissions are set so the final check can show that a replacement keeps them.
  fs::permissions(Target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  // Fails before writing: the old file stays, no temporary file is left.
  const std::string Ico = Dir / "out.ico";
  { std::ofstream(Ico) << "old ico"; }
  EXPECT_THROW(G.SaveToFile(Ico), EPGUnknownExtension);
  EXPECT_EQ(ReadAll(Ico), "old ico");
  // Two entries, out.bmp and out.ico; no temporary file.
  EXPECT_EQ(Dir.Count(), 2u);

  // Fails after writing (the target is a folder): nothing is left behind, and the error
  // names the target.
  fs::create_directory(Dir / "folder.bmp");
  try {
    G.SaveToFile(Dir / "folder.bmp");
    ADD_FAILURE();
  } catch (const EPGStreamError& E) {
    EXPECT_EQ(std::string(E.what()).rfind("Cannot write \"" + (Dir / "folder.bmp") + "\": ", 0), 0u) << E.what();
  }
  EXPECT_TRUE(fs::is_directory(Dir / "folder.bmp"));
  // Three entries now, because folder.bmp was added.
  EXPECT_EQ(Dir.Count(), 3u);

  // A folder that does not exist: the error names the file asked for.
  try {
    G.SaveToFile(Dir / "missing/x.bmp");
    ADD_FAILURE();
  } catch (const EPGStreamError& E) {
    // "Cannot create" means the temporary file could not be opened, whereas "Cannot write" came
    // from the final replacement; both name the requested path.
    EXPECT_EQ(std::string(E.what()).rfind("Cannot create \"" + (Dir / "missing/x.bmp") + "\": ", 0), 0u) << E.what();
  }

  // A new file that fails is not created at all.
  EXPECT_THROW(G.SaveToFile(Dir / "new.ico"), EPGUnknownExtension);
  EXPECT_FALSE(fs::exists(Dir / "new.ico"));

  // Success replaces the file and keeps its permissions.
  G.SaveToFile(Target);
  // Still three entries: the failed saves created neither missing/ nor new.ico, and the successful
  // save left no temporary file.
  EXPECT_EQ(Dir.Count(), 3u);
  EXPECT_EQ(fs::status(Target).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  TPixelGraphic R;
  R.LoadFromFile(Target);
  EXPECT_EQ(R.GetPixel(0, 0), RGBColor(1, 2, 3));

  // Through a link, the file it points to is replaced and the link stays.
  fs::create_symlink(Target, Dir / "link.bmp");
  G.SetPixel(0, 0, RGBColor(4, 5, 6));
  // Saving through the link writes the file it points to rather than replacing the link with a
  // regular file.
  G.SaveToFile(Dir / "link.bmp");
  EXPECT_TRUE(fs::is_symlink(Dir / "link.bmp"));
  R.LoadFromFile(Target);
  EXPECT_EQ(R.GetPixel(0, 0), RGBColor(4, 5, 6));
}
