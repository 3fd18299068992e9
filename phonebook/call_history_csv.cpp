#include "phonebook/call_history_csv.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "phonebook/data_files.h"
#include "phonebook/file_reading.h"
#include "phonebook/text_file.h"
#include "phonebook/texts.h"
#include "platform/ascii.h"
#include "platform/sjis.h"

namespace {

enum class Column : uint8_t { Item, Text, CallerKind, Answered, AnswererKind, Group };

struct ColumnSpec {
    Column column;
    CallHistoryField field;  // for Text
    // Written without blanks around its value (a number, a code, a flag, a
    // date or a time): the blanks, tabs and CRs around an unquoted column
    // are no part of its value.
    bool bare;
};

constexpr int COLUMN_COUNT = int(CALL_HISTORY_ROW_COLUMNS);
// The characters of a reason code.
constexpr size_t REASON_CHARS = 2;
constexpr size_t ANSWER_GROUP_BYTE = 47;
constexpr size_t KINDS_BYTE = 48;

constexpr ColumnSpec kColumns[COLUMN_COUNT] = {
    {Column::Item, {}, true},
    {Column::Text, CallHistoryField::Date, true},
    {Column::Text, CallHistoryField::CallTime, true},
    {Column::Text, CallHistoryField::RingEndTime, true},
    {Column::Text, CallHistoryField::CallerExtension, true},
    {Column::Text, CallHistoryField::CallerName, false},
    {Column::CallerKind, {}, true},
    {Column::Text, CallHistoryField::CalledParty, false},
    {Column::Answered, {}, true},
    {Column::Text, CallHistoryField::CallBackCaller, false},
    {Column::Text, CallHistoryField::Answerer, false},
    {Column::AnswererKind, {}, true},
    {Column::Text, CallHistoryField::EndTime, true},
    {Column::Text, CallHistoryField::TalkTime, true},
    {Column::Group, {}, true},
    {Column::Text, CallHistoryField::ReasonCode, true},
};

// A decimal number from the text's start: white space, an optional sign,
// then digits up to the first other character; 0 without digits. Held far
// below the range of the result, so that no text overflows it.
int64_t ReadDecimal(std::string_view text) {
    constexpr int64_t CEILING = 1'000'000'000'000LL;
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) value = std::min(CEILING, value * 10 + (text[i] - '0'));
    return negative ? -value : value;
}

uint8_t Low8(int64_t value) { return static_cast<uint8_t>(value); }

void TakeColumn(CallHistoryCsvRow& row, const ColumnSpec& spec, std::string_view text, size_t itemWidth) {
    uint8_t* bytes = row.record.bytes;
    switch (spec.column) {
        case Column::Item: row.item = ReadDecimal(text.substr(0, itemWidth)); break;
        case Column::Text: row.record.SetText(spec.field, std::string(text).c_str()); break;
        case Column::CallerKind: bytes[KINDS_BYTE] = Low8(ReadDecimal(text)); break;
        case Column::Answered: bytes[ANSWER_GROUP_BYTE] = Low8(ReadDecimal(text) * 128); break;
        case Column::AnswererKind:
            bytes[KINDS_BYTE] |= Low8(ReadDecimal(text) * 16);
            row.answererKindGiven = !text.empty();
            break;
        case Column::Group: bytes[ANSWER_GROUP_BYTE] |= Low8(ReadDecimal(text)); break;
    }
}

// The field's text up to its NUL, at most its width less the NUL's byte.
std::string_view FieldText(const CallHistoryRecord& record, CallHistoryField field) {
    const char* text = record.Text(field);
    return std::string_view(text, strnlen(text, CallHistoryFieldOf(field).width - 1u));
}

char FirstDigit(unsigned value) { return value >= 10 ? '1' : char('0' + value); }

// A text column as the import reads it back: quoted, its quotes doubled, as
// a spreadsheet writes CSV, when it begins with a quote or holds a comma or
// a line end's byte, or, in a column written without blanks around its
// value (`bare`), when a blank or a tab stands at its start or end; else as
// it stands.
void AppendTextColumn(std::string& row, std::string_view text, bool bare) {
    const bool blanksAround = !text.empty() && (IsColumnBlank(text.front()) || IsColumnBlank(text.back()));
    if (!text.starts_with('"') && text.find_first_of(",\r\n") == std::string_view::npos && !(bare && blanksAround)) {
        row += text;
        return;
    }
    row += '"';
    for (char c : text) {
        if (c == '"') row += '"';
        row += c;
    }
    row += '"';
}

}  // namespace

namespace {

// The row of the first `count` of its sixteen columns' texts; the columns
// after them are not taken. The reason code is its column's first two
// characters.
CallHistoryCsvRow RowOfColumns(const std::string_view* columns, int count, size_t itemWidth) {
    CallHistoryCsvRow row;
    for (int c = 0; c < count; ++c) {
        std::string_view text = columns[c];
        if (c == COLUMN_COUNT - 1) text = text.substr(0, REASON_CHARS);
        TakeColumn(row, kColumns[c], text, itemWidth);
    }
    if (row.item >= 1 && row.item <= CALL_HISTORY_SLOTS) row.record.SetItemNumber(uint16_t(row.item));
    return row;
}

}  // namespace

CallHistoryCsvRow ReadCallHistoryCsvRow(std::string_view line, size_t itemWidth) {
    line = line.substr(0, CALL_HISTORY_CSV_LINE_LIMIT);
    std::string_view columns[COLUMN_COUNT];
    int count = 0;
    for (size_t start = 0; count < COLUMN_COUNT - 1; ++count) {
        const size_t comma = line.find(',', start);
        if (comma == std::string_view::npos) break;
        columns[count] = line.substr(start, comma - start);
        start = comma + 1;
        if (count == COLUMN_COUNT - 2) {
            // The reason code: its two characters, up to a comma.
            std::string_view reason = line.substr(start, REASON_CHARS);
            columns[COLUMN_COUNT - 1] = reason.substr(0, reason.find(','));
        }
    }
    if (count == COLUMN_COUNT - 1) ++count;
    return RowOfColumns(columns, count, itemWidth);
}

int StoreCallHistoryCsvRow(const CallHistoryCsvRow& row) {
    if (row.item < 1 || row.item > CALL_HISTORY_SLOTS) return 0;
    return StoreCallHistoryRecord(uint16_t(row.item - 1), row.record);
}

std::string CallHistoryCsvRowText(const CallHistoryRecord& record) {
    const bool dated = !FieldText(record, CallHistoryField::Date).empty();
    std::string row;
    for (int c = 0; c < COLUMN_COUNT; ++c) {
        if (c > 0) row += ',';
        const ColumnSpec& spec = kColumns[c];
        switch (spec.column) {
            case Column::Item: row += std::to_string(record.ItemNumber()); break;
            case Column::Text: AppendTextColumn(row, FieldText(record, spec.field), spec.bare); break;
            case Column::CallerKind:
                if (dated) row += FirstDigit(record.CallerKind());
                break;
            case Column::Answered:
                if (dated) row += record.Answered() ? '1' : '0';
                break;
            case Column::AnswererKind:
                if (record.Answered()) row += FirstDigit(record.AnswererKind());
                break;
            case Column::Group:
                if (record.TelephoneGroup() != 0) {
                    char group[4];
                    std::snprintf(group, sizeof group, "%02u", unsigned(record.TelephoneGroup()));
                    row += group;
                }
                break;
        }
    }
    return row;
}

std::string CallHistoryCsvFileText() {
    uint8_t header[USER_HEADER_RECORD_SIZE];
    BuildUserHeaderRecord(header);
    std::string text(reinterpret_cast<const char*>(header), sizeof header);
    text += CALL_HISTORY_EXPORT_CSV_HEADER;
    CallHistoryRecord record;
    for (int slot = 0; slot < CALL_HISTORY_SLOTS; ++slot) {
        LoadCallHistoryRecord(uint16_t(slot), record);
        if (record.ItemNumber() == 0) break;
        text += CallHistoryCsvRowText(record);
        text += "\r\n";
    }
    return text;
}

bool ReadCallHistoryCsvLines(const std::string& path, std::vector<std::string>& lines) {
    TextFile file;
    if (!file.OpenForReading(path)) return false;
    file.LimitReading(CALL_HISTORY_CSV_READ_LIMIT);
    std::vector<std::string> read;
    std::string line;
    while (int(read.size()) < CALL_HISTORY_CSV_IMPORT_LINES && file.ReadLine(line, CALL_HISTORY_CSV_LINE_LIMIT))
        read.push_back(line);
    if (!file.Close()) return false;
    lines = std::move(read);
    return true;
}

void DropValuesTheRowCannotCarry(CallHistoryCsvRow& row) {
    CallHistoryRecord& record = row.record;
    const bool dated = !FieldText(record, CallHistoryField::Date).empty();
    record.bytes[ANSWER_GROUP_BYTE] &= 0x8F;
    if (!dated) record.SetAnswered(row.answererKindGiven);
    const uint8_t caller = record.CallerKind();
    const uint8_t answerer = record.AnswererKind();
    record.SetCallerKind(dated && caller < 10 ? caller : 0);
    record.SetAnswererKind(record.Answered() && answerer < 10 ? answerer : 0);
}

namespace {

// True when the file's first line is its header record.
bool BeginsWithHeaderRecord(const std::vector<std::string>& lines) {
    return !lines.empty() && BeginsHeaderRecord(lines[0]);
}

// True when a line is a row: its first column begins, after white space and
// a sign, with a digit. Blank lines and header lines are none.
bool IsRowLine(std::string_view line) {
    size_t i = 0;
    while (i < line.size() && IsColumnBlank(line[i])) ++i;
    if (i < line.size() && (line[i] == '+' || line[i] == '-')) ++i;
    return i < line.size() && IsDigit(line[i]);
}

// A text in the form the tool writes a date, "2026/11/08", or a time,
// "09:13:17": digits, with the separator at the places of `form`'s.
bool HasForm(std::string_view text, std::string_view form) {
    if (text.size() != form.size()) return false;
    for (size_t i = 0; i < form.size(); ++i)
        if (form[i] == '9' ? !IsDigit(text[i]) : text[i] != form[i]) return false;
    return true;
}

// The first column (from 1) of a row whose text is not in the form the tool
// writes it, 0 for none: a date, a time or the two-digit group that a
// spreadsheet read as a date, a time or a number and wrote in its own form.
int RewrittenColumn(const std::vector<std::string>& columns) {
    for (int c = 0; c < COLUMN_COUNT && c < int(columns.size()); ++c) {
        const std::string_view text = columns[size_t(c)];
        if (text.empty()) continue;
        std::string_view form;
        switch (kColumns[c].column) {
            case Column::Text:
                if (kColumns[c].field == CallHistoryField::Date) form = "9999/99/99";
                if (kColumns[c].field == CallHistoryField::CallTime ||
                    kColumns[c].field == CallHistoryField::RingEndTime ||
                    kColumns[c].field == CallHistoryField::EndTime || kColumns[c].field == CallHistoryField::TalkTime)
                    form = "99:99:99";
                break;
            case Column::Group: form = "99"; break;
            default: break;
        }
        if (!form.empty() && !HasForm(text, form)) return c + 1;
    }
    return 0;
}

// True when a column holds only what the tool writes in it, as far as its
// kind tells: digits in the item number and in an unquoted reason code (the
// export quotes a code of a quote or a comma that it holds), at most one
// digit in a kind, "0" or "1" in the answered flag. A dated row's texts and
// the group have their forms (RewrittenColumn).
bool IsAsWritten(Column column, CallHistoryField field, std::string_view text, bool quoted) {
    switch (column) {
        case Column::Item: return IsAllDigits(text);
        case Column::CallerKind:
        case Column::AnswererKind: return text.size() <= 1 && IsAllDigits(text);
        case Column::Answered: return text.empty() || text == "0" || text == "1";
        case Column::Text: return quoted || field != CallHistoryField::ReasonCode || IsAllDigits(text);
        case Column::Group: return true;
    }
    return true;
}

// Whether a dated row gives its kinds and flag where the tool writes them:
// the caller kind and the answered flag in every dated row, the answerer
// kind in an answered one alone. An empty kind or flag would be stored as
// 0, and an answerer kind in a row not answered is dropped.
bool GivenAsWritten(Column column, std::string_view text, bool dated, bool answered) {
    if (!dated) return true;
    switch (column) {
        case Column::CallerKind:
        case Column::Answered: return !text.empty();
        case Column::AnswererKind: return text.empty() != answered;
        default: return true;
    }
}

// The first column (from 1) of a row whose text the row is not stored with
// as written, 0 for none: a text longer than its field, which is cut (the
// reason code of more than its two characters among them), a column that
// holds what the tool never writes in it (a flag "True", a code "9x",
// IsAsWritten; an empty kind or flag of a dated row, GivenAsWritten), which
// is not taken as it stands, or text in a column after the sixteenth. The
// empty columns that a spreadsheet pads a row with are none.
int LostColumn(const std::vector<std::string>& columns, const std::vector<bool>& quoted) {
    const auto textOf = [&](Column column) -> std::string_view {
        for (int c = 0; c < COLUMN_COUNT && c < int(columns.size()); ++c)
            if (kColumns[c].column == column) return columns[size_t(c)];
        return {};
    };
    static_assert(kColumns[1].field == CallHistoryField::Date);
    const bool dated = columns.size() > 1 && !columns[1].empty();
    const bool answered = textOf(Column::Answered) == "1";
    for (int c = 0; c < COLUMN_COUNT && c < int(columns.size()); ++c) {
        const std::string_view cell = columns[size_t(c)];
        if (!IsAsWritten(kColumns[c].column, kColumns[c].field, cell, quoted[size_t(c)]) ||
            !GivenAsWritten(kColumns[c].column, cell, dated, answered))
            return c + 1;
        if (kColumns[c].column != Column::Text) continue;
        std::string_view text = columns[size_t(c)];
        if (c == COLUMN_COUNT - 1) text = WithoutEmptyColumnsAtEnd(text);
        if (text.size() >= CallHistoryFieldOf(kColumns[c].field).width) return c + 1;
    }
    for (size_t c = size_t(COLUMN_COUNT); c < columns.size(); ++c)
        if (!WithoutEmptyColumnsAtEnd(columns[c]).empty()) return int(c) + 1;
    return 0;
}

// Of a line that leaves a quoted column open, whether a later line closes
// it: the first later line whose quote ends the column with a comma or the
// line's end after it. How a line goes on with an open column does not
// depend on the line that opened it, so the lines are looked ahead over
// once: a column opened on a line that the last look-ahead passed over ends
// where that one ended, and the reading stays linear in the file.
class ClosingLines {
public:
    explicit ClosingLines(const std::vector<std::string>& lines) : m_lines(lines) {}

    // The index of the line that closes the column that line `from` leaves
    // open, or `from` when no later line closes it so (the quote that opened
    // it was a stray one).
    size_t After(size_t from) {
        if (from >= m_end) {
            m_end = m_lines.size();
            m_closes = false;
            for (size_t i = from + 1; i < m_lines.size(); ++i) {
                const QuotedColumns quoting = UnquoteColumns(WithoutCrsAtEnd(m_lines[i]), m_scratch, true);
                if (quoting.strayClose || !quoting.open) {
                    m_end = i;
                    m_closes = !quoting.strayClose;
                    break;
                }
            }
        }
        return m_closes ? m_end : from;
    }

private:
    const std::vector<std::string>& m_lines;
    std::string m_scratch;
    // The line where the last look-ahead ended (the lines' count at their
    // end), and whether it closes the column.
    size_t m_end = 0;
    bool m_closes = false;
};

}  // namespace

CsvFileFound FoundInHistoryLines(const std::vector<std::string>& lines) {
    CsvFileFound found;
    found.text.lines = true;
    found.text.lineLimit = CALL_HISTORY_CSV_LINE_LIMIT;
    for (const std::string& line : lines) found.text.pieces.emplace_back(line);
    for (size_t i = BeginsWithHeaderRecord(lines) ? 1 : 0; i < lines.size(); ++i)
        found.lines.emplace_back(WithoutCrsAtEnd(lines[i]));
    found.firstLines.assign(found.lines.begin(),
                            found.lines.begin() + std::min(found.lines.size(), FILE_LINES_LOOKED_AT));
    return found;
}

int LoadCallHistoryCsvLines(const std::vector<std::string>& lines, FileReadReport* given) {
    FileReadReport unused;
    FileReadReport& report = given ? *given : unused;
    report = FileReadReport();
    struct LoadedRow {
        CallHistoryCsvRow row;
        int line;
        int lost;
        int rewritten;
    };
    std::vector<LoadedRow> rows;
    std::vector<std::string> columns;
    std::vector<bool> quoted;
    ClosingLines closing(lines);
    for (size_t i = BeginsWithHeaderRecord(lines) ? 1 : 0; i < lines.size(); ++i) {
        const int lineNumber = int(i) + 1;
        const std::string_view line =
            WithoutCrsAtEnd(std::string_view(lines[i]).substr(0, CALL_HISTORY_CSV_LINE_LIMIT));
        const QuotedColumns quoting = SplitColumns(line, columns, &quoted);
        for (size_t c = 0; c < size_t(COLUMN_COUNT) && c < columns.size(); ++c)
            if (kColumns[c].bare && !quoted[c]) columns[c] = std::string(WithoutBlanksAround(columns[c]));
        // A header record below the first line (sorted among the rows, or
        // under a title) is no row.
        if (!IsRowLine(columns[0]) || IsHeaderRecordLine(line)) {
            // A line that is no row, but leaves a column open over the lines
            // after it, takes them with it.
            if (quoting.open) i = closing.After(i);
            // One whose item number moved out of its place is not read.
            else if (IsRowWithoutKey(line))
                report.NoteNotStored(lineNumber);
            continue;
        }
        if (quoting.open) {
            // A quoted column that spans lines: no record keeps it. The
            // lines it runs on over are read past; after a stray quote, the
            // next line is read.
            report.NoteQuotedCellNotRead(lineNumber, true);
            i = closing.After(i);
            continue;
        }
        // A key alone, without a comma, is no row of a call: it clears no
        // slot.
        if (columns.size() == 1) {
            report.NoteNotStored(lineNumber);
            continue;
        }
        // The line's end closes a row's last column as a comma does.
        std::string_view texts[COLUMN_COUNT];
        for (size_t c = 0; c < size_t(COLUMN_COUNT) && c < columns.size(); ++c) texts[c] = columns[c];
        CallHistoryCsvRow row = RowOfColumns(texts, COLUMN_COUNT, CALL_HISTORY_IMPORT_ITEM_WIDTH);
        if (row.item < 1 || row.item > CALL_HISTORY_SLOTS) {
            report.NoteNotStored(lineNumber);
            continue;
        }
        DropValuesTheRowCannotCarry(row);
        rows.push_back({row, lineNumber, LostColumn(columns, quoted), RewrittenColumn(columns)});
    }
    if (rows.empty()) return 0;
    // The export writes the slots from the first up to the first empty one:
    // so that it writes every row again, the rows fill the slots from the
    // first in the order in which the file gives them, each keeping its item
    // number. A gap that a deleted row left is closed by the rows after it
    // moving up; the rows of an export come back into the slots they were
    // written from.
    ClearCallHistory();
    if (BeginsWithHeaderRecord(lines)) TakeUserHeaderFieldsFromLine(HeaderRecordFields(WithoutCrsAtEnd(lines[0])));
    for (size_t slot = 0; slot < rows.size(); ++slot) {
        if (StoreCallHistoryRecord(uint16_t(slot), rows[slot].row.record) != 1) {
            report.NoteNotStored(rows[slot].line);
            continue;
        }
        ++report.stored;
        if (rows[slot].lost != 0) report.NoteInPart(rows[slot].line, rows[slot].lost);
        if (rows[slot].rewritten != 0) report.NoteRewritten(rows[slot].line, rows[slot].rewritten);
    }
    return report.stored;
}

int ImportCallHistoryCsvLines(const std::vector<std::string>& lines, FileReadReport& report) {
    report = FileReadReport();
    if (const int refusal = CsvFileRefusal(FILE_KIND_CALL_HISTORY, FoundInHistoryLines(lines), report)) return refusal;
    LoadCallHistoryCsvLines(lines, &report);
    return 0;
}
