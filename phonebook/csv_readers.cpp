#include "phonebook/csv_readers.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/code_tables.h"
#include "engine/decimal_numbers.h"
#include "engine/field_parsers.h"
#include "engine/system_image.h"
#include "phonebook/data_files.h"
#include "phonebook/extension_directory.h"
#include "phonebook/record_text.h"
#include "phonebook/speed_dial.h"
#include "phonebook/texts.h"
#include "platform/ascii.h"
#include "platform/sjis.h"

namespace {

constexpr int EXTENSION_FIRST_LINE = 101;
constexpr int EXTENSION_LAST_LINE = 378;

// The columns of a row, split at every comma (no quoting), as views into
// its line: the first KEPT columns, the number of commas and the last
// column. The readers look at no column after the eighth. CsvStream fills
// them while it looks for the line's end.
class Columns {
public:
    static constexpr size_t KEPT = 8;

    size_t Commas() const { return m_commas; }
    // Column i (0-based, i < KEPT); empty when the line has none.
    std::string_view operator[](size_t i) const {
        if (i > m_commas) return {};
        const size_t start = StartOf(i);
        const size_t end = i < m_commas ? m_commaAt[i] : m_line.size();
        return std::string_view(m_line.data() + start, end - start);
    }
    std::string_view Last() const { return std::string_view(m_line.data() + m_lastStart, m_line.size() - m_lastStart); }
    // Where column i (i < KEPT, a column the line has) starts in the line.
    size_t StartOf(size_t i) const { return i == 0 ? 0 : m_commaAt[i - 1] + 1; }

private:
    friend class CsvStream;

    void Clear() {
        m_commas = 0;
        m_lastStart = 0;
    }
    // The commas of the line's first FIRST_BYTES bytes, one bit per byte,
    // lowest first, before any other: the place of each is kept, as the
    // places have room for all of them.
    static constexpr size_t FIRST_BYTES = 64;
    void TakeFirst(uint64_t found) {
        uint32_t* at = m_commaAt;
        for (; found != 0; found &= found - 1) *at++ = uint32_t(std::countr_zero(found));
        m_commas = size_t(at - m_commaAt);
        if (m_commas != 0) m_lastStart = at[-1] + 1;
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
            m_lastStart = at + 1;
        }
    }

    std::string_view m_line;
    uint32_t m_commaAt[FIRST_BYTES + 1];
    size_t m_commas = 0;
    size_t m_lastStart = 0;
};

// The text stream at the start of g_dataRecords.
class CsvStream {
public:
    explicit CsvStream(unsigned length)
        : m_bytes(g_dataRecords), m_length(length < sizeof g_dataRecords ? length : unsigned(sizeof g_dataRecords)) {}

    bool AtEnd() const { return m_pos >= m_length; }

    // True when the stream's first line is `line` (a text that ends in CR LF).
    bool BeginsWithLine(const char* line) const {
        const size_t n = std::strlen(line);
        return n <= m_length && std::memcmp(m_bytes, line, n) == 0;
    }
    uint8_t Peek(unsigned ahead = 0) const { return m_pos + ahead < m_length ? m_bytes[m_pos + ahead] : uint8_t(' '); }

    // Moves past the first CR LF within the stream (past its end when there
    // is none).
    void SkipLine() {
        while (m_pos + 1 < m_length && !(m_bytes[m_pos] == '\r' && m_bytes[m_pos + 1] == '\n')) ++m_pos;
        m_pos = m_pos + 1 < m_length ? m_pos + 2 : m_length;
    }

    enum class Line { Row, Dropped, Unended };

    // Takes the bytes up to the next CR LF, as a view into the stream, and
    // finds the commas of a row's line. A line that reaches CSV_LINE_LIMIT
    // bytes without its CR LF is dropped and reading goes on right after
    // those bytes; a line that runs into the end of the stream is not a row.
    // The bytes are looked at sixteen at a time where the machine can, the
    // first 64 in one step: the line's end and its commas in one pass, with
    // no branch per byte. The buffer is read past the stream's length (never
    // past its own end), but nothing found there is taken.
    Line ReadLine(std::string_view& line, Columns& columns) {
        columns.Clear();
        const char* const start = reinterpret_cast<const char*>(m_bytes + m_pos);
        const unsigned left = m_length - m_pos;
        // A CR LF that ends a line begins within the limit and before the
        // stream's last byte.
        const size_t span = left == 0 ? 0 : std::min(CSV_LINE_LIMIT, left - 1);
        auto ended = [&](size_t at) {
            line = std::string_view(start, at);
            columns.m_line = line;
            m_pos += unsigned(at) + 2;
            return Line::Row;
        };
        size_t i = 0;
#if defined(__SSE2__)
        // The chunks that begin within the span and end within the buffer.
        const size_t readable = sizeof g_dataRecords - m_pos;
        const size_t chunked = readable < 16 ? 0 : std::min(span, readable - 15);
        // The first bytes, where most lines end, are looked at in one step:
        // their commas taken at once, their line end found in one mask.
        // Later chunks are looked at one by one.
        if (readable >= Columns::FIRST_BYTES) {
            const Chunk head = LookAt<Columns::FIRST_BYTES>(start, 0, span);
            columns.TakeFirst(head.commas);
            if (head.lineEnd < span) return ended(head.lineEnd);
            i = Columns::FIRST_BYTES;
        }
        for (; i < chunked; i += 16) {
            const Chunk chunk = LookAt<16>(start, i, span);
            columns.Take(uint32_t(chunk.commas), i);
            if (chunk.lineEnd < span) return ended(chunk.lineEnd);
        }
#endif
        for (; i < span; ++i) {
            if (start[i] == '\r' && start[i + 1] == '\n') return ended(i);
            if (start[i] == ',') columns.Take(1, i);
        }
        if (span == CSV_LINE_LIMIT) {
            m_pos += CSV_LINE_LIMIT;
            return Line::Dropped;
        }
        m_pos = m_length;
        return Line::Unended;
    }

private:
#if defined(__SSE2__)
    // The commas of the `Width` bytes (a multiple of sixteen, at most 64)
    // from line byte i on, one bit per byte, and where a CR LF within the
    // first `span` bytes of the line ends it (`span` when none does); where
    // the line ends, only the commas before its end.
    struct Chunk {
        uint64_t commas;
        size_t lineEnd;
    };
    template <size_t Width>
    static Chunk LookAt(const char* start, size_t i, size_t span) {
        uint64_t crs = 0, commas = 0;
        for (size_t k = 0; k < Width; k += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(start + i + k));
            crs |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'))))) << k;
            commas |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(','))))) << k;
        }
        if (span - i < Width) crs &= (uint64_t(1) << (span - i)) - 1;
        for (; crs != 0; crs &= crs - 1) {
            const size_t at = i + size_t(std::countr_zero(crs));
            if (start[at + 1] == '\n') return {commas & ((uint64_t(1) << (at - i)) - 1), at};
        }
        return {commas, span};
    }
#endif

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

// A reading of at most 20 bytes into a cleared field: quote, backslash, "<"
// and ">" become blanks; a byte below 0x20 or from 0xE0 up ends it. Answers
// its length.
size_t PutEndingReading(uint8_t* field, std::string_view column) {
    // Each byte as the reading keeps it, 0 for a byte that ends it.
    static constexpr std::array<uint8_t, 256> kept = [] {
        std::array<uint8_t, 256> bytes{};
        for (int c = 0x20; c < 0xE0; ++c) bytes[size_t(c)] = uint8_t(c);
        for (char c : {'"', '\\', '<', '>'}) bytes[uint8_t(c)] = ' ';
        return bytes;
    }();
    const uint8_t* in = reinterpret_cast<const uint8_t*>(column.data());
    const uint8_t* const end = in + std::min<size_t>(column.size(), 20);
    uint8_t* out = field;
    for (; in != end && kept[*in] != 0; ++in) *out++ = kept[*in];
    return size_t(out - field);
}

// Cuts a text to `limit` bytes without splitting a double-byte character.
std::string_view CutWhole(std::string_view text, size_t limit) {
    return text.substr(0, DoubleByteSafeLength(reinterpret_cast<const uint8_t*>(text.data()), text.size(), limit));
}

// The number or position at the line's start: up to 4 leading digits. A
// row's line is followed by its CR LF in the stream, where the digits end,
// so they are read in place.
uint16_t LineNumber(std::string_view line) { return ParseDecimal4(line.data()); }

int DecimalDigits(std::string_view text) {
    int value = 0;
    for (char c : text) {
        if (!IsDigit(c)) return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The group as a two-digit text "01"-"15" into the record's group field; any
// other value gives "01".
void PutGroup(uint8_t* field, std::string_view column) {
    // The common case first: two digits.
    if (column.size() == 2 && IsDigit(column[0]) && IsDigit(column[1])) {
        const int value = (column[0] - '0') * 10 + (column[1] - '0');
        if (value >= 1 && value <= 15) {
            field[0] = uint8_t(column[0]);
            field[1] = uint8_t(column[1]);
            return;
        }
    }
    size_t i = 0;
    while (i < column.size() && column[i] == ' ') ++i;
    int value = 0;
    for (; i < column.size() && IsDigit(column[i]) && value <= 15; ++i) value = value * 10 + (column[i] - '0');
    if (value < 1 || value > 15) value = 1;
    field[0] = uint8_t('0' + value / 10);
    field[1] = uint8_t('0' + value % 10);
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
// unit (g_speedDialCsvHasLineGroup).
char LineGroupChar(std::string_view line, const Columns& columns, bool lineGroupMode) {
    if (lineGroupMode) {
        if (line.size() >= 2 && line.back() == ',') return line[line.size() - 2];
        return line.empty() || line.back() == ',' ? '\0' : line.back();
    }
    // Followed by a comma: the seventh column (none when it is not followed
    // by one). Else the text after the last comma, or after the seventh one
    // when there are more: the whole line when there is none.
    if (!line.empty() && line.back() == ',') return columns.Commas() >= 7 ? LineGroupOfColumn(columns[6]) : '\0';
    return LineGroupOfColumn(columns.Commas() > 7 ? line.substr(columns.StartOf(7)) : columns.Last());
}

}  // namespace

int ParseSpeedDialCsv(unsigned length, int* stored) {
    if (stored) *stored = 0;
    CsvStream stream(length);
    if (stream.BeginsWithLine(EXTENSION_CSV_HEADER)) return DATA_FILE_OTHER_KIND;
    stream.SkipLine();
    // The first row must be number 0.
    if (!(stream.Peek() == '0' && (stream.Peek(1) == ',' || (stream.Peek(1) == '0' && stream.Peek(2) == '0'))))
        return 0;
    RefreshListCapacity(0);
    const uint32_t limit = g_listCapacityCode;

    const bool lineGroupMode = g_speedDialCsvHasLineGroup == 1;
    int storedRows = 0;
    std::string_view line;
    SpeedDialRecord record;
    uint32_t count = 0;
    while (count < limit) {
        if (stream.AtEnd() || stream.Peek() == ' ') break;
        Columns columns;
        CsvStream::Line kind = stream.ReadLine(line, columns);
        if (kind == CsvStream::Line::Unended) break;
        if (kind == CsvStream::Line::Dropped) {
            ++count;
            continue;
        }
        auto closed = [&](size_t column) { return columns.Commas() >= column + 1; };  // column 0 = number

        const std::string_view number = closed(1) ? columns[1] : std::string_view();
        std::string_view name;
        if (closed(2)) name = lineGroupMode ? CutWhole(columns[2], 20) : CutName(columns[2], 20, 19);
        std::string_view usage = closed(4) ? columns[4] : std::string_view();
        const std::string_view group = closed(5) ? columns[5] : std::string_view();

        uint16_t n = LineNumber(line);
        if (n == FIELD_INVALID16) {
            ++count;
            continue;
        }
        // A telephone number that the entry cannot hold whole is not cut
        // into another number that could still be dialled: the row is refused.
        if (number.size() > SD_NUMBER_SIZE - 1) {
            count = uint32_t(n) + 1;
            continue;
        }

        record.Clear();
        const size_t readingLength = closed(3) ? PutEndingReading(record.bytes + SD_READING, columns[3]) : 0;
        char lineGroup = LineGroupChar(line, columns, lineGroupMode);
        if (!number.empty()) usage = UsageText(usage);
        if (number.empty() && name.empty() && readingLength == 0) {
            // The row clears its entry.
            usage = std::string_view();
            lineGroup = '\0';
        } else {
            PutGroup(record.bytes + SD_GROUP, group);
        }
        PutField(record.bytes + SD_NUMBER, SD_NUMBER_SIZE, number);
        PutField(record.bytes + SD_NAME, SD_NAME_SIZE, name);
        PutField(record.bytes + SD_USAGE, SD_USAGE_SIZE, usage);
        record.LineGroup() = lineGroup == '\0' ? 0 : uint8_t(lineGroup - '0');
        storedRows += StoreSpeedDialEntry(n, record) == 1 ? 1 : 0;
        count = uint32_t(n) + 1;
    }
    if (stored) *stored = storedRows;
    return 0;
}

int ParseExtensionCsv(unsigned length, int* stored) {
    if (stored) *stored = 0;
    CsvStream stream(length);
    if (stream.BeginsWithLine(SPEED_DIAL_CSV_HEADER)) return DATA_FILE_OTHER_KIND;
    stream.SkipLine();

    std::string_view line;
    ExtensionDirectoryEntry entry;
    for (int count = EXTENSION_FIRST_LINE; count <= EXTENSION_LAST_LINE; ++count) {
        if (stream.AtEnd()) break;
        Columns columns;
        CsvStream::Line kind = stream.ReadLine(line, columns);
        if (kind == CsvStream::Line::Unended) break;
        if (kind == CsvStream::Line::Dropped) continue;

        const size_t commas = columns.Commas();
        uint16_t position = LineNumber(line);
        if (position == FIELD_INVALID16) continue;

        entry.Clear();
        if (commas >= 2) {
            uint8_t* number = entry.bytes + EXT_NUMBER;
            size_t kept = 0;
            for (char c : columns[1])
                if (kept < EXT_NUMBER_SIZE - 1 && NibbleOfNumberChar(uint8_t(c)) != 0) number[kept++] = uint8_t(c);
        }
        if (commas >= 3) PutField(entry.bytes + EXT_NAME, EXT_NAME_SIZE, CutName(columns[2], 12, 9));
        if (commas >= 4) {
            // Followed by a comma: the text from the reading's start up to the
            // last comma, with unsafe bytes as blanks.
            const size_t start = columns.StartOf(3);
            const size_t lastComma = size_t(columns.Last().data() - line.data()) - 1;
            const std::string_view reading = line.substr(start, lastComma - start).substr(0, 20);
            uint8_t* field = entry.bytes + EXT_READING;
            for (size_t i = 0; i < reading.size(); ++i) {
                const uint8_t c = uint8_t(reading[i]);
                field[i] = c < 0x20 || c >= 0xE0 ? ' ' : c;
            }
        } else if (commas == 3) {
            PutEndingReading(entry.bytes + EXT_READING, columns[3]);
        }
        if (StoreExtensionDirectoryEntry(0, position, entry) == 1 && stored) ++*stored;
    }
    return 0;
}
