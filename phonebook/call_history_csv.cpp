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
};

constexpr int COLUMN_COUNT = int(CALL_HISTORY_ROW_COLUMNS);
// The characters of a reason code.
constexpr size_t REASON_CHARS = 2;
constexpr size_t ANSWER_GROUP_BYTE = 47;
constexpr size_t KINDS_BYTE = 48;

constexpr ColumnSpec kColumns[COLUMN_COUNT] = {
    {Column::Item, {}},
    {Column::Text, CallHistoryField::Date},
    {Column::Text, CallHistoryField::CallTime},
    {Column::Text, CallHistoryField::RingEndTime},
    {Column::Text, CallHistoryField::CallerExtension},
    {Column::Text, CallHistoryField::CallerName},
    {Column::CallerKind, {}},
    {Column::Text, CallHistoryField::CalledParty},
    {Column::Answered, {}},
    {Column::Text, CallHistoryField::CallBackCaller},
    {Column::Text, CallHistoryField::Answerer},
    {Column::AnswererKind, {}},
    {Column::Text, CallHistoryField::EndTime},
    {Column::Text, CallHistoryField::TalkTime},
    {Column::Group, {}},
    {Column::Text, CallHistoryField::ReasonCode},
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

}  // namespace

CallHistoryCsvRow ReadCallHistoryCsvRow(std::string_view line, size_t itemWidth) {
    CallHistoryCsvRow row;
    line = line.substr(0, CALL_HISTORY_CSV_LINE_LIMIT);
    size_t start = 0;
    for (int c = 0; c < COLUMN_COUNT - 1; ++c) {
        size_t comma = line.find(',', start);
        if (comma == std::string_view::npos) break;
        TakeColumn(row, kColumns[c], line.substr(start, comma - start), itemWidth);
        start = comma + 1;
        if (c == COLUMN_COUNT - 2) {
            // The reason code: its two characters, up to a comma.
            std::string_view reason = line.substr(start, REASON_CHARS);
            reason = reason.substr(0, reason.find(','));
            if (!reason.empty()) TakeColumn(row, kColumns[COLUMN_COUNT - 1], reason, itemWidth);
        }
    }
    if (row.item >= 1 && row.item <= CALL_HISTORY_SLOTS) row.record.SetItemNumber(uint16_t(row.item));
    return row;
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
            case Column::Text: row += FieldText(record, spec.field); break;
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

// A file's row as the row reader takes its sixteen columns: the line's end
// closes its last column as a comma does (a spreadsheet drops the empty
// columns at a row's end). The reason code is the one or two characters
// after the fifteenth comma, up to the next comma or the line's end: a
// comma is never part of it, and the empty columns that a spreadsheet pads
// a row with after it are none. `lost` receives the first column whose text
// the row reader does not take (0 for none): the reason code's when it has
// more than its two characters, or the column after it in which text
// stands.
std::string RowOfLine(std::string_view line, int& lost) {
    lost = 0;
    line = line.substr(0, CALL_HISTORY_CSV_LINE_LIMIT);
    size_t commas = 0, reasonAt = 0;
    for (size_t i = 0; i < line.size() && commas < size_t(COLUMN_COUNT - 1); ++i) {
        if (line[i] == ',' && ++commas == size_t(COLUMN_COUNT - 1)) reasonAt = i + 1;
    }
    std::string row(line);
    if (commas < size_t(COLUMN_COUNT - 1)) {
        row.append(size_t(COLUMN_COUNT - 1) - commas, ',');
        return row;
    }
    const std::string_view code = line.substr(reasonAt, line.find(',', reasonAt) - std::min(line.size(), reasonAt));
    if (WithoutEmptyColumnsAtEnd(code).size() > REASON_CHARS)
        lost = COLUMN_COUNT;
    else
        lost = int(FirstColumnWithTextPast(line, CALL_HISTORY_ROW_COLUMNS));
    row.resize(reasonAt + std::min(code.size(), REASON_CHARS));
    return row;
}

}  // namespace

int LoadCallHistoryCsvLines(const std::vector<std::string>& lines, FileReadReport* given) {
    FileReadReport unused;
    FileReadReport& report = given ? *given : unused;
    report = FileReadReport();
    struct LoadedRow {
        CallHistoryCsvRow row;
        int line;
        int lost;
    };
    std::vector<LoadedRow> rows;
    // A quoted column that runs on over the lines after its own.
    bool continued = false;
    std::string unquoted;
    for (size_t i = BeginsWithHeaderRecord(lines) ? 1 : 0; i < lines.size(); ++i) {
        const int lineNumber = int(i) + 1;
        std::string_view line = lines[i];
        if (continued) {
            continued = UnquoteColumns(line, unquoted, true).open;
            continue;
        }
        const QuotedColumns quoting = UnquoteColumns(line, unquoted);
        if (quoting.quoted) {
            // A quoted column that holds a comma or a line end: no record
            // keeps it.
            if (quoting.open || quoting.holdsComma) {
                if (IsRowLine(unquoted)) report.NoteNotStored(lineNumber);
                continued = quoting.open;
                continue;
            }
            line = unquoted;
        }
        if (!IsRowLine(line)) continue;
        int lost = 0;
        CallHistoryCsvRow row = ReadCallHistoryCsvRow(RowOfLine(line, lost), CALL_HISTORY_IMPORT_ITEM_WIDTH);
        if (row.item < 1 || row.item > CALL_HISTORY_SLOTS) {
            report.NoteNotStored(lineNumber);
            continue;
        }
        DropValuesTheRowCannotCarry(row);
        rows.push_back({row, lineNumber, lost});
    }
    if (rows.empty()) return 0;
    // The export writes the slots from the first up to the first empty one:
    // so that it writes every row again, the rows fill the slots from the
    // first in the order in which the file gives them, each keeping its item
    // number. A gap that a deleted row left is closed by the rows after it
    // moving up; the rows of an export come back into the slots they were
    // written from.
    ClearCallHistory();
    if (BeginsWithHeaderRecord(lines)) TakeUserHeaderFieldsFromLine(HeaderRecordFields(lines[0]));
    for (size_t slot = 0; slot < rows.size(); ++slot) {
        if (StoreCallHistoryRecord(uint16_t(slot), rows[slot].row.record) != 1) {
            report.NoteNotStored(rows[slot].line);
            continue;
        }
        ++report.stored;
        if (rows[slot].lost != 0) report.NoteInPart(rows[slot].line, rows[slot].lost);
    }
    return report.stored;
}

int ImportCallHistoryCsvLines(const std::vector<std::string>& lines, FileReadReport& report) {
    report = FileReadReport();
    if (const int refusal = CsvFileRefusal(FILE_KIND_CALL_HISTORY, FoundInHistoryLines(lines), report)) return refusal;
    LoadCallHistoryCsvLines(lines, &report);
    return 0;
}
