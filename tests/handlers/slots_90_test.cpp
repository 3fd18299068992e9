#include <cstring>
#include <vector>

#include "engine/extension_index.h"
#include "engine/system_image.h"
#include "tests/support/command_steps.h"
#include "tests/support/image_fixture.h"

namespace {

using HandlerSlots90Test = ImageTest;

uint8_t* Line20(unsigned i) { return records::CoLineTable20[i - 1]; }
uint8_t* PortRecord(unsigned p) { return records::PortTable52[p - 1]; }

TEST_F(HandlerSlots90Test, CommandsSelectTheirSlots) {
    ExpectCommandSlot(90, {110, 117});
    ExpectCommandSlot(91, {112});
    ExpectCommandSlot(92, {641, 651});
    ExpectCommandSlot(94, {82});
    ExpectCommandSlot(95, {323, 333});
    ExpectCommandSlot(96, {11});
    ExpectCommandSlot(97, {16});
    ExpectCommandSlot(98, {18});
    ExpectCommandSlot(99, {17});
}

TEST_F(HandlerSlots90Test, LineItemBits) {
    std::vector<Change> allItems;
    for (unsigned i = 2; i <= 3; ++i) {
        allItems.push_back({Line20(i) + 4, 0xFC});
        allItems.push_back({Line20(i) + 12, 0xFC});
    }
    RunSteps({
        // k = 0 sets bits 2-7 of bytes 4 and 12 of every line of the range.
        {1, "*1100203#01#", "110=02,03,0-1P", allItems},
        {249, "*11003#6#", "110=03,,6-1c", {}},
        // 117 with k = 3 changes bit 4 of byte 12 only.
        {1, "*11705#31#", "117=05,,3-1P", {{Line20(5) + 12, 0x14}}},
        {1, "*11705#30#", "117=05,,3-0P", {{Line20(5) + 12, 0x04}}},
        {1, "*11705#31#", "117=05,,3-1P", {{Line20(5) + 12, 0x14}}},
        {249, "*11705#3#", "117=05,,3-1c", {}},
        {249, "*11005#3#", "110=05,,3-0c", {}},
        {1, "*11005#71#", nullptr, {}},
        {1, "*11005#32#", nullptr, {}},
        {1, "*110054#31#", nullptr, {}},   // a one-digit last line
        {1, "*1100503#31#", nullptr, {}},  // backwards
        {249, "*11005#0#", nullptr, {}},   // a show names one item
        {249, "*1100506#3#", nullptr, {}},
    });
}

TEST_F(HandlerSlots90Test, LineFields) {
    RunSteps({
        // 112 stores c - 1 and shows c.
        {1, "*11201028#", "112=01,02-8P", {ChangeBits(Line20(1) + 2, 0x07, 7), ChangeBits(Line20(2) + 2, 0x07, 7)}},
        {249, "*11202##", "112=02,-8c", {}},
        {1, "*11201#0#", nullptr, {}},
        {1, "*11201#9#", nullptr, {}},
    });
    RunSteps({
        // 641 refuses 00, 651 stores it.
        {1, "*64101#00#", nullptr, {}},
        {1, "*64101#15#", "641=01,-15P", {ChangeBits(Line20(1) + 2, 0xF0, 0xF0)}},
        {249, "*64101##", "641=01,-15c", {}},
        {1, "*64101#16#", nullptr, {}},
        {1, "*651484800#", "651=48,48-00P", {}},
        {1, "*6514848#09#", nullptr, {}},  // the data field after a full range closes by itself
        {1,
         "*651474809#",
         "651=47,48-09P",
         {ChangeBits(records::CoLineTable16[46] + 13, 0x0F, 9), ChangeBits(records::CoLineTable16[47] + 13, 0x0F, 9)}},
        {249, "*65148##", "651=48,-09c", {}},
        {1, "*01601321#", "016=01,32-1P",
         [] {
             std::vector<Change> c;
             for (unsigned i = 1; i <= 32; ++i) c.push_back(ChangeBits(records::NumberedTable52[i - 1], 0x80, 0x80));
             return c;
         }()},
        {1, "*01633#1#", nullptr, {}},
        {249, "*01632##", "016=32,-1c", {}},
        {1, "*01632#0#", "016=32,-0P", {ChangeBits(records::NumberedTable52[31], 0x80, 0)}},
    });
}

// 323 takes only ports of the line's group (the high nibble of byte 2): bit g
// of the map in bytes 5-6 of each port's record.
TEST_F(HandlerSlots90Test, LinePortPairs) {
    Line20(3)[2] = 0x90;  // group 9: bit 1 of byte 6
    Line20(4)[2] = 0x00;  // no group: no check
    PortRecord(1)[6] = 0x02;
    PortRecord(2)[6] = 0x00;
    RunSteps({
        {1, "*32303#101102#", nullptr, {}},
        {1, "*32304#101102#", "323=04,-101,102P", {{Line20(4) + 8, 1}, {Line20(4) + 16, 2}}},
        {1, "*32303#101#", "323=03,-101,P", {{Line20(3) + 8, 1}, {Line20(3) + 16, 1}}},  // QQQ left empty is PPP
        {1, "*3230304102#", nullptr, {}},  // port 2 is not in line 3's group
        {1, "*32304#000#", "323=04,-000,P", {{Line20(4) + 8, 0}, {Line20(4) + 16, 0}}},
        {249, "*32303##", "323=03,-101,101c", {}},
        // 333 checks nothing and writes bytes 9 and 17.
        {1, "*3330304301000#", "333=03,04-301,000P", {{Line20(3) + 9, 129}, {Line20(4) + 9, 129}}},
        {249, "*33304##", "333=04,-301,000c", {}},
        {1, "*33304#379#", nullptr, {}},
        {1, "*33304#379000#", nullptr, {}},
    });
}

TEST_F(HandlerSlots90Test, ExtensionNumbers) {
    uint8_t* ext = records::ExtensionNumberTable[0];
    uint8_t* copy = records::NumberRecordTable[0];
    AreaByte(OptionBlock014, 4) = 0x03;  // numbers that begin with 4 have four digits
    RunSteps({
        {1, "*08210112#", nullptr, {}},  // numbers that begin with 1 have three digits
        // The number-ordered index files port 1 (its head and its count).
        {1,
         "*0821014321#",
         "082=101-4321P",
         {{ext, 0x43},
          {ext + 1, 0x21},
          {copy, 0x43},
          {copy + 1, 0x21},
          {ExtensionIndexHeads, 1},
          {ExtensionIndexMarks, 1}}},
        {249, "*082101#", "082=101-4321c", {}},
        // 7vv: only when the number has at most two digits, and not 726-738 or 765-780.
        {1, "*08272659#", nullptr, {}},
        // 55 takes the factory number 5 of short number 45 away.
        {1,
         "*08272555#",
         "082=725-55P",
         {{&AreaByte(ShortNumberTable, 25), 0x55}, {&AreaByte(ShortNumberTable, 45), 0}}},
        {249, "*082725#", "082=725-55c", {}},
        {1, "*082725123#", nullptr, {}},
        {249, "*082726#", nullptr, {}},
        // 6vv: the pair numbers 1-16.
        // 123 is port 23's extension number: both copies go.
        {1,
         "*082616123#",
         "082=616-123P",
         {{&AreaByte(PairNumberTable, 30), 0x12},
          {&AreaByte(PairNumberTable, 31), 0x30},
          {ext + 8 * 22, 0},
          {ext + 8 * 22 + 1, 0},
          {copy + 10 * 22, 0}}},
        {1, "*082617123#", nullptr, {}},
        {249, "*082616#", "082=616-123c", {}},
        // 8vv: entries 0 and 21 only.
        {1,
         "*08282155#",
         "082=821-55P",
         {{&AreaByte(SpecialNumberTable, 21), 0x55}, {&AreaByte(ShortNumberTable, 25), 0}}},
        {1, "*08282055#", nullptr, {}},
        {249, "*082821#", "082=821-55c", {}},
        {249, "*082999#", nullptr, {}},
        {1, "*082000123#", nullptr, {}},
    });
    // A number that another port holds is taken from it; 999 only purges.
    RunSteps({
        {1,
         "*0821024321#",
         "082=102-4321P",
         {{ext, 0},
          {ext + 1, 0},
          {copy, 0},
          {copy + 1, 0},
          {ext + 8, 0x43},
          {ext + 9, 0x21},
          {copy + 10, 0x43},
          {copy + 11, 0x21},
          {ExtensionIndexHeads, 2}}},
    });
    EXPECT_EQ(ExtensionIndexOrder(EXTENSION_INDEX_NUMBER_LIST), std::vector<uint8_t>{2});
    RunSteps({
        {1,
         "*0829994321#",
         "082=999-4321P",
         {{ext + 8, 0},
          {ext + 9, 0},
          {copy + 10, 0},
          {copy + 11, 0},
          {ExtensionIndexHeads, 0},
          {ExtensionIndexMarks, 0}}},
    });
    EXPECT_TRUE(ExtensionIndexOrder(EXTENSION_INDEX_NUMBER_LIST).empty());
}

TEST_F(HandlerSlots90Test, CardTypes) {
    RunSteps({
        {249, "*01107#", "011=07-255c", {}},
        {249, "*01174#", "011=74-255c", {}},
        {249, "*01102#", nullptr, {}},
        {249, "*01176#", nullptr, {}},
        {249, "*01118#", nullptr, {}},  // an item without a slot
    });
    AreaByte(UnitStatusBytes, 7) = 1;
    AreaByte(UnitStatusBytes, 9) = 1;
    AreaByte(UnitStatusBytes, 11) = 1;
    AreaByte(SlotCardTableB, 0) = 12;
    AreaByte(SlotCardTableB, 2) = 209;
    const uint8_t ports[] = {1, 2, 3, 200};
    std::memcpy(records::SlotPortTypeTable[2], ports, sizeof ports);
    RunSteps({
        {249, "*01107#", "011=07-003c", {}},
        {249, "*01174#", "011=74-013c", {}},
        {249, "*01175#", "011=75-128c", {}},
        {249, "*01111#", "011=11-012c", {}},
        {249, "*01112#", "011=12-001,002,003,200c", {}},
    });
    AreaByte(UnitStatusBytes, 10) = 1;
    RunSteps({{249, "*01174#", "011=74-014c", {}}});
}

TEST_F(HandlerSlots90Test, TerminalFlags) {
    AreaByte(TerminalIndexTable, 0) = 5;
    AreaByte(TerminalIndexTable, 2) = 250;  // no terminal
    TerminalLineOf(5)->attributes[2] = 0x03;
    TerminalZeroStatus[0] = 0x03;
    RunSteps({
        {1, "*017011#", "017=01-1P", {}},  // the terminal lines are no image settings
        {249, "*01701#", "017=01-1c", {}},
        {1, "*017000#", "017=00-0P", {}},
        {1, "*017001#", "017=00-1P", {{TerminalZeroStatus, 0x83}}},
        {1, "*017021#", nullptr, {}},
        {1, "*017031#", nullptr, {}},
        {1, "*017111#", nullptr, {}},
        {1, "*017012#", nullptr, {}},
        // 018: bit 1 only for index 0, then bit 0.
        {249, "*01800#", "018=00-11c", {}},
        {249, "*01801#", "018=01-01c", {}},
        {249, "*01802#", nullptr, {}},
        {249, "*01803#", nullptr, {}},
    });
    EXPECT_EQ(TerminalLineOf(5)->attributes[2], 0x83);
}

}  // namespace
