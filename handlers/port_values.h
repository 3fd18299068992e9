// A value per port for one position or a range of positions: PPP,-v or
// PPP,QQQ-v, with "000" naming no position. The value goes into one field
// of one byte of every port's record; every port of the range is written
// and a read-back difference is reported at the end. A show takes the
// single form.
#pragma once

#include <cstddef>
#include <cstdint>

#include "handlers/handler_frame.h"
#include "handlers/range_forms.h"
#include "handlers/record_bytes.h"

// The ports that own a record in the per-port tables: as many as
// PortTable52 holds.
inline constexpr uint16_t PORT_RECORDS = static_cast<uint16_t>(records::PortTable52.Count());

// Byte `byte` of every port's record in a table of PORT_RECORDS ports.
constexpr RecordBytes PortByteOf(const RecordView& table, uint8_t byte) {
    return RecordBytesOf(table, byte, PORT_RECORDS);
}

// How the codes are typed and which ports they name.
struct PortCodes {
    RangeForm form;
    RangeWalk walk;
};

inline constexpr PortCodes ANY_CODE{{3, 0, ParsePositionCodeChecked}, {ItemMap::FULL, 0, false, true}};
inline constexpr PortCodes NOT_8_CODE{{3, 0, ParsePositionCodeExcept8}, {ItemMap::FULL, 0, false, true}};
inline constexpr PortCodes LOW_CODE{{3, 0, ParsePositionCode12}, {ItemMap::LOW, 0, false, true}};
// 157-160 cannot be typed, and a range over them passes them by.
inline constexpr PortCodes SHORT_CODE{{3, 0, ParsePositionCode12Short},
                                      {ItemMap::LOW, SKIP_POSITIONS_157_160, false, true}};

struct PortValue {
    uint8_t kind;
    const PortCodes& codes;
    RecordBytes byte;
    BitField field;
    uint8_t high;        // the values 0..high
    uint8_t digits = 1;  // typed and shown as one digit (a HexDigitChar), or as decimal digits
};

uint8_t SetPortValue(TerminalLine& line, const PortValue& row);
uint8_t ShowPortValue(TerminalLine& line, const PortValue& row);
