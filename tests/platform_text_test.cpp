#include "platform/arp.h"
#include "platform/sjis.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

TEST(PlatformSjisTest, Cp932RoundTripKeepsBackslashTildeAndVendorCharacters) {
    struct Case { std::string sjis; std::string utf8; };
    const Case cases[] = {
        {"\x5C", "\\"},                        // not the yen sign
        {"\x7E", "~"},                         // not the overline
        {"\x87\x40", U8(u8"①")},                   // NEC special
        {"\xFB\xFC", U8(u8"髙")},                  // IBM extension
        {"\xB1", U8(u8"ｱ")},                       // half-width katakana
        {"\x83\x5C", U8(u8"ソ")},                  // trail byte 0x5C
        {"\x95\x5C", U8(u8"表")},
        {"abc", "abc"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Cp932ToUtf8(c.sjis), c.utf8);
        EXPECT_EQ(Utf8ToCp932(c.utf8), c.sjis);
    }
    // Narrow literals are CP932 already.
    EXPECT_EQ(Cp932ToUtf8("ソ①髙"), U8(u8"ソ①髙"));
}

TEST(PlatformSjisTest, InvalidInputIsReplacedNeverFatal) {
    const std::string fffd = "\xEF\xBF\xBD";
    EXPECT_EQ(Cp932ToUtf8("a\x80" "b"), "a" + fffd + "b");
    EXPECT_EQ(Cp932ToUtf8("a\x83"), "a" + fffd);                // cut lead byte
    EXPECT_EQ(Cp932ToUtf8("\x81\x0A" "c"), fffd + "\nc");       // lead byte before LF: the LF stays
    EXPECT_EQ(Utf8ToCp932("a\xFF" "b"), "a?b");                 // not UTF-8
    EXPECT_EQ(Utf8ToCp932("x\xF0\x9F\x98\x80y"), "x?y");       // not in CP932
    EXPECT_EQ(Utf8ToCp932("\xE3\x81"), "?");                    // cut sequence
    std::string big(10000, '\x80');
    EXPECT_EQ(Cp932ToUtf8(big).size(), 30000u);
}

// The byte classes at the edges of their ranges: the wide lead-byte range
// adds 0x80, 0xFD and 0xFE to the Shift_JIS one.
TEST(PlatformSjisTest, ByteClassesAtTheirEdges) {
    struct Case {
        int byte;
        bool lead;
        bool wideLead;
        bool trail;
    };
    const Case cases[] = {
        {0x3F, false, false, false}, {0x40, false, false, true},  {0x7E, false, false, true},
        {0x7F, false, false, false}, {0x80, false, true, true},   {0x81, true, true, true},
        {0x9F, true, true, true},    {0xA0, false, false, true},  {0xDF, false, false, true},
        {0xE0, true, true, true},    {0xFC, true, true, true},    {0xFD, false, true, false},
        {0xFE, false, true, false},  {0xFF, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsShiftJisLeadByte(uint8_t(c.byte)), c.lead) << std::hex << c.byte;
        EXPECT_EQ(IsShiftJisLeadByteWide(uint8_t(c.byte)), c.wideLead) << std::hex << c.byte;
        EXPECT_EQ(IsShiftJisTrailByte(uint8_t(c.byte)), c.trail) << std::hex << c.byte;
    }
}

TEST(PlatformArpTest, DeleteIsBestEffort) {
    // Without the right, or without an entry, nothing happens and nothing fails.
    DeleteArpEntry("127.0.0.1");
    DeleteArpEntry("192.0.2.1");
    DeleteArpEntry("no-such-host.invalid");
    DeleteArpEntry("");
    SUCCEED();
}

}  // namespace
