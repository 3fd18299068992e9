// Handler slots 160-169.
#include "engine/handler_registry.h"
#include "handlers/handler_frame.h"
#include "handlers/range_forms.h"

namespace {

// ---- Slot 161: the target port of one port (command 711) --------------------------
//
// 711=PPP-QQQ: PortTable52 byte 13 of PPP's port becomes QQQ's port ("000"
// for none). A port is never its own target.

uint8_t* TargetByte(PortNumber p) { return PortRecordByte(PortTable52, 52, p, 13); }

uint8_t SetPortTarget(TerminalLine& line) {
    FieldReader fields(line);
    const PositionIndex from = fields.Position(ParsePositionCodeChecked, 4);
    const PositionIndex to = fields.Position(ParsePositionCodeChecked, 8);
    if (fields.Refused() || from == 0 || from == to) return HANDLER_BAD_INPUT;
    uint8_t* byte = TargetByte(PositionIndexToPort(from));
    if (byte == nullptr) return HANDLER_BAD_INPUT;
    *byte = PositionIndexToPort(to);
    return HANDLER_OK;
}

uint8_t ShowPortTarget(TerminalLine& line) {
    FieldReader fields(line);
    const PositionIndex from = fields.Position(ParsePositionCodeChecked, 4);
    if (fields.CharAt(7) != '-' || fields.Refused()) return HANDLER_BAD_INPUT;
    const uint8_t* byte = TargetByte(PositionIndexToPort(from));
    if (byte == nullptr) return HANDLER_BAD_INPUT;
    ShowWriter(line).Port(*byte);
    return HANDLER_OK;
}

// ---- Registration -----------------------------------------------------------------

constexpr HandlerSlotEntry kSlots[] = {
    {161, SetPortTarget, ShowPortTarget},
};

// command, handlerSlot, subKind, optionIndex, bitMask
constexpr CommandHandlerBytes kCommands[] = {
    {711, 161, 0, 0, 0},
};

}  // namespace

DEFINE_HANDLER_BLOCK(HandlerSlots160Block, kSlots, kCommands);
