#include "link/text_codecs.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextCodecsTest, Base64MatchesRfc4648) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"1234", "MTIzNA=="},
        {"\xFF\xFE\x80", "//6A"},
    };
    for (auto [clear, encoded] : vectors) {
        EXPECT_EQ(Base64Encode(clear), encoded);
        EXPECT_EQ(Base64Decode(encoded), clear);
    }
    // The input ends at its first zero byte.
    EXPECT_EQ(Base64Encode("ab\0cd"), "YWI=");
}

TEST(TextCodecsTest, Base64DecodeEndsAtTheFirstPad) {
    const std::pair<const char*, std::string> cases[] = {
        {"Zg==Zm9v", "f"},     // a whole group after a padded one is ignored
        {"Zm9vYg", "foob"},    // last group of two without "="
        {"Zm9vYmE", "fooba"},  // last group of three without "="
        {"Z", ""},             // a single character gives nothing
        {"Zm9vY", "foo"},      // one left over at the end
        {"=Zm9", ""},
        {"Z=m9", ""},
        {"AA==", std::string(1, '\0')},  // zero bytes are kept
        {"AAA=", std::string(2, '\0')},
    };
    for (const auto& [encoded, clear] : cases) EXPECT_EQ(Base64Decode(encoded), clear) << encoded;
    EXPECT_EQ(Base64Value('='), 64);
    EXPECT_EQ(Base64Value(' '), 255);
    EXPECT_EQ(Base64Char(64), '=');
}

TEST(TextCodecsTest, UrlDecode) {
    const std::pair<const char*, const char*> cases[] = {
        {"a+b", "a b"},
        {"%2Fsys-tan0000.txt", "/sys-tan0000.txt"},
        {"%2f%2F", "//"},
        {"%41%7e", "A~"},
        {"100%", "100%"},      // nothing after the "%"
        {"%4", "%4"},          // one character only
        {"%zz%4g", "%zz%4g"},  // no hexadecimal digits
        {"%%41", "%A"},
        {"\x83\x5C%20", "\x83\x5C "},  // Shift_JIS passes unchanged
        {"", ""},
    };
    for (auto [encoded, decoded] : cases) EXPECT_EQ(UrlDecode(encoded), decoded) << encoded;
}

}  // namespace
