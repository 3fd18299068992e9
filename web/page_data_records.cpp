// The rows of the names that a show does not answer: a speed-dial entry, the
// extension number of a position, an extension directory entry and a
// call-history record ("m" names), and the key data of a key ("i" names);
// and FetchPageRowValues, which reads the row of any name from its source
// by the name's kind.
//
// The direct and the plain way read these rows alike; only the position's
// number comes from a show ("*082"), run as the reading chooses (RunShow).
#include <cstring>
#include <string>

#include "engine/console.h"
#include "engine/decimal_numbers.h"
#include "engine/terminal_line.h"
#include "phonebook/call_history.h"
#include "phonebook/extension_directory.h"
#include "phonebook/key_data.h"
#include "phonebook/phone_book_image.h"
#include "phonebook/record_text.h"
#include "phonebook/speed_dial.h"
#include "platform/ascii.h"
#include "web/page_data_internal.h"
#include "web/texts.h"

namespace {

const char* CallerKindText(uint8_t kind) {
    switch (kind) {
        case 0: return CALLER_KIND_INTERCOM;
        case 1: return CALLER_KIND_KEMTORU;
        default: return CALLER_KIND_EXTENSION;
    }
}

// A speed-dial entry: number, name, reading, usage, group, outside-line group.
int FetchSpeedDialRow(const std::string& name, PageRowCache& cache) {
    constexpr int VALUES = 6;
    PageRow& row = AppendRow(cache, VALUES);
    const uint16_t n = name.size() > 5 ? ParseDecimal4(name.c_str() + 5) : FIELD_INVALID16;
    SpeedDialRecord r;
    uint8_t loaded = 0;
    if (g_duplicateCheck == 1)
        loaded = g_usageError ? LoadStagedSpeedDialEntry(n, r) : LoadWorkingSpeedDialEntry(n, r);
    else
        loaded = LoadSpeedDialEntry(n, r);
    if (!loaded) return VALUES;
    row.Set(0, RecordFieldText(r.Number(), SD_NUMBER_SIZE));
    row.Set(1, RecordFieldText(r.Name(), SD_NAME_SIZE));
    row.Set(2, RecordFieldText(r.Reading(), SD_READING_SIZE));
    row.Set(3, RecordFieldText(r.Usage(), SD_USAGE_SIZE));
    row.Set(4, RecordFieldText(r.Group(), SD_GROUP_SIZE));
    const char lineGroup = static_cast<char>(r.LineGroup());
    if (lineGroup != 0) row.Set(5, std::string_view(&lineGroup, 1));
    return VALUES;
}

// The extension number of a position, as "*082" + position + "#" shows it on
// terminal 1.
int FetchPositionNumberRow(const std::string& name, PageRowCache& cache) {
    PageRow& row = AppendRow(cache, 1);
    unsigned position = 0;
    for (size_t i = 5; i < name.size() && i < 8 && IsDigit(name[i]); ++i) position = position * 10 + (name[i] - '0');
    std::string command = "*082";
    AppendDecimal(command, position, 3);
    command += '#';
    const char* reply = RunShow(COMMAND_TERMINAL, command.c_str());
    if (reply) {
        size_t i = 8;
        while (i < 12 && reply[i] != '\0' && reply[i] != 'c') ++i;
        row.Set(0, std::string_view(reply + 8, i - 8));
    }
    return 1;
}

// An extension directory entry: number, name, reading.
int FetchDirectoryRow(const std::string& name, PageRowCache& cache) {
    constexpr int VALUES = 3;
    PageRow& row = AppendRow(cache, VALUES);
    const uint16_t position = name.size() > 5 ? ParseDecimal4(name.c_str() + 5) : FIELD_INVALID16;
    ExtensionDirectoryEntry e;
    if (!LoadExtensionDirectoryEntry(0, position, e)) return VALUES;
    row.Set(0, RecordFieldText(e.Number(), EXT_NUMBER_SIZE));
    row.Set(1, RecordFieldText(e.Name(), EXT_NAME_SIZE));
    row.Set(2, RecordFieldText(e.Reading(), EXT_READING_SIZE));
    return VALUES;
}

// A call-history record: fifteen values.
int FetchCallHistoryRow(const std::string& name, PageRowCache& cache) {
    constexpr int VALUES = 15;
    constexpr int REPORTED = 3;
    PageRow& row = AppendRow(cache, VALUES);
    const uint16_t item = name.size() > 5 ? ParseDecimal4(name.c_str() + 5) : FIELD_INVALID16;
    CallHistoryRecord r;
    if (!LoadCallHistoryRecord(static_cast<uint16_t>(item - 1), r)) return REPORTED;
    using F = CallHistoryField;
    const bool dated = r.Text(F::Date)[0] != '\0';
    std::string group;
    AppendDecimal(group, r.TelephoneGroup() & 0x0Fu, 2);
    const std::string values[VALUES] = {
        r.Text(F::Date),
        r.Text(F::CallTime),
        r.Text(F::RingEndTime),
        r.Text(F::CallerExtension),
        r.Text(F::CallerName),
        dated ? CallerKindText(r.CallerKind()) : "",
        r.Text(F::CalledParty),
        dated ? (r.Answered() ? CALL_ANSWERED : CALL_NOT_ANSWERED) : "",
        r.Text(F::CallBackCaller),
        r.Text(F::Answerer),
        dated && r.Answered() ? CallerKindText(r.AnswererKind()) : "",
        r.Text(F::EndTime),
        r.Text(F::TalkTime),
        dated ? group : "",
        r.Text(F::ReasonCode),
    };
    for (size_t k = 0; k < row.count; ++k) row.Set(k, values[k]);
    return REPORTED;
}

// The key data of a telephone key ("i92": label, type letter, code) or of a
// console key ("i14": label, code text with "_").
int FetchKeyRow(const std::string& name, PageRowCache& cache) {
    char label[KEY_LABEL_SIZE] = {};
    char code[KEY_CODE_TEXT_SIZE] = {};
    KeyAssignmentToText(name.c_str(), label, code);
    const size_t labelLength = strnlen(label, sizeof label);
    const std::string labelText(label, labelLength > 0 ? labelLength - 1 : 0);
    std::string codeText = RecordFieldText(code, sizeof code);
    if (name.compare(0, 3, "i92") == 0) {
        PageRow& row = AppendRow(cache, 3);
        row.Set(0, labelText);
        if (!codeText.empty() && codeText[0] != 'A') row.Set(1, std::string_view(codeText).substr(0, 1));
        if (codeText.size() > 2) row.Set(2, std::string_view(codeText).substr(2));
        return 3;
    }
    PageRow& row = AppendRow(cache, 2);
    row.Set(0, labelText);
    if (codeText.size() > 1) codeText[1] = '_';
    row.Set(1, codeText);
    return 2;
}

}  // namespace

int FetchPageRowValues(const std::string& name, PageRowCache& cache) {
    const char kind = name.empty() ? '\0' : name[0];
    if (kind == 'h') return FetchShowRow(name, cache);
    if (kind == 'i') return FetchKeyRow(name, cache);
    if (kind == 'm' && name.size() >= 4) {
        switch (name[3]) {
            case '0': return FetchSpeedDialRow(name, cache);
            case '1': return FetchPositionNumberRow(name, cache);
            case '2': return FetchDirectoryRow(name, cache);
            case '3': return FetchCallHistoryRow(name, cache);
            default: break;
        }
    }
    AppendRow(cache, 1);
    return 1;
}
