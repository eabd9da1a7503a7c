/*
 * Checks the engine's StretchRect, CopyRect and StretchFrom against the ref:: reference: pixels,
 * recorded event strings and the release of dither buffers. Random cases are drawn by PickCase and
 * PickAxis from one seeded generator, so a reported case index can be reproduced; MakeSource and
 * MakeDestination rebuild both images from the case's own seed, giving engine and reference
 * identical starting bytes; RunCase runs both sides and joins every disagreement into one message,
 * empty on agreement. Fixed tables then pin progress events, degenerate and huge rectangles,
 * worked resampling numbers, banded threading and the clamp table.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pgraphic/clamp_table.h"
#include "pgraphic/exceptions.h"
#include "pgraphic/pixel_graphic.h"
#include "tests/pgraphic/stretch_reference.h"

using namespace pg;

namespace {

// Grey level v in every channel, e.g. Grey(30) is RGBColor(30, 30, 30).
constexpr TRGB Grey(int v) { return RGBColor(v, v, v); }

// Any mode other than smFast and smMedium is named smPrecise.
const char* ModeName(TStretchMode M) { return M == smFast ? "smFast" : M == smMedium ? "smMedium" : "smPrecise"; }

// Raw values of every pixel, row by row.
std::vector<int> RawPixels(const TPixelGraphic& G) {
  std::vector<int> V;
  for (int y = 0; y < G.GetHeight(); ++y)
    for (int x = 0; x < G.GetWidth(); ++x) V.push_back(G.GetPixel(x, y));
  return V;
}

// "first mismatch at (x, y): engine a, reference b; n of m differ", or empty.
std::string Difference(const TPixelGraphic& Engine, const TPixelGraphic& Reference) {
  // Reads Reference at Engine's coordinates, so both must have the same size; Count++ == 0 is true
  // only for the first mismatch, which alone sets FirstX and FirstY.
  int Count = 0, FirstX = -1, FirstY = -1;
  for (int y = 0; y < Engine.GetHeight(); ++y)
    for (int x = 0; x < Engine.GetWidth(); ++x)
      if (Engine.GetPixel(x, y) != Reference.GetPixel(x, y) && Count++ == 0) FirstX = x, FirstY = y;
  if (Count == 0) return "";
  std::ostringstream S;
  // Pixel values print in hex, and std::dec switches back before the counts.
  S << "first mismatch at (" << FirstX << ", " << FirstY << "): engine 0x" << std::hex
    << Engine.GetPixel(FirstX, FirstY) << ", reference 0x" << Reference.GetPixel(FirstX, FirstY) << std::dec << "; "
    << Count << " of " << Engine.GetWidth() * Engine.GetHeight() << " pixels differ";
  return S.str();
}

// --- randomized comparison with the reference ----------------------------------------

enum class TOp { Stretch, Copy, From };

// One axis of a rectangle operation: sizes of the two images and the origins and extents of the
// source and destination rectangles; a case holds one for columns (H) and one for rows (V).
struct TAxisCase {
  int SrcSize, Src0, SrcExtent, DestSize, Dest0, DestExtent;
};

struct TRandomCase {
  int Index = 0;
  // Format numbers 0 to 3 as given to SetFormat; the masks in MakeDestination give them values of
  // at most 1, 4, 8 and 24 bits.
  int SrcNum = 3, DstNum = 3;
  ref::TPaletteChoice SrcPal, DstPal;
  TAxisCase H{}, V{};
  TOp Op = TOp::Stretch;
  TStretchMode Mode = smPrecise;
  bool Dither = true, Auto = true, Soft = true, Weighting = true, Cache = true;
  // Used only when dithering with the automatic limit off, which is also the only time Describe
  // prints it; MakeDestination sets it in every case.
  int Limit = 32;
  // Progress step at which the abort rule answers true for both sides; -1 matches no step.
  int AbortStep = -1;
  unsigned Seed = 0;  // for the pixels and palettes of both images

  // Spells out the call with every argument and option, seed included, so a reported failure can
  // be rebuilt by hand.
  std::string Describe() const {
    std::ostringstream S;
    S << "case " << Index << ": source " << H.SrcSize << "x" << V.SrcSize << " " << NumToBitCount(SrcNum) << "-bit "
      << SrcPal.Name() << " -> destination " << H.DestSize << "x" << V.DestSize << " " << NumToBitCount(DstNum)
      << "-bit " << DstPal.Name() << "; ";
    if (Op == TOp::From) S << "StretchFrom";
    else if (Op == TOp::Copy)
      S << "CopyRect(" << H.Dest0 << ", " << V.Dest0 << ", " << H.DestExtent << ", " << V.DestExtent << ", " << H.Src0
        << ", " << V.Src0 << ")";
    else
      S << "StretchRect(" << H.Dest0 << ", " << V.Dest0 << ", " << H.DestExtent << ", " << V.DestExtent << ", "
        << H.Src0 << ", " << V.Src0 << ", " << H.SrcExtent << ", " << V.SrcExtent << ")";
    S << " " << ModeName(Mode) << (Dither ? " dither" : " no dither");
    if (Dither) S << (Auto ? " auto limit" : " limit " + std::to_string(Limit) + (Soft ? " soft" : " hard"));
    S << (Weighting ? " weighted" : " unweighted") << (Cache ? "" : " no colour cache");
    if (AbortStep >= 0) S << " abort at step " << AbortStep;
    S << " seed " << Seed;
    return S.str();
  }
};

// Both bounds inclusive. Every call draws from the shared generator, so inserting, removing or
// reordering a Pick shifts every later case.
int Pick(std::mt19937& Rng, int Lo, int Hi) { return std::uniform_int_distribution<int>(Lo, Hi)(Rng); }

// One axis: image sizes, rectangles that shrink, enlarge, keep the size or shrink to a
// single pixel, and origins inside, before the start or past the end of the images.
TAxisCase PickAxis(std::mt19937& Rng) {
  TAxisCase A{};
  // One source size in four is 1 to 3, so single pixels and tiny images come up often; the rest
  // are 1 to 40.
  A.SrcSize = Pick(Rng, 0, 3) == 0 ? Pick(Rng, 1, 3) : Pick(Rng, 1, 40);
  // Six rectangles in ten cover the whole image; the rest may reach up to 4 past it, e.g. size 10
  // gives extents 1 to 14.
  A.SrcExtent = Pick(Rng, 0, 9) < 6 ? A.SrcSize : Pick(Rng, 1, A.SrcSize + 4);
  switch (Pick(Rng, 0, 4)) {
    case 0: A.DestExtent = A.SrcExtent; break;
    // Shrink; std::max keeps the range valid for a 1-pixel extent, where Pick(1, 1) gives 1.
    case 1: A.DestExtent = Pick(Rng, 1, std::max(1, A.SrcExtent - 1)); break;
    // Enlargement up to three times plus 2, capped at 60; SrcExtent is at most 44, so the lower
    // bound never passes the cap, e.g. extent 30 gives 31 to 60.
    case 2: A.DestExtent = Pick(Rng, A.SrcExtent + 1, std::min(3 * A.SrcExtent + 2, 60)); break;
    case 3: A.DestExtent = 1; break;
    default: A.DestExtent = Pick(Rng, 1, 40); break;
  }
  switch (Pick(Rng, 0, 9)) {
    // Origin before the image start, by up to the whole extent.
    case 0: case 1: A.Src0 = -Pick(Rng, 1, A.SrcExtent); break;
    // The rectangle runs 1 to 3 pixels past the end, e.g. size 10 and extent 10 give origins 1 to
    // 3.
    case 2: case 3: A.Src0 = A.SrcSize - A.SrcExtent + Pick(Rng, 1, 3); break;
    case 4: A.Src0 = Pick(Rng, -3, A.SrcSize); break;
    // An extent wider than the image has no inside origin, so 0.
    default: A.Src0 = A.SrcSize >= A.SrcExtent ? Pick(Rng, 0, A.SrcSize - A.SrcExtent) : 0; break;
  }
  // Half the destinations are exactly as large as their rectangle.
  A.DestSize = Pick(Rng, 0, 1) == 0 ? A.DestExtent : Pick(Rng, 1, 40);
  switch (Pick(Rng, 0, 9)) {
    case 0: case 1: A.Dest0 = -Pick(Rng, 1, A.DestExtent); break;
    // Origin within the last DestExtent pixels, so the rectangle ends at or past the image end,
    // e.g. size 10 and extent 4 give origins 6 to 9.
    case 2: case 3: A.Dest0 = A.DestSize - Pick(Rng, 1, A.DestExtent); break;
    case 4: A.Dest0 = Pick(Rng, -3, A.DestSize); break;
    default: A.Dest0 = A.DestSize >= A.DestExtent ? Pick(Rng, 0, A.DestSize - A.DestExtent) : 0; break;
  }
  return A;
}

TRandomCase PickCase(std::mt19937& Rng, int Index) {
  TRandomCase C;
  C.Index = Index;
  // Source depth changes every case and destination depth every four, so each run of 16 indices
  // covers all pairs, e.g. index 13 is format 1 into format 3.
  C.SrcNum = Index % 4;  // every depth pair in turn
  C.DstNum = (Index / 4) % 4;
  // Palettes are drawn from the reference's list of choices for each depth.
  const auto SrcChoices = ref::PaletteChoices(C.SrcNum), DstChoices = ref::PaletteChoices(C.DstNum);
  C.SrcPal = SrcChoices[static_cast<std::size_t>(Pick(Rng, 0, static_cast<int>(SrcChoices.size()) - 1))];
  C.DstPal = DstChoices[static_cast<std::size_t>(Pick(Rng, 0, static_cast<int>(DstChoices.size()) - 1))];
  C.H = PickAxis(Rng);
  C.V = PickAxis(Rng);
  const int Op = Pick(Rng, 0, 99);
  // 80 in 100 cases use StretchRect, 12 CopyRect and 8 StretchFrom.
  C.Op = Op < 80 ? TOp::Stretch : Op < 92 ? TOp::Copy : TOp::From;
  C.Mode = static_cast<TStretchMode>(Pick(Rng, 0, 2));
  // Three cases in four dither; weighting and the colour cache are each off in one case in four.
  C.Dither = Pick(Rng, 0, 3) != 0;
  C.Auto = Pick(Rng, 0, 1) == 0;
  static const int Limits[] = {0, 1, 2, 3, 4, 31, 32, 33, 86, 104, 128, 200, 254, 255};
  // One limit in five is uniform over 0 to 255; the rest come from the listed values.
  C.Limit = Pick(Rng, 0, 4) == 0 ? Pick(Rng, 0, 255) : Limits[Pick(Rng, 0, std::size(Limits) - 1)];
  C.Soft = Pick(Rng, 0, 1) == 0;
  C.Weighting = Pick(Rng, 0, 3) != 0;
  C.Cache = Pick(Rng, 0, 3) != 0;
  // One case in ten aborts at step 0 to 5; a step past the last reported row never fires, so such
  // a case runs to the end.
  C.AbortStep = Pick(Rng, 0, 9) == 0 ? Pick(Rng, 0, 5) : -1;
  // Drawn last, after all geometry and options, and used only to fill the images.
  C.Seed = static_cast<unsigned>(Rng());
  return C;
}

void MakeSource(const TRandomCase& C, TPixelGraphic& G) {
  // A generator of its own from the case seed, so the source comes out the same however often it
  // is rebuilt; palette before fill fixes the order of draws.
  std::mt19937 Rng(C.Seed);
  G.SetFormat(C.H.SrcSize, C.V.SrcSize, C.SrcNum);
  ref::ApplyPalette(G, C.SrcPal, Rng);
  ref::FillRandom(G, Rng);
}

// The same destination every time: palette, options and a random prefill that must
// survive wherever nothing is written.
void MakeDestination(const TRandomCase& C, TPixelGraphic& G) {
  // The seed is xored with a constant so the destination's draws differ from the source's while
  // both stay fixed by Seed.
  std::mt19937 Rng(C.Seed ^ 0x5bd1e995u);
  G.SetFormat(C.H.DestSize, C.V.DestSize, C.DstNum);
  ref::ApplyPalette(G, C.DstPal, Rng);
  // Masks each raw draw to the value range of the destination depth.
  const int Mask = C.DstNum == 0 ? 1 : C.DstNum == 1 ? 15 : C.DstNum == 2 ? 255 : 0xFFFFFF;
  for (int y = 0; y < G.GetHeight(); ++y)
    for (int x = 0; x < G.GetWidth(); ++x) G.SetPixel(x, y, static_cast<int>(Rng()) & Mask);
  // Every option is set even where it has no effect, e.g. the limit under automatic mode, so
  // engine and reference see the same state.
  G.SetStretchMode(C.Mode);
  G.SetDither(C.Dither);
  G.SetDitherErrorLimitAuto(C.Auto);
  G.SetDitherErrorLimit(static_cast<std::uint8_t>(C.Limit));
  G.SetDitherErrorLimitSoft(C.Soft);
  G.SetRGBWeighting(C.Weighting);
  G.SetColorCache(C.Cache);
}

// Runs the case through the engine and the reference; empty when they agree.
std::string RunCase(const TRandomCase& C) {
  TPixelGraphic Source, Engine, Reference;
  MakeSource(C, Source);
  // Both destinations come from the same function and seed, so they are byte-equal before the
  // operation.
  MakeDestination(C, Engine);
  MakeDestination(C, Reference);
  // Aborts exactly at AbortStep; the second argument is not looked at.
  const ref::TAbortRule Abort = [&C](int Step, int) { return Step == C.AbortStep; };

  std::string EngineEvents, ReferenceEvents;
  // Hooks the engine so its events are appended to EngineEvents, with the same abort rule the
  // reference gets.
  ref::RecordEvents(Engine, EngineEvents, Abort);
  const TAxisCase &H = C.H, &V = C.V;
  try {
    switch (C.Op) {
      case TOp::Stretch:
        Engine.StretchRect(H.Dest0, V.Dest0, H.DestExtent, V.DestExtent, H.Src0, V.Src0, H.SrcExtent, V.SrcExtent, Source);
        break;
      case TOp::Copy: Engine.CopyRect(H.Dest0, V.Dest0, H.DestExtent, V.DestExtent, H.Src0, V.Src0, Source); break;
      case TOp::From: Engine.StretchFrom(Source); break;
    }
  } catch (const std::exception& E) {
    // An engine throw ends the case as a failure before the reference runs.
    return std::string("engine threw: ") + E.what();
  }
  try {
    switch (C.Op) {
      case TOp::Stretch:
        ReferenceEvents = ref::StretchRect(Reference, H.Dest0, V.Dest0, H.DestExtent, V.DestExtent, H.Src0, V.Src0,
                                           H.SrcExtent, V.SrcExtent, Source, Abort);
        break;
      case TOp::Copy:
        ReferenceEvents = ref::CopyRect(Reference, H.Dest0, V.Dest0, H.DestExtent, V.DestExtent, H.Src0, V.Src0, Source, Abort);
        break;
      case TOp::From:
        // StretchFrom is modelled as a StretchRect of the whole source onto the whole destination.
        ReferenceEvents = ref::StretchRect(Reference, 0, 0, Reference.GetWidth(), Reference.GetHeight(), 0, 0,
                                           Source.GetWidth(), Source.GetHeight(), Source, Abort);
        break;
    }
  } catch (const std::exception& E) {
    return std::string("reference threw: ") + E.what();
  }
  // Pixel, event and buffer findings are joined with "; ", so one message shows every kind of
  // disagreement.
  std::string Result = Difference(Engine, Reference);
  if (EngineEvents != ReferenceEvents)
    Result += (Result.empty() ? "" : "; ") + std::string("events \"") + EngineEvents + "\", reference \"" + ReferenceEvents + "\"";
  // Dithering() still true after the call means the error rows were kept.
  if (Engine.Dithering()) Result += (Result.empty() ? "" : "; ") + std::string("dither buffers left allocated");
  return Result;
}

}  // namespace

// 640 cases make 40 rounds of the 16 depth pairs, and the fixed seed keeps the sequence fixed;
// only the first 12 failures print, but all are counted.
TEST(Stretch, MatchesReferenceOnRandomCases) {
  constexpr int Cases = 640;
  constexpr int MaxReported = 12;
  std::mt19937 Rng(20240611);
  int Failed = 0;
  for (int i = 0; i < Cases; ++i) {
    const TRandomCase C = PickCase(Rng, i);
    const std::string Diff = RunCase(C);
    if (Diff.empty()) continue;
    if (++Failed <= MaxReported) ADD_FAILURE() << C.Describe() << "\n  " << Diff;
  }
  EXPECT_EQ(Failed, 0) << "of " << Cases << " random cases";
}

// Rows computed in bands side by side must be the rows computed one by one, errors
// included; every case goes into true colour, where bands are used.
TEST(Stretch, BandsGiveTheRowByRowPixels) {
  constexpr int Cases = 320;
  std::mt19937 Rng(20261213);
  int Failed = 0;
  for (int i = 0; i < Cases; ++i) {
    TRandomCase C = PickCase(Rng, i);
    // The destination is forced to 24 bits with its first palette choice and no abort; the rest of
    // the case is used as drawn.
    C.DstNum = 3;
    C.DstPal = ref::PaletteChoices(3).front();
    C.AbortStep = -1;
    TPixelGraphic Source, RowByRow, Banded;
    MakeSource(C, Source);
    MakeDestination(C, RowByRow);
    MakeDestination(C, Banded);
    // 2, 3 or 4 band threads in turn.
    Banded.SetBandThreads(2 + i % 3);
    const TAxisCase &H = C.H, &V = C.V;
    const auto Run = [&](TPixelGraphic& G) -> std::string {
      try {
        G.StretchRect(H.Dest0, V.Dest0, H.DestExtent, V.DestExtent, H.Src0, V.Src0, H.SrcExtent, V.SrcExtent, Source);
      } catch (const std::exception& E) {
        return E.what();
      }
      return "";
    };
    // Both run even if one throws; differing messages, one side throwing alone included, count as
    // a failure.
    const std::string Error = Run(RowByRow), BandedError = Run(Banded);
    std::string Diff = Error != BandedError ? "raised \"" + BandedError + "\", row by row \"" + Error + "\"" : "";
    // Pixels are compared only when the row-by-row run succeeded.
    if (Error.empty()) Diff += Difference(Banded, RowByRow);
    if (!Diff.empty() && ++Failed <= 12) ADD_FAILURE() << C.Describe() << "\n  " << Diff;
  }
  EXPECT_EQ(Failed, 0) << "of " << Cases << " random cases";
}

// Only the calling thread reports, with a count of the rows done that only grows, and
// an abort ends every band.
TEST(Stretch, BandsReportFromTheCallingThread) {
  std::mt19937 Rng(3);
  TPixelGraphic Source;
  // A 120-row source onto a 40-row destination, so reports run up to Max 39, the last row index.
  Source.SetFormat(90, 120, 3);
  ref::FillRandom(Source, Rng);
  for (const int AbortAt : {-1, 0, 10}) {
    SCOPED_TRACE(AbortAt);
    TPixelGraphic Dest;
    Dest.SetFormat(30, 40, 3);
    Dest.SetBandThreads(3);
    std::vector<int> Steps;
    bool OtherThread = false;
    const auto Caller = std::this_thread::get_id();
    Dest.SetOnProgress([&](TObject*, int Step, int Max, bool& Abort) {
      // |= keeps any call seen from another thread.
      OtherThread |= std::this_thread::get_id() != Caller;
      EXPECT_EQ(Max, 39);
      Steps.push_back(Step);
      Abort = AbortAt >= 0 && Step >= AbortAt;  // the count may pass over a step
    });
    Dest.StretchFrom(Source);
    EXPECT_FALSE(OtherThread);
    ASSERT_FALSE(Steps.empty());
    // Sorted with no equal neighbours means strictly increasing.
    EXPECT_TRUE(std::is_sorted(Steps.begin(), Steps.end()) &&
                std::adjacent_find(Steps.begin(), Steps.end()) == Steps.end());
    // Without abort the last report is row 39; with one, exactly one report is at or past AbortAt,
    // e.g. AbortAt 0 allows a single report in all.
    if (AbortAt < 0) EXPECT_EQ(Steps.back(), 39);
    else EXPECT_EQ(std::count_if(Steps.begin(), Steps.end(), [&](int S) { return S >= AbortAt; }), 1)
        << "reports went on after the abort";
  }
}

// --- progress protocol ----------------------------------------------------------------

TEST(Stretch, ProgressProtocol) {
  struct Case {
    const char* Name;
    int SrcW, SrcH, SrcNum, DstW, DstH, DstNum;
    bool Copy;  // CopyRect (SrcW, SrcH unused as extents) instead of StretchRect
    int DX, DY, DW, DH, SX, SY, SW, SH;
    int AbortStep;
    const char* Events;
    // Rows whose every pixel must still hold the prefill after the call.
    std::vector<int> UntouchedRows;
  };
  // Row steps count from the first destination row inside the image: DY -2 with DH 6 on 4 rows
  // leaves rows 0 to 3, reported P0/3 to P3/3, and DY 1 with DH 10 leaves rows 1 to 3, reported
  // P0/2 to P2/2 with row 0 untouched.
  const Case Cases[] = {
      {"start once and one report per row", 8, 8, 3, 4, 4, 3, false, 0, 0, 4, 4, 0, 0, 8, 8, -1,
       "S P0/3 P1/3 P2/3 P3/3 E C", {}},
      {"steps count from the first clipped row", 3, 3, 3, 4, 4, 1, false, 0, -2, 4, 6, 0, 0, 3, 3, -1,
       "S P0/3 P1/3 P2/3 P3/3 E C", {}},
      {"rows past the bottom are not counted", 3, 3, 3, 4, 4, 3, false, 0, 1, 4, 10, 0, 0, 3, 3, -1,
       "S P0/2 P1/2 P2/2 E C", {0}},
      {"abort keeps the finished rows and still ends", 6, 6, 3, 4, 4, 2, false, 0, 0, 4, 4, 0, 0, 6, 6, 1,
       "S P0/3 P1/3 E C", {2, 3}},
      {"rows whose span leaves the source report nothing", 4, 4, 3, 2, 2, 3, false, 0, 0, 2, 2, 0, 2, 2, 4, -1,
       "S P0/1 E C", {1}},
      {"rectangle beside the image still reports its rows", 4, 4, 3, 2, 2, 3, false, 5, 0, 3, 2, 0, 0, 4, 4, -1,
       "S P0/1 P1/1 E C", {0, 1}},
      {"rectangle below the image only starts and ends", 4, 4, 3, 2, 2, 3, false, 0, 7, 3, 3, 0, 0, 4, 4, -1,
       "S E C", {0, 1}},
      {"empty source does nothing", 0, 0, 3, 2, 2, 3, false, 0, 0, 2, 2, 0, 0, 1, 1, -1, "", {0, 1}},
      {"24-bit copy of one row reports no rows", 5, 1, 3, 5, 1, 3, true, 0, 0, 5, 1, 0, 0, 0, 0, -1, "S E C", {}},
      {"copy into a palette reports each row", 5, 3, 3, 5, 3, 1, true, 0, 0, 5, 3, 0, 0, 0, 0, -1,
       "S P0/2 P1/2 P2/2 E C", {}},
      {"equal sizes copy and report each row", 5, 3, 2, 5, 3, 3, false, 0, 0, 5, 3, 0, 0, 5, 3, -1,
       "S P0/2 P1/2 P2/2 E C", {}},
      {"copy rows outside the source are skipped silently", 5, 3, 3, 5, 3, 0, true, 0, 0, 5, 3, 0, -1, 0, 0, -1,
       "S P1/2 P2/2 E C", {0}},
      {"abort stops a copy after the row", 5, 3, 1, 5, 3, 3, true, 0, 0, 5, 3, 0, 0, 0, 0, 0, "S P0/2 E C", {1, 2}},
      {"copy without a common column only signals the change", 5, 3, 3, 5, 3, 3, true, 0, 0, 5, 3, 5, 0, 0, 0, -1,
       "C", {0, 1, 2}},
      {"empty destination does nothing", 4, 4, 3, 0, 0, 3, false, 0, 0, 2, 2, 0, 0, 4, 4, -1, "", {}},
      {"copy from an empty source does nothing", 0, 0, 3, 5, 3, 1, true, 0, 0, 5, 3, 0, 0, 0, 0, -1, "", {0, 1, 2}},
      {"equal empty rectangles only signal the change", 4, 4, 3, 5, 3, 1, false, 0, 0, 0, 0, 0, 0, 0, 0, -1, "C",
       {0, 1, 2}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    // The same seed for every case, so a case's source does not depend on the cases before it.
    std::mt19937 Rng(7);
    TPixelGraphic Source, Engine, Reference;
    Source.SetFormat(C.SrcW, C.SrcH, C.SrcNum);
    // The last palette choice listed for the source depth.
    ref::ApplyPalette(Source, ref::PaletteChoices(C.SrcNum).back(), Rng);
    ref::FillRandom(Source, Rng);
    for (TPixelGraphic* D : {&Engine, &Reference}) {
      D->SetFormat(C.DstW, C.DstH, C.DstNum);
      // Fixed standard palettes per depth and a prefill of 1 or 0x123456 that the untouched rows
      // must keep.
      if (C.DstNum < 3) D->SetPaletteIdent(C.DstNum == 0 ? pBlackWhite : C.DstNum == 1 ? pSys16 : pSpecial216);
      for (int y = 0; y < C.DstH; ++y)
        for (int x = 0; x < C.DstW; ++x) D->SetPixel(x, y, C.DstNum == 3 ? 0x123456 : 1);
    }
    const ref::TAbortRule Abort = [&C](int Step, int) { return Step == C.AbortStep; };
    std::string Events, Expected;
    ref::RecordEvents(Engine, Events, Abort);
    if (C.Copy) {
      Engine.CopyRect(C.DX, C.DY, C.DW, C.DH, C.SX, C.SY, Source);
      Expected = ref::CopyRect(Reference, C.DX, C.DY, C.DW, C.DH, C.SX, C.SY, Source, Abort);
    } else {
      Engine.StretchRect(C.DX, C.DY, C.DW, C.DH, C.SX, C.SY, C.SW, C.SH, Source);
      Expected = ref::StretchRect(Reference, C.DX, C.DY, C.DW, C.DH, C.SX, C.SY, C.SW, C.SH, Source, Abort);
    }
    EXPECT_EQ(Events, C.Events);
    // The reference must also produce the literal event string, so the table pins both sides, not
    // only their agreement.
    EXPECT_EQ(Expected, C.Events) << "reference";
    EXPECT_EQ(Difference(Engine, Reference), "");
    // Only the engine is checked here; the Difference check above ties the reference to it.
    for (const int y : C.UntouchedRows)
      for (int x = 0; x < C.DstW; ++x)
        EXPECT_EQ(Engine.GetPixel(x, y), C.DstNum == 3 ? 0x123456 : 1) << "row " << y << " column " << x;
  }
}

// Empty or negative rectangles are no special case: an empty destination extent has no
// columns (or rows) but the other axis still runs and reports, and an empty source
// extent samples the column at its origin where the method needs no division by it.
TEST(Stretch, DegenerateRectanglesMatchReference) {
  struct Case {
    const char* Name;
    int DX, DY, DW, DH, SX, SY, SW, SH;
    TStretchMode Mode;
    const char* Events;
  };
  // A zero or negative DW still runs the two rows and reports them while writing no column; DH 0
  // has no rows, so only S, E and C are recorded.
  const Case Cases[] = {
      {"zero destination width still reports its rows", 0, 0, 0, 2, 0, 0, 3, 2, smPrecise, "S P0/1 P1/1 E C"},
      {"negative destination width still reports its rows", 0, 0, -2, 2, 0, 0, 3, 2, smMedium, "S P0/1 P1/1 E C"},
      {"zero destination height only starts and ends", 0, 0, 2, 0, 0, 0, 3, 2, smPrecise, "S E C"},
  };
  std::mt19937 Rng(13);
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TPixelGraphic Source, Engine, Reference;
    Source.SetFormat(3, 2, 3);
    ref::FillRandom(Source, Rng);
    for (TPixelGraphic* G : {&Engine, &Reference}) {
      G->SetFormat(3, 2, 3);
      // A fill both images share, so Difference shows any pixel one side writes and the other does
      // not.
      G->SetFillValue(0x0A0B0C);
      G->Clear();
      G->SetStretchMode(C.Mode);
    }
    std::string Events;
    // Recorded without an abort rule, so the call runs to the end.
    ref::RecordEvents(Engine, Events);
    Engine.StretchRect(C.DX, C.DY, C.DW, C.DH, C.SX, C.SY, C.SW, C.SH, Source);
    EXPECT_EQ(ref::StretchRect(Reference, C.DX, C.DY, C.DW, C.DH, C.SX, C.SY, C.SW, C.SH, Source), C.Events)
        << "reference";
    EXPECT_EQ(Events, C.Events);
    EXPECT_EQ(Difference(Engine, Reference), "");
  }
}

// A source rectangle without width or height has nothing to resample: taken
// literally its spans would read outside it, or divide by its zero width. It writes
// nothing and fires nothing, in every mode.
TEST(Stretch, EmptySourceRectangleProducesNothing) {
  for (TStretchMode Mode : {smFast, smMedium, smPrecise}) {
    for (auto [SW, SH] : {std::pair{0, 1}, {1, 0}, {-2, 1}, {2, -1}}) {
      TPixelGraphic Source, Dest;
      Source.SetFormat(3, 2, 3);
      Source.SetFillValue(0x010203);
      Source.Clear();
      Dest.SetFormat(3, 2, 3);
      Dest.SetStretchMode(Mode);
      std::string Events;
      ref::RecordEvents(Dest, Events);
      // Only the source extents vary; a destination span of 3 columns from source column 1 would
      // be written by any sampling.
      Dest.StretchRect(0, 0, 3, 1, 1, 0, SW, SH, Source);
      EXPECT_EQ(Events, "") << "mode " << Mode << " source " << SW << "x" << SH;
      // The source is cleared to 0x010203, so pixel (0, 0) still reading 0, as in the new
      // destination, shows nothing was written.
      EXPECT_EQ(Dest.GetPixel(0, 0), 0);
    }
  }
}

// A palette-depth image made from a new one keeps the true-colour identity and no
// entries: its "palette entry" k is k itself, as GetPaletteEntry says.
TEST(Stretch, PaletteDepthWithTrueColorIdentityMatchesReference) {
  std::mt19937 Rng(21);
  TPixelGraphic Source, Engine, Reference;
  Source.SetFormat(7, 5, 3);
  ref::FillRandom(Source, Rng);
  for (TPixelGraphic* G : {&Engine, &Reference}) {
    G->SetFormat(4, 3, 2);
    // SetFormat at depth 2 without a palette leaves the true-colour identity, checked before the
    // conversion.
    ASSERT_EQ(G->PaletteIdent(), pTrueColor);
  }
  Engine.StretchFrom(Source);
  // The reference is given StretchFrom as a StretchRect of the whole images.
  ref::StretchRect(Reference, 0, 0, 4, 3, 0, 0, 7, 5, Source);
  EXPECT_EQ(Difference(Engine, Reference), "");
}

// Every standard palette, with and without RGB weighting and dithering, on colours from
// all over the cube and the grey axis.
TEST(Stretch, EveryStandardPaletteMatchesReference) {
  struct Case { TPaletteIdent Ident; int Num; };
  const Case Cases[] = {{pBlackWhite, 0}, {pSysGray4, 1}, {pSys16, 1},      {pGray4, 1},      {pGray16, 1},
                        {pGray236, 2},    {pGray256, 2},  {pSpecial125, 2}, {pSpecial216, 2}, {pSpecial252, 2}};
  std::mt19937 Rng(17);
  TPixelGraphic Source;
  Source.SetFormat(64, 24, 3);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 64; ++x) {
      const int v = Pick(Rng, 0, 255);
      // Every third row is grey, so the grey axis is covered as well as the colour cube.
      Source.SetPixel(x, y, y % 3 == 0 ? Grey(v) : RGBColor(v, Pick(Rng, 0, 255), Pick(Rng, 0, 255)));
    }
  for (const Case& C : Cases)
    for (const bool Weighting : {false, true})
      for (const bool Dither : {false, true}) {
        // Used only to name the trace.
        const ref::TPaletteChoice Choice{ref::TPaletteKind::Standard, C.Ident};
        SCOPED_TRACE(Choice.Name() + (Weighting ? " weighted" : " unweighted") + (Dither ? " dithered" : ""));
        TPixelGraphic Engine, Reference;
        for (TPixelGraphic* G : {&Engine, &Reference}) {
          G->SetFormat(64, 24, C.Num);
          G->SetPaletteIdent(C.Ident);
          G->SetRGBWeighting(Weighting);
          G->SetDither(Dither);
        }
        // Confirms SetPaletteIdent took effect at this depth before the pixels are compared.
        ASSERT_EQ(Engine.PaletteIdent(), C.Ident);
        // Same size and origin, so only the colour conversion is compared, not resampling.
        Engine.CopyRect(0, 0, 64, 24, 0, 0, Source);
        ref::CopyRect(Reference, 0, 0, 64, 24, 0, 0, Source);
        EXPECT_EQ(Difference(Engine, Reference), "");
      }
}

// A conversion that fails half-way must not leave the error rows behind.
TEST(Stretch, ErrorsFreeTheDitherBuffers) {
  struct Case { const char* Name; bool Copy; bool EmptyPalette; };
  const Case Cases[] = {
      {"stretch into a palette image without entries", false, true},
      {"copy into a palette image without entries", true, true},
      {"stretch from a source index beyond its palette", false, false},
      {"copy from a source index beyond its palette", true, false},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TPixelGraphic Source, Dest;
    Source.SetFormat(4, 4, 2);
    Source.SetPaletteCount(2);
    // Index 7 with only 2 entries, for the cases with a source index beyond the palette.
    if (!C.EmptyPalette) Source.SetPixel(2, 2, 7);
    Dest.SetFormat(4, 4, 2);
    // pNone leaves the destination without entries, for the first two cases.
    Dest.SetPaletteIdent(C.EmptyPalette ? pNone : pSpecial216);
    try {
      if (C.Copy) Dest.CopyRect(0, 0, 4, 4, 0, 0, Source);
      else Dest.StretchRect(0, 0, 3, 3, 0, 0, 4, 4, Source);
      // Reaching this line without a throw fails only the empty-palette cases; the out-of-range
      // index cases accept either outcome.
      EXPECT_FALSE(C.EmptyPalette) << "no error";
    } catch (const EPixelGraphic&) {
    }
    // Thrown or not, the dither buffers must be gone afterwards.
    EXPECT_FALSE(Dest.Dithering());
  }
}

// Products of coordinates and extents (k * S, S * (2k + 1)) leave 32 bits long before
// the images get large.
TEST(Stretch, LargeExtentsMatchReference) {
  struct Case {
    const char* Name;
    int SrcW, SrcH, DstW, DstH;
    int DX, DY, DW, DH, SX, SY, SW, SH;
    TStretchMode Mode;
  };
  // The huge destination runs from -1999999992 to 8, ending at the image's right edge, and its
  // products with 2000000000 need 64 bits. For the huge source, destination column 4 gives 4 *
  // 2000000000 / 8 = 1000000000 and 9 * 2000000000 / 16 = 1125000000, which the origins -999999998
  // and -1124999998 bring to source column 2. Between two source pixels, destination pixel 0 lies
  // 799999996 into the rectangle, source position 5 * 799999996 / 2000000000, just short of 2.
  const Case Cases[] = {
      {"interpolating shrink of a wide row", 50000, 1, 40000, 1, 0, 0, 40000, 1, 0, 0, 50000, 1, smMedium},
      {"area shrink of a wide row", 50000, 1, 40000, 1, 0, 0, 40000, 1, 0, 0, 50000, 1, smPrecise},
      {"interpolating enlargement of a wide row", 40000, 1, 50000, 1, 0, 0, 50000, 1, 0, 0, 40000, 1, smPrecise},
      {"area enlargement of a wide row", 40000, 1, 50000, 1, 0, 0, 50000, 1, 0, 0, 40000, 1, smMedium},
      {"nearest shrink of a wide row", 60000, 1, 50000, 1, 0, 0, 50000, 1, 0, 0, 60000, 1, smFast},
      {"interpolating shrink of a tall column", 1, 50000, 1, 40000, 0, 0, 1, 40000, 0, 0, 1, 50000, smMedium},
      {"area shrink of a tall column", 1, 50000, 1, 40000, 0, 0, 1, 40000, 0, 0, 1, 50000, smPrecise},
      {"huge destination rectangle, interpolating", 5, 5, 8, 8, -1999999992, 0, 2000000000, 8, 0, 0, 5, 5, smPrecise},
      {"huge destination rectangle, area", 5, 5, 8, 8, -1999999992, 0, 2000000000, 8, 0, 0, 5, 5, smMedium},
      {"huge destination rectangle, nearest", 5, 5, 8, 8, -1999999992, 0, 2000000000, 8, 0, 0, 5, 5, smFast},
      {"huge destination rectangle between two source pixels", 5, 5, 8, 8, -799999996, -799999996, 2000000000,
       2000000000, 0, 0, 5, 5, smPrecise},
      {"huge source rectangle, interpolating", 5, 5, 8, 1, 0, 0, 8, 1, -1124999998, 0, 2000000000, 5, smMedium},
      {"huge source rectangle, nearest", 5, 5, 8, 1, 0, 0, 8, 1, -999999998, 0, 2000000000, 5, smFast},
  };
  std::mt19937 Rng(11);
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TPixelGraphic Source, Engine, Reference, Untouched;
    Source.SetFormat(C.SrcW, C.SrcH, 3);
    ref::FillRandom(Source, Rng);
    for (TPixelGraphic* G : {&Engine, &Reference, &Untouched}) {
      G->SetFormat(C.DstW, C.DstH, 3);
      G->SetFillValue(0x0A0B0C);
      G->Clear();
      G->SetStretchMode(C.Mode);
    }
    std::string Events;
    ref::RecordEvents(Engine, Events);
    Engine.StretchRect(C.DX, C.DY, C.DW, C.DH, C.SX, C.SY, C.SW, C.SH, Source);
    const std::string Expected = ref::StretchRect(Reference, C.DX, C.DY, C.DW, C.DH, C.SX, C.SY, C.SW, C.SH, Source);
    EXPECT_EQ(Difference(Engine, Reference), "");
    EXPECT_EQ(Events, Expected);
    // Each case must change at least one pixel of the cleared image, or agreement with the
    // reference would prove nothing.
    EXPECT_NE(Difference(Reference, Untouched), "")
        << "the case writes nothing";
  }
}

// --- fixed cases ----------------------------------------------------------------------

namespace {

// Marks an expected pixel that must keep the prefill; replaced by Prefill before comparing.
constexpr int Keep = -1;  // the pixel keeps the prefill
// 0x0A0B0C at 24 bits, 1 at format 0 and 3 at the palette depths.
int Prefill(int Num) { return Num == 3 ? 0x0A0B0C : Num == 0 ? 1 : 3; }

}  // namespace

TEST(Stretch, FixedCases) {
  struct Case {
    const char* Name;
    int SrcW, SrcH, SrcNum;
    std::vector<int> Src;  // raw values, row by row
    int DstW, DstH, DstNum;
    TPaletteIdent DstPal;
    TStretchMode Mode;
    bool Dither;
    int Limit;  // -1: automatic
    bool Weighting;
    int DX, DY, DW, DH, SX, SY, SW, SH;
    std::vector<int> Expected;
  };
  const TRGB P = RGBColor(10, 200, 30);
  const std::vector<int> Five(25, P);
  const TRGB A = RGBColor(1, 2, 3), B = RGBColor(40, 50, 60), C = RGBColor(70, 80, 90), D = RGBColor(200, 210, 220);
  // Worked numbers: precise 3 to 2 gives (0 * 2 + 30 * 1) / 3 = 10 and (30 * 1 + 90 * 2) / 3 = 70;
  // medium 3 to 2 on green gives (100 * 3 + 40 * 1) / 4 = 85; precise 2 to 4 gives (0 * 6 + 100 *
  // 2) / 8 = 25; the area shrink from column 2 over width 4 averages 30 and 40 to 35, and its
  // second column lies past the source.
  const Case Cases[] = {
      {"fast enlarges 1x1 to five copies per row", 1, 1, 3, {P}, 5, 5, 3, pTrueColor, smFast, false, -1, true,
       0, 0, 5, 5, 0, 0, 1, 1, Five},
      {"medium enlarges 1x1 to five copies per row", 1, 1, 3, {P}, 5, 5, 3, pTrueColor, smMedium, false, -1, true,
       0, 0, 5, 5, 0, 0, 1, 1, Five},
      {"precise enlarges 1x1 to five copies per row", 1, 1, 3, {P}, 5, 5, 3, pTrueColor, smPrecise, false, -1, true,
       0, 0, 5, 5, 0, 0, 1, 1, Five},
      {"precise shrink 3 to 2 weighs 2,1 and 1,2", 3, 1, 3, {Grey(0), Grey(30), Grey(90)}, 2, 1, 3, pTrueColor,
       smPrecise, false, -1, true, 0, 0, 2, 1, 0, 0, 3, 1, {Grey(10), Grey(70)}},
      {"precise shrink 3 to 2 down a column", 1, 3, 3, {Grey(0), Grey(30), Grey(90)}, 1, 2, 3, pTrueColor,
       smPrecise, false, -1, true, 0, 0, 1, 2, 0, 0, 1, 3, {Grey(10), Grey(70)}},
      {"medium shrink 3 to 2 weighs 3,1 and 1,3 per channel", 3, 1, 3,
       {RGBColor(0, 100, 8), RGBColor(40, 40, 8), RGBColor(100, 0, 8)}, 2, 1, 3, pTrueColor, smMedium, false, -1, true,
       0, 0, 2, 1, 0, 0, 3, 1, {RGBColor(10, 85, 8), RGBColor(85, 10, 8)}},
      {"precise enlarge 2 to 4 interpolates and clamps the last span", 2, 1, 3, {Grey(0), Grey(100)}, 4, 1, 3,
       pTrueColor, smPrecise, false, -1, true, 0, 0, 4, 1, 0, 0, 2, 1, {Grey(0), Grey(25), Grey(75), Grey(100)}},
      {"precise enlarge 2 to 4 down a column", 1, 2, 3, {Grey(0), Grey(100)}, 1, 4, 3, pTrueColor, smPrecise, false,
       -1, true, 0, 0, 1, 4, 0, 0, 1, 2, {Grey(0), Grey(25), Grey(75), Grey(100)}},
      {"medium enlarge 2 to 4 repeats pixels", 2, 1, 3, {Grey(0), Grey(100)}, 4, 1, 3, pTrueColor, smMedium, false,
       -1, true, 0, 0, 4, 1, 0, 0, 2, 1, {Grey(0), Grey(0), Grey(100), Grey(100)}},
      {"fast shrink 4 to 3 picks columns 0, 1, 2", 4, 1, 3, {Grey(10), Grey(20), Grey(30), Grey(40)}, 3, 1, 3,
       pTrueColor, smFast, false, -1, true, 0, 0, 3, 1, 0, 0, 4, 1, {Grey(10), Grey(20), Grey(30)}},
      {"area shrink past the right edge leaves the column unwritten", 4, 1, 3,
       {Grey(10), Grey(20), Grey(30), Grey(40)}, 2, 1, 3, pTrueColor, smPrecise, false, -1, true, 0, 0, 2, 1, 2, 0, 4,
       1, {Grey(35), Keep}},
      {"interpolating shrink past the right edge leaves the column unwritten", 4, 1, 3,
       {Grey(10), Grey(20), Grey(30), Grey(40)}, 2, 1, 3, pTrueColor, smMedium, false, -1, true, 0, 0, 2, 1, 2, 0, 4,
       1, {Grey(35), Keep}},
      {"destination partly outside writes only the inside part", 2, 2, 3, {A, B, C, D}, 4, 4, 3, pTrueColor,
       smMedium, false, -1, true, -1, -1, 4, 4, 0, 0, 2, 2,
       {A, B, B, Keep, C, D, D, Keep, C, D, D, Keep, Keep, Keep, Keep, Keep}},
      {"mid grey dithers to a checkerboard on black and white", 2, 2, 3, {Grey(128), Grey(128), Grey(128), Grey(128)},
       2, 2, 0, pBlackWhite, smPrecise, true, -1, true, 0, 0, 2, 2, 0, 0, 2, 2, {1, 0, 0, 1}},
      {"zero limit on a grey palette dithers the grey level of the sum", 1, 1, 3, {RGBColor(26, 0, 0)}, 1, 1, 1,
       pGray16, smPrecise, true, 0, false, 0, 0, 1, 1, 0, 0, 1, 1, {0}},
      {"without dithering a grey palette takes the nearest entry", 1, 1, 3, {RGBColor(26, 0, 0)}, 1, 1, 1, pGray16,
       smPrecise, false, 0, false, 0, 0, 1, 1, 0, 0, 1, 1, {1}},
      {"without dithering a shrink stores the nearest index of the computed colour", 3, 1, 3,
       {Grey(0), Grey(30), Grey(90)}, 2, 1, 2, pGray256, smPrecise, false, -1, true, 0, 0, 2, 1, 0, 0, 3, 1, {10, 70}},
  };
  for (const Case& K : Cases) {
    SCOPED_TRACE(K.Name);
    TPixelGraphic Source;
    Source.SetFormat(K.SrcW, K.SrcH, K.SrcNum);
    // Values fill the source row by row: index i goes to column i % SrcW of row i / SrcW.
    for (int i = 0; i < K.SrcW * K.SrcH; ++i) Source.SetPixel(i % K.SrcW, i / K.SrcW, K.Src[static_cast<std::size_t>(i)]);
    std::vector<int> Expected = K.Expected;
    for (int& v : Expected)
      if (v == Keep) v = Prefill(K.DstNum);
    TPixelGraphic Engine, Reference;
    for (TPixelGraphic* G : {&Engine, &Reference}) {
      G->SetFormat(K.DstW, K.DstH, K.DstNum);
      if (K.DstNum < 3) G->SetPaletteIdent(K.DstPal);
      for (int y = 0; y < K.DstH; ++y)
        for (int x = 0; x < K.DstW; ++x) G->SetPixel(x, y, Prefill(K.DstNum));
      G->SetStretchMode(K.Mode);
      G->SetDither(K.Dither);
      // Limit -1 selects the automatic limit; any other value is set as a fixed one.
      G->SetDitherErrorLimitAuto(K.Limit < 0);
      if (K.Limit >= 0) G->SetDitherErrorLimit(static_cast<std::uint8_t>(K.Limit));
      G->SetRGBWeighting(K.Weighting);
    }
    Engine.StretchRect(K.DX, K.DY, K.DW, K.DH, K.SX, K.SY, K.SW, K.SH, Source);
    ref::StretchRect(Reference, K.DX, K.DY, K.DW, K.DH, K.SX, K.SY, K.SW, K.SH, Source);
    // Engine and reference are each held to the literal pixels, not only to each other.
    EXPECT_EQ(RawPixels(Engine), Expected);
    EXPECT_EQ(RawPixels(Reference), Expected) << "reference";
  }
}

// Independent of the reference: without dithering, a palette destination holds the
// nearest index of what the same resampling computes into a 24-bit image.
TEST(Stretch, WithoutDitherEachPixelTakesNearestIndexOfComputedColour) {
  const TPaletteIdent Palettes[] = {pBlackWhite, pSys16, pGray16, pSpecial216, pSpecial252};
  std::mt19937 Rng(99);
  for (const TPaletteIdent Ident : Palettes)
    for (const TStretchMode Mode : {smFast, smMedium, smPrecise}) {
      const ref::TPaletteChoice Choice{ref::TPaletteKind::Standard, Ident};
      SCOPED_TRACE(std::string(ModeName(Mode)) + " palette " + Choice.Name());
      TPixelGraphic Source, True, Indexed;
      Source.SetFormat(Pick(Rng, 1, 30), Pick(Rng, 1, 30), 3);
      ref::FillRandom(Source, Rng);
      const int W = Pick(Rng, 1, 30), H = Pick(Rng, 1, 30);
      True.SetFormat(W, H, 3);
      // Format 0 for black and white, 1 for the 16-entry palettes and 2 for the rest.
      Indexed.SetFormat(W, H, Ident == pBlackWhite ? 0 : Ident == pSys16 || Ident == pGray16 ? 1 : 2);
      Indexed.SetPaletteIdent(Ident);
      Indexed.SetDither(false);
      for (TPixelGraphic* G : {&True, &Indexed}) {
        G->SetStretchMode(Mode);
        // The same stretch into 24 bits and into the palette image, the latter without dithering.
        G->StretchFrom(Source);
      }
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
          ASSERT_EQ(Indexed.GetPixel(x, y), Indexed.NearestPaletteIndex(True.GetPixel(x, y))) << x << ", " << y;
    }
}

// The reference itself against the worked examples of the resampling rules.
TEST(Stretch, ReferenceSpansFollowWorkedExamples) {
  struct Case {
    const char* Name;
    TStretchMode Mode;
    int S, D, k;
    std::int64_t First, Last, FirstWeight, LastWeight, Divisor;
  };
  // E.g. precise 3 to 2 maps destination 0 to source 0 and 1 with weights 2 and 1 over 3; fast 4
  // to 3 puts destination 2 at source 4 * 2 / 3 = 2 with weight 1 over 1.
  const Case Cases[] = {
      {"precise 3 to 2, first", smPrecise, 3, 2, 0, 0, 1, 2, 1, 3},
      {"precise 3 to 2, second", smPrecise, 3, 2, 1, 1, 2, 1, 2, 3},
      {"medium 3 to 2, first", smMedium, 3, 2, 0, 0, 1, 3, 1, 4},
      {"medium 3 to 2, second", smMedium, 3, 2, 1, 1, 2, 1, 3, 4},
      {"precise 2 to 4, second", smPrecise, 2, 4, 1, 0, 1, 6, 2, 8},
      {"precise 2 to 4, last clamped", smPrecise, 2, 4, 3, 1, 1, 8, -1, 8},
      {"fast 4 to 3, last", smFast, 4, 3, 2, 2, 2, 1, 1, 1},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    const ref::TAxis Axis = ref::MakeAxis(C.Mode, C.S, C.D, 0, 0, C.S);
    const ref::TSpan S = ref::SpanOf(Axis, C.k);
    EXPECT_TRUE(S.Valid);
    EXPECT_EQ(S.First, C.First);
    EXPECT_EQ(S.Last, C.Last);
    EXPECT_EQ(S.FirstWeight, C.FirstWeight);
    // A negative LastWeight leaves that weight unchecked, as for the clamped last span.
    if (C.LastWeight >= 0) {
      EXPECT_EQ(S.LastWeight, C.LastWeight);
    }
    EXPECT_EQ(Axis.Divisor, C.Divisor);
  }
}

TEST(ClampTable, ClampsEveryEntry) {
  // The pointer is indexed from -510 to 510, the range of a sum or difference of two bytes, e.g.
  // T[-3] is 0 and T[300] is 255.
  const std::uint8_t* T = ClampTable();
  for (int i = -510; i <= 510; ++i) ASSERT_EQ(T[i], std::clamp(i, 0, 255)) << i;
}
