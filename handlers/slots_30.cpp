// Handler slots 30-39.
#include "engine/handler_registry.h"
#include "handlers/handler_frame.h"
#include "handlers/range_forms.h"

namespace {

// ---- Slot 34, show: the state of a CO line or a group (commands 014, 015, 099) ----
//
// NNN=nn-: 014 shows the low nibble of CoLineTable12 byte 0 of line nn, 015
// the PositionCode in attribute byte 7 of the terminal of the line's port,
// 099 bit 6 and bits 1-0 of GroupRecordTable24 byte 16 of group nn. The set
// half is the dispatch's AcceptCommand.

constexpr uint8_t LINE_STATUS_014 = 1;
constexpr uint8_t LINE_TERMINAL_015 = 2;
constexpr uint8_t GROUP_STATUS_099 = 3;

uint8_t ShowLineGroupStatus(TerminalLine& line) {
    const uint8_t kind = RunningCommand().subKind;
    FieldReader fields(line);
    const uint8_t n = fields.Digits(4, 2, 1, kind == GROUP_STATUS_099 ? 15 : 48);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    ShowWriter out(line);
    switch (kind) {
        case LINE_STATUS_014:
            out.Digit(GetLowNibble(NumberedRecordByte(CoLineTable12, 12, n, 0)));
            return HANDLER_OK;
        case LINE_TERMINAL_015: {
            // The line's port names a terminal; 0 and values past the terminals name none.
            const TerminalLine* terminal = StoredTerminal(AreaByte(LinePortTable, n - 1u));
            if (terminal == nullptr) return HANDLER_BAD_INPUT;
            out.Port(terminal->attributes[7]);
            return HANDLER_OK;
        }
        case GROUP_STATUS_099: {
            const uint8_t byte = RecordAt(GroupRecordTable24, n, 24)[16];
            out.Flag((byte & 0x40) != 0);
            out.Digit(byte & 0x03);
            return HANDLER_OK;
        }
        default: return HANDLER_BAD_INPUT;
    }
}

// ---- Registration -----------------------------------------------------------------

constexpr HandlerSlotEntry kSlots[] = {
    // Line and group states
    {34, nullptr, ShowLineGroupStatus},
};

// command, handlerSlot, subKind, optionIndex, bitMask
constexpr CommandHandlerBytes kCommands[] = {
    // Line and group states
    {14, 34, LINE_STATUS_014, 0, 0}, {15, 34, LINE_TERMINAL_015, 0, 0}, {99, 34, GROUP_STATUS_099, 0, 0},
};

}  // namespace

DEFINE_HANDLER_BLOCK(HandlerSlots30Block, kSlots, kCommands);
