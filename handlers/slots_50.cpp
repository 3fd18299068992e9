// Handler slots 50-59.
#include "engine/handler_registry.h"
#include "handlers/handler_frame.h"

namespace {

// ---- Slot 54: a four-digit number (command 9314) ----------------------------------
//
// 9314=nnnn: 0000-9999, held in OptionBlock020 bytes 6-7 (low byte first) and
// shown as exactly four digits.

constexpr uint8_t FOUR_DIGITS = 4;

uint8_t SetFourDigitNumber(TerminalLine& line) {
    FieldReader fields(line);
    const uint16_t value = fields.Digits16(4, FOUR_DIGITS, 0, 9999);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    uint8_t* word = &AreaByte(OptionBlock020, 6);
    StoreWord(value, word);
    ReadBack check;
    check.Expect(LoadWord(word) == value);
    return check.Result();
}

uint8_t ShowFourDigitNumber(TerminalLine& line) {
    ShowWriter(line).Number(LoadWord(&AreaByte(OptionBlock020, 6)), FOUR_DIGITS, 10);
    return HANDLER_OK;
}

// ---- Registration -----------------------------------------------------------------

constexpr HandlerSlotEntry kSlots[] = {
    {54, SetFourDigitNumber, ShowFourDigitNumber},
};

// command, handlerSlot, subKind, optionIndex, bitMask
constexpr CommandHandlerBytes kCommands[] = {
    {9314, 54, 0, 0, 0},
};

}  // namespace

DEFINE_HANDLER_BLOCK(HandlerSlots50Block, kSlots, kCommands);
