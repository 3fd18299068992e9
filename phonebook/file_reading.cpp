#include "phonebook/file_reading.h"

#include <algorithm>
#include <string>

#include "phonebook/texts.h"
#include "platform/ascii.h"
#include "platform/sjis.h"

namespace {

// A header line as it is compared: without a byte order mark, a CR at its
// end, and the commas, blanks and tabs that a spreadsheet may leave after it.
std::string_view BareHeaderLine(std::string_view line) {
    if (line.starts_with(UTF8_BYTE_ORDER_MARK)) line.remove_prefix(UTF8_BYTE_ORDER_MARK.size());
    while (!line.empty() && (line.back() == '\r' || line.back() == ',' || line.back() == ' ' || line.back() == '\t'))
        line.remove_suffix(1);
    return line;
}

// A header text of the texts table without its CR LF.
std::string_view WithoutLineEnd(std::string_view header) {
    return header.ends_with("\r\n") ? header.substr(0, header.size() - 2) : header;
}

int KindOfHeaderLine(std::string_view line) {
    const std::string_view bare = BareHeaderLine(line);
    if (bare == WithoutLineEnd(SPEED_DIAL_CSV_HEADER)) return FILE_KIND_SPEED_DIAL;
    if (bare == WithoutLineEnd(EXTENSION_CSV_HEADER)) return FILE_KIND_EXTENSIONS;
    if (bare == WithoutLineEnd(CALL_HISTORY_CSV_HEADER) || bare == WithoutLineEnd(CALL_HISTORY_EXPORT_CSV_HEADER))
        return FILE_KIND_CALL_HISTORY;
    return FILE_KIND_UNKNOWN;
}

// Columns of a call-history row: its sixteen columns have fifteen commas.
constexpr size_t HISTORY_ROW_COMMAS = 15;
// Columns of an extension row that hold text: position, number, name,
// reading.
constexpr size_t EXTENSION_ROW_COLUMNS = 4;

// The kind that a row's shape gives.
int KindOfRow(std::string_view line) {
    size_t digits = 0;
    while (digits < line.size() && IsDigit(line[digits])) ++digits;
    if (digits == 0 || digits > 5) return FILE_KIND_UNKNOWN;
    const size_t commas = size_t(std::count(line.begin(), line.end(), ','));
    if (commas >= HISTORY_ROW_COMMAS) return FILE_KIND_CALL_HISTORY;
    if (digits == 4) return FILE_KIND_SPEED_DIAL;
    if (digits != 3) return digits < 3 ? FILE_KIND_SPEED_DIAL : FILE_KIND_UNKNOWN;
    // Three digits: an extension position, unless the row holds text after
    // the extension row's last column (a speed-dial row numbered without its
    // leading zero).
    size_t column = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == ',') {
            ++column;
        } else if (column >= EXTENSION_ROW_COLUMNS && line[i] != '\r' && line[i] != ' ') {
            return FILE_KIND_SPEED_DIAL;
        }
    }
    return FILE_KIND_EXTENSIONS;
}

}  // namespace

int FileKindOfLines(const std::vector<std::string_view>& lines) {
    if (lines.empty()) return FILE_KIND_UNKNOWN;
    if (const int kind = KindOfHeaderLine(lines[0]); kind != FILE_KIND_UNKNOWN) return kind;
    int votes[FILE_KIND_CALL_HISTORY + 1] = {};
    size_t rows = 0;
    for (std::string_view line : lines) {
        const int kind = KindOfRow(line);
        if (kind == FILE_KIND_UNKNOWN) continue;
        ++votes[kind];
        if (++rows == FILE_KIND_ROWS_LOOKED_AT) break;
    }
    int best = FILE_KIND_UNKNOWN;
    bool tie = false;
    for (int kind = FILE_KIND_SPEED_DIAL; kind <= FILE_KIND_CALL_HISTORY; ++kind) {
        if (votes[kind] == 0) continue;
        if (best == FILE_KIND_UNKNOWN || votes[kind] > votes[best]) {
            best = kind;
            tie = false;
        } else if (votes[kind] == votes[best]) {
            tie = true;
        }
    }
    return tie ? FILE_KIND_UNKNOWN : best;
}

int FileRefusal(int kind, const std::vector<std::string_view>& firstLines, const Utf8Finder& encoding,
                FileReadReport& report) {
    const int found = FileKindOfLines(firstLines);
    if (found != FILE_KIND_UNKNOWN && found != kind) {
        report.kind = found;
        return FILE_READ_OTHER_KIND;
    }
    return encoding.IsUtf8() ? FILE_READ_NOT_SHIFT_JIS : 0;
}

std::vector<std::string_view> FirstLinesOf(std::string_view text, size_t count) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (lines.size() < count && start < text.size()) {
        size_t end = text.find('\n', start);
        const size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos) end = text.size();
        if (end > start && text[end - 1] == '\r' && end < text.size()) --end;
        lines.push_back(text.substr(start, end - start));
        start = next;
    }
    return lines;
}
