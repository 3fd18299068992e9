/*
 * Types the 95xx commands and 9443 as text and compares the replies, and the bytes of the system
 * image that change, with lists of expected values. A step names the caller, the command text, the
 * expected reply (null when the command is refused) and the changed bytes. In these lists caller 1
 * stores and gets a reply ending in P, while caller 249 asks for a value and gets one ending in c.
 * Steps work on one image in order, so a later step often relies on what an earlier one stored.
 * The position parsers are tested apart, straight on text.
 */
#include <cstring>
#include <string>

#include "engine/executor.h"
#include "engine/field_parsers.h"
#include "engine/system_image.h"
#include "handlers/line_numbers.h"
#include "tests/support/command_steps.h"
#include "tests/support/image_fixture.h"
#include "tests/support/line_text.h"

namespace {

// Lines count from 1 and table rows from 0. The parser's result 0, a position without a line, must
// not come here: it would point outside the table.
uint8_t* Line(unsigned n) { return records::PortFieldTable8[n - 1]; }
uint8_t* Marker(unsigned n) { return records::PortFieldTable8B[n - 1]; }
// Positions start at 301, so 378 is row 77. The index is unsigned, and a smaller position would
// wrap to a huge row.
uint8_t* Port20(unsigned position) { return records::PortTable20[position - 301]; }
uint8_t* Byte(uint8_t* area, size_t offset) { return area + offset; }

using HandlerSlots170Test = ImageTest;

// Slots do not follow the command numbers: 9502 sits in slot 175, after 9520 in 174, and slot 179
// joins 9443 with two commands of the 95xx group.
TEST_F(HandlerSlots170Test, EveryCommandHasItsSlot) {
    ExpectCommandSlot(170, {9500});
    ExpectCommandSlot(171, {9501});
    ExpectCommandSlot(172, {9510, 9511, 9512, 9513});
    ExpectCommandSlot(173, {9514, 9515, 9516, 9517, 9518});
    ExpectCommandSlot(174, {9520});
    ExpectCommandSlot(175, {9502});
    ExpectCommandSlot(176, {9521});
    ExpectCommandSlot(177, {9522});
    ExpectCommandSlot(178, {9530});
    ExpectCommandSlot(179, {9443, 9519, 9523});
}

TEST(LineNumberParsers, PositionsToLines) {
    struct Case {
        const char* text;
        uint8_t line;
        uint8_t firstOfFour;
    };
    // The last two rows need a check of the characters themselves. With '0' subtracted, '/' counts
    // as -1 and ';' as 11, so plain arithmetic would turn "1/;" into 100 - 10 + 11 = 101, a valid
    // position.
    const Case cases[] = {
        {"000", 0, 0},
        {"101", 1, 1},
        {"102", 2, 0},
        {"105", 5, 5},
        {"153", 53, 53},
        {"156", 56, 0},
        {"157", 0, 0},
        {"160", 0, 0},
        {"201", 57, 57},
        {"205", 61, 61},
        {"245", 101, 101},
        {"248", 104, 0},
        {"100", FIELD_INVALID8, FIELD_INVALID8},
        {"161", FIELD_INVALID8, FIELD_INVALID8},
        {"249", FIELD_INVALID8, FIELD_INVALID8},
        {"301", FIELD_INVALID8, FIELD_INVALID8},
        {"1 1", FIELD_INVALID8, FIELD_INVALID8},
        {"1/;", FIELD_INVALID8, FIELD_INVALID8},
    };
    for (const Case& c : cases) {
        // The prefix "9500=" is five characters long, which is why both parsers are told to read
        // from offset 5.
        const std::string text = std::string("9500=") + c.text;
        const TerminalLine line = LineOf(text.c_str());
        EXPECT_EQ(ParseLineNumber(line, 5), c.line) << c.text;
        EXPECT_EQ(ParseFirstLineOfFour(line, 5), c.firstOfFour) << c.text;
    }
}

// The value fills bits 4-0 of byte 0, hence the limit of 31. A single position is followed by "#",
// while a range puts the second position straight after the first.
TEST_F(HandlerSlots170Test, PairValueOfOneLineOrARange) {
    // Storing 07 must leave the three upper bits alone, so the range step expects 0xE7 here and a
    // plain 7 on the other lines.
    Line(2)[0] = 0xE0;  // bits 7-5 are not the value's
    RunSteps({
        {249, "*9500101##", "9500=101,-00c", {}},
        {1, "*9500101#31#", "9500=101,-31P", {{Line(1), 31}}},
        {1, "*9500101#32#", nullptr, {}},
        {1, "*9500157#05#", nullptr, {}},  // 157 is no line
        {1, "*9500000#05#", nullptr, {}},
        {1, "*950010120307#", "9500=101,203-07P", {{Line(1), 7}, {Line(2), 0xE7}, {Line(3), 7, 57, 8}}},  // lines 1-59
        {249, "*9500102##", "9500=102,-07c", {}},
        {1, "*950010310107#", nullptr, {}},  // the range runs backwards
        {249, "*9500101103#", nullptr, {}},
    });
}

// Lines 3 and 7 hold the same 9502 value and take part in the pair checks.
void PairLines3And7() {
    RunSteps({
        {1, "*9500107#09#", "9500=107,-09P", {{Line(7), 9}}},
        {1, "*950210305#", "9502=103-05P", {{Line(3) + 1, 0x25}, {Marker(3), 0}}},
        {1, "*950210705#", "9502=107-05P", {{Line(7) + 1, 0x25}, {Marker(7), 0}}},
    });
}

TEST_F(HandlerSlots170Test, PairCollisionsOfOneLine) {
    PairLines3And7();
    // The order matters, since each accepted store changes which pairs are taken. Value 99 stores
    // 0 in byte 1 and 99 in the marker. The marker is what tells an exempt line from one that
    // holds the value 0: 9502=101-00 changes nothing but the marker.
    RunSteps({
        // Line 7 already holds the pair (5, 9).
        {1, "*9500103#09#", nullptr, {}},
        {1, "*9500103#08#", "9500=103,-08P", {{Line(3), 8}}},
        // 9502 checks the new value against byte 0 of the line: (5, 8) is line 3's.
        {1, "*9500107#08#", nullptr, {}},
        // An exempt line takes part in no check, and its value shows as 99.
        {1, "*950210799#", "9502=107-99P", {{Line(7) + 1, 0x20}, {Marker(7), 99}}},
        {249, "*9502107#", "9502=107-99c", {}},
        {1, "*9500107#08#", "9500=107,-08P", {{Line(7), 8}}},
        {1, "*950210132#", nullptr, {}},
        {1, "*950215701#", nullptr, {}},
        {1, "*950210100#", "9502=101-00P", {{Marker(1), 0}}},
        {249, "*9502101#", "9502=101-00c", {}},
    });
}

// The pair is bits 4-0 of both bytes: the other bits of byte 0 do not hide a
// collision from 9502.
TEST_F(HandlerSlots170Test, PairIgnoresTheOtherBitsOfByte0) {
    PairLines3And7();
    RunSteps({{1, "*950210399#", "9502=103-99P", {{Line(3) + 1, 0x20}, {Marker(3), 99}}}});
    Line(3)[0] = 0xE9;
    RunSteps({{1, "*950210305#", nullptr, {}}});
}

// Over a range each line is checked against every line below it by its 9502
// value alone, and against the lines above it by the whole pair.
TEST_F(HandlerSlots170Test, PairCollisionsOverARange) {
    RunSteps({
        {1, "*950210106#", "9502=101-06P", {{Line(1) + 1, 0x26}, {Marker(1), 0}}},
        {1, "*9500110#04#", "9500=110,-04P", {{Line(10), 4}}},
        {1, "*950211006#", "9502=110-06P", {{Line(10) + 1, 0x26}, {Marker(10), 0}}},
        // Line 1 lies below the range and holds 0, not 3: refused all the same.
        {1, "*950011011203#", nullptr, {}},
        {1, "*9500110#03#", "9500=110,-03P", {{Line(10), 3}}},
        // Line 10 lies above line 1 and holds (6, 3).
        {1, "*950010110103#", nullptr, {}},
        {1, "*950010110105#", "9500=101,101-05P", {{Line(1), 5}}},
    });
}

// The web editor's rewriting runs 9500 once itself, then the caller runs the
// same text again: both runs give one answer.
TEST_F(HandlerSlots170Test, PairValueRunTwiceGivesOneAnswer) {
    // Lines 1 and 3 share the 9502 value 6, line 2 holds 7.
    RunSteps({
        {1, "*950210106#", "9502=101-06P", {{Line(1) + 1, 0x26}, {Marker(1), 0}}},
        {1, "*9500103#03#", "9500=103,-03P", {{Line(3), 3}}},
        {1, "*950210306#", "9502=103-06P", {{Line(3) + 1, 0x26}, {Marker(3), 0}}},
        {1, "*950210207#", "9502=102-07P", {{Line(2) + 1, 0x27}, {Marker(2), 0}}},
    });
    struct Case {
        const char* text;
        const char* reply;
    };
    const Case cases[] = {
        {"*9500101#05#", "9500=101,-05P"},
        {"*9500103#05#", nullptr},  // line 1 now holds (6, 5)
        {"*950010110209#", "9500=101,102-09P"},
        {"*950010210309#", nullptr},  // line 1 lies below line 3 with the same value
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char text[32];
        std::strcpy(text, c.text);
        // PrepareCommandText may rewrite the text in place, so it gets a writable copy instead of
        // the literal. ExecuteCommandText then runs whatever the rewriting left.
        PrepareCommandText(text);
        const char* reply = ExecuteCommandText(1, text);
        if (c.reply == nullptr) {
            EXPECT_EQ(reply, nullptr);
        } else {
            // A null reply has to end the test here, because the next line builds a string from
            // it.
            ASSERT_NE(reply, nullptr);
            EXPECT_EQ(std::string(reply).substr(0, std::strlen(c.reply)), c.reply);
        }
    }
    EXPECT_EQ(Line(1)[0], 9);
    EXPECT_EQ(Line(2)[0], 9);
    EXPECT_EQ(Line(3)[0], 3);
}

TEST_F(HandlerSlots170Test, FieldsPerLine) {
    RunSteps({
        {249, "*9501101##", "9501=101,-1c", {}},
        {1, "*9501101103#5#", nullptr, {}},  // a full range needs no "#"
        {1, "*95011011035#", "9501=101,103-5P", {{Line(1) + 1, 0xA0, 3, 8}}},
        {1, "*9501101#8#", nullptr, {}},
        {249, "*9501103##", "9501=103,-5c", {}},
        // 9510-9518 name the first line of a group of four and write every line.
        {1, "*9510105#2#", "9510=105,-2P", {{Line(5) + 2, 0x23}}},
        {1, "*9510102#2#", nullptr, {}},
        {1, "*9510157#2#", nullptr, {}},
        {1, "*95101011093#", "9510=101,109-3P", {{Line(5) + 2, 0x33}}},  // lines 1-9 held 3 already
        {1, "*95101051011#", nullptr, {}},
        {1, "*95102012051#", "9510=201,205-1P", {{Line(57) + 2, 0x13, 5, 8}}},
        {249, "*9510201##", "9510=201,-1c", {}},
        {249, "*9510202##", nullptr, {}},
        {1, "*9514101#3#", nullptr, {}},
        {1, "*9511101#0#", nullptr, {}},
    });
}

// 9510-9515 take one nibble each, the high one before the low one, in bytes 2-4. Byte 5 is shared
// by three fields: 9516 has bits 7-6, 9517 bits 5-4 and 9518 the low nibble. From 0xA1, a 1 in
// bits 7-6 gives 0x61 and a 1 in bits 5-4 gives 0x91.
TEST_F(HandlerSlots170Test, EachGroupFieldHasItsBits) {
    struct Case {
        const char* text;
        const char* reply;
        unsigned byte;
        uint8_t after;
        const char* show;
        const char* shown;
    };
    // Defaults: bytes 2-5 are 33 33 22 A1.
    const Case cases[] = {
        {"*9510101#1#", "9510=101,-1P", 2, 0x13, "*9510101##", "9510=101,-1c"},
        {"*9511101#1#", "9511=101,-1P", 2, 0x31, "*9511101##", "9511=101,-1c"},
        {"*9512101#2#", "9512=101,-2P", 3, 0x23, "*9512101##", "9512=101,-2c"},
        {"*9513101#1#", "9513=101,-1P", 3, 0x31, "*9513101##", "9513=101,-1c"},
        {"*9514101#1#", "9514=101,-1P", 4, 0x12, "*9514101##", "9514=101,-1c"},
        {"*9515101#1#", "9515=101,-1P", 4, 0x21, "*9515101##", "9515=101,-1c"},
        {"*9516101#1#", "9516=101,-1P", 5, 0x61, "*9516101##", "9516=101,-1c"},
        {"*9517101#1#", "9517=101,-1P", 5, 0x91, "*9517101##", "9517=101,-1c"},
        {"*9518101#2#", "9518=101,-2P", 5, 0xA2, "*9518101##", "9518=101,-2c"},
    };
    for (const Case& c : cases) {
        // The expected bytes are worked out from the defaults, so what the case before stored has
        // to go first.
        ResetImageForTest();
        RunSteps({{1, c.text, c.reply, {{Line(1) + c.byte, c.after}}}, {249, c.show, c.shown, {}}});
    }
}

// The eight hex digits are stored high byte first, four bytes per entry, so entry 2 starts at
// offset 4. Entries 0 and 3 do not exist.
TEST_F(HandlerSlots170Test, HexWords) {
    RunSteps({
        {1,
         "*952010123ABCD#",
         "9520=1-0123ABCDP",
         {{Byte(OptionBlock078, 0), 0x01},
          {Byte(OptionBlock078, 1), 0x23},
          {Byte(OptionBlock078, 2), 0xAB},
          {Byte(OptionBlock078, 3), 0xCD}}},
        {249, "*95201#", "9520=1-0123ABCDc", {}},
        {1, "*95202FFFFFFFF#", "9520=2-FFFFFFFFP", {{Byte(OptionBlock078, 4), 0xFF, 4, 1}}},
        {1, "*95203FFFFFFFF#", nullptr, {}},
        {249, "*95200#", nullptr, {}},
    });
}

// A number has nine digits and must fit in 28 bits. It is stored low byte first in bytes 0-3:
// 268435455 is 0x0FFFFFFF and becomes FF FF FF 0F. Byte 13 goes to 0x80 when a number is stored
// and back to 0 when it is cleared or moves away. A single 0 clears the port, but 00 is refused.
TEST_F(HandlerSlots170Test, NumberPerPort) {
    uint8_t* p301 = Port20(301);
    uint8_t* p302 = Port20(302);
    RunSteps({
        {249, "*9521301#", "9521=301-c", {}},
        {1, "*9521101123456789#", nullptr, {}},
        {1, "*9521000123456789#", nullptr, {}},
        {1, "*952130112345678#", nullptr, {}},   // eight digits
        {1, "*9521301268435456#", nullptr, {}},  // above 28 bits
        {1,
         "*9521302268435455#",
         "9521=302-268435455P",
         {{p302, 0xFF}, {p302 + 1, 0xFF}, {p302 + 2, 0xFF}, {p302 + 3, 0x0F}, {p302 + 13, 0x80}}},
        {249, "*9521302#", "9521=302-268435455c", {}},
        // The number moves: 302 gives it up first.
        {1,
         "*9521301268435455#",
         "9521=301-268435455P",
         {{p302, 0, 4, 1},
          {p302 + 13, 0},
          {p301, 0xFF},
          {p301 + 1, 0xFF},
          {p301 + 2, 0xFF},
          {p301 + 3, 0x0F},
          {p301 + 13, 0x80}}},
        {249, "*9521302#", "9521=302-c", {}},
        {1, "*95213010#", "9521=301-0P", {{p301, 0, 4, 1}, {p301 + 13, 0}}},
        {249, "*9521301#", "9521=301-c", {}},
        {1, "*952130100#", nullptr, {}},
    });
}

// A port that gives up its number or digits, or is cleared, marks its
// terminal (129 + its record) when the first terminal of its four is marked.
TEST_F(HandlerSlots170Test, GivingUpMarksTheTerminal) {
    // Position 302 is record 1, so its terminal is 129 + 1 = 130, and terminal 1 heads its group
    // of four. Position 306 is record 5 and leads to terminal 134, with terminal 5 as the head.
    TerminalLine* head = TerminalLineOf(1);
    TerminalLine* t130 = TerminalLineOf(130);
    TerminalLine* t134 = TerminalLineOf(134);
    head->attributes[0] = head->attributes[1] = 0xFF;
    t130->attributes[0] = t130->attributes[1] = 0;
    // Storing a number marks nothing by itself. The mark comes when 301 takes the same number away
    // from 302.
    ExecuteCommandText(1, "*9521302123456789#");
    EXPECT_EQ(t130->attributes[0], 0);
    ASSERT_NE(ExecuteCommandText(1, "*9521301123456789#"), nullptr);
    EXPECT_EQ(t130->attributes[0], 0xFF);
    EXPECT_EQ(t130->attributes[1], 0xFF);

    // 306 is record 5: the first terminal of its four is 5, not marked.
    t134->attributes[0] = t134->attributes[1] = 0;
    ASSERT_NE(ExecuteCommandText(1, "*95223061234#"), nullptr);
    ASSERT_NE(ExecuteCommandText(1, "*95223011234#"), nullptr);
    EXPECT_EQ(t134->attributes[0], 0);
    // With the head marked now, clearing 306 marks terminal 134 even though its digits have
    // already moved to 301.
    TerminalLineOf(5)->attributes[0] = TerminalLineOf(5)->attributes[1] = 0xFF;
    ASSERT_NE(ExecuteCommandText(1, "*95223060#"), nullptr);
    EXPECT_EQ(t134->attributes[0], 0xFF);
    EXPECT_EQ(t134->attributes[1], 0xFF);
}

// Digits are packed two to a byte from byte 4 on, the first in the high nibble, and unused nibbles
// are 0: 12345 becomes 12 34 50. Two ports cannot hold the same digits, so a store takes them from
// the port that had them.
TEST_F(HandlerSlots170Test, DialDigitsPerPort) {
    uint8_t* p301 = Port20(301);
    uint8_t* p378 = Port20(378);
    RunSteps({
        {249, "*9522301#", "9522=301-c", {}},
        {1, "*9522301012#", nullptr, {}},  // a leading 0 with more digits
        {1, "*9522101123#", nullptr, {}},
        {1, "*952237812345#", "9522=378-12345P", {{p378 + 4, 0x12}, {p378 + 5, 0x34}, {p378 + 6, 0x50}}},
        {249, "*9522378#", "9522=378-12345c", {}},
        // The same digits move from 378 to 301.
        {1,
         "*952230112345#",
         "9522=301-12345P",
         {{p378 + 4, 0}, {p378 + 5, 0}, {p378 + 6, 0}, {p301 + 4, 0x12}, {p301 + 5, 0x34}, {p301 + 6, 0x50}}},
        {1, "*9522378123#", "9522=378-123P", {{p378 + 4, 0x12}, {p378 + 5, 0x30}}},
        {1, "*95223010#", "9522=301-0P", {{p301 + 4, 0}, {p301 + 5, 0}, {p301 + 6, 0}}},
        {249, "*9522301#", "9522=301-c", {}},
    });
}

// Byte 15 keeps the two digits as typed, one per nibble, so 64 is stored as 0x64. The rows are 20
// bytes apart, and 302-304 touches three of them.
TEST_F(HandlerSlots170Test, DigitPairPerPort) {
    RunSteps({
        {1, "*9530301#09#", nullptr, {}},
        {1, "*9530301#15#", nullptr, {}},
        {1, "*9530301#70#", nullptr, {}},
        {1, "*9530101#11#", nullptr, {}},
        {1, "*9530000#11#", nullptr, {}},
        {1, "*9530301#64#", "9530=301,-64P", {{Port20(301) + 15, 0x64}}},
        {249, "*9530301##", "9530=301,-64c", {}},
        {1, "*953030230411#", "9530=302,304-11P", {{Port20(302) + 15, 0x11, 3, 20}}},
        {1, "*953030430211#", nullptr, {}},
        {1, "*953015630111#", nullptr, {}},
        {1, "*9530303#00#", "9530=303,-00P", {{Port20(303) + 15, 0x00}}},
        {249, "*9530303##", "9530=303,-00c", {}},
        {249, "*9530101##", nullptr, {}},
    });
}

// Three commands share this form but differ in table and offset: 9519 uses bytes 6-7 of a line,
// 9443 bytes 16-17 of a port and 9523 bytes 11-12. Digits are packed from the left, so 12 becomes
// 12 00. 9523 takes two digits, which 9519 refuses. The value 0 empties both bytes, and the show
// then has no digits.
TEST_F(HandlerSlots170Test, FourDigitsPerItem) {
    RunSteps({
        {249, "*9519101##", "9519=101,-440c", {}},
        {1, "*9519101#0#", "9519=101,-0P", {{Line(1) + 6, 0}, {Line(1) + 7, 0}}},
        {249, "*9519101##", "9519=101,-c", {}},
        {1, "*9519102#12#", nullptr, {}},
        {1, "*95191011051234#", "9519=101,105-1234P", {{Line(1) + 6, 0x12, 5, 8}, {Line(1) + 7, 0x34, 5, 8}}},
        {1,
         "*94433013101234#",
         "9443=301,310-1234P",
         {{Port20(301) + 16, 0x12, 10, 20}, {Port20(301) + 17, 0x34, 10, 20}}},
        {249, "*9443310##", "9443=310,-1234c", {}},
        {1, "*94431013011234#", nullptr, {}},
        {1, "*9523301#12#", "9523=301,-12P", {{Port20(301) + 11, 0x12}, {Port20(301) + 12, 0x00}}},
        {1, "*9523378#0#", "9523=378,-0P", {{Port20(378) + 11, 0}, {Port20(378) + 12, 0}}},
        {249, "*9523378##", "9523=378,-c", {}},
        {1, "*9523101#1#", nullptr, {}},
        {249, "*9523101##", nullptr, {}},
    });
}

}  // namespace
