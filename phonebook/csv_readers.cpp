#include "phonebook/csv_readers.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string_view>

#include "engine/code_tables.h"
#include "engine/system_image.h"
#include "phonebook/data_files.h"
#include "phonebook/extension_directory.h"
#include "phonebook/file_reading.h"
#include "phonebook/record_text.h"
#include "phonebook/speed_dial.h"
#include "phonebook/texts.h"
#include "platform/ascii.h"
#include "platform/byte_marks.h"
#include "platform/sjis.h"

namespace {

constexpr int EXTENSION_FIRST_LINE = 101;
constexpr int EXTENSION_LAST_LINE = 378;

// The columns of a row, split at every comma, as views into its line: the
// first KEPT columns, the number of commas and the last column. The readers
// look at no column after the first one past a speed-dial row's. CsvStream
// fills them while it looks for the line's end; a line whose quoted columns
// were unquoted is split again (Split).
class Columns {
public:
    static constexpr size_t KEPT = SPEED_DIAL_ROW_COLUMNS + 1;

    size_t Commas() const { return m_commas; }
    // Column i (0-based, i < KEPT): the line's end closes its last column as
    // a comma does, and a column the line does not have is empty.
    std::string_view operator[](size_t i) const {
        if (i > m_commas) return {};
        const size_t start = StartOf(i);
        const size_t end = i < m_commas ? m_commaAt[i] : m_line.size();
        return std::string_view(m_line.data() + start, end - start);
    }
    // Where column i (i < KEPT, a column the line has) starts in the line.
    size_t StartOf(size_t i) const { return i == 0 ? 0 : m_commaAt[i - 1] + 1; }
    std::string_view Line() const { return m_line; }

    // The columns of another line, byte by byte.
    void Split(std::string_view line) {
        m_line = line;
        m_commas = 0;
        for (size_t i = 0; i < line.size(); ++i)
            if (line[i] == ',') Take(1, i);
    }

private:
    friend class CsvStream;

    void Clear() { m_commas = 0; }
    // The commas of the line's first FIRST_BYTES bytes, one bit per byte,
    // lowest first, before any other: the place of each is kept, as the
    // places have room for all of them.
    static constexpr size_t FIRST_BYTES = 64;
    void TakeFirst(uint64_t found) {
        uint32_t* at = m_commaAt;
        for (; found != 0; found &= found - 1) *at++ = uint32_t(std::countr_zero(found));
        m_commas = size_t(at - m_commaAt);
    }
    // The commas of a mask with one bit per byte from `base` on, lowest
    // first. Only the places of the first KEPT commas are kept (the later
    // ones all go to a spare place); the views are made from them when
    // asked for.
    void Take(uint32_t found, size_t base) {
        for (; found != 0; found &= found - 1) {
            const size_t at = base + size_t(std::countr_zero(found));
            m_commaAt[std::min(m_commas, KEPT)] = uint32_t(at);
            ++m_commas;
        }
    }

    std::string_view m_line;
    uint32_t m_commaAt[FIRST_BYTES + 1];
    size_t m_commas = 0;
};

// The text stream at the start of g_dataRecords.
class CsvStream {
public:
    explicit CsvStream(unsigned length)
        : m_bytes(g_dataRecords), m_length(length < sizeof g_dataRecords ? length : unsigned(sizeof g_dataRecords)) {}

    bool AtEnd() const { return m_pos >= m_length; }

    // The reading place, to go back to after reading ahead.
    unsigned Place() const { return m_pos; }
    void GoBackTo(unsigned place) { m_pos = place; }

    // A row's line ended by its line end, the bytes dropped from a line that
    // had none within CSV_LINE_LIMIT bytes, or the stream's last line, which
    // has no line end.
    enum class Line { Row, Dropped, Unended };

    // Takes the bytes up to the next line end, as a view into the stream,
    // and finds the commas of a row's line. A line ends at an LF, with the
    // CRs before it; a CR followed by anything else is data. A line that
    // reaches CSV_LINE_LIMIT bytes without its line end is dropped whole, and
    // reading goes on after its line end; `line` is then its first
    // CSV_LINE_LIMIT bytes, columns not found. Only called before the
    // stream's end.
    //
    // Where BLOCK_SEARCH, the bytes are looked at a block at a time
    // (platform/byte_marks.h), the first 64 in one step: the line's end and
    // its commas in one pass, with no branch per byte. The table is read past the stream's length (never
    // past its own end), but nothing found there is taken.
    [[gnu::always_inline]] Line ReadLine(std::string_view& line, Columns& columns) {
        columns.Clear();
        const char* const start = reinterpret_cast<const char*>(m_bytes + m_pos);
        const size_t left = m_length - m_pos;
        // The LF of a line of at most CSV_LINE_LIMIT - 1 bytes and its CR.
        const size_t span = std::min<size_t>(CSV_LINE_LIMIT + 1, left);
        size_t i = 0;
        if constexpr (BLOCK_SEARCH) {
            const size_t readable = sizeof g_dataRecords - m_pos;
            if (readable >= Columns::FIRST_BYTES) {
                const Marks head = LookAt<Columns::FIRST_BYTES>(start, 0, span);
                columns.TakeFirst(head.commas);
                if (head.lineEnd < span) return Ended(start, head.lineEnd, line, columns);
                i = Columns::FIRST_BYTES;
            }
            const size_t blocks = readable < BYTE_BLOCK_SIZE ? 0 : std::min(span, readable - (BYTE_BLOCK_SIZE - 1));
            for (; i < blocks; i += BYTE_BLOCK_SIZE) {
                const Marks block = LookAt<BYTE_BLOCK_SIZE>(start, i, span);
                columns.Take(uint32_t(block.commas), i);
                if (block.lineEnd < span) return Ended(start, block.lineEnd, line, columns);
            }
        }
        // The plain way, byte by byte: the rest of the line, or all of it
        // where blocks are not looked at.
        for (; i < span; ++i) {
            if (start[i] == '\n') return Ended(start, i, line, columns);
            if (start[i] == ',') columns.Take(1, i);
        }
        if (left > CSV_LINE_LIMIT) {
            line = std::string_view(start, CSV_LINE_LIMIT);
            return SkipLine();
        }
        // A last line without its LF, as a file cut within its last CR LF
        // ends: without the CRs at its end.
        line = WithoutCrsAtEnd(std::string_view(start, left));
        columns.m_line = line;
        m_pos = m_length;
        return Line::Unended;
    }

private:
    // Drops the line that begins at the reading place, up to and with its
    // line end (or the stream's end).
    Line SkipLine() {
        const void* lf = std::memchr(m_bytes + m_pos, '\n', m_length - m_pos);
        m_pos = lf == nullptr ? m_length : unsigned(static_cast<const uint8_t*>(lf) - m_bytes) + 1;
        return Line::Dropped;
    }

    // The line that the LF at `lf` ends, without the CRs before it; dropped
    // when it is too long.
    Line Ended(const char* start, size_t lf, std::string_view& line, Columns& columns) {
        size_t length = lf;
        while (length > 0 && start[length - 1] == '\r') --length;
        line = std::string_view(start, std::min<size_t>(length, CSV_LINE_LIMIT));
        if (length >= CSV_LINE_LIMIT) return SkipLine();
        columns.m_line = line;
        m_pos += unsigned(lf) + 1;
        return Line::Row;
    }

    // The commas of the `Width` bytes (a multiple of the block size, at most
    // 64) from line byte i on, one bit per byte, and where the first LF
    // within the first `span` bytes of the line stands (`span` when there is
    // none); where there is one, only the commas before it.
    struct Marks {
        uint64_t commas;
        size_t lineEnd;
    };
    template <size_t Width>
    static Marks LookAt(const char* start, size_t i, size_t span) {
        const ByteMarks<Width> bytes(start + i);
        uint64_t lfs = bytes.Marks('\n');
        uint64_t commas = bytes.Marks(',');
        if (span - i < Width) {
            const uint64_t within = (uint64_t(1) << (span - i)) - 1;
            lfs &= within;
            commas &= within;
        }
        if (lfs == 0) return {commas, span};
        const size_t at = size_t(std::countr_zero(lfs));
        return {commas & ((uint64_t(1) << at) - 1), i + at};
    }

    const uint8_t* m_bytes;
    unsigned m_length;
    unsigned m_pos = 0;
};

// Cuts a name to `max` bytes, then drops a last byte that would be half of a
// double-byte character: from position p the run of lead-byte values is
// walked back; an odd run keeps p bytes, an even one p + 1.
std::string_view CutName(std::string_view column, size_t max, size_t p) {
    std::string_view name = column.substr(0, max);
    if (name.size() < p + 1) return name;
    long q = long(p);
    while (q >= 0 && IsShiftJisLeadByte(uint8_t(name[size_t(q)]))) --q;
    return name.substr(0, (q % 2 == 0) ? p : p + 1);
}

// Copies a text into a cleared record field of `size` bytes, cut to
// size - 1. The fields are at most 25 bytes: a text of 4 to 24 bytes is
// copied by two or three words that may overlap (a call of memcpy for a few
// bytes costs more than the copy).
void PutField(uint8_t* field, size_t size, std::string_view text) {
    static_assert(SD_NUMBER_SIZE <= 25 && SD_NAME_SIZE <= 25 && EXT_NAME_SIZE <= 25);
    const size_t n = std::min(text.size(), size - 1);
    const char* const src = text.data();
    if (n >= 8) {
        std::memcpy(field, src, 8);
        if (n > 16) std::memcpy(field + 8, src + 8, 8);
        std::memcpy(field + n - 8, src + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(field, src, 4);
        std::memcpy(field + n - 4, src + n - 4, 4);
    } else {
        for (size_t i = 0; i < n; ++i) field[i] = uint8_t(src[i]);
    }
}

// The most bytes of a reading that the readers take from its column.
constexpr size_t READING_BYTES = 20;

// A reading of at most READING_BYTES into a cleared field: quote,
// backslash, "<" and ">" become blanks; a byte below 0x20 or from 0xE0 up
// ends it. Answers its length.
size_t PutEndingReading(uint8_t* field, std::string_view column) {
    // Each byte as the reading keeps it, 0 for a byte that ends it.
    static constexpr std::array<uint8_t, 256> kept = [] {
        std::array<uint8_t, 256> bytes{};
        for (int c = 0x20; c < 0xE0; ++c) bytes[size_t(c)] = uint8_t(c);
        for (char c : {'"', '\\', '<', '>'}) bytes[uint8_t(c)] = ' ';
        return bytes;
    }();
    const uint8_t* in = reinterpret_cast<const uint8_t*>(column.data());
    const uint8_t* const end = in + std::min(column.size(), READING_BYTES);
    uint8_t* out = field;
    for (; in != end && kept[*in] != 0; ++in) *out++ = kept[*in];
    return size_t(out - field);
}

// True when the reading that PutEndingReading took from its column as
// `length` bytes ended at a byte that ends a reading: the file's reading was
// not stored as it stands (a reading cut to its READING_BYTES is).
bool ReadingEndedEarly(std::string_view column, size_t length) {
    return length < std::min(column.size(), READING_BYTES);
}

// The bytes of an extension name that the reader takes, before the
// directory keeps its own.
constexpr size_t EXTENSION_NAME_BYTES = 12;

// A text in the row's last column without the blanks and tabs at its end
// where they run on past the `holds` bytes that its field takes: they pad
// the line to a width, and none of them is the text's.
std::string_view WithoutPadding(std::string_view column, size_t holds) {
    if (column.size() > holds)
        while (!column.empty() && IsColumnBlank(column.back())) column.remove_suffix(1);
    return column;
}

// Cuts a text to `limit` bytes without splitting a double-byte character.
std::string_view CutWhole(std::string_view text, size_t limit) {
    return text.substr(0, DoubleByteSafeLength(reinterpret_cast<const uint8_t*>(text.data()), text.size(), limit));
}

int DecimalDigits(std::string_view text) {
    int value = 0;
    for (char c : text) {
        if (!IsDigit(c)) return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The usage of an entry with a telephone number: a usage code 1-7 as one
// digit, an extension 101-160 or 201-248 as written, anything else "1".
std::string_view UsageText(std::string_view column) {
    static constexpr std::string_view kCodes = "1234567";
    int value = 0;
    if (column.size() == 3 || column.size() == 1) value = DecimalDigits(column);
    if (value >= 1 && value <= 7) return kCodes.substr(size_t(value - 1), 1);
    if (ExtensionUsageRowOf(value) >= 0) return column;
    return kCodes.substr(0, 1);
}

// The character of a column that gives the outside-line group: a column of
// one character gives it, an empty one none (NUL), a longer one '0'.
char LineGroupOfColumn(std::string_view column) {
    if (column.size() == 1) return column[0];
    return column.empty() ? '\0' : '0';
}

// The outside-line group of a speed-dial row, as the character it is given
// by (NUL for none). `lineGroupMode`: the file as received from the main
// unit (g_speedDialCsvHasLineGroup). A row without its seventh column has
// none: its missing columns are empty.
char LineGroupChar(std::string_view line, const Columns& columns, bool lineGroupMode) {
    if (columns.Commas() + 1 < SPEED_DIAL_ROW_COLUMNS) return '\0';
    if (lineGroupMode) {
        if (line.size() >= 2 && line.back() == ',') return line[line.size() - 2];
        return line.empty() || line.back() == ',' ? '\0' : line.back();
    }
    // The seventh column, whatever follows it: a column added after it (a
    // memo) changes nothing.
    return LineGroupOfColumn(WithoutBlanksAround(columns[6]));
}

}  // namespace

namespace {

// The place of a reader in its stream, with the file's line number of the
// line it reads next, and the report it fills.
struct ReaderPlace {
    CsvStream stream;
    FileReadReport& report;
    int lineNumber;
    // A read limit cut the stream's last line.
    bool cut;
    std::string_view line;
    Columns columns;
    // The line with its quoted columns unquoted, and a line that goes on
    // with a quoted column.
    std::string unquoted, continued;
    // Where the last look-ahead over the lines after an open quoted column
    // ended: the place after the line that ended it (the one that closes the
    // column, the one whose quote is a stray one, or the stream's end), that
    // line's number, and whether it closes the column. How a line goes on
    // with an open column does not depend on the row that opened it, so a
    // column opened on a line that the last look-ahead passed over ends where
    // that one did: each line is looked ahead over once, and the reading
    // stays linear in the file however many rows leave a quote open.
    struct LookAhead {
        unsigned end = 0;
        int endLine = 0;
        bool closes = false;
    } ahead;

    // The next line of a row, or false at the stream's end; `dropped` for a
    // line that is no row to read, already told where it is one: a line
    // dropped for its length, one with a quoted column that holds a comma or
    // a line end (with the lines that the column goes on over), and the
    // stream's last line when a read limit cut it or it holds a CR (a file
    // whose lines end in CR alone), after which the reading stops. Inline: it
    // is the reading of every row (see the stores' field steps in
    // phonebook/speed_dial.cpp).
    [[gnu::always_inline]] bool NextRow(bool& dropped) {
        dropped = false;
        if (stream.AtEnd()) return false;
        const CsvStream::Line kind = stream.ReadLine(line, columns);
        ++lineNumber;
        if (kind == CsvStream::Line::Dropped) {
            if (BeginsWithRowKey(line)) report.NoteNotStored(lineNumber);
            dropped = true;
            return true;
        }
        if (kind == CsvStream::Line::Unended && (cut || line.find('\r') != std::string_view::npos)) {
            if (IsRowLine()) report.NoteNotStored(lineNumber);
            return false;
        }
        if (std::memchr(line.data(), '"', line.size()) != nullptr) [[unlikely]]
            dropped = !TakeQuotedColumns();
        return true;
    }

    // The key of the row: its number or position. A line without one is no
    // row.
    // A header record's line, wherever it stands (under a title, or sorted
    // among the rows), is none.
    RowKey Key() const { return IsHeaderRecordLine(line) ? RowKey() : KeyOfColumn(columns[0]); }
    bool IsRowLine() const { return Key().digits != 0; }
    // A line that is no row, but a row whose key moved out of its place, is
    // a row not read.
    void NoteRowWithoutKey() {
        if (IsRowWithoutKey(line)) report.NoteNotStored(lineNumber);
    }

    // True when the row gives an entry a text: any of the columns after the
    // key up to the reading holds one (the blanks and CRs around a number
    // are none), the name and the reading as the reader takes their columns.
    bool HoldsEntry(std::string_view name, std::string_view reading) const {
        return !WithoutBlanksAround(columns[1]).empty() || !name.empty() || !reading.empty();
    }

    // The column (from 1) of text after the row's `count`-th column, a
    // column that the reader takes no text from (the empty ones at the
    // row's end are none); 0 when there is none.
    size_t ColumnPast(size_t count) const {
        return columns.Commas() >= count ? FirstColumnWithTextPast(line, count) : 0;
    }

    // The first line of the stream: a row when its key column begins with a
    // digit (a file without its header line), else the CSV header line,
    // which is skipped. False at the stream's end.
    bool FirstLineIsRow() {
        bool dropped;
        if (!NextRow(dropped)) return false;
        return !dropped && IsRowLine();
    }

    // After the reader's limit: every further row that gives an entry a text
    // is not read.
    void NoteRowsLeft() {
        bool dropped;
        while (NextRow(dropped))
            if (!dropped && IsRowLine() && HoldsEntry(columns[2], WithoutCrsAtEnd(columns[3])))
                report.NoteNotStored(lineNumber);
    }

private:
    // The line's columns unquoted; false (and the row told as not read) when
    // a quoted column holds a comma, or a line end: then the lines it goes on
    // over are read past, when a later line closes it. After a quote that no
    // later line closes (one typed at a cell's start), the next line is read.
    bool TakeQuotedColumns() {
        const int first = lineNumber;
        const QuotedColumns quoting = UnquoteColumns(line, unquoted);
        if (!quoting.quoted) return true;
        const bool row = KeyOfLine(unquoted).digits != 0;
        if (quoting.open) {
            const unsigned next = stream.Place();
            if (next >= ahead.end) {
                bool open = true, stray = false;
                while (open && !stray && !stream.AtEnd()) {
                    std::string_view more;
                    ++lineNumber;
                    if (stream.ReadLine(more, columns) == CsvStream::Line::Dropped) continue;
                    const QuotedColumns going = UnquoteColumns(more, continued, true);
                    open = going.open;
                    stray = going.strayClose;
                }
                ahead = {stream.Place(), lineNumber, !open && !stray};
            }
            if (ahead.closes) {
                stream.GoBackTo(ahead.end);
                lineNumber = ahead.endLine;
            } else {
                stream.GoBackTo(next);
                lineNumber = first;
            }
        }
        if (quoting.holdsComma || quoting.open) {
            if (row) report.NoteQuotedCellNotRead(first, quoting.open);
            return false;
        }
        line = unquoted;
        columns.Split(line);
        return true;
    }
};

// The first column of a row that was not taken as the file wrote it, from
// 1; 0 while every column was.
class LostColumn {
public:
    void Note(int column, bool lost) {
        if (lost && (m_column == 0 || column < m_column)) m_column = column;
    }
    // Tells the report of a row that was stored.
    void Tell(FileReadReport& report, int line) const {
        if (m_column != 0) report.NoteInPart(line, m_column);
    }

private:
    int m_column = 0;
};

// The columns of the rows, from 1, as the report names them.
constexpr int NUMBER_COLUMN = 2;
constexpr int READING_COLUMN = 4;
constexpr int USAGE_COLUMN = 5;
constexpr int GROUP_COLUMN = 6;
constexpr int LINE_GROUP_COLUMN = 7;

// True when a speed-dial row's outside-line group is one the tool writes:
// empty, or one digit of a group 0-6 (the store takes no other), the blanks
// and CRs around it apart. The file as received from the main unit gives it
// by the row's last character, as it stands.
bool IsLineGroupAsWritten(const Columns& columns, bool lineGroupMode) {
    if (lineGroupMode || columns.Commas() + 1 < SPEED_DIAL_ROW_COLUMNS) return true;
    const std::string_view column = WithoutBlanksAround(columns[6]);
    return column.empty() || (column.size() == 1 && column[0] >= '0' && column[0] <= '6');
}

// The telephone numbers of a speed-dial file that lost their leading zeros
// when a spreadsheet read them as numbers: the file's keys were written
// without theirs, or its groups with one digit (the tool writes "01"), and
// the numbers begin with a digit other than 0.
class LostZeros {
public:
    void Note(const RowKey& key, std::string_view group, std::string_view number, int line) {
        m_numberColumns = m_numberColumns || key.digits < 4 || (group.size() == 1 && IsDigit(group[0]));
        if (number.empty() || number[0] < '1' || number[0] > '9') return;
        if (m_numbers++ == 0) m_firstLine = line;
    }
    void Tell(FileReadReport& report) const {
        if (!m_numberColumns || m_numbers == 0) return;
        report.zerosLost = m_numbers;
        report.firstZerosLostLine = m_firstLine;
    }

private:
    // A key or a group as a number column gives it.
    bool m_numberColumns = false;
    int m_numbers = 0;
    int m_firstLine = 0;
};

}  // namespace

int ParseSpeedDialCsv(unsigned length, FileReadReport& report, int firstLine, bool cut) {
    ReaderPlace at{CsvStream(length), report, firstLine - 1, cut, {}, {}, {}, {}, {}};

    const bool lineGroupMode = g_speedDialCsvHasLineGroup == 1;
    SpeedDialRecord record;
    LostZeros zeros;
    bool dropped = false;
    // The first line has been read when it is a row.
    bool haveRow = at.FirstLineIsRow();
    for (;;) {
        if (!haveRow) {
            if (!at.NextRow(dropped)) break;
            if (dropped) continue;
        }
        haveRow = false;
        const RowKey key = at.Key();
        if (key.digits == 0) {
            at.NoteRowWithoutKey();
            continue;
        }
        const uint16_t n = key.value;
        const int line = at.lineNumber;
        // A key that is not the whole column, and a telephone number that
        // the entry's field cannot hold whole (longer than it, or with a NUL
        // that would end it), leave the entry as it was: the row is not
        // read. So does a number of other characters than a number's, by
        // the store's answer below.
        const std::string_view number = WithoutBlanksAround(at.columns[1]);
        if (!key.whole || number.size() > SD_NUMBER_CHARS || number.find('\0') != std::string_view::npos) {
            report.NoteNotStored(line);
            continue;
        }
        const std::string_view nameColumn = at.columns[2];
        const std::string_view name = lineGroupMode ? CutWhole(nameColumn, 20) : CutName(nameColumn, 20, 19);
        const std::string_view readingColumn = WithoutCrsAtEnd(at.columns[3]);
        const std::string_view usageColumn = WithoutBlanksAround(at.columns[4]);
        std::string_view usage = usageColumn;
        const std::string_view group = WithoutBlanksAround(at.columns[5]);

        record.Clear();
        const size_t readingLength = PutEndingReading(record.bytes + SD_READING, readingColumn);
        char lineGroup = LineGroupChar(at.line, at.columns, lineGroupMode);
        if (!number.empty()) usage = UsageText(usage);
        const bool clears = number.empty() && name.empty() && readingLength == 0;
        if (clears) {
            // The row clears its entry, unless it held a text that the rules
            // made nothing of, or it is a key alone without the commas of a
            // row.
            if (!readingColumn.empty() || at.columns.Commas() + 1 < SPEED_DIAL_ROW_COLUMNS) {
                report.NoteNotStored(line);
                continue;
            }
            usage = std::string_view();
            lineGroup = '\0';
        } else {
            PutSpeedDialGroup(record.bytes + SD_GROUP, group);
        }
        PutField(record.bytes + SD_NUMBER, SD_NUMBER_SIZE, number);
        PutField(record.bytes + SD_NAME, SD_NAME_SIZE, name);
        PutField(record.bytes + SD_USAGE, SD_USAGE_SIZE, usage);
        record.LineGroup() = lineGroup == '\0' ? 0 : uint8_t(lineGroup - '0');
        SpeedDialFieldsTaken taken;
        if (StoreSpeedDialEntry(n, record, &taken, UnusableNumber::KeepEntry) != 1) {
            // A row past the last entry of the list is not read; one that
            // gives it nothing loses nothing (the list of 990 entries is
            // written with the empty rows of the others).
            if (at.HoldsEntry(nameColumn, readingColumn)) report.NoteNotStored(line);
            continue;
        }
        // A number that the store cannot take as written, and a usage that
        // names a full extension, keep the whole entry.
        if (!taken.number || !taken.usage) {
            report.NoteNotStored(line);
            continue;
        }
        ++report.stored;
        zeros.Note(key, group, number, line);
        LostColumn lost;
        lost.Note(READING_COLUMN, !taken.reading || ReadingEndedEarly(readingColumn, readingLength));
        // A usage of digits whose value no entry with a number has (one
        // that stood in another column, "05") is stored as 1: told. A usage
        // of 0, an entry's usage before one was set, becomes 1 as a matter
        // of course.
        const bool usageChanged = !number.empty() && !usageColumn.empty() &&
                                  (usageColumn.size() > 3 || (DecimalDigits(usageColumn) != 0 &&
                                                              DecimalDigits(usageColumn) != DecimalDigits(usage)));
        lost.Note(USAGE_COLUMN, !IsAllDigits(usageColumn) || usageChanged);
        // So is a group of digits that no group has (past 15, or of three
        // digits or more), stored as 01; a 0 becomes 01 as a usage 0 does.
        const bool groupChanged = !clears && IsAllDigits(group) && (group.size() > 2 || DecimalDigits(group) > 15);
        lost.Note(GROUP_COLUMN, !IsAllDigits(group) || groupChanged);
        lost.Note(LINE_GROUP_COLUMN, !IsLineGroupAsWritten(at.columns, lineGroupMode));
        const size_t added = at.ColumnPast(SPEED_DIAL_ROW_COLUMNS);
        lost.Note(int(added), added != 0);
        lost.Tell(report, line);
    }
    zeros.Tell(report);
    return 0;
}

int ParseExtensionCsv(unsigned length, FileReadReport& report, int firstLine, bool cut) {
    ReaderPlace at{CsvStream(length), report, firstLine - 1, cut, {}, {}, {}, {}, {}};
    const Columns& columns = at.columns;
    ExtensionDirectoryEntry entry;
    bool dropped = false;
    // The first line has been read when it is a row; the CSV header line is
    // none of the lines that the reader examines.
    bool haveRow = at.FirstLineIsRow();
    for (int count = EXTENSION_FIRST_LINE; count <= EXTENSION_LAST_LINE; ++count) {
        if (!haveRow) {
            if (!at.NextRow(dropped)) return 0;
            if (dropped) continue;
        }
        haveRow = false;
        const RowKey key = at.Key();
        if (key.digits == 0) {
            at.NoteRowWithoutKey();
            continue;
        }
        const int lineNumber = at.lineNumber;
        if (!key.whole) {
            report.NoteNotStored(lineNumber);
            continue;
        }
        const size_t commas = columns.Commas();

        entry.Clear();
        LostColumn lost;
        // Only the number characters of the column stay (blanks around the
        // number, and a CR, are no loss); a number of more characters than
        // the directory holds is not cut into another one.
        const std::string_view numberColumn = WithoutBlanksAround(at.columns[1]);
        uint8_t* number = entry.bytes + EXT_NUMBER;
        size_t kept = 0;
        bool charactersDropped = false;
        for (char c : numberColumn) {
            if (NibbleOfNumberChar(uint8_t(c)) == 0) {
                charactersDropped = charactersDropped || !IsColumnBlank(c);
            } else if (kept == EXT_NUMBER_CHARS) {
                kept = EXT_NUMBER_CHARS + 1;
                break;
            } else {
                number[kept++] = uint8_t(c);
            }
        }
        if (kept > EXT_NUMBER_CHARS) {
            report.NoteNotStored(lineNumber);
            continue;
        }
        lost.Note(NUMBER_COLUMN, charactersDropped);
        // The name, or the reading, in the row's last column may be padded
        // to a width.
        std::string_view nameColumn = at.columns[2];
        if (commas == 2) nameColumn = WithoutPadding(nameColumn, EXTENSION_NAME_BYTES);
        PutField(entry.bytes + EXT_NAME, EXT_NAME_SIZE, CutName(nameColumn, EXTENSION_NAME_BYTES, 9));
        // A CR that a line tool left at the reading's end is no part of it.
        std::string_view readingColumn = WithoutCrsAtEnd(at.columns[3]);
        if (commas + 1 == EXTENSION_ROW_COLUMNS) readingColumn = WithoutPadding(readingColumn, READING_BYTES);
        size_t readingLength = 0;
        if (commas >= EXTENSION_ROW_COLUMNS) {
            // Followed by a comma: the reading's column, with unsafe bytes as
            // blanks. A column added after it (a memo) is no part of it.
            const std::string_view reading = readingColumn.substr(0, READING_BYTES);
            uint8_t* field = entry.bytes + EXT_READING;
            for (size_t i = 0; i < reading.size(); ++i) {
                const uint8_t c = uint8_t(reading[i]);
                field[i] = c < 0x20 || c >= 0xE0 ? ' ' : c;
            }
            readingLength = reading.size();
        } else {
            readingLength = PutEndingReading(entry.bytes + EXT_READING, readingColumn);
            lost.Note(READING_COLUMN, ReadingEndedEarly(readingColumn, readingLength));
        }
        // A row whose texts the rules made nothing of, and a position alone
        // without the commas of a row, clear no entry.
        const bool holdsEntry = at.HoldsEntry(nameColumn, readingColumn);
        if (kept == 0 && nameColumn.empty() && readingLength == 0 &&
            (holdsEntry || commas + 1 < EXTENSION_ROW_COLUMNS)) {
            report.NoteNotStored(lineNumber);
            continue;
        }
        bool whole = true;
        if (StoreExtensionDirectoryEntry(0, key.value, entry, &whole) != 1) {
            if (holdsEntry) report.NoteNotStored(lineNumber);
            continue;
        }
        ++report.stored;
        lost.Note(READING_COLUMN, !whole);
        const size_t added = at.ColumnPast(EXTENSION_ROW_COLUMNS);
        lost.Note(int(added), added != 0);
        lost.Tell(report, lineNumber);
    }
    at.NoteRowsLeft();
    return 0;
}
