#include "app/settings/settings_store.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QScopeGuard>
#include <QStandardPaths>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <tuple>
#include <type_traits>
#include <variant>

#include "pgraphic/settings.h"

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace kv {

namespace {

// ---- library-wide settings kept by the store ------------------------------------

auto StoredLibrarySettings() {
  using namespace pg;
  return std::tie(DefaultGamma, GammaCorrectOnLoad, AutoOrientOnLoad, KeepMetadata, JPEGDecompMethod, JPEGCompMethod, JPEGCompQuality,
                  JPEGCompProgressive, PNGWriteGamma, PXMWriteBinary, TIFFWriteCompression,
                  TIFFWriteTrueColorPhotInterpret, TIFFWriteGrayScalePhotInterpret, TIFFWriteByteOrder,
                  TIFFWriteResolutionUnit, TIFFWriteXResolutionNumerator, TIFFWriteXResolutionDenominator,
                  TIFFWriteYResolutionNumerator, TIFFWriteYResolutionDenominator, WebPQuality, WebPLossless,
                  AVIFCompQuality, HEICCompQuality);
}

template <typename... T>
std::tuple<T...> ValuesOf(const std::tuple<T&...>& References) {
  return References;
}

// The library constant-initialises its settings, and constant initialisation precedes
// every dynamic one: this copy holds the start-up values whatever runs later.
const auto LibraryStartUpValues = ValuesOf(StoredLibrarySettings());

// ---- the stored values ------------------------------------------------------------

// What a loaded value must satisfy besides its type; integers are checked as numbers too.
using TCheck = bool (*)(long double);

template <long long Lo, long long Hi>
bool Within(long double Value) {
  return Value >= Lo && Value <= Hi;
}

bool Positive(long double Value) { return Value > 0 && std::isfinite(Value); }

// The percent edits hold six characters; a larger value only overflows the pixel sizes.
constexpr long double MaxPercent = 999999;
bool PercentValue(long double Value) { return Value > 0 && Value <= MaxPercent; }

// None, LZW, Deflate, PackBits.
bool TIFFCompressionCode(long double Value) { return Value == 1 || Value == 5 || Value == 8 || Value == 32773; }

constexpr int MaxColor = 0xFFFFFF;
constexpr int MaxPaletteSize = 256;
constexpr int IntMax = std::numeric_limits<int>::max();

static_assert(std::is_same_v<std::int32_t, int>, "BorderColor and the TRGB values are stored as int");

// One named value: where it lives and which values a load accepts. The alternative of
// Target gives the kind: a byte, an integer, a boolean, a float, a string, or the
// individual palette, stored as "IPaletteSize" followed by its entries.
template <typename TSettings>  // TKVSettings for loading, const TKVSettings for saving
struct TValue {
  template <typename T>
  using TPtr = std::conditional_t<std::is_const_v<TSettings>, const T*, T*>;

  const char* Name;
  int SaveRank;  // position among the named values when saving
  std::variant<TPtr<std::uint8_t>, TPtr<int>, TPtr<bool>, TPtr<long double>, TPtr<std::string>,
               TPtr<std::unique_ptr<pg::TPixelGraphic>>>
      Target;
  TCheck Valid = nullptr;  // nullptr: every value of its type
};

// The values in the order Load reads them.
template <typename TSettings>
std::array<TValue<TSettings>, 47> ValueTable(TSettings& S) {
  using namespace pg;
  // clang-format off
  return {{
      {"Selection",                        1, &S.Selection,                      Within<0, PaletteChoiceCount - 1>},
      {"Language",                         2, &S.Language},
      {"OptimizedPaletteSize",             3, &S.OptimizedPaletteSize,           Within<2, MaxPaletteSize>},
      {"OptimizedPaletteIncludeSys",       4, &S.OptimizedPaletteIncludeSys},
      {"StretchMode",                      5, &S.StretchMode,                    Within<smFast, smPrecise>},
      {"Sharpen",                          6, &S.Sharpen,                        Within<0, 100>},
      {"KeepAspectRatio",                  7, &S.KeepAspectRatio},
      {"RGBWeighting",                     8, &S.RGBWeighting},
      {"Dithering",                        9, &S.Dithering},
      {"WidthPercent",                    10, &S.WidthPercent,                   PercentValue},
      {"HeightPercent",                   11, &S.HeightPercent,                  PercentValue},
      {"JPEGCompMethod",                  12, &JPEGCompMethod,                   Within<0, 2>},
      {"JPEGCompQuality",                 14, &JPEGCompQuality,                  Within<0, 100>},
      {"JPEGCompProgressive",             13, &JPEGCompProgressive},
      {"JPEGDecompMethod",                15, &JPEGDecompMethod,                 Within<0, 2>},
      {"PXMWriteBinary",                  16, &PXMWriteBinary},
      {"GammaCorrectionOnRead",           17, &GammaCorrectOnLoad},
      {"WriteGamma",                      18, &PNGWriteGamma},
      {"TIFFWriteCompression",            19, &TIFFWriteCompression,             TIFFCompressionCode},
      {"TIFFWriteTrueColorPhotInterpret", 20, &TIFFWriteTrueColorPhotInterpret,  Within<0, 1>},
      {"TIFFWriteGrayScalePhotInterpret", 21, &TIFFWriteGrayScalePhotInterpret,  Within<0, 1>},
      {"TIFFWriteByteOrder",              22, &TIFFWriteByteOrder,               Within<0, 1>},
      {"TIFFWriteResolutionUnit",         23, &TIFFWriteResolutionUnit,          Within<0, 2>},
      {"TIFFWriteXResolutionNumerator",   24, &TIFFWriteXResolutionNumerator,    Positive},
      {"TIFFWriteXResolutionDenominator", 25, &TIFFWriteXResolutionDenominator,  Positive},
      {"TIFFWriteYResolutionNumerator",   26, &TIFFWriteYResolutionNumerator,    Positive},
      {"TIFFWriteYResolutionDenominator", 27, &TIFFWriteYResolutionDenominator,  Positive},
      {"ScreenGamma",                     28, &DefaultGamma,                     Positive},
      {"FastUnknownPalette",              29, &S.FastUnknownPalette},
      {"SaveSuggestSourceFileName",       30, &S.SaveSuggestSourceFileName},
      {"SaveSuggestSourceDirectory",      31, &S.SaveSuggestSourceDirectory},
      {"DoBorder",                        33, &S.DoBorder},
      {"BorderWidth",                     37, &S.BorderWidth,                    Within<0, IntMax>},
      {"BorderColor",                     38, &S.BorderColor,                    Within<0, MaxColor>},
      {"BorderEllipse",                   39, &S.BorderEllipse},
      {"MinimizeInterference",            40, &S.MinimizeInterference},
      {"OpenDir",                         34, &S.OpenDir},
      {"SaveDir",                         35, &S.SaveDir},
      {"MemWarning",                      36, &S.MemWarning,                     Within<1, MaxMemWarning>},
      {"IPaletteSize",                    32, &S.IndividualPalette,              Within<0, MaxPaletteSize>},
      // Added in later versions: stores written before them end the load here, with
      // every older value read.
      {"AutoOrientOnLoad",                41, &AutoOrientOnLoad},
      {"KeepMetadata",                    42, &KeepMetadata},
      {"RefinePalette",                   43, &S.RefinePalette},
      {"WebPQuality",                     44, &WebPQuality,                      Within<0, 100>},
      {"WebPLossless",                    45, &WebPLossless},
      {"AVIFCompQuality",                 46, &AVIFCompQuality,                  Within<0, 100>},
      {"HEICCompQuality",                 47, &HEICCompQuality,                  Within<0, 100>},
  }};
  // clang-format on
}

constexpr char WindowGeometryName[] = "WindowGeometry";

QString PaletteEntryName(int Index) { return QStringLiteral("IPaletteEntry") + QString::number(Index); }

template <typename... F>
struct TOverloaded : F... {
  using F::operator()...;
};


// ---- typed access -------------------------------------------------------------------

// Floats are kept as the bytes of an IEEE double, least significant first, so that a
// store written on one machine reads the same on any other.
QByteArray DoubleBytes(double Value) {
  const auto Bits = std::bit_cast<std::uint64_t>(Value);
  QByteArray Bytes(8, '\0');
  for (int i = 0; i < 8; ++i) Bytes[i] = static_cast<char>((Bits >> (8 * i)) & 0xFF);
  return Bytes;
}

std::optional<double> DoubleOf(const QByteArray& Bytes) {
  if (Bytes.size() != 8) return std::nullopt;
  std::uint64_t Bits = 0;
  for (int i = 0; i < 8; ++i) Bits |= std::uint64_t{static_cast<std::uint8_t>(Bytes[i])} << (8 * i);
  return std::bit_cast<double>(Bits);
}

#ifdef Q_OS_WIN
// The registry keeps types of its own. QSettings writes integers as REG_DWORD and
// strings as REG_SZ, but byte arrays as text, so the floats' 8-byte REG_BINARY values
// go through the registry API, in the key this QSettings object uses.
bool IsRegistry(const QSettings& Store) { return Store.format() == QSettings::NativeFormat; }

std::optional<std::wstring> RegistryKeyOf(const QSettings& Store) {
  const QString UserRoot = QStringLiteral("\\HKEY_CURRENT_USER\\");
  const QString File = Store.fileName();
  if (!File.startsWith(UserRoot)) return std::nullopt;
  QString Key = File.mid(UserRoot.size());
  if (!Store.group().isEmpty()) Key += QLatin1Char('\\') + Store.group().replace(QLatin1Char('/'), QLatin1Char('\\'));
  return Key.toStdWString();
}

std::optional<QByteArray> ReadRegistryBinary(const QSettings& Store, const QString& Name) {
  const auto Key = RegistryKeyOf(Store);
  if (!Key) return std::nullopt;
  // One byte more than a double needs, so that a longer value is not mistaken for one.
  QByteArray Bytes(9, '\0');
  DWORD Size = static_cast<DWORD>(Bytes.size());
  if (RegGetValueW(HKEY_CURRENT_USER, Key->c_str(), Name.toStdWString().c_str(), RRF_RT_REG_BINARY, nullptr,
                   Bytes.data(), &Size) != ERROR_SUCCESS)
    return std::nullopt;
  Bytes.resize(static_cast<qsizetype>(Size));
  return Bytes;
}

bool WriteRegistryBinary(const QSettings& Store, const QString& Name, const QByteArray& Bytes) {
  const auto Key = RegistryKeyOf(Store);
  if (!Key) return false;
  HKEY Opened = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, Key->c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                      &Opened, nullptr) != ERROR_SUCCESS)
    return false;
  const std::unique_ptr<std::remove_pointer_t<HKEY>, decltype(&RegCloseKey)> Handle(Opened, &RegCloseKey);
  return RegSetValueExW(Handle.get(), Name.toStdWString().c_str(), 0, REG_BINARY,
                        reinterpret_cast<const BYTE*>(Bytes.constData()), static_cast<DWORD>(Bytes.size())) ==
         ERROR_SUCCESS;
}
#else
bool IsRegistry(const QSettings&) { return false; }
#endif

// Integer text as an INI file holds it: decimal digits after an optional minus, within
// 32 bits; no sign, space or other base.
std::optional<std::int32_t> ParseInteger(const QString& Text) {
  const QByteArray Latin = Text.toLatin1();  // other characters become '?', never a digit
  const char* First = Latin.constData();
  const char* Last = First + Latin.size();
  std::int32_t Value = 0;
  const auto [End, Error] = std::from_chars(First, Last, Value);
  if (Error != std::errc() || End != Last) return std::nullopt;
  return Value;
}

std::optional<std::int32_t> ReadInteger(const QSettings& Store, const QString& Name) {
  const QVariant Stored = Store.value(Name);
  // A registry DWORD, or a value this process wrote and QSettings still holds as written.
  if (Stored.typeId() == QMetaType::Int) return Stored.toInt();
  if (Stored.typeId() == QMetaType::QString && !IsRegistry(Store)) return ParseInteger(Stored.toString());
  return std::nullopt;
}

std::optional<double> ReadFloat(const QSettings& Store, const QString& Name) {
#ifdef Q_OS_WIN
  if (IsRegistry(Store)) {
    const auto Bytes = ReadRegistryBinary(Store, Name);
    return Bytes ? DoubleOf(*Bytes) : std::nullopt;
  }
#endif
  const QVariant Stored = Store.value(Name);
  if (Stored.typeId() != QMetaType::QByteArray) return std::nullopt;
  return DoubleOf(Stored.toByteArray());
}

std::optional<std::string> ReadString(const QSettings& Store, const QString& Name) {
  const QVariant Stored = Store.value(Name);
  if (Stored.typeId() != QMetaType::QString) return std::nullopt;
  return Stored.toString().toStdString();
}

bool WriteValue(QSettings& Store, const TStoredValue& Value) {
#ifdef Q_OS_WIN
  if (IsRegistry(Store) && Value.Value.typeId() == QMetaType::QByteArray)
    return WriteRegistryBinary(Store, Value.Name, Value.Value.toByteArray());
#endif
  Store.setValue(Value.Name, Value.Value);
  return Store.status() != QSettings::AccessError;
}

// ---- load -----------------------------------------------------------------------------

// The palette gets Count entries, black until read, whatever it held before; reading
// stops at the first entry that is missing or no colour.
void LoadPaletteEntries(const QSettings& Store, pg::TPixelGraphic& Palette, int Count) {
  Palette.SetPaletteCount(0);
  Palette.SetPaletteCount(Count);
  for (int i = 0; i < Count; ++i) {
    const auto Color = ReadInteger(Store, PaletteEntryName(i));
    if (!Color || !Within<0, MaxColor>(*Color)) break;
    Palette.SetPaletteEntry(i, *Color);
  }
  Palette.UpdatePaletteInfo();
}

// Reads one value into its setting; false when it is missing or not acceptable, which
// leaves the setting as it was.
bool LoadValue(const QSettings& Store, const TValue<TKVSettings>& Entry) {
  const QString Name = QString::fromLatin1(Entry.Name);
  const auto Accepts = [&Entry](long double Value) { return !Entry.Valid || Entry.Valid(Value); };
  const auto Integer = [&]() -> std::optional<std::int32_t> {
    const auto Stored = ReadInteger(Store, Name);
    return Stored && Accepts(*Stored) ? Stored : std::nullopt;
  };
  return std::visit(
      TOverloaded{
          [&](std::uint8_t* Target) {
            const auto Stored = ReadInteger(Store, Name);
            const auto Byte = static_cast<std::uint8_t>(Stored.value_or(0));  // a byte setting keeps the low byte
            if (!Stored || !Accepts(Byte)) return false;
            *Target = Byte;
            return true;
          },
          [&](int* Target) {
            const auto Stored = Integer();
            if (Stored) *Target = *Stored;
            return Stored.has_value();
          },
          [&](bool* Target) {
            const auto Stored = Integer();
            if (Stored) *Target = *Stored != 0;
            return Stored.has_value();
          },
          [&](long double* Target) {
            const auto Stored = ReadFloat(Store, Name);
            if (!Stored || !Accepts(*Stored)) return false;
            *Target = *Stored;
            return true;
          },
          [&](std::string* Target) {
            auto Stored = ReadString(Store, Name);
            if (Stored) *Target = std::move(*Stored);
            return Stored.has_value();
          },
          [&](std::unique_ptr<pg::TPixelGraphic>* Target) {
            const auto Count = Integer();
            if (!Count) return false;
            if (!*Target) *Target = NewIndividualPalette();
            LoadPaletteEntries(Store, **Target, *Count);
            return true;
          },
      },
      Entry.Target);
}

}  // namespace

// ---- public --------------------------------------------------------------------------------

std::unique_ptr<pg::TPixelGraphic> NewIndividualPalette() {
  auto Palette = std::make_unique<pg::TPixelGraphic>();
  Palette->SetBitCountNum(2);
  Palette->SetPaletteIdent(pg::pSpecial216);
  return Palette;
}

TKVPlatformDefaults SystemPlatformDefaults(int ScreenDepth) {
  TKVPlatformDefaults Platform;
  Platform.Language = QLocale::system().language() == QLocale::German ? 7 : 9;
  // The program's own folder, where a Windows user keeps such things, is a system folder
  // elsewhere: the dialogs start among the user's pictures instead.
  QString Dir = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  if (Dir.isEmpty() || !QFileInfo(Dir).isDir()) Dir = QDir::homePath();
  if (!Dir.endsWith(QLatin1Char('/'))) Dir += QLatin1Char('/');
  Platform.PicturesDir = Dir.toStdString();
  Platform.ScreenDepth = ScreenDepth;
  Platform.MemWarning = MachineMemWarning();
  return Platform;
}

std::uint64_t MachineMemoryBytes() {
  std::uint64_t Bytes = 0;
#ifdef Q_OS_WIN
  MEMORYSTATUSEX Status{};
  Status.dwLength = sizeof Status;
  if (GlobalMemoryStatusEx(&Status)) Bytes = Status.ullTotalPhys;
#else
  const long Pages = sysconf(_SC_PHYS_PAGES), PageSize = sysconf(_SC_PAGESIZE);
  if (Pages > 0 && PageSize > 0) Bytes = static_cast<std::uint64_t>(Pages) * static_cast<std::uint64_t>(PageSize);
#endif
  return Bytes;
}

int MachineMemWarning() {
  const std::uint64_t Quarter = MachineMemoryBytes() / 4 / 1048576;
  return static_cast<int>(std::clamp<std::uint64_t>(Quarter, 8, MaxMemWarning));
}

int ScreenColorClassOf(int ScreenDepth) {
  switch (ScreenDepth) {
    case 1: return 0;
    case 4: return 1;
    case 8: return 2;
    default: return 3;
  }
}

void ResetStoredLibrarySettings() { StoredLibrarySettings() = LibraryStartUpValues; }

std::unique_ptr<QSettings> OpenSettingsStore() {
#ifdef Q_OS_WIN
  constexpr auto Format = QSettings::NativeFormat;  // HKEY_CURRENT_USER\Software\Quendel\Korvala
#else
  constexpr auto Format = QSettings::IniFormat;  // <config folder>/Quendel/Korvala.ini
#endif
  auto Store = std::make_unique<QSettings>(Format, QSettings::UserScope, QString::fromLatin1(SettingsOrganization),
                                           QString::fromLatin1(SettingsApplication));
  // Only the user's own values count, not system-wide ones standing in for missing ones.
  Store->setFallbacksEnabled(false);
  return Store;
}

void LoadSettings(TKVSettings& Settings, QSettings& Store, const TKVPlatformDefaults& Platform) {
  ResetStoredLibrarySettings();
  Settings = TKVSettings{};
  Settings.Language = Platform.Language;
  Settings.OpenDir = Platform.PicturesDir;
  Settings.SaveDir = Platform.PicturesDir;
  Settings.ScreenColorClass = ScreenColorClassOf(Platform.ScreenDepth);
  Settings.MemWarning = Platform.MemWarning;

  // A store that cannot be read, or a file that does not parse, holds nothing to trust.
  if (Store.status() != QSettings::NoError) return;
  Store.beginGroup(QLatin1String(SettingsGroup));
  const auto EndGroup = qScopeGuard([&Store] { Store.endGroup(); });
  if (const QVariant Geometry = Store.value(QLatin1String(WindowGeometryName)); Geometry.typeId() == QMetaType::QByteArray)
    Settings.WindowGeometry = Geometry.toByteArray();
  for (const auto& Entry : ValueTable(Settings))
    if (!LoadValue(Store, Entry)) return;
}

std::vector<TStoredValue> StoredValues(const TKVSettings& Settings) {
  auto Table = ValueTable(Settings);
  std::ranges::sort(Table, {}, &TValue<const TKVSettings>::SaveRank);

  std::vector<TStoredValue> Values;
  for (const auto& Entry : Table) {
    QVariant Value = std::visit(
        TOverloaded{
            [](const std::uint8_t* Source) { return QVariant(int{*Source}); },
            [](const int* Source) { return QVariant(*Source); },
            [](const bool* Source) { return QVariant(*Source ? 1 : 0); },
            [](const long double* Source) { return QVariant(DoubleBytes(static_cast<double>(*Source))); },
            [](const std::string* Source) { return QVariant(QString::fromStdString(*Source)); },
            [](const std::unique_ptr<pg::TPixelGraphic>* Source) {
              return QVariant(*Source ? (*Source)->PaletteCount() : 0);
            },
        },
        Entry.Target);
    Values.push_back({QString::fromLatin1(Entry.Name), std::move(Value)});
  }
  if (const pg::TPixelGraphic* Palette = Settings.IndividualPalette.get())
    for (int i = 0; i < Palette->PaletteCount(); ++i)
      Values.push_back({PaletteEntryName(i), QVariant(Palette->GetPaletteEntry(i))});
  return Values;
}

void SaveSettings(const TKVSettings& Settings, QSettings& Store) {
  if (!Store.isWritable()) return;
  {
    Store.beginGroup(QLatin1String(SettingsGroup));
    const auto EndGroup = qScopeGuard([&Store] { Store.endGroup(); });
    if (!Settings.WindowGeometry.isEmpty()) Store.setValue(QLatin1String(WindowGeometryName), Settings.WindowGeometry);
    for (const auto& Value : StoredValues(Settings))
      if (!WriteValue(Store, Value)) break;
  }
  Store.sync();
}

}  // namespace kv
