// Handler slots 50-59.
#include "engine/handler_registry.h"
#include "handlers/handler_frame.h"
#include "handlers/range_forms.h"

namespace {

// ---- Slot 55: an entry of a list of eight ports (commands 335, 098) ---------------
//
// NNN=e-PPP: entry e (1-8) of OptionBlock003 bytes 34-41 (335) or
// OptionBlock080 bytes 0-7 (098). 335 with entry 0 and "000" empties its list.

constexpr unsigned PORT_LIST_ENTRIES = 8;

struct PortListKind {
    uint8_t subKind;
    uint8_t lowestEntry;  // of a set
    PositionIndex (*parser)(const TerminalLine&, unsigned);
    PortNumber (*map)(PositionIndex);
    uint8_t* entries;
};

constinit const PortListKind kPortLists[] = {
    {1, 0, ParsePositionCodeChecked, PositionIndexToPort, AreaAddress(OptionBlock003, 34)},
    {2, 1, ParsePositionCode12Short, LowPositionIndexToPort, AreaAddress(OptionBlock080, 0)},
};

uint8_t SetPortList(TerminalLine& line) {
    const PortListKind* list = RowOfRunningCommand(kPortLists);
    if (list == nullptr) return HANDLER_BAD_INPUT;
    FieldReader fields(line);
    const uint8_t entry = fields.Digits(4, 1, list->lowestEntry, PORT_LIST_ENTRIES);
    const PositionIndex position = fields.Position(list->parser, 6);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    const PortNumber port = list->map(position);
    ReadBack check;
    if (entry == 0) {
        if (position != 0) return HANDLER_BAD_INPUT;
        for (unsigned e = 0; e < PORT_LIST_ENTRIES && !check.Failed(); ++e) {
            list->entries[e] = 0;
            check.Expect(list->entries[e] == 0);
        }
        return check.Result();
    }
    list->entries[entry - 1] = port;
    check.Expect(list->entries[entry - 1] == port);
    return check.Result();
}

uint8_t ShowPortList(TerminalLine& line) {
    const PortListKind* list = RowOfRunningCommand(kPortLists);
    if (list == nullptr) return HANDLER_BAD_INPUT;
    FieldReader fields(line);
    const uint8_t entry = fields.Digits(4, 1, 1, PORT_LIST_ENTRIES);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    ShowWriter(line).Port(list->entries[entry - 1]);
    return HANDLER_OK;
}

// ---- Slot 56: one port (command 850) -----------------------------------------------
//
// 850=PPP: OptionBlock055 byte 6.

uint8_t SetSinglePort(TerminalLine& line) {
    FieldReader fields(line);
    const PositionIndex position = fields.Position(ParsePositionCode12, 4);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    const PortNumber port = LowPositionIndexToPort(position);
    uint8_t& byte = AreaByte(OptionBlock055, 6);
    byte = port;
    ReadBack check;
    check.Expect(byte == port);
    return check.Result();
}

uint8_t ShowSinglePort(TerminalLine& line) {
    ShowWriter(line).Port(AreaByte(OptionBlock055, 6));
    return HANDLER_OK;
}

// ---- Registration -----------------------------------------------------------------

constexpr HandlerSlotEntry kSlots[] = {
    // Port lists and single ports
    {55, SetPortList, ShowPortList},
    {56, SetSinglePort, ShowSinglePort},
};

// command, handlerSlot, subKind, optionIndex, bitMask
constexpr CommandHandlerBytes kCommands[] = {
    // Port lists and single ports
    {335, 55, 1, 0, 0}, {98, 55, 2, 0, 0},
    {850, 56, 0, 0, 0},
};

}  // namespace

DEFINE_HANDLER_BLOCK(HandlerSlots50Block, kSlots, kCommands);
