/*
 * Checks the text helpers of the HTTP exchange with the unit: reading status and request lines,
 * building reply headers, looking up served names, comparing the password and mapping case. The
 * helpers are called directly with literal text, so no socket is needed. Several give a result and
 * also write to an output argument, and the tests pin what that output holds after a failure.
 * Which headers are sent or accepted depends on the link state passed in.
 */
#include "link/link_text.h"

#include <gtest/gtest.h>

#include "link/unit_link.h"

TEST(UnitLinkParsers, StatusLineNeedsCodeAndReason) {
    struct Case {
        const char* line;
        // -1 does double duty: it is the code left behind by a line that can't be split, and it
        // tells the loop to expect a return of 0.
        int code;
    } cases[] = {
        {"HTTP/1.1 200 OK", 200},
        {"HTTP/1.1 404 Not Found", 404},
        {"HTTP/1.1 401 Unauthorized", 401},
        {"HTTP/1.1 200", -1},    // no reason phrase
        {"HTTP/1.1 200 ", 200},  // an empty reason still has its blank
        {"HTTP/1.1", -1},
        {"", -1},
        {"HTTP/1.1 abc OK", 0},  // no digits
        {"X 1 ", -1},            // the first blank must have three more characters after it
        {"X 12 Y", 12},
    };
    for (const Case& c : cases) {
        // No row expects 7, so a parser that left code untouched on failure would be caught.
        int code = 7;
        EXPECT_EQ(ParseStatusCode(c.line, code), c.code == -1 ? 0 : 1) << c.line;
        EXPECT_EQ(code, c.code) << c.line;
    }
}

TEST(UnitLinkParsers, LeadingIntegerTakesBlanksSignAndDigits) {
    EXPECT_EQ(LeadingInteger(" 120 "), 120);
    EXPECT_EQ(LeadingInteger("1.00"), 1);
    EXPECT_EQ(LeadingInteger("0.99"), 0);
    EXPECT_EQ(LeadingInteger("-3x"), -3);
    EXPECT_EQ(LeadingInteger("v2"), 0);
    EXPECT_EQ(LeadingInteger(""), 0);
    // A number too large for an int stops at the largest int instead of wrapping round.
    EXPECT_EQ(LeadingInteger("99999999999999"), 2147483647);
}

TEST(UnitLinkParsers, RequestLineGivesMethodAndPathWithoutQuery) {
    struct Case {
        const char* line;
        int result;
        int method;
        const char* path;
    } cases[] = {
        {"GET /sys-tan0500.txt HTTP/1.1", 1, METHOD_GET, "/sys-tan0500.txt"},
        {"get /a HTTP/1.1", 1, METHOD_GET, "/a"},
        {"POST /a HTTP/1.1", 1, METHOD_POST, "/a"},
        {"HEAD /a HTTP/1.1", 1, METHOD_HEAD, "/a"},
        {"PUT /a HTTP/1.1", 1, METHOD_OTHER, "/a"},
        {"GET /sys-tan0500.txt?x=1 HTTP/1.1", 1, METHOD_GET, "/sys-tan0500.txt"},
        {"GET /a", 0, METHOD_GET, ""},  // no second blank
        {"GET", 0, 0, ""},              // too short
    };
    for (const Case& c : cases) {
        int method = -1;
        std::string path;
        EXPECT_EQ(SplitRequestLine(c.line, method, path), c.result) << c.line;
        // After a 0 result method and path aren't compared, so their values in the failing rows
        // are fillers.
        if (c.result) {
            EXPECT_EQ(method, c.method) << c.line;
            EXPECT_EQ(path, c.path) << c.line;
        }
    }
}

TEST(UnitLinkParsers, ReplyHeadersCarryTheAnnouncedLength) {
    HttpHeaderRecord header;
    header.m_contentLength = 1234;
    EXPECT_EQ(ReplyHeaderLines(LINK_STATE_FILES, &header),
              "Accept-Encoding: gzip, deflate\r\nConnection: Keep-Alive\r\nContent-Length: 1234\r\n");
    header.m_contentLength = 0;
    EXPECT_EQ(ReplyHeaderLines(LINK_STATE_FILE_LIST, &header),
              "Accept-Encoding: gzip, deflate\r\nConnection: Keep-Alive\r\nContent-Length: 0\r\n");
    // A negative length means unknown: the header name is still sent, with nothing after it. A
    // null record gives the same text, while a length of 0 is written as a real 0.
    header.m_contentLength = -1;
    EXPECT_EQ(ReplyHeaderLines(LINK_STATE_FILES, &header),
              "Accept-Encoding: gzip, deflate\r\nConnection: Keep-Alive\r\nContent-Length: \r\n");
    EXPECT_EQ(ReplyHeaderLines(LINK_STATE_FILES, nullptr),
              "Accept-Encoding: gzip, deflate\r\nConnection: Keep-Alive\r\nContent-Length: \r\n");
    // An error reply announces 0 whatever the record holds, so the 77 must not show up.
    header.m_contentLength = 77;
    EXPECT_EQ(ReplyHeaderLines(REPLY_ERROR, &header),
              "Accept-Encoding: gzip, deflate\r\nConnection: Keep-Alive\r\nContent-Length: 0\r\n");
    EXPECT_EQ(ReplyHeaderLines(LINK_STATE_HANDSHAKE, &header), "");
    EXPECT_STREQ(StatusTextOf(501), "501 Not Implemented");
    EXPECT_EQ(StatusTextOf(500), nullptr);
}

TEST(UnitLinkParsers, ServedNamesUseTheTableSpelling) {
    std::string spelling;
    EXPECT_EQ(LookUpServedName("FILE_LIST.XML", spelling), SERVED_FILE_LIST);
    EXPECT_EQ(spelling, "file_list.xml");
    EXPECT_EQ(LookUpServedName("Sys-Tan.txt", spelling), SERVED_AS_IS);
    EXPECT_EQ(spelling, "sys-tan.txt");
    EXPECT_EQ(LookUpServedName("naisen.txt", spelling), SERVED_AS_IS);
    EXPECT_EQ(LookUpServedName("SYS-TAN9500.TXT", spelling), SERVED_DATA);
    EXPECT_EQ(spelling, "sys-tan9500.txt");
    for (const char* data : {"data-set.txt", "dset-000-1.txt", "dset-366-5.txt", "dset-600.txt", "dset-9300.txt",
                             "naisen344.txt", "one-touch153.txt", "nandemo.txt", "nandemo232.txt"})
        EXPECT_EQ(LookUpServedName(data, spelling), SERVED_DATA) << data;
    // The whole name has to match, so a folder part or a trailing blank is enough to refuse it.
    // naityaklog.txt has a file list tag but still isn't served.
    for (const char* none : {"dset-600-1.txt", "sys-tan0100.txt", "sub\\sys-tan0500.txt", "../sys-tan.txt",
                             "sys-tan.txt ", "", "naityaklog.txt", "dset-900.txt"}) {
        EXPECT_EQ(LookUpServedName(none, spelling), SERVED_NONE) << none;
        // The first pass starts with the spelling left by the look-ups above, which shows that a
        // failed look-up clears it.
        EXPECT_EQ(spelling, "");
    }
}

TEST(UnitLinkParsers, AuthorizationNamesThePasswordWithoutColons) {
    EXPECT_EQ(AuthorizationNamesPassword("1234", "1234"), 1);
    EXPECT_EQ(AuthorizationNamesPassword(":1234", "1234"), 1);  // empty user name
    // Colons are dropped from the first text before the comparison: "1:2:3:4" becomes "1234" and
    // matches, while "user:1234" becomes "user1234" and doesn't.
    EXPECT_EQ(AuthorizationNamesPassword("1:2:3:4", "1234"), 1);
    EXPECT_EQ(AuthorizationNamesPassword("user:1234", "1234"), 0);
    EXPECT_EQ(AuthorizationNamesPassword("abcd", "ABCD"), 0);  // case counts
    // An empty authorization fails even against an empty password, yet a lone colon, also empty
    // once stripped, matches it.
    EXPECT_EQ(AuthorizationNamesPassword("", ""), 0);
    EXPECT_EQ(AuthorizationNamesPassword(":", ""), 1);
}

TEST(UnitLinkParsers, HeaderFieldsDependOnTheState) {
    HttpHeaderRecord h;
    // The addresses are compared, so the result must point into the record passed in, not at a
    // copy. Names match in either case and include their colon.
    EXPECT_EQ(HeaderFieldFor(h, LINK_STATE_HANDSHAKE, "SERVER:"), &h.m_server);
    EXPECT_EQ(HeaderFieldFor(h, LINK_STATE_HANDSHAKE, "content-length:"), &h.m_contentLengthText);
    EXPECT_EQ(HeaderFieldFor(h, LINK_STATE_HANDSHAKE, "TITLE:"), &h.m_title);
    // The handshake takes the fields of a reply and the file states those of a request, so a field
    // known in one state gives null in the other.
    EXPECT_EQ(HeaderFieldFor(h, LINK_STATE_HANDSHAKE, "AUTHORIZATION:"), nullptr);
    EXPECT_EQ(HeaderFieldFor(h, LINK_STATE_FILES, "AUTHORIZATION:"), &h.m_authorization);
    EXPECT_EQ(HeaderFieldFor(h, LINK_STATE_FILE_LIST, "HOST:"), &h.m_host);
    EXPECT_EQ(HeaderFieldFor(h, LINK_STATE_FILE_LIST, "ACCEPT-ENCODING:"), &h.m_acceptEncoding);
    EXPECT_EQ(HeaderFieldFor(h, LINK_STATE_FILES, "SERVER:"), nullptr);
    EXPECT_EQ(HeaderFieldFor(h, LINK_STATE_IDLE, "HOST:"), nullptr);
}

TEST(UnitLinkParsers, CaseMappingLeavesShiftJisTrailBytes) {
    // "ソ" is 0x83 0x5C, "ア" is 0x83 0x41, "a" after a lead byte is a trail byte.
    const std::string text =
        "\x83\x61"
        "ab\x83\x41";
    // The trail byte 0x61 is also ASCII "a"; mapping byte by byte would make it 0x41 and change
    // the character. The literals are split because a hex escape swallows following hex digits,
    // such as the "a" and "b" here.
    EXPECT_EQ(LinkUpper(text),
              "\x83\x61"
              "AB\x83\x41");
    EXPECT_EQ(LinkLower("\x83\x41"
                        "AB"),
              "\x83\x41"
              "ab");
}
