// Handler slots 150-159.
#include "engine/handler_registry.h"
#include "handlers/co_line_fields.h"
#include "handlers/handler_frame.h"

namespace {

// ---- Slot 152: two flags of a CO line (commands 600, 331) ---------------------------
//
// The descriptor's bitMask in CoLineTable20 bytes 7 and 15 (600) or 5 and 13
// (331).

constexpr CoLinePair kBitPairs[] = {
    {1, 7, {}, true, 0, 1},
    {2, 5, {}, true, 0, 1},
};

// ---- Registration -----------------------------------------------------------------

constexpr HandlerSlotEntry kSlots[] = {
    {152, SetCoLinePairOf<kBitPairs>, ShowCoLinePairOf<kBitPairs>},
};

// command, handlerSlot, subKind, optionIndex, bitMask
constexpr CommandHandlerBytes kCommands[] = {
    {600, 152, 1, 0, 0x01},
    {331, 152, 2, 0, 0x08},
};

}  // namespace

DEFINE_HANDLER_BLOCK(HandlerSlots150Block, kSlots, kCommands);
