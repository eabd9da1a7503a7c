#pragma once
// The settings store: every option that outlives a run of the program. The
// application's own options live in TKVSettings, the library-wide ones in
// pgraphic/settings.h; Load fills both at start, Save writes both back at the end.
//
// Location: QSettings of organisation "Quendel", application "Korvala", group "1.02":
// the registry under HKEY_CURRENT_USER on Windows, an INI file in the user's config
// folder elsewhere. Values keep a type that Load checks: integers and booleans as
// integers (integer text in an INI file), floats as the 8 bytes of an IEEE double
// (little-endian), strings as strings.

#include <QSettings>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/shrink/palette_choices.h"
#include "pgraphic/pixel_graphic.h"

namespace kv {

inline constexpr char SettingsOrganization[] = "Quendel";
inline constexpr char SettingsApplication[] = "Korvala";
inline constexpr char SettingsGroup[] = "1.02";

// The individual palette's holder as the program starts with it: an 8-bit image with
// the 216-colour cube as its palette. Only the palette is used.
std::unique_ptr<pg::TPixelGraphic> NewIndividualPalette();

// Application-level settings, with their defaults where they are constants. "Language",
// "OpenDir" and "SaveDir" default to the platform's values (TKVPlatformDefaults).
struct TKVSettings {
  std::uint8_t Selection = TrueColorChoice;  // row of PaletteChoices
  int Language = 9;                          // 7 German, anything else English
  int OptimizedPaletteSize = 252;
  bool OptimizedPaletteIncludeSys = true;
  std::uint8_t StretchMode = pg::smPrecise;  // a TStretchMode value
  int Sharpen = 50;                          // percent
  bool KeepAspectRatio = true;
  bool RGBWeighting = true;
  bool Dithering = true;
  long double WidthPercent = 50.0L;
  long double HeightPercent = 50.0L;
  bool FastUnknownPalette = true;
  bool RefinePalette = false;  // Lloyd passes after the optimized palette
  bool SaveSuggestSourceFileName = false;
  bool SaveSuggestSourceDirectory = false;
  bool DoBorder = false;
  int BorderWidth = 20;
  std::int32_t BorderColor = 0xFFFFFF;  // 0x00BBGGRR
  bool BorderEllipse = false;
  bool MinimizeInterference = true;
  std::string OpenDir;  // UTF-8, ending in '/'
  std::string SaveDir;
  int MemWarning = 8;  // megabytes; the platform's default replaces this
  std::unique_ptr<pg::TPixelGraphic> IndividualPalette = NewIndividualPalette();
  // The main window's size, position and maximised state as QWidget::saveGeometry gives
  // them; empty for none. Kept apart from the values above, so that it neither ends nor
  // is ended by their load.
  QByteArray WindowGeometry;

  // Never stored: start values of every run.
  int ScreenColorClass = 3;  // 0 for 1 bit, 1 for 4, 2 for 8 bits per pixel, 3 otherwise
  int LastPaletteRow1Bit = 0;
  int LastPaletteRow4Bit = 7;
  int LastPaletteRow8Bit = 14;
};

// What the defaults take from the machine and the user.
struct TKVPlatformDefaults {
  int Language = 9;
  std::string PicturesDir;  // UTF-8, ending in '/'
  int ScreenDepth = 24;     // bits per pixel of the screen
  int MemWarning = 8;       // megabytes: a quarter of the machine's memory
};

// The largest "MemWarning" the program takes, in megabytes (1 TiB).
inline constexpr int MaxMemWarning = 1048576;

// The machine's physical memory in bytes; 0 where the system does not tell.
std::uint64_t MachineMemoryBytes();
// A quarter of the machine's physical memory in whole megabytes, between 8 and
// MaxMemWarning; 8 where the system does not tell.
int MachineMemWarning();

// The user's language (German gives 7, anything else 9), pictures folder (else the
// home folder) and memory warning (MachineMemWarning); ScreenDepth comes from the
// caller, this module knows no screens.
TKVPlatformDefaults SystemPlatformDefaults(int ScreenDepth);

// 1 bit per pixel gives 0, 4 bits 1, 8 bits 2, any other depth 3.
int ScreenColorClassOf(int ScreenDepth);

// Sets the library-wide settings the store keeps back to the library's start-up values.
void ResetStoredLibrarySettings();

// The store's location for this user; fallbacks to system-wide files or keys are off.
std::unique_ptr<QSettings> OpenSettingsStore();

// Defaults first (application, platform and library-wide), then the values stored in
// group "1.02" in their fixed order. The first value that is missing, has another type
// or size, or is out of the range the program works with ends the load silently: the
// values read before it stay, it and every later one keep their defaults. A byte value
// keeps the low byte of the stored integer before its range is checked. A store that
// cannot be read or parsed leaves every default. "WindowGeometry" is read on its own.
void LoadSettings(TKVSettings& Settings, QSettings& Store, const TKVPlatformDefaults& Platform);

// One value as Save writes it: integers and booleans as int, floats as an 8-byte
// QByteArray, strings as QString.
struct TStoredValue {
  QString Name;
  QVariant Value;
};

// Every value Save writes, in the order it writes them: the 47 named values, then
// "IPaletteEntry0" onwards for each entry of the individual palette.
std::vector<TStoredValue> StoredValues(const TKVSettings& Settings);

// Writes StoredValues and "WindowGeometry" (when there is one) into group "1.02" and
// syncs the store. A store that cannot be
// written gets nothing; a failed write ends the save silently, keeping what was written.
// Entries of a larger palette saved earlier stay in the store.
void SaveSettings(const TKVSettings& Settings, QSettings& Store);

}  // namespace kv
