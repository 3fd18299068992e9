/*
 * Feeds typed commands to the system image and checks both the reply text and the bytes that
 * change. The first test checks which slot a command number leads to; the others hand lists of
 * steps to RunSteps. Steps that start with 1 store a value and are answered with a closing P,
 * steps that start with 249 show it and are answered with a closing c, and a null reply with no
 * changes means a refusal. Order matters, since a show reads what an earlier step stored.
 */
#include <cstdint>

#include "engine/system_image.h"
#include "handlers/handler_frame.h"
#include "tests/support/command_steps.h"
#include "tests/support/image_fixture.h"

namespace {

using HandlerSlots10Test = ImageTest;

TEST_F(HandlerSlots10Test, CommandsSelectTheirSlots) {
    ExpectCommandSlot(14, {9222});
    // The numbers are integers written without leading zeros: 062 would be octal 50, and 038 would
    // not compile.
    ExpectCommandSlot(16, {38, 49,  53,  54,  55,  56,  57,  58,  59,   62,   63,   77,
                           78, 157, 158, 512, 602, 670, 712, 848, 9218, 9240, 9312, 9533});
    ExpectCommandSlot(17, {27, 156, 318, 341, 343, 345, 354, 372});
    ExpectCommandSlot(18, {150, 151, 152, 153});
    ExpectCommandSlot(19, {80});
}

TEST_F(HandlerSlots10Test, OptionDigitsAndNibbles) {
    uint8_t* shared48 = OptionByte(48);  // 062 bits 2-0, 063 bits 6-4
    uint8_t* shared19 = OptionByte(19);  // 341 low nibble, 345 high nibble
    // The step list is built before any step runs, so the bytes after the first store are worked
    // out here. 063 must find the 5 that 062 left in bits 2-0, and 341 the 9 that 345 left in the
    // high nibble; their expected values start from these two.
    const uint8_t after062 = static_cast<uint8_t>((*shared48 & ~0x07) | 0x05);
    const uint8_t after345 = static_cast<uint8_t>((*shared19 & 0x0F) | 0x90);
    RunSteps({
        // Ranges of their own: 078 0-6, 712 and 9218 1-7, 9240 0-1, 341 0-7.
        {1, "*0787#", nullptr, {}},
        {1, "*0786#", "078=6P", {ChangeBits(OptionByte(30), 0x07, 0x06)}},
        {1, "*7120#", nullptr, {}},
        {1, "*7127#", "712=7P", {ChangeBits(OptionByte(27), 0xE0, 0xE0)}},
        {1, "*92180#", nullptr, {}},
        {1, "*92402#", nullptr, {}},
        {1, "*92400#", "9240=0P", {ChangeBits(&AreaByte(OptionBlock020, 34), 0x07, 0x00)}},
        {1, "*3418#", nullptr, {}},
        {1, "*3459#", "345=9P", {{shared19, after345}}},
        {1, "*3417#", "341=7P", {{shared19, static_cast<uint8_t>((after345 & 0xF0) | 0x07)}}},
        {249, "*345#", "345=9c", {}},
        {249, "*341#", "341=7c", {}},
        // Two commands in disjoint fields of one byte.
        {1, "*0625#", "062=5P", {{shared48, after062}}},
        {1, "*0632#", "063=2P", {{shared48, static_cast<uint8_t>((after062 & ~0x70) | 0x20)}}},
        {249, "*062#", "062=5c", {}},
        {249, "*063#", "063=2c", {}},
        // Fixed bytes, the run of 32 and a four-digit number.
        {1, "*95335#", "9533=5P", {ChangeBits(&AreaByte(OptionBlock078, 8), 0x70, 0x50)}},
        {1, "*0779#", nullptr, {}},
        {1, "*0777#", "077=7P", {ChangeBits(&AreaByte(OptionBlock080, 35), 0x0F, 0x07)}},
        {1, "*0279#", "027=9P", {ChangeBits(OptionByte(38), 0x0F, 0x09)}},
        {1, "*3728#", "372=8P", {ChangeBits(OptionByte(36), 0xF0, 0x80)}},
        {1, "*3186#", "318=6P", {ChangeBits(&AreaByte(LooseOptionBytesA, 1), 0x0F, 0x06)}},
        {249, "*318#", "318=6c", {}},
    });
}

TEST_F(HandlerSlots10Test, IndexedPorts) {
    // A three-digit port code is stored as a one-byte port number: 157 becomes 105, 201 becomes
    // 57, 248 becomes 104, and 000 stores 0 for no port. The entries are not evenly spaced, with
    // entry 0 at byte 9, entry 1 at 12 and entry 4 at 24, so one stride does not give their
    // places.
    RunSteps({
        {1, "*92221157#", "9222=1-157P", {{&AreaByte(OptionBlock040, 12), 105}}},
        {249, "*92221#", "9222=1-157c", {}},
        {1, "*92220201#", "9222=0-201P", {{&AreaByte(OptionBlock040, 9), 57}}},
        {1, "*92224248#", "9222=4-248P", {{&AreaByte(OptionBlock040, 24), 104}}},
        {249, "*92224#", "9222=4-248c", {}},
        {1, "*92221000#", "9222=1-000P", {{&AreaByte(OptionBlock040, 12), 0}}},
        {249, "*92221#", "9222=1-000c", {}},
        {1, "*92221301#", nullptr, {}},  // no 3xx positions
        {1, "*92221161#", nullptr, {}},
        {1, "*92225101#", nullptr, {}},
        {249, "*92225#", nullptr, {}},
    });
}

TEST_F(HandlerSlots10Test, OneHotChoices) {
    // Choice v is kept as the single bit v-1, so 5 is 0x10 and 8 is 0x80, and a choice of 9 has no
    // bit to go to. Choice 0 clears the byte. The commands leave gaps of their own: 152 refuses 3
    // and 153 refuses 2.
    RunSteps({
        {1, "*15035#", "150=3-5P", {{&AreaByte(OneHotChoiceTable, 12), 0x10}}},
        {249, "*1503#", "150=3-5c", {}},
        {1, "*15109#", nullptr, {}},
        // Entry digit 0 is the tenth byte.
        {1, "*15108#", "151=0-8P", {{&AreaByte(OneHotChoiceTable, 9), 0x80}}},
        {249, "*1510#", "151=0-8c", {}},
        {1, "*15213#", nullptr, {}},
        {1, "*15214#", "152=1-4P", {{&AreaByte(OneHotChoiceTable, 30), 0x08}}},
        {1, "*15210#", "152=1-0P", {{&AreaByte(OneHotChoiceTable, 30), 0x00}}},
        {1, "*15302#", nullptr, {}},
        {1, "*15303#", "153=0-3P", {{&AreaByte(OneHotChoiceTable, 29), 0x04}}},
        {249, "*1530#", "153=0-3c", {}},
    });
}

TEST_F(HandlerSlots10Test, IndexedLevels) {
    // Levels 1-4 are stored less one in bits 1-0, so 4 becomes 0x03. Entry n sits at byte n of
    // OptionBlock014, with entry 0 standing for byte 10, and the second copy at byte 16 + n of
    // LooseOptionBytesB.
    RunSteps({
        // Entries 1-7 keep a second copy; 8, 9 and 10 do not.
        {1,
         "*08014#",
         "080=1-4P",
         {ChangeBits(&AreaByte(OptionBlock014, 1), 0x03, 0x03),
          ChangeBits(&AreaByte(LooseOptionBytesB, 17), 0x03, 0x03)}},
        {1,
         "*08074#",
         "080=7-4P",
         {ChangeBits(&AreaByte(OptionBlock014, 7), 0x03, 0x03),
          ChangeBits(&AreaByte(LooseOptionBytesB, 23), 0x03, 0x03)}},
        {1, "*08084#", "080=8-4P", {ChangeBits(&AreaByte(OptionBlock014, 8), 0x03, 0x03)}},
        {1, "*08004#", "080=0-4P", {ChangeBits(&AreaByte(OptionBlock014, 10), 0x03, 0x03)}},
        {249, "*0800#", "080=0-4c", {}},
        {1, "*08010#", nullptr, {}},
        {1, "*08015#", nullptr, {}},
    });
}

}  // namespace
