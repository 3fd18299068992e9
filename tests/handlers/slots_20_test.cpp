/*
 * Checks commands in seven slots between 21 and 29: plain option fields, a number lookup, and
 * fields of the four 44-byte records in OptionBlock080. Steps run in order on one image and list
 * the bytes they change. Where a command needs data that a cold start lacks, the test writes it
 * into the tables between two step lists.
 */
#include <cstdint>

#include "engine/system_image.h"
#include "handlers/handler_frame.h"
#include "tests/support/command_steps.h"
#include "tests/support/image_fixture.h"

namespace {

// Byte `b` of destination record r (1-4) of OptionBlock080.
uint8_t* RecordByte(unsigned r, unsigned b) { return &AreaByte(OptionBlock080, 41 + 44 * (r - 1) + b); }

using HandlerSlots20Test = ImageTest;

// Command numbers are plain integers here, so 10, 19, 34 and 86 are those typed as 010, 019, 034
// and 086.
TEST_F(HandlerSlots20Test, CommandsSelectTheirSlots) {
    ExpectCommandSlot(21, {505, 507});
    ExpectCommandSlot(22, {10});
    ExpectCommandSlot(23, {34, 86});
    ExpectCommandSlot(24, {19, 9232});
    ExpectCommandSlot(26, {9231, 9236, 9238, 9239});
    ExpectCommandSlot(28, {9233});
    ExpectCommandSlot(29, {115, 186, 607, 9438});
}

// A single 0 means ten and 00 means zero, so they store 10 and 0 in the low nibble. Other
// two-digit entries such as 05 and 10 are refused.
TEST_F(HandlerSlots20Test, DigitOrTen) {
    uint8_t* byte505 = &AreaByte(OptionBlock018, 0);
    uint8_t* byte507 = &AreaByte(OptionBlock018, 8);
    RunSteps({
        {1, "*5050#", "505=0P", {ChangeBits(byte505, 0x0F, 10)}},
        {249, "*505#", "505=0c", {}},
        {1, "*50500#", "505=00P", {ChangeBits(byte505, 0x0F, 0)}},
        {249, "*505#", "505=00c", {}},
        {1, "*50505#", nullptr, {}},
        {1, "*50510#", nullptr, {}},
        {1, "*5079#", "507=9P", {ChangeBits(byte507, 0x0F, 9)}},
        {249, "*507#", "507=9c", {}},
    });
}

// The lookup stores nothing; it answers with the owner of the typed number, or 99 where there is
// none. The first digit fixes how many digits must follow.
TEST_F(HandlerSlots20Test, NumberOwner) {
    // Default lengths: first digits 1-3 take three digits, 4-7 two, 8, 9 and 0 one.
    RunSteps({
        {249, "*010101##", "010=101-101c", {}},  // an extension
        {249, "*010248##", "010=248-248c", {}},
        {249, "*010399##", "010=399-99c", {}},  // nobody's
        {249, "*0101011#", nullptr, {}},        // four digits where three are due
        {249, "*01010##", nullptr, {}},
        {249, "*01077##", "010=77-722c", {}},  // a short number
        {249, "*0108##", "010=8-13c", {}},     // a code number
        {249, "*0100##", "010=0-00c", {}},
        {249, "*01041##", "010=41-99c", {}},
    });
    // A pair number is found before an extension, a special port's number after.
    records::NumberRecordTable[250][0] = 0x39;
    // 399 is packed from the left as 39 90, the unused last nibble being 0.
    records::NumberRecordTable[250][1] = 0x90;
    RunSteps({{249, "*010399##", "010=399-802c", {}}});
    // Bytes 6-7 belong to pair 604 and bytes 8-9 to 605. The special port still holds 399, so the
    // answer changing from 802 to 604 shows the search order.
    AreaByte(PairNumberTable, 6) = 0x39;
    AreaByte(PairNumberTable, 7) = 0x90;
    AreaByte(PairNumberTable, 8) = 0x41;
    RunSteps({
        {249, "*010399##", "010=399-604c", {}},
        {249, "*01041##", "010=41-605c", {}},  // two digits compare the first byte only
    });
}

TEST_F(HandlerSlots20Test, LineOrNumber) {
    uint8_t* number034 = &AreaByte(LooseDialNumbers, 0);
    RunSteps({
        {1, "*034149#", nullptr, {}},
        {1, "*03417#", nullptr, {}},  // a line takes two digits
        {1, "*0343#", nullptr, {}},
        {1,
         "*03420312345678#",
         "034=2-0312345678P",
         {{number034, 0xA3},
          {number034 + 1, 0x12},
          {number034 + 2, 0x34},
          {number034 + 3, 0x56},
          {number034 + 4, 0x78}}},
        // The show gives what is stored, whichever kind is typed.
        {249, "*0341#", "034=1-0312345678c", {}},
        {249, "*0342#", "034=2-0312345678c", {}},
        {249, "*0343#", nullptr, {}},
        // A line empties the number.
        {1,
         "*034107#",
         "034=1-07P",
         {{&AreaByte(DialEntryTable3, 0), 7},
          {number034, 0x00},
          {number034 + 1, 0x00},
          {number034 + 2, 0x00},
          {number034 + 3, 0x00},
          {number034 + 4, 0x00}}},
        {249, "*0342#", "034=2-07c", {}},
        // And a number sets the line to 0.
        {1, "*03425#", "034=2-5P", {{&AreaByte(DialEntryTable3, 0), 0}, {number034, 0x50}}},
        {1, "*086148#", "086=1-48P", {{&AreaByte(OptionBlock058, 0), 48}}},
        {249, "*0861#", "086=1-48c", {}},
    });
}

// 019 goes through TerminalIndexTable to a terminal and is refused while the entry names none.
TEST_F(HandlerSlots20Test, RecordFlags) {
    RunSteps({
        {1, "*923221#", "9232=2-1P", {ChangeBits(RecordByte(2, 0), 0x04, 0x04)}},
        {249, "*92322#", "9232=2-1c", {}},
        {1, "*923251#", nullptr, {}},
        {1, "*923212#", nullptr, {}},
        // 019 finds no terminal in a cold-started image.
        {1, "*019021#", nullptr, {}},
        {249, "*01902#", nullptr, {}},
    });
    // Entry 2 is TerminalIndexTable byte 19; entry 10 byte 106.
    AreaByte(TerminalIndexTable, 19) = 5;
    AreaByte(TerminalIndexTable, 106) = 250;  // no such terminal
    // Terminal numbers count from 1, so the 5 planted above selects TerminalLines[4]. The
    // reference sees what the steps write.
    uint8_t& flags = TerminalLines[4].attributes[5];
    flags = 0x01;
    RunSteps({
        {1, "*019021#", "019=02-1P", {}},
        {249, "*01902#", "019=02-1c", {}},
    });
    // The 019 steps list no changes, so the byte is compared here. Bit 7 is the flag; bit 0 was
    // set beforehand to show that it is kept.
    EXPECT_EQ(flags, 0x81);
    RunSteps({
        {1, "*019020#", "019=02-0P", {}},
        {1, "*019101#", nullptr, {}},
        {249, "*01910#", nullptr, {}},
        {1, "*019111#", nullptr, {}},
    });
    EXPECT_EQ(flags, 0x01);
}

// Moving the 3 of 9231 also rewrites its former holder, so a step may list two records. 9236 uses
// the low three bits of byte 2, whose high nibble is 9226's. 9238 and 9239 share byte 0: 3 in bits
// 5-4 is 0x30, and setting 9239 to 0 leaves it standing.
TEST_F(HandlerSlots20Test, RecordFields) {
    RunSteps({
        {1, "*923124#", nullptr, {}},
        // 3 stands in one record at most: record 1 falls back to 1, the others to 0.
        {1, "*923123#", "9231=2-3P", {{RecordByte(2, 39), 3}}},
        {1, "*923133#", "9231=3-3P", {{RecordByte(2, 39), 0}, {RecordByte(3, 39), 3}}},
        {1, "*923113#", "9231=1-3P", {{RecordByte(3, 39), 0}, {RecordByte(1, 39), 3}}},
        {1, "*923143#", "9231=4-3P", {{RecordByte(1, 39), 1}, {RecordByte(4, 39), 3}}},
        {1, "*923142#", "9231=4-2P", {{RecordByte(4, 39), 2}}},
        {249, "*92314#", "9231=4-2c", {}},
        {1, "*923615#", nullptr, {}},
        {1, "*923614#", "9236=1-4P", {ChangeBits(RecordByte(1, 2), 0x07, 4)}},
        {1, "*923833#", "9238=3-3P", {ChangeBits(RecordByte(3, 0), 0x30, 0x30)}},
        {1, "*923930#", "9239=3-0P", {{RecordByte(3, 0), 0x30}}},
        {249, "*92383#", "9238=3-3c", {}},
        {249, "*92393#", "9239=3-0c", {}},
        {249, "*92395#", nullptr, {}},
    });
}

// A three-character item holds either a port or a code, and setting one clears the other's byte.
// Port 157 is stored as 105; code 712 as 0x80 plus 12, which is 0x8C. Bit 7 keeps code 700 (0x80)
// apart from an empty item (0x00).
TEST_F(HandlerSlots20Test, RecordDestinations) {
    uint8_t* number2 = RecordByte(1, 13);
    uint8_t* port5 = RecordByte(1, 30);
    uint8_t* code5 = RecordByte(1, 41);
    RunSteps({
        {1, "*9233120312#", "9233=1,2-0312P", {{number2, 0xA3}, {number2 + 1, 0x12}}},
        {249, "*923312#", "9233=1,2-0312c", {}},
        {1, "*923312000#", "9233=1,2-000P", {{number2, 0}, {number2 + 1, 0}}},
        {249, "*923312#", "9233=1,2-c", {}},
        {1, "*9233150000#", nullptr, {}},  // items 4-6 take exactly three characters
        {1, "*923315157#", "9233=1,5-157P", {{port5, 105}}},
        {249, "*923315#", "9233=1,5-157c", {}},
        {1, "*923315712#", "9233=1,5-712P", {{port5, 0}, {code5, 0x8C}}},
        {249, "*923315#", "9233=1,5-712c", {}},
        {1, "*923315716#", nullptr, {}},
        {1, "*9233151571#", nullptr, {}},
        {1, "*92331515#", nullptr, {}},
        {1, "*923315301#", "9233=1,5-301P", {{port5, 129}, {code5, 0x00}}},
        // "000" empties an item that holds a code.
        {1, "*923316700#", "9233=1,6-700P", {{code5 + 1, 0x80}}},
        {1, "*923316000#", "9233=1,6-000P", {{code5 + 1, 0x00}}},
        {249, "*923316#", "9233=1,6-000c", {}},
        {1, "*923357157#", nullptr, {}},
        {1, "*923317157#", nullptr, {}},
        {249, "*923317#", nullptr, {}},
    });
}

// 115 and 186 store the typed level less one, so 6 goes in bits 7-5 as 5, while 607 and 9438 store
// the digit itself. For 115, 0 and 7 are refused.
TEST_F(HandlerSlots20Test, LevelOptions) {
    RunSteps({
        {1, "*1156#", "115=6P", {ChangeBits(OptionByte(5), 0xE0, 5 << 5)}},
        {249, "*115#", "115=6c", {}},
        {1, "*1157#", nullptr, {}},
        {1, "*1150#", nullptr, {}},
        {1, "*1863#", "186=3P", {ChangeBits(&AreaByte(OptionBlock118, 0), 0x07, 2)}},
        {249, "*186#", "186=3c", {}},
        {1, "*6076#", "607=6P", {ChangeBits(&AreaByte(LooseOptionBytesA, 4), 0x70, 6 << 4)}},
        {249, "*607#", "607=6c", {}},
        {1, "*94381#", "9438=1P", {ChangeBits(&AreaByte(AddressSettingsB, 115), 0x07, 1)}},
        {249, "*9438#", "9438=1c", {}},
    });
}

}  // namespace
