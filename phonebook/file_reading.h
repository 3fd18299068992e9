// What the readers of the phone-book and call-history files share: whether
// a file is read, as which kind, and where its rows stand.
//
// A file that users bring may have been saved by a spreadsheet or an editor:
// its header line may carry a byte order mark, trailing commas or blanks, a
// column more, its columns in another order, or be missing; its rows may be
// padded with empty columns or have lost their empty last ones, their cells
// may be quoted (or hold a quote typed by hand), its lines may end in
// CR CR LF, and it may use another separator or character set. The rules
// that decide whether a file is read at all, and as which kind, are here;
// how each reader takes the rows of a file that is read is told at its own
// head (phonebook/csv_readers.h, phonebook/call_history_csv.h).
//
// What the rules look at. Each file form has one function that finds, in
// the bytes as they were read, what the refusals are judged on: the header
// record of a data file (FindInDataFile, here) or of a call-history file
// (FoundInHistoryLines, phonebook/call_history_csv.h), the lines from the
// CSV header line on, and a document's USER line and the start line of its
// rows (FindInDocument, here). The readers, the file dialog and the tests
// all take them from there.
//
// Lines. An LF ends a line, with every CR before it (a CR LF file written
// again through a text-mode layer ends its lines in CR CR LF).
//
// Columns. The columns of a line are the texts between its commas. A column
// that begins with a double quote is quoted, as spreadsheets write CSV: its
// content is the text up to the next quote that is not doubled, each doubled
// quote inside standing for one (UnquoteColumns). A quoted column that the
// line's end leaves open goes on over the next lines only when a later line
// closes it, with a quote that a comma or the line's end follows; a quote
// that no later line closes so (one typed at a cell's start by hand) opens
// no column over lines, and its row alone is not read. The empty columns at
// a line's end (empty, or blanks and tabs only) count for none.
//
// What proves a file's kind: a file changes a book only when its lines
// prove that they are the rows of the button's kind as the tool writes
// them; whatever proves nothing changes nothing. Lines that are no rows (an
// empty or cleared line, a title) and header records' lines
// (IsHeaderRecordLine) prove nothing, wherever they stand. The header line
// is the first line above the rows that names a kind's columns, below
// whatever lines stand above it; a kind's header line below the rows (where
// `sort` puts it) names its kind too. Of the rows (SortLines), those that
// give values (a key alone, or a row with nothing in the three columns
// after its key, gives none) vote, all of them: a line whose first column
// is empty while others hold values is a row whose key moved away, of no
// kind. The refusals of a CSV file, in this order, each before anything
// changes (CsvFileRefusal):
//   1. A file saved in UTF-16 (a spreadsheet's "Unicode text"): it begins
//      with a UTF-16 byte order mark, or its first lines hold a NUL byte.
//      A document's rows start line ("<systan>", "<naisen>") among its
//      first lines then names its kind, before its lines are judged.
//   2. A file whose lines end in CR alone: more rows begin after a CR alone
//      than an LF ends lines (a CR-only file, with a row or two that an LF
//      ends appended to it).
//   3. A file whose values are not separated by commas: of the first lines
//      that are rows and hold more than their key, more hold no comma than
//      hold one; the report names the separator that most of them hold
//      after their keys where it is a tab, a semicolon, a vertical bar or
//      blanks (columns aligned with blanks), and none otherwise.
//   4. A file of another kind, by a header line (unquoted, without a byte
//      order mark, the blanks, CRs and empty columns after it, in Shift_JIS
//      or UTF-8, also when more columns follow the kind's own) above the
//      rows or below them, or by a document's rows start line.
//   5. A file with a line that is no row and holds two or more of a kind's
//      column names out of the tool's order, wherever it stands, by every
//      button: a column deleted, moved, swapped or put before the kind's
//      own (an index column, or a column inserted in a spreadsheet, which
//      shifts the header record's line too). The report names the kind and
//      the first of its columns that is not where the tool writes it.
//   6. A file saved in UTF-8 (below), before the rows' shape is judged on
//      its bytes; a Shift_JIS file whose header line alone is in UTF-8 is
//      told so (`headerLineOnly`).
//   7. A file whose rows do not prove the kind: of those that vote, more
//      cannot be rows of that kind (the rows, below) than can, with the kind's
//      header line above them or without (`headerLineAbove`: their columns
//      were moved below the header line); without it, also rows that are
//      all plain extension rows read as a phone book (the rows, below),
//      and rows with the commas of a row of which none gives values. The
//      report names the kind that the most of them can be rows of (of two
//      kinds as many, the narrower), none when they can be no kind's, and
//      whether a line that is no row stands above the rows without the
//      kind's header line (a header line of another shape).
//   A file saved in EUC-JP, ISO-2022-JP or UTF-8 of a Latin-1 reading, of
//   which no line is a header line that the rules know, is refused as
//   another encoding (below) before refusal 3, as the other rules would
//   misjudge its lines.
// A file that passes them all is read.
//
// The rows. A line whose first column (unquoted) begins, after blanks, with
// a digit is a row; its key is that column's digits. What a row of each
// kind can be, with its columns unquoted and its empty columns at the end
// dropped:
//   - a phone-book (speed-dial) row: a key of one to four digits alone in
//     its column, a telephone number (empty, or at most 24 characters of a
//     number's code), a reading without double-byte characters, and, where
//     they are filled (a spreadsheet or a hand-made list leaves them
//     empty), a usage of one to three digits, a group of one or two digits
//     and an outside-line group of one digit in columns 5-7;
//     columns after the seventh are added ones (a memo) and rule nothing
//     out;
//   - an extension row: a three-digit position alone in its column, at
//     most four number characters and nothing else in its second column,
//     and a reading without double-byte characters; columns after the
//     fourth are added ones;
//   - a call-history row: its kinds, answered flag and group numbers where
//     filled, and a date in its second column (digits with a "/" among
//     them; below the history's header line any text but a time), or an
//     empty date with the columns of a history row (sixteen, of which the
//     caller kind and the answered flag, which only a dated row has, are
//     empty).
// A plain extension row holds only what the extension book's rows hold: a
// three-digit position alone in its column, at most four number characters
// and nothing filled past the fourth column. A line with text after an
// empty first column is a row of no kind (IsRowWithoutKey).
// A row may be a row of more than one kind: the file is then read as the
// kind that its button asks for, but for the header-less extension list of
// refusal 6.
//
// The encoding. A file is read only in Shift_JIS; one saved in another
// encoding is refused, the encoding named (OtherEncoding). A file that
// begins with the UTF-8 byte order mark is UTF-8. A CSV file whose header
// line is known is of the encoding of that line (Shift_JIS or UTF-8),
// whatever its rows' bytes happen to form. Any other CSV file is, by its
// bytes: UTF-8 when they are well-formed UTF-8 (platform/sjis.h);
// ISO-2022-JP when they hold an escape sequence to a set of two-byte
// characters and no byte from 0x80 up; EUC-JP when every byte from 0x80 up
// is in a character of EUC-JP and one of its two-byte characters holds a
// byte from 0xE0 up, which Shift_JIS's half-width katakana, pairing up into
// such characters, do not give, or they are no Shift_JIS at all;
// UTF-8 of a Latin-1 reading when they are well-formed UTF-8 of the
// characters U+0080-U+00FF alone, which stand for bytes that form Shift_JIS
// with a double-byte character whose lead is 0x81-0x9F. A document (".dat3",
// ".dat4") that declares UTF-8 (its declaration read as XML writes it,
// blanks, tabs and line ends around the "=") is UTF-8; one that declares
// another encoding (the tool writes "Shift_JIS") or none is UTF-8 only when
// its bytes are well-formed UTF-8 and no Shift_JIS at all, ISO-2022-JP by
// its escapes as above, and EUC-JP or UTF-8 of a Latin-1 reading only when
// its bytes are no Shift_JIS at all or a reading of its rows holds a byte
// from 0x80 up that is no half-width katakana (no reading of the tool's
// does). So no file that the tool writes is refused, whatever its names'
// bytes happen to form. A file's end, or a read limit, cuts no sequence of
// any encoding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ascii.h"
#include "platform/sjis.h"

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

// A column without the blanks, tabs and CRs around its text: what an editor
// or a padding to a width leaves beside a value that the tool writes without
// them, and the CR that a line tool leaves in the last column of a CR LF
// line when it adds a column after it ("sed 's/$/,/'", "paste -d,").
constexpr std::string_view WithoutBlanksAround(std::string_view column) {
    while (!column.empty() && (IsColumnBlank(column.front()) || column.front() == '\r')) column.remove_prefix(1);
    while (!column.empty() && (IsColumnBlank(column.back()) || column.back() == '\r')) column.remove_suffix(1);
    return column;
}

// A line without the CRs at its end, which belong to its line end (CR LF,
// or CR CR LF as a text-mode layer writes a CR LF file again).
constexpr std::string_view WithoutCrsAtEnd(std::string_view line) {
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

// A line without the empty columns at its end: the commas, blanks, tabs and
// CRs after its last text, with which a spreadsheet pads its lines. A header
// line, a row's shape, its columns past the last of its kind and a header
// record's line are looked at without them.
constexpr std::string_view WithoutEmptyColumnsAtEnd(std::string_view line) {
    while (!line.empty() && (line.back() == ',' || line.back() == '\r' || IsColumnBlank(line.back())))
        line.remove_suffix(1);
    return line;
}

// The column (from 1) of the first text after a line's `count`-th column,
// 0 when none stands there: a column added after a row's last one.
size_t FirstColumnWithTextPast(std::string_view line, size_t count);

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

// The key of a line: its first column's.
inline RowKey KeyOfLine(std::string_view line) { return KeyOfColumn(line.substr(0, line.find(','))); }

// True when a line, whatever follows, begins a row: its first column, quoted
// or not, begins after blanks with a digit.
constexpr bool BeginsWithRowKey(std::string_view line) {
    if (line.starts_with('"')) line.remove_prefix(1);
    while (!line.empty() && IsColumnBlank(line.front())) line.remove_prefix(1);
    return !line.empty() && IsDigit(line.front());
}

// ---- The header record ---------------------------------------------------------------

// The header record of a data file or a call-history file as the tool
// writes it: 190 characters and CR LF, "," at these columns (from 0).
constexpr size_t USER_HEADER_RECORD_SIZE = 192;
constexpr size_t USER_HEADER_RECORD_COMMAS[] = {12, 37, 62, 87, 112, 185};

// True when a line (without its line end) is laid out as the tool writes a
// header record: its fields are then where the tool put them, whatever they
// hold (a quote, a comma), and no quote in it is a spreadsheet's.
bool IsHeaderRecordAsWritten(std::string_view line);

// True when a file's first line (or its first bytes) is its header record:
// the date and time of the file's writing begins it, twelve digits of which
// the first is "2", quoted or not, after a byte order mark. A line that
// begins with a row's key (at most four digits) and a comma is a row, also
// one whose key begins with "2".
inline bool BeginsHeaderRecord(std::string_view firstLine) {
    if (firstLine.starts_with(UTF8_BYTE_ORDER_MARK)) firstLine.remove_prefix(UTF8_BYTE_ORDER_MARK.size());
    if (firstLine.starts_with('"')) firstLine.remove_prefix(1);
    if (firstLine.empty() || firstLine[0] != '2') return false;
    const size_t comma = firstLine.find(',');
    if (comma == std::string_view::npos || firstLine.find('\n') < comma) return true;
    std::string_view key = firstLine.substr(0, comma);
    if (key.ends_with('"')) key.remove_suffix(1);
    return !KeyOfColumn(key).whole;
}

// True when a line, wherever it stands, is a header record's: its first
// column (quoted or not, after a byte order mark, blanks around it) is the
// twelve digits of the date and time of the file's writing, of which the
// first is "2". No row's key has more than four digits.
bool IsHeaderRecordLine(std::string_view line);

// True when a line (its quoted columns unquoted) holds text after an empty
// first column: a row whose key moved out of its place (a column inserted
// before it, its column swapped or moved, its key cleared). It is a row of
// no kind, which the readers tell as a row not read. Blanks, tabs and CRs
// are no text; a header record's line is none.
bool IsRowWithoutKey(std::string_view line);

// What UnquoteColumns found of a line's quoted columns.
struct QuotedColumns {
    bool quoted = false;      // a column of the line was quoted
    bool holdsComma = false;  // a quoted column held a comma
    bool open = false;        // a quoted column was not closed before the line's end
    // For a line that goes on with a column that the line before left open:
    // the quote that ends that column is followed by another character than
    // a comma, so it closes no column that spans lines (the quote that left
    // it open was a stray one).
    bool strayClose = false;
};

// The line with each quoted column in place of its content (the columns
// between the same commas), into `out`; `out` is the line itself where no
// column is quoted. `continued`: the line goes on with a quoted column that
// the line before left open (its text up to the closing quote belongs to
// that column, and `out` then holds what follows it). A line that
// holds no double quote costs one search.
QuotedColumns UnquoteColumns(std::string_view line, std::string& out, bool continued = false);

// The columns of a line, into `columns`: the texts between its commas, a
// quoted column's content in place of it, the commas in it kept; and, where
// asked, which of them were quoted.
QuotedColumns SplitColumns(std::string_view line, std::vector<std::string>& columns,
                           std::vector<bool>* quoted = nullptr);

// A header record's line as its fields are taken: as it stands when it is
// laid out as the tool writes it (IsHeaderRecordAsWritten) or a quoted
// column of it is not closed; else its columns unquoted where a spreadsheet
// quoted them, the commas in them kept.
std::string HeaderRecordFields(std::string_view line);

// ---- Files ---------------------------------------------------------------------------

// The header line of a kind as the tool writes it (the call history's as
// its export writes it), without its line end, and its column names.
std::string_view KindHeaderLine(int kind);
std::string_view KindColumnName(int kind, size_t column);  // column from 1

// The kind of a file's header line, and whether the line is in UTF-8 (a
// byte order mark before it, or the header's UTF-8 form). A line that holds
// two or more of a kind's column names and is not its header line is that
// kind's header line with its columns moved: `moved` names the kind and
// `column` the first of the kind's columns that is not where the tool
// writes it (`missing` when the line lacks it).
struct HeaderLineKind {
    int kind = FILE_KIND_UNKNOWN;
    bool utf8 = false;
    int moved = FILE_KIND_UNKNOWN;
    size_t column = 0;
    bool missing = false;
};
HeaderLineKind KindOfHeaderLine(std::string_view line);

// The first lines of a file, without line ends, by which the refusals judge
// its separator, the header line that tells its encoding and a document's
// rows start line: the CSV header line (or the first row) and the 64 lines
// after it. The file's kind its rows prove on all its lines.
constexpr size_t FILE_LINES_LOOKED_AT = 65;

// The first lines of a text whose lines end in LF (the LF, and the CRs
// before it, not part of a line), at most `count`; a last line without a
// line end is one too, without the CRs at its end, as the readers read it.
std::vector<std::string_view> FirstLinesOf(std::string_view text, size_t count);

// The text of a file as it was read, for the refusals: its pieces in the
// file's order. Either each piece is one line (without its line end) that a
// reader cut when it reached `lineLimit` bytes, or the pieces follow each
// other in the file. The text's end, whether the file's or a read limit's,
// cuts no character.
struct FileText {
    std::vector<std::string_view> pieces;
    bool lines = false;
    size_t lineLimit = SIZE_MAX;
};

// What the refusals of a CSV file look at: its text and its lines from the
// CSV header line on (after the header record), at most
// FILE_LINES_LOOKED_AT of them. Views into the bytes the file was read into.
struct CsvFileFound {
    FileText text;
    std::vector<std::string_view> firstLines;
    // Every line from the same place on, the first ones among them.
    std::vector<std::string_view> lines;
};

// A data file's bytes as its import read them (the file's first bytes: its
// header record and the CSV stream of at most `streamLimit` bytes, and what
// was read past them), split: whether it begins with a header record, that
// record's line as its fields are taken, where the stream after it begins
// and ends, the file's line number of the stream's first line and what the
// refusals look at (up to the stream's end). The header record is the file's first line
// when that line ends within its 192 bytes, or past them only by empty
// columns, or when its columns unquoted do (a spreadsheet's quotes); else it
// is the file's first 192 bytes (a converted document's USER line, which the
// CSV header line follows on the same line).
struct DataFileFound {
    bool hasHeader = false;
    // The header record stands on a line of its own below the first line;
    // `headerLine` is then its line.
    bool fieldsBelow = false;
    std::string headerLine;
    size_t streamStart = 0;
    size_t streamEnd = 0;
    int firstLine = 1;
    CsvFileFound csv;
};
DataFileFound FindInDataFile(std::string_view bytes, size_t streamLimit = SIZE_MAX);

// The refusals of a file before any of its rows is read.
constexpr int FILE_READ_OTHER_KIND = 32;           // another kind's file
constexpr int FILE_READ_NOT_SHIFT_JIS = 33;        // saved in UTF-8
constexpr int FILE_READ_CR_LINE_ENDS = 34;         // its lines end in CR alone
constexpr int FILE_READ_DOCUMENT_BROKEN = 35;      // a document without its rows whole
constexpr int FILE_READ_UTF16 = 36;                // saved in UTF-16
constexpr int FILE_READ_OTHER_SEPARATOR = 37;      // values not separated by commas
constexpr int FILE_READ_ROWS_OF_OTHER_SHAPE = 38;  // rows that cannot be the kind's, no header line
constexpr int FILE_READ_COLUMNS_MOVED = 39;        // a kind's columns out of the tool's order

// The encoding that a file refused as FILE_READ_NOT_SHIFT_JIS was found
// saved in: UTF-8, EUC-JP, ISO-2022-JP ("JIS"), or UTF-8 made of Shift_JIS
// text that an editor read as Latin-1 (ISO-8859-1) or as Windows-1252.
enum class OtherEncoding : uint8_t { Utf8, EucJp, Iso2022Jp, Utf8OfLatin1, Utf8OfWindows1252 };

// True for a result that is one of the refusals: nothing of the file was
// read.
constexpr bool IsFileRefusal(int result) { return result >= FILE_READ_OTHER_KIND && result <= FILE_READ_COLUMNS_MOVED; }

struct FileReadReport;

// The refusals of a CSV file to be read as `kind`, in the order the head
// gives; the report receives the kind that the file holds or that its rows
// look like, the kind it was read as, the separator found and the column
// out of place. 0 for a file to read.
int CsvFileRefusal(int kind, const CsvFileFound& found, FileReadReport& report);

// ---- Documents -----------------------------------------------------------------------

// The element of a phone-book document (".dat3" for speed dial, ".dat4" for
// the extension phone book) that holds its rows, one per line.
const char* DocumentRowsTag(int kind);

// What the refusals of a document look at, found in its bytes as they were
// read (`read` false when they could not be) by its lines as text mode reads them (CR LF as LF, a Ctrl-Z ends the
// text): the start line of its rows ("<systan>" or "<naisen>", empty when
// none was found), whether its USER line was found, and the line after it
// (at most 192 bytes: the user header fields), before the rows' start line.
struct DocumentFound {
    std::string_view rowsStart;
    bool userLine = false;
    std::string_view user;
    std::string_view bytes;
    bool read = false;
};
DocumentFound FindInDocument(std::string_view bytes, bool read);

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
// usage or group rewritten, a name cleaned or cut, a trailing comma, a
// quoted cell's quotes) is no loss; lines that are no rows (blank lines,
// the header lines, lines without a leading digit) are not counted.
struct FileReadReport {
    int stored = 0;             // rows stored, whole or in part
    int notStored = 0;          // rows not read
    int firstLine = 0;          // the file's line number (from 1) of the first of them
    int inPart = 0;             // rows read in part
    int firstInPartLine = 0;    // the line of the first of them
    int firstInPartColumn = 0;  // and the column (from 1) that was not taken
    // Rows of a speed-dial file whose keys were written without their
    // leading zeros, or its groups with one digit, and whose telephone
    // number begins with a digit other than 0: a spreadsheet may have saved
    // the number columns as numbers.
    int zerosLost = 0;
    int firstZerosLostLine = 0;
    // Rows of a call-history file whose dates, times or group were not in
    // the form the tool writes them: a spreadsheet may have rewritten them.
    int rewritten = 0;
    int firstRewrittenLine = 0;
    int firstRewrittenColumn = 0;
    int kind = FILE_KIND_UNKNOWN;    // the kind of file found, or that its rows look like, when refused
    int readAs = FILE_KIND_UNKNOWN;  // the kind it was read as
    char separator = 0;              // the separator found in place of commas, 0 for another one
    // Of a header line with a kind's columns out of order: the first of
    // the kind's columns (from 1) not where the tool writes it, and whether
    // the line lacks it.
    size_t movedColumn = 0;
    bool columnMissing = false;
    // Of rows refused for their shape: a line that is no row stands where
    // the header line stands (a header line of another shape).
    bool otherHeaderLine = false;
    // Of a file refused for its rows: the kind's header line stands above
    // them (their columns, not the header line, are out of the tool's
    // order).
    bool headerLineAbove = false;
    // Of a file refused as UTF-8: only its header line is (typed in UTF-8
    // into a Shift_JIS file).
    bool headerLineOnly = false;
    // Of a file refused as FILE_READ_NOT_SHIFT_JIS: the encoding found.
    OtherEncoding encoding = OtherEncoding::Utf8;
    // Of the rows not read, those with a quoted cell that holds a comma (a
    // name typed with one, which no entry keeps) and those with a quoted
    // cell left open at the line's end (a quote typed by hand that no later
    // line closes, or a cell over lines), with the line of the first of
    // each.
    int commaInCell = 0;
    int firstCommaInCellLine = 0;
    int openQuote = 0;
    int firstOpenQuoteLine = 0;

    void NoteNotStored(int line, int rows = 1) {
        if (rows <= 0) return;
        if (notStored == 0 || line < firstLine) firstLine = line;
        notStored += rows;
    }
    void NoteInPart(int line, int column) {
        if (inPart++ == 0) {
            firstInPartLine = line;
            firstInPartColumn = column;
        }
    }
    // A row not read for a quoted cell: one left open, or one that holds a
    // comma.
    void NoteQuotedCellNotRead(int line, bool open) {
        NoteNotStored(line);
        int& count = open ? openQuote : commaInCell;
        int& first = open ? firstOpenQuoteLine : firstCommaInCellLine;
        if (count++ == 0 || line < first) first = line;
    }
    void NoteRewritten(int line, int column) {
        if (rewritten++ == 0) {
            firstRewrittenLine = line;
            firstRewrittenColumn = column;
        }
    }
};
