// The unit link object: its header and request parsing, its password check,
// its working folder and temporary files, and the handshake request.
#include "link/unit_link.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "link/sockets.h"
#include "tests/support/temp_folder.h"

namespace {

// Each test gets its own link without a window. ParseHeaderLine stores what it reads in m_header,
// so the fixture puts an empty record there before the test body runs.
class UnitLinkObject : public ::testing::Test {
protected:
    UnitLinkObject() : link(NO_WINDOW) { link.m_header = std::make_unique<HttpHeaderRecord>(); }
    CUnitLink link;
};

// Here ParseHeaderLine answers 0 for a header it takes and 1 for a line it passes over, be it an
// unknown name or no name before the colon.
TEST_F(UnitLinkObject, ContentLengthInAnyCaseWithBlanks) {
    link.m_state = LINK_STATE_HANDSHAKE;
    EXPECT_EQ(link.ParseHeaderLine("content-length :   120  "), 0);
    EXPECT_EQ(link.m_header->m_contentLength, 120);
    EXPECT_EQ(link.m_header->m_contentLengthText, "120");

    // A fresh record keeps the 120 above from showing through; an empty value must read as -1, not
    // as a length of 0.
    link.m_header = std::make_unique<HttpHeaderRecord>();
    EXPECT_EQ(link.ParseHeaderLine("Content-Length:"), 0);
    EXPECT_EQ(link.m_header->m_contentLength, -1);
    EXPECT_EQ(link.ParseHeaderLine(": no name"), 1);
    EXPECT_EQ(link.ParseHeaderLine("X-Other: 1"), 1);
}

// The header counts only in some states: the files state takes it, the handshake state passes over
// it with 1. The scheme word matches in any case and the blanks after it are skipped. Without a
// scheme word the result is -1.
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
    // The query is cut at the question mark, %2F and %2f both end up as backslashes, and the plus
    // sign becomes a blank.
    EXPECT_EQ(link.ParseRequestLine("GET /a%2Fb%2fc+d.txt?q=1 HTTP/1.1"), 1);
    EXPECT_EQ(link.m_requestPath, "\\a\\b\\c d.txt");
    EXPECT_EQ(link.ParseRequestLine("GARBAGE"), 0);
}

// The decoded text must be a colon followed by the password, so the user name has to be empty: the
// right password behind "admin" is still refused.
TEST_F(UnitLinkObject, PasswordCheckAgainstTheUnitPassword) {
    link.m_unitPassword = "1234";
    EXPECT_EQ(link.CheckAuthorization(":1234"), 1);
    EXPECT_EQ(link.CheckAuthorization("admin:1234"), 0);
    EXPECT_EQ(link.CheckAuthorization(""), 0);
}

// The class is the hundreds digit for 100 to 599, so 401 gives 4; anything outside that range
// gives -1.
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
    // Only one separator goes per call, so a doubled one leaves a single one behind. The byte 0x5C
    // counts as a separator only when it is not the second half of a double-byte character.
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
    // The folder part "/qVU_K/" takes 7 of the 17 characters, which leaves 10 for the file name.
    EXPECT_EQ(path.size(), top.Path().size() + 17);
    EXPECT_TRUE(std::filesystem::is_regular_file(path));

    // Folders nested beyond the path buffers: no name, and no file made in a
    // folder of a shortened name beside them.
    std::string deep = top.Path();
    // Each level adds a separator and 50 letters, so six levels make the path 306 characters
    // longer than the top folder. They are made one by one because create_directory needs the
    // parent to exist.
    for (int i = 0; i < 6; ++i) {
        deep += "/" + std::string(50, char('a' + i));
        ASSERT_TRUE(std::filesystem::create_directory(deep));
    }
    link.SetWorkingFolder(deep.c_str());
    EXPECT_EQ(link.MakeTempFileName(), "");
    // Counting through the whole tree would also find a file that landed in some other folder than
    // the one asked for.
    size_t entries = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(top.Path()))
        entries += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(entries, 1u);  // the first file only
}

TEST_F(UnitLinkObject, HandshakeRequestIsTheKeyInUpperCaseHexAndSwitchesToClearSending) {
    for (int i = 0; i < 64; ++i) link.m_keyBlock[i] = uint8_t(i * 4 + 0xA);
    // Starting from the enciphered mode shows that building the handshake request is what changes
    // it. The mode is global, so it is put back right after the check.
    g_cipherMode = CIPHER_MODE_ENCIPHERED;
    std::string text;
    EXPECT_EQ(link.BuildRequestLine(REQUEST_CONNECTION, text), 1);
    EXPECT_EQ(g_cipherMode.load(), CIPHER_MODE_SEND_CLEAR);
    g_cipherMode = CIPHER_MODE_ENCIPHERED;
    // The request line takes 30 characters with its line end, "CryptoKey: " 11, the 64 key bytes
    // 128 hex digits and the last line end 2: 171, plus 2 makes 173.
    ASSERT_EQ(text.size() + 2, 173u);  // SendLine adds the empty line
    EXPECT_EQ(text.substr(0, 41), "GET /connection.xml HTTP/1.1\r\nCryptoKey: ");
    EXPECT_EQ(text.substr(41, 8), "0A0E1216");
    EXPECT_EQ(text.substr(41 + 126), "06\r\n");  // 63 * 4 + 10 in one byte

    link.m_currentFile = "naisen.txt";
    link.m_unitHost = "192.168.0.10";
    link.m_unitPassword = "1234";
    EXPECT_EQ(link.BuildRequestLine(REQUEST_FILE, text), 1);
    EXPECT_EQ(text, "GET /naisen.txt HTTP/1.1\r\nHost: 192.168.0.10\r\n");
    // The authorised form adds one line holding the base64 of the bare password, with neither
    // scheme word nor colon. The text is replaced on each call, not appended to.
    EXPECT_EQ(link.BuildRequestLine(REQUEST_FILE_AUTHORIZED, text), 1);
    EXPECT_EQ(text, "GET /naisen.txt HTTP/1.1\r\nHost: 192.168.0.10\r\nAuthorization: MTIzNA==\r\n");
}

}  // namespace
