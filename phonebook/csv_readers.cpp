#include "phonebook/csv_readers.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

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

    // Takes the bytes up to the next CR LF. A line that reaches CSV_LINE_LIMIT
    // bytes without its CR LF is dropped and reading goes on right after those
    // bytes; a line that runs into the end of the stream is not a row.
    Line ReadLine(std::string& line) {
        line.clear();
        for (unsigned j = 0;; ++j) {
            if (j == CSV_LINE_LIMIT) {
                m_pos += CSV_LINE_LIMIT;
                return Line::Dropped;
            }
            if (m_pos + j + 1 >= m_length) {
                m_pos = m_length;
                return Line::Unended;
            }
            if (m_bytes[m_pos + j] == '\r' && m_bytes[m_pos + j + 1] == '\n') {
                line.assign(reinterpret_cast<const char*>(m_bytes + m_pos), j);
                m_pos += j + 2;
                return Line::Row;
            }
        }
    }

private:
    const uint8_t* m_bytes;
    unsigned m_length;
    unsigned m_pos = 0;
};

// The columns of a line, split at every comma (no quoting).
std::vector<std::string> SplitColumns(const std::string& line) {
    std::vector<std::string> columns;
    columns.reserve(static_cast<size_t>(std::count(line.begin(), line.end(), ',')) + 1);
    size_t start = 0;
    for (;;) {
        const size_t comma = line.find(',', start);
        columns.emplace_back(line, start, comma == std::string::npos ? std::string::npos : comma - start);
        if (comma == std::string::npos) return columns;
        start = comma + 1;
    }
}

// Cuts a name to `max` bytes, then drops a last byte that would be half of a
// double-byte character: from position p the run of lead-byte values is
// walked back; an odd run keeps p bytes, an even one p + 1.
std::string CutName(const std::string& column, size_t max, size_t p) {
    std::string name = column.substr(0, max);
    if (name.size() < p + 1) return name;
    long q = long(p);
    while (q >= 0 && IsShiftJisLeadByte(uint8_t(name[size_t(q)]))) --q;
    return name.substr(0, (q % 2 == 0) ? p : p + 1);
}

// A reading of at most 20 bytes: quote, backslash, "<" and ">" become
// blanks; a byte below 0x20 or from 0xE0 up ends it.
std::string CleanEndingReading(const std::string& column) {
    std::string reading;
    for (size_t i = 0; i < column.size() && i < 20; ++i) {
        uint8_t c = uint8_t(column[i]);
        if (c < 0x20 || c >= 0xE0) break;
        reading.push_back(c == '"' || c == '\\' || c == '<' || c == '>' ? ' ' : char(c));
    }
    return reading;
}

// Copies a text into a record field of `size` bytes, cut to size - 1 and
// NUL-filled.
void PutField(uint8_t* field, size_t size, const std::string& text) {
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), text.size() < size ? text.size() : size - 1);
}

// Cuts a text to `limit` bytes without splitting a double-byte character.
std::string CutWhole(const std::string& text, size_t limit) {
    return text.substr(0, DoubleByteSafeLength(reinterpret_cast<const uint8_t*>(text.data()), text.size(), limit));
}

uint16_t LineNumber(const std::string& line) { return ParseDecimal4(line.c_str()); }

int DecimalDigits(const std::string& text) {
    int value = 0;
    for (char c : text) {
        if (!IsDigit(c)) return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The group as a two-digit text "01"-"15"; any other value gives "01".
std::string GroupText(const std::string& column) {
    size_t i = 0;
    while (i < column.size() && column[i] == ' ') ++i;
    int value = 0;
    for (; i < column.size() && IsDigit(column[i]) && value <= 15; ++i) value = value * 10 + (column[i] - '0');
    if (value < 1 || value > 15) value = 1;
    return std::string(1, char('0' + value / 10)) + char('0' + value % 10);
}

// The usage of an entry with a telephone number: a usage code 1-7 as one
// digit, an extension 101-160 or 201-248 as written, anything else "1".
std::string UsageText(const std::string& column) {
    int value = 0;
    if (column.size() == 3 || column.size() == 1) value = DecimalDigits(column);
    if (value >= 1 && value <= 7) return std::string(1, char('0' + value));
    if (ExtensionUsageRowOf(value) >= 0) return column;
    return "1";
}

// The outside-line group of a speed-dial row, as the character it is given
// by (NUL for none).
char LineGroupChar(const std::string& line, const std::vector<std::string>& columns, char seventh) {
    if (g_speedDialCsvHasLineGroup == 1) {
        if (line.size() >= 2 && line.back() == ',') return line[line.size() - 2];
        return line.empty() || line.back() == ',' ? '\0' : line.back();
    }
    if (!line.empty() && line.back() == ',') return seventh;
    // The text after the last comma, or after the seventh one when there are
    // more: the whole line when there is none.
    std::string tail;
    if (columns.size() > 8) {
        size_t at = 0;
        for (int commas = 0; commas < 7; ++commas) at = line.find(',', at) + 1;
        tail = line.substr(at);
    } else {
        tail = columns.back();
    }
    if (tail.size() == 1) return tail[0];
    return tail.empty() ? '\0' : '0';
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

    std::string line;
    SpeedDialRecord record;
    uint32_t count = 0;
    while (count < limit) {
        if (stream.AtEnd() || stream.Peek() == ' ') break;
        CsvStream::Line kind = stream.ReadLine(line);
        if (kind == CsvStream::Line::Unended) break;
        if (kind == CsvStream::Line::Dropped) {
            ++count;
            continue;
        }
        const std::vector<std::string> columns = SplitColumns(line);
        const size_t commas = columns.size() - 1;
        auto closed = [&](size_t column) { return commas >= column + 1; };  // column 0 = number

        std::string number = closed(1) ? columns[1] : "";
        std::string name;
        if (closed(2)) name = g_speedDialCsvHasLineGroup == 1 ? CutWhole(columns[2], 20) : CutName(columns[2], 20, 19);
        std::string reading = closed(3) ? CleanEndingReading(columns[3]) : "";
        std::string usage = closed(4) ? columns[4] : "";
        std::string group = closed(5) ? columns[5] : "";
        char seventh = '\0';
        if (closed(6)) seventh = columns[6].size() == 1 ? columns[6][0] : columns[6].empty() ? '\0' : '0';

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
        group = GroupText(group);
        char lineGroup = LineGroupChar(line, columns, seventh);
        if (!number.empty()) usage = UsageText(usage);
        if (number.empty() && name.empty() && reading.empty()) {
            usage.clear();
            group.clear();
            lineGroup = '\0';
        }

        record.Clear();
        PutField(record.bytes + SD_NUMBER, SD_NUMBER_SIZE, number);
        PutField(record.bytes + SD_NAME, SD_NAME_SIZE, name);
        PutField(record.bytes + SD_READING, SD_READING_SIZE, reading);
        PutField(record.bytes + SD_USAGE, SD_USAGE_SIZE, usage);
        PutField(record.bytes + SD_GROUP, SD_GROUP_SIZE, group);
        record.LineGroup() = lineGroup == '\0' ? 0 : uint8_t(lineGroup - '0');
        if (StoreSpeedDialEntry(n, record) == 1 && stored) ++*stored;
        count = uint32_t(n) + 1;
    }
    return 0;
}

int ParseExtensionCsv(unsigned length, int* stored) {
    if (stored) *stored = 0;
    CsvStream stream(length);
    if (stream.BeginsWithLine(SPEED_DIAL_CSV_HEADER)) return DATA_FILE_OTHER_KIND;
    stream.SkipLine();

    std::string line;
    ExtensionDirectoryEntry entry;
    for (int count = EXTENSION_FIRST_LINE; count <= EXTENSION_LAST_LINE; ++count) {
        if (stream.AtEnd()) break;
        CsvStream::Line kind = stream.ReadLine(line);
        if (kind == CsvStream::Line::Unended) break;
        if (kind == CsvStream::Line::Dropped) continue;

        const std::vector<std::string> columns = SplitColumns(line);
        const size_t commas = columns.size() - 1;

        std::string number;
        if (commas >= 2)
            for (char c : columns[1])
                if (std::strchr("#*-0123456789MP", c) && c != '\0') number.push_back(c);
        std::string name = commas >= 3 ? CutName(columns[2], 12, 9) : "";
        std::string reading;
        if (commas >= 4) {
            // Followed by a comma: the text from the reading's start up to the
            // last comma, with unsafe bytes as blanks.
            size_t start = 0;
            for (int c = 0; c < 3; ++c) start = line.find(',', start) + 1;
            reading = line.substr(start, line.rfind(',') - start);
            for (char& c : reading)
                if (uint8_t(c) < 0x20 || uint8_t(c) >= 0xE0) c = ' ';
            reading = reading.substr(0, 20);
        } else if (commas == 3) {
            reading = CleanEndingReading(columns[3]);
        }

        uint16_t position = LineNumber(line);
        if (position == FIELD_INVALID16) continue;
        entry.Clear();
        PutField(entry.bytes + EXT_NUMBER, EXT_NUMBER_SIZE, number);
        PutField(entry.bytes + EXT_NAME, EXT_NAME_SIZE, name);
        PutField(entry.bytes + EXT_READING, EXT_READING_SIZE, reading);
        if (StoreExtensionDirectoryEntry(0, position, entry) == 1 && stored) ++*stored;
    }
    return 0;
}
