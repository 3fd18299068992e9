/*
 * Runs command texts against a system image and checks the replies and the bytes they store, for
 * handler slots in the thirties. A step gives a code (1 with the storing form, 249 with the show),
 * the text, the expected reply, with nullptr for a refusal, and the bytes that change. Steps of
 * one test work on the same image, so a later step relies on what earlier ones stored and their
 * order matters.
 */
#include <algorithm>
#include <cstdint>
#include <iterator>

#include "engine/system_image.h"
#include "handlers/handler_frame.h"
#include "tests/support/command_steps.h"
#include "tests/support/image_fixture.h"
#include "engine/command_descriptors.h"
#include "engine/handler_registry.h"

namespace {

using HandlerSlots30Test = ImageTest;

TEST_F(HandlerSlots30Test, CommandsSelectTheirSlots) {
    ExpectCommandSlot(30, {9260});
    ExpectCommandSlot(31, {656, 9269, 9436});
    ExpectCommandSlot(32, {9309});
    ExpectCommandSlot(35, {328, 727, 825});
    ExpectCommandSlot(36, {386, 610, 9149, 9225, 9286, 9504});
    // Written without the leading zeros of *005# and *008#: in C++ they would make octal literals,
    // and 008 would not compile.
    ExpectCommandSlot(38, {5, 8});
    ExpectCommandSlot(39, {154, 155, 407, 611});
}

// Items of 9260 take two bits each, four to a byte from option byte 10 on: item 4 with value 2 is
// 2 << 6 = 0x80, and item 5 falls to bits 1-0 of byte 11. 154 shares byte 25 with 155, whose 0x0C
// must survive 154=00.
TEST_F(HandlerSlots30Test, TwoBitItemsAndTwoDigitNibbles) {
    uint8_t* byte11 = OptionByte(11);  // items 5 and 6 low, 611 high
    // Worked out beforehand because the whole step list is built before its first step runs;
    // reading *byte11 inside the list would miss what 611 stores.
    const uint8_t after611 = static_cast<uint8_t>((*byte11 & 0x0F) | 0xF0);
    RunSteps({
        {1, "*926013#", nullptr, {}},
        {1, "*926072#", nullptr, {}},
        {1, "*926042#", "9260=4-2P", {ChangeBits(OptionByte(10), 0xC0, 0x80)}},
        {249, "*92604#", "9260=4-2c", {}},
        {1, "*61100#", nullptr, {}},
        {1, "*61115#", "611=15P", {{byte11, after611}}},
        {1, "*926052#", "9260=5-2P", {{byte11, static_cast<uint8_t>((after611 & ~0x03) | 0x02)}}},
        {249, "*611#", "611=15c", {}},
        {249, "*92605#", "9260=5-2c", {}},
        {1, "*15516#", nullptr, {}},
        {1, "*15512#", "155=12P", {ChangeBits(OptionByte(25), 0x0F, 0x0C)}},
        {1, "*15400#", "154=00P", {{OptionByte(25), 0x0C}}},
        {249, "*155#", "155=12c", {}},
        {249, "*154#", "154=00c", {}},
        // 407: a digit pair, first 1-6, second 0-4.
        {1, "*40770#", nullptr, {}},
        {1, "*40715#", nullptr, {}},
        {1, "*40765#", nullptr, {}},
        {1, "*40764#", "407=64P", {{&AreaByte(LooseOptionBytesA, 8), 0x64}}},
        {249, "*407#", "407=64c", {}},
    });
}

// Item n of 656 is bit (n - 1) % 8 of byte (n - 1) / 8. Item 24 is bit 7 of byte 2, so clearing it
// in a full map leaves 0x7F; item 09 is bit 0 of byte 1. Item 00 stores to all 24 but cannot be
// shown.
TEST_F(HandlerSlots30Test, ItemMapAndChecks) {
    uint8_t* map = &AreaByte(OptionBlock071, 0);
    RunSteps({
        {1, "*656001#", "656=00-1P", {{map, 0xFF, 3, 1}}},  // 24 bits, the high byte stays clear
        {249, "*65624#", "656=24-1c", {}},
        {249, "*65625#", nullptr, {}},
        {249, "*65600#", nullptr, {}},
        {1, "*656240#", "656=24-0P", {{map + 2, 0x7F}}},
        {1, "*656250#", nullptr, {}},
        {1, "*656000#", "656=00-0P", {{map, 0x00, 2, 1}, {map + 2, 0x00}}},
        {1, "*656091#", "656=09-1P", {{map + 1, 0x01}}},
        // 9269 and 9436 check and store nothing; their shows refuse.
        {1, "*9269031#", "9269=03-1P", {}},
        {1, "*9269041#", nullptr, {}},
        {1, "*9269032#", nullptr, {}},
        {249, "*926903#", nullptr, {}},
        {1, "*94361#", nullptr, {}},  // the unit reports nothing yet
    });
    // With this byte set, 9436 accepts the value 1 that it refused above. Steps hold commands
    // only, so the write needs a break between two runs.
    AreaByte(UnitStatusBytes, 7) = 1;
    RunSteps({
        {1, "*94361#", "9436=1P", {}},
        {1, "*94362#", nullptr, {}},
        {249, "*9436#", nullptr, {}},
    });
}

// Entry n starts at 117 + 2 * (n - 1), so entry 20 is at 155. Day and month are stored as decimal
// digits in nibbles, with the flag in bit 7 of the month: month 12 and flag 1 give 0x12 | 0x80 =
// 0x92. No year is stored, and 29 February is accepted.
TEST_F(HandlerSlots30Test, DateEntries) {
    uint8_t* entry1 = &AreaByte(OptionBlock122, 117);  // day, then month
    uint8_t* entry20 = &AreaByte(OptionBlock122, 155);
    RunSteps({
        {1, "*93090112311#", "9309=01-12,31,1P", {{entry1, 0x31}, {entry1 + 1, 0x92}}},
        {249, "*930901#", "9309=01-12,31,1c", {}},
        {1, "*93092002290#", "9309=20-02,29,0P", {{entry20, 0x29}, {entry20 + 1, 0x02}}},
        {249, "*930920#", "9309=20-02,29,0c", {}},
        {1, "*93092102290#", nullptr, {}},
        {1, "*93090113011#", nullptr, {}},
        {1, "*93090112321#", nullptr, {}},
        {1, "*93090112002#", nullptr, {}},
        {1, "*93090112312#", nullptr, {}},
        {1, "*93090100151#", nullptr, {}},  // month 00 clears only without a day
        // Month 00 without a day, or with day 00 and flag 0, empties the entry.
        {1, "*93090100#", "9309=01-00,P", {{entry1, 0}, {entry1 + 1, 0}}},
        {249, "*930901#", "9309=01-00,00,0c", {}},
        {1, "*930920000000#", "9309=20-00,00,0P", {{entry20, 0}, {entry20 + 1, 0}}},
    });
}

// Entry n is byte n - 1 of its list, and port 000 empties it. Ports are stored converted: 101 as
// 1, 156 as 56, 301 as 129. Limits differ by command: 727 refuses port 301, which 328 takes.
TEST_F(HandlerSlots30Test, UniquePortLists) {
    uint8_t* list727 = &AreaByte(OptionBlock056, 0);
    RunSteps({
        {1, "*7275101#", "727=5-101P", {{list727 + 4, 1}}},
        // A port moves: out of entry 5, into entry 2.
        {1, "*7272101#", "727=2-101P", {{list727 + 4, 0}, {list727 + 1, 1}}},
        {249, "*7272#", "727=2-101c", {}},
        {249, "*7275#", "727=5-000c", {}},
        {1, "*7271301#", nullptr, {}},
        {1, "*7279101#", nullptr, {}},
        {1, "*7272000#", "727=2-000P", {{list727 + 1, 0}}},
        {1, "*3281301#", "328=1-301P", {{&AreaByte(LooseOptionBytesF, 32), 129}}},
        {249, "*3281#", "328=1-301c", {}},
        {1, "*8255101#", nullptr, {}},
        {1, "*8251157#", nullptr, {}},
        {1, "*8254156#", "825=4-156P", {{&AreaByte(LooseOptionBytesH, 27), 56}}},
    });
}

// Each value fills one nibble and must leave the other half of its byte alone: 610 and 9149 use
// the high one, so 610=2 is stored as 0x20.
TEST_F(HandlerSlots30Test, NibbleOptions) {
    RunSteps({
        {1, "*3860#", nullptr, {}},
        {1, "*3869#", "386=9P", {ChangeBits(OptionByte(33), 0x0F, 0x09)}},
        {1, "*6102#", "610=2P", {ChangeBits(OptionByte(35), 0xF0, 0x20)}},
        {1, "*92867#", "9286=7P", {ChangeBits(&AreaByte(OptionBlock055, 12), 0x0F, 0x07)}},
        {1, "*92253#", "9225=3P", {ChangeBits(&AreaByte(OptionBlock080, 39), 0x0F, 0x03)}},
        {1, "*91495#", "9149=5P", {ChangeBits(&AreaByte(OptionBlock080, 484), 0xF0, 0x50)}},
        {249, "*386#", "386=9c", {}},
        {249, "*610#", "610=2c", {}},
        {249, "*9149#", "9149=5c", {}},
    });
}

TEST_F(HandlerSlots30Test, UsageCountReset) {
    uint8_t* block = &AreaByte(OptionBlock158, 0);
    // The sevens mark bytes around the count in bytes 9-12. A reset also clears bytes 0, 8, 13 and
    // 14, but bytes 1 and 15 are not among its changes.
    const uint8_t seeded[16] = {7, 7, 0, 0, 0,    0, 0, 0,
                                7, 1, 2, 3, 0xE4, 7, 7, 7};  // bits 7-5 of byte 12 are not counted
    std::copy(std::begin(seeded), std::end(seeded), block);
    RunSteps({
        {249, "*9504#", "9504=002113636c", {}},  // 1 << 21 | 2 << 13 | 3 << 5 | 4
        {1, "*9504000000001#", nullptr, {}},
        {1,
         "*9504000000000#",
         "9504=000000000P",
         {{block, 0}, {block + 8, 0}, {block + 9, 0, 4, 1}, {block + 13, 0, 2, 1}}},
        {249, "*9504#", "9504=000000000c", {}},
    });
}

// 005 shows its whole byte as two hex digits, 008 only the low nibble in decimal, so 0x5C reads as
// 12. Resetting 008 keeps the high nibble and leaves 0x50.
TEST_F(HandlerSlots30Test, Counters) {
    AreaByte(OptionBlock122, 73) = 0xAB;
    AreaByte(OptionBlock122, 74) = 0x5C;
    RunSteps({
        {249, "*005#", "005=ABc", {}},
        {249, "*008#", "008=12c", {}},
        {1, "*00501#", nullptr, {}},
        {1, "*00810#", nullptr, {}},
        {1, "*00500#", "005=00P", {{&AreaByte(OptionBlock122, 73), 0}}},
        {1, "*00800#", "008=00P", {{&AreaByte(OptionBlock122, 74), 0x50}}},
        {249, "*008#", "008=00c", {}},
    });
}

// The shows of slot 34; its set half takes the command without effect.
TEST_F(HandlerSlots30Test, LineAndGroupStates) {
    ExpectCommandsHaveSlots({14, 15, 99});
    records::CoLineTable12[4][0] = 0xA7;
    AreaByte(LinePortTable, 4) = 3;  // line 05 on port 3
    TerminalLineOf(3)->attributes[7] = 130;
    AreaByte(LinePortTable, 5) = 250;  // no terminal
    records::GroupRecordTable24[15][16] = 0x43;
    RunSteps({
        {249, "*01405#", "014=05-7c", {}},
        {249, "*01449#", nullptr, {}},
        {249, "*01505#", "015=05-302c", {}},
        {249, "*01501#", nullptr, {}},  // a line without a port
        {249, "*01506#", nullptr, {}},
        {249, "*09915#", "099=15-1,3c", {}},
        {249, "*09916#", nullptr, {}},
        {249, "*09900#", nullptr, {}},
    });
}

}  // namespace
