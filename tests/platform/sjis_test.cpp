#include "platform/sjis.h"
#include "tests/support/sjis_literal.h"
#include "tests/texts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

TEST(PlatformSjisTest, Cp932RoundTripKeepsBackslashTildeAndSpecialCharacters) {
    struct Case {
        std::string sjis;
        std::string utf8;
    };
    const Case cases[] = {
        {"\x5C", "\\"},            // not the yen sign
        {"\x7E", "~"},             // not the overline
        {"\x87\x40", U8(u8"①")},   // row-13 special character
        {"\xFB\xFC", U8(u8"髙")},  // extension character
        {"\xB1", U8(u8"ｱ")},       // half-width katakana
        {"\x83\x5C", U8(u8"ソ")},  // trail byte 0x5C
        {"\x95\x5C", U8(u8"表")},
        {"abc", "abc"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Cp932ToUtf8(c.sjis), c.utf8);
        EXPECT_EQ(Utf8ToCp932(c.utf8), c.sjis);
    }
    // The texts of the tables are CP932 already.
    EXPECT_EQ(Cp932ToUtf8(TEST_TEXT_SPECIAL), U8(u8"ソ①髙"));
}

TEST(PlatformSjisTest, InvalidInputIsReplacedNeverFatal) {
    const std::string fffd = "\xEF\xBF\xBD";
    EXPECT_EQ(Cp932ToUtf8("a\x80"
                          "b"),
              "a" + fffd + "b");
    EXPECT_EQ(Cp932ToUtf8("a\x83"), "a" + fffd);  // cut lead byte
    EXPECT_EQ(Cp932ToUtf8("\x81\x0A"
                          "c"),
              fffd + "\nc");  // lead byte before LF: the LF stays
    EXPECT_EQ(Utf8ToCp932("a\xFF"
                          "b"),
              "a?b");                                     // not UTF-8
    EXPECT_EQ(Utf8ToCp932("x\xF0\x9F\x98\x80y"), "x?y");  // not in CP932
    EXPECT_EQ(Utf8ToCp932("\xE3\x81"), "?");              // cut sequence
    std::string big(10000, '\x80');
    EXPECT_EQ(Cp932ToUtf8(big).size(), 30000u);
}

// The byte classes at the edges of their ranges: the wide lead-byte range
// adds 0x80, 0xFD and 0xFE to the Shift_JIS one; the half-width katakana lie
// between the two lead-byte runs.
TEST(PlatformSjisTest, ByteClassesAtTheirEdges) {
    struct Case {
        int byte;
        bool lead;
        bool wideLead;
        bool trail;
        bool katakana;
    };
    const Case cases[] = {
        {0x3F, false, false, false, false}, {0x40, false, false, true, false}, {0x7E, false, false, true, false},
        {0x7F, false, false, false, false}, {0x80, false, true, true, false},  {0x81, true, true, true, false},
        {0x9F, true, true, true, false},    {0xA0, false, false, true, false}, {0xA1, false, false, true, true},
        {0xDF, false, false, true, true},   {0xE0, true, true, true, false},   {0xFC, true, true, true, false},
        {0xFD, false, true, false, false},  {0xFE, false, true, false, false}, {0xFF, false, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsShiftJisLeadByte(uint8_t(c.byte)), c.lead) << std::hex << c.byte;
        EXPECT_EQ(IsShiftJisLeadByteWide(uint8_t(c.byte)), c.wideLead) << std::hex << c.byte;
        EXPECT_EQ(IsShiftJisTrailByte(uint8_t(c.byte)), c.trail) << std::hex << c.byte;
        EXPECT_EQ(IsHalfWidthKatakana(uint8_t(c.byte)), c.katakana) << std::hex << c.byte;
    }
}

TEST(PlatformSjisTest, PairsAsTheBrowserReadsThem) {
    using P = ShiftJisPair;
    const struct {
        int code;
        ShiftJisPair pair;
    } cases[] = {
        {0x835C, P::Character},                             // ソ, whose trail byte is a backslash
        {0x8140, P::Character},                             // the full-width space
        {0x8541, P::NoCharacter},                           // row 9 is empty
        {0xF040, P::PrivateUse},                            // the first user-defined character
        {0xF9FC, P::PrivateUse},                            // the last one
        {0xED40, P::SecondCode},                            // lead byte 0xED, sent as 0xFA5C
        {0xFA5C, P::Character},   {0x8790, P::SecondCode},  // the row-13 copy of 0x81E0
        {0x81E0, P::Character},   {0x8754, P::Character},   // roman numeral one, also at 0xFA4A
        {0xFA4A, P::SecondCode},  {0xEEEF, P::SecondCode},  // small roman numeral one, sent as 0xFA40
        {0xFA40, P::Character},   {0xFC4B, P::Character},  {0xFC4C, P::NoCharacter},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClassifyShiftJisPair(uint8_t(c.code >> 8), uint8_t(c.code)), c.pair) << std::hex << c.code;
    // With the trail byte 0x5C the browser finds no character after exactly
    // these lead bytes, and reads the trail byte as a backslash.
    std::vector<int> none;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (IsShiftJisLeadByte(uint8_t(lead)) && ClassifyShiftJisPair(uint8_t(lead), 0x5C) == P::NoCharacter)
            none.push_back(lead);
    }
    EXPECT_EQ(none, (std::vector<int>{0x82, 0x85, 0x86, 0x88, 0xEB, 0xEC, 0xEF, 0xFC}));
}

}  // namespace

TEST(PlatformSjisTest, TextSavedInUtf8IsToldFromShiftJis) {
    const struct {
        const char* what;
        std::string text;
        bool utf8;
    } cases[] = {
        {"ASCII alone", "0000,0311,abc,,1,01,0\r\n", false},
        {"a byte order mark", std::string(UTF8_BYTE_ORDER_MARK) + "0000,0311", true},
        {"Japanese in UTF-8", Cp932ToUtf8("短縮番号,電話番号,名前,ﾖﾐｶﾞﾅ"_sjis), true},
        {"half-width katakana in UTF-8", Cp932ToUtf8("ｱｲｳ"_sjis), true},
        {"Shift_JIS", "短縮番号,電話番号,名前,ﾖﾐｶﾞﾅ"_sjis, false},
        // Half-width katakana pairs that happen to form two-byte sequences.
        {"Shift_JIS katakana as two-byte sequences", "\xC3\xB1\xC4\xB2", false},
        {"UTF-8 then a Shift_JIS byte", Cp932ToUtf8("名前"_sjis) + "\x82", false},
        {"an overlong form", "\xE0\x80\xAF", false},
        {"a surrogate", "\xED\xA0\x80", false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false},
        {"a sequence cut short", "\xE3\x81", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsUtf8Text(c.text), c.utf8) << c.what;
    // A file's lines given one by one.
    Utf8Finder lines;
    lines.Add(std::string(UTF8_BYTE_ORDER_MARK) + "header");
    lines.Add("\x82\xA0");
    EXPECT_TRUE(lines.IsUtf8());
    Utf8Finder broken;
    broken.Add(Cp932ToUtf8("名前"_sjis));
    broken.Add("\x93\x64");
    EXPECT_FALSE(broken.IsUtf8());
}
