// The CSV readers of the speed-dial and extension data files.
//
// The file's text after its header record lies at the start of g_dataRecords
// as one byte stream of `length` bytes; no byte after it counts. The readers
// walk it line by line (only CR LF ends a line; there is no quoting), clean
// and check each row's columns and store it in g_phoneBook. An entry without a
// row in the file keeps its value. Both skip the first line, the CSV header,
// unless it is the header line of the other kind of data file: such a file
// is not read at all, so that a speed-dial list read as the extension phone
// book (or the other way round) cannot overwrite entries with its rows.
#pragma once

#include <cstdint>

// The longest line: a line of this many bytes without its CR LF is dropped.
constexpr unsigned CSV_LINE_LIMIT = 5000;

// Reads speed-dial rows through StoreSpeedDialEntry. A file whose first row
// does not begin with "0," or "000" is not read. Answers 0, or
// DATA_FILE_OTHER_KIND when the first line is the extension phone book's
// header line; `stored`, when given, receives the number of rows that the
// store took.
int ParseSpeedDialCsv(unsigned length, int* stored = nullptr);

// Reads at most 278 lines of extension rows through
// StoreExtensionDirectoryEntry. Answers 0, or DATA_FILE_OTHER_KIND when the
// first line is the speed-dial list's header line; `stored` as above.
int ParseExtensionCsv(unsigned length, int* stored = nullptr);
