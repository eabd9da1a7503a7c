// The settings store: defaults, the load that ends at the first unusable value, the
// individual palette, and what a save leaves in the file. Every test works on an INI
// file of its own in a temporary folder.

#include <QtTest>

#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>

#include <unistd.h>

#include "app/settings/settings_store.h"
#include "pgraphic/palettes.h"
#include "pgraphic/settings.h"
#include "tests/settings_guard.h"

using namespace kv;

namespace {

// Language 9, a pictures folder and screen depth 24, as the fields are used in the tests below.
const TKVPlatformDefaults Platform{9, "/home/user/Bilder/", 24};

// LoadSettings reads the values in this order and stops at the first missing or unusable one. A
// value's position here therefore decides which later values keep their defaults in
// loadOfOneStoredValue.
const QStringList LoadOrder = {
    "Selection", "Language", "OptimizedPaletteSize", "OptimizedPaletteIncludeSys", "StretchMode", "Sharpen",
    "KeepAspectRatio", "RGBWeighting", "Dithering", "WidthPercent", "HeightPercent", "JPEGCompMethod",
    "JPEGCompQuality", "JPEGCompProgressive", "JPEGDecompMethod", "PXMWriteBinary", "GammaCorrectionOnRead",
    "WriteGamma", "TIFFWriteCompression", "TIFFWriteTrueColorPhotInterpret", "TIFFWriteGrayScalePhotInterpret",
    "TIFFWriteByteOrder", "TIFFWriteResolutionUnit", "TIFFWriteXResolutionNumerator",
    "TIFFWriteXResolutionDenominator", "TIFFWriteYResolutionNumerator", "TIFFWriteYResolutionDenominator",
    "ScreenGamma", "FastUnknownPalette", "SaveSuggestSourceFileName", "SaveSuggestSourceDirectory", "DoBorder",
    "BorderWidth", "BorderColor", "BorderEllipse", "MinimizeInterference", "OpenDir", "SaveDir", "MemWarning",
    "IPaletteSize", "AutoOrientOnLoad", "KeepMetadata", "RefinePalette", "WebPQuality", "WebPLossless",
    "AVIFCompQuality", "HEICCompQuality"};

// StoredValues lists the named values in this order, before the palette entries. It differs from
// LoadOrder: JPEGCompProgressive comes before JPEGCompQuality, and IPaletteSize and the border
// values move, so each order is kept separately.
const QStringList SaveOrder = {
    "Selection", "Language", "OptimizedPaletteSize", "OptimizedPaletteIncludeSys", "StretchMode", "Sharpen",
    "KeepAspectRatio", "RGBWeighting", "Dithering", "WidthPercent", "HeightPercent", "JPEGCompMethod",
    "JPEGCompProgressive", "JPEGCompQuality", "JPEGDecompMethod", "PXMWriteBinary", "GammaCorrectionOnRead",
    "WriteGamma", "TIFFWriteCompression", "TIFFWriteTrueColorPhotInterpret", "TIFFWriteGrayScalePhotInterpret",
    "TIFFWriteByteOrder", "TIFFWriteResolutionUnit", "TIFFWriteXResolutionNumerator",
    "TIFFWriteXResolutionDenominator", "TIFFWriteYResolutionNumerator", "TIFFWriteYResolutionDenominator",
    "ScreenGamma", "FastUnknownPalette", "SaveSuggestSourceFileName", "SaveSuggestSourceDirectory", "IPaletteSize",
    "DoBorder", "OpenDir", "SaveDir", "MemWarning", "BorderWidth", "BorderColor", "BorderEllipse",
    "MinimizeInterference", "AutoOrientOnLoad", "KeepMetadata", "RefinePalette", "WebPQuality", "WebPLossless",
    "AVIFCompQuality", "HEICCompQuality"};

// A float as the store keeps it: the IEEE double's bytes, least significant first.
QByteArray Float(double Value) {
  // bit_cast keeps the exact bits, so NaN and infinity are stored as they are.
  const auto Bits = std::bit_cast<std::uint64_t>(Value);
  QByteArray Bytes(8, '\0');
  // Byte i takes bits 8i to 8i+7, so the byte order is the same whatever the host's order.
  for (int i = 0; i < 8; ++i) Bytes[i] = static_cast<char>((Bits >> (8 * i)) & 0xFF);
  return Bytes;
}

// For example, 5 gives IPaletteEntry5.
QString EntryName(int Index) { return QStringLiteral("IPaletteEntry%1").arg(Index); }

using TValueMap = std::map<QString, QVariant>;

// A name that appears twice keeps only its last value, and the map sorts by name, so
// saveWritesInItsOrder checks the order on StoredValues itself.
TValueMap Values(const TKVSettings& Settings) {
  TValueMap Map;
  for (const auto& V : StoredValues(Settings)) Map[V.Name] = V.Value;
  return Map;
}

// An invalid QVariant, standing for a missing value, prints as (none). Bytes print as spaced hex
// so that a stored double stays readable in a failure message.
QString Show(const QVariant& Value) {
  if (!Value.isValid()) return QStringLiteral("(none)");
  if (Value.typeId() == QMetaType::QByteArray) return "bytes " + Value.toByteArray().toHex(' ');
  return Value.toString();
}

// Compares value by value, naming the first that differs.
void CompareValues(const TValueMap& Actual, const TValueMap& Expected) {
  for (const auto& [Name, Value] : Expected) {
    const auto Found = Actual.find(Name);
    const QVariant Got = Found == Actual.end() ? QVariant() : Found->second;
    QVERIFY2(Got == Value, qPrintable(Name + ": " + Show(Got) + ", expected " + Show(Value)));
  }
  // This is reached only when every expected name matched, so a size difference here means Actual
  // holds names that were not expected.
  QCOMPARE(Actual.size(), Expected.size());
}

// Every stored value, application and library-wide, away from its default.
TKVSettings ChangedSettings() {
  TKVSettings S;
  S.Selection = 7;
  S.Language = 7;
  S.OptimizedPaletteSize = 16;
  S.OptimizedPaletteIncludeSys = false;
  S.StretchMode = pg::smFast;
  S.Sharpen = 0;
  S.KeepAspectRatio = false;
  S.RGBWeighting = false;
  S.Dithering = false;
  // 33.34 has no exact double, so roundTripKeepsEveryValue compares against the double it narrows
  // to.
  S.WidthPercent = 33.34L;
  S.HeightPercent = 12.5L;
  S.FastUnknownPalette = false;
  S.RefinePalette = true;
  S.SaveSuggestSourceFileName = true;
  S.SaveSuggestSourceDirectory = true;
  S.DoBorder = true;
  S.BorderWidth = 3;
  // This stays within 0xFFFFFF; a stored colour above that ends the load.
  S.BorderColor = 0x123456;
  S.BorderEllipse = true;
  S.MinimizeInterference = false;
  // Commas, semicolons, a leading '@' and spaces mean something in an INI file.
  S.OpenDir = "/home/user/Bilder, Urlaub/@Ägäis; 2024/";
  S.SaveDir = " C:\\Users\\Jürgen\\ ";
  S.MemWarning = 1024;
  // Five entries instead of the 216-colour default cube, so a palette read from the store can be
  // told apart from the default.
  S.IndividualPalette->SetPaletteCount(5);
  const pg::TRGB Entries[] = {0x0000FF, 0x00FF00, 0xFF0000, 0x000000, 0xFFFFFF};
  for (int i = 0; i < 5; ++i) S.IndividualPalette->SetPaletteEntry(i, Entries[i]);
  // Never stored: a load starts them afresh.
  S.ScreenColorClass = 0;
  // These differ from the 0, 7 and 14 that a load gives, so a test can see them reset.
  S.LastPaletteRow1Bit = 1;
  S.LastPaletteRow4Bit = 8;
  S.LastPaletteRow8Bit = 15;

  // These are library-wide globals and are not fields of S. StoredValues has only the settings, so
  // the library values it lists come from these globals at the time of the call. Each test holds a
  // TSettingsGuard while they change.
  pg::DefaultGamma = 2.2L;
  pg::GammaCorrectOnLoad = false;
  pg::AutoOrientOnLoad = false;
  pg::KeepMetadata = false;
  pg::JPEGDecompMethod = 1;
  pg::JPEGCompMethod = 0;
  pg::JPEGCompQuality = 95;
  pg::JPEGCompProgressive = true;
  pg::PNGWriteGamma = false;
  pg::PXMWriteBinary = true;
  pg::TIFFWriteCompression = 32773;
  pg::TIFFWriteTrueColorPhotInterpret = 1;
  pg::TIFFWriteGrayScalePhotInterpret = 1;
  pg::TIFFWriteByteOrder = 1;
  pg::TIFFWriteResolutionUnit = 2;
  pg::TIFFWriteXResolutionNumerator = 72;
  pg::TIFFWriteXResolutionDenominator = 2;
  pg::TIFFWriteYResolutionNumerator = 96;
  pg::TIFFWriteYResolutionDenominator = 3;
  pg::WebPQuality = 55;
  pg::WebPLossless = true;
  pg::AVIFCompQuality = 40;
  pg::HEICCompQuality = 70;
  return S;
}

// An INI file in a folder of its own. QSettings keeps what this process wrote, in the
// types it was written with, while the file looks unchanged; FromDisk reads a copy under
// a new name, so it parses the text the way the next run of the program does.
class TStoreFile {
public:
  QString Path() const { return FPath; }

  std::unique_ptr<QSettings> Open() const { return std::make_unique<QSettings>(FPath, QSettings::IniFormat); }

  std::unique_ptr<QSettings> FromDisk() {
    // FReads numbers the copies read-1.ini, read-2.ini and so on, so no two reads share a file
    // name.
    const QString Copy = FDir.filePath(QStringLiteral("read-%1.ini").arg(++FReads));
    QFile::copy(FPath, Copy);  // without a file to copy, the copy reads as an empty store
    return std::make_unique<QSettings>(Copy, QSettings::IniFormat);
  }

  // Changes the group "1.02" by hand, as a user with an editor would.
  void Edit(const std::function<void(QSettings&)>& Change) const {
    QSettings Store(FPath, QSettings::IniFormat);
    // Every stored value lives under the group 1.02, and the keys that Change uses are relative to
    // it.
    Store.beginGroup("1.02");
    Change(Store);
    Store.endGroup();
    // sync puts the change in the file before the test reads it through FromDisk.
    Store.sync();
  }

  // Writes the bytes as they are, with none of QSettings' escaping, so empty or broken INI text
  // can be placed in the file.
  void WriteText(const QByteArray& Text) const {
    QFile File(FPath);
    QVERIFY(File.open(QIODevice::WriteOnly));
    File.write(Text);
  }

private:
  // Removed with its contents when the TStoreFile goes out of scope.
  QTemporaryDir FDir;
  // Declared after FDir, so FDir already exists when filePath names the file inside it.
  QString FPath = FDir.filePath("Korvala.ini");
  // Counts the FromDisk calls to give each copy its own name.
  int FReads = 0;
};

// Fresh settings and the fixed Platform make the result depend only on the store. The load also
// sets the pg globals.
TValueMap LoadedValues(QSettings& Store) {
  TKVSettings S;
  LoadSettings(S, Store, Platform);
  return Values(S);
}

TValueMap DefaultValues() {
  // The temporary folder is removed at the end of this statement, so nothing exists at the path
  // when the load reads it.
  QSettings Empty(QTemporaryDir().filePath("none.ini"), QSettings::IniFormat);
  return LoadedValues(Empty);
}

}  // namespace

// Each private slot runs as one test. A slot ending in _data supplies rows that the slot of the
// same name reads with QFETCH, once per row.
class SettingsStoreTest : public QObject {
  Q_OBJECT

private slots:
  // No store: every default, the library's too, and the platform's language and folder.
  void noStoreGivesEveryDefault() {
    kvtest::TSettingsGuard Guard;
    TStoreFile File;
    // Starting from changed values shows that the load overwrites each field rather than leaving
    // what was there.
    TKVSettings S = ChangedSettings();
    const auto Store = File.Open();
    // Unlike Platform, this gives language 7, its own folder and depth 8. They show up below as
    // Language, OpenDir, SaveDir and ScreenColorClass 2.
    LoadSettings(S, *Store, {7, "/home/benutzer/Bilder/", 8});

    QCOMPARE(int{S.Selection}, 19);
    QCOMPARE(S.Language, 7);
    QCOMPARE(S.OptimizedPaletteSize, 252);
    QCOMPARE(S.OptimizedPaletteIncludeSys, true);
    QCOMPARE(int{S.StretchMode}, 2);
    QCOMPARE(S.Sharpen, 50);
    QCOMPARE(S.KeepAspectRatio, true);
    QCOMPARE(S.RGBWeighting, true);
    QCOMPARE(S.Dithering, true);
    QCOMPARE(S.WidthPercent, 50.0L);
    QCOMPARE(S.HeightPercent, 50.0L);
    QCOMPARE(S.FastUnknownPalette, true);
    QCOMPARE(S.RefinePalette, false);
    QCOMPARE(S.SaveSuggestSourceFileName, false);
    QCOMPARE(S.SaveSuggestSourceDirectory, false);
    QCOMPARE(S.DoBorder, false);
    QCOMPARE(S.BorderWidth, 20);
    QCOMPARE(S.BorderColor, 0xFFFFFF);
    QCOMPARE(S.BorderEllipse, false);
    QCOMPARE(S.MinimizeInterference, true);
    QCOMPARE(S.OpenDir, std::string("/home/benutzer/Bilder/"));
    QCOMPARE(S.SaveDir, std::string("/home/benutzer/Bilder/"));
    QCOMPARE(S.MemWarning, 8);
    QCOMPARE(S.ScreenColorClass, 2);
    // The last palette rows are never stored; every load sets them to 0, 7 and 14.
    QCOMPARE(S.LastPaletteRow1Bit, 0);
    QCOMPARE(S.LastPaletteRow4Bit, 7);
    QCOMPARE(S.LastPaletteRow8Bit, 14);

    const pg::TPixelGraphic& P = *S.IndividualPalette;
    // With no store, the individual palette is the 216-colour cube with bit count number 2.
    QCOMPARE(P.GetBitCountNum(), 2);
    QCOMPARE(P.PaletteIdent(), pg::pSpecial216);
    const auto Cube = pg::StandardPalette(pg::pSpecial216);
    QCOMPARE(P.PaletteCount(), 216);
    QVERIFY(std::equal(Cube.begin(), Cube.end(), P.GetPaletteData()));

    // The library globals get their defaults too, even though ChangedSettings set them all
    // differently.
    QCOMPARE(pg::DefaultGamma, 1.8L);
    QCOMPARE(pg::GammaCorrectOnLoad, true);
    QCOMPARE(int{pg::JPEGCompMethod}, 2);
    QCOMPARE(int{pg::JPEGCompQuality}, 80);
    QCOMPARE(pg::JPEGCompProgressive, false);
    QCOMPARE(int{pg::JPEGDecompMethod}, 0);
    QCOMPARE(pg::PXMWriteBinary, false);
    QCOMPARE(pg::PNGWriteGamma, true);
    QCOMPARE(pg::TIFFWriteCompression, 1);
    QCOMPARE(int{pg::TIFFWriteTrueColorPhotInterpret}, 0);
    QCOMPARE(int{pg::TIFFWriteGrayScalePhotInterpret}, 0);
    QCOMPARE(int{pg::TIFFWriteByteOrder}, 0);
    QCOMPARE(int{pg::TIFFWriteResolutionUnit}, 1);
    QCOMPARE(pg::TIFFWriteXResolutionNumerator, 300);
    QCOMPARE(pg::TIFFWriteXResolutionDenominator, 1);
    QCOMPARE(pg::TIFFWriteYResolutionNumerator, 300);
    QCOMPARE(pg::TIFFWriteYResolutionDenominator, 1);
    QCOMPARE(int{pg::WebPQuality}, 80);
    QCOMPARE(pg::WebPLossless, false);
    QCOMPARE(int{pg::AVIFCompQuality}, 60);
    QCOMPARE(int{pg::HEICCompQuality}, 60);

    QVERIFY(!QFile::exists(File.Path()));  // loading writes nothing
  }

  // Depth 1 gives class 0, 4 gives 1 and 8 gives 2. Every other depth tried, 0 included, gives 3.
  void screenDepthGivesColorClass_data() {
    QTest::addColumn<int>("Depth");
    QTest::addColumn<int>("ColorClass");
    QTest::newRow("1 bit") << 1 << 0;
    QTest::newRow("4 bits") << 4 << 1;
    QTest::newRow("8 bits") << 8 << 2;
    QTest::newRow("16 bits") << 16 << 3;
    QTest::newRow("24 bits") << 24 << 3;
    QTest::newRow("32 bits") << 32 << 3;
    QTest::newRow("unknown 0") << 0 << 3;
  }

  void screenDepthGivesColorClass() {
    QFETCH(int, Depth);
    QFETCH(int, ColorClass);
    kvtest::TSettingsGuard Guard;
    TStoreFile File;
    TKVSettings S;
    // The store file is never written, so only the platform's depth affects the colour class.
    LoadSettings(S, *File.Open(), {9, "/", Depth});
    QCOMPARE(S.ScreenColorClass, ColorClass);
  }

  // One value of a complete store is replaced (or removed). Loaded is what it loads as;
  // none means the load ends there: the values before it come from the store, it and
  // every later one (the individual palette included) keep their defaults.
  void loadOfOneStoredValue_data() {
    QTest::addColumn<QString>("Name");
    QTest::addColumn<QVariant>("Stored");
    QTest::addColumn<QVariant>("Loaded");
    // An invalid Loaded marks a row whose value ends the load.
    const QVariant Ends;
    const auto Row = [](const char* Tag, const char* Name, const QVariant& Stored, const QVariant& Loaded) {
      QTest::newRow(Tag) << QString(Name) << Stored << Loaded;
    };
    // Missing.
    Row("first value missing", "Selection", QVariant(), Ends);
    Row("JPEGCompQuality missing", "JPEGCompQuality", QVariant(), Ends);
    Row("IPaletteSize missing", "IPaletteSize", QVariant(), Ends);
    // A store written before the WebP and HEIF settings existed.
    Row("WebPQuality missing", "WebPQuality", QVariant(), Ends);
    // Another type or size.
    Row("float of 10 bytes", "WidthPercent", QByteArray(10, '\x01'), Ends);
    Row("float of 7 bytes", "HeightPercent", QByteArray(7, '\x01'), Ends);
    Row("float as an integer", "WidthPercent", 50, Ends);
    Row("float as decimal text", "ScreenGamma", "1.8", Ends);
    Row("integer as decimal text", "Sharpen", "12.5", Ends);
    Row("integer as a word", "Selection", "abc", Ends);
    Row("integer as empty text", "Language", "", Ends);
    // Integers must be decimal digits with at most a minus sign. A plus sign, a space, a hex
    // prefix or a value past 32 bits ends the load, while leading zeros are accepted further down.
    Row("integer with a plus sign", "Language", "+7", Ends);
    Row("integer with a space", "BorderWidth", " 5", Ends);
    Row("integer in hexadecimal", "BorderColor", "0xFF", Ends);
    // 4294967304 is 4294967296 + 8. Keeping only its low 32 bits would give a valid 8, so the
    // whole text must be checked.
    Row("integer beyond 32 bits", "MemWarning", "4294967304", Ends);
    Row("integer as bytes", "TIFFWriteCompression", QByteArray("\x01\0\0\0", 4), Ends);
    Row("boolean as a word", "KeepAspectRatio", "true", Ends);
    // A directory must be stored as a string; bytes or a list end the load.
    Row("string as bytes", "OpenDir", QByteArray("/tmp/"), Ends);
    Row("string as a list", "SaveDir", QStringList{"/tmp/", "/home/"}, Ends);
    // Values the program cannot work with.
    Row("Selection 20", "Selection", 20, Ends);
    Row("Selection -1, low byte 255", "Selection", -1, Ends);
    Row("OptimizedPaletteSize 1", "OptimizedPaletteSize", 1, Ends);
    Row("OptimizedPaletteSize 257", "OptimizedPaletteSize", 257, Ends);
    Row("StretchMode 3", "StretchMode", 3, Ends);
    Row("Sharpen 101", "Sharpen", 101, Ends);
    Row("Sharpen -1", "Sharpen", -1, Ends);
    // A percentage must be finite and above 0, and below 1000000; 999999 is still accepted further
    // down.
    Row("WidthPercent 0", "WidthPercent", Float(0), Ends);
    Row("WidthPercent NaN", "WidthPercent", Float(std::numeric_limits<double>::quiet_NaN()), Ends);
    Row("HeightPercent -50", "HeightPercent", Float(-50), Ends);
    Row("HeightPercent infinite", "HeightPercent", Float(std::numeric_limits<double>::infinity()), Ends);
    Row("HeightPercent beyond six digits", "HeightPercent", Float(1000000), Ends);
    Row("JPEGCompMethod 3", "JPEGCompMethod", 3, Ends);
    Row("JPEGCompQuality 101", "JPEGCompQuality", 101, Ends);
    Row("JPEGDecompMethod 3", "JPEGDecompMethod", 3, Ends);
    Row("TIFFWriteCompression 7 (JPEG) is not written", "TIFFWriteCompression", 7, Ends);
    Row("TIFFWriteTrueColorPhotInterpret 2", "TIFFWriteTrueColorPhotInterpret", 2, Ends);
    Row("TIFFWriteGrayScalePhotInterpret 2", "TIFFWriteGrayScalePhotInterpret", 2, Ends);
    Row("TIFFWriteByteOrder 2", "TIFFWriteByteOrder", 2, Ends);
    Row("TIFFWriteResolutionUnit 3", "TIFFWriteResolutionUnit", 3, Ends);
    Row("TIFFWriteXResolutionNumerator 0", "TIFFWriteXResolutionNumerator", 0, Ends);
    Row("TIFFWriteXResolutionDenominator 0", "TIFFWriteXResolutionDenominator", 0, Ends);
    Row("TIFFWriteYResolutionNumerator -300", "TIFFWriteYResolutionNumerator", -300, Ends);
    Row("TIFFWriteYResolutionDenominator 0", "TIFFWriteYResolutionDenominator", 0, Ends);
    Row("ScreenGamma 0", "ScreenGamma", Float(0), Ends);
    Row("ScreenGamma -1.8", "ScreenGamma", Float(-1.8), Ends);
    Row("ScreenGamma infinite", "ScreenGamma", Float(std::numeric_limits<double>::infinity()), Ends);
    Row("BorderWidth -1", "BorderWidth", -1, Ends);
    Row("BorderColor above white", "BorderColor", 0x1000000, Ends);
    Row("BorderColor -1", "BorderColor", -1, Ends);
    Row("MemWarning 0", "MemWarning", 0, Ends);
    // 1048576 MiB is 1 TiB, the unit that MachineMemWarning divides by, so 1048577 is one too
    // many.
    Row("MemWarning beyond 1 TiB", "MemWarning", 1048577, Ends);
    Row("IPaletteSize 257", "IPaletteSize", 257, Ends);
    Row("IPaletteSize -1", "IPaletteSize", -1, Ends);
    Row("WebPQuality 101", "WebPQuality", 101, Ends);
    Row("WebPLossless as a word", "WebPLossless", "yes", Ends);
    Row("AVIFCompQuality 101", "AVIFCompQuality", 101, Ends);
    Row("HEICCompQuality -1, low byte 255", "HEICCompQuality", -1, Ends);
    // Accepted; byte settings keep the low byte before their range is checked.
    Row("JPEGCompQuality 300 is 44", "JPEGCompQuality", 300, 44);
    Row("Selection 261 is 5", "Selection", 261, 5);
    Row("StretchMode 256 is 0", "StretchMode", 256, 0);
    Row("TIFFWriteByteOrder 257 is 1", "TIFFWriteByteOrder", 257, 1);
    Row("Language 12 (French) is kept", "Language", 12, 12);
    // Any nonzero integer loads as true and is stored back as 1.
    Row("boolean 5 is true", "KeepAspectRatio", 5, 1);
    Row("boolean -1 is true", "DoBorder", -1, 1);
    Row("leading zeros", "Sharpen", "007", 7);
    Row("Selection 19, the last row", "Selection", 19, 19);
    Row("OptimizedPaletteSize 2", "OptimizedPaletteSize", 2, 2);
    Row("OptimizedPaletteSize 256", "OptimizedPaletteSize", 256, 256);
    Row("TIFFWriteCompression 1", "TIFFWriteCompression", 1, 1);
    Row("TIFFWriteCompression 5 (LZW)", "TIFFWriteCompression", 5, 5);
    Row("TIFFWriteCompression 8 (Deflate)", "TIFFWriteCompression", 8, 8);
    Row("WebPQuality 0", "WebPQuality", 0, 0);
    Row("AVIFCompQuality 100", "AVIFCompQuality", 100, 100);
    Row("HEICCompQuality 356 is 100", "HEICCompQuality", 356, 100);
    // Any finite positive gamma loads, however small.
    Row("ScreenGamma tiny", "ScreenGamma", Float(1e-300), Float(1e-300));
    Row("WidthPercent 999999", "WidthPercent", Float(999999), Float(999999));
    Row("BorderWidth 0", "BorderWidth", 0, 0);
    Row("BorderColor white", "BorderColor", 0xFFFFFF, 0xFFFFFF);
    Row("MemWarning 1", "MemWarning", 1, 1);
    Row("MemWarning 6144, a quarter of 24 GiB", "MemWarning", 6144, 6144);
    // Strings load as text even when empty or made of digits.
    Row("OpenDir empty", "OpenDir", "", "");
    Row("SaveDir that looks like a number", "SaveDir", "42", "42");
  }

  void loadOfOneStoredValue() {
    QFETCH(QString, Name);
    QFETCH(QVariant, Stored);
    QFETCH(QVariant, Loaded);
    kvtest::TSettingsGuard Guard;
    // This must come before ChangedSettings, because a load resets the pg globals. Calling it
    // later would put defaults into the library values that the save writes.
    const TValueMap Defaults = DefaultValues();

    TStoreFile File;
    const TKVSettings Changed = ChangedSettings();
    const TValueMap Saved = Values(Changed);
    SaveSettings(Changed, *File.Open());
    // Only the one value under 1.02 changes; the rest of the complete saved store stays as it is.
    File.Edit([&](QSettings& Store) {
      if (Stored.isValid()) Store.setValue(Name, Stored);
      else Store.remove(Name);
    });

    // The expectation starts from what was saved. A value that loads is replaced by its loaded
    // form; otherwise it and every later value in LoadOrder take their defaults.
    TValueMap Expected = Saved;
    if (Loaded.isValid()) {
      Expected[Name] = Loaded;
    } else {
      const auto Stop = LoadOrder.indexOf(Name);
      QVERIFY(Stop >= 0);
      for (auto i = Stop; i < LoadOrder.size(); ++i) Expected[LoadOrder[i]] = Defaults.at(LoadOrder[i]);
      // The palette's entries are read with its size.
      if (Stop <= LoadOrder.indexOf("IPaletteSize")) {
        // The saved palette has 5 entries and the default has 216, so the saved entries are
        // dropped before the default ones are added.
        std::erase_if(Expected, [](const auto& V) { return V.first.startsWith("IPaletteEntry"); });
        for (const auto& [Key, Value] : Defaults)
          if (Key.startsWith("IPaletteEntry")) Expected[Key] = Value;
      }
    }
    // FromDisk makes the load parse the edited text, not the typed values this process wrote.
    CompareValues(LoadedValues(*File.FromDisk()), Expected);
  }

  // "IPaletteSize" and the entries after it; Entries holds the stored forms, none for a
  // missing entry. Entries not read are black, whatever the palette held before.
  void individualPaletteFromStore_data() {
    QTest::addColumn<int>("Size");
    QTest::addColumn<QVariantList>("Entries");
    QTest::addColumn<QList<int>>("Palette");
    const QVariant Missing;
    QTest::newRow("four entries") << 4 << QVariantList{0x0000FF, 0x00FF00, 0xFF0000, 0x123456}
                                  << QList<int>{0x0000FF, 0x00FF00, 0xFF0000, 0x123456};
    QTest::newRow("entry 3 missing stays black") << 4 << QVariantList{0x0000FF, 0x00FF00, 0xFF0000, Missing}
                                                 << QList<int>{0x0000FF, 0x00FF00, 0xFF0000, 0};
    // 0x1000000 is above white, so reading stops at entry 1. Entries 1 to 3 stay black and the
    // size stays 4.
    QTest::newRow("entry 1 no colour ends the palette")
        << 4 << QVariantList{0x0000FF, 0x1000000, 0xFF0000, 0x123456} << QList<int>{0x0000FF, 0, 0, 0};
    QTest::newRow("entry 2 not integer text") << 4 << QVariantList{0x0000FF, 0x00FF00, "red", 0x123456}
                                              << QList<int>{0x0000FF, 0x00FF00, 0, 0};
    // With size 2 only entries 0 and 1 are read; the stored entry 2 is ignored.
    QTest::newRow("entries beyond the size are not read")
        << 2 << QVariantList{0x0000FF, 0x00FF00, 0xFF0000} << QList<int>{0x0000FF, 0x00FF00};
    QTest::newRow("no entries") << 0 << QVariantList{} << QList<int>{};

    const auto Cube = pg::StandardPalette(pg::pSpecial216);
    QVariantList CubeEntries;
    QList<int> CubeUpTo5;
    for (int i = 0; i < 216; ++i) {
      // A missing entry 5 stops the reading as a bad one does, so entries 5 to 215 stay black.
      CubeEntries.append(i == 5 ? Missing : QVariant(Cube[i]));
      CubeUpTo5.append(i < 5 ? Cube[i] : 0);
    }
    QTest::newRow("216 entries, entry 5 missing") << 216 << CubeEntries << CubeUpTo5;

    QVariantList Greys;
    QList<int> GreyPalette;
    // A full 256-entry grey ramp, the largest size that loads; 257 ends the load.
    for (int i = 0; i < 256; ++i) {
      Greys.append(pg::RGBColor(i, i, i));
      GreyPalette.append(pg::RGBColor(i, i, i));
    }
    QTest::newRow("256 entries") << 256 << Greys << GreyPalette;
  }

  void individualPaletteFromStore() {
    QFETCH(int, Size);
    QFETCH(QVariantList, Entries);
    QFETCH(QList<int>, Palette);
    kvtest::TSettingsGuard Guard;
    TStoreFile File;
    TKVSettings S;
    // Saving the defaults lets every value before IPaletteSize load, and the edit then sets only
    // the palette under test.
    SaveSettings(S, *File.Open());
    File.Edit([&](QSettings& Store) {
      // Removes the 216 entries of the default cube that the save wrote, so the file holds only
      // this row's entries.
      for (int i = 0; i < 216; ++i) Store.remove(EntryName(i));
      Store.setValue("IPaletteSize", Size);
      for (int i = 0; i < Entries.size(); ++i)
        if (Entries[i].isValid()) Store.setValue(EntryName(i), Entries[i]);
    });

    LoadSettings(S, *File.FromDisk(), Platform);
    const pg::TPixelGraphic& P = *S.IndividualPalette;
    QCOMPARE(QList<int>(P.GetPaletteData(), P.GetPaletteData() + P.PaletteCount()), Palette);
    // The bit count number stays 2 for every size, 0 and 256 included.
    QCOMPARE(P.GetBitCountNum(), 2);
  }

  // A smaller palette is saved with its size and entries; the older entries beyond it
  // stay in the file, unread.
  void shrunkPaletteLeavesOlderEntries() {
    kvtest::TSettingsGuard Guard;
    TStoreFile File;
    TKVSettings S;
    // Loading the empty store gives the 216-colour cube, and saving it writes all 216 entries
    // before the palette shrinks.
    LoadSettings(S, *File.Open(), Platform);
    SaveSettings(S, *File.Open());
    S.IndividualPalette->SetPaletteCount(16);
    S.IndividualPalette->SetPaletteEntry(0, 0x123456);
    // This save writes IPaletteSize 16 and entries 0 to 15, with entry 0 changed.
    SaveSettings(S, *File.Open());

    const auto Cube = pg::StandardPalette(pg::pSpecial216);
    const auto Disk = File.FromDisk();
    Disk->beginGroup("1.02");
    QCOMPARE(Disk->value("IPaletteSize").toString(), QString("16"));
    QCOMPARE(Disk->value("IPaletteEntry0").toString(), QString::number(0x123456));
    QCOMPARE(Disk->value("IPaletteEntry15").toString(), QString::number(Cube[15]));
    // Entries 16 to 215 still hold the cube from the first save.
    for (int i = 16; i < 216; ++i) QCOMPARE(Disk->value(EntryName(i)).toString(), QString::number(Cube[i]));
    Disk->endGroup();

    TKVSettings Loaded;
    // After endGroup, Disk is back at the top level, which is where the load expects to start.
    // Only 16 entries are read.
    LoadSettings(Loaded, *Disk, Platform);
    QCOMPARE(Loaded.IndividualPalette->PaletteCount(), 16);
    QCOMPARE(Loaded.IndividualPalette->GetPaletteEntry(0), 0x123456);
    QCOMPARE(Loaded.IndividualPalette->GetPaletteEntry(15), Cube[15]);
  }

  // Every value away from its default survives a save and a load, the file holds
  // nothing else, and each value has its type in the file: integers as integer text,
  // floats as the 8 bytes of a double, strings as strings.
  void roundTripKeepsEveryValue() {
    kvtest::TSettingsGuard Guard;
    TStoreFile File;
    const TKVSettings Changed = ChangedSettings();
    const auto Saved = StoredValues(Changed);
    SaveSettings(Changed, *File.Open());

    const auto Disk = File.FromDisk();
    Disk->beginGroup("1.02");
    QStringList Names;
    for (const auto& [Name, Value] : Saved) {
      Names.append(Name);
      const QVariant OnDisk = Disk->value(Name);
      // A new run reads integers from the file as decimal text; other values read back as they
      // were written.
      if (Value.typeId() == QMetaType::Int) QCOMPARE(OnDisk, QVariant(QString::number(Value.toInt())));
      else QCOMPARE(OnDisk, Value);
    }
    QCOMPARE(Disk->value("ScreenGamma").toByteArray().toHex(), QByteArray("9a99999999990140"));  // 2.2
    QStringList Stored = Disk->childKeys();
    Stored.sort();
    Names.sort();
    // The file holds exactly the saved names under 1.02, nothing more.
    QCOMPARE(Stored, Names);
    QCOMPARE(Disk->childGroups(), QStringList());
    Disk->endGroup();
    // 1.02 is the only group, and it has no subgroups.
    QCOMPARE(Disk->childGroups(), QStringList{"1.02"});

    TKVSettings S;
    LoadSettings(S, *Disk, Platform);
    CompareValues(Values(S), Values(Changed));
    // WidthPercent is stored as a double, so a long double comes back as its nearest double.
    QCOMPARE(S.WidthPercent, static_cast<long double>(static_cast<double>(Changed.WidthPercent)));
    QCOMPARE(S.OpenDir, Changed.OpenDir);
    QCOMPARE(S.SaveDir, Changed.SaveDir);
    // Platform's depth 24 gives class 3, and the rows come back as 0, 7 and 14 whatever
    // ChangedSettings set.
    QCOMPARE(S.ScreenColorClass, 3);
    QCOMPARE(S.LastPaletteRow1Bit, 0);
    QCOMPARE(S.LastPaletteRow4Bit, 7);
    QCOMPARE(S.LastPaletteRow8Bit, 14);
  }

  void saveWritesInItsOrder() {
    kvtest::TSettingsGuard Guard;
    const TKVSettings Changed = ChangedSettings();
    QStringList Expected = SaveOrder;
    // The entries follow the named values, numbered 0 to PaletteCount − 1, which is five here.
    for (int i = 0; i < Changed.IndividualPalette->PaletteCount(); ++i) Expected.append(EntryName(i));
    QStringList Written;
    for (const auto& V : StoredValues(Changed)) Written.append(V.Name);
    QCOMPARE(Written, Expected);
  }

  // A file that is damaged or belongs to another version leaves every default; the next
  // save makes it whole again.
  void unusableFileKeepsDefaults_data() {
    QTest::addColumn<QByteArray>("Text");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("another version's group") << QByteArray("[1.01]\nSelection=3\nLanguage=7\n");
    QTest::newRow("unterminated group") << QByteArray("[1.02\nSelection=3\nLanguage=7\n");
    QTest::newRow("variant of an unknown type")
        << QByteArray("[1.02]\nSelection=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x6QColor\\0)\nLanguage=7\n");
    QTest::newRow("unterminated quote") << QByteArray("[1.02]\nSelection=\"3\nLanguage=7\n");
    QByteArray Noise;
    std::uint32_t Seed = 12345;
    for (int i = 0; i < 4096; ++i) {
      // A linear congruential step from a fixed seed gives the same 4096 bytes on every run. The
      // top byte of each state is used because the low bits repeat quickly.
      Seed = Seed * 1664525 + 1013904223;
      Noise.append(static_cast<char>(Seed >> 24));
    }
    QTest::newRow("noise") << Noise;
  }

  void unusableFileKeepsDefaults() {
    QFETCH(QByteArray, Text);
    kvtest::TSettingsGuard Guard;
    const TValueMap Defaults = DefaultValues();
    TStoreFile File;
    File.WriteText(Text);
    // The same QSettings both loads and saves, so the save must replace the unusable contents
    // through it.
    const auto Store = File.Open();
    CompareValues(LoadedValues(*Store), Defaults);
    // A failed check inside CompareValues only returns from CompareValues, so the test stops here
    // by itself.
    if (QTest::currentTestFailed()) return;

    const TKVSettings Changed = ChangedSettings();
    SaveSettings(Changed, *Store);
    CompareValues(LoadedValues(*File.FromDisk()), Values(Changed));
  }

  void unwritableStoreGetsNothing() {
    kvtest::TSettingsGuard Guard;
    TStoreFile File;
    // Korvala.ini is now a plain file, so the store's path below it cannot be created.
    File.WriteText("not a folder");
    const QString Below = File.Path() + "/Korvala.ini";
    QSettings Store(Below, QSettings::IniFormat);
    SaveSettings(ChangedSettings(), Store);
    QVERIFY(!QFile::exists(Below));
    // Even through the same QSettings object, the load sees none of the saved values.
    CompareValues(LoadedValues(Store), DefaultValues());
  }

  // The program's store: the user's config folder, no system-wide fallbacks.
  void programStoreIsTheUsersIniFile() {
    const auto Store = OpenSettingsStore();
    QCOMPARE(Store->format(), QSettings::IniFormat);
    QCOMPARE(Store->scope(), QSettings::UserScope);
    QVERIFY(!Store->fallbacksEnabled());
    // The file sits under the generic config location, in the folder named here.
    QCOMPARE(Store->fileName(),
             QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Quendel/Korvala.ini");
  }

  // The memory warning starts at the platform's value; a stored one is kept.
  void memoryWarningDefaultsToTheMachine() {
    kvtest::TSettingsGuard Guard;
    TStoreFile File;
    TKVPlatformDefaults Big = Platform;
    Big.MemWarning = 6144;
    TKVSettings S;
    LoadSettings(S, *File.Open(), Big);
    QCOMPARE(S.MemWarning, 6144);
    S.MemWarning = 100;
    SaveSettings(S, *File.Open());
    LoadSettings(S, *File.FromDisk(), Big);
    QCOMPARE(S.MemWarning, 100);

    // A quarter of physical memory in MiB, clamped to 8 to MaxMemWarning. For example, 24 GiB
    // gives 24576 / 4 = 6144. The cast to 64 bits comes before the multiplication.
    const long Pages = sysconf(_SC_PHYS_PAGES), PageSize = sysconf(_SC_PAGESIZE);
    const auto Quarter = static_cast<std::int64_t>(Pages) * PageSize / 4 / 1048576;
    QCOMPARE(MachineMemWarning(), static_cast<int>(std::clamp<std::int64_t>(Quarter, 8, MaxMemWarning)));
    // The machine's value is what SystemPlatformDefaults gives as the memory warning.
    QCOMPARE(SystemPlatformDefaults(24).MemWarning, MachineMemWarning());
  }

  // The window geometry is kept beside the chain of values: it survives a chain that
  // ends early, and anything but bytes is ignored.
  void windowGeometryStandsApart() {
    kvtest::TSettingsGuard Guard;
    TStoreFile File;
    TKVSettings S;
    SaveSettings(S, *File.Open());
    // A settings object with no geometry writes no WindowGeometry key.
    QVERIFY(!File.FromDisk()->contains("1.02/WindowGeometry"));
    S.WindowGeometry = QByteArray("\x01\xd9\xd0\xcb\x00geometry", 13);
    SaveSettings(S, *File.Open());
    // Removing Language ends the load at its second value, yet the geometry still loads while
    // Sharpen keeps its default 50.
    File.Edit([](QSettings& Store) { Store.remove("Language"); });
    TKVSettings Loaded;
    LoadSettings(Loaded, *File.FromDisk(), Platform);
    QCOMPARE(Loaded.WindowGeometry, S.WindowGeometry);
    QCOMPARE(Loaded.Sharpen, 50);

    // Text instead of bytes loads as an empty geometry, replacing what Loaded held.
    File.Edit([](QSettings& Store) { Store.setValue("WindowGeometry", "800x600"); });
    LoadSettings(Loaded, *File.FromDisk(), Platform);
    QVERIFY(Loaded.WindowGeometry.isEmpty());
  }

  void platformDefaultsNameAFolder() {
    const TKVPlatformDefaults P = SystemPlatformDefaults(16);
    QCOMPARE(P.ScreenDepth, 16);
    // Both values are accepted because the language comes from the system that runs the test.
    QVERIFY(P.Language == 7 || P.Language == 9);
    const QString Dir = QString::fromStdString(P.PicturesDir);
    // The pictures folder must end with a slash and exist.
    QVERIFY2(Dir.endsWith('/') && QFileInfo(Dir).isDir(), qPrintable(Dir));
  }
};

// Runs with a QCoreApplication only, since no test needs a GUI.
QTEST_GUILESS_MAIN(SettingsStoreTest)
#include "settings_store_test.moc"
