/*
 * Checks commands that store items per port, numbered records, digit texts and coded dial entries,
 * by typing them and comparing replies and changed bytes. As a rule one test covers one kind of
 * record: it stores a value, asks for it back, then tries forms that must be refused. Expected
 * bytes follow from the cold start's image plus the earlier steps of the same test. The clearing
 * of whole tables is the exception, where the list of changes is read from the image just before
 * the command runs.
 */
#include <cstddef>
#include <vector>

#include "engine/system_image.h"
#include "tests/support/command_steps.h"
#include "tests/support/image_fixture.h"

namespace {

// The non-zero bytes of a run, each becoming 0.
std::vector<Change> Zeroed(uint8_t* p, size_t n) {
    // The list is a snapshot of the image at the moment of the call. It has to be made after the
    // steps that fill the area and before the one that clears it.
    std::vector<Change> changes;
    for (size_t i = 0; i < n; ++i)
        if (p[i] != 0) changes.push_back({p + i, 0});
    return changes;
}

using HandlerSlots180Test = ImageTest;

TEST_F(HandlerSlots180Test, EveryCommandHasItsSlot) {
    ExpectCommandSlot(182, {305});
    ExpectCommandSlot(183, {310, 311});
    ExpectCommandSlot(184, {312, 313});
    ExpectCommandSlot(185, {160, 167});
    ExpectCommandSlot(186, {161, 185, 9284});
    ExpectCommandSlot(187, {349});
    ExpectCommandSlot(188, {614, 616});
    ExpectCommandSlot(189, {601});
}

// Item K is the byte at 12 + K of the port's record, so 03 is byte 15 and 10 is byte 22. Values up
// to 96 are taken.
TEST_F(HandlerSlots180Test, ByteItemsPerPort) {
    uint8_t* p1 = records::PortTable126[0];
    // Item 10 gets a value so that K = 00 can be seen to reach the last item as well as item 03.
    p1[22] = 7;  // item 10
    RunSteps({
        {249, "*305101#03#", "305=101,,03-00c", {}},
        {1, "*305101#0396#", "305=101,,03-96P", {{p1 + 15, 96}}},
        {249, "*305101#03#", "305=101,,03-96c", {}},
        // K = 00 clears all ten items, and only with the value 00.
        {1, "*305101#0005#", nullptr, {}},
        {1, "*305101#0000#", "305=101,,00-00P", {{p1 + 15, 0}, {p1 + 22, 0}}},
        {1, "*305101#0397#", nullptr, {}},
        {1, "*305101#1101#", nullptr, {}},
        {1, "*305000#0101#", nullptr, {}},
        {1, "*305301#0101#", nullptr, {}},
        {1, "*3051021010101#", nullptr, {}},  // the range runs backwards
        {249, "*305101#00#", nullptr, {}},
        {249, "*30510110201#", nullptr, {}},  // a show takes one port
        // A range visits 157-160 as the ports 105-108.
        {1,
         "*3051562010142#",
         "305=156,201,01-42P",
         {{records::PortTable126[55] + 13, 42},
          RecordsChange(records::PortTable126, 104, 13, 42, 4),
          {records::PortTable126[56] + 13, 42}}},
    });
}

// An item is a nibble: odd items are the low one and even items the high one, so item 05 is the
// low half of byte 2. The four commands divide the 144 bytes: 310 starts at byte 0, 311 at 24, 312
// at 48 and 313 at 96. Item 96 of 312 is therefore the high half of byte 95.
TEST_F(HandlerSlots180Test, NibbleItemsPerPort) {
    uint8_t* p1 = records::PortTable144[0];  // every byte 0x11 after the cold start
    // K = 00 writes all 48 items of 310, which is 24 bytes of 0x33, and can be shown back just
    // while the items agree. In the range 101-201, item 01 becomes 5 and the neighbouring nibble
    // stays: 0x33 turns into 0x35 on the first port, 0x11 into 0x15 on the next three.
    RunSteps({
        {1, "*310101#0003#", "310=101,,00-03P", {{p1, 0x33, 24, 1}}},
        {249, "*310101#00#", "310=101,,00-03c", {}},
        {1, "*310101#0507#", "310=101,,05-07P", {{p1 + 2, 0x37}}},
        {249, "*310101#05#", "310=101,,05-07c", {}},
        {249, "*310101#06#", "310=101,,06-03c", {}},
        // The items no longer share one value.
        {249, "*310101#00#", nullptr, {}},
        {1, "*310101#4901#", nullptr, {}},
        {1, "*310101#0111#", nullptr, {}},
        {1, "*311101#0104#", "311=101,,01-04P", {{p1 + 24, 0x14}}},
        {1, "*312101#9610#", "312=101,,96-10P", {{p1 + 95, 0xA1}}},
        {1, "*313101#0102#", "313=101,,01-02P", {{p1 + 96, 0x12}}},
        {249, "*313101#96#", "313=101,,96-01c", {}},
        {249, "*310000#01#", nullptr, {}},
        // 101-201: the ports 1-56, 105-108 and 57.
        {1,
         "*3101012010105#",
         "310=101,201,01-05P",
         {{p1, 0x35},
          {p1 + 144, 0x15, 3, 144},
          RecordsChange(records::PortTable144, 4, 0, 0xA5, 53),
          RecordsChange(records::PortTable144, 104, 0, 0x05, 4)}},
        // A position of the 3xx class has a record as well.
        {1, "*310301#0102#", "310=301,,01-02P", {{records::PortTable144[128], 0x02}}},
    });
}

// A byte holds the flag in bit 7 and the value below it: flag 1 with 16 is 0x80 + 0x10 = 0x90, and
// flag 1 with 12 is 0x8C. Records are 8 bytes apart in both tables, but 160 has eight items per
// record and 167 four.
TEST_F(HandlerSlots180Test, FlagAndValuePerRecord) {
    uint8_t* a5 = records::FlagValueTable8A[4];
    uint8_t* b3 = records::FlagValueTable8B[2];  // 01 01 03 01 after the cold start
    RunSteps({
        {1, "*16005#11#16#", "160=05,,1-1,16P", {{a5, 0x90}}},
        {249, "*16005#1#", "160=05,,1-1,16c", {}},
        {1, "*16005#8105#", "160=05,,8-1,05P", {{a5 + 7, 0x85}}},
        {1, "*16005#1000#", "160=05,,1-0,00P", {{a5, 0x00}}},
        {1, "*16705#1000#", nullptr, {}},  // 167 starts at 01
        {1, "*16705#5101#", nullptr, {}},
        {1, "*16005#9101#", nullptr, {}},
        {1, "*16005#1117#", nullptr, {}},
        {1, "*16005#1201#", nullptr, {}},
        {1, "*16749#1101#", nullptr, {}},
        {1, "*16703053112#", "167=03,05,3-1,12P", {{b3 + 2, 0x8C, 3, 8}}},
        {249, "*16704#3#", "167=04,,3-1,12c", {}},
        {1, "*16705033112#", nullptr, {}},  // backwards
        {1, "*167053#3112#", nullptr, {}},  // a last record of one digit
        {249, "*16703053#", nullptr, {}},
    });
}

// Bytes 0-5 take up to twelve digits and byte 6 the value. The digit 0 is stored as 0xA, because a
// nibble of 0 means no digit: 9012 becomes 9A 12.
TEST_F(HandlerSlots180Test, DialRecords185) {
    uint8_t* r1 = DialEntryTable8;
    uint8_t* r5 = records::DialEntryTable8[4];
    uint8_t* r80 = records::DialEntryTable8[79];
    // Record 80 is filled by hand so that clearing with record 00 has something to change at the
    // far end of the table.
    r80[0] = 0x55;
    r80[6] = 4;
    RunSteps({
        {1, "*185053123#", "185=05-3,123P", {{r5, 0x12}, {r5 + 1, 0x30}, {r5 + 6, 3}}},
        {249, "*18505#", "185=05-3,123c", {}},
        {1,
         "*185011123456789012#",
         "185=01-1,123456789012P",
         {{r1, 0x12}, {r1 + 1, 0x34}, {r1 + 2, 0x56}, {r1 + 3, 0x78}, {r1 + 4, 0x9A}, {r1 + 5, 0x12}, {r1 + 6, 1}}},
        {249, "*18501#", "185=01-1,123456789012c", {}},
        // The value 0 with no digits clears a record; every other mix is refused.
        {1, "*185050#", "185=05-0,P", {{r5, 0}, {r5 + 1, 0}, {r5 + 6, 0}}},
        {249, "*18505#", "185=05-0,c", {}},
        {1, "*185053#", nullptr, {}},
        {1, "*1850501#", nullptr, {}},
        {1, "*185057123#", nullptr, {}},
        {1, "*185813123#", nullptr, {}},
        {1, "*185003123#", nullptr, {}},
        {1, "*185001#", nullptr, {}},
        {249, "*18500#", nullptr, {}},
    });
    // Taken here and not earlier, so that it counts what the steps above left in the table.
    std::vector<Change> all = Zeroed(r1, sizeof DialEntryTable8);
    RunSteps({{1, "*185000#", "185=00-0,P", all}});
}

// The value comes first in these four-byte records, and not as typed: 6 is stored as 2. Three
// bytes of packed digits follow.
TEST_F(HandlerSlots180Test, DialRecords161) {
    uint8_t* r3 = records::DialEntryTable4C[2];
    RunSteps({
        {249, "*16101#", "161=01-5,080c", {}},  // the cold start's record
        {1, "*161036123456#", "161=03-6,123456P", {{r3, 2}, {r3 + 1, 0x12}, {r3 + 2, 0x34}, {r3 + 3, 0x56}}},
        {249, "*16103#", "161=03-6,123456c", {}},
        {1, "*161033123#", nullptr, {}},
        {1, "*161039123#", nullptr, {}},
        {1, "*161333123#", nullptr, {}},
        {1, "*161030#", "161=03-0,P", {{r3, 0}, {r3 + 1, 0}, {r3 + 2, 0}, {r3 + 3, 0}}},
        {249, "*16103#", "161=03-0,c", {}},
    });
    std::vector<Change> all = Zeroed(DialEntryTable4C, sizeof DialEntryTable4C);
    // With an empty list, the clearing step would prove nothing.
    ASSERT_FALSE(all.empty());
    RunSteps({{1, "*161000#", "161=00-0,P", all}});
}

// The text is stored as characters, not packed, from byte 0 of a 15-byte record, and the value
// goes into byte 12.
TEST_F(HandlerSlots180Test, DigitTexts9284) {
    uint8_t* t1 = DigitTextTable15;  // byte 12 is 1 after the cold start
    uint8_t* t2 = records::DigitTextTable15[1];
    // The first character after "#" is the value and the rest is the text. So "000000" is value 0
    // with five zeros, the clear form, while "10000" is value 1 with the text 0000. In the range
    // 02-03, eleven characters go into both records.
    RunSteps({
        {1,
         "*928401#112345#",
         "9284=01,-1,12345P",
         {{t1, '1'}, {t1 + 1, '2'}, {t1 + 2, '3'}, {t1 + 3, '4'}, {t1 + 4, '5'}}},
        {249, "*928401##", "9284=01,-1,12345c", {}},
        // Exactly five zeros clear the text; four or six are text.
        {1, "*928401#000000#", "9284=01,-0,00000P", {{t1, 0, 5, 1}, {t1 + 12, 0}}},
        {249, "*928401##", "9284=01,-0,c", {}},
        {1, "*928401#10000#", "9284=01,-1,0000P", {{t1, '0', 4, 1}, {t1 + 12, 1}}},
        {1, "*928401#1000000#", "9284=01,-1,000000P", {{t1 + 4, '0', 2, 1}}},
        {1,
         "*92840203012345678901#",
         "9284=02,03-0,12345678901P",
         {{t2, '1', 2, 15},
          {t2 + 1, '2', 2, 15},
          {t2 + 2, '3', 2, 15},
          {t2 + 3, '4', 2, 15},
          {t2 + 4, '5', 2, 15},
          {t2 + 5, '6', 2, 15},
          {t2 + 6, '7', 2, 15},
          {t2 + 7, '8', 2, 15},
          {t2 + 8, '9', 2, 15},
          {t2 + 9, '0', 2, 15},
          {t2 + 10, '1', 2, 15},
          {t2 + 12, 0, 2, 15}}},
        {249, "*928403##", "9284=03,-0,12345678901c", {}},
        {1, "*92840302112#", nullptr, {}},
        {1, "*9284023#112#", nullptr, {}},
        {1, "*928449#112#", nullptr, {}},
        {1, "*928401#212#", nullptr, {}},
        {249, "*92840102#", nullptr, {}},
    });
}

// The value is the low nibble, and bit 4 tells whether there is one. Typing 0 turns 0xF7 into
// 0xE0, dropping bit 4 as well, and 15 brings it back with 0xFF. Bits 7-5 stay as they were. A
// single 0 is the clear form, while other values need two digits.
TEST_F(HandlerSlots180Test, NibbleOption349) {
    uint8_t* b8 = &AreaByte(OptionBlock080, 8);  // 0x11 after the cold start
    *b8 = 0xF1;
    RunSteps({
        {249, "*349#", "349=01c", {}},
        {1, "*34907#", "349=07P", {{b8, 0xF7}}},
        {249, "*349#", "349=07c", {}},
        {1, "*3497#", nullptr, {}},
        {1, "*34900#", nullptr, {}},
        {1, "*34916#", nullptr, {}},
        {1, "*3490#", "349=0P", {{b8, 0xE0}}},
        {249, "*349#", "349=0c", {}},
        {1, "*34915#", "349=15P", {{b8, 0xFF}}},
    });
}

// The code decides what must follow it: 02 needs both D and E, 01 needs D alone, and 00 of command
// 614 takes neither. D goes into the low nibble and E into the high one, so 03 and 14 become 0xE3.
TEST_F(HandlerSlots180Test, CodedTriplesOfTheDialLists) {
    uint8_t* r1 = DialListTable;
    uint8_t* pair2 = r1 + 269;  // 614 entry 2: the code byte, then D and E
    // The entries of 616 start at byte 26 and are 12 bytes long, with the code at byte 8 of the
    // entry. Entry 20 thus has its code at 26 + 228 + 8 = 262.
    uint8_t* entry20 = r1 + 26 + 19 * 12 + 8;
    RunSteps({
        {249, "*6140102#", "614=01,02-00,,c", {}},
        {249, "*6160101#", "616=01,01-11,,c", {}},  // the cold start's code
        {1, "*6140102020314#", "614=01,02-02,03,14P", {{pair2, 0x02}, {pair2 + 1, 0xE3}}},
        {249, "*6140102#", "614=01,02-02,03,14c", {}},
        {1, "*61401020103#", "614=01,02-01,03,P", {{pair2, 0x01}, {pair2 + 1, 0x03}}},
        {249, "*6140102#", "614=01,02-01,03,c", {}},
        {1, "*614010200#", "614=01,02-00,P", {{pair2, 0}, {pair2 + 1, 0}}},
        // Each code calls for its own values.
        {1, "*61401020003#", nullptr, {}},
        {1, "*61401020203#", nullptr, {}},
        {1, "*6140102010304#", nullptr, {}},
        {1, "*61401020703#", nullptr, {}},
        {1, "*614010201#", nullptr, {}},
        {1, "*6140102021503#", nullptr, {}},
        {1, "*614010213#", nullptr, {}},
        {1, "*614011601#", nullptr, {}},
        {1, "*614160101#", nullptr, {}},
        {1, "*616010100#", nullptr, {}},
        {1, "*6160120050114#", "616=01,20-05,01,14P", {{entry20, 0x05}, {entry20 + 1, 0xE1}}},
        {249, "*6160120#", "616=01,20-05,01,14c", {}},
        {1, "*616012107#", nullptr, {}},
    });
    // A stored code that the command does not take is not shown.
    r1[26 + 8] = 0x00;
    // 0x0D is 13, a code that 614 refuses when typed. The 0 put into entry 1 above is likewise
    // refused by 616.
    pair2[0] = 0x0D;
    RunSteps({{249, "*6160101#", nullptr, {}}, {249, "*6140102#", nullptr, {}}});
}

// These records are indexed by their number itself, not by the number less one. D and E are kept
// twice, in bytes 1 and 172, and a store has to write both: 14 and 01 become 0x1E in each. A code
// without values leaves the two bytes alone, and the show then leaves the values out.
TEST_F(HandlerSlots180Test, CodedTriplesOfTheLongDialRecords) {
    uint8_t* r1 = records::DialRecordTable180[1];  // code 7, byte 1 and byte 172 hold 0x01
    uint8_t* r15 = records::DialRecordTable180[15];
    RunSteps({
        {249, "*60101#", "601=01-07,,c", {}},
        {1, "*601010103#", "601=01-01,03,P", {{r1, 0x01}, {r1 + 1, 0x03}, {r1 + 172, 0x03}}},
        {249, "*60101#", "601=01-01,03,c", {}},
        {1, "*6010105140#", nullptr, {}},
        {1, "*60101051401#", "601=01-05,14,01P", {{r1, 0x05}, {r1 + 1, 0x1E}, {r1 + 172, 0x1E}}},
        // The codes without values write the code alone.
        {1, "*6010111#", "601=01-11,P", {{r1, 0x0B}}},
        {249, "*60101#", "601=01-11,,c", {}},
        {1, "*6010100#", nullptr, {}},
        {1, "*6010113#", nullptr, {}},
        {1, "*6011601#", nullptr, {}},
        {1, "*601150214#", nullptr, {}},
        {1, "*60115021401#", "601=15-02,14,01P", {{r15, 0x02}, {r15 + 1, 0x1E}, {r15 + 172, 0x1E}}},
    });
}

}  // namespace
