// The incoming-call history: 3,000 records of 114 bytes, slot i holding the
// call whose item number is i + 1. It lies outside the phone-book area.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t CALL_HISTORY_RECORD_SIZE = 114;
constexpr int CALL_HISTORY_SLOTS = 3000;

// The text fields of a record: each holds its text followed by NUL up to the
// field's end, so a field of width w holds at most w - 1 bytes.
enum class CallHistoryField : uint8_t {
    Date,             // 発信日付, 10
    CallTime,         // 発信時刻, 8
    RingEndTime,      // 呼出終了時刻, 8
    CallerExtension,  // 発信者内線番号, 4
    CallerName,       // 発信者名称, 10
    CalledParty,      // 呼出先名称/内線番号, 10
    CallBackCaller,   // 折り返し発信者名称/内線番号, 10
    Answerer,         // 応答者名称/内線番号, 10
    EndTime,          // 終話時刻, 8
    TalkTime,         // 通話時間, 8
    ReasonCode,       // 理由コード, 2
};

struct CallHistoryFieldSpan {
    uint8_t offset;
    uint8_t width;  // bytes, room for the NUL included
};

// Offset and width of a text field.
CallHistoryFieldSpan CallHistoryFieldOf(CallHistoryField field);

// One incoming call as its fixed 114-byte layout.
struct CallHistoryRecord {
    uint8_t bytes[CALL_HISTORY_RECORD_SIZE] = {};

    // 項番, least significant byte first; 0 marks an empty slot.
    uint16_t ItemNumber() const;
    void SetItemNumber(uint16_t item);

    // The text of a field (NUL-terminated inside its width).
    const char* Text(CallHistoryField field) const;
    // Stores at most width - 1 bytes of `text`, never splitting a double-byte
    // character; the rest of the field becomes NUL.
    void SetText(CallHistoryField field, const char* text);

    // Byte 47: bit 7 answered (応答種別), bits 0-3 the telephone group.
    bool Answered() const;
    void SetAnswered(bool answered);
    uint8_t TelephoneGroup() const;
    void SetTelephoneGroup(uint8_t group);

    // Byte 48: bits 0-3 the caller kind, bits 4-7 the answerer kind.
    uint8_t CallerKind() const;
    void SetCallerKind(uint8_t kind);
    uint8_t AnswererKind() const;
    void SetAnswererKind(uint8_t kind);

    void Clear();
};

static_assert(sizeof(CallHistoryRecord) == CALL_HISTORY_RECORD_SIZE);

extern CallHistoryRecord g_callHistory[CALL_HISTORY_SLOTS];

// Empties every slot (zero bytes).
void ClearCallHistory();

// 1 stored; 0 when slot is 3,000 or more, and nothing is stored.
uint8_t StoreCallHistoryRecord(uint16_t slot, const CallHistoryRecord& record);

// 1 loaded; 0 when slot is 3,000 or more, and `out` is left untouched.
uint8_t LoadCallHistoryRecord(uint16_t slot, CallHistoryRecord& out);
