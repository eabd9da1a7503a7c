#pragma once
// The filter lists of the open and save dialogs, built from the registered readers and
// writers. A filter list is kept as "description|pattern|description|pattern" text and
// shown as Qt name filters in the same order, so that an entry keeps its number (from 1)
// in both forms.

#include <QStringList>

#include <string>
#include <vector>

#include "pgraphic/formats/file_format.h"

namespace pg {

// Readers or writers in the registry's (sorted) order, including those that are not
// shown in filter lists.
using TFormatList = std::vector<const TFileFormatReaderWriter*>;
TFormatList ReaderFormatList();
TFormatList WriterFormatList();

// How many formats of the list are shown in filter lists.
int ShownFormatCount(const TFormatList& Formats);

// Open dialogs: "Image files" with the patterns of every shown format (when there is
// one), then one entry per shown format ("BMP - Bitmap|*.bmp|"), then "All files".
std::string BuildOpenFilter(const TFormatList& Formats);
// Save dialogs: one entry per shown format, nothing else.
std::string BuildSaveFilter(const TFormatList& Formats);

// The lower-case extension behind entry Index (from 1) of the lists above; empty for
// entries that are not a single format and for numbers outside the list.
std::string OpenFilterExtension(const TFormatList& Formats, int Index);
std::string SaveFilterExtension(const TFormatList& Formats, int Index);

// The number of the first save entry for Extension (any case, no dot); 0 when no shown
// writer has it.
int SaveFilterIndex(const TFormatList& Formats, const std::string& Extension);

// A filter list as Qt name filters: "Image files (*.bmp *.dib)". Patterns separated by
// ";" in the list are separated by spaces in the name filter; "*.*" becomes "*", so that
// "All files" also lists names without a dot. Text after the last complete pair is
// ignored.
QStringList NameFiltersOf(const std::string& Filter);

// The number (from 1) of Filter among NameFilters; Filter may also be an entry as a
// dialog that hides the patterns shows and reports it (its description alone). 0 when
// it is none of them.
int NameFilterIndex(const QStringList& NameFilters, const QString& Filter);

}  // namespace pg
