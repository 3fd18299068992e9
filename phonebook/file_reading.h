// What the readers of the phone-book and call-history files share: the kind
// of file that a file's lines hold, told as a person would tell it, and the
// report of the rows that a read could not store as the file wrote them.
//
// A file that users bring may have been saved by a spreadsheet or an editor:
// its header line may carry a byte order mark, trailing commas or blanks, or
// be missing. Its kind is told first by its CSV header line; where that line
// is none of the known ones, by the shape of its rows: a speed-dial row
// begins with a four-digit number, an extension row with a three-digit
// position and has at most four columns that hold text, a call-history row
// begins with an item number and has sixteen columns. A reader refuses a
// file of another kind before it changes anything.
#pragma once

#include <string_view>
#include <vector>

class Utf8Finder;
struct FileReadReport;

// The kinds of file; the first two are the data-file kinds
// (phonebook/data_files.h).
constexpr int FILE_KIND_UNKNOWN = 0;
constexpr int FILE_KIND_SPEED_DIAL = 1;
constexpr int FILE_KIND_EXTENSIONS = 2;
constexpr int FILE_KIND_CALL_HISTORY = 3;

// The kind of file whose lines (without line ends, from the CSV header line
// on: after the header record where the file has one) these are: the kind of
// a known header line, else the kind that most rows have by their shape;
// FILE_KIND_UNKNOWN when neither tells (no rows, or as many of one kind as
// of another). Only the first FILE_KIND_ROWS_LOOKED_AT rows are looked at.
constexpr size_t FILE_KIND_ROWS_LOOKED_AT = 64;
int FileKindOfLines(const std::vector<std::string_view>& lines);

// The refusals of a file before any of its rows is read: a file of another
// kind than the one to read, or one saved in UTF-8 (platform/sjis.h).
constexpr int FILE_READ_OTHER_KIND = 32;
constexpr int FILE_READ_NOT_SHIFT_JIS = 33;

// The one order of the refusals, for a file to be read as `kind`: from its
// first lines (as FileKindOfLines takes them) a file of another known kind
// is refused with FILE_READ_OTHER_KIND, the kind it holds going to the
// report; then a file whose bytes `encoding` found to be UTF-8 with
// FILE_READ_NOT_SHIFT_JIS. 0 for a file to read.
int FileRefusal(int kind, const std::vector<std::string_view>& firstLines, const Utf8Finder& encoding,
                FileReadReport& report);

// The first lines of a text whose lines end in LF or CR LF (the LF, and a
// CR before it, not part of a line), at most `count`; a last line without a
// line end is one too.
std::vector<std::string_view> FirstLinesOf(std::string_view text, size_t count);

// The rows of a read that were not stored as the file wrote them: rows that
// were skipped, stored only in part, or emptied, whatever the reason. What
// the readers' rules make of a value as a matter of course (a usage or group
// rewritten, a name cleaned or cut, a trailing comma) is not counted, nor
// are lines that are no rows (blank lines, the header lines, lines without a
// leading digit).
struct FileReadReport {
    int stored = 0;                // rows stored
    int notStored = 0;             // rows not stored as written
    int firstLine = 0;             // the file's line number (from 1) of the first of them
    int kind = FILE_KIND_UNKNOWN;  // the kind of file found, when it was another one

    void NoteNotStored(int line) {
        if (notStored++ == 0) firstLine = line;
    }
};
