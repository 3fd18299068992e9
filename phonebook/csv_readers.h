// The CSV readers of the speed-dial and extension data files.
//
// The file's text after its header record lies at the start of g_dataRecords
// as one byte stream of `length` bytes; no byte after it counts. The readers
// walk it line by line (there is no quoting), clean and check each row's
// columns and store it in g_phoneBook. An entry without a row in the file
// keeps its value. Both skip the first line, the CSV header, whatever it
// holds; the caller has made sure that the file is of the reader's kind
// (phonebook/file_reading.h).
//
// Lines: an LF ends a line, with the CR before it when there is one (the
// tool's writers end every line with CR LF; editors may leave a lone LF). A
// CR followed by anything else is data. The stream's last line is read
// though no line end follows it, unless it holds a CR: a file whose lines
// end in CR alone is one such line, and is not read.
//
// Each reader counts, in the report, the rows that it could not store as
// the file wrote them, with the file's line number of the first
// (`firstLine` is the file's line number of the stream's first line): a
// dropped line; a row whose key column holds more than up to four digits; a
// row of fewer columns than its kind has, whose last column holds text, and
// a speed-dial row that holds text after its seventh column; a telephone
// number that the entry cannot hold; a row that gives text to an entry that
// does not exist (past the last speed-dial entry, a position without a
// slot) or that comes after the reader's limit; a speed-dial reading cut at
// a byte that ends a reading, an extension number of which characters are
// dropped or cut; a row whose number, reading or usage the store did not
// take and replaced with the entry's previous value. A row that the
// readers' rules rewrite as a matter of course is not counted: the usage
// and the group made into their forms, the name cleaned or cut, a trailing
// comma, an over-long reading cut to its 20 bytes, an extension name cut to
// the directory's 10 bytes.
//
// Choices of these readers where the rules leave them open:
// - A telephone number of more than 24 characters refuses its row (it is not
//   cut into another number that could still be dialled).
// - A usage of more than 3 characters becomes "1" in a row with a telephone
//   number (as every usage that is not of 1 or 3 characters does); in a row
//   without one its first 3 characters go to the store. A group of more
//   than 2 characters is read as a number like any other group.
// - A speed-dial name of more than 20 bytes in the file as received from the
//   main unit is cut at the end of its last whole character within 20 bytes.
// - An extension number of more than 4 characters keeps its first 4 number
//   characters; an extension reading of more than 20 bytes followed by a
//   comma keeps its first 20.
// - A usage of three characters of which one is not a digit (such as "0:1")
//   has the value its characters give, but names no extension: a usage
//   names an extension, and is counted under it, only when the three
//   characters that are stored are its digits (phonebook/speed_dial.h).
#pragma once

#include <cstdint>

struct FileReadReport;

// The longest line: a line of this many bytes without its line end is
// dropped.
constexpr unsigned CSV_LINE_LIMIT = 5000;

// Reads speed-dial rows through StoreSpeedDialEntry. A file whose first row
// does not begin with "0," or "000" is not read. Answers 0.
int ParseSpeedDialCsv(unsigned length, FileReadReport& report, int firstLine = 1);

// Reads at most 278 lines of extension rows through
// StoreExtensionDirectoryEntry. Answers 0.
int ParseExtensionCsv(unsigned length, FileReadReport& report, int firstLine = 1);
