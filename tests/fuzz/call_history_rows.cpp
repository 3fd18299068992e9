// Call-history rows into the record layer: each LF-separated line of the
// input is a 16-column row of the history file (item number, date, call
// time, ring end, caller extension, caller name, caller kind, called party,
// answer kind, call-back caller, answerer, answerer kind, end time, talk
// time, telephone group, reason code), stored in the slot of its item number
// and loaded back. Every text field must come back NUL-terminated inside its
// width and without half of a double-byte character at its end.
#include <cstring>
#include <string>
#include <vector>

#include "phonebook/call_history.h"
#include "phonebook/record_text.h"
#include "platform/ascii.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

unsigned Number(const std::string& text) {
    unsigned value = 0;
    for (size_t i = 0; i < text.size() && i < 5 && IsDigit(text[i]); ++i) value = value * 10 + unsigned(text[i] - '0');
    return value;
}

void CheckField(const CallHistoryRecord& record, CallHistoryField field) {
    const CallHistoryFieldSpan span = CallHistoryFieldOf(field);
    const uint8_t* p = record.bytes + span.offset;
    const size_t length = strnlen(reinterpret_cast<const char*>(p), span.width);
    if (length >= span.width) __builtin_trap();
    // Walking the text by characters must end exactly at its end.
    size_t i = 0;
    while (i < length) i += IsDoubleByteAt(p, i, length) ? 2 : 1;
    if (i != length) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnsureStartState();
    const std::string input = InputText(data, size);
    const CallHistoryField texts[] = {
        CallHistoryField::Date,           CallHistoryField::CallTime,
        CallHistoryField::RingEndTime,    CallHistoryField::CallerExtension,
        CallHistoryField::CallerName,     CallHistoryField::CalledParty,
        CallHistoryField::CallBackCaller, CallHistoryField::Answerer,
        CallHistoryField::EndTime,        CallHistoryField::TalkTime,
        CallHistoryField::ReasonCode,
    };
    const int columnOf[] = {1, 2, 3, 4, 5, 7, 9, 10, 12, 13, 15};
    for (const std::string& row : SplitText(input, '\n')) {
        std::vector<std::string> columns = SplitText(row, ',');
        columns.resize(16);
        CallHistoryRecord record;
        const unsigned item = Number(columns[0]);
        record.SetItemNumber(uint16_t(item));
        for (size_t f = 0; f < std::size(texts); ++f) record.SetText(texts[f], columns[columnOf[f]].c_str());
        record.SetCallerKind(uint8_t(Number(columns[6])));
        record.SetAnswered(Number(columns[8]) != 0);
        record.SetAnswererKind(uint8_t(Number(columns[11])));
        record.SetTelephoneGroup(uint8_t(Number(columns[14])));
        const uint16_t slot = uint16_t(item == 0 ? 0xFFFF : item - 1);
        CallHistoryRecord loaded;
        if (StoreCallHistoryRecord(slot, record) == 1) {
            if (LoadCallHistoryRecord(slot, loaded) != 1) __builtin_trap();
            if (std::memcmp(loaded.bytes, record.bytes, CALL_HISTORY_RECORD_SIZE) != 0) __builtin_trap();
            for (CallHistoryField field : texts) CheckField(loaded, field);
            g_callHistory[slot].Clear();
        } else if (slot < CALL_HISTORY_SLOTS) {
            __builtin_trap();
        }
    }
    return 0;
}
