/*
 * Keeps the incoming calls in one global array of fixed-layout byte records and packs or unpacks
 * their values in place. Text fields are found through an offset and width table, while flags,
 * group and kinds share two bytes, so their setters rewrite only their own bits. Store and load
 * copy whole records between a caller and a slot.
 */
#include "phonebook/call_history.h"

#include <cstring>

#include "phonebook/record_text.h"

CallHistoryRecord g_callHistory[CALL_HISTORY_SLOTS];

namespace {

constexpr size_t ANSWER_GROUP_BYTE = 47;
constexpr size_t KINDS_BYTE = 48;

// In the order of CallHistoryField.
constexpr CallHistoryFieldSpan FieldSpans[] = {
    {2, 11}, {13, 9}, {22, 9}, {31, 5}, {36, 11}, {49, 11}, {60, 11}, {71, 11}, {82, 9}, {91, 9}, {111, 3},
};

}  // namespace

// The field's value indexes the table unchecked, so enum and table must keep the same order.
CallHistoryFieldSpan CallHistoryFieldOf(CallHistoryField field) { return FieldSpans[static_cast<size_t>(field)]; }

uint16_t CallHistoryRecord::ItemNumber() const { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }

void CallHistoryRecord::SetItemNumber(uint16_t item) {
    bytes[0] = static_cast<uint8_t>(item & 0xFF);
    // Item 3000 (0x0BB8) is stored as 0xB8, then 0x0B.
    bytes[1] = static_cast<uint8_t>(item >> 8);
}

const char* CallHistoryRecord::Text(CallHistoryField field) const {
    return reinterpret_cast<const char*>(bytes + CallHistoryFieldOf(field).offset);
}

void CallHistoryRecord::SetText(CallHistoryField field, const char* text) {
    const CallHistoryFieldSpan span = CallHistoryFieldOf(field);
    uint8_t* p = bytes + span.offset;
    // Zeroing the full width first removes the tail of a longer old text, so `text` must not point
    // into this same field.
    std::memset(p, 0, span.width);
    const size_t available = strnlen(text, span.width);
    // The limit of width - 1 keeps the last byte NUL: a 12-byte date gives available 11 and at
    // most 10 copied.
    const size_t n = DoubleByteSafeLength(reinterpret_cast<const uint8_t*>(text), available, span.width - 1u);
    std::memcpy(p, text, n);
}

bool CallHistoryRecord::Answered() const { return (bytes[ANSWER_GROUP_BYTE] & 0x80) != 0; }

void CallHistoryRecord::SetAnswered(bool answered) {
    bytes[ANSWER_GROUP_BYTE] = static_cast<uint8_t>((bytes[ANSWER_GROUP_BYTE] & 0x7F) | (answered ? 0x80 : 0));
}

uint8_t CallHistoryRecord::TelephoneGroup() const { return bytes[ANSWER_GROUP_BYTE] & 0x0F; }

void CallHistoryRecord::SetTelephoneGroup(uint8_t group) {
    bytes[ANSWER_GROUP_BYTE] = static_cast<uint8_t>((bytes[ANSWER_GROUP_BYTE] & 0xF0) | (group & 0x0F));
}

uint8_t CallHistoryRecord::CallerKind() const { return bytes[KINDS_BYTE] & 0x0F; }

void CallHistoryRecord::SetCallerKind(uint8_t kind) {
    bytes[KINDS_BYTE] = static_cast<uint8_t>((bytes[KINDS_BYTE] & 0xF0) | (kind & 0x0F));
}

uint8_t CallHistoryRecord::AnswererKind() const { return bytes[KINDS_BYTE] >> 4; }

void CallHistoryRecord::SetAnswererKind(uint8_t kind) {
    // Kind 2 beside caller kind 1 gives 0x21; a kind above 15 loses its high bits.
    bytes[KINDS_BYTE] = static_cast<uint8_t>((bytes[KINDS_BYTE] & 0x0F) | ((kind & 0x0F) << 4));
}

void CallHistoryRecord::Clear() { std::memset(bytes, 0, sizeof(bytes)); }

void ClearCallHistory() {
    for (CallHistoryRecord& r : g_callHistory) r.Clear();
}

uint8_t StoreCallHistoryRecord(uint16_t slot, const CallHistoryRecord& record) {
    if (slot >= CALL_HISTORY_SLOTS) return 0;
    // The slot is cleared before the copy, so `record` must not be that slot itself. Its item
    // number is not compared with `slot`.
    g_callHistory[slot].Clear();
    std::memcpy(g_callHistory[slot].bytes, record.bytes, CALL_HISTORY_RECORD_SIZE);
    return 1;
}

uint8_t LoadCallHistoryRecord(uint16_t slot, CallHistoryRecord& out) {
    if (slot >= CALL_HISTORY_SLOTS) return 0;
    out.Clear();
    std::memcpy(out.bytes, g_callHistory[slot].bytes, CALL_HISTORY_RECORD_SIZE);
    return 1;
}
