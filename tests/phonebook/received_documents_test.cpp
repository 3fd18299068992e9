#include "phonebook/received_documents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "phonebook/text_file.h"
#include "phonebook/xml_reader.h"
#include "tests/support/temp_folder.h"
#include "tests/support/sjis_literal.h"

namespace {

const std::string SD = SPEED_DIAL_CSV_HEADER;
const std::string EX = EXTENSION_CSV_HEADER;

TEST(ReceivedDocumentsTest, HeaderLinesHaveTheirLengths) {
    EXPECT_EQ(SD.size(), 50u);
    EXPECT_EQ(EX.size(), 37u);
    EXPECT_EQ(std::string(CALL_HISTORY_CSV_HEADER).size(), 210u);
}

// Element texts as the reader hands them: end-of-line normalised, trimmed.
TEST(ReceivedDocumentsTest, UnitDocumentsLoseTheRowClosingComma) {
    // The last row's comma goes too, though the trimmed text ends right at it.
    std::vector<std::string> systan{"0000,031,名,ﾖ,0,01,0,\n\n0001,032,,,0,01,1,"_sjis};
    EXPECT_EQ(SpeedDialCsvFromXml(systan, XML_SOURCE_UNIT),
              SD + "0000,031,名,ﾖ,0,01,0\r\n0001,032,,,0,01,1\r\n\r\n"_sjis);
    // A text that does not end with a comma is converted as it stands.
    EXPECT_EQ(SpeedDialCsvFromXml({"0000,1,,,0,01,0,\n\n0001,2"}, XML_SOURCE_UNIT),
              SD + "0000,1,,,0,01,0\r\n0001,2\r\n");
    std::vector<std::string> naisen{"101,101,営業,ｴｲｷﾞｮｳ,\n\n102,102,,,"_sjis};
    EXPECT_EQ(ExtensionCsvFromXml(naisen, XML_SOURCE_UNIT), EX + "101,101,営業,ｴｲｷﾞｮｳ,\r\n102,102,,,\r\n"_sjis);
    std::vector<std::string> history{"1,20240101,1200,\n\n2,20240102,1300,"};
    EXPECT_EQ(CallHistoryCsvFromXml(history, XML_SOURCE_UNIT),
              CALL_HISTORY_CSV_HEADER + std::string("1,20240101,1200\r\n2,20240102,1300\r\n\r\n"));

    // No element: speed dial and history give the header and CR LF, the
    // extension book the header alone.
    EXPECT_EQ(SpeedDialCsvFromXml({}, XML_SOURCE_UNIT), SD + "\r\n");
    EXPECT_EQ(CallHistoryCsvFromXml({}, XML_SOURCE_UNIT), CALL_HISTORY_CSV_HEADER + std::string("\r\n"));
    EXPECT_EQ(ExtensionCsvFromXml({}, XML_SOURCE_UNIT), EX);
    // Only the first element counts.
    EXPECT_EQ(SpeedDialCsvFromXml({"a", "b"}, XML_SOURCE_FILE), SD + "a\r\n");
}

TEST(ReceivedDocumentsTest, FileDocumentsKeepEveryRow) {
    std::vector<std::string> systan{"0000,1,,,0,01,0,\n0001,2,,,0,01,0"};
    EXPECT_EQ(SpeedDialCsvFromXml(systan, XML_SOURCE_FILE), SD + "0000,1,,,0,01,0,\r\n0001,2,,,0,01,0\r\n");
    std::vector<std::string> naisen{"101,101,,,\n102,102,,,"};
    EXPECT_EQ(ExtensionCsvFromXml(naisen, XML_SOURCE_FILE), EX + "101,101,,,\r\n102,102,,,\r\n");
}

TEST(ReceivedDocumentsTest, TextConvertersCloseEveryRow) {
    const std::string head = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<root>\n<USER>\nx\n</USER>\n";
    // A full list: the last row is written without its comma.
    EXPECT_EQ(SpeedDialCsvFromText(head + "<systan>\n0000,1,,,0,01,0,\r9999,,,,0,01,0\r</systan>\n</root>"),
              SD + "0000,1,,,0,01,0,\r\n9999,,,,0,01,0,\r\n</systan>\n</root>\r\n");
    // Fewer rows, each with its comma: the closing tag stays after them.
    EXPECT_EQ(SpeedDialCsvFromText(head + "<systan>\n0000,1,,,0,01,0,\r0001,2,,,0,01,0,\r</systan>\n</root>"),
              SD + "0000,1,,,0,01,0,\r\n0001,2,,,0,01,0,\r\n</systan>\n</root>\r\n");
    // Rows with LF ends.
    EXPECT_EQ(SpeedDialCsvFromText("<systan>\n0000,1,\n0001,2,\r\n</systan>"),
              SD + "0000,1,\r\n0001,2,\r\n</systan>\r\n");
    EXPECT_EQ(SpeedDialCsvFromText(""), SD + "\r\n");
    EXPECT_EQ(SpeedDialCsvFromText("no start line\n"), SD + "\r\n");

    // Extra lines before "<naisen>"; "<naisen> " is not the start line.
    EXPECT_EQ(ExtensionCsvFromText("junk\n<naisen> \n<naisen>\n101,101,,,,\n102,102,,,,\n</naisen>\n</root>"),
              EX + "101,101,,,,\r\n102,102,,,,\r\n</naisen>\n</root>\r\n");
    EXPECT_EQ(ExtensionCsvFromText(""), EX);
}

TEST(ReceivedDocumentsTest, WritersAppendToTheTargetAndReportFailures) {
    TempFolder folder;
    TempFolder::WriteBytes(folder.File("in.dat4"), "<naisen>\r\n101,101,,,,\n</naisen>\r\n</root>");
    BinaryFile target;
    ASSERT_TRUE(target.Create(folder.File("out.txt")));
    target.Write("FIRST\r\n", 7);
    EXPECT_EQ(WriteExtensionCsvFromText(folder.File("in.dat4"), target), 1);
    EXPECT_EQ(WriteSpeedDialCsvFromXml({}, target, XML_SOURCE_UNIT), 1);
    ASSERT_TRUE(target.Close());
    std::vector<uint8_t> bytes = TempFolder::ReadBytes(folder.File("out.txt"));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
              "FIRST\r\n" + EX + "101,101,,,,\r\n</naisen>\n</root>\r\n" + SD + "\r\n");

    BinaryFile closed;  // never opened: nothing can be written
    EXPECT_EQ(WriteCallHistoryCsvFromXml({"x"}, closed, XML_SOURCE_UNIT), 0);
    BinaryFile other;
    ASSERT_TRUE(other.Create(folder.File("o.txt")));
    EXPECT_EQ(WriteSpeedDialCsvFromText(folder.File("missing.dat3"), other), 0);
}

// The reader and the converters together on a received document.
TEST(ReceivedDocumentsTest, ReceivedDocumentThroughTheReader) {
    TempFolder folder;
    TempFolder::WriteBytes(folder.File("doc.xml"),
                           "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<root>\n<systan>\n"
                           "0000,0312345678,ソ表,ｿﾋｮｳ,0,01,0,\n\n0001,\\~,,,0,01,1,\n\n</systan>\n</root>\n"_sjis);
    CXmlDocumentReader reader;
    ASSERT_EQ(reader.Load(folder.File("doc.xml").c_str()), 1);
    EXPECT_EQ(SpeedDialCsvFromXml(reader.FindElements("systan"), XML_SOURCE_UNIT),
              SD + "0000,0312345678,ソ表,ｿﾋｮｳ,0,01,0\r\n0001,\\~,,,0,01,1\r\n\r\n"_sjis);
}

// A phone-book document's rows as its bytes give them, beside the reader's
// text of the same element.
TEST(ReceivedDocumentsTest, ElementTextAsTheFileWritesIt) {
    struct Case {
        const char* what;
        std::string content;  // of <systan>
        std::string asWritten;
    } cases[] = {
        {"line ends and references", "\r\n0000,A&amp;B&lt;&gt;&quot;&apos;,\r0001,,\r\n ", "0000,A&B<>\"',\n0001,,"},
        // 纊 at ED 40 (the reader gives it back as FA 5C) and ≒ at 87 90 (81 E0).
        {"a character under two codes", "\xED\x40\x87\x90", "\xED\x40\x87\x90"},
        // The reader's text stands for what the bytes do not give plainly.
        {"a character reference", "A&#44;B\xED\x40", "A,B\xFA\x5C"},
        {"markup in the content", "A<!-- x -->B<b>C</b>", "ABC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string document = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<root>\r\n<systan>" +
                                     c.content + "</systan>\r\n<systan>second</systan>\r\n</root>";
        CXmlDocumentReader reader;
        ASSERT_EQ(reader.LoadText(document), 1);
        const std::vector<std::string> elements = reader.FindElements("systan");
        ASSERT_EQ(elements.size(), 2u);
        EXPECT_EQ(ElementTextAsWritten(document, "systan", elements[0]), c.asWritten);
    }
    // An element that comes first in the bytes but not in the document (in a
    // comment) gives the reader's text.
    const std::string commented = "<root><!-- <systan>\xED\x40</systan> --><systan>\xED\x40X</systan></root>";
    CXmlDocumentReader reader;
    ASSERT_EQ(reader.LoadText(commented), 1);
    EXPECT_EQ(ElementTextAsWritten(commented, "systan", reader.FindElements("systan")[0]), "\xFA\x5CX");
}

}  // namespace
