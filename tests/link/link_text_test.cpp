#include <gtest/gtest.h>

#include "link/link_text.h"
#include "link/unit_link.h"

TEST(UnitLinkParsers, StatusLineNeedsCodeAndReason) {
    struct Case {
        const char* line;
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
    header.m_contentLength = -1;
    EXPECT_EQ(ReplyHeaderLines(LINK_STATE_FILES, &header),
              "Accept-Encoding: gzip, deflate\r\nConnection: Keep-Alive\r\nContent-Length: \r\n");
    EXPECT_EQ(ReplyHeaderLines(LINK_STATE_FILES, nullptr),
              "Accept-Encoding: gzip, deflate\r\nConnection: Keep-Alive\r\nContent-Length: \r\n");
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
    for (const char* none : {"dset-600-1.txt", "sys-tan0100.txt", "sub\\sys-tan0500.txt", "../sys-tan.txt",
                             "sys-tan.txt ", "", "naityaklog.txt", "dset-900.txt"}) {
        EXPECT_EQ(LookUpServedName(none, spelling), SERVED_NONE) << none;
        EXPECT_EQ(spelling, "");
    }
}

TEST(UnitLinkParsers, AuthorizationNamesThePasswordWithoutColons) {
    EXPECT_EQ(AuthorizationNamesPassword("1234", "1234"), 1);
    EXPECT_EQ(AuthorizationNamesPassword(":1234", "1234"), 1);  // empty user name
    EXPECT_EQ(AuthorizationNamesPassword("1:2:3:4", "1234"), 1);
    EXPECT_EQ(AuthorizationNamesPassword("user:1234", "1234"), 0);
    EXPECT_EQ(AuthorizationNamesPassword("abcd", "ABCD"), 0);  // case counts
    EXPECT_EQ(AuthorizationNamesPassword("", ""), 0);
    EXPECT_EQ(AuthorizationNamesPassword(":", ""), 1);
}

TEST(UnitLinkParsers, HeaderFieldsDependOnTheState) {
    HttpHeaderRecord h;
    EXPECT_EQ(HeaderFieldFor(h, LINK_STATE_HANDSHAKE, "SERVER:"), &h.m_server);
    EXPECT_EQ(HeaderFieldFor(h, LINK_STATE_HANDSHAKE, "content-length:"), &h.m_contentLengthText);
    EXPECT_EQ(HeaderFieldFor(h, LINK_STATE_HANDSHAKE, "TITLE:"), &h.m_title);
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
    EXPECT_EQ(LinkUpper(text),
              "\x83\x61"
              "AB\x83\x41");
    EXPECT_EQ(LinkLower("\x83\x41"
                        "AB"),
              "\x83\x41"
              "ab");
}

// ---- The same rules through the link object ----

#include "link/sockets.h"
#include "tests/support/temp_folder.h"

namespace {

class UnitLinkObject : public ::testing::Test {
protected:
    UnitLinkObject() : link(NO_WINDOW) { link.m_header = std::make_unique<HttpHeaderRecord>(); }
    CUnitLink link;
};

}  // namespace

TEST_F(UnitLinkObject, ContentLengthInAnyCaseWithBlanks) {
    link.m_state = LINK_STATE_HANDSHAKE;
    EXPECT_EQ(link.ParseHeaderLine("content-length :   120  "), 0);
    EXPECT_EQ(link.m_header->m_contentLength, 120);
    EXPECT_EQ(link.m_header->m_contentLengthText, "120");

    link.m_header = std::make_unique<HttpHeaderRecord>();
    EXPECT_EQ(link.ParseHeaderLine("Content-Length:"), 0);
    EXPECT_EQ(link.m_header->m_contentLength, -1);
    EXPECT_EQ(link.ParseHeaderLine(": no name"), 1);
    EXPECT_EQ(link.ParseHeaderLine("X-Other: 1"), 1);
}

TEST_F(UnitLinkObject, AuthorizationIsDecodedAfterTheSchemeWord) {
    link.m_state = LINK_STATE_FILES;
    EXPECT_EQ(link.ParseHeaderLine("Authorization: bAsIc   OjEyMzQ="), 0);  // ":1234"
    EXPECT_EQ(link.m_header->m_authorization, ":1234");
    EXPECT_EQ(link.ParseHeaderLine("Authorization: MTIzNA=="), -1);  // kept as it came
    EXPECT_EQ(link.m_header->m_authorization, "MTIzNA==");
    link.m_state = LINK_STATE_HANDSHAKE;
    EXPECT_EQ(link.ParseHeaderLine("Authorization: BASIC OjEyMzQ="), 1);
}

TEST_F(UnitLinkObject, RequestPathIsDecodedWithBackslashes) {
    EXPECT_EQ(link.ParseRequestLine("GET /sys-tan0500.txt HTTP/1.1"), 1);
    EXPECT_EQ(link.m_method, METHOD_GET);
    EXPECT_EQ(link.m_requestPath, "\\sys-tan0500.txt");
    EXPECT_EQ(link.ParseRequestLine("GET /a%2Fb%2fc+d.txt?q=1 HTTP/1.1"), 1);
    EXPECT_EQ(link.m_requestPath, "\\a\\b\\c d.txt");
    EXPECT_EQ(link.ParseRequestLine("GARBAGE"), 0);
}

TEST_F(UnitLinkObject, PasswordCheckAgainstTheUnitPassword) {
    link.m_unitPassword = "1234";
    EXPECT_EQ(link.CheckAuthorization(":1234"), 1);
    EXPECT_EQ(link.CheckAuthorization("admin:1234"), 0);
    EXPECT_EQ(link.CheckAuthorization(""), 0);
}

TEST_F(UnitLinkObject, StatusClasses) {
    const int cases[][2] = {{99, -1}, {100, 1}, {199, 1}, {200, 2}, {401, 4}, {599, 5}, {600, -1}, {-1, -1}};
    for (const auto& c : cases) {
        link.m_statusCode = c[0];
        EXPECT_EQ(link.StatusClass(), c[1]) << c[0];
    }
}

TEST_F(UnitLinkObject, WorkingFolderLosesOneFinalSeparatorCharacter) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"C:\\work\\", "C:\\work"},        {"C:\\work\\\\", "C:\\work\\"},
        {"/home/u/work/", "/home/u/work"}, {"/tmp/\x83\x5C", "/tmp/\x83\x5C"},  // "ソ": its trail byte is no backslash
        {"\x83\x5C\\", "\x83\x5C"},        {"", ""},
    };
    for (const Case& c : cases) {
        link.SetWorkingFolder(c.in);
        EXPECT_EQ(link.GetWorkingFolder(), c.out) << c.in;
    }
    link.SetWorkingFolder(nullptr);
    EXPECT_EQ(link.GetWorkingFolder(), "");
}

TEST_F(UnitLinkObject, TemporaryFilesOnlyWhereTheirPathFits) {
    TempFolder top;
    link.SetWorkingFolder(top.Path().c_str());
    const std::string path = link.MakeTempFileName();
    EXPECT_EQ(path.rfind(top.Path() + "/qVU_K/", 0), 0u) << path;
    EXPECT_EQ(path.size(), top.Path().size() + 17);
    EXPECT_TRUE(std::filesystem::is_regular_file(path));

    // Folders nested beyond the path buffers: no name, and no file made in a
    // folder of a shortened name beside them.
    std::string deep = top.Path();
    for (int i = 0; i < 6; ++i) {
        deep += "/" + std::string(50, char('a' + i));
        ASSERT_TRUE(std::filesystem::create_directory(deep));
    }
    link.SetWorkingFolder(deep.c_str());
    EXPECT_EQ(link.MakeTempFileName(), "");
    size_t entries = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(top.Path()))
        entries += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(entries, 1u);  // the first file only
}

TEST_F(UnitLinkObject, HandshakeRequestIsTheKeyInUpperCaseHexAndSwitchesToClearSending) {
    for (int i = 0; i < 64; ++i) link.m_keyBlock[i] = uint8_t(i * 4 + 0xA);
    g_cipherMode = CIPHER_MODE_ENCIPHERED;
    std::string text;
    EXPECT_EQ(link.BuildRequestLine(REQUEST_CONNECTION, text), 1);
    EXPECT_EQ(g_cipherMode.load(), CIPHER_MODE_SEND_CLEAR);
    g_cipherMode = CIPHER_MODE_ENCIPHERED;
    ASSERT_EQ(text.size() + 2, 173u);  // SendLine adds the empty line
    EXPECT_EQ(text.substr(0, 41), "GET /connection.xml HTTP/1.1\r\nCryptoKey: ");
    EXPECT_EQ(text.substr(41, 8), "0A0E1216");
    EXPECT_EQ(text.substr(41 + 126), "06\r\n");  // 63 * 4 + 10 in one byte

    link.m_currentFile = "naisen.txt";
    link.m_unitHost = "192.168.0.10";
    link.m_unitPassword = "1234";
    EXPECT_EQ(link.BuildRequestLine(REQUEST_FILE, text), 1);
    EXPECT_EQ(text, "GET /naisen.txt HTTP/1.1\r\nHost: 192.168.0.10\r\n");
    EXPECT_EQ(link.BuildRequestLine(REQUEST_FILE_AUTHORIZED, text), 1);
    EXPECT_EQ(text, "GET /naisen.txt HTTP/1.1\r\nHost: 192.168.0.10\r\nAuthorization: MTIzNA==\r\n");
}
