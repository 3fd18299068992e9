/*
 * Checks the phone-book files in both directions. Going out, the phone book is exported to a
 * transfer text file, and WriteSysTanXml or WriteNaisenXml turns that into an XML file. Coming
 * back, the XML is read either through the XML reader or as plain text, converted to CSV rows
 * behind a user line, and imported. Export and import take their file from the location set by
 * SetDataFileLocation, so it has to be set before each call. The image and the user header fields
 * are shared state that the tests fill and clear.
 */
#include "phonebook/phone_book_xml.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/system_image.h"
#include "phonebook/data_files.h"
#include "phonebook/extension_directory.h"
#include "phonebook/phone_book_image.h"
#include "phonebook/received_documents.h"
#include "phonebook/speed_dial.h"
#include "phonebook/text_file.h"
#include "phonebook/xml_reader.h"
#include "platform/local_clock.h"
#include "tests/support/image_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/sjis_literal.h"

namespace {

class PhoneBookXmlTest : public ImageTest {
protected:
    void SetUp() override {
        ImageTest::SetUp();
        // The files carry the date and time of the clock, here 20240309 and 202403091405, so a
        // fixed clock is what makes exact comparison possible.
        SetLocalClock(LocalDateTime{2024, 3, 9, 14, 5, 0});
    }
    void TearDown() override { ResetLocalClock(); }

    std::string Read(const std::string& name) {
        std::vector<uint8_t> b = TempFolder::ReadBytes(m_folder.File(name));
        return std::string(b.begin(), b.end());
    }
    void Export(int kind, const char* name) {
        SetDataFileLocation(m_folder.Path() + "/", name);
        ASSERT_EQ(ExportDataFile(kind), 0);
    }
    // Loads a phone-book file as the file dialog does: the USER line first,
    // then the converted rows, into a transfer text file that is imported.
    void Import(const std::string& file, int kind, bool asText) {
        std::string body = kind == DATA_FILE_SPEED_DIAL ? std::string(SPEED_DIAL_CSV_HEADER) : EXTENSION_CSV_HEADER;
        std::string user;
        if (asText) {
            std::string content;
            ASSERT_TRUE(ReadTextFile(m_folder.File(file), content));  // text mode, as the dialog reads it
            // Text mode has turned CR LF into LF, so the tag and its line end are 7 characters,
            // and the user line runs up to the next LF.
            size_t start = content.find("<USER>\n") + 7;
            user = content.substr(start, content.find('\n', start) - start);
            body = kind == DATA_FILE_SPEED_DIAL ? SpeedDialCsvFromText(content) : ExtensionCsvFromText(content);
        } else {
            CXmlDocumentReader reader;
            ASSERT_EQ(reader.Load(m_folder.File(file).c_str()), 1);
            std::vector<std::string> users = reader.FindElements("USER");
            ASSERT_EQ(users.size(), 1u);
            user = users[0];
            body = kind == DATA_FILE_SPEED_DIAL ? SpeedDialCsvFromXml(reader.FindElements("systan"), XML_SOURCE_FILE)
                                                : ExtensionCsvFromXml(reader.FindElements("naisen"), XML_SOURCE_FILE);
        }
        user.resize(190, ' ');  // the reader trims the line's closing blanks
        TempFolder::WriteBytes(m_folder.File("in.txt"), user + "\r\n" + body);
        SetDataFileLocation(m_folder.Path() + "/", "in.txt");
        ASSERT_EQ(ImportDataFile(kind), 0);
    }

    TempFolder m_folder;
};

TEST_F(PhoneBookXmlTest, ClearedSpeedDialFileIsByteExact) {
    Export(DATA_FILE_SPEED_DIAL, "sys-tan.txt");
    ASSERT_EQ(WriteSysTanXml(m_folder.File("sys-tan.txt"), m_folder.File("a.dat3")), 1);
    std::string dat3 = Read("a.dat3");
    // 10000 rows of 16 bytes, less the comma that row 9999 lacks, make 159999 bytes. The tags, the
    // check date and the 190-byte user line with their line ends add 318.
    EXPECT_EQ(dat3.size(), 160317u);
    const std::string head =
        "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<root>\r\n<CHECK>\r\n20240309\r\n</CHECK>\r\n<USER>\r\n"
        "202403091405," +
        std::string(24, ' ') + "," + std::string(24, ' ') + "," + std::string(24, ' ') + "," + std::string(24, ' ') +
        "," + std::string(72, ' ') + ",    \r\n</USER>\r\n<systan>\r\n0000,,,,0,01,0,\r0001,";
    EXPECT_EQ(dat3.substr(0, head.size()), head);
    const std::string tail = "9998,,,,0,01,0,\r9999,,,,0,01,0\r</systan>\r\n</root>";
    EXPECT_EQ(dat3.substr(dat3.size() - tail.size()), tail);
}

TEST_F(PhoneBookXmlTest, RowsAreFilteredAndTheLastOfAShortListKeepsItsComma) {
    // 13 + 177 makes the 190 characters of a full user line.
    std::string user = "202401010000," + std::string(177, ' ') + "\r\n";
    TempFolder::WriteBytes(m_folder.File("s.txt"),
                           user + "header\r\n0001,1,,,0,01,0\r\n\r\n x\r\nA\r\n0002,2,,,0,01,1\r\n");
    std::string dat3 = SysTanXmlFromSource(Read("s.txt"));
    // The blank line and the lines " x" and "A" are dropped. Rows here end in a comma and CR,
    // while the extension rows below end in a comma and LF.
    EXPECT_NE(dat3.find("<systan>\r\n0001,1,,,0,01,0,\r0002,2,,,0,01,1,\r</systan>\r\n</root>"), std::string::npos);
    std::string dat4 = NaisenXmlFromSource(user + "header\r\n101,101,a,b\r\n102,102,,\r\n");
    EXPECT_NE(dat4.find("<naisen>\r\n101,101,a,b,\n102,102,,,\n</naisen>\r\n</root>"), std::string::npos);
    EXPECT_EQ(dat4.substr(dat4.size() - 7), "</root>");
    EXPECT_EQ(WriteSysTanXml(m_folder.File("missing.txt"), m_folder.File("x.dat3")), 0);
    // The source exists this time, so the 0 comes from the target, whose folder does not.
    EXPECT_EQ(WriteNaisenXml(m_folder.File("s.txt"), m_folder.File("no/such/folder.dat4")), 0);
}

TEST_F(PhoneBookXmlTest, UserFieldsAreCutToTheirWidths) {
    // With every byte filled, no field ends early, so a field that was not cut would push the line
    // past its 190 bytes.
    std::memset(UserHeaderFields, 'A', sizeof UserHeaderFields);
    std::memcpy(UserHeaderFields + USER_HEADER_FIELD_OFFSET[3], "12345678", 8);
    std::string dat4 = NaisenXmlFromSource("");
    size_t start = dat4.find("<USER>\r\n") + 8;
    std::string line = dat4.substr(start, dat4.find("\r\n", start) - start);
    ASSERT_EQ(line.size(), 190u);
    // The eight digits are cut to six and padded with two blanks. They close the third 24-byte
    // column, which starts at 13 + 2 * 25 = 63, so its last eight bytes start at 79.
    EXPECT_EQ(line.substr(79, 8), "123456  ");
    EXPECT_EQ(line.substr(185), ",    ");
}

TEST_F(PhoneBookXmlTest, SavedFilesReadBackRestoreThePhoneBook) {
    SpeedDialRecord r;
    r.Clear();
    std::strcpy(r.Number(), "0312345678");
    // ソ and 表 have 0x5C, the backslash, as their second byte in CP932, and ① and 髙 are vendor
    // extensions, so these names show up a conversion that splits or remaps characters.
    std::strcpy(r.Name(), "ソ表①髙"_sjis.c_str());
    std::strcpy(r.Reading(), "ｿﾋｮｳ"_sjis.c_str());
    std::strcpy(r.Usage(), "0");
    std::strcpy(r.Group(), "02");
    r.LineGroup() = 3;
    ASSERT_EQ(StoreSpeedDialEntry(7, r), 1);
    std::strcpy(r.Number(), "0999");
    std::strcpy(r.Name(), "\\~");
    // Number 9999 is the row that is written without its closing comma, so it covers the end of a
    // full list.
    ASSERT_EQ(StoreSpeedDialEntry(9999, r), 1);
    ExtensionDirectoryEntry e;
    e.Clear();
    std::strcpy(e.Number(), "2001");
    std::strcpy(e.Name(), "営業"_sjis.c_str());
    std::strcpy(e.Reading(), "ｴｲｷﾞｮｳ"_sjis.c_str());
    ASSERT_EQ(StoreExtensionDirectoryEntry(0, 101, e), 1);
    std::memcpy(UserHeaderFields, "CUSTOMER", 8);

    Export(DATA_FILE_SPEED_DIAL, "sys-tan.txt");
    Export(DATA_FILE_EXTENSIONS, "naisen.txt");
    ASSERT_EQ(WriteSysTanXml(m_folder.File("sys-tan.txt"), m_folder.File("b.dat3")), 1);
    ASSERT_EQ(WriteNaisenXml(m_folder.File("naisen.txt"), m_folder.File("b.dat4")), 1);
    ASSERT_NE(Read("sys-tan.txt").find("0007,0312345678,ソ表①髙,ｿﾋｮｳ,0,02,3\r\n"_sjis), std::string::npos);

    // What the transfer files themselves give back, exported again: the
    // phone-book files must give back the same.
    ClearPhoneBookImage();
    // Cleared along with the image, so that the CUSTOMER text found later can only come from the
    // imported file.
    BlankUserHeaderFields();
    SetDataFileLocation(m_folder.Path() + "/", "sys-tan.txt");
    ASSERT_EQ(ImportDataFile(DATA_FILE_SPEED_DIAL), 0);
    SetDataFileLocation(m_folder.Path() + "/", "naisen.txt");
    ASSERT_EQ(ImportDataFile(DATA_FILE_EXTENSIONS), 0);
    Export(DATA_FILE_SPEED_DIAL, "direct.txt");
    const std::string speedDial = Read("direct.txt");
    // Reuses direct.txt, which is why the speed dial text was read into memory first.
    Export(DATA_FILE_EXTENSIONS, "direct.txt");
    const std::string extensions = Read("direct.txt");
    // Without these checks the comparisons below would also pass if both ways lost the same data.
    ASSERT_NE(speedDial.find("CUSTOMER"), std::string::npos);
    ASSERT_NE(speedDial.find("ソ表①髙"_sjis), std::string::npos);
    ASSERT_NE(extensions.find("101,2001,営業,ｴｲｷﾞｮｳ\r\n"_sjis), std::string::npos);

    for (bool asText : {false, true}) {
        // Each pass starts empty, so the text pass can't succeed on what the XML pass left behind.
        ClearPhoneBookImage();
        BlankUserHeaderFields();
        Import("b.dat3", DATA_FILE_SPEED_DIAL, asText);
        Import("b.dat4", DATA_FILE_EXTENSIONS, asText);
        Export(DATA_FILE_SPEED_DIAL, "again.txt");
        // Whole files are compared, the user line included; its time matches because the clock
        // stands still.
        EXPECT_EQ(Read("again.txt"), speedDial) << (asText ? "text" : "xml");
        Export(DATA_FILE_EXTENSIONS, "again.txt");
        EXPECT_EQ(Read("again.txt"), extensions) << (asText ? "text" : "xml");
    }
}

}  // namespace
