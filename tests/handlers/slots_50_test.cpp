/*
 * Checks commands that store number pairs, a day and time, packed dial digits and ports, by
 * running command texts and comparing replies and changed bytes. Steps with code 1 use the storing
 * form and those with 249 the show; a nullptr reply means the command is refused and changes
 * nothing. The steps of a test build on one image, so a clear is tested on what earlier steps or
 * the lines before them stored. Typed entry numbers start at 1 while the tables are indexed from
 * 0.
 */
#include <cstddef>
#include <cstring>

#include "engine/system_image.h"
#include "tests/support/command_steps.h"
#include "tests/support/image_fixture.h"
#include "engine/command_descriptors.h"
#include "engine/handler_registry.h"

namespace {

// The offset counts bytes and is not checked, so callers must keep it inside the area.
uint8_t* Byte(uint8_t* area, size_t offset) { return area + offset; }

// Slots 50, 52, 53, 57 and 58: value pairs, day and time, dial-number tables.
using ValuePairsAndDialTablesTest = ImageTest;

TEST_F(ValuePairsAndDialTablesTest, EveryCommandHasItsSlot) {
    ExpectCommandSlot(50, {9320, 9322, 9324, 9326});
    ExpectCommandSlot(52, {9311});
    ExpectCommandSlot(53, {103, 141, 162});
    ExpectCommandSlot(57, {9321, 9323, 9325, 9327});
    ExpectCommandSlot(58, {361});
}

// The two values of a pair go to the same offset in two blocks: 60 bytes per command, 4 per entry,
// plus the item. For 9326, entry 15, item 3 that is 3 * 60 + 14 * 4 + 3 = 180 + 56 + 3. Entries
// above 15, items 0 and 4 and the value 256 are refused. 9311 stores minute, hour and day in that
// order as plain binary, with day 28 accepted and 29 refused.
TEST_F(ValuePairsAndDialTablesTest, ValuePairsAndDayTime) {
    RunSteps({
        {1, "*9320011012255#", "9320=01,1-012,255P", {{Byte(DataBlock028, 1), 12}, {Byte(DataBlock029, 1), 255}}},
        {1,
         "*9326153200100#",
         "9326=15,3-200,100P",
         {{Byte(DataBlock028, 180 + 56 + 3), 200}, {Byte(DataBlock029, 180 + 56 + 3), 100}}},
        {249, "*9326153#", "9326=15,3-200,100c", {}},
        {249, "*9322153#", "9322=15,3-000,000c", {}},
        {1, "*9320161012255#", nullptr, {}},
        {1, "*9320014012255#", nullptr, {}},
        {1, "*9320010012255#", nullptr, {}},
        {1, "*9320011256000#", nullptr, {}},
        {249, "*9320164#", nullptr, {}},
        // 9311: day 00 with no hour clears.
        {1,
         "*9311281234#",
         "9311=28,12,34P",
         {{Byte(OptionBlock020, 22), 34}, {Byte(OptionBlock020, 23), 12}, {Byte(OptionBlock020, 24), 28}}},
        {249, "*9311#", "9311=28,12,34c", {}},
        {1, "*9311291234#", nullptr, {}},
        {1, "*9311052400#", nullptr, {}},
        {1, "*9311051260#", nullptr, {}},
        {1, "*9311001234#", nullptr, {}},
        {1,
         "*931100#",
         "9311=00,P",
         {{Byte(OptionBlock020, 22), 0}, {Byte(OptionBlock020, 23), 0}, {Byte(OptionBlock020, 24), 0}}},
        {249, "*9311#", "9311=00c", {}},
    });
}

// Digits are packed two to a byte, high nibble first, and a zero nibble ends a shorter number:
// 12345 becomes 12 34 50. The digit 0 is therefore stored as 0xA, so 0123 becomes A1 23. Sixteen
// digits fill all eight bytes and leave no room for an end mark. A lone "0" clears an entry in 141
// and 162.
TEST_F(ValuePairsAndDialTablesTest, DialTables) {
    uint8_t* rec141 = records::DataBlock012[4];  // entry 5
    uint8_t* rec162 = records::DataBlock086[4];
    // Marker bytes behind the digits; no step lists them as changed, so clearing an entry or the
    // whole table must leave them at 0x77.
    rec141[5] = 0x77;  // past the five bytes of an entry's digits
    rec162[3] = 0x77;
    RunSteps({
        {1, "*1410512345#", "141=05-12345P", {{rec141, 0x12}, {rec141 + 1, 0x34}, {rec141 + 2, 0x50}}},
        {249, "*14105#", "141=05-12345c", {}},
        {1, "*141050123#", nullptr, {}},  // no leading "0"
        {1, "*1410012#", nullptr, {}},    // entry 00 takes only "0"
        {1, "*141330#", nullptr, {}},
        {1, "*141321#", "141=32-1P", {{records::DataBlock012[31], 0x10}}},
        {1, "*141050#", "141=05-0P", {{rec141, 0}, {rec141 + 1, 0}, {rec141 + 2, 0}}},
        {1, "*1410512#", "141=05-12P", {{rec141, 0x12}}},
        // The whole table: entries 5 and 32, their other bytes kept.
        {1, "*141000#", "141=00-0P", {{rec141, 0}, {records::DataBlock012[31], 0}}},
        // 103 takes a leading "0" and sixteen digits.
        {1, "*103050123#", "103=05-0123P", {{records::DataBlock093[4], 0xA1}, {records::DataBlock093[4] + 1, 0x23}}},
        {249, "*10305#", "103=05-0123c", {}},
        {1,
         "*103201234567890123456#",
         "103=20-1234567890123456P",
         {{records::DataBlock093[19], 0x12},
          {records::DataBlock093[19] + 1, 0x34},
          {records::DataBlock093[19] + 2, 0x56},
          {records::DataBlock093[19] + 3, 0x78},
          {records::DataBlock093[19] + 4, 0x9A},
          {records::DataBlock093[19] + 5, 0x12},
          {records::DataBlock093[19] + 6, 0x34},
          {records::DataBlock093[19] + 7, 0x56}}},
        {249, "*10320#", "103=20-1234567890123456c", {}},
        {1, "*103210#", nullptr, {}},
        // 162: five digits; a clear leaves the record's fourth byte.
        {1, "*1620512345#", "162=05-12345P", {{rec162, 0x12}, {rec162 + 1, 0x34}, {rec162 + 2, 0x50}}},
        {249, "*16205#", "162=05-12345c", {}},
        {1, "*162050123#", nullptr, {}},
        {1, "*162050#", "162=05-0P", {{rec162, 0}, {rec162 + 1, 0}, {rec162 + 2, 0}}},
        {249, "*16205#", "162=05-c", {}},
        {249, "*16200#", nullptr, {}},
    });
}

// An entry is four bytes, three for up to five packed digits and one for a value of 1-15. Entry n
// starts at 4 * (n - 1), so entry 200 is at 796 and the table of 9323 follows at 800. Value and
// digits come together or not at all; 00 without digits clears.
TEST_F(ValuePairsAndDialTablesTest, CodedDialEntries) {
    uint8_t* e5 = Byte(DataBlock027, 16);
    uint8_t* e200 = Byte(DataBlock027, 796);
    uint8_t* table2 = Byte(DataBlock027, 800);
    RunSteps({
        {1, "*9321005031234#", "9321=005-03,1234P", {{e5, 0x12}, {e5 + 1, 0x34}, {e5 + 3, 3}}},
        {249, "*9321005#", "9321=005-03,1234c", {}},
        {1, "*9321005001#", nullptr, {}},  // value 00 with digits
        {1, "*932100503#", nullptr, {}},   // a value with no digits
        {1, "*9321000031#", nullptr, {}},
        {1, "*9321201031#", nullptr, {}},
        {1, "*9321005161#", nullptr, {}},
        {249, "*9321000#", nullptr, {}},
        {1, "*932100500#", "9321=005-00,P", {{e5, 0}, {e5 + 1, 0}, {e5 + 3, 0}}},
        {249, "*9321005#", "9321=005-00,c", {}},
        {1,
         "*93212001598765#",
         "9321=200-15,98765P",
         {{e200, 0x98}, {e200 + 1, 0x76}, {e200 + 2, 0x50}, {e200 + 3, 15}}},
        {1, "*9323001011#", "9323=001-01,1P", {{table2, 0x10}, {table2 + 3, 1}}},
        // Entry 000 clears table 1 only.
        {1, "*932100000#", "9321=000-00,P", {{e200, 0}, {e200 + 1, 0}, {e200 + 2, 0}, {e200 + 3, 0}}},
        {249, "*9323001#", "9323=001-01,1c", {}},
    });
}

// A record holds two numbers of six bytes each, the second from byte 6. The second needs a first,
// so clearing the first with 00000 empties both. Eleven digits end in a half-used byte:
// 12345678901 becomes 12 34 56 78 9A 10.
TEST_F(ValuePairsAndDialTablesTest, DialPairs) {
    uint8_t* rec10 = records::DialPairTable96[9];
    uint8_t* rec96 = records::DialPairTable96[95];
    // First and last byte of the last record, so that the clear through entry 00 is seen to reach
    // the end of the table.
    rec96[0] = rec96[11] = 0x11;
    RunSteps({
        {1, "*36110212#", nullptr, {}},  // no second number before a first
        {1, "*361101123#", "361=10,1-123P", {{rec10, 0x12}, {rec10 + 1, 0x30}}},
        {1,
         "*36110212345678901#",
         "361=10,2-12345678901P",
         {{rec10 + 6, 0x12},
          {rec10 + 7, 0x34},
          {rec10 + 8, 0x56},
          {rec10 + 9, 0x78},
          {rec10 + 10, 0x9A},
          {rec10 + 11, 0x10}}},
        {249, "*361102#", "361=10,2-12345678901c", {}},
        {249, "*361101#", "361=10,1-123c", {}},
        {1,
         "*36110200000#",
         "361=10,2-00000P",
         {{rec10 + 6, 0}, {rec10 + 7, 0}, {rec10 + 8, 0}, {rec10 + 9, 0}, {rec10 + 10, 0}, {rec10 + 11, 0}}},
        {1, "*36110212#", "361=10,2-12P", {{rec10 + 6, 0x12}}},
        {1, "*36110100000#", "361=10,1-00000P", {{rec10, 0}, {rec10 + 1, 0}, {rec10 + 6, 0}}},
        {1, "*36100200000#", nullptr, {}},
        {1, "*36100112#", nullptr, {}},
        {1, "*3610010000#", nullptr, {}},  // four zeros are a number
        {1, "*361971123#", nullptr, {}},
        {1, "*361103123#", nullptr, {}},
        {249, "*361001#", nullptr, {}},
        {1, "*36100100000#", "361=00,1-00000P", {{rec96, 0}, {rec96 + 11, 0}}},
    });
}

// Slot 54: a four-digit number.
using HandlerSlots50Test = ImageTest;

TEST_F(HandlerSlots50Test, CommandsSelectTheirSlots) { ExpectCommandSlot(54, {9314}); }

// The number is stored in binary with the low byte first. Replies keep four digits, so 42 comes
// back as 0042, and storing it must also clear the high byte left by 9876.
TEST_F(HandlerSlots50Test, FourDigitNumber) {
    uint8_t* word = &AreaByte(OptionBlock020, 6);
    RunSteps({
        {1, "*93149876#", "9314=9876P", {{word, 0x94}, {word + 1, 0x26}}},  // 9876 = 0x2694
        {249, "*9314#", "9314=9876c", {}},
        {1, "*93140042#", "9314=0042P", {{word, 42}, {word + 1, 0}}},
        {249, "*9314#", "9314=0042c", {}},
        {1, "*93140000#", "9314=0000P", {{word, 0}}},
        {249, "*9314#", "9314=0000c", {}},
    });
}

// Ports are stored converted, and not simply less 100: 248 becomes 104, 157 becomes 105, 160
// becomes 108 and 301 becomes 129. In 335, entry 0 with port 000 clears the whole list; by then
// entry 3 is already empty, so only entry 8 changes. 850 holds a single port and takes no entry
// digit.
TEST_F(HandlerSlots50Test, PortListsAndASinglePort) {
    ExpectCommandsHaveSlots({335, 98, 850});
    uint8_t* list335 = &AreaByte(OptionBlock003, 34);
    uint8_t* list098 = &AreaByte(OptionBlock080, 0);
    RunSteps({
        {1, "*3353301#", "335=3-301P", {{list335 + 2, 129}}},
        {1, "*3358157#", "335=8-157P", {{list335 + 7, 105}}},
        {249, "*3353#", "335=3-301c", {}},
        {1, "*3350101#", nullptr, {}},
        {1, "*3353000#", "335=3-000P", {{list335 + 2, 0}}},
        {1, "*3350000#", "335=0-000P", {{list335 + 7, 0}}},
        {249, "*3350#", nullptr, {}},
        {1, "*0981248#", "098=1-248P", {{list098, 104}}},
        {1, "*0980000#", nullptr, {}},  // 098 has no entry 0
        {1, "*0982157#", nullptr, {}},
        {1, "*0982301#", nullptr, {}},
        {249, "*0981#", "098=1-248c", {}},
        {1, "*850160#", "850=160P", {{&AreaByte(OptionBlock055, 6), 108}}},
        {1, "*850301#", nullptr, {}},
        {249, "*850#", "850=160c", {}},
    });
}

}  // namespace
