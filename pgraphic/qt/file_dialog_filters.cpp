/*
 * Builds the open and save filter texts from the registered readers and writers, turns such a text
 * into Qt name filters, and maps an entry number back to a format's extension or a filter back to
 * its number. Only formats with ShowInFilter set appear, always in the list's order. The open text
 * puts one combined entry first and "All files" last, while the save text has format entries only.
 * As a result, format k (from 0) is entry k+2 in the open list and entry k+1 in the save list, and
 * the functions that map numbers to extensions rely on this.
 */
#include "pgraphic/qt/file_dialog_filters.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "pgraphic/formats/registry.h"
#include "pgraphic/lang_str.h"

namespace pg {

namespace {

template <typename TList>
TFormatList FormatListOf(const TList& List) {
  TFormatList Formats;
  Formats.reserve(List.size());
  // The list borrows the registry's pointers through get(), so the registry's objects must outlive
  // it.
  for (const auto& Format : List) Formats.push_back(Format.get());
  return Formats;
}

TFormatList Shown(const TFormatList& Formats) {
  TFormatList Result;
  std::copy_if(Formats.begin(), Formats.end(), std::back_inserter(Result),
               [](const TFileFormatReaderWriter* F) { return F->ShowInFilter; });
  return Result;
}

std::string UpperCase(std::string S) {
  std::transform(S.begin(), S.end(), S.begin(), [](unsigned char C) { return static_cast<char>(std::toupper(C)); });
  return S;
}

std::string FormatEntries(const TFormatList& ShownFormats) {
  std::string Filter;
  for (const TFileFormatReaderWriter* F : ShownFormats) {
    const std::string Ext = LowerCase(F->Extension);
    // Extension "Bmp" with the name "Bitmap" gives "BMP - Bitmap|*.bmp|". The trailing bar lets
    // entries be appended one after another.
    Filter += UpperCase(Ext) + " - " + F->FormatName + "|*." + Ext + "|";
  }
  return Filter;
}

std::string ShownExtension(const TFormatList& Formats, int Position) {
  const TFormatList S = Shown(Formats);
  // A Position of -1 (the combined entry) or one equal to the shown count ("All files") returns
  // empty.
  if (Position < 0 || Position >= static_cast<int>(S.size())) return {};
  return LowerCase(S[static_cast<std::size_t>(Position)]->Extension);
}

QString QtPatterns(const std::string& Patterns) {
  QStringList Result;
  for (const QString& P : QString::fromStdString(Patterns).split(u';', Qt::SkipEmptyParts)) {
    const QString Pattern = P.trimmed();
    if (Pattern.isEmpty()) continue;
    // "*.bmp; *.dib" becomes "*.bmp *.dib".
    Result << (Pattern == QLatin1String("*.*") ? QStringLiteral("*") : Pattern);
  }
  return Result.join(u' ');
}

}  // namespace

TFormatList ReaderFormatList() { return FormatListOf(FileFormatReaders()); }
TFormatList WriterFormatList() { return FormatListOf(FileFormatWriters()); }

int ShownFormatCount(const TFormatList& Formats) { return static_cast<int>(Shown(Formats).size()); }

std::string BuildOpenFilter(const TFormatList& Formats) {
  const TFormatList S = Shown(Formats);
  std::string Filter;
  if (!S.empty()) {
    std::string Patterns;
    for (const TFileFormatReaderWriter* F : S) {
      if (!Patterns.empty()) Patterns += "; ";
      Patterns += "*." + LowerCase(F->Extension);
    }
    // With BMP and PNG shown, this gives "<text 25>|*.bmp; *.png|BMP - …|*.bmp|PNG - …|*.png|".
    Filter = PGLangStr(25) + "|" + Patterns + "|" + FormatEntries(S);
  }
  // "All files" is added even when no format is shown, so the text is never empty. In that case it
  // is entry 1 and maps to no extension.
  return Filter + PGLangStr(26) + "|*.*";
}

std::string BuildSaveFilter(const TFormatList& Formats) { return FormatEntries(Shown(Formats)); }

// Entry 1 is the combined entry; the formats follow it.
std::string OpenFilterExtension(const TFormatList& Formats, int Index) { return ShownExtension(Formats, Index - 2); }

std::string SaveFilterExtension(const TFormatList& Formats, int Index) { return ShownExtension(Formats, Index - 1); }

int SaveFilterIndex(const TFormatList& Formats, const std::string& Extension) {
  const TFormatList S = Shown(Formats);
  const std::string Wanted = LowerCase(Extension);
  for (std::size_t i = 0; i < S.size(); ++i)
    if (LowerCase(S[i]->Extension) == Wanted) return static_cast<int>(i) + 1;
  return 0;
}

QStringList NameFiltersOf(const std::string& Filter) {
  QStringList Result;
  std::size_t Start = 0;
  while (Start < Filter.size()) {
    const std::size_t Bar = Filter.find('|', Start);
    if (Bar == std::string::npos) break;
    // For "A|*.a|B|*.b|", the first pass reads "A (*.a)" and sets Start to 6. A trailing
    // description with no bar ends the loop.
    const std::size_t End = std::min(Filter.find('|', Bar + 1), Filter.size());
    const QString Description = QString::fromStdString(Filter.substr(Start, Bar - Start)).trimmed();
    Result << QStringLiteral("%1 (%2)").arg(Description, QtPatterns(Filter.substr(Bar + 1, End - Bar - 1)));
    Start = End + 1;
  }
  return Result;
}

int NameFilterIndex(const QStringList& NameFilters, const QString& Filter) {
  const qsizetype Exact = NameFilters.indexOf(Filter);
  if (Exact >= 0) return static_cast<int>(Exact) + 1;
  const QString Wanted = Filter.trimmed();
  for (qsizetype i = 0; i < NameFilters.size(); ++i) {
    const QString& F = NameFilters[i];
    // The dialog's own entry "Image files (*.bmp)" matches the bare "Image files" that a dialog
    // hiding the patterns reports.
    const qsizetype Open = F.lastIndexOf(u'(');
    if (F.endsWith(u')') && Open >= 0 && F.left(Open).trimmed() == Wanted) return static_cast<int>(i) + 1;
  }
  return 0;
}

}  // namespace pg
