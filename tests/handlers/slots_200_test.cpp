/*
 * Types the commands of slots 204-209 and checks the replies and the image bytes they change. Each
 * step gives a leading number, the typed text, the expected reply (nullptr where none is due) and
 * the changes as pointer, value and, for a run, count and stride. The steps of a test share one
 * image, so a list names the bytes that differ from what earlier steps left, and their order
 * matters.
 */
#include "engine/system_image.h"
#include "handlers/week_time_table.h"
#include "tests/support/command_steps.h"
#include "tests/support/image_fixture.h"

namespace {

using HandlerSlots200Test = ImageTest;

TEST_F(HandlerSlots200Test, EveryCommandHasItsSlot) {
    ExpectCommandSlot(204, {9141});
    ExpectCommandSlot(205, {9226});
    ExpectCommandSlot(206, {422});
    ExpectCommandSlot(207, {699});
    ExpectCommandSlot(208, {9210, 9211});
    ExpectCommandSlot(209, {824});
}

// Each digit takes a nibble, so 1234 becomes 12 34 in bytes 2 and 3 of the port's entry; the
// cold-start A nibbles show as 0.
TEST_F(HandlerSlots200Test, FourDigitsPerPort) {
    uint8_t* p1 = records::PortTable4B[0] + 2;  // AA AA after the cold start
    // Typed port 301 is entry 129, hence index 128.
    uint8_t* p129 = records::PortTable4B[128] + 2;
    RunSteps({
        {249, "*9141101#", "9141=101-0000c", {}},
        {1, "*91411011234#", "9141=101-1234P", {{p1, 0x12}, {p1 + 1, 0x34}}},
        {249, "*9141101#", "9141=101-1234c", {}},
        {1, "*91413019876#", "9141=301-9876P", {{p129, 0x98}, {p129 + 1, 0x76}}},
        {1, "*91410001234#", nullptr, {}},
        {1, "*91411611234#", nullptr, {}},
        {249, "*9141000#", nullptr, {}},
    });
}

// The value goes in the high nibble: 05 turns 0x07 into 0x57. Zero is typed as one digit and the
// rest as two, so 5, 00 and 16 are refused.
TEST_F(HandlerSlots200Test, OptionNibbles9226) {
    uint8_t* n1 = &AreaByte(OptionBlock080, 43);
    uint8_t* n4 = &AreaByte(OptionBlock080, 175);
    *n1 = 0x07;  // the low nibble is not the command's
    RunSteps({
        {249, "*92261#", "9226=1-0c", {}},
        {1, "*9226105#", "9226=1-05P", {{n1, 0x57}}},
        {249, "*92261#", "9226=1-05c", {}},
        {1, "*922615#", nullptr, {}},
        {1, "*9226100#", nullptr, {}},
        {1, "*9226116#", nullptr, {}},
        {1, "*9226505#", nullptr, {}},
        {1, "*922610#", "9226=1-0P", {{n1, 0x07}}},
        {1, "*9226415#", "9226=4-15P", {{n4, 0xF0}}},
        {249, "*92264#", "9226=4-15c", {}},
    });
}

// The digit after the entry selects a two-digit value up to 48 (1) or a dial number (2). Numbers
// pack two digits to a byte with 0 as A, so 1234567890 ends in 9A.
TEST_F(HandlerSlots200Test, ValueOrDialNumberEntries) {
    uint8_t* v3 = records::EntryValueTable4[2];
    uint8_t* d3 = records::EntryDigitTable6[2];
    RunSteps({
        {249, "*4223#", "422=3-1,00c", {}},
        {1, "*4223148#", "422=3-1,48P", {{v3, 48}}},
        {249, "*4223#", "422=3-1,48c", {}},
        {1, "*4223149#", nullptr, {}},
        {1, "*422315#", nullptr, {}},
        {1, "*42231480#", nullptr, {}},
        {1, "*4223312#", nullptr, {}},
        {1, "*4229148#", nullptr, {}},
        // A dial number empties the value, and a value the dial number.
        {1,
         "*42232"
         "1234567890#",
         "422=3-2,1234567890P",
         {{v3, 0}, {d3, 0x12}, {d3 + 1, 0x34}, {d3 + 2, 0x56}, {d3 + 3, 0x78}, {d3 + 4, 0x9A}}},
        {249, "*4223#", "422=3-2,1234567890c", {}},
        {1, "*4223107#", "422=3-1,07P", {{v3, 7}, {d3, 0, 5, 1}}},
        {1, "*4223100#", "422=3-1,00P", {{v3, 0}}},
        {1, "*4220212#", nullptr, {}},
        {1, "*4220148#", nullptr, {}},
    });
    // Entry 3 is empty by now; a value in entry 1 and digits in entry 8 let entry 0 with 00 show
    // that it clears across both tables.
    EntryValueTable4[0] = 5;
    records::EntryDigitTable6[7][0] = 0x11;
    RunSteps({{1, "*4220100#", "422=0-1,00P", {{EntryValueTable4, 0}, {records::EntryDigitTable6[7], 0}}}});
}

// With code 02, byte 5 holds E in the high nibble and D in the low: 14 and 03 give E3. Code 10
// then puts E in the low nibble, making EE, and D in byte 6. Code 01 needs D and refuses E; 09
// refuses D.
TEST_F(HandlerSlots200Test, CodedWeekEntries) {
    uint8_t* e = WeekEntry(1, 0, 1);  // bytes 5 and 6 hold 01 after the cold start
    RunSteps({
        {249, "*6990101#", "699=01,0,1-00,,c", {}},
        {1, "*69901010103#", "699=01,0,1-01,03,P", {{e + 4, 0x01}, {e + 5, 0x03}}},
        {249, "*6990101#", "699=01,0,1-01,03,c", {}},
        {1, "*6990101020314#", "699=01,0,1-02,03,14P", {{e + 4, 0x02}, {e + 5, 0xE3}}},
        {249, "*6990101#", "699=01,0,1-02,03,14c", {}},
        // Codes 7 and 8 keep D in byte 6; 10 and 12 also E in the low nibble of byte 5.
        {1, "*69901010706#", "699=01,0,1-07,06,P", {{e + 4, 0x07}, {e + 6, 0x06}}},
        {249, "*6990101#", "699=01,0,1-07,06,c", {}},
        {1, "*6990101100514#", "699=01,0,1-10,05,14P", {{e + 4, 0x0A}, {e + 5, 0xEE}, {e + 6, 0x05}}},
        {249, "*6990101#", "699=01,0,1-10,05,14c", {}},
        {1, "*699010109#", "699=01,0,1-09,P", {{e + 4, 0x09}}},
        {249, "*6990101#", "699=01,0,1-09,,c", {}},
        {1, "*69901010707#", nullptr, {}},
        {1, "*69901010903#", nullptr, {}},
        {1, "*699010101#", nullptr, {}},
        {1, "*6990101010304#", nullptr, {}},
        {1, "*699010113#", nullptr, {}},
        {1, "*699160101#", nullptr, {}},
        {1, "*699018101#", nullptr, {}},
        {1, "*699010501#", nullptr, {}},
        {249, "*6990001#", nullptr, {}},
        {249, "*6990171#", nullptr, {}},
        {249, "*6990100#", nullptr, {}},
        // Day 3 of record 15, every entry.
        {1, "*699153011#", "699=15,3,0-11,P", {{WeekEntry(15, 3, 1) + 4, 0x0B, 4, 8}}},
        {249, "*6991534#", "699=15,3,4-11,,c", {}},
        {249, "*6991564#", "699=15,6,4-00,,c", {}},
    });
}

TEST_F(HandlerSlots200Test, CodedWeekEntriesOverEveryRecordDayAndEntry) {
    // Records 1-15 lie one after another; record 16 is not reached.
    uint8_t* first = WeekEntry(1, 0, 1);
    const int entries = static_cast<int>((WeekEntry(15, 6, 4) - first) / 8 + 1);
    // The expected changes step by a fixed 8 bytes from the first entry, so a gap between records
    // would aim them at wrong bytes.
    ASSERT_EQ(entries, 15 * 7 * 4);
    // Record 00, day 7 and entry 0 mean all in a set, though a show refuses them.
    RunSteps({{1,
               "*6990070020304#",
               "699=00,7,0-02,03,04P",
               {{first + 4, 0x02, entries, 8}, {first + 5, 0x43, entries, 8}}}});
}

// Bytes 0-7 and 8-15 hold the two 9210 numbers, bytes 16 and 17 the two of 9211. A typed 0 is
// stored as A and an unused nibble as 0, which keeps the digit 0 (A0) apart from an empty number.
TEST_F(HandlerSlots200Test, DialDigitRecords) {
    uint8_t* r1 = DialRecordTable18;  // bytes 16 and 17 of records 1 and 2 hold A0
    uint8_t* r3 = records::DialRecordTable18[2];
    RunSteps({
        {249, "*921011#", "9210=1,1-c", {}},
        {1,
         "*921011"
         "1234567890123456#",
         "9210=1,1-1234567890123456P",
         {{r1, 0x12},
          {r1 + 1, 0x34},
          {r1 + 2, 0x56},
          {r1 + 3, 0x78},
          {r1 + 4, 0x9A},
          {r1 + 5, 0x12},
          {r1 + 6, 0x34},
          {r1 + 7, 0x56}}},
        {249, "*921011#", "9210=1,1-1234567890123456c", {}},
        // "000" clears the sixteen digits; "0" is the digit 0.
        {1, "*921011000#", "9210=1,1-000P", {{r1, 0, 8, 1}}},
        {1, "*9210110#", "9210=1,1-0P", {{r1, 0xA0}}},
        {1, "*92101200#", "9210=1,2-00P", {{r1 + 8, 0xAA}}},
        {1,
         "*921041"
         "1#",
         nullptr,
         {}},
        {1,
         "*921013"
         "1#",
         nullptr,
         {}},
        {249, "*921111#", "9211=1,1-0c", {}},
        {1, "*92111212#", "9211=1,2-12P", {{r1 + 17, 0x12}}},
        {1, "*9211311#", "9211=3,1-1P", {{r3 + 16, 0x10}}},
        {249, "*921131#", "9211=3,1-1c", {}},
        {249, "*921103#", nullptr, {}},
    });
}

// Decimal digits are stored as typed here, 0 as 0. The first pair may be 00 alone, while 00 in the
// second or third needs all three to be 00; 13 in the second and 32 in the third are refused.
TEST_F(HandlerSlots200Test, TwoDigitTriples824) {
    uint8_t* h = LooseOptionBytesH;
    RunSteps({
        {249, "*8241#", "824=1-00,00,00c", {}},
        {1, "*8241240520#", "824=1-24,05,20P", {{h, 0x24}, {h + 1, 0x05}, {h + 2, 0x20}}},
        {249, "*8241#", "824=1-24,05,20c", {}},
        {1, "*8241000520#", "824=1-00,05,20P", {{h, 0x00}}},
        {1, "*8241000000#", "824=1-00,00,00P", {{h + 1, 0}, {h + 2, 0}}},
        // No zero, all zeros, or x alone.
        {1, "*8241240020#", nullptr, {}},
        {1, "*8241240500#", nullptr, {}},
        {1, "*8241000500#", nullptr, {}},
        {1, "*8241241320#", nullptr, {}},
        {1, "*8241240532#", nullptr, {}},
        {1, "*8243240520#", nullptr, {}},
        {1, "*8242991231#", "824=2-99,12,31P", {{h + 3, 0x99}, {h + 4, 0x12}, {h + 5, 0x31}}},
        {249, "*8242#", "824=2-99,12,31c", {}},
    });
}

}  // namespace
