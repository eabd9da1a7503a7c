/*
 * Checks RunShrinkJob, the image shrink pipeline, against reference images built directly with
 * TPixelGraphic calls: a plain stretched copy, an optimized palette and a mapped result. The
 * helpers make a patterned true-colour source, build the plain stretch of a corner of it and
 * compare two images pixel by pixel. StepsOf records each TShrinkStep that an observer's OnStep
 * receives. The tests cover the interference span, the memory estimate and its warning text, which
 * steps run for which parameters, where palettes come from, aborts through the progress callback,
 * step names, metadata, palette refinement and a source streamed row by row. Each table-driven
 * test tags a failure with its row's text, which names the fault seen when that row fails.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/shrink/shrink_job.h"
#include "pgraphic/formats/decoded_rows.h"
#include "pgraphic/optimized_palette.h"

using namespace kv;
using pg::TPixelGraphic;

namespace {

// A true-colour source with a diagonal pattern that a beat would show in.
std::unique_ptr<TPixelGraphic> Source(int Width, int Height) {
  // Each channel is taken modulo 256, so any size stays in range. The three channels vary at
  // different rates along x and y, so a stretch that drops or shifts a row or column changes
  // pixels.
  auto G = std::make_unique<TPixelGraphic>();
  G->SetFormat(Width, Height, 3);
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) G->SetPixel(x, y, pg::RGBColor((x * 37 + y * 11) % 256, (x * y) % 256, (x + 3 * y) % 256));
  return G;
}

// The plain stretch of Src's SpanW x SpanH corner into a 24-bit image.
std::unique_ptr<TPixelGraphic> PlainStretch(const TPixelGraphic& Src, int W, int H, int SpanW, int SpanH,
                                            pg::TStretchMode Mode = pg::smPrecise) {
  // This builds the reference without RunShrinkJob. The source rectangle always starts at (0,0),
  // so a span smaller than the source leaves out its last columns and rows.
  auto R = std::make_unique<TPixelGraphic>();
  R->SetFormat(W, H, 3);
  R->SetStretchMode(Mode);
  R->StretchRect(0, 0, W, H, 0, 0, SpanW, SpanH, Src);
  return R;
}

::testing::AssertionResult SamePixels(const TPixelGraphic& A, const TPixelGraphic& B) {
  // Formats are compared first, because reading pixels past a smaller image would be meaningless.
  // The message reports only the first differing pixel, scanning row by row.
  if (A.GetWidth() != B.GetWidth() || A.GetHeight() != B.GetHeight() || A.GetBitCount() != B.GetBitCount())
    return ::testing::AssertionFailure() << "formats differ";
  for (int y = 0; y < A.GetHeight(); ++y)
    for (int x = 0; x < A.GetWidth(); ++x)
      if (A.GetPixel(x, y) != B.GetPixel(x, y))
        return ::testing::AssertionFailure() << "pixel " << x << "," << y << ": " << A.GetPixel(x, y) << " vs "
                                             << B.GetPixel(x, y);
  return ::testing::AssertionSuccess();
}

// Sharpen is set to 0 so that no sharpen step runs unless a test asks for one; everything else
// keeps TShrinkParams' defaults.
TShrinkParams Plain(int W, int H) {
  TShrinkParams P;
  P.Width = W;
  P.Height = H;
  P.Sharpen = 0;
  return P;
}

// Steps are collected in the order OnStep reports them. The result is moved into Out only when the
// caller passed one.
std::vector<TShrinkStep> StepsOf(const TPixelGraphic& Src, const TShrinkParams& P, TShrinkResult* Out = nullptr) {
  std::vector<TShrinkStep> Steps;
  TShrinkObserver O;
  O.OnStep = [&](TShrinkStep S) { Steps.push_back(S); };
  TShrinkResult R = RunShrinkJob(Src, P, O);
  if (Out) *Out = std::move(R);
  return Steps;
}

}  // namespace

TEST(ShrinkJob, InterferenceDropsTheOddLastColumnAndRow) {
  const auto Src = Source(201, 101);
  // Each Fault text is the failure message for its row. With Minimize on, a 201 x 101 source
  // shrunk to 100 x 50 must equal the plain stretch of its 200 x 100 corner. With Minimize off, it
  // must equal the stretch of the whole source.
  const struct {
    const char* Fault;
    bool Minimize;
    int SpanW, SpanH;
  } Rows[] = {
      {"minimising keeps the odd last column and row", true, 200, 100},
      {"switched off still drops them", false, 201, 101},
  };
  for (const auto& R : Rows) {
    TShrinkParams P = Plain(100, 50);
    P.MinimizeInterference = R.Minimize;
    const TShrinkResult Result = RunShrinkJob(*Src, P);
    ASSERT_TRUE(Result.Image) << R.Fault;
    EXPECT_TRUE(SamePixels(*Result.Image, *PlainStretch(*Src, 100, 50, R.SpanW, R.SpanH))) << R.Fault;
  }
}

// The rows show the span dropping by one only when the source is twice the result plus one, as in
// 201 to 100 giving 200. An exact 2:1, another ratio such as 203, a switched-off flag, or a result
// of 0 from a 1-pixel source all leave the span unchanged.
TEST(ShrinkJob, InterferenceSpanOnlyForTwiceThePlusOne) {
  const struct {
    const char* Fault;
    int Source, Result;
    bool Minimize;
    int Span;
  } Rows[] = {
      {"exact 2:1 changed", 200, 100, true, 200},
      {"one more than twice kept", 201, 100, true, 200},
      {"applied when off", 201, 100, false, 201},
      {"a one-pixel source emptied", 1, 0, true, 1},
      {"applied to other ratios", 203, 100, true, 203},
  };
  for (const auto& R : Rows) EXPECT_EQ(InterferenceSpan(R.Source, R.Result, R.Minimize), R.Span) << R.Fault;
}

TEST(ShrinkJob, MemoryEstimate) {
  // A 2000 x 2000 source holds 4,000,000 pixels and a 1000 x 1000 result holds 1,000,000. At 3
  // bytes each that is 15,000,000 bytes.
  EXPECT_EQ(ShrinkMemoryEstimate(2000, 2000, 1000, 1000), 15000000);
  // 15,000,000 / 1,048,576 is about 14.305, which must come back as exactly 14.3, so the value is
  // rounded to one decimal.
  EXPECT_NEAR(static_cast<double>(ShrinkMemoryMegabytes(15000000)), 14.3, 1e-9);
  // Enlarging: two result images outweigh the source and one result.
  EXPECT_EQ(ShrinkMemoryEstimate(10, 10, 100, 100), 60000);
  EXPECT_EQ(ShrinkMemoryEstimate(0, 0, 0, 0), 0);
  // The flag picks the language: false gives the English text and true the German text, matching
  // ShrinkStepName.
  EXPECT_NE(ShrinkMemoryWarningText(15000000, false).find(" 14.3 MB. "), std::string::npos);
  EXPECT_NE(ShrinkMemoryWarningText(15000000, true).find("liegt bei 14.3 MB. "), std::string::npos);
}

TEST(ShrinkJob, NoSharpenNoBorderTrueColourIsThePlainStretch) {
  const auto Src = Source(37, 23);
  // Each stretch mode is checked against PlainStretch with the same mode. A job with nothing but a
  // stretch must add nothing to the plain result.
  for (const pg::TStretchMode Mode : {pg::smFast, pg::smMedium, pg::smPrecise}) {
    TShrinkParams P = Plain(15, 9);
    P.StretchMode = Mode;
    P.DoBorder = true;
    P.BorderWidth = 0;  // a border of no width is no border step
    TShrinkResult Result;
    EXPECT_EQ(StepsOf(*Src, P, &Result), std::vector<TShrinkStep>{TShrinkStep::Stretch});
    ASSERT_TRUE(Result.Image);
    EXPECT_TRUE(SamePixels(*Result.Image, *PlainStretch(*Src, 15, 9, 37, 23, Mode))) << Mode;
    // The result image must come back without a progress handler; the message describes the
    // failure when it still has the job's handler.
    EXPECT_FALSE(Result.Image->GetOnProgress()) << "the result keeps the job's progress handler";
  }
}

// The expected lists fix the order Stretch, Sharpen, Border, OptimizedPalette, Mapping. A palette
// step appears only for the palette selections, and an optimized palette is built before mapping.
TEST(ShrinkJob, StepsFollowTheParameters) {
  const auto Src = Source(20, 20);
  using S = TShrinkStep;
  const struct {
    const char* Fault;
    int Selection, Sharpen;
    bool Border;
    std::vector<S> Steps;
    int BitCount;
  } Rows[] = {
      {"true colour gets a palette step", 19, 50, false, {S::Stretch, S::Sharpen}, 24},
      {"border skipped", 19, 0, true, {S::Stretch, S::Border}, 24},
      {"standard palette not mapped", 14, 0, false, {S::Stretch, S::Mapping}, 8},
      {"optimized palette not built", 10, 0, false, {S::Stretch, S::OptimizedPalette, S::Mapping}, 4},
      {"all steps out of order", 3, 30, true, {S::Stretch, S::Sharpen, S::Border, S::OptimizedPalette, S::Mapping}, 1},
  };
  for (const auto& R : Rows) {
    TShrinkParams P = Plain(10, 10);
    P.Selection = R.Selection;
    P.Sharpen = R.Sharpen;
    P.DoBorder = R.Border;
    P.BorderWidth = 3;
    // Selection 3 gives a 1-bit result, which holds only 2 colours, so its optimized palette is
    // asked for 2 entries. The other rows ask for 16.
    P.OptimizedPaletteSize = R.Selection == 3 ? 2 : 16;
    TShrinkResult Result;
    EXPECT_EQ(StepsOf(*Src, P, &Result), R.Steps) << R.Fault;
    ASSERT_TRUE(Result.Image) << R.Fault;
    EXPECT_EQ(Result.Image->GetBitCount(), R.BitCount) << R.Fault;
  }
}

// Selection 14 maps into the 216-entry special palette rather than building one.
TEST(ShrinkJob, StandardRowMapsIntoItsPalette) {
  const auto Src = Source(20, 20);
  TShrinkParams P = Plain(10, 10);
  P.Selection = 14;
  const TShrinkResult Result = RunShrinkJob(*Src, P);
  ASSERT_TRUE(Result.Image);
  EXPECT_EQ(Result.Image->PaletteIdent(), pg::pSpecial216);
  EXPECT_EQ(Result.Image->PaletteCount(), 216);
}

TEST(ShrinkJob, IncludeSystemColoursIgnoredAtSixteen) {
  const auto Src = Source(20, 20);
  TShrinkParams P = Plain(10, 10);
  P.Selection = 10;
  P.OptimizedPaletteSize = 16;
  P.OptimizedPaletteIncludeSys = true;
  const TShrinkResult Result = RunShrinkJob(*Src, P);
  ASSERT_TRUE(Result.Image);

  // The expected palette comes from the same stretch with system colours off. If both palettes
  // match, the include flag had no effect at size 16.
  TPixelGraphic Expected;
  Expected.SetFormat(10, 10, 1);
  pg::CreateOptimizedPalette(Expected, *PlainStretch(*Src, 10, 10, 20, 20), 16, false);
  ASSERT_EQ(Result.Image->PaletteCount(), Expected.PaletteCount());
  for (int i = 0; i < Expected.PaletteCount(); ++i)
    EXPECT_EQ(Result.Image->GetPaletteEntry(i), Expected.GetPaletteEntry(i)) << i;
}

TEST(ShrinkJob, SourceAndIndividualPalettes) {
  // An 8 x 8 image with four palette entries, filled with indices (x / 2 + y) % 4, so all four
  // colours appear.
  TPixelGraphic Src;
  Src.SetFormat(8, 8, 1);
  Src.SetPaletteCount(4);
  const pg::TRGB Colors[] = {0x000000, 0x0000FF, 0x00FF00, 0xFFFFFF};
  for (int i = 0; i < 4; ++i) Src.SetPaletteEntry(i, Colors[i]);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) Src.SetPixel(x, y, (x / 2 + y) % 4);

  TShrinkParams P = Plain(4, 4);
  P.Selection = 8;  // source, 4 bits
  const TShrinkResult FromSource = RunShrinkJob(Src, P);
  ASSERT_TRUE(FromSource.Image);
  ASSERT_EQ(FromSource.Image->PaletteCount(), 4);
  // With Selection 8, the result keeps the source's four entries in their order.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(FromSource.Image->GetPaletteEntry(i), Colors[i]);

  P.Selection = 0 + 2;  // individual, 1 bit
  P.IndividualPalette = {0x123456, 0xABCDEF};
  const TShrinkResult FromIndividual = RunShrinkJob(Src, P);
  ASSERT_TRUE(FromIndividual.Image);
  ASSERT_EQ(FromIndividual.Image->PaletteCount(), 2);
  // The individual palette is copied entry by entry; index 1 is the second colour given.
  EXPECT_EQ(FromIndividual.Image->GetPaletteEntry(1), 0xABCDEFu);

  // A palette the depth cannot hold is refused rather than cut short.
  P.Selection = 2;
  P.IndividualPalette.assign(5, 0);
  // Five colours cannot fit the 2 a 1-bit depth holds, so the job throws instead of keeping the
  // first two.
  EXPECT_THROW(RunShrinkJob(Src, P), std::invalid_argument);
  P.Selection = 16;
  EXPECT_THROW(RunShrinkJob(*Source(4, 4), P), std::invalid_argument) << "a true-colour source has no palette";
}

// The progress callback aborts on the first progress call made during step AbortIn, then counts
// any later call. A count of 0 proves that no further row or step ran after the abort.
TEST(ShrinkJob, AbortEndsTheRunAfterTheCurrentRow) {
  const auto Src = Source(40, 40);
  using S = TShrinkStep;
  const struct {
    const char* Fault;
    S AbortIn;
    std::vector<S> Steps;
  } Rows[] = {
      {"stretch abort runs the later steps", S::Stretch, {S::Stretch}},
      {"sharpen abort runs the later steps", S::Sharpen, {S::Stretch, S::Sharpen}},
      {"mapping abort still hands out a result", S::Mapping, {S::Stretch, S::Sharpen, S::Mapping}},
  };
  for (const auto& R : Rows) {
    TShrinkParams P = Plain(20, 20);
    P.Sharpen = 50;
    P.Selection = 14;
    std::vector<S> Steps;
    int RowsAfterAbort = -1;
    TShrinkObserver O;
    O.OnStep = [&](S Step) { Steps.push_back(Step); };
    O.OnProgress = [&](pg::TObject*, int, int, bool& Abort) {
      if (RowsAfterAbort >= 0) ++RowsAfterAbort;
      // Steps.back() assumes that OnStep has reported the current step before its first progress
      // call; on an empty vector it would be undefined.
      if (Steps.back() == R.AbortIn && RowsAfterAbort < 0) {
        Abort = true;
        RowsAfterAbort = 0;
      }
    };
    const TShrinkResult Result = RunShrinkJob(*Src, P, O);
    // Even when the abort comes in the last step, the result is marked aborted and holds no image;
    // the Fault texts describe the failures.
    EXPECT_TRUE(Result.Aborted) << R.Fault;
    EXPECT_FALSE(Result.Image) << R.Fault;
    EXPECT_EQ(Steps, R.Steps) << R.Fault;
    EXPECT_EQ(RowsAfterAbort, 0) << R.Fault << ": rows went on after the abort";
  }
}

// A default-constructed graphic has no pixels; the job returns no image and does not count this as
// an abort.
TEST(ShrinkJob, EmptySourceGivesNothing) {
  TPixelGraphic Empty;
  const TShrinkResult Result = RunShrinkJob(Empty, Plain(10, 10));
  EXPECT_FALSE(Result.Image);
  EXPECT_FALSE(Result.Aborted);
}

TEST(ShrinkJob, StepNames) {
  const struct {
    TShrinkStep Step;
    const char* German;
    const char* English;
  } Rows[] = {
      {TShrinkStep::Stretch, "Strecken/schrumpfen", "Stretching"},
      {TShrinkStep::Sharpen, "Schärfen", "Sharpening"},
      {TShrinkStep::Border, "Rand bearbeiten", "Border"},
      {TShrinkStep::OptimizedPalette, "Optimale Palette bestimmen", "Create optimized palette"},
      {TShrinkStep::Mapping, "Auf Palette abbilden", "Map to palette"},
  };
  for (const auto& R : Rows) {
    EXPECT_EQ(std::string(ShrinkStepName(R.Step, true)), R.German);
    EXPECT_EQ(std::string(ShrinkStepName(R.Step, false)), R.English);
  }
}

// Each step makes a new image; whichever ran, the finished result carries the source's
// EXIF data and profile, and an aborted run has no result to carry them.
TEST(ShrinkJob, ResultCarriesTheSourceMetadataOnEveryPath) {
  auto Src = Source(20, 20);
  pg::TPGMetadata Meta;
  // Orientation and profile are set alongside EXIF, so the whole TPGMetadata value must survive,
  // not just one field.
  Meta.Exif = {'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0};
  Meta.IccProfile = {1, 2, 3};
  Meta.Orientation = 6;
  Src->SetMetadata(Meta);
  const struct {
    const char* Path;
    int Selection, Sharpen;
    bool Border;
  } Rows[] = {
      {"stretch only", TrueColorChoice, 0, false},
      {"sharpen and border", TrueColorChoice, 40, true},
      {"standard palette", 14, 0, false},
      {"optimized palette after every step", 3, 30, true},
  };
  // The rows take in turn the stretch alone, sharpen and border, a mapped standard palette, and
  // every step including an optimized palette. Each path hands on the new image of its last step.
  for (const auto& R : Rows) {
    TShrinkParams P = Plain(10, 10);
    P.Selection = R.Selection;
    P.Sharpen = R.Sharpen;
    P.DoBorder = R.Border;
    P.BorderWidth = 3;
    P.OptimizedPaletteSize = 2;
    const TShrinkResult Result = RunShrinkJob(*Src, P);
    ASSERT_TRUE(Result.Image) << R.Path;
    EXPECT_EQ(Result.Image->GetMetadata(), Meta) << R.Path;
  }
}

// A refined palette brings the 8-bit result closer to the true-colour one, the same on
// every run; left off, the result is the plain optimized palette's, mapped by the fast
// search.
TEST(ShrinkJob, RefinedPaletteMapsCloser) {
  const auto Src = Source(96, 64);
  TShrinkParams P = Plain(48, 32);
  // The true-colour result at the same size is the yardstick that both palette results are
  // measured against.
  const TShrinkResult Exact = RunShrinkJob(*Src, P);
  P.Selection = 18;
  P.OptimizedPaletteSize = 64;
  EXPECT_FALSE(P.RefinePalette) << "off by default";
  const TShrinkResult Chosen = RunShrinkJob(*Src, P);
  P.RefinePalette = true;
  // Two refined runs must give identical pixels, so refinement has no run-to-run variation.
  const TShrinkResult Refined = RunShrinkJob(*Src, P), Again = RunShrinkJob(*Src, P);
  ASSERT_TRUE(Exact.Image && Chosen.Image && Refined.Image && Again.Image);
  EXPECT_TRUE(SamePixels(*Refined.Image, *Again.Image));

  // The sum of squared RGB distances between each pixel's palette colour and the true-colour pixel
  // at the same place. A lower sum means a closer result.
  const auto SquaredError = [&](const TPixelGraphic& G) {
    std::int64_t Sum = 0;
    for (int y = 0; y < G.GetHeight(); ++y)
      for (int x = 0; x < G.GetWidth(); ++x) {
        const pg::TRGB A = Exact.Image->GetPixel(x, y), B = G.GetPaletteEntry(G.GetPixel(x, y));
        const int dr = pg::RedOf(A) - pg::RedOf(B), dg = pg::GreenOf(A) - pg::GreenOf(B), db = pg::BlueOf(A) - pg::BlueOf(B);
        Sum += dr * dr + dg * dg + db * db;
      }
    return Sum;
  };
  EXPECT_LT(SquaredError(*Refined.Image), SquaredError(*Chosen.Image));

  // This repeats the unrefined path by hand: an optimized palette of 64 entries with dither on,
  // then StretchFrom the stretched image. Chosen must match it exactly.
  TPixelGraphic Expected;
  Expected.SetFormat(48, 32, 2);
  Expected.SetDither(true);
  const auto Stretched = PlainStretch(*Src, 48, 32, 96, 64);
  pg::CreateOptimizedPalette(Expected, *Stretched, 64, true);
  Expected.StretchFrom(*Stretched);
  EXPECT_TRUE(SamePixels(*Chosen.Image, Expected));
}

TEST(ShrinkJob, AFileDecodedWhileTheJobRunsGivesTheLoadedFilesResult) {
  // The process id in the folder name keeps concurrent test runs from writing to each other's
  // files.
  const auto Dir = std::filesystem::temp_directory_path() / ("kv_shrink_rows_" + std::to_string(::getpid()));
  std::filesystem::create_directories(Dir);
  // 97 = 2 x 48 + 1 and 65 = 2 x 32 + 1, so the shrink to 48 x 32 takes the shortened interference
  // span in both directions.
  const auto Colour = Source(97, 65);  // one more than twice the result: the interference span
  TPixelGraphic Grey;
  Grey.SetFormat(97, 65, 2);
  Grey.SetPaletteIdent(pg::pGray256);
  for (int y = 0; y < 65; ++y)
    for (int x = 0; x < 97; ++x) Grey.SetPixel(x, y, (x * 7 + y * 3) % 256);
  const std::string ColourFile = (Dir / "colour.jpg").string(), GreyFile = (Dir / "grey.jpg").string();
  // The expected result below is made from the file as loaded back, not from Colour or Grey,
  // because the saved file need not hold the same pixels as the image in memory.
  Colour->SaveToFile(ColourFile);
  Grey.SaveToFile(GreyFile);

  const struct {
    const char* Name;
    const std::string& File;
    int Selection;
    int Sharpen;
    bool Border;
  } Cases[] = {
      {"true colour, sharpened, bordered", ColourFile, TrueColorChoice, 50, true},
      {"optimized 8 bits", ColourFile, 18, 0, false},
      {"grey source's own palette", GreyFile, 16, 30, false},
  };
  for (const auto& C : Cases) {
    TShrinkParams P = Plain(48, 32);
    P.Selection = C.Selection;
    P.Sharpen = C.Sharpen;
    P.DoBorder = C.Border;
    TPixelGraphic Loaded;
    Loaded.LoadFromFile(C.File);
    const TShrinkResult Expected = RunShrinkJob(Loaded, P);
    // The same file is opened as a row source and run through the job. Its pixels and metadata
    // must equal those from the fully loaded image.
    const auto Rows = pg::OpenRowSource(C.File, pg::pgwaRaise, 1);
    const TShrinkResult Streamed = RunShrinkJob(*Rows, P);
    ASSERT_TRUE(Expected.Image && Streamed.Image) << C.Name;
    EXPECT_TRUE(SamePixels(*Streamed.Image, *Expected.Image)) << C.Name;
    EXPECT_EQ(Streamed.Image->GetMetadata(), Expected.Image->GetMetadata()) << C.Name;
  }
  std::filesystem::remove_all(Dir);
}
