/*
 * Checks preset loading, word entries and packed bit fields for commands in slots 210-215. 9361
 * and 169 overwrite groups of bytes and store after a confirming 1; the item commands 9160-9172
 * store without one and can take a from-to pair of targets. Steps share one image, so each change
 * list rests on what earlier steps left.
 */
#include "engine/system_image.h"
#include "tests/support/command_steps.h"
#include "tests/support/image_fixture.h"

namespace {

// d counts from 1; 0 would wrap in the unsigned d - 1 and index outside the table.
uint8_t* DialEntry(unsigned d) { return records::DialEntryTable20[d - 1]; }

using HandlerSlots210Test = ImageTest;

TEST_F(HandlerSlots210Test, EveryCommandHasItsSlot) {
    ExpectCommandSlot(210, {9361});
    ExpectCommandSlot(211, {169});
    ExpectCommandSlot(212, {9160});
    ExpectCommandSlot(213, {9162, 9163});
    ExpectCommandSlot(215, {9171, 9172});
}

// The cold start holds mode 1 and the presets of modes 0-1; mode 2 loads the
// other pair's words and bytes 14, mode 0 brings the first pair back.
TEST_F(HandlerSlots210Test, PresetModes9361) {
    // The mode is in bits 7-6, so mode 1 is 0x40, 2 is 0x80 and 3 is 0xC0.
    uint8_t* mode = &AreaByte(OptionBlock080, 40);
    // Words are stored low byte first: 480 is 0x1E0 and 360 is 0x168, so just the low byte
    // changes. A run of 3 with stride 2 covers the low bytes of the words at 8, 10 and 12.
    const std::vector<Change> toModes23 = {
        {mode, 0x80},
        {DialEntry(1) + 12, 0x68},  // word 3: 480 -> 360
        {DialEntry(1) + 14, 8},
        {DialEntry(2) + 12, 0x68},
        {DialEntry(2) + 14, 8},
        {DialEntry(5) + 14, 8},
        {DialEntry(16) + 8, 120, 3, 2},
        {DialEntry(16) + 14, 17},
        {DialEntry(17) + 8, 120, 3, 2},
        {DialEntry(17) + 14, 17},
        {DialEntry(18) + 8, 90, 3, 2},
    };
    const std::vector<Change> toModes01 = {
        {mode, 0x00},
        {DialEntry(1) + 12, 0xE0},
        {DialEntry(1) + 14, 9},
        {DialEntry(2) + 12, 0xE0},
        {DialEntry(2) + 14, 9},
        {DialEntry(5) + 14, 11},
        {DialEntry(16) + 8, 52},
        {DialEntry(16) + 10, 52},
        {DialEntry(16) + 12, 60},
        {DialEntry(16) + 14, 10},
        {DialEntry(17) + 8, 52},
        {DialEntry(17) + 10, 52},
        {DialEntry(17) + 12, 60},
        {DialEntry(17) + 14, 10},
        {DialEntry(18) + 8, 30},
        {DialEntry(18) + 10, 40},
        {DialEntry(18) + 12, 52},
    };
    // Modes 2 and 3 share their presets, so going from one to the other changes the mode byte
    // alone.
    RunSteps({
        {249, "*9361#", "9361=1c", {}},
        {1, "*93612#1#", "9361=2P", toModes23},
        {249, "*9361#", "9361=2c", {}},
        {1, "*93613#1#", "9361=3P", {{mode, 0xC0}}},
        {1, "*93610#1#", "9361=0P", toModes01},
        {1, "*93614#1#", nullptr, {}},
        {1, "*93611#0#", "   =", {}},  // not confirmed: a fresh entry, nothing stored
    });
    // Every set loads the preset again, over whatever the records hold;
    // bytes 3-6 of the numbers are cleared, bits 5-0 of the mode byte kept.
    mode[0] |= 0x3F;
    DialEntry(5)[0] = 3;
    DialEntry(5)[4] = 0x55;
    // Byte 9 is the high byte of a word whose preset, 52, fits in the low byte, so loading returns
    // it to 0.
    DialEntry(17)[9] = 0x01;
    DialEntry(3)[14] = 44;  // not a preset record
    // Mode 0 to 1 stays within one preset pair, yet the load still runs. Entry 3 is absent from
    // the list because its 44 must survive.
    RunSteps({{1,
               "*93611#1#",
               "9361=1P",
               {{mode, 0x7F}, {DialEntry(5), 0}, {DialEntry(5) + 4, 0}, {DialEntry(17) + 9, 0}}}});
}

// Byte 4 keeps the preset number, bytes 0-3 its values: 0 and 1 give 1,1,3,1, while 2 and 3 give
// 7,7,7,5.
TEST_F(HandlerSlots210Test, FlagPresets169) {
    uint8_t* r1 = FlagValueTable8B;  // 01 01 03 01 in every record after the cold start
    uint8_t* r2 = records::FlagValueTable8B[1];
    r2[0] = 0x81;  // the preset clears the flag
    RunSteps({
        {249, "*16901##", "169=01,-0c", {}},
        {1, "*16901#2#1#", "169=01,-2P", {{r1, 7}, {r1 + 1, 7}, {r1 + 2, 7}, {r1 + 3, 5}, {r1 + 4, 2}}},
        {249, "*16901##", "169=01,-2c", {}},
        {1, "*16902#1#1#", "169=02,-1P", {{r2, 0x01}, {r2 + 4, 1}}},
        {1, "*16901#0#1#", "169=01,-0P", {{r1, 1}, {r1 + 1, 1}, {r1 + 2, 3}, {r1 + 3, 1}, {r1 + 4, 0}}},
        {1, "*16901#4#", nullptr, {}},
        {249, "*1690102#", nullptr, {}},
        {249, "*16949##", nullptr, {}},
    });
    // 01 and 48 are the first and last record and 3 the preset. Record 1 went back to preset 0
    // above, so its bytes change here like the others.
    RunSteps({{1,
               "*16901483#1#",
               "169=01,48-3P",
               {{r1, 7, 48, 8}, {r1 + 1, 7, 48, 8}, {r1 + 2, 7, 48, 8}, {r1 + 3, 5, 48, 8}, {r1 + 4, 3, 48, 8}}}});
}

// Entries are 4 bytes apart with the word low byte first, so item 015 starts at byte 56 and 999 is
// stored as E7 03. Item 001 refuses 256. A range must rise and stay among items or among ports, so
// 005-002 and 002-101 are refused.
TEST_F(HandlerSlots210Test, ItemWords9160) {
    uint8_t* i1 = ItemWordTable15;
    uint8_t* p1 = PortWordTable4;
    RunSteps({
        {1, "*9160001#255#", "9160=001,-255P", {{i1, 255}}},
        {249, "*9160001##", "9160=001,-255c", {}},
        {1, "*9160015#999#", "9160=015,-999P", {{i1 + 56, 0xE7}, {i1 + 57, 0x03}}},
        {249, "*9160015##", "9160=015,-999c", {}},
        {1, "*9160001#256#", nullptr, {}},
        {1, "*9160001#998#", nullptr, {}},
        {1, "*9160001#000#", nullptr, {}},
        {1, "*9160016#001#", nullptr, {}},
        {1, "*9160000#001#", nullptr, {}},
        {1, "*9160002005100#", "9160=002,005-100P", {{i1 + 4, 100, 4, 4}}},
        {1, "*9160005002100#", nullptr, {}},
        {1, "*9160002101100#", nullptr, {}},
        {1, "*9160101#010#", "9160=101,-010P", {{p1, 10}}},
        {249, "*9160101##", "9160=101,-010c", {}},
        // 156-201: the ports 56, 105-108 and 57.
        {1, "*9160156201007#", "9160=156,201-007P", {{p1 + 4 * 55, 7}, {p1 + 4 * 56, 7}, {p1 + 4 * 104, 7, 4, 4}}},
        {1, "*9160301#001#", "9160=301,-001P", {{p1 + 4 * 128, 1}}},
        {249, "*9160000##", nullptr, {}},
        {249, "*9160001002#", nullptr, {}},
    });
}

// 9162 owns bit 1 and 9163 bit 0 of byte 2, so item 001 goes through 0x02, 0x03 and 0x01 with
// neither command touching the other's bit.
TEST_F(HandlerSlots210Test, ItemFlagBits) {
    uint8_t* i1 = ItemWordTable15 + 2;
    uint8_t* p1 = PortWordTable4 + 2;
    uint8_t* extra = PortWordTable4 + sizeof PortWordTable4 - 1;  // the byte after the records
    RunSteps({
        {1, "*9162001#1#", "9162=001,-1P", {{i1, 0x02}}},
        {249, "*9162001##", "9162=001,-1c", {}},
        {1, "*9163001#1#", "9163=001,-1P", {{i1, 0x03}}},
        {1, "*9162001#0#", "9162=001,-0P", {{i1, 0x01}}},
        {249, "*9162001##", "9162=001,-0c", {}},
        {1, "*9162001#2#", nullptr, {}},
        {1, "*91621011021#", "9162=101,102-1P", {{p1, 0x02}, {p1 + 4, 0x02}}},
        {249, "*9162102##", "9162=102,-1c", {}},
        // 9163 alone takes "000": the byte after the last port's entry.
        {1, "*9163000#1#", "9163=000,-1P", {{extra, 0x01}}},
        {249, "*9163000##", "9163=000,-1c", {}},
        {1, "*91630000051#", nullptr, {}},
        {1, "*9162000#1#", nullptr, {}},
        {249, "*9162000##", nullptr, {}},
    });
}

// 9171 uses bits 3-2 and 9172 the bits from 4 up, above the two flags: 3 makes 0x03 into 0x0F,
// then 2 makes it 0x2F. In the range step, 1 becomes 0x04 in the three records from index 12,
// items 013-015.
TEST_F(HandlerSlots210Test, ItemFields) {
    uint8_t* i1 = ItemWordTable15 + 2;
    *i1 = 0x03;  // the flag bits stay
    RunSteps({
        {1, "*9171001#3#", "9171=001,-3P", {{i1, 0x0F}}},
        {1, "*9172001#2#", "9172=001,-2P", {{i1, 0x2F}}},
        {249, "*9171001##", "9171=001,-3c", {}},
        {249, "*9172001##", "9172=001,-2c", {}},
        {1, "*9171001#4#", nullptr, {}},
        {1, "*9171101#1#", nullptr, {}},  // items only
        {249, "*9171101##", nullptr, {}},
        {1, "*91710130151#", "9171=013,015-1P", {RecordsChange(records::ItemWordTable15, 12, 2, 0x04, 3)}},
    });
}

}  // namespace
