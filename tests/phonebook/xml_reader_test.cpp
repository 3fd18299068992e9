/*
 * Checks an XML reader by writing small documents to a temporary folder, loading them, and
 * comparing the lists of element texts byte for byte. Expected texts are CP932 bytes, the same
 * encoding the documents are written in, so a conversion that leaked out to the caller would show.
 * A load has to come before the lookups, and its result is 1 or 0. After a failed load the tests
 * expect empty lists rather than partial ones.
 */
#include "phonebook/xml_reader.h"
#include "tests/support/sjis_literal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// GoogleTest builds a new fixture for each test, so the tests share no files and can reuse names
// such as d.xml.
class XmlReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X's in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/xml_reader_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    // Binary mode keeps CR, LF and CP932 bytes exactly as given. Writing a name again replaces the
    // earlier file. The path comes back so that the call can stand inside Load(...).
    std::string Write(const std::string& name, const std::string& bytes) {
        std::string path = m_folder + "/" + name;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return path;
    }

    std::string m_folder;
};

constexpr char DECLARATION[] = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n";

// In CP932: ① 87 40, 髙 FB FC, ｱ B1, ソ 83 5C, then \ and ~.
const std::string SAMPLE = "①髙ｱソ\\~"_sjis;

TEST_F(XmlReaderTest, ShiftJisBytesReachTheCallerUnchanged) {
    // SAMPLE is both input and expectation below, so a wrong literal conversion would cancel out
    // unless its bytes are pinned here first.
    ASSERT_EQ(SAMPLE, "\x87\x40\xFB\xFC\xB1\x83\x5C\x5C\x7E");
    // Without an encoding name XML defaults to UTF-8, in which these bytes are invalid, so the
    // heads lacking one prove that the reader falls back to Shift_JIS.
    for (const std::string& head : {std::string(DECLARATION), std::string("<?xml version=\"1.0\"?>"), std::string(),
                                    std::string("<?xml version=\"1.0\" encoding=\"shift_jis\"?>")}) {
        CXmlDocumentReader reader;
        ASSERT_EQ(reader.Load(Write("a.xml", head + "<root><name>" + SAMPLE + "</name></root>").c_str()), 1) << head;
        auto texts = reader.FindElements("name");
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0], SAMPLE) << head;
    }
    // A Shift_JIS tag name.
    CXmlDocumentReader reader;
    ASSERT_EQ(reader.Load(Write("b.xml", std::string(DECLARATION) + "<root><名前>ｱ</名前></root>"_sjis).c_str()), 1);
    ASSERT_EQ(reader.FindElements("名前"_sjis.c_str()).size(), 1u);
    EXPECT_EQ(reader.FindElements("名前"_sjis.c_str())[0], "ｱ"_sjis);
}

TEST_F(XmlReaderTest, TextIsTrimmedWithLineEndsNormalised) {
    std::string document = std::string(DECLARATION) +
                           "<root>\r\n<systan>\r\n \t0000,1,a,\r0001,2,b,\r\n0002<b>x</b>\r\n</systan>\r\n"
                           "<systan>second</systan><other> </other></root>";
    CXmlDocumentReader reader;
    ASSERT_EQ(reader.Load(Write("c.xml", document).c_str()), 1);
    auto texts = reader.FindElements("systan");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "0000,1,a,\n0001,2,b,\n0002x");  // descendants' text included
    EXPECT_EQ(texts[1], "second");
    // An element holding only blanks still gets an entry, so the list's size counts elements, not
    // texts.
    ASSERT_EQ(reader.FindElements("other").size(), 1u);
    EXPECT_EQ(reader.FindElements("other")[0], "");
    EXPECT_TRUE(reader.FindElements("naisen").empty());
    EXPECT_TRUE(reader.FindElements("SYSTAN").empty());  // exact names only
}

TEST_F(XmlReaderTest, FailuresGiveZeroAndEmptyLists) {
    CXmlDocumentReader reader;
    EXPECT_TRUE(reader.FindElements("root").empty());  // before any Load
    EXPECT_EQ(reader.Load((m_folder + "/missing.xml").c_str()), 0);
    EXPECT_EQ(reader.Load(Write("bad.xml", std::string(DECLARATION) + "<root><a>x & y</a></root>").c_str()), 0);
    EXPECT_TRUE(reader.FindElements("a").empty());
    EXPECT_EQ(reader.Load(Write("empty.xml", "").c_str()), 0);
    // Bytes that are no Shift_JIS are a failure like any other, and nothing
    // is written to the standard error.
    ::testing::internal::CaptureStderr();
    // The result is kept until the capture has ended, so that a failing check cannot print into
    // the captured stream.
    const int loaded =
        reader.Load(Write("bytes.xml", std::string(DECLARATION) + "<root><a>\x85\x5C\xFF</a></root>").c_str());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(loaded, 0);
    // 260 characters exceed the 255-byte limit on a file name on common Linux file systems, so
    // opening this path fails.
    std::string longPath = m_folder + "/" + std::string(260, 'x');
    EXPECT_EQ(reader.Load(longPath.c_str()), 0);
}

TEST_F(XmlReaderTest, DocumentTypeDeclarationsAreRefused) {
    std::string secret = Write("secret.txt", "TOPSECRET");
    Write("evil.dtd", "<!ENTITY fromdtd \"DTDTEXT\">");
    const std::string body = "<root><systan>a</systan></root>";
    const std::string big(2000, 'x');
    std::string references;
    // Three bytes stand for 2000: about 8,000 bytes of document would expand to 4,000,000
    // characters.
    for (int i = 0; i < 2000; ++i) references += "&e;";
    // The last case declares no entity at all, so it is the declaration itself that must be
    // refused.
    const std::string cases[] = {
        // An internal entity referred to many times: its text would grow
        // with the square of the document.
        "<!DOCTYPE root [\n<!ENTITY e \"" + big + "\">\n]>\n<root><systan>" + references + "</systan></root>",
        "<!DOCTYPE root [\n<!ENTITY x SYSTEM \"file://" + secret + "\">\n]>\n<root><systan>&x;</systan></root>",
        "<!DOCTYPE root SYSTEM \"" + m_folder + "/evil.dtd\">\n<root><systan>&fromdtd;</systan></root>",
        "<!DOCTYPE root>\n" + body,
    };
    for (const std::string& c : cases) {
        CXmlDocumentReader reader;
        EXPECT_EQ(reader.Load(Write("d.xml", std::string(DECLARATION) + c).c_str()), 0) << c.substr(0, 60);
        EXPECT_TRUE(reader.FindElements("systan").empty());
    }
    // The same document without one loads.
    CXmlDocumentReader reader;
    ASSERT_EQ(reader.Load(Write("d.xml", std::string(DECLARATION) + body).c_str()), 1);
    EXPECT_EQ(reader.FindElements("systan"), std::vector<std::string>{"a"});
}

}  // namespace
