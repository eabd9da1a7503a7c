/*
 * Turns each library setting into a command-line option under one help heading, while keeping the
 * settings themselves untouched until Apply runs. Each Add helper binds its option to a holder
 * that starts at the setting's current value, so the help shows what is in force. It also pushes a
 * closure onto FApply that converts the holder into the setting's own form: a number, a bool, a
 * list index, a paired code, or a numerator and denominator. Apply runs those closures in
 * registration order, and each one writes only if its option was counted on the command line. The
 * constructor must run before App parses and Apply after it; this object must live through
 * parsing, since the holders live in its closures.
 */
#include "cli/library_options.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <CLI/CLI.hpp>

#include "pgraphic/settings.h"

namespace kv {

namespace {

// One group name for every row, so all library settings appear under a single heading in the help.
const char* const SettingsGroup = "Library settings";

// strtold reads "nan" and "inf", and a NaN passes any of CLI11's ranges.
const CLI::Validator PositiveFinite(
    [](std::string& Text) -> std::string {
      long double Value = 0;
      // Validators report success with an empty string and failure with the message CLI11 prints.
      if (!CLI::detail::lexical_cast(Text, Value)) return "not a number: " + Text;
      if (!std::isfinite(Value) || Value <= 0) return "must be a number greater than 0: " + Text;
      return {};
    },
    "POSITIVE");

// "N/D" or "N" with N and D in 1 .. 2^31-1; false for anything else.
bool ParseRatio(const std::string& Text, int& Numerator, int& Denominator) {
  // Only the first slash splits: in "1/2/3" the second part "2/3" holds a non-digit and is
  // refused.
  const std::size_t Slash = Text.find('/');
  const auto Part = [](const std::string& Digits, int& Value) {
    // At most ten digits keeps stoll within long long; only digits are allowed, so signs, spaces
    // and decimals are refused before any conversion.
    if (Digits.empty() || Digits.size() > 10 || Digits.find_first_not_of("0123456789") != std::string::npos) return false;
    const long long V = std::stoll(Digits);
    if (V < 1 || V > 0x7FFFFFFF) return false;
    Value = static_cast<int>(V);
    return true;
  };
  // "N" alone means N/1: "72" gives 72 and 1. On a failed denominator the numerator may already be
  // overwritten, so checks parse into scratch variables.
  Denominator = 1;
  if (Slash == std::string::npos) return Part(Text, Numerator);
  return Part(Text.substr(0, Slash), Numerator) && Part(Text.substr(Slash + 1), Denominator);
}

// An option whose value is one of Names, shown as "a|b|c" in the help.
CLI::Option* AddNamesOption(CLI::App& App, const std::string& Name, std::string& Value, const std::vector<std::string>& Names,
                            const std::string& Help) {
  // Joins the names for the help type: {"ii", "mm"} becomes "ii|mm".
  std::string Choices;
  for (const auto& N : Names) Choices += (Choices.empty() ? "" : "|") + N;
  // The empty description hides CLI11's own member list, since the type name already shows the
  // choices.
  return App.add_option(Name, Value, Help)
      ->capture_default_str()
      ->check(CLI::IsMember(Names).description(""))
      ->type_name(Choices)
      ->group(SettingsGroup);
}

}  // namespace

// One row per library setting, named after the setting; the help names the key under
// which the settings store keeps it.
TLibraryOptions::TLibraryOptions(CLI::App& App) {
  // FApply gets its closures in this order, so Apply stores the settings in this order too.
  AddNumber(App, "--screen-gamma", pg::DefaultGamma,
            "Gamma assumed for pixel data and the screen (ScreenGamma)");
  AddOnOff(App, "--gamma-correct", pg::GammaCorrectOnLoad,
           "Re-map files of another gamma to the screen gamma when loading (GammaCorrectionOnRead)");
  AddOnOff(App, "--auto-orient", pg::AutoOrientOnLoad,
           "Turn photos upright as their EXIF orientation says when loading (AutoOrientOnLoad)");
  AddNamedBool(App, "--metadata", pg::KeepMetadata, "keep", "strip",
               "Carry the camera data and colour profile of JPEG, PNG, WebP and HEIF sources into JPEG, PNG, WebP and AVIF/HEIC results, or "
               "strip them (KeepMetadata)");

  // The DCT methods in the order of their stored codes.
  const std::vector<std::string> DctMethods = {"int-precise", "int-fast", "float"};
  // Held as an int and checked against 0..100 before the cast to the 8-bit setting.
  AddRange(App, "--jpeg-quality", pg::JPEGCompQuality, 0, 100, "Quality of written JPEG files, 0 to 100 (JPEGCompQuality)");
  // Both JPEG options share one list, so a name means the same stored code for writing and
  // reading.
  AddChoice(App, "--jpeg-method", pg::JPEGCompMethod, DctMethods, "DCT method for writing JPEG files (JPEGCompMethod)");
  AddOnOff(App, "--jpeg-progressive", pg::JPEGCompProgressive, "Write progressive JPEG files (JPEGCompProgressive)");
  AddChoice(App, "--jpeg-decode-method", pg::JPEGDecompMethod, DctMethods,
            "DCT method for reading JPEG files (JPEGDecompMethod)");
  AddOnOff(App, "--write-gamma", pg::PNGWriteGamma, "Write a gAMA chunk into PNG files (WriteGamma)");

  AddRange(App, "--webp-quality", pg::WebPQuality, 0, 100, "Quality of written lossy WebP files, 0 to 100 (WebPQuality)");
  AddOnOff(App, "--webp-lossless", pg::WebPLossless, "Write lossless WebP files (WebPLossless)");

  AddOnOff(App, "--pxm-binary", pg::PXMWriteBinary, "Write PBM, PGM and PPM files in binary rather than ASCII form (PXMWriteBinary)");

  // These codes are not consecutive, so they are paired with names instead of stored as list
  // indexes.
  AddCodeChoice(App, "--tiff-compression", pg::TIFFWriteCompression, {{"none", 1}, {"packbits", 32773}, {"lzw", 5}, {"deflate", 8}},
                "Compression of written TIFF files (TIFFWriteCompression)");
  // The stored value is the name's index in the list, so each list keeps the order of its codes.
  AddChoice(App, "--tiff-truecolor", pg::TIFFWriteTrueColorPhotInterpret, {"rgb", "cmyk"},
            "Samples of written true-colour TIFF files (TIFFWriteTrueColorPhotInterpret)");
  AddChoice(App, "--tiff-gray", pg::TIFFWriteGrayScalePhotInterpret, {"black-is-zero", "white-is-zero"},
            "Meaning of 0 in written grey and black-and-white TIFF files (TIFFWriteGrayScalePhotInterpret)");
  AddChoice(App, "--tiff-byte-order", pg::TIFFWriteByteOrder, {"ii", "mm"},
            "Byte order of written TIFF files: ii little-endian, mm big-endian (TIFFWriteByteOrder)");
  AddChoice(App, "--tiff-resolution-unit", pg::TIFFWriteResolutionUnit, {"none", "inch", "cm"},
            "Unit of the resolution recorded in written TIFF files (TIFFWriteResolutionUnit)");
  AddRatio(App, "--tiff-xres", pg::TIFFWriteXResolutionNumerator, pg::TIFFWriteXResolutionDenominator,
           "Horizontal resolution recorded in written TIFF files, pixels per unit (TIFFWriteXResolutionNumerator, ...Denominator)");
  AddRatio(App, "--tiff-yres", pg::TIFFWriteYResolutionNumerator, pg::TIFFWriteYResolutionDenominator,
           "Vertical resolution recorded in written TIFF files, pixels per unit (TIFFWriteYResolutionNumerator, ...Denominator)");

  AddRange(App, "--avif-quality", pg::AVIFCompQuality, 0, 100, "Quality of written AVIF files, 0 to 100 (AVIFCompQuality)");
  AddRange(App, "--heic-quality", pg::HEICCompQuality, 0, 100, "Quality of written HEIC files, 0 to 100 (HEICCompQuality)");
}

// Options that were not given leave their settings alone, and running Apply twice stores the same
// values again.
void TLibraryOptions::Apply() const {
  for (const auto& Store : FApply) Store();
}

void TLibraryOptions::AddNumber(CLI::App& App, const std::string& Name, long double& Setting, const std::string& Help) {
  // Starts at the current value, so the help shows what is in force.
  auto Value = std::make_shared<long double>(Setting);
  CLI::Option* Opt = App.add_option(Name, *Value, Help)
                         ->capture_default_str()
                         ->check(PositiveFinite)
                         ->type_name("NUMBER")
                         ->group(SettingsGroup);
  // Setting refers to the library global itself; only a given option overwrites it.
  FApply.push_back([Opt, Value, &Setting] {
    if (Opt->count() > 0) Setting = *Value;
  });
}

void TLibraryOptions::AddRange(CLI::App& App, const std::string& Name, std::uint8_t& Setting, int Min, int Max,
                               const std::string& Help) {
  // An int holder lets the Range check see the full number: "300" is refused instead of wrapping
  // to 44 in the 8-bit cast.
  auto Value = std::make_shared<int>(Setting);
  CLI::Option* Opt = App.add_option(Name, *Value, Help)
                         ->capture_default_str()
                         ->check(CLI::Range(Min, Max))
                         ->type_name("N")
                         ->group(SettingsGroup);
  FApply.push_back([Opt, Value, &Setting] {
    if (Opt->count() > 0) Setting = static_cast<std::uint8_t>(*Value);
  });
}

void TLibraryOptions::AddChoice(CLI::App& App, const std::string& Name, std::uint8_t& Setting,
                                const std::vector<std::string>& Names, const std::string& Help) {
  // A stored index outside the list shows the first name: setting 5 with three DCT names shows
  // "int-precise".
  auto Value = std::make_shared<std::string>(Setting < Names.size() ? Names[Setting] : Names.front());
  CLI::Option* Opt = AddNamesOption(App, Name, *Value, Names, Help);
  FApply.push_back([Opt, Value, Names, &Setting] {
    // IsMember has already limited the value to Names, so find always returns a valid index.
    if (Opt->count() > 0)
      Setting = static_cast<std::uint8_t>(std::find(Names.begin(), Names.end(), *Value) - Names.begin());
  });
}

void TLibraryOptions::AddCodeChoice(CLI::App& App, const std::string& Name, int& Setting,
                                    const std::vector<std::pair<std::string, int>>& Codes, const std::string& Help) {
  std::vector<std::string> Names;
  // A setting matching no code shows the first name as its default.
  std::string Current = Codes.front().first;
  for (const auto& [N, Code] : Codes) {
    Names.push_back(N);
    if (Code == Setting) Current = N;
  }
  auto Value = std::make_shared<std::string>(Current);
  CLI::Option* Opt = AddNamesOption(App, Name, *Value, Names, Help);
  FApply.push_back([Opt, Value, Codes, &Setting] {
    if (Opt->count() == 0) return;
    // Copies the code paired with the chosen name. Names are unique in every table used here, so
    // at most one matches.
    for (const auto& [N, Code] : Codes)
      if (N == *Value) Setting = Code;
  });
}

void TLibraryOptions::AddRatio(CLI::App& App, const std::string& Name, int& Numerator, int& Denominator,
                               const std::string& Help) {
  // The default is shown as "N/D", for example "72/1".
  auto Value = std::make_shared<std::string>(std::to_string(Numerator) + "/" + std::to_string(Denominator));
  const CLI::Validator Ratio(
      [](std::string& Text) -> std::string {
        // The check parses into locals, so a refused value never touches the settings.
        int N = 0, D = 0;
        return ParseRatio(Text, N, D) ? std::string() : "must be N/D with N and D from 1 to 2147483647: " + Text;
      },
      "");
  CLI::Option* Opt = App.add_option(Name, *Value, Help)
                         ->capture_default_str()
                         ->check(Ratio)
                         ->type_name("N/D")
                         ->group(SettingsGroup);
  FApply.push_back([Opt, Value, &Numerator, &Denominator] {
    // The Ratio check has already accepted this text, so this parse succeeds and fills both
    // settings.
    if (Opt->count() > 0) ParseRatio(*Value, Numerator, Denominator);
  });
}

void TLibraryOptions::AddOnOff(CLI::App& App, const std::string& Name, bool& Setting, const std::string& Help) {
  // CLI11's own bool parsing takes yes/true/1/enable...; the settings are on|off only.
  AddNamedBool(App, Name, Setting, "on", "off", Help);
}

void TLibraryOptions::AddNamedBool(CLI::App& App, const std::string& Name, bool& Setting, const std::string& TrueName,
                                   const std::string& FalseName, const std::string& Help) {
  // The holder starts at the name of the current value, such as "keep" when KeepMetadata is true.
  auto Value = std::make_shared<std::string>(Setting ? TrueName : FalseName);
  CLI::Option* Opt = AddNamesOption(App, Name, *Value, {TrueName, FalseName}, Help);
  FApply.push_back([Opt, Value, &Setting, TrueName] {
    // IsMember admits only the two names, so anything but TrueName means false.
    if (Opt->count() > 0) Setting = *Value == TrueName;
  });
}

}  // namespace kv
