#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/system_image.h"
#include "phonebook/csv_readers.h"
#include "phonebook/file_reading.h"
#include "platform/sjis.h"
#include "phonebook/data_files.h"
#include "phonebook/extension_directory.h"
#include "phonebook/phone_book_image.h"
#include "phonebook/speed_dial.h"
#include "phonebook/texts.h"
#include "tests/support/image_fixture.h"
#include "tests/support/sjis_literal.h"

namespace {

class CsvReadersTest : public ImageTest {
protected:
    void TearDown() override { g_speedDialCsvHasLineGroup = 0; }

    // Lays the bytes into the record list as an import does; answers the
    // number of rows stored.
    static int ReadSpeedDial(const std::string& stream) {
        Lay(stream);
        FileReadReport report;
        EXPECT_EQ(ParseSpeedDialCsv(unsigned(stream.size()), report), 0);
        return report.stored;
    }
    static int ReadExtensions(const std::string& stream) {
        Lay(stream);
        FileReadReport report;
        EXPECT_EQ(ParseExtensionCsv(unsigned(stream.size()), report), 0);
        return report.stored;
    }
    static void Lay(const std::string& stream) {
        BlankDataRecordList();
        std::memcpy(g_dataRecords, stream.data(), stream.size());
    }
};

const std::string HEADER = "header\r\n";

struct Loaded {
    std::string number, name, reading, usage, group;
    char lineGroup;
};

Loaded LoadEntry(uint16_t n) {
    SpeedDialRecord r;
    LoadSpeedDialEntry(n, r);
    return {r.Number(), r.Name(), r.Reading(), r.Usage(), r.Group(), char(r.LineGroup())};
}

TEST_F(CsvReadersTest, SpeedDialRows) {
    const std::string tenKanji = "東京都千代田区丸の内"_sjis;  // ten double-byte characters
    struct Case {
        const char* what;
        int mode;
        std::string row;
        std::string number, name, reading, usage, group;
        char lineGroup;
    };
    const std::vector<Case> cases = {
        {"seven columns", 0, "0000,0311,name,ﾖﾐ,2,03,1"_sjis, "0311", "name", "ﾖﾐ"_sjis, "2", "03", '1'},
        {"trailing comma", 0, "0000,0311,name,ﾖﾐ,2,03,1,"_sjis, "0311", "name", "ﾖﾐ"_sjis, "2", "03", '1'},
        {"mode 1", 1, "0000,0311,name,ﾖﾐ,2,03,1"_sjis, "0311", "name", "ﾖﾐ"_sjis, "2", "03", '1'},
        {"mode 1, trailing comma", 1, "0000,0311,name,ﾖﾐ,2,03,1,"_sjis, "0311", "name", "ﾖﾐ"_sjis, "2", "03", '1'},
        {"two-character 7th column", 0, "0000,0311,n,r,2,03,12", "0311", "n", "r", "2", "03", '0'},
        {"two-character 7th column, mode 1", 1, "0000,0311,n,r,2,03,12", "0311", "n", "r", "2", "03", '2'},
        // The line's end closes the last column: the missing seventh is empty.
        {"six columns", 0, "0000,0311,n,r,2,3", "0311", "n", "r", "2", "03", '0'},
        {"six columns, mode 1", 1, "0000,0311,n,r,2,3", "0311", "n", "r", "2", "03", '0'},
        {"three columns", 0, "0000,0311,name", "0311", "name", "", "1", "01", '0'},
        {"more than seven columns, mode 1", 1, "0000,0311,n,r,2,03,1,x,5", "0311", "n", "r", "2", "03", '5'},
        // A column added after the seventh (a memo) is not taken.
        {"more than seven columns", 0, "0000,0311,n,r,2,03,1,x,5", "0311", "n", "r", "2", "03", '1'},
        {"one character after the 7th comma", 0, "0000,0311,n,r,2,03,1,4", "0311", "n", "r", "2", "03", '1'},
        {"usage 0", 0, "0000,0311,n,r,0,01,0", "0311", "n", "r", "1", "01", '0'},
        {"usage 8", 0, "0000,0311,n,r,8,01,0", "0311", "n", "r", "1", "01", '0'},
        {"usage 250", 0, "0000,0311,n,r,250,01,0", "0311", "n", "r", "1", "01", '0'},
        {"usage empty", 0, "0000,0311,n,r,,01,0", "0311", "n", "r", "1", "01", '0'},
        {"usage 007", 0, "0000,0311,n,r,007,01,0", "0311", "n", "r", "7", "01", '0'},
        {"usage 0x7", 0, "0000,0311,n,r,0x7,01,0", "0311", "n", "r", "1", "01", '0'},
        {"usage 160", 0, "0000,0311,n,r,160,01,0", "0311", "n", "r", "160", "01", '0'},
        {"group 16", 0, "0000,0311,n,r,1,16,0", "0311", "n", "r", "1", "01", '0'},
        {"group 0", 0, "0000,0311,n,r,1,0,0", "0311", "n", "r", "1", "01", '0'},
        {"group 3", 0, "0000,0311,n,r,1,3,0", "0311", "n", "r", "1", "03", '0'},
        {"group  15", 0, "0000,0311,n,r,1, 15,0", "0311", "n", "r", "1", "15", '0'},
        {"group 015x", 0, "0000,0311,n,r,1,015x,0", "0311", "n", "r", "1", "15", '0'},
        {"name with a lone lead byte", 0, "0000,0311,abcdefghijklmnopqrs\x82,r,1,01,0", "0311", "abcdefghijklmnopqrs",
         "r", "1", "01", '0'},
        {"ten double-byte characters", 0, "0000,0311," + tenKanji + ",r,1,01,0", "0311", tenKanji, "r", "1", "01", '0'},
        {"long name cut at 20 bytes", 0, "0000,0311," + tenKanji + "x,r,1,01,0", "0311", tenKanji, "r", "1", "01", '0'},
        {"long name, mode 1", 1, "0000,0311," + tenKanji + "x,r,1,01,0", "0311", tenKanji, "r", "1", "01", '0'},
        {"reading cut at a byte from 0xE0", 0,
         "0000,0311,n,ab\xE0"
         "cd,1,01,0",
         "0311", "n", "ab", "1", "01", '0'},
        {"reading of 25 characters", 0, "0000,0311,n,ABCDEFGHIJKLMNOPQRSTUVWXY,1,01,0", "0311", "n",
         "ABCDEFGHIJKLMNOPQRST", "1", "01", '0'},
        {"usage 9 of a row without number, name and reading", 0, "0000,,,,9,05,3", "", "", "", "0", "01", '0'},
        // The commas of a line's first 64 bytes are taken apart from the later ones.
        {"columns on both sides of the 64th byte", 0,
         "0000,123456789012345678901234,abcdefghijklmnopqrst,ABCDEFGHIJKLMN,2,03,1", "123456789012345678901234",
         "abcdefghijklmnopqrst", "ABCDEFGHIJKLMN", "2", "03", '1'},
        {"more than seven columns past the 64th byte, mode 1", 1,
         "0000,123456789012345678901234,abcdefghijklmnopqrst,ABCDEFGHIJKLMN,2,03,1,x,5", "123456789012345678901234",
         "abcdefghijklmnopqrst", "ABCDEFGHIJKLMN", "2", "03", '5'},
    };
    for (const Case& c : cases) {
        ResetImageForTest();
        g_speedDialCsvHasLineGroup = c.mode;
        EXPECT_EQ(ReadSpeedDial(HEADER + c.row + "\r\n"), 1) << c.what;
        Loaded e = LoadEntry(0);
        EXPECT_EQ(e.number, c.number) << c.what;
        EXPECT_EQ(e.name, c.name) << c.what;
        EXPECT_EQ(e.reading, c.reading) << c.what;
        EXPECT_EQ(e.usage, c.usage) << c.what;
        EXPECT_EQ(e.group, c.group) << c.what;
        EXPECT_EQ(e.lineGroup, c.lineGroup) << c.what;
    }
}

TEST_F(CsvReadersTest, SpeedDialStreams) {
    struct Case {
        const char* what;
        std::string stream;
        int stored;
        std::vector<uint16_t> filled;
    };
    const std::vector<Case> cases = {
        // An LF alone ends a line as CR LF does; a CR alone does not.
        {"LF-only line ends", "h\n0000,0311,a,,1,01,0\n0001,0322,b,,1,01,0\n", 2, {0, 1}},
        {"lone LFs in a CR LF file",
         HEADER + "0000,0311,a,,1,01,0\r\n0001,0322,b,,1,01,0\n0002,0333,c,,1,01,0\r\n0003,0344,d,,1,01,0\n" +
             "0004,0355,e,,1,01,0\r\n",
         5,
         {0, 1, 2, 3, 4}},
        {"CR-only line ends", "h\r0000,0311,a,,1,01,0\r0001,0322,b,,1,01,0\r", 0, {}},
        {"CR-only rows after a CR LF header line", HEADER + "0000,0311,a,,1,01,0\r0001,0322,b,,1,01,0\r", 0, {}},
        // Rows are read whatever the first one is.
        {"first row 1,", HEADER + "1,0311,a,,1,01,0\r\n0002,0322,b,,1,01,0\r\n", 2, {1, 2}},
        {"first row 001", HEADER + "001,0311,a,,1,01,0\r\n", 1, {1}},
        {"first row 0001", HEADER + "0001,0311,a,,1,01,0\r\n", 1, {1}},
        {"first row 0,", HEADER + "0,0311,a,,1,01,0\r\n5,0322,b,,1,01,0\r\n", 2, {0, 5}},
        {"no header line: the first row is a row", "0000,0311,a,,1,01,0\r\n0001,0322,b,,1,01,0\r\n", 2, {0, 1}},
        {"rows without a number are skipped",
         HEADER + "0000,0311,a,,1,01,0\r\n\r\n</x>\r\n0007,0322,b,,1,01,0\r\n",
         2,
         {0, 7}},
        {"a last line without a line end", HEADER + "0000,0311,a,,1,01,0\r\n0001,0322,b,,1,01,0", 2, {0, 1}},
        {"a CR alone is data", HEADER + "0000,0311,a\rb,,1,01,0\r\n", 1, {0}},
        // The reader looks at sixteen bytes at a time: line ends and CRs
        // alone on either side of the sixteenth byte of a line.
        {"CR LF at the 16th, 17th and 32nd byte, a CR alone at the 16th",
         HEADER + "0000,0311,a,,1,01,0\r\n0001,0322,,,1,0\r\n0002,0333,b,,1,0\r\n0003,0344,cdefg\rh,,1,01,0\r\n" +
             "0004,0355,abcdefghijklmnopq,,1,1\r\n",
         5,
         {0, 1, 2, 3, 4}},
        {"a row beginning with a blank is read",
         HEADER + "0000,0311,a,,1,01,0\r\n 0001,0322,b,,1,01,0\r\n0002,0333,c,,1,01,0\r\n",
         3,
         {0, 1, 2}},
        {"rows in any order",
         HEADER + "0000,0311,a,,1,01,0\r\n0300,0322,b,,1,01,0\r\n0020,0333,c,,1,01,0\r\n",
         3,
         {0, 20, 300}},
        {"a 5,000-byte line is dropped whole",
         HEADER + "0000,0311,a,,1,01,0\r\n0001," + std::string(4995, 'x') + "0003,0322,b,,1,01,0\r\n" +
             "0002,0333,c,,1,01,0\r\n",
         2,
         {0, 2}},
        {"a 4,999-byte line is a row",
         HEADER + "0000,0311,a,,1,01,0\r\n0004,0311,a,,1,01,0," + std::string(4999 - 20, '0') + "\r\n",
         2,
         {0, 4}},
    };
    for (const Case& c : cases) {
        ResetImageForTest();
        EXPECT_EQ(ReadSpeedDial(c.stream), c.stored) << c.what;
        for (uint16_t n = 0; n < 400; ++n) {
            bool expected = std::find(c.filled.begin(), c.filled.end(), n) != c.filled.end();
            EXPECT_EQ(!LoadEntry(n).number.empty(), expected) << c.what << " " << n;
        }
    }
}

TEST_F(CsvReadersTest, AKeyEndsAtItsLinesEndWhateverTheTableHoldsAfterIt) {
    // The table still holds the bytes of the read before: the clearing row
    // "0,,,,,," without its line end stands where "0123,0311," stood, and
    // names entry 0 alone.
    const auto readOver = [](const std::string& stream, auto parse) {
        std::memcpy(g_dataRecords, stream.data(), stream.size());
        FileReadReport report;
        parse(unsigned(stream.size()), report, 1, false);
        return report.stored;
    };
    ASSERT_EQ(ReadSpeedDial(HEADER + "0123,0311,a,,1,01,0\r\n"), 1);
    EXPECT_EQ(readOver(HEADER + "0,,,,,,", ParseSpeedDialCsv), 1);
    EXPECT_EQ(LoadEntry(123).number, "0311");
    ASSERT_EQ(ReadExtensions(HEADER + "1050,2001,a,\r\n"), 0);
    EXPECT_EQ(readOver(HEADER + "105,,,", ParseExtensionCsv), 1);
}

TEST_F(CsvReadersTest, TelephoneNumberOverTwentyFourCharactersRefusesTheRow) {
    const std::string n24 = "123456789012345678901234";
    EXPECT_EQ(ReadSpeedDial(HEADER + "0000,0311,a,,1,01,0\r\n0005,0322,old,,2,03,1\r\n0005," + n24 +
                            "5,new,,1,01,0\r\n0006," + n24 + ",n,,1,01,0\r\n0007,0333,c,,1,01,0\r\n"),
              4);
    const Loaded kept = LoadEntry(5);
    EXPECT_EQ(kept.number, "0322");
    EXPECT_EQ(kept.name, "old");
    EXPECT_EQ(kept.usage, "2");
    EXPECT_EQ(kept.group, "03");
    EXPECT_EQ(LoadEntry(6).number, n24);
    EXPECT_EQ(LoadEntry(7).number, "0333");
}

TEST_F(CsvReadersTest, SpeedDialLimitOf990Memories) {
    std::string stream = HEADER;
    char row[64];
    for (int n = 0; n < 10000; ++n) {
        std::snprintf(row, sizeof row, "%04d,%d,,,1,01,0\r\n", n, 100 + n);
        stream += row;
    }
    g_speedDialMemoryMode[0] = SPEED_DIAL_MEMORY_990;
    EXPECT_EQ(ReadSpeedDial(stream), 990);
    EXPECT_EQ(LoadEntry(989).number, "1089");
    EXPECT_EQ(LoadEntry(0).number, "100");

    // With four-digit numbers every row is read.
    ResetImageForTest();
    EXPECT_EQ(ReadSpeedDial(stream), 10000);
    EXPECT_EQ(LoadEntry(9999).number, "10099");
}

TEST_F(CsvReadersTest, ExtensionRows) {
    struct Case {
        const char* what;
        std::string row;
        std::string number, name, reading;
    };
    const std::vector<Case> cases = {
        {"plain row", "205,2001,営業,ｴｲｷﾞｮｳ"_sjis, "2001", "営業"_sjis, "ｴｲｷﾞｮｳ"_sjis},
        {"trailing comma", "205,2001,営業,ｴｲｷﾞｮｳ,"_sjis, "2001", "営業"_sjis, "ｴｲｷﾞｮｳ"_sjis},
        {"number characters", "205,1-2a3,n,r", "1-23", "n", "r"},
        {"eight double-byte characters", "205,1,営業第一部門東京,r"_sjis, "1", "営業第一部"_sjis, "r"},
        {"name with a lone lead byte", "205,1,abcdefghi\x82,r", "1", "abcdefghi", "r"},
        {"reading ending its row is cut at 0xE0",
         "205,1,n,ab\xE0"
         "c",
         "1", "n", "ab"},
        {"reading followed by a comma gets a blank",
         "205,1,n,ab\xE0"
         "c,",
         "1", "n", "ab c"},
        {"no reading column", "205,1,n", "1", "n", ""},
        {"a memo after the reading", "205,1,n,r,memo", "1", "n", "r"},
        {"a memo after a reading cut at 0xE0",
         "205,1,n,ab\xE0"
         "c,memo",
         "1", "n", "ab c"},
        {"empty slot", "205,,,", "", "", ""},
    };
    for (const Case& c : cases) {
        ResetImageForTest();
        EXPECT_EQ(ReadExtensions(HEADER + c.row + "\r\n"), 1) << c.what;
        ExtensionDirectoryEntry e;
        LoadExtensionDirectoryEntry(0, 205, e);
        EXPECT_EQ(std::string(e.Number()), c.number) << c.what;
        EXPECT_EQ(std::string(e.Name()), c.name) << c.what;
        EXPECT_EQ(std::string(e.Reading()), c.reading) << c.what;
    }
}

TEST_F(CsvReadersTest, ExtensionLineBudget) {
    // 277 lines that name no slot, then two rows: only the 278th line counts.
    std::string stream = HEADER;
    for (int i = 0; i < 277; ++i) stream += "999,1,,\r\n";
    stream += "101,5555,,\r\n102,6666,,\r\n";
    EXPECT_EQ(ReadExtensions(stream), 1);
    ExtensionDirectoryEntry e;
    LoadExtensionDirectoryEntry(0, 101, e);
    EXPECT_STREQ(e.Number(), "5555");
    LoadExtensionDirectoryEntry(0, 102, e);
    EXPECT_STREQ(e.Number(), "102");  // the cold-start default stays

    // A dropped long line counts as one of the lines; a last line without
    // its line end is stored.
    ResetImageForTest();
    EXPECT_EQ(ReadExtensions(HEADER + std::string(5000, 'x') + "\r\n103,7777,,\r\n104,8888,,"), 2);
    LoadExtensionDirectoryEntry(0, 103, e);
    EXPECT_STREQ(e.Number(), "7777");
    LoadExtensionDirectoryEntry(0, 104, e);
    EXPECT_STREQ(e.Number(), "8888");
}

// ---- Generated files ----------------------------------------------------------

// The rows of a generated file take their columns from these pieces: the
// values that the readers cut, clean, refuse or turn into others.
const std::vector<std::string>& ColumnPieces() {
    static const std::vector<std::string> pieces = {
        "",
        "0",
        "1",
        "2",
        "7",
        "9",
        "007",
        "0x7",
        "12",
        "101",
        "160",
        "161",
        "248",
        "250",
        " 15",
        "015x",
        "16",
        "0311",
        "03-1234-5678",
        "*8P#M",
        "03 1234",
        "03x",
        "123456789012345678901234",
        "1234567890123456789012345",
        "1-2a3#",
        "name",
        "abcdefghijklmnopqrs\x82",
        "abcdefghijklmnopqrst",
        "abcdefghijklmnopqrstuvwxy",
        "東京都千代田区丸の内"_sjis,
        "東京都千代田区丸の内x"_sjis,
        "営業第一部門東京"_sjis,
        "ソフト表示"_sjis,
        "ｴｲｷﾞｮｳ"_sjis,
        "ab\xE0"
        "cd",
        "ab\x80"
        "cd",
        "q\"b\\c<d>e",
        "a\rb",
        "\x01x",
        "\xFF\xFE",
    };
    return pieces;
}

// A file of `rows` lines after its header: each row a number (mostly four
// digits, also longer or missing; the last row sometimes led by a blank) and 0 to 9 more
// columns, ended by CR LF, now and then by a trailing comma, a bare LF or a
// line too long to be a row; the last line sometimes without its CR LF.
std::string GeneratedFile(std::mt19937& random, const std::string& header, int rows, bool speedDial) {
    auto pick = [&](size_t n) { return size_t(random() % n); };
    const std::vector<std::string>& pieces = ColumnPieces();
    std::string file = header;
    for (int row = 0; row < rows; ++row) {
        std::string line;
        const size_t kind = pick(40);
        char number[16];
        if (speedDial && row == 0 && kind != 0) {
            line = pick(2) == 0 ? "0000" : "0";
        } else if (kind == 1) {
            line = "x1";
        } else if (kind == 2 && row + 1 == rows) {
            line = " 0001";  // a row after blanks
        } else if (kind == 3) {
            line = std::to_string(pick(100000));
        } else {
            std::snprintf(number, sizeof number, speedDial ? "%04u" : "%03u",
                          unsigned(speedDial ? pick(1200) : 100 + pick(520)));
            line = number;
        }
        const size_t columns = pick(10);
        for (size_t c = 0; c < columns; ++c) line += "," + pieces[pick(pieces.size())];
        const size_t end = pick(40);
        if (end == 0) line += std::string(5000, 'x');
        if (end == 1) line += ",";
        if (end == 2 && row + 1 == rows) break;
        file += line + (end == 3 ? "\n" : "\r\n");
    }
    return file;
}

// A digest of the phone book and the per-extension usage rows.
uint64_t PhoneBookDigest(uint64_t digest) {
    auto mix = [&](const void* bytes, size_t size) {
        const uint8_t* p = static_cast<const uint8_t*>(bytes);
        for (size_t i = 0; i < size; i += 8) {
            uint64_t word = 0;
            std::memcpy(&word, p + i, std::min<size_t>(8, size - i));
            digest = (digest ^ word) * 0x100000001B3ull;
        }
    };
    mix(g_phoneBook, sizeof g_phoneBook);
    mix(g_extensionUsageIndex, sizeof g_extensionUsageIndex);
    return digest;
}

// Generated files of both kinds, in both reading modes and both layouts,
// read into a fresh image each: the images they leave and the rows stored,
// by their digest. It was taken when the readers split every line into
// copied columns, and again when a lone LF came to end a line, a last line
// without its line end to be read, and the empty columns after an
// extension reading to be no part of it; and again when every speed-dial
// row came to be read whatever its order, a line of 5,000 bytes to be
// dropped whole and a key alone to clear no entry; and again when the
// blanks, tabs and CRs around a number, a usage or a group came to be no
// part of its value. A change of what the readers store changes it.
TEST_F(CsvReadersTest, GeneratedFilesLeaveTheKnownImages) {
    std::mt19937 random(20240309);
    uint64_t digest = 0xCBF29CE484222325ull;
    for (int file = 0; file < 48; ++file) {
        ResetImageForTest();
        const bool speedDial = file % 3 != 2;
        if (file / 2 % 3 == 1) g_speedDialMemoryMode[0] = SPEED_DIAL_MEMORY_990;
        g_speedDialCsvHasLineGroup = file % 2;
        const int rows = 1 + int(random() % 60);
        const std::string stream = speedDial ? GeneratedFile(random, SPEED_DIAL_CSV_HEADER, rows, true)
                                             : GeneratedFile(random, EXTENSION_CSV_HEADER, rows, false);
        // No such file, as the tool or the main unit writes them, reads as
        // UTF-8.
        EXPECT_FALSE(IsUtf8Text(stream));
        const int stored = speedDial ? ReadSpeedDial(stream) : ReadExtensions(stream);
        digest = PhoneBookDigest(digest ^ uint64_t(stored));
    }
    EXPECT_EQ(digest, 0x89808005682E3A03u) << std::hex << digest;
}

}  // namespace

namespace {

// The report of a read of the stream as a speed-dial or an extension file.
FileReadReport ReportOf(const std::string& stream, bool speedDial) {
    BlankDataRecordList();
    std::memcpy(g_dataRecords, stream.data(), stream.size());
    FileReadReport report;
    if (speedDial)
        ParseSpeedDialCsv(unsigned(stream.size()), report);
    else
        ParseExtensionCsv(unsigned(stream.size()), report);
    return report;
}

TEST_F(CsvReadersTest, RowsAsUsersEditThemAreReadOrToldRowByRow) {
    struct Case {
        const char* what;
        bool speedDial;
        std::string stream;
        int stored, notStored, firstLine, inPart, zerosLost;
    };
    const std::vector<Case> cases = {
        // A quote typed at a cell's start that no later line closes: its
        // row alone is not read; one that a later line closes after another
        // quote typed so does not close it either.
        {"a stray quote", true,
         HEADER + "0000,0311,a,,1,01,0\r\n0001,0322,\"b,,1,01,0\r\n0002,0333,c,,1,01,0\r\n0003,0344,d,,1,01,0\r\n", 3,
         1, 3, 0, 0},
        {"a stray quote before another", true,
         HEADER + "0001,0322,\"b,,1,01,0\r\n0002,0333,c,,1,01,0\r\n0003,0344,\"d,,1,01,0\r\n0004,0355,e,,1,01,0\r\n", 2,
         2, 2, 0, 0},
        {"a stray quote in the last row", true, HEADER + "0000,0311,a,,1,01,0\r\n0001,0322,\"b,,1,01,0", 1, 1, 3, 0, 0},
        // A quoted cell that truly spans lines is one row not read, its
        // lines read past.
        {"a cell over two lines", true, HEADER + "0001,0322,\"b\r\nc\",,1,01,0\r\n0002,0333,c,,1,01,0\r\n", 1, 1, 2, 0,
         0},
        // CR CR LF: the CRs belong to the line's end, so the outside-line
        // group and an extension's reading are the last column's.
        {"CR CR LF speed-dial rows", true, HEADER + "0000,0311,a,,1,01,1\r\r\n0001,0322,b,,1,01,2\r\r\r\n", 2, 0, 0, 0,
         0},
        {"CR CR LF extension rows", false, HEADER + "101,201,a,ｱ\r\r\n102,202,b,ｲ\r\r\n"_sjis, 2, 0, 0, 0, 0},
        // A line of 5,000 bytes or more is counted only when it is a row.
        {"a long line that is no row", true, HEADER + "memo " + std::string(6000, 'x') + "\r\n0000,0311,a,,1,01,0\r\n",
         1, 0, 0, 0, 0},
        {"a long row", true, HEADER + "\"0001\"," + std::string(6000, 'x') + "\r\n0000,0311,a,,1,01,0\r\n", 1, 1, 2, 0,
         0},
        // Numbers without their zeros: told where the keys or the groups
        // are written as a number column writes them, whatever the keys.
        {"keys from 1000 on, groups of one digit", true, HEADER + "1000,311,a,,1,3,0\r\n1001,0322,b,,1,12,0\r\n", 2, 0,
         0, 0, 1},
        {"keys of four digits and groups of two", true, HEADER + "1000,311,a,,1,03,0\r\n1001,110,b,,1,12,0\r\n", 2, 0,
         0, 0, 0},
        // A row whose key was cleared or moved away is told; a cleared line
        // and blanks are no row.
        {"a speed-dial row without its key", true,
         HEADER + "0000,0311,a,,1,01,0\r\n,0322,b,,1,01,0\r\n , ,,\t,\r\n0002,0333,c,,1,01,0\r\n", 2, 1, 3, 0, 0},
        {"an extension row without its position", false,
         HEADER + "101,201,a,ｱ\r\n 102,,b,ｲ\r\n,202,b,ｲ\r\n,,,\r\n"_sjis, 2, 1, 4, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetImageForTest();
        const FileReadReport report = ReportOf(c.stream, c.speedDial);
        EXPECT_EQ(report.stored, c.stored);
        EXPECT_EQ(report.notStored, c.notStored);
        EXPECT_EQ(report.firstLine, c.firstLine);
        EXPECT_EQ(report.inPart, c.inPart);
        EXPECT_EQ(report.zerosLost, c.zerosLost);
    }
    // The CR CR LF rows as their CR LF rows give them.
    ResetImageForTest();
    ReportOf(HEADER + "0000,0311,a,,1,01,1\r\r\n", true);
    EXPECT_EQ(LoadEntry(0).lineGroup, '1');
    ReportOf(HEADER + "101,201,a,ｱ\r\r\n"_sjis, false);
    ExtensionDirectoryEntry entry;
    LoadExtensionDirectoryEntry(0, 101, entry);
    EXPECT_EQ(std::string(entry.Reading()), "ｱ"_sjis);
    // The rows after a stray quote are read as written.
    ReportOf(HEADER + "0001,0322,\"b,,1,01,0\r\n0002,0333,c,ﾖﾐ,1,01,0\r\n"_sjis, true);
    EXPECT_EQ(LoadEntry(2).name, "c");
    EXPECT_EQ(LoadEntry(2).reading, "ﾖﾐ"_sjis);
}

}  // namespace

namespace {

// Blanks, tabs and CRs around the columns that the tool writes without
// them (a key, a telephone number, a usage, a group, an outside-line group,
// an extension number) are no part of their values, as an editor, a padding
// to a width or a line tool that added a column after a CR LF line's CR
// leaves them; any other character there that the tool never writes is
// told with its column, never taken as 0 without a word.
TEST_F(CsvReadersTest, BlanksAndCrsAroundNumberColumnsAreNoPartOfThemAndOtherCharactersAreTold) {
    const Loaded written{"0311", "a", "ﾖﾐ"_sjis, "2", "03", 4};
    struct Case {
        const char* what;
        std::string row;
        Loaded entry;
        int inPart, column;
    } cases[] = {
        {"as the tool writes it", "0001,0311,a,ﾖﾐ,2,03,4"_sjis, written, 0, 0},
        {"a CR left before an added column", "0001,0311,a,ﾖﾐ,2,03,4\r,"_sjis, written, 0, 0},
        {"padded with blanks", "0001,0311,a,ﾖﾐ,2,03,4        "_sjis, written, 0, 0},
        {"blanks and tabs beside each number",
         " 0001 ,\t0311 , a,ﾖﾐ, 2\t, 03 ,\t4 "_sjis,
         {"0311", " a", "ﾖﾐ"_sjis, "2", "03", 4},
         0,
         0},
        {"an outside-line group not written so",
         "0001,0311,a,ﾖﾐ,2,03,x"_sjis,
         {"0311", "a", "ﾖﾐ"_sjis, "2", "03", 0},
         1,
         7},
        {"an outside-line group the store keeps as 0",
         "0001,0311,a,ﾖﾐ,2,03,7"_sjis,
         {"0311", "a", "ﾖﾐ"_sjis, "2", "03", 0},
         1,
         7},
        {"a group with a letter", "0001,0311,a,ﾖﾐ,2,9x,4"_sjis, {"0311", "a", "ﾖﾐ"_sjis, "2", "09", 4}, 1, 6},
        {"a usage with a letter", "0001,0311,a,ﾖﾐ,2a,03,4"_sjis, {"0311", "a", "ﾖﾐ"_sjis, "1", "03", 4}, 1, 5},
        // A usage of digits whose value no entry has: a group moved into
        // its column, a code past 7, more than three digits.
        {"a group in the usage's column", "0001,0311,a,ﾖﾐ,05,3,4"_sjis, {"0311", "a", "ﾖﾐ"_sjis, "1", "03", 4}, 1, 5},
        {"a usage code past 7", "0001,0311,a,ﾖﾐ,8,03,4"_sjis, {"0311", "a", "ﾖﾐ"_sjis, "1", "03", 4}, 1, 5},
        {"a usage of four digits", "0001,0311,a,ﾖﾐ,0101,03,4"_sjis, {"0311", "a", "ﾖﾐ"_sjis, "1", "03", 4}, 1, 5},
        {"a usage with its zeros", "0001,0311,a,ﾖﾐ,002,03,4"_sjis, {"0311", "a", "ﾖﾐ"_sjis, "2", "03", 4}, 0, 0},
        {"a usage not set", "0001,0311,a,ﾖﾐ,0,03,4"_sjis, {"0311", "a", "ﾖﾐ"_sjis, "1", "03", 4}, 0, 0},
        // A group that no group has: past 15, or an extension moved into
        // its column; a 0 is one not set.
        {"a group past 15", "0001,0311,a,ﾖﾐ,2,16,4"_sjis, {"0311", "a", "ﾖﾐ"_sjis, "2", "01", 4}, 1, 6},
        {"a usage in the group's column", "0001,0311,a,ﾖﾐ,2,101,4"_sjis, {"0311", "a", "ﾖﾐ"_sjis, "2", "01", 4}, 1, 6},
        {"a group not set", "0001,0311,a,ﾖﾐ,2,00,4"_sjis, {"0311", "a", "ﾖﾐ"_sjis, "2", "01", 4}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetImageForTest();
        const FileReadReport report = ReportOf(HEADER + c.row + "\r\n", true);
        EXPECT_EQ(report.stored, 1);
        EXPECT_EQ(report.notStored, 0);
        EXPECT_EQ(report.inPart, c.inPart);
        EXPECT_EQ(report.firstInPartColumn, c.column);
        const Loaded e = LoadEntry(1);
        EXPECT_EQ(e.number, c.entry.number);
        EXPECT_EQ(e.name, c.entry.name);
        EXPECT_EQ(e.reading, c.entry.reading);
        EXPECT_EQ(e.usage, c.entry.usage);
        EXPECT_EQ(e.group, c.entry.group);
        EXPECT_EQ(e.lineGroup, '0' + c.entry.lineGroup);
    }
    // The extension number and the reading, with a CR before an added
    // column and blanks around the number.
    for (const std::string& row : {"101,201,a,ｱｲ\r,"_sjis, "101, 201\t,a,ｱｲ"_sjis, "101,201\r,a,ｱｲ\r"_sjis}) {
        SCOPED_TRACE(row);
        ResetImageForTest();
        const FileReadReport report = ReportOf(HEADER + row + "\r\n", false);
        EXPECT_EQ(report.stored, 1);
        EXPECT_EQ(report.inPart, 0);
        ExtensionDirectoryEntry entry;
        LoadExtensionDirectoryEntry(0, 101, entry);
        EXPECT_EQ(std::string(entry.Number()), "201");
        EXPECT_EQ(std::string(entry.Reading()), "ｱｲ"_sjis);
    }
}

}  // namespace
