/*
 * Provides the "shrink" command: its constructor binds every option to a member, and Run turns
 * those members into one shared set of shrink parameters. Run then settles the inputs, outputs and
 * refusals of this shard before any work starts. Worker threads take input indexes from one atomic
 * counter. Each input is shrunk and saved, passed over, or recorded as failed; it gets exactly one
 * report line and one count, and warnings and progress output share the progress object's lock.
 * The exit code is 2 for a usage error found before any file is touched, 1 when setup fails or any
 * input failed, and 0 otherwise.
 */
#include "cli/shrink_command.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <system_error>
#include <thread>

#include <CLI/CLI.hpp>

#include "app/shrink/result_size.h"
#include "cli/batch_inputs.h"
#include "cli/batch_outputs.h"
#include "cli/batch_progress.h"
#include "cli/batch_report.h"
#include "cli/warning_handler.h"
#include "pgraphic/formats/decoded_rows.h"
#include "pgraphic/pixel_graphic.h"

namespace fs = std::filesystem;

namespace kv {

// Row i is colour format i. Run uses the row as Selection and as the index into PaletteChoices, so
// the order must match that table.
const char* const ColorChoiceNames[20] = {
    "bw",      "source1",     "individual1", "optimized1", "gray4",       "gray16",      "sysgray4",
    "sys16",   "source4",     "individual4", "optimized4", "gray236",     "gray256",     "special125",
    "special216", "special252", "source8",   "individual8", "optimized8", "truecolor",
};

namespace {

// Usage errors exit with 2; setup and file failures use 1.
constexpr int ExitUsage = 2;

// A size is "P%" (percent of the source) or "N" (pixels).
struct TSizeArg {
  bool Percent = true;
  // These values stand whenever ParseSize refuses the text, since ParseSize leaves Size unchanged
  // then.
  long double Value = 50;
};

// A trailing '%' selects a finite positive percentage; otherwise the text must be a positive int.
// "25%" gives {true, 25}, "640" gives {false, 640}, and "0" or "-5%" are refused.
bool ParseSize(const std::string& Text, TSizeArg& Size) {
  if (Text.empty()) return false;
  const bool Percent = Text.back() == '%';
  const std::string Number = Percent ? Text.substr(0, Text.size() - 1) : Text;
  if (Percent) {
    long double V = 0;
    if (!CLI::detail::lexical_cast(Number, V) || !std::isfinite(V) || V <= 0) return false;
    Size = {true, V};
  } else {
    int N = 0;
    if (!CLI::detail::lexical_cast(Number, N) || N <= 0) return false;
    Size = {false, static_cast<long double>(N)};
  }
  return true;
}

// Parses into a scratch value, so only well-formed sizes pass parsing; Run therefore ignores
// ParseSize's result later.
const CLI::Validator SizeValidator(
    [](std::string& Text) -> std::string {
      TSizeArg Ignored;
      return ParseSize(Text, Ignored) ? std::string() : "not a percentage above 0 (P%) or a pixel count above 0: " + Text;
    },
    "");

// Exactly six hex digits, which Run's base-16 stoul depends on.
const CLI::Validator HexColor(
    [](std::string& Text) -> std::string {
      if (Text.size() != 6 || Text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return "not a colour RRGGBB: " + Text;
      return {};
    },
    "");

// Accepts a share only if ParseShard succeeds on a scratch value; Run then parses the real one.
const CLI::Validator ShardValidator(
    [](std::string& Text) -> std::string {
      TShard Ignored;
      return ParseShard(Text, Ignored) ? std::string() : "not a share K/N with 1 <= K <= N: " + Text;
    },
    "");

// Accepts a name or the row's decimal index: "7" and "sys16" both give 7, but "07" gives -1, since
// only to_string's form matches.
int ColorRow(const std::string& Text) {
  for (int i = 0; i < 20; ++i)
    if (Text == ColorChoiceNames[i] || Text == std::to_string(i)) return i;
  return -1;
}

const CLI::Validator ColorValidator(
    [](std::string& Text) -> std::string {
      return ColorRow(Text) >= 0 ? std::string() : "not a row 0..19 nor a colour format name: " + Text;
    },
    "");

// These options stay text, and Run compares them with "on".
CLI::Option* AddOnOff(CLI::App* Sub, const std::string& Name, std::string& Value, const std::string& Help) {
  return Sub->add_option(Name, Value, Help)
      ->capture_default_str()
      ->check(CLI::IsMember({"on", "off"}).description(""))
      ->type_name("on|off");
}

}  // namespace

// hardware_concurrency may return 0, so at least one job is the default.
TShrinkCommand::TShrinkCommand(CLI::App& Parent) : FJobs(std::max(1u, std::thread::hardware_concurrency())) {
  FSub = Parent.add_subcommand("shrink", "Make smaller copies of IN... (stretch, sharpen, border, colour format)");
  FSub->add_option("IN", FIn, "Image files to read (folders too, with -r)");
  CLI::Option* Out = FSub->add_option("-o,--output", FOut, "File to write (one input only)");
  CLI::Option* Dir = FSub->add_option("-d,--dir", FDir, "Folder to write each input into under its own name");
  // -o and -d cannot both be given; Run separately demands one of them.
  Out->excludes(Dir);
  FSub->add_option("--ext", FExt, "Extension of the files written with -d (default: the input's)");
  FSub->add_option("-j,--jobs", FJobs, "Files shrunk at once, one thread each")->capture_default_str()->check(CLI::Range(1u, 1024u));
  FSub->add_flag("-q,--quiet", FQuiet, "No progress display and, with -d, no summary line");

  const char* Batch = "Batch";
  FSub->add_flag("-r,--recursive", FRecursive,
                 "Take the files below folders given as IN, written at the same place below -d DIR; files "
                 "that no reader recognises (by their content, or by the extension for a format without a "
                 "signature) are passed over")->group(Batch);
  CLI::Option* List = FSub->add_option("--files-from", FFilesFrom,
                                       "Read more inputs from FILE (- for standard input), one per line; relative "
                                       "paths keep their folders below -d DIR")
                          ->type_name("FILE")->group(Batch);
  // --null is accepted only together with --files-from.
  FSub->add_flag("--null", FNull, "The list of --files-from is separated by NUL bytes (find -print0)")
      ->needs(List)->group(Batch);
  FSub->add_flag("--skip-existing", FSkipExisting,
                 "Pass over an input whose output exists and is newer than it: a rerun finishes a batch")
      ->group(Batch);
  FSub->add_option("--shard", FShard,
                   "Take only the K-th of N shares of the inputs (by a hash of their place below -d DIR): N "
                   "machines or processes given the same inputs split them without overlap")
      ->check(ShardValidator)->type_name("K/N")->group(Batch);
  FSub->add_option("--report", FReport,
                   "Write a JSON Lines report to FILE: per input its paths, status (ok, skipped, error), sizes in "
                   "pixels and bytes, milliseconds and message")
      ->type_name("FILE")->group(Batch);

  const char* Group = "Result";
  // The option pointer is kept so Run can tell a given width from the default.
  FWidthOpt = FSub->add_option("--width", FWidth, "Result width in percent of the source (P%) or in pixels (N)")
                  ->capture_default_str()->check(SizeValidator)->type_name("P%|N")->group(Group);
  FHeightOpt = FSub->add_option("--height", FHeight, "Result height in percent of the source (P%) or in pixels (N)")
                   ->capture_default_str()->check(SizeValidator)->type_name("P%|N")->group(Group);
  AddOnOff(FSub, "--keep-aspect-ratio", FKeepAspectRatio, "One of --width and --height sets the other (KeepAspectRatio)")
      ->group(Group);
  FSub->add_option("--precision", FPrecision, "Resampling precision (StretchMode)")
      ->capture_default_str()->check(CLI::IsMember({"fast", "medium", "precise"}).description(""))
      ->type_name("fast|medium|precise")->group(Group);
  FSub->add_option("--sharpen", FSharpen, "Sharpening strength in percent, 0 for none (Sharpen)")
      ->capture_default_str()->check(CLI::Range(0, 100))->type_name("0..100")->group(Group);
  FSub->add_option("--border", FBorder, "Border kind (DoBorder, BorderEllipse)")
      ->capture_default_str()->check(CLI::IsMember({"none", "rect", "oval"}).description(""))
      ->type_name("none|rect|oval")->group(Group);
  FSub->add_option("--border-width", FBorderWidth, "Border width in pixels (BorderWidth)")
      ->capture_default_str()->check(CLI::Range(0, 1000000))->type_name("N")->group(Group);
  FSub->add_option("--border-color", FBorderColor, "Border colour (BorderColor)")
      ->capture_default_str()->check(HexColor)->type_name("RRGGBB")->group(Group);
  AddOnOff(FSub, "--interference", FInterference,
           "Shrink a source one pixel more than twice the result exactly 2:1 (MinimizeInterference)")->group(Group);

  std::string Rows;
  // Builds the help list "0 bw, 1 source1, ..." from the same table ColorRow searches.
  for (int i = 0; i < 20; ++i) Rows += std::string(i ? ", " : "") + std::to_string(i) + " " + ColorChoiceNames[i];
  FSub->add_option("--colors", FColors, "Colour format of the result (Selection): " + Rows)
      ->capture_default_str()->check(ColorValidator)->type_name("ROW")->group(Group);
  FSub->add_option("--palette", FPalette, "Image file whose palette is the individual palette (default: special 216)")
      ->check(CLI::ExistingFile)->type_name("FILE")->group(Group);
  // Its count tells an explicit size, which must fit the format, from the default, which Run
  // lowers to fit.
  FOptimizedSizeOpt = FSub->add_option("--optimized-size", FOptimizedSize,
                                       "Entries of the optimized palette (OptimizedPaletteSize; default for 1 and 4 "
                                       "bits: 2 and 16)")
                          ->capture_default_str()->check(CLI::Range(2, 256))->type_name("N")->group(Group);
  AddOnOff(FSub, "--optimized-include-sys", FOptimizedIncludeSys,
           "Add the 16 system colours to an optimized palette above 16 entries (OptimizedPaletteIncludeSys)")
      ->group(Group);
  AddOnOff(FSub, "--refine-palette", FRefinePalette,
           "Move the optimized palette's entries closer to the image's colours (RefinePalette)")->group(Group);
  AddOnOff(FSub, "--dither", FDither, "Error diffusion when mapping to a palette (Dithering)")->group(Group);
  AddOnOff(FSub, "--rgb-weighting", FRGBWeighting, "Luminance-weighted grey for grey palettes (RGBWeighting)")
      ->group(Group);
  AddOnOff(FSub, "--fast-unknown-palette", FFastUnknownPalette,
           "Fast colour search in palettes without a fixed table (FastUnknownPalette)")->group(Group);
}

// Every usage check runs before any file or folder is touched. After that, inputs, outputs and
// refusals are fixed before the first worker starts.
int TShrinkCommand::Run(std::ostream& Out, std::ostream& Err) const {
  // --- parameters shared by every file -------------------------------------------
  if (FOut.empty() && FDir.empty()) {
    Err << "shrink: one of -o OUT and -d DIR is required\n";
    return ExitUsage;
  }
  if (FIn.empty() && FFilesFrom.empty()) {
    Err << "shrink: no input files: name them or give --files-from\n";
    return ExitUsage;
  }
  // -o names one result, so it needs exactly one IN and no list or recursion.
  if (!FOut.empty() && (FIn.size() != 1 || !FFilesFrom.empty() || FRecursive)) {
    Err << "shrink: -o takes one input file; use -d DIR for several\n";
    return ExitUsage;
  }
  const bool Keep = FKeepAspectRatio == "on";
  const bool WidthGiven = FWidthOpt->count() > 0, HeightGiven = FHeightOpt->count() > 0;
  // With the ratio kept, one side sets the other, so giving both would conflict.
  if (Keep && WidthGiven && HeightGiven) {
    Err << "shrink: --width and --height together need --keep-aspect-ratio off\n";
    return ExitUsage;
  }
  TSizeArg Width, Height;
  // SizeValidator has already checked given values, so the results are not tested here.
  ParseSize(FWidth, Width);
  ParseSize(FHeight, Height);

  TShrinkParams Base;
  Base.MinimizeInterference = FInterference == "on";
  Base.StretchMode = FPrecision == "fast" ? pg::smFast : FPrecision == "medium" ? pg::smMedium : pg::smPrecise;
  Base.Sharpen = FSharpen;
  Base.DoBorder = FBorder != "none";
  Base.BorderEllipse = FBorder == "oval";
  Base.BorderWidth = FBorderWidth;
  // HexColor guarantees six hex digits: "FF8000" gives R 255, G 128, B 0.
  const unsigned long Rgb = std::stoul(FBorderColor, nullptr, 16);
  Base.BorderColor = pg::RGBColor(static_cast<int>(Rgb >> 16 & 0xFF), static_cast<int>(Rgb >> 8 & 0xFF),
                                  static_cast<int>(Rgb & 0xFF));
  // ColorValidator accepted FColors only when ColorRow found a row for it.
  Base.Selection = ColorRow(FColors);
  const TPaletteChoice& Choice = PaletteChoices[static_cast<std::size_t>(Base.Selection)];
  Base.OptimizedPaletteSize = FOptimizedSize;
  // Example: optimized4 with a default size above 16 is lowered to 16, while an explicit
  // --optimized-size 100 for that format is a usage error.
  if (Choice.IsOptimized && FOptimizedSize > pg::NumToMaxPaletteCount(Choice.Depth)) {
    // The default size suits 8 bits; for the smaller depths it means "as many as fit".
    if (FOptimizedSizeOpt->count() > 0) {
      Err << "shrink: --optimized-size " << FOptimizedSize << " does not fit the "
          << pg::NumToBitCount(Choice.Depth) << "-bit format " << ColorChoiceNames[Base.Selection] << '\n';
      return ExitUsage;
    }
    Base.OptimizedPaletteSize = pg::NumToMaxPaletteCount(Choice.Depth);
  }
  Base.OptimizedPaletteIncludeSys = FOptimizedIncludeSys == "on";
  Base.RefinePalette = FRefinePalette == "on";
  Base.Dithering = FDither == "on";
  Base.RGBWeighting = FRGBWeighting == "on";
  Base.FastUnknownPalette = FFastUnknownPalette == "on";
  if (FPalette.empty()) {
    const auto Entries = pg::StandardPalette(pg::pSpecial216);
    Base.IndividualPalette.assign(Entries.begin(), Entries.end());
  } else {
    // As the window's palette command: the image's pixels go, its palette stays.
    try {
      pg::TPixelGraphic P;
      P.LoadFromFile(FPalette);
      // A file with no palette, or one above 256 entries, cannot serve as the individual palette.
      if (P.PaletteCount() < 1 || P.PaletteCount() > 256) {
        Err << FPalette << ": No Palette!\n";
        return 1;
      }
      Base.IndividualPalette.assign(P.GetPaletteData(), P.GetPaletteData() + P.PaletteCount());
    } catch (const std::exception& E) {
      Err << FPalette << ": " << E.what() << '\n';
      return 1;
    }
  }

  // --- the inputs of this shard and their outputs, decided before any work -----------
  std::vector<std::string> Listed;
  // "-" reads standard input. A named list is opened in binary mode, so NUL separators and any
  // bytes in file names arrive unchanged.
  if (!FFilesFrom.empty()) {
    std::ifstream File;
    if (FFilesFrom != "-") File.open(FFilesFrom, std::ios::binary);
    if (FFilesFrom != "-" && !File) {
      Err << "shrink: cannot read the list " << FFilesFrom << '\n';
      return ExitUsage;
    }
    Listed = ReadPathList(FFilesFrom == "-" ? std::cin : File, FNull);
  }
  if (!FDir.empty()) {
    std::error_code Ec;
    // The error code is ignored: an existing folder is fine, and success is judged by
    // is_directory.
    fs::create_directories(FDir, Ec);
    if (!fs::is_directory(FDir)) {
      Err << FDir << ": cannot create the output folder\n";
      return 1;
    }
  }
  TShard Shard;
  // The share is filtered before outputs are computed, so only this shard's files are checked and
  // cleaned.
  if (!FShard.empty()) ParseShard(FShard, Shard);
  std::vector<TBatchInput> Inputs;
  for (auto& I : CollectInputs(FIn, Listed, FRecursive, FDir))
    if (Shard.Holds(I)) Inputs.push_back(std::move(I));
  std::vector<std::string> Outputs;
  // With -o there is exactly one input, and it gets FOut.
  for (const auto& I : Inputs) Outputs.push_back(FOut.empty() ? BatchOutputPath(FDir, I, FExt) : FOut);
  // Refusals runs parallel to Inputs; a refused entry fails in Process with its own message and
  // place.
  const std::vector<TRefusal> Refusals = RefusedOutputs(Inputs, Outputs);
  // What a killed run of this batch left half written; the rerun writes those files anew.
  RemoveStaleTemporaries(Outputs);

  // An empty name opens nothing, so only a named report that cannot be opened is an error.
  TBatchReport Report(FReport);
  if (!FReport.empty() && !Report.IsOpen()) {
    Err << FReport << ": cannot write the report\n";
    return 1;
  }
  // The live display needs progress allowed, Err being std::cerr, and stderr being a terminal.
  const bool Tty = !FQuiet && &Err == &std::cerr && isatty(STDERR_FILENO);
  TBatchProgress Progress(Err, Tty, Inputs.size());
  // Files are shrunk side by side; threads no file needs compute rows in bands.
  const std::size_t Threads = std::min<std::size_t>(FJobs, Inputs.size());
  // Example: -j 8 with one input runs one worker whose image uses 8 threads; -j 8 with 20 files
  // runs 8 workers and leaves Base.Threads as it is.
  if (Threads <= 1) Base.Threads = static_cast<int>(FJobs);

  // The warning boxes come from every worker; they share the error stream's lock.
  const pg::TPGWarningBoxHandler Previous = pg::GetPGWarningBoxHandler();
  // Clears the progress line under the shared lock, then defers to the earlier handler. Without
  // one, OK-only boxes answer OK and any other box answers Cancel.
  const TWarningHandlerScope Warnings([&Progress, Previous](const std::string& Caption, const std::string& Text,
                                                            pg::TPGBoxButtons Buttons) {
    std::lock_guard L(Progress.Lock());
    Progress.ClearLine();
    if (Previous) return Previous(Caption, Text, Buttons);
    return Buttons == pg::TPGBoxButtons::OK ? pg::TPGBoxResult::OK : pg::TPGBoxResult::Cancel;
  });

  // --- one image shrunk with the batch's parameters ------------------------------------
  auto Shrink = [&](pg::TRowSource& Source, const std::string& Label) {
    TResultSize Size(Source.GetWidth(), Source.GetHeight(), Keep);
    auto Apply = [&Size](const TSizeArg& A, bool IsWidth) {
      if (A.Percent) IsWidth ? Size.SetWidthPercent(A.Value) : Size.SetHeightPercent(A.Value);
      else IsWidth ? Size.SetWidthPixels(static_cast<int>(A.Value)) : Size.SetHeightPixels(static_cast<int>(A.Value));
    };
    // With the ratio kept, only one side is set, height if given and width otherwise; without it,
    // both sides are set, defaults included.
    if (Keep) {
      if (HeightGiven) Apply(Height, false);
      else Apply(Width, true);
    } else {
      Apply(Width, true);
      Apply(Height, false);
    }
    // The error is thrown into Process, which records this input as failed.
    if (Size.Width() <= 0 || Size.Height() <= 0)
      throw std::runtime_error("the result would be " + std::to_string(Size.Width()) + " x " +
                               std::to_string(Size.Height()) + " pixels");
    TShrinkParams Params = Base;
    Params.Width = Size.Width();
    Params.Height = Size.Height();

    const char* StepName = "";
    TShrinkObserver Observer;
    // StepName is shared by reference, so progress reports name the latest step; each new step
    // restarts at 0 percent.
    Observer.OnStep = [&](TShrinkStep Step) {
      StepName = ShrinkStepName(Step, false);
      Progress.Update(Label, StepName, 0);
    };
    if (Tty)
      Observer.OnProgress = [&](pg::TObject*, int Step, int Max, bool&) {
        // 100LL keeps the product from overflowing int: step 30 of 120 gives 25.
        Progress.Update(Label, StepName, Max > 0 ? static_cast<int>(100LL * Step / Max) : 0);
      };
    TShrinkResult Result = RunShrinkJob(Source, Params, Observer);
    if (!Result.Image) throw std::runtime_error("the source image is empty");
    // The format's colour limits are accepted as the window's save does: the
    // negotiation's box offers OK only.
    Result.Image->SetSaveColorResWarningAction(pg::pgwaOKBox);
    return std::move(Result.Image);
  };

  // --- each input: shrunk, passed over or failed, and one report line -----------------
  enum TOutcome { oShrunk, oUpToDate, oNotImage, oFailed };
  // One counter per TOutcome, indexed by it, and updated from every worker.
  std::atomic<std::size_t> Counts[4] = {};
  // Each index reaches exactly one call. Exceptions from a single input are caught here, so the
  // other inputs keep going.
  auto Process = [&](std::size_t i) {
    const std::string& In = Inputs[i].Path;
    const std::string& Output = Outputs[i];
    const auto Start = std::chrono::steady_clock::now();
    TBatchRecord R;
    R.Input = In;
    R.Output = Output;
    TOutcome Outcome = oShrunk;
    std::error_code Ec;
    // Measured first, so even failed inputs report their size; an unreadable file leaves -1.
    if (const auto Bytes = fs::file_size(In, Ec); !Ec) R.SourceBytes = static_cast<std::int64_t>(Bytes);
    // The place named in a failure: the input, then a refusal's place, then the output once saving
    // starts.
    std::string Where = In;
    try {
      // Refusals go through the same catch, so they are counted as failed and get a report line.
      if (!Refusals[i].Message.empty()) {
        Where = Refusals[i].Where;
        throw std::runtime_error(Refusals[i].Message);
      }
      std::unique_ptr<pg::TRowSource> Source;
      if (FSkipExisting && OutputUpToDate(In, Output)) {
        Outcome = oUpToDate;
        R.Message = "up to date";
      } else {
        try {
          // Decoded while it is shrunk where the format allows: the whole picture is
          // never held, only the result. Warnings ask as a loaded image's would.
          Source = pg::OpenRowSource(In, pg::pgwaOKCancelBox);
        } catch (const pg::EPGUnknownFileFormat&) {
          // Only files found inside folders are passed over; an unknown file named directly is an
          // error.
          if (!Inputs[i].Found) throw;
          // Folders hold other files too: those no reader knows are passed over.
          Outcome = oNotImage;
          R.Message = "not an image";
        }
      }
      if (Outcome == oShrunk) {
        R.SourceWidth = Source->GetWidth();
        R.SourceHeight = Source->GetHeight();
        // The progress label is the file name only.
        const auto Result = Shrink(*Source, fs::path(In).filename().string());
        Where = Output;
        // Written to a temporary beside it and renamed: the output is whole or absent.
        if (const fs::path Folder = fs::path(Output).parent_path(); !Folder.empty()) fs::create_directories(Folder, Ec);
        Result->SaveToFile(Output);
        R.ResultWidth = Result->GetWidth();
        R.ResultHeight = Result->GetHeight();
        if (const auto Bytes = fs::file_size(Output, Ec); !Ec) R.ResultBytes = static_cast<std::int64_t>(Bytes);
      }
    } catch (const std::exception& E) {
      Progress.Failed(Where, E.what());
      Outcome = oFailed;
      R.Message = E.what();
    }
    ++Counts[Outcome];
    // Up-to-date files and non-images are both reported as Skipped.
    R.Status = Outcome == oShrunk ? TBatchStatus::Ok : Outcome == oFailed ? TBatchStatus::Error : TBatchStatus::Skipped;
    using std::chrono::milliseconds;
    R.Milliseconds = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - Start).count();
    // Write takes the report's lock, so workers may call it concurrently.
    Report.Write(R);
    Progress.FileDone();
  };

  // --- the workers: each takes the next file and owns its images ---------------------
  std::atomic<std::size_t> Next{0};
  auto Work = [&] {
    // Next++ hands out each index once; a worker stops when it draws an index past the end.
    for (std::size_t i; (i = Next++) < Inputs.size();) Process(i);
  };
  if (Threads <= 1) {
    // A single worker runs on the calling thread, also with zero inputs.
    Work();
  } else {
    std::vector<std::thread> Pool;
    for (std::size_t t = 0; t < Threads; ++t) Pool.emplace_back(Work);
    for (auto& T : Pool) T.join();
  }
  Progress.Finish();
  // The summary is printed only for -d runs, and not with --quiet.
  if (!FDir.empty() && !FQuiet)
    Out << Inputs.size() << " files: " << Counts[oShrunk] << " shrunk, " << Counts[oUpToDate] << " up to date, "
        << Counts[oNotImage] << " not images, " << Counts[oFailed] << " failed\n";
  // Any failed input makes the whole run return 1.
  return Counts[oFailed] > 0 ? 1 : 0;
}

}  // namespace kv
