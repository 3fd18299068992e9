#include <string>
#include <vector>

#include "engine/bit_fields.h"
#include "engine/executor.h"
#include "engine/key_tables.h"
#include "engine/system_image.h"
#include "tests/support/command_steps.h"
#include "tests/support/image_fixture.h"

namespace {

using HandlerSlots40Test = ImageTest;

uint8_t* Members(unsigned g) { return records::GroupMemberTable[g]; }
uint8_t* List(unsigned g) { return records::GroupListTable24[g]; }
uint8_t* ValuesC(unsigned g) { return records::GroupMemberTableC[g]; }
uint8_t* ValuesB(unsigned g) { return records::GroupMemberTableB[g]; }
uint8_t* Mask(unsigned b) { return records::MemberMaskTable[b - 1] + 4; }
uint8_t* Port52(unsigned p) { return records::PortTable52[p - 1]; }

TEST_F(HandlerSlots40Test, CommandsSelectTheirSlots) {
    ExpectCommandSlot(40, {9234, 9235});
    ExpectCommandSlot(41, {655});
    ExpectCommandSlot(42, {362});
    ExpectCommandSlot(43, {84, 85});
    ExpectCommandSlot(44, {81});
    ExpectCommandSlot(45, {503, 724});
    ExpectCommandSlot(46, {130, 625, 9164, 9335});
    ExpectCommandSlot(49, {830});
    ExpectCommandSlot(104, {652, 653});
}

TEST_F(HandlerSlots40Test, IndexedPairAndTwoDigitOptions) {
    RunSteps({
        {1, "*923445#", "9234=4-5P", {ChangeBits(OptionBlock080 + 174, 0x0F, 5)}},
        {249, "*92344#", "9234=4-5c", {}},
        {1, "*923455#", nullptr, {}},
        // 9235: 09 and the pairs 10-64 whose second digit is 0-4.
        {1, "*9235415#", nullptr, {}},
        {1, "*9235465#", nullptr, {}},
        {1, "*9235109#", "9235=1-09P", {{OptionBlock080 + 74, 0x09}}},
        {1, "*9235464#", "9235=4-64P", {{OptionBlock080 + 206, 0x64}}},
        {249, "*92354#", "9235=4-64c", {}},
        // 724 takes 00 but not 10; 503 1-4 in bits 2-0.
        {1, "*72410#", nullptr, {}},
        {1, "*72400#", "724=00P", {}},
        {1, "*72461#", "724=61P", {{OptionBlock055 + 13, 0x61}}},
        {249, "*724#", "724=61c", {}},
        {1, "*5035#", nullptr, {}},
        {1, "*5034#", "503=4P", {ChangeBits(OptionBlock080 + 36, 0x07, 4)}},
        // Two-digit options; 9335 keeps v x 120.
        {1, "*933505#", "9335=05P", {{OptionBlock020 + 4, 600 & 0xFF}, {OptionBlock020 + 5, 600 >> 8}}},
        {249, "*9335#", "9335=05c", {}},
        {1, "*13099#", "130=99P", {{OptionBlock003 + 8, 99}}},
        {1, "*62500#", nullptr, {}},
        {1, "*62516#", nullptr, {}},
        {1, "*62514#", "625=14P", {{OptionBlock080 + 11, 14}}},
        {1, "*916412#", "9164=12P", {ChangeBits(OptionBlock080 + 485, 0x0F, 12)}},
        {249, "*9164#", "9164=12c", {}},
    });
}

// A slot of a group stands in one of the four tables only.
TEST_F(HandlerSlots40Test, GroupSlotTablesStayExclusive) {
    Members(3)[11] = 40;
    StoreWord(1u << 3, Mask(40));
    ValuesC(3)[11] = 7;
    ValuesB(3)[11] = 2;
    RunSteps({
        // 655 puts slot 12 into entry 5 and empties slot 12 everywhere else.
        {1,
         "*655030512#",
         "655=03,05-12P",
         {{List(3) + 4, 12}, {Members(3) + 11, 0}, {Mask(40), 0}, {ValuesC(3) + 11, 0}, {ValuesB(3) + 11, 0}}},
        // A slot number stands in one entry of the list.
        {1, "*655030712#", "655=03,07-12P", {{List(3) + 4, 0}, {List(3) + 6, 12}}},
        {249, "*6550307#", "655=03,07-12c", {}},
        {1, "*655032512#", nullptr, {}},
        {1, "*655030537#", nullptr, {}},
        // 653 takes the slot from the list; a value stands in one slot.
        {1, "*653031250#", "653=03,12-50P", {{List(3) + 6, 0}, {ValuesC(3) + 11, 50}}},
        {1, "*653030950#", "653=03,09-50P", {{ValuesC(3) + 11, 0}, {ValuesC(3) + 8, 50}}},
        {249, "*6530309#", "653=03,09-50c", {}},
        // 652 takes it from 653's table; values 1-15 only.
        {1, "*652030916#", nullptr, {}},
        {1, "*652030915#", "652=03,09-15P", {{ValuesC(3) + 8, 0}, {ValuesB(3) + 8, 15}}},
        // 362 takes it from 652's table and gives member 20 the group bit.
        {1, "*362030920#", "362=03,09-20P", {{ValuesB(3) + 8, 0}, {Members(3) + 8, 20}, {Mask(20), 1u << 3}}},
        {249, "*3620309#", "362=03,09-20c", {}},
        // And 652 back again takes the member out, with its bit.
        {1, "*652030901#", "652=03,09-01P", {{Members(3) + 8, 0}, {Mask(20), 0}, {ValuesB(3) + 8, 1}}},
        {249, "*6520309#", "652=03,09-01c", {}},
        {1, "*653160101#", nullptr, {}},
        {1, "*653033701#", nullptr, {}},
        {1, "*653030197#", nullptr, {}},
    });
}

TEST_F(HandlerSlots40Test, WholeGroupClears) {
    List(3)[0] = 4;
    List(3)[23] = 9;
    ValuesC(3)[35] = 5;
    ValuesB(3)[0] = 6;
    Members(3)[2] = 30;
    Members(3)[5] = 31;
    StoreWord(1u << 3 | 1u << 4, Mask(30));
    StoreWord(1u << 3, Mask(31));
    RunSteps({
        {1, "*655030005#", nullptr, {}},
        {1, "*362030005#", nullptr, {}},
        {1, "*655030000#", "655=03,00-00P", {{List(3), 0}, {List(3) + 23, 0}}},
        {1, "*653030000#", "653=03,00-00P", {{ValuesC(3) + 35, 0}}},
        {1, "*652030000#", "652=03,00-00P", {{ValuesB(3), 0}}},
        // Every member loses group 3's bit and keeps the others.
        {1,
         "*362030000#",
         "362=03,00-00P",
         {{Members(3) + 2, 0}, {Members(3) + 5, 0}, {Mask(30), 1u << 4}, {Mask(31), 0}}},
    });
}

// A member in two slots of a group keeps the group bit until both are empty.
TEST_F(HandlerSlots40Test, MemberInTwoSlots) {
    RunSteps({
        {1, "*362020196#", "362=02,01-96P", {{Members(2), 96}, {Mask(96), 1u << 2}}},
        {1, "*362020296#", "362=02,02-96P", {{Members(2) + 1, 96}}},
        {1, "*362020100#", "362=02,01-00P", {{Members(2), 0}}},
        {1, "*362020205#", "362=02,02-05P", {{Members(2) + 1, 5}, {Mask(96), 0}, {Mask(5), 1u << 2}}},
        {1, "*362020297#", nullptr, {}},
        {1, "*362020200#", "362=02,02-00P", {{Members(2) + 1, 0}, {Mask(5), 0}}},
    });
}

TEST_F(HandlerSlots40Test, GroupPortMembers) {
    uint8_t* group1 = records::GroupRecordTable24[1];  // ports 1-4 from the factory
    uint8_t* group2 = records::GroupRecordTable24[2];
    uint8_t* words1 = records::GroupMemberWordTable[0];
    Port52(5)[2] = 0x82;  // class 2, where every group requires class 1
    RunSteps({
        // 084: the port leaves every other member list first.
        {1, "*0840203102#", "084=02,03-102P", {{group1 + 1, 0}, {group2 + 2, 2}}},
        {1, "*0840204105#", nullptr, {}},  // a port of another class
        {1, "*0840217101#", nullptr, {}},
        {1, "*0840201301#", "084=02,01-301P", {{group2, 129}}},
        {249, "*0840203#", "084=02,03-102c", {}},
        {1, "*0840203000#", "084=02,03-000P", {{group2 + 2, 0}}},
        // 085: 999 as member 1 only; a port of the group (its class) only.
        {1, "*0850101999#", "085=01,01-999P", {}},
        {1, "*0850102999#", nullptr, {}},
        {1, "*0850202101#", nullptr, {}},
        {1, "*0850101157#", nullptr, {}},
        {1, "*0850103301#", nullptr, {}},
        {1, "*0850103101#", "085=01,03-101P", {{words1 + 4, 1}}},
        {1, "*0850104101#", "085=01,04-101P", {{words1 + 4, 0}, {words1 + 6, 1}}},
        {1, "*0850101248#", "085=01,01-248P", {{words1, 104}, {words1 + 1, 0}}},
        {249, "*0850104#", "085=01,04-101c", {}},
        {249, "*0850101#", "085=01,01-248c", {}},
        {1, "*0850101000#", "085=01,01-000P", {{words1, 0}}},
    });
}

TEST_F(HandlerSlots40Test, CodeNumbers) {
    uint8_t* code10 = CodeNumberTable + 10;
    RunSteps({
        {1, "*081075#", nullptr, {}},
        {1, "*081245#", nullptr, {}},
        {1, "*081595#", nullptr, {}},
        // Numbers that begin with 5 have two digits in the factory plan.
        {1, "*081105#", nullptr, {}},
        // 55 takes the short number 5 (position 745) away first.
        {1, "*0811055#", "081=10-55P", {{code10, 0x55}, {ShortNumberTable + 45, 0}}},
        {249, "*08110#", "081=10-55c", {}},
        {249, "*08107#", nullptr, {}},
    });
    AreaByte(OptionBlock014, 5) = 0x00;  // now one digit
    RunSteps({
        // 99 purges the number 5 wherever it begins one, and stores nothing.
        {1, "*081995#", "081=99-5P", {{code10, 0}}},
        // Stored, 5 takes every short number that begins with it away.
        {1,
         "*081115#",
         "081=11-5P",
         {{CodeNumberTable + 11, 0x50}, {ShortNumberTable + 41, 0, 4, 1}, {ShortNumberTable + 46, 0, 3, 1}}},
        {249, "*08111#", "081=11-5c", {}},
    });
}

TEST_F(HandlerSlots40Test, PortPairing) {
    uint8_t* entries = PortList8;
    // Keys 33-36 of the telephones paired here hold nothing that 830 resets.
    for (int t : {1, 3, 4})
        for (int k = 33; k <= 36; ++k) SetTelephoneKey(t, k, KEY_TYPE_OUTSIDE_LINE, 0);
    RunSteps({
        {1, "*83010#", "830=1-0,P", {}},  // an empty entry clears too
        {1, "*830112101102#", "830=1-1,2,101,102P", {{entries, 1}, {Port52(1) + 15, 2}, {Port52(1) + 16, 0x95}}},
        {249, "*8301#", "830=1-1,2,101,102c", {}},
        {249, "*8302#", "830=2-0,0,000,000c", {}},
        // The same partner and c: entry 1 gives way.
        {1,
         "*830212103102#",
         "830=2-1,2,103,102P",
         {{entries, 0},
          {Port52(1) + 15, 0},
          {Port52(1) + 16, 0x90},
          {entries + 1, 3},
          {Port52(3) + 15, 2},
          {Port52(3) + 16, 0x95}}},
        // Another c: both stay.
        {1, "*830113104102#", "830=1-1,3,104,102P", {{entries, 4}, {Port52(4) + 15, 2}, {Port52(4) + 16, 0x96}}},
        // Port 2 is a partner; a partner that has one; the same port twice.
        {1, "*830311102105#", nullptr, {}},
        {1, "*830311105105#", nullptr, {}},
        {1, "*830311000105#", nullptr, {}},
        {1, "*830311105000#", nullptr, {}},
        {1, "*830915105106#", nullptr, {}},
        {1, "*830101105106#", nullptr, {}},  // b = 0 in a form that does not clear
        {1, "*830100000000#", "830=1-0,0,000,000P", {{entries, 0}, {Port52(4) + 15, 0}, {Port52(4) + 16, 0x90}}},
    });

    // A port paired with f outside the list's kind (bits 3-2 not 1) is let go,
    // and f's port record and terminal forget the pairing.
    Port52(7)[15] = 8;
    Port52(7)[16] = 0x92;
    uint8_t* port12 = records::PortTable12[7] + 2;
    *port12 = 0x33;
    TerminalLineOf(8)->attributes[2] = 0x21;
    for (int k = 33; k <= 36; ++k) SetTelephoneKey(9, k, KEY_TYPE_OUTSIDE_LINE, 0);
    RunSteps({
        {1,
         "*830511109108#",
         "830=5-1,1,109,108P",
         {{port12, 0},
          {Port52(7) + 15, 0},
          {Port52(7) + 16, 0x90},
          {entries + 4, 9},
          {Port52(9) + 15, 8},
          {Port52(9) + 16, 0x94}}},
    });
    EXPECT_EQ(TerminalLineOf(8)->attributes[2], 0x01);
}

// 830 frees the new port's keys: the pairing key (0x9C, 0x32) becomes an
// outside-line key with its flag byte 351 cleared, and keys 33-36 are reset.
TEST_F(HandlerSlots40Test, PortPairingResetsKeys) {
    SetTelephoneKey(5, 7, 0x9C, 0x32);
    SetTelephoneKey(5, 9, 0x9C, 0x32);
    SetTelephoneKey(5, 34, 10, 3);
    uint8_t* record = TelephoneKeyRecordOf(5);
    record[351] = 1;
    const char* reply = ExecuteCommandText(1, "*830112105106#");
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(std::string(reply).substr(0, 18), "830=1-1,2,105,106P");
    EXPECT_EQ(GetTelephoneKeyType(5, 7), KEY_TYPE_OUTSIDE_LINE);
    EXPECT_EQ(GetTelephoneKeyCode(5, 7), 0);
    EXPECT_EQ(GetTelephoneKeyType(5, 9), 0x9C);  // only the first
    EXPECT_EQ(record[351], 0);
    EXPECT_EQ(GetTelephoneKeyType(5, 34), KEY_TYPE_OUTSIDE_LINE);
}

}  // namespace
