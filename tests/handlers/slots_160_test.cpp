/*
 * Feeds dialled command strings to handler slots 160 and 162-168 on a memory image and checks both
 * the answer text and the bytes each command changes. In the steps here, 1 enters a value and
 * answers with a text ending in P, while 249 shows the stored value with a text ending in c; a
 * null text means the command is refused. Steps run in order on one image, so a show relies on the
 * entry before it, and later entries start from bytes that earlier ones left. The key assignment
 * tests add a fixture with known groups and fixed keys, and check the assignment fields separately
 * from the listed changes.
 */
#include <cstddef>
#include <cstring>

#include "engine/console.h"
#include "engine/key_tables.h"
#include "engine/system_image.h"
#include "tests/support/command_steps.h"
#include "tests/support/image_fixture.h"

namespace {

// Takes the port as an index from 1, not as dialled. Dialled 101 is port 1, 201 is port 57 and 301
// is port 129, so 248 is 57 + 47 = port 104.
uint8_t* P52(unsigned port, size_t byte) { return records::PortTable52[port - 1] + byte; }
uint8_t* DialList(unsigned n, size_t byte) { return records::DialListTable[n - 1] + byte; }
// Unlike DialList, which subtracts 1, the two group tables and Dial180 are indexed by n itself, so
// group 1 is record 1. Mixing the two conventions would check the neighbouring record.
uint8_t* Group20(unsigned n, size_t byte) { return records::GroupRecordTable20[n] + byte; }
uint8_t* Group24(unsigned n, size_t byte) { return records::GroupRecordTable24[n] + byte; }
uint8_t* Dial180(unsigned n, size_t byte) { return records::DialRecordTable180[n] + byte; }

using HandlerSlots160Test = ImageTest;

// Sharing a slot does not mean sharing limits: 395 and 687 are both in slot 164, yet 395 takes the
// code 09 and 687 refuses it. The tests below therefore try the commands of a slot one by one.
TEST_F(HandlerSlots160Test, EveryCommandHasItsSlot) {
    ExpectCommandSlot(160, {30});
    ExpectCommandSlot(162, {608, 627});
    ExpectCommandSlot(163, {382, 384, 385, 391, 394, 403, 404, 604, 606, 680, 686});
    ExpectCommandSlot(164, {395, 687});
    ExpectCommandSlot(165, {340, 389, 393, 401, 430, 504});
    ExpectCommandSlot(166, {104, 376, 381, 383, 402, 603, 605, 688, 9203, 9237, 9243, 9303, 9318});
    ExpectCommandSlot(167, {364});
    ExpectCommandSlot(168, {9290});
}

// The ports 1-9 hold key 5 in a fixed key table of their group 7; ports 10
// and 104 (group 8) hold nothing; none is attached.
class KeyAssignmentTest : public ImageTest {
protected:
    void SetUp() override {
        ImageTest::SetUp();
        // Groups 7 and 8 are emptied in all five tables, so no key left in the image can count as
        // fixed and make an entry fail.
        for (const RecordView& table :
             {records::GroupMemberTable, records::GroupMemberTableB, records::GroupMemberTableC,
              records::GroupListTable24, records::GroupListTable24B}) {
            std::memset(table[7], 0, table.Size());
            std::memset(table[8], 0, table.Size());
        }
        // Must follow the loop, which also clears record 7 of this table. This single byte is what
        // makes key 5 a fixed key for ports 1-9.
        records::GroupListTable24B[7][3] = 5;
        // Bits 7-6 of byte 2 are kept and the low six bits get the group number. The mask 0xF3 on
        // byte 16 clears bits 3-2, the attachment kind, so a test can set a kind with a plain OR.
        for (unsigned p : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 104u}) {
            *P52(p, 2) = static_cast<uint8_t>((*P52(p, 2) & 0xC0) | (p < 10 ? 7 : 8));
            *P52(p, 16) &= 0xF3;
        }
    }

    // The assignment fields; after a taken entry also keyStatus 6, which the
    // next key sets anew.
    static void ExpectAssignment(uint8_t first, uint8_t last, uint8_t key, uint16_t code, bool taken = true) {
        // Pass taken = false after refused entries: their keys have already moved keyStatus on,
        // while the four assignment fields must still hold the last accepted entry.
        if (taken) {
            EXPECT_EQ(GetKeyStatus(), 6);
        }
        EXPECT_EQ(GetAssignTerminal(), first);
        EXPECT_EQ(KeyInputByte(KEY_INPUT_ASSIGN_BYTE61), last);
        EXPECT_EQ(GetAssignKey(), key);
        EXPECT_EQ(GetAssignCode(), code);
    }
    // One bit per port: port p is bit (p - 1) % 8 of byte (p - 1) / 8. Port 10 gives byte 1, bit
    // 1, which is 0x02.
    static const uint8_t* Bitmap() { return &KeyInputByte(KEY_INPUT_ASSIGN_BYTE104); }
};

// The digits after ## are a two-digit key and then a code of two or three digits, so 0548 is key 5
// with code 48 and 30932 is key 30 with code 932. A single position reports the same port as first
// and last.
TEST_F(KeyAssignmentTest, SinglePositionsAndTheirKeyCodes) {
    RunSteps({{1, "*030110##0548#", "030=110,,05-48P", {}}});
    ExpectAssignment(10, 10, 5, 48);
    EXPECT_EQ(Bitmap()[1], 0x02);
    // A key that a fixed table holds is refused for one position.
    RunSteps({
        {1, "*030101##0548#", nullptr, {}},
        {1, "*030110##0549#", nullptr, {}},
        {1, "*030110##05700#", nullptr, {}},
        {1, "*030110##31932#", nullptr, {}},
        {1, "*030000##0548#", nullptr, {}},
        {1, "*030157##0548#", nullptr, {}},
        {1, "*030110##3748#", nullptr, {}},
        {1, "*030110##0048#", nullptr, {}},
    });
    // The refused entries left the assignment of the last one taken.
    ExpectAssignment(10, 10, 5, 48, false);
    // Port 104 is bit 103, so byte 12, bit 7, which is 0x80. The earlier bit of port 10 must be
    // gone, or the old entry would still be named along with this one.
    RunSteps({{1, "*030248##30932#", "030=248,,30-932P", {}}});
    ExpectAssignment(104, 104, 30, 932);
    EXPECT_EQ(Bitmap()[12], 0x80);
    EXPECT_EQ(Bitmap()[1], 0x00);  // the bitmap names this entry alone
    RunSteps({{1, "*030110##05701#", "030=110,,05-701P", {}}});
    ExpectAssignment(10, 10, 5, 701);
}

// The range spans ports 1-10, but ports 1-9 hold key 5 in their fixed table and get no bit; port
// 10 alone remains. The first and last fields still report the range as dialled, so the bitmap,
// not those fields, tells which ports take the key.
TEST_F(KeyAssignmentTest, RangesPassFixedKeysBy) {
    RunSteps({{1, "*0301011100548#", "030=101,110,05-48P", {{KeyAssignRangeFlag, 0x01}}}});
    ExpectAssignment(1, 10, 5, 48);
    EXPECT_EQ(Bitmap()[0], 0x00);
    EXPECT_EQ(Bitmap()[1], 0x02);
    // Every port passed by: refused, and nothing of the entry is left.
    RunSteps({
        {1, "*0301011090548#", nullptr, {}},
        {1, "*0301101010548#", nullptr, {}},   // backwards
        {249, "*030101110#05#", nullptr, {}},  // a show of a range
    });
    // The range 101-109 has no port left to assign, and its refusal must leave the earlier range
    // 1-10 in place.
    ExpectAssignment(1, 10, 5, 48, false);
    // A single entry has to clear the range flag that the range above set.
    RunSteps({{1, "*030110##0548#", "030=110,,05-48P", {{KeyAssignRangeFlag, 0x00}}}});
}

// Both ports count as attached because bits 3-2 are not zero, but the kind matters: key 5 with
// code 932 is refused for kind 1 on port 10 and taken for kind 3 on port 9. Key 34 on port 10
// takes code 00 and refuses 05.
TEST_F(KeyAssignmentTest, AttachedPorts) {
    *P52(10, 16) |= 0x04;  // bits 3-2 = 1
    *P52(9, 16) |= 0x0C;   // bits 3-2 = 3
    RunSteps({
        {1, "*030110##3405#", nullptr, {}},
        {1, "*030110##3400#", "030=110,,34-00P", {}},
        {1, "*030110##05932#", nullptr, {}},
        // Port 9's fixed key 5 does not count once it is attached.
        {1, "*030109##05932#", "030=109,,05-932P", {}},
        // A range passes attached ports by.
        {1, "*0301091100548#", nullptr, {}},
        {249, "*030109##34#", "030=109,,34-00c", {}},
    });
}

// The shown code is built from the two stored bytes. With a low nibble of C in the type byte, its
// high nibble is the hundreds digit and the second byte holds the other two digits, so 0x8C, 0x15
// shows 815 and 0x7C, 0x01 shows 701. The pair 0x1C, 0x03 breaks this pattern and shows 922, and
// an extension key shows 00 whatever its number.
TEST_F(HandlerSlots160Test, KeyAssignmentShow) {
    SetTelephoneKey(1, 1, 0x0C, 0x48);
    SetTelephoneKey(1, 2, 0x8C, 0x15);
    SetTelephoneKey(1, 3, 0x1C, 0x03);
    SetTelephoneKey(1, 4, 0x7C, 0x01);
    SetTelephoneKey(1, 5, KEY_TYPE_EXTENSION, 0x07);
    SetTelephoneKey(1, 34, 0x0C, 0x21);
    RunSteps({
        {249, "*030101##01#", "030=101,,01-48c", {}},
        {249, "*030101##02#", "030=101,,02-815c", {}},
        {249, "*030101##03#", "030=101,,03-922c", {}},
        {249, "*030101##04#", "030=101,,04-701c", {}},
        {249, "*030101##05#", "030=101,,05-00c", {}},
        {249, "*030101##34#", "030=101,,34-21c", {}},
        {249, "*030101##37#", nullptr, {}},
        {249, "*030000##01#", nullptr, {}},
    });
}

// For 608 the number 99 is a case of its own, kept in a loose byte instead of a group record; 627
// has no such case and refuses it. Both refuse values or groups outside their range, such as group
// 16 for 608.
TEST_F(HandlerSlots160Test, GroupFlags) {
    RunSteps({
        {1, "*608991#", "608=99-1P", {ChangeBits(LooseOptionByteG, 0x01, 0x01)}},
        {249, "*60899#", "608=99-1c", {}},
        {1, "*608151#", "608=15-1P", {ChangeBits(DialList(15, 16), 0x01, 0x01)}},
        {1, "*627991#", nullptr, {}},
        {1, "*608161#", nullptr, {}},
        {1, "*627151#", "627=15-1P", {ChangeBits(records::NumberedTable4[15] + 2, 0x04, 0x04)}},
        {249, "*62715#", "627=15-1c", {}},
        {1, "*627150#", "627=15-0P", {ChangeBits(records::NumberedTable4[15] + 2, 0x04, 0x00)}},
        {1, "*627152#", nullptr, {}},
    });
}

// Each field keeps the other bits of its byte.
TEST_F(HandlerSlots160Test, GroupFields) {
    // Several commands share a byte, so a write must touch its own bits alone: 385 uses bits 7-4
    // of DialList byte 16, whose bit 0 belongs to 608, and 403 uses bits 1-0 of the byte where 627
    // has bit 2. For 404 the flags 1,0,1 give bits 0 and 2, which is 0x05.
    RunSteps({
        {1, "*382013#", "382=01-3P", {ChangeBits(Group20(1, 4), 0x0C, 0x0C)}},
        {1, "*384153#", "384=15-3P", {ChangeBits(Group20(15, 5), 0x30, 0x30)}},
        {1, "*391023#", "391=02-3P", {ChangeBits(Group20(2, 1), 0x0C, 0x0C)}},
        {1, "*385029#", "385=02-9P", {ChangeBits(DialList(2, 16), 0xF0, 0x90)}},
        {249, "*38502#", "385=02-9c", {}},
        {1, "*606023#", "606=02-3P", {ChangeBits(Group20(2, 9), 0x30, 0x30)}},
        {1, "*403023#", "403=02-3P", {ChangeBits(records::NumberedTable4[2] + 2, 0x03, 0x03)}},
        {1, "*686026#", "686=02-6P", {ChangeBits(Dial180(2, 174), 0x07, 0x06)}},
        {1, "*686020#", nullptr, {}},
        {1, "*680156#", "680=15-6P", {ChangeBits(Dial180(15, 176), 0x07, 0x06)}},
        {1, "*394017#", nullptr, {}},
        {1, "*394016#", "394=01-6P", {ChangeBits(Dial180(1, 173), 0x07, 0x06)}},
        {1, "*604153#", "604=15-3P", {ChangeBits(LooseGroupBytesH + 30, 0x03, 0x03)}},
        {249, "*60415#", "604=15-3c", {}},
        {1, "*382004#", nullptr, {}},
        {1, "*382164#", nullptr, {}},
        {1, "*382014#", nullptr, {}},
        // 404: three flags as bits 0, 1 and 2.
        {1, "*40403101#", "404=03-1,0,1P", {ChangeBits(DialList(3, 23), 0x07, 0x05)}},
        {249, "*40403#", "404=03-1,0,1c", {}},
        {1, "*40403121#", nullptr, {}},
    });
}

// Digit position d is stored in byte 1 + d for 395 and byte 16 + d for 687. A two-digit code is
// kept as two nibbles, 64 as 0x64. A three-digit code has a middle zero and is kept as its first
// digit plus 8 and its last digit: 203 becomes 0xA3 and 609 becomes 0xE9. The 0x70 planted at
// position 4 fits neither form.
TEST_F(HandlerSlots160Test, GroupDigitCodes) {
    *DialList(2, 5) = 0x70;
    RunSteps({
        {1, "*39502309#", "395=02,3-09P", {{DialList(2, 4), 0x09}}},
        {1, "*68702309#", nullptr, {}},
        {1, "*395023203#", "395=02,3-203P", {{DialList(2, 4), 0xA3}}},
        {249, "*395023#", "395=02,3-203c", {}},
        {1, "*395023213#", nullptr, {}},
        {1, "*395023204#", nullptr, {}},
        {1, "*395023703#", nullptr, {}},
        {1, "*39502325#", nullptr, {}},
        {1, "*687023609#", "687=02,3-609P", {{DialList(2, 19), 0xE9}}},
        {249, "*687023#", "687=02,3-609c", {}},
        {1, "*68715664#", "687=15,6-64P", {{DialList(15, 22), 0x64}}},
        {249, "*687156#", "687=15,6-64c", {}},
        {1, "*39502721#", nullptr, {}},
        // A stored byte between the two forms shows nothing.
        {249, "*395024#", nullptr, {}},
    });
}

TEST_F(HandlerSlots160Test, GroupDigitOptions) {
    uint8_t* record4 = Group24(4, 0);
    // The filler makes the emptying by 430 visible, and filling 18 bytes shows that it stops at
    // byte 15. Byte 17 has to survive, since 393 keeps its value there.
    std::memset(record4, 0x11, 18);
    *DialList(4, 266) = static_cast<uint8_t>((*DialList(4, 266) & 0xF0) | 5);
    RunSteps({
        {1, "*3400121#", "340=01-21P", {{Group20(1, 13), 0x21}}},
        {249, "*34001#", "340=01-21c", {}},
        {1, "*3400125#", nullptr, {}},
        {1, "*5041509#", "504=15-09P", {{Group20(15, 12), 0x09}}},
        {1, "*393016#", "393=01-6P", {ChangeBits(Group24(1, 17), 0x07, 0x06)}},
        {1, "*393017#", nullptr, {}},
        {1, "*401011#", "401=01-1P", {ChangeBits(DialList(1, 12), 0x07, 0x01)}},
        {1, "*401010#", nullptr, {}},
        {1, "*401013#", nullptr, {}},
        {1, "*389156#", "389=15-6P", {ChangeBits(DialList(15, 24), 0x07, 0x06)}},
        {249, "*38915#", "389=15-6c", {}},
        // 430: the same value keeps the record, another one empties bytes 0-15.
        {1, "*4300405#", "430=04-05P", {}},
        {1, "*4300406#", "430=04-06P", {{record4, 0, 16, 1}, ChangeBits(DialList(4, 266), 0x0F, 0x06)}},
        {249, "*43004#", "430=04-06c", {}},
        {1, "*4300400#", nullptr, {}},
        {1, "*4300416#", nullptr, {}},
    });
}

// These values are stored as their two digits, one per nibble, so 64 becomes 0x64. Each command
// has its own set of accepted pairs: 07 is taken by 383 but refused by 381 and 603, and 09 is
// taken by 381 but refused by 402 and 9243.
TEST_F(HandlerSlots160Test, GroupSettingsOfDigitPairs) {
    RunSteps({
        {1, "*3830107#", "383=01-07P", {{DialList(1, 1), 0x07}}},
        {1, "*3830125#", nullptr, {}},
        {1, "*6051564#", "605=15-64P", {{DialList(15, 15), 0x64}}},
        {249, "*60515#", "605=15-64c", {}},
        {1, "*3810107#", nullptr, {}},
        {1, "*3810108#", nullptr, {}},
        {1, "*3810109#", "381=01-09P", {{DialList(1, 0), 0x09}}},
        {1, "*4020100#", nullptr, {}},
        {1, "*4020109#", nullptr, {}},
        {1, "*4020111#", "402=01-11P", {{DialList(1, 13), 0x11}}},
        {1, "*6030121#", "603=01-21P", {{LooseGroupBytesH, 0x21}}},
        {1, "*6030107#", nullptr, {}},
        {249, "*60301#", "603=01-21c", {}},
        {1, "*9243421#", "9243=4-21P", {{(OptionBlock080 + 211), 0x21}}},
        {249, "*92434#", "9243=4-21c", {}},
        {1, "*9243409#", nullptr, {}},
        {1, "*9243521#", nullptr, {}},
    });
}

// Here 9318 and 9303 store plain binary numbers, 99 as 99 and not as 0x99. For 376 the bits count
// from 0 although number 00 is refused, so 09 is byte 1, bit 1. For 9203 the number runs from 2 to
// 16 and is stored less 1 to fit a nibble: 16 becomes 0xF0.
TEST_F(HandlerSlots160Test, GroupSettingsOfValues) {
    // Starts with every bit set, so that clearing the flag is seen as 0xFB with the other seven
    // bits kept.
    records::OptionBlock061[2][0] = 0xFF;
    RunSteps({
        {1, "*93186499#", "9318=64-99P", {{records::DialEntryTable20[63] + 14, 99}}},
        {249, "*931864#", "9318=64-99c", {}},
        {1, "*93186501#", nullptr, {}},
        {1, "*93034399#", "9303=4,3-99P", {{OptionBlock091 + 14, 99}}},
        {249, "*930343#", "9303=4,3-99c", {}},
        {1, "*93035101#", nullptr, {}},
        {1, "*93031401#", nullptr, {}},
        {1, "*688014#", nullptr, {}},
        {1, "*688013#", "688=01-3P", {ChangeBits(records::GroupRecordTable4[1] + 1, 0x30, 0x30)}},
        {249, "*68801#", "688=01-3c", {}},
        // 376: bit nn of the array.
        {1, "*376091#", "376=09-1P", {ChangeBits(LooseOptionBytesF + 1, 0x02, 0x02)}},
        {1, "*376071#", "376=07-1P", {ChangeBits(LooseOptionBytesF, 0x80, 0x80)}},
        {249, "*37609#", "376=09-1c", {}},
        {1, "*376001#", nullptr, {}},
        // 9203: bb - 1 in bits 7-4 and the bitMask bit of byte 0.
        {1,
         "*92031021#",
         "9203=1-02,1P",
         {ChangeBits(OptionBlock061 + 1, 0xF0, 0x10), ChangeBits(OptionBlock061, 0x04, 0x04)}},
        {249, "*92031#", "9203=1-02,1c", {}},
        {1,
         "*92033160#",
         "9203=3-16,0P",
         {ChangeBits(records::OptionBlock061[2] + 1, 0xF0, 0xF0), {records::OptionBlock061[2], 0xFB}}},
        {1, "*92031170#", nullptr, {}},
        {1, "*92031010#", nullptr, {}},
        {1, "*92034020#", nullptr, {}},
    });
}

// The first digit goes in the high nibble and the second in the low one. A low nibble of 0 means
// there is no second digit, so a dialled 0 in that place is stored as A: 7 becomes 0x70, but 70
// becomes 0x7A.
TEST_F(HandlerSlots160Test, DialDigitsOfRuns) {
    uint8_t* digits = (OptionBlock080 + 121);  // run 2, digit 3
    RunSteps({
        {1, "*9237237#", "9237=2,3-7P", {{digits, 0x70}}},
        {249, "*923723#", "9237=2,3-7c", {}},
        {1, "*92372370#", "9237=2,3-70P", {{digits, 0x7A}}},
        {249, "*923723#", "9237=2,3-70c", {}},
        {1, "*92371119#", "9237=1,1-19P", {{(OptionBlock080 + 75), 0x19}}},
        {1, "*9237247#", nullptr, {}},
        {1, "*9237537#", nullptr, {}},
    });
}

// A value may sit in one place only, so entering 05 at 11,1 also empties 22,2. The value 00 is
// exempt: it just empties its own place. Each entry has two bytes, and 26,2 falls on byte 2 * 12 +
// 1 = 25.
TEST_F(HandlerSlots160Test, DualValuesMoveBetweenEntries) {
    uint8_t* of22 = DualValueTable13 + 2 * 8 + 1;  // entry 8, value 2
    uint8_t* of11 = DualValueTable13;
    // Without this a value already in the image could be moved too, adding a change that the steps
    // do not list.
    std::memset(DualValueTable13, 0, sizeof DualValueTable13);
    RunSteps({
        {1, "*10422205#", "104=22,2-05P", {{of22, 5}}},
        {1, "*10411105#", "104=11,1-05P", {{of22, 0}, {of11, 5}}},
        {249, "*104111#", "104=11,1-05c", {}},
        {249, "*104222#", "104=22,2-00c", {}},
        {1, "*10426245#", "104=26,2-45P", {{DualValueTable13 + 25, 45}}},
        {1, "*10418101#", nullptr, {}},
        {1, "*10427101#", nullptr, {}},
        {1, "*10411103#", nullptr, {}},
        {1, "*10411149#", nullptr, {}},
        {1, "*10411305#", nullptr, {}},
        {1, "*10411100#", "104=11,1-00P", {{of11, 0}}},
        {249, "*104201#", nullptr, {}},
    });
}

// A range writes byte 0 of each four-byte record, here five records with the value 96, the highest
// one taken. Dialled 378 is port 206 and thus record 205. A show takes one port, not a range.
TEST_F(HandlerSlots160Test, PortRangeByte) {
    RunSteps({
        {1, "*36410110596#", "364=101,105-96P", {{PortTable4B, 96, 5, 4}}},
        {249, "*364103##", "364=103,-96c", {}},
        {1, "*36410110597#", nullptr, {}},
        {1, "*3641011#05#", nullptr, {}},
        {1, "*36410510105#", nullptr, {}},
        {1, "*364000#05#", nullptr, {}},
        {1, "*364378#05#", "364=378,-05P", {{records::PortTable4B[205], 5}}},
        {249, "*364101105#", nullptr, {}},
    });
}

TEST_F(HandlerSlots160Test, CoLineBits) {
    std::memset(CoLineBitmap8, 0, sizeof CoLineBitmap8);
    RunSteps({
        {1, "*929001481#", "9290=01,48-1P", {{CoLineBitmap8, 0xFF, 6, 1}}},
        {249, "*92900148#", nullptr, {}},
        {1, "*929005#0#", "9290=05,-0P", {{CoLineBitmap8, 0xEF}}},
        {249, "*929005##", "9290=05,-0c", {}},
        {249, "*929006##", "9290=06,-1c", {}},
        {1, "*929048010#", nullptr, {}},
        {1, "*929049#1#", nullptr, {}},
        {1, "*929047#2#", nullptr, {}},
    });
}

}  // namespace
