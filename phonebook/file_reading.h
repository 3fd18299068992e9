// What the readers of the phone-book and call-history files share: whether
// a file is read, as which kind, and where its rows stand.
//
// A file that users bring may have been saved by a spreadsheet or an editor:
// its header line may carry a byte order mark, trailing commas or blanks, a
// column more, or be missing; its rows may be padded with empty columns or
// have lost their empty last ones. Every rule that decides whether a file is
// read, and at which line its rows stand, is here.
//
// The kind of a file. Its CSV header line (after the header record where
// the file has one) tells it, without a byte order mark, a CR and the
// commas, blanks and tabs that a spreadsheet leaves after it, in Shift_JIS
// or in UTF-8, and also when more columns follow the kind's own. Where that
// line is none of the known ones, the first FILE_KIND_ROWS_LOOKED_AT rows
// vote by their shape (KindOfRow); the kind with the most votes is the
// file's, none on a tie. The columns of a row are the text between commas;
// its empty columns at the end (empty, or blanks and tabs only) do not
// count, as a header line's do not. A row whose first column begins, after
// blanks, with a digit votes:
//   - call history, when its second column is a date (digits with a "/"
//     among them), or when text stands past its eighth column (more
//     columns than a speed-dial row has with one added: a call-history row
//     that has its date has its answered flag in the ninth);
//   - no kind, when its key is all it holds, or when its key has five or
//     more digits;
//   - speed dial, when its key has one, two or four digits;
//   - with a key of three digits: speed dial when its second column holds
//     more number characters than an extension number can (more than
//     four), or when text stands past its fifth column (a speed-dial row
//     numbered without its leading zero); else extension (an extension row
//     with a memo in a fifth column is still one).
// A reader refuses a file of another kind before it changes anything, so
// that a file that its own button refuses is read by no other.
//
// The encoding. A file that begins with the UTF-8 byte order mark is UTF-8.
// A CSV file whose header line is known is of the encoding of that line,
// whatever its rows' bytes happen to form; any other CSV file is UTF-8 when
// its bytes are well-formed UTF-8 (platform/sjis.h). A document (".dat3",
// ".dat4") that declares UTF-8 is UTF-8; one that declares another encoding
// (the tool writes "Shift_JIS") or none is UTF-8 only when its bytes are
// well-formed UTF-8 and no Shift_JIS at all. So no file that the tool writes
// is refused, whatever its names' bytes happen to form. A read limit that
// cuts a character cuts no sequence of either encoding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/ascii.h"

// The kinds of file; the first two are the data-file kinds
// (phonebook/data_files.h).
constexpr int FILE_KIND_UNKNOWN = 0;
constexpr int FILE_KIND_SPEED_DIAL = 1;
constexpr int FILE_KIND_EXTENSIONS = 2;
constexpr int FILE_KIND_CALL_HISTORY = 3;

// ---- Rows ----------------------------------------------------------------------------

// The columns of each kind's row.
constexpr size_t SPEED_DIAL_ROW_COLUMNS = 7;
constexpr size_t EXTENSION_ROW_COLUMNS = 4;
constexpr size_t CALL_HISTORY_ROW_COLUMNS = 16;

// A blank or a tab: what a spreadsheet or an editor may put around a value.
constexpr bool IsColumnBlank(char c) { return c == ' ' || c == '\t'; }

// A line without the empty columns at its end: the commas, blanks, tabs and
// CR after its last text, with which a spreadsheet pads its lines. A header
// line, a row's shape, its columns past the last of its kind and a header
// record's line are looked at without them.
constexpr std::string_view WithoutEmptyColumnsAtEnd(std::string_view line) {
    while (!line.empty() && (line.back() == ',' || line.back() == '\r' || IsColumnBlank(line.back())))
        line.remove_suffix(1);
    return line;
}

// The key of a row, from its first column: the digits at its start, after
// blanks.
constexpr uint16_t NO_ROW_KEY = 0xFFFF;
struct RowKey {
    uint16_t value = NO_ROW_KEY;  // of its first four digits; NO_ROW_KEY without a digit
    size_t digits = 0;            // the digits the column begins with
    bool whole = false;           // the column holds them alone (blanks around them), at most four
};

inline RowKey KeyOfColumn(std::string_view column) {
    RowKey key;
    size_t i = 0;
    while (i < column.size() && IsColumnBlank(column[i])) ++i;
    unsigned value = 0;
    const size_t first = i;
    for (; i < column.size() && IsDigit(column[i]); ++i)
        if (i - first < 4) value = value * 10 + unsigned(column[i] - '0');
    key.digits = i - first;
    if (key.digits == 0) return key;
    key.value = uint16_t(value);
    while (i < column.size() && IsColumnBlank(column[i])) ++i;
    key.whole = i == column.size() && key.digits <= 4;
    return key;
}

// True when a file's first line (or its first bytes) is its header record:
// the date and time of the file's writing begins it, twelve digits of which
// the first is "2". A line that begins with a row's key (at most four
// digits) and a comma is a row, also one whose key begins with "2".
inline bool BeginsHeaderRecord(std::string_view firstLine) {
    if (firstLine.empty() || firstLine[0] != '2') return false;
    const size_t comma = firstLine.find(',');
    return comma == std::string_view::npos || firstLine.find('\n') < comma ||
           !KeyOfColumn(firstLine.substr(0, comma)).whole;
}

// The kind that a row's shape gives (without its line end), as the head
// says; FILE_KIND_UNKNOWN for a line that is no row or tells none.
int KindOfRow(std::string_view line);

// ---- Files ---------------------------------------------------------------------------

// The kind of a file's header line, and whether the line is in UTF-8 (a
// byte order mark before it, or the header's UTF-8 form).
struct HeaderLineKind {
    int kind = FILE_KIND_UNKNOWN;
    bool utf8 = false;
};
HeaderLineKind KindOfHeaderLine(std::string_view line);

// The kind of file whose lines (without line ends, from the CSV header line
// on: after the header record where the file has one) these are: the kind of
// a known header line, else the kind that most rows have by their shape;
// FILE_KIND_UNKNOWN when neither tells (no rows, or a tie). Only the first
// FILE_KIND_ROWS_LOOKED_AT rows are looked at.
constexpr size_t FILE_KIND_ROWS_LOOKED_AT = 64;
int FileKindOfLines(const std::vector<std::string_view>& lines);

// The first lines of a text whose lines end in LF or CR LF (the LF, and a
// CR before it, not part of a line), at most `count`; a last line without a
// line end is one too.
std::vector<std::string_view> FirstLinesOf(std::string_view text, size_t count);

// The text of a file as it was read, for the refusals: its pieces in the
// file's order. Either each piece is one line (without its line end) that a
// reader cut when it reached `lineLimit` bytes, or the pieces follow each
// other in the file; `cut` when a read limit cut the text after its last
// piece.
struct FileText {
    std::vector<std::string_view> pieces;
    bool lines = false;
    size_t lineLimit = SIZE_MAX;
    bool cut = false;
};

// The refusals of a file before any of its rows is read.
constexpr int FILE_READ_OTHER_KIND = 32;       // another kind's file
constexpr int FILE_READ_NOT_SHIFT_JIS = 33;    // saved in UTF-8
constexpr int FILE_READ_CR_LINE_ENDS = 34;     // its lines end in CR alone
constexpr int FILE_READ_DOCUMENT_BROKEN = 35;  // a document without its rows whole

// True for a result that is one of the refusals: nothing of the file was
// read.
constexpr bool IsFileRefusal(int result) {
    return result >= FILE_READ_OTHER_KIND && result <= FILE_READ_DOCUMENT_BROKEN;
}

struct FileReadReport;

// The one order of the refusals, for a CSV file to be read as `kind`, from
// its first lines (as FileKindOfLines takes them) and its text: a file
// without an LF whose lines a CR alone ends (whose lines and so whose kind
// cannot be told) is refused with FILE_READ_CR_LINE_ENDS; a file of another
// known kind with FILE_READ_OTHER_KIND, the kind it holds going to the
// report; a file saved in UTF-8 (as the head says) with
// FILE_READ_NOT_SHIFT_JIS. 0 for a file to read.
int FileRefusal(int kind, const std::vector<std::string_view>& firstLines, const FileText& text,
                FileReadReport& report);

// ---- Documents -----------------------------------------------------------------------

// The element of a phone-book document (".dat3" for speed dial, ".dat4" for
// the extension phone book) that holds its rows, one per line.
const char* DocumentRowsTag(int kind);

// What a document's reader found before it converts the rows: the start
// line of its rows ("<systan>" or "<naisen>", empty when none was found),
// whether its USER line was found, and its bytes (`read` false when they
// could not be read; `cut` when the read limit cut them).
struct DocumentFound {
    std::string_view rowsStart;
    bool userLine = false;
    std::string_view bytes;
    bool read = false;
    bool cut = false;
};

// The refusals of a document to be read as `kind`: a document without the
// start line of rows or its USER line, or whose rows are not closed after
// their start (cut short), FILE_READ_DOCUMENT_BROKEN; the other kind's rows
// FILE_READ_OTHER_KIND (the report names the kind); a document saved in
// UTF-8 FILE_READ_NOT_SHIFT_JIS. 0 for a document to read.
int DocumentRefusal(int kind, const DocumentFound& found, FileReadReport& report);

// The line numbers of a document's rows less those of the data file that its
// rows were converted into: the document's first row after its rows' start
// line, and the data file's first row after its first line, counted as an
// editor counts lines (CR LF, LF and a CR alone end a line: a bare CR
// separates the rows of a speed-dial document). 0 when either has no row.
int DocumentLineOffset(int kind, std::string_view document, std::string_view converted);

// ---- The report ----------------------------------------------------------------------

// What a read did with the rows of a file. A row is read when it was stored
// as the file wrote it, read in part when it was stored but a column of it
// was not taken as written (the entry kept that column's previous value, or
// its text was not taken at all), and not read when its entry was left as
// it was. What the readers' rules make of a value as a matter of course (a
// usage or group rewritten, a name cleaned or cut, a trailing comma) is no
// loss; lines that are no rows (blank lines, the header lines, lines without
// a leading digit) are not counted.
struct FileReadReport {
    int stored = 0;                // rows stored, whole or in part
    int notStored = 0;             // rows not read
    int firstLine = 0;             // the file's line number (from 1) of the first of them
    int inPart = 0;                // rows read in part
    int firstInPartLine = 0;       // the line of the first of them
    int firstInPartColumn = 0;     // and the column (from 1) that was not taken
    int kind = FILE_KIND_UNKNOWN;  // the kind of file found, when it was another one

    void NoteNotStored(int line) {
        if (notStored++ == 0) firstLine = line;
    }
    void NoteInPart(int line, int column) {
        if (inPart++ == 0) {
            firstInPartLine = line;
            firstInPartColumn = column;
        }
    }
};
