// Our GIF reader against Pillow's decodings of files by Pillow and ImageMagick (the corpus
// of scripts/corpus/gif_variants.py), and our 1-, 4- and 8-bit files read back by peers.

#include <unistd.h>

#include <filesystem>

#include "pgraphic/exceptions.h"
#include "pgraphic/formats/registry.h"
#include "pgraphic/palettes.h"
#include "pgraphic/warning.h"
#include "tests/formats/peer_support.h"
#include "tests/settings_guard.h"

using namespace pg;
namespace fs = std::filesystem;

namespace {

fs::path GifCorpus() { return fs::path(kvtest::CorpusDir()) / "gif"; }

}  // namespace

TEST(GifPeers, DecodedPixelsEqualTheReference) {
  const auto Corpus = kvtest::CorpusFiles(GifCorpus(), ".gif");
  ASSERT_GE(Corpus.size(), 8u) << "corpus missing: run scripts/make-test-corpus.sh";
  for (const auto& File : Corpus) {
    const std::string Name = File.stem().string();
    TPixelGraphic G;
    G.SetBackGroundColor(RGBColor(255, 255, 255));  // as the reference shows transparency
    G.SetReadWarningAction(pgwaIgnore);
    G.LoadFromFile(File.string());
    auto Ref = File;
    EXPECT_EQ(kvtest::CountMismatches(G, kvtest::ReadPpm(Ref.replace_extension(".ppm").string()), Name), 0);
    EXPECT_EQ(G.GetBitCountNum(), kvtest::Has(Name, "bw_") ? 0 : kvtest::Has(Name, "pal4") ? 1 : 2) << Name;
    TPGImageInfo Info;
    ASSERT_TRUE(GetFileImageInfo(File.string(), 0, Info)) << Name;
    EXPECT_EQ(Info.FormatName, "Graphics Interchange Format");
    EXPECT_EQ(Info.SubFormat.find("interlaced") != std::string::npos, kvtest::Has(Name, "interlaced")) << Name;
    EXPECT_EQ(Info.ImageCount, kvtest::Has(Name, "animated") ? 3 : 1) << Name;
    EXPECT_EQ(Info.Width, G.GetWidth()) << Name;
    EXPECT_EQ(Info.Height, G.GetHeight()) << Name;
  }
}

TEST(GifPeers, AnimationWarnsAndCanBeRefused) {
  TPixelGraphic G;
  G.SetReadWarningAction(pgwaRaise);
  EXPECT_THROW(G.LoadFromFile((GifCorpus() / "animated_3frames_33x21.gif").string()), EPGGIFFileFormatReaderWriter);
}

// Palette images of each depth go out with their palette as it is: Pillow and
// ImageMagick decode every pixel to our colour, and our reader gives back the palette.
TEST(GifPeers, PeersReadWhatWeWrite) {
  TPixelGraphic Photo;
  Photo.LoadFromFile((GifCorpus() / "pal8_interlaced_67x45.gif").string());
  const fs::path Dir = fs::temp_directory_path() / ("korvala-gif-" + std::to_string(::getpid()));
  fs::create_directories(Dir);
  struct Case { const char* Name; int Num; TPaletteIdent Ident; };
  const Case Cases[] = {{"bw", 0, pBlackWhite}, {"sys16", 1, pSys16}, {"gray16", 1, pGray16}, {"special216", 2, pSpecial216},
                        {"file256", 2, pNone}};
  for (const Case& C : Cases) {
    TPixelGraphic G;
    if (C.Ident == pNone) {
      G.Assign(&Photo);
    } else {
      G.SetFormat(Photo.GetWidth(), Photo.GetHeight(), C.Num);
      G.SetPaletteIdent(C.Ident);
      G.StretchFrom(Photo);
    }
    const fs::path Out = Dir / (std::string(C.Name) + ".gif");
    G.SaveToFile(Out.string());
    for (const auto P : {kvtest::Peer::Pillow, kvtest::Peer::ImageMagick})
      EXPECT_EQ(kvtest::CountMismatches(G, kvtest::DecodeWithPeer(P, Out.string()), Out.string()), 0);
    TPixelGraphic Back;
    Back.LoadFromFile(Out.string());
    EXPECT_EQ(Back.GetBitCountNum(), C.Num) << C.Name;
    for (int i = 0; i < G.PaletteCount(); ++i) EXPECT_EQ(Back.GetPaletteEntry(i), G.GetPaletteEntry(i)) << C.Name << " entry " << i;
  }
  // True colour goes through the colour-resolution negotiation like any palette-only
  // writer's input: after the warning is answered OK the file holds 256 colours.
  const auto Handler = GetPGWarningBoxHandler();
  SetPGWarningBoxHandler([](const std::string&, const std::string&, TPGBoxButtons) { return TPGBoxResult::OK; });
  TPixelGraphic True;
  True.SetFormat(Photo.GetWidth(), Photo.GetHeight(), 3);
  True.StretchFrom(Photo);
  True.SaveToFile((Dir / "true.gif").string());
  SetPGWarningBoxHandler(Handler);
  TPixelGraphic Back;
  Back.LoadFromFile((Dir / "true.gif").string());
  EXPECT_EQ(Back.GetBitCountNum(), 2);
  EXPECT_EQ(Back.GetWidth(), Photo.GetWidth());
  fs::remove_all(Dir);
}
