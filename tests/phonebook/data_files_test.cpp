#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/system_image.h"
#include "phonebook/data_files.h"
#include "phonebook/file_reading.h"
#include "phonebook/extension_directory.h"
#include "phonebook/phone_book_image.h"
#include "phonebook/speed_dial.h"
#include "platform/local_clock.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/image_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/sjis_literal.h"

namespace {

class DataFilesTest : public ImageTest {
protected:
    void SetUp() override {
        ImageTest::SetUp();
        SetLocalClock({2024, 3, 9, 7, 5, 42});
        UseFile("sys-tan.txt");
    }
    void TearDown() override { ResetLocalClock(); }

    // The data-file location: `name` in the test's folder.
    void UseFile(const std::string& name) { SetDataFileLocation(folder.Path() + "/", name); }

    std::string FileText() const {
        auto bytes = TempFolder::ReadBytes(folder.File(g_dataFileName));
        return std::string(bytes.begin(), bytes.end());
    }

    TempFolder folder;
};

SpeedDialRecord Entry(const char* number, const char* name, const char* reading, const char* usage, const char* group,
                      uint8_t lineGroup) {
    SpeedDialRecord r;
    r.Clear();
    std::strcpy(r.Number(), number);
    std::strcpy(r.Name(), name);
    std::strcpy(r.Reading(), reading);
    std::strcpy(r.Usage(), usage);
    std::strcpy(r.Group(), group);
    r.LineGroup() = lineGroup;
    return r;
}

std::vector<uint8_t> PhoneBookBytes() { return std::vector<uint8_t>(std::begin(g_phoneBook), std::end(g_phoneBook)); }

const std::string SPEED_DIAL_HEADER = "短縮番号,電話番号,名前,ヨミガナ,用途,短縮G,外線G\r\n"_sjis;
const std::string EXTENSION_HEADER = "収容位置,内線番号,内線名称,ヨミガナ\r\n"_sjis;

TEST_F(DataFilesTest, ExportSizesOfEmptyAndDefaultPhoneBooks) {
    // A fully cleared image.
    ZeroSystemDataImage();
    ASSERT_EQ(ExportDataFile(DATA_FILE_SPEED_DIAL), 0);
    std::string text = FileText();
    EXPECT_EQ(text.size(), 160242u);
    EXPECT_EQ(text.substr(192, 50), SPEED_DIAL_HEADER);
    EXPECT_EQ(text.substr(242, 32), "0000,,,,0,01,0\r\n0001,,,,0,01,0\r\n");
    EXPECT_EQ(text.substr(text.size() - 16), "9999,,,,0,01,0\r\n");

    UseFile("naisen.txt");
    ASSERT_EQ(ExportDataFile(DATA_FILE_EXTENSIONS), 0);
    text = FileText();
    EXPECT_EQ(text.size(), 1845u);
    EXPECT_EQ(text.substr(192, 37), EXTENSION_HEADER);
    EXPECT_EQ(text.substr(229, 16), "101,,,\r\n102,,,\r\n");
    EXPECT_EQ(text.substr(text.size() - 8), "616,,,\r\n");
    EXPECT_NE(text.find("160,,,\r\n201,,,\r\n"), std::string::npos);
    EXPECT_NE(text.find("248,,,\r\n301,,,\r\n"), std::string::npos);
    EXPECT_NE(text.find("378,,,\r\n601,,,\r\n"), std::string::npos);

    // Right after the cold start the directory holds the default numbers.
    ResetImageForTest();
    UseFile("naisen.txt");
    ASSERT_EQ(ExportDataFile(DATA_FILE_EXTENSIONS), 0);
    text = FileText();
    EXPECT_EQ(text.size(), 2403u);
    EXPECT_EQ(text.substr(229, 10), "101,101,,\r");
    EXPECT_NE(text.find("378,378,,\r\n601,,,\r\n"), std::string::npos);

    // The 990-memory setting still writes 10,000 rows.
    g_speedDialMemoryMode[0] = SPEED_DIAL_MEMORY_990;
    UseFile("sys-tan.txt");
    ASSERT_EQ(ExportDataFile(DATA_FILE_SPEED_DIAL), 0);
    EXPECT_EQ(FileText().size(), 160242u);
}

TEST_F(DataFilesTest, HeaderRecordLayout) {
    const char* fields[6] = {"FIELD-ONE", "FIELD-TWO", "F3", "ABCDEF", "F5", "F6"};
    for (size_t f = 0; f < 6; ++f) {
        std::memset(UserHeaderFields + USER_HEADER_FIELD_OFFSET[f], ' ', USER_HEADER_FIELD_WIDTH[f]);
        std::memcpy(UserHeaderFields + USER_HEADER_FIELD_OFFSET[f], fields[f], std::strlen(fields[f]));
    }
    UserHeaderFields[64 + 6] = 'X';  // field 4 gives only its first 6 characters
    ASSERT_EQ(ExportDataFile(DATA_FILE_SPEED_DIAL), 0);
    const std::string header = FileText().substr(0, 192);
    EXPECT_EQ(header.substr(0, 12), "202403090705");
    for (size_t comma : {12, 37, 62, 87, 112, 185}) EXPECT_EQ(header[comma], ',') << comma;
    EXPECT_EQ(header.substr(13, 24), "FIELD-ONE" + std::string(15, ' '));
    EXPECT_EQ(header.substr(63, 24), "F3" + std::string(14, ' ') + "ABCDEF  ");
    EXPECT_EQ(header.substr(113, 3), "F6 ");
    EXPECT_EQ(header.substr(186, 6), "    \r\n");

    // The fields travel to the next file; field 4 keeps 6 characters.
    BlankUserHeaderFields();
    ASSERT_EQ(ImportDataFile(DATA_FILE_SPEED_DIAL), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(UserHeaderFields) + 64, 8), "ABCDEF  ");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(UserHeaderFields), 9), "FIELD-ONE");

    // Exporting twice in the same minute writes the same header record.
    SetLocalClock({2024, 3, 9, 7, 5, 59});
    ASSERT_EQ(ExportDataFile(DATA_FILE_SPEED_DIAL), 0);
    EXPECT_EQ(FileText().substr(0, 192), header);
}

TEST_F(DataFilesTest, RoundTripKeepsThePhoneBook) {
    struct Case {
        uint16_t n;
        SpeedDialRecord entry;
    };
    std::vector<Case> cases = {
        {0, Entry("0312345678", "東京本社"_sjis.c_str(), "ﾄｳｷｮｳ"_sjis.c_str(), "1", "01", 0)},
        {1, Entry("*8P#", "ソフト表示"_sjis.c_str(), "ｿﾌﾄ"_sjis.c_str(), "7", "15", 6)},  // trail bytes 0x5C
        {12, Entry("090-1234-5678", "abcdefghij0123456789", "ABCDEFGHIJ0123456789", "101", "03", 3)},
        {500, Entry("123456789012345678901234", "ＡＢＣＤＥＦＧＨＩＪ"_sjis.c_str(), "ｱ"_sjis.c_str(), "248", "10", 1)},
        {9999, Entry("1", "x", "", "2", "02", 2)},
    };
    for (Case& c : cases) {
        SpeedDialRecord copy = c.entry;
        ASSERT_EQ(StoreSpeedDialEntry(c.n, copy), 1);
    }
    ExtensionDirectoryEntry ext;
    ext.Clear();
    std::strcpy(ext.Number(), "2001");
    std::strcpy(ext.Name(), "営業部ソ"_sjis.c_str());
    std::strcpy(ext.Reading(), "ｴｲｷﾞｮｳ"_sjis.c_str());
    ASSERT_EQ(StoreExtensionDirectoryEntry(0, 205, ext), 1);
    const std::vector<uint8_t> before = PhoneBookBytes();
    std::vector<SpeedDialRecord> loadedBefore(cases.size());
    for (size_t i = 0; i < cases.size(); ++i) LoadSpeedDialEntry(cases[i].n, loadedBefore[i]);

    ASSERT_EQ(ExportDataFile(DATA_FILE_SPEED_DIAL), 0);
    // A 24-character number fills its columns and its row.
    EXPECT_NE(FileText().find("0500,123456789012345678901234,"), std::string::npos);
    UseFile("naisen.txt");
    ASSERT_EQ(ExportDataFile(DATA_FILE_EXTENSIONS), 0);
    EXPECT_NE(FileText().find("205,2001,営業部ソ,ｴｲｷﾞｮｳ\r\n"_sjis), std::string::npos);

    ClearPhoneBookImage();
    FileReadReport report;
    UseFile("sys-tan.txt");
    ASSERT_EQ(ImportDataFile(DATA_FILE_SPEED_DIAL, &report), 0);
    EXPECT_EQ(report.stored, 10000);
    UseFile("naisen.txt");
    ASSERT_EQ(ImportDataFile(DATA_FILE_EXTENSIONS, &report), 0);
    EXPECT_EQ(report.stored, 202);
    EXPECT_EQ(PhoneBookBytes(), before);
    for (size_t i = 0; i < cases.size(); ++i) {
        SpeedDialRecord after;
        LoadSpeedDialEntry(cases[i].n, after);
        EXPECT_EQ(std::memcmp(after.bytes, loadedBefore[i].bytes, sizeof after.bytes), 0) << cases[i].n;
    }
    SpeedDialRecord one;
    LoadSpeedDialEntry(1, one);
    EXPECT_STREQ(one.Name(), "ソフト表示"_sjis.c_str());
    EXPECT_STREQ(one.Group(), "15");
    EXPECT_EQ(one.LineGroup(), '6');
}

TEST_F(DataFilesTest, MissingFilesAndUnwritableLocations) {
    SpeedDialRecord entry = Entry("123", "a", "", "1", "01", 0);
    StoreSpeedDialEntry(3, entry);
    std::memset(UserHeaderFields, 'u', sizeof UserHeaderFields);
    const std::vector<uint8_t> before = PhoneBookBytes();
    FileReadReport report;
    UseFile("missing.csv");
    EXPECT_EQ(ImportDataFile(DATA_FILE_SPEED_DIAL, &report), DATA_FILE_MISSING);
    EXPECT_EQ(report.stored, 0);
    EXPECT_EQ(PhoneBookBytes(), before);
    EXPECT_EQ(UserHeaderFields[0], 'u');
    EXPECT_EQ(UserHeaderFields[167], 'u');
    // A location that names a folder has no file either.
    UseFile("");
    EXPECT_EQ(ImportDataFile(DATA_FILE_SPEED_DIAL, &report), DATA_FILE_MISSING);
    EXPECT_EQ(UserHeaderFields[0], 'u');

    // A missing folder is created, one level only.
    SetDataFileLocation(folder.File("new") + "/", "x.csv");
    EXPECT_EQ(ExportDataFile(DATA_FILE_SPEED_DIAL), 0);
    EXPECT_TRUE(std::filesystem::exists(folder.File("new/x.csv")));
    SetDataFileLocation(folder.File("a/b") + "/", "x.csv");
    EXPECT_EQ(ExportDataFile(DATA_FILE_SPEED_DIAL), DATA_FILE_MISSING);

    // A path beyond the limit is not used.
    SetDataFileLocation(folder.Path() + "/", std::string(DATA_FILE_PATH_LIMIT, 'n'));
    EXPECT_EQ(ExportDataFile(DATA_FILE_SPEED_DIAL), DATA_FILE_MISSING);
    EXPECT_EQ(ImportDataFile(DATA_FILE_SPEED_DIAL), DATA_FILE_MISSING);

    // Writes that fail (a full disk: the file size limit) are reported.
    SetDataFileLocation(folder.Path() + "/", "full.csv");
    const FileSizeLimit full(0);
    EXPECT_EQ(ExportDataFile(DATA_FILE_SPEED_DIAL), DATA_FILE_WRITE_FAILED);
    EXPECT_EQ(ExportDataFile(DATA_FILE_EXTENSIONS), DATA_FILE_WRITE_FAILED);
}

TEST_F(DataFilesTest, FilesWithoutHeaderRecordOrRows) {
    std::memset(UserHeaderFields, 'u', sizeof UserHeaderFields);
    // The first line is the CSV header: rows are read, the fields blank.
    TempFolder::WriteBytes(folder.File("sys-tan.txt"), SPEED_DIAL_HEADER + "0000,0311,a,,1,01,0\r\n");
    FileReadReport report;
    ASSERT_EQ(ImportDataFile(DATA_FILE_SPEED_DIAL, &report), 0);
    EXPECT_EQ(report.stored, 1);
    SpeedDialRecord r;
    LoadSpeedDialEntry(0, r);
    EXPECT_STREQ(r.Number(), "0311");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(UserHeaderFields), 168), std::string(168, ' '));

    // A header record with NUL bytes and no rows: fields with blanks, the
    // phone book unchanged.
    std::string header(192, ' ');
    header.replace(0, 12, "202401010000");
    header.replace(13, 5, std::string("ab\0cd", 5));
    header[190] = '\r';
    header[191] = '\n';
    const std::vector<uint8_t> before = PhoneBookBytes();
    TempFolder::WriteBytes(folder.File("sys-tan.txt"), header + SPEED_DIAL_HEADER);
    ASSERT_EQ(ImportDataFile(DATA_FILE_SPEED_DIAL, &report), 0);
    EXPECT_EQ(report.stored, 0);
    EXPECT_EQ(PhoneBookBytes(), before);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(UserHeaderFields), 6), "ab cd ");

    // A 190-character header line without its CR LF, then the CSV header.
    std::string shortHeader = header.substr(0, 190);
    TempFolder::WriteBytes(folder.File("sys-tan.txt"), shortHeader + SPEED_DIAL_HEADER + "0000,0422,b,,2,01,0\r\n");
    ASSERT_EQ(ImportDataFile(DATA_FILE_SPEED_DIAL, &report), 0);
    EXPECT_EQ(report.stored, 1);
    LoadSpeedDialEntry(0, r);
    EXPECT_STREQ(r.Number(), "0422");
}

// A short file read after a longer one: the rows of the longer one that
// still lie in the record table after the short file's bytes are not read,
// nor do they end the short file's unended last line.
TEST_F(DataFilesTest, ShortFileAfterALongerOne) {
    std::string longRows;
    for (int n = 0; n < 40; ++n)
        longRows += "00" + std::to_string(10 + n) + ",0311" + std::to_string(10 + n) + ",a,,1,01,0\r\n";
    TempFolder::WriteBytes(folder.File("sys-tan.txt"), SPEED_DIAL_HEADER + "0000,0300,a,,1,01,0\r\n" + longRows);
    FileReadReport report;
    ASSERT_EQ(ImportDataFile(DATA_FILE_SPEED_DIAL, &report), 0);
    ASSERT_EQ(report.stored, 41);
    for (int n = 1; n < 50; ++n) {
        SpeedDialRecord cleared;
        cleared.Clear();
        ASSERT_EQ(StoreSpeedDialEntry(uint16_t(n), cleared), 1);
    }
    const std::vector<uint8_t> before = PhoneBookBytes();

    // "0001,..." without its line end, where the longer file had a CR LF a
    // few bytes further on: the last line is read as far as the file goes.
    TempFolder::WriteBytes(folder.File("sys-tan.txt"), SPEED_DIAL_HEADER + "0000,0300,a,,1,01,0\r\n0001,0322,b,,1,01,");
    ASSERT_EQ(ImportDataFile(DATA_FILE_SPEED_DIAL, &report), 0);
    EXPECT_EQ(report.stored, 2);
    EXPECT_EQ(report.notStored, 0);
    SpeedDialRecord last;
    LoadSpeedDialEntry(1, last);
    EXPECT_STREQ(last.Number(), "0322");
    EXPECT_EQ(last.LineGroup(), '0');
    SpeedDialRecord cleared;
    cleared.Clear();
    ASSERT_EQ(StoreSpeedDialEntry(1, cleared), 1);
    EXPECT_EQ(PhoneBookBytes(), before);
}

// A file longer than the stream, cut where `before` ends, with `after`
// past the cut: a header record (or none), the CSV header line, a row,
// then lines that are no rows to bring `before` up to the cut.
struct PastTheCut {
    std::string bytes;
    int cutLine;  // the file's line number of the byte after the cut
};

PastTheCut FileCutAfter(bool headerRecord, const std::string& before, const std::string& after) {
    constexpr size_t STREAM_BYTES = 1920000;
    std::string head;
    if (headerRecord) {
        head.assign(190, ' ');
        head.replace(0, 12, "202401010000");
        head += "\r\n";
    }
    const size_t cut = head.size() + STREAM_BYTES;
    std::string bytes = head + SPEED_DIAL_HEADER + "0000,0311110000,a,,1,01,0\r\n";
    while (cut - bytes.size() - before.size() >= 2000) bytes += std::string(998, 'x') + "\r\n";
    bytes += std::string(cut - bytes.size() - before.size() - 2, 'x') + "\r\n" + before;
    return {bytes + after, 1 + int(std::count(bytes.begin(), bytes.end(), '\n'))};
}

// The rows past the bytes that a file's import reads are counted as rows
// not read, by the start of each line after the cut, and the line that the
// cut falls in counts once, as a row when it is one.
TEST_F(DataFilesTest, RowsPastTheStreamAreCountedByTheirLinesStarts) {
    const std::string row = ",0311,a,,1,01,0\r\n";
    struct Case {
        const char* what;
        bool headerRecord;
        std::string before, after;
        int rows;
        int first;       // the first row's line, from the line after the cut
        int stored = 1;  // the row before the fillers, and a row read whole at the cut
    } cases[] = {
        {"at a line's start", true, "", "0001" + row + "memo 0002\r\n\r\n0003" + row, 2, 0},
        {"inside a row", true, "0001,03", "11,a,,1,01,0\r\n0002" + row, 2, 0},
        {"inside a row, its rest a row's start", true, "00", "01" + row + "0002" + row, 2, 0},
        {"inside a line that is no row, its rest a row's start", true, "memo ", "0001" + row + "0002" + row, 1, 1},
        {"between a row's CR and its LF", true, "0001,0311,a,,1,01,0\r", "\n0002" + row, 1, 1, 2},
        {"a file without its header record", false, "0001,0", "311,a,,1,01,0\r\n0002" + row + "0003" + row, 3, 0},
        {"a line far longer than a read", true, "memo", "\r\n0001," + std::string(300000, 'm') + "\r\n0002" + row, 2,
         1},
        {"quoted keys", true, "memo",
         "\r\n\"0001\"" + row + " \" 0002\"" + row + "\"\"0003" + row + "\"x\",0004" + row + "x\"0005" + row, 2, 1},
        {"CR CR LF line ends", true, "memo", "\r\r\n0001,0311,a,,1,01,0\r\r\n\r\r\n\r\r\n0002,0311,a,,1,01,0\r\r\n", 2,
         1},
        // The blanks and the quote before a key straddle the file's reads
        // of 64 KB after the cut and its next byte.
        {"blanks and a quote before a key, across two reads", true, "memo",
         "\r\n" + std::string(65532, 'x') + "\r\n \t\"7" + row + "\t0008" + row, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PastTheCut file = FileCutAfter(c.headerRecord, c.before, c.after);
        TempFolder::WriteBytes(folder.File("sys-tan.txt"), file.bytes);
        FileReadReport report;
        ASSERT_EQ(ImportDataFile(DATA_FILE_SPEED_DIAL, &report), 0);
        EXPECT_EQ(report.stored, c.stored);
        EXPECT_EQ(report.notStored, c.rows);
        EXPECT_EQ(report.firstLine, file.cutLine + c.first);

        // Imported apart from the count, the rows past the cut are told
        // once they are counted, once.
        DataFileRest rest;
        ASSERT_EQ(ImportDataFile(DATA_FILE_SPEED_DIAL, &report, rest), 0);
        const int inStream = report.notStored;
        rest.CountRowsNotRead(report);
        rest.CountRowsNotRead(report);
        EXPECT_LT(inStream, c.rows);
        EXPECT_EQ(report.notStored, c.rows);
        EXPECT_EQ(report.firstLine, file.cutLine + c.first);
    }
}

TEST_F(DataFilesTest, TheOtherKindsFileIsNotRead) {
    // The tool's own files, with and without their header record, read as
    // the other kind: nothing of the phone book or the header fields changes.
    SpeedDialRecord entry = Entry("0311", "a", "", "1", "01", 0);
    ASSERT_EQ(StoreSpeedDialEntry(101, entry), 1);
    std::memcpy(UserHeaderFields, "SAVED", 5);
    UseFile("sys-tan.txt");
    ASSERT_EQ(ExportDataFile(DATA_FILE_SPEED_DIAL), 0);
    UseFile("naisen.txt");
    ASSERT_EQ(ExportDataFile(DATA_FILE_EXTENSIONS), 0);
    UseFile("sys-tan.txt");
    const std::string speedDial = FileText();
    UseFile("naisen.txt");
    const std::string extensions = FileText();
    struct Case {
        const char* what;
        int kind;  // read as
        std::string content;
        int result;
    } cases[] = {
        {"speed dial as extensions", DATA_FILE_EXTENSIONS, speedDial, DATA_FILE_OTHER_KIND},
        {"extensions as speed dial", DATA_FILE_SPEED_DIAL, extensions, DATA_FILE_OTHER_KIND},
        {"without header record", DATA_FILE_EXTENSIONS, speedDial.substr(192), DATA_FILE_OTHER_KIND},
        // The header line is known with a comma more, as a spreadsheet
        // writes it.
        {"header line with a comma more", DATA_FILE_EXTENSIONS,
         "短縮番号,電話番号,名前,ヨミガナ,用途,短縮G,外線G,\r\n"_sjis + "101,9999,,\r\n", DATA_FILE_OTHER_KIND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(UserHeaderFields, 'u', sizeof UserHeaderFields);
        const std::vector<uint8_t> before = PhoneBookBytes();
        TempFolder::WriteBytes(folder.File("read.csv"), c.content);
        UseFile("read.csv");
        FileReadReport report;
        EXPECT_EQ(ImportDataFile(c.kind, &report), c.result);
        EXPECT_EQ(report.stored, 0);
        EXPECT_EQ(PhoneBookBytes(), before);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(UserHeaderFields), 168), std::string(168, 'u'));
    }
}

TEST_F(DataFilesTest, ListCapacity) {
    struct Case {
        uint8_t mode;
        int list;
        uint32_t capacity;
    };
    for (Case c : std::vector<Case>{
             {1, 0, 10000}, {2, 0, 990}, {6, 0, 990}, {3, 0, 10000}, {1, 1, 20}, {2, 1, 10}, {2, 7, 10}, {0, 5, 20}}) {
        g_speedDialMemoryMode[0] = c.mode;
        EXPECT_EQ(RefreshListCapacity(c.list), 1);
        EXPECT_EQ(g_listCapacityCode, c.capacity) << int(c.mode) << " " << c.list;
    }
}

// The speed-dial record list as the export built it before it wrote its
// rows straight from the phone book: the list blanked, then record n of
// g_dataRecords (n from `first`) holds entry n's number as four digits and
// its texts in columns, each up to its NUL and then the NUL where it fits,
// the outside-line group's byte after the group; 0 (nothing changed) when
// `first` is above 10000, else 1.
int BuildSpeedDialRecords(int first) {
    if (first > DATA_RECORD_LIST_LIMIT) return 0;
    BlankDataRecordList();
    // The text into columns [from, end); answers its length.
    auto put = [](uint8_t* record, size_t from, size_t end, const char* text) {
        const size_t n = strnlen(text, end - from);
        std::memcpy(record + from, text, n);
        if (from + n < end) record[from + n] = 0;
        return n;
    };
    SpeedDialRecord entry;
    for (int n = std::max(first, 0); n < DATA_RECORD_LIST_LIMIT; ++n) {
        LoadSpeedDialEntry(uint16_t(n), entry);
        uint8_t* record = DataRecordAt(n);
        char digits[12];
        std::snprintf(digits, sizeof digits, "%04d", n);
        std::memcpy(record, digits, 4);
        put(record, 4, 28, entry.Number());
        put(record, 28, 48, entry.Name());
        put(record, 49, 69, entry.Reading());
        put(record, 70, 73, entry.Usage());
        const size_t group = put(record, 74, 76, entry.Group());
        record[group < 2 ? 74 + group + 1 : 77] = entry.LineGroup();
    }
    return 1;
}

TEST_F(DataFilesTest, RecordColumns) {
    SpeedDialRecord a = Entry("12", "n", "r", "1", "1", 0);
    StoreSpeedDialEntry(7, a);
    BuildSpeedDialRecords(0);
    const uint8_t* record = DataRecordAt(7);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record), 4), "0007");
    EXPECT_EQ(record[4], '1');
    EXPECT_EQ(record[6], 0);  // NUL after the number
    EXPECT_EQ(record[7], ' ');
    EXPECT_EQ(record[48], ' ');
    EXPECT_EQ(BuildSpeedDialRecords(10001), 0);
}

// ---- The export beside the literal way ------------------------------------------

// Every speed-dial slot and directory slot of g_phoneBook filled with random
// bytes, each text cut at a random length or left without its NUL: packed
// numbers with gaps, usages and groups of any bytes, outside-line groups of
// any value.
void FillPhoneBookWithRandomBytes(unsigned seed) {
    std::mt19937 random(seed);
    auto fill = [&](uint8_t* slot, size_t slotSize, std::initializer_list<std::pair<size_t, size_t>> texts) {
        for (size_t i = 0; i < slotSize; ++i) slot[i] = uint8_t(random());
        for (const auto& [at, size] : texts) {
            const size_t length = random() % (size + 1);
            if (length < size) slot[at + length] = 0;
        }
    };
    for (int n = 0; n < SpeedDialSlotCount(); ++n) {
        fill(SpeedDialSlot(g_phoneBook, n), SPEED_DIAL_ENTRY_SIZE,
             {{SD_READING, SD_READING_SIZE},
              {SD_NAME, SD_NAME_SIZE},
              {SD_USAGE, SD_USAGE_SIZE},
              {SD_GROUP, SD_GROUP_SIZE}});
    }
    for (int position = 100; position <= 620; ++position) {
        const int slot = PositionToDirectorySlot(position);
        if (slot == NO_DIRECTORY_SLOT) continue;
        fill(DirectorySlot(g_phoneBook, slot), DIRECTORY_ENTRY_SIZE,
             {{EXT_NUMBER, EXT_NUMBER_SIZE}, {EXT_READING, EXT_READING_SIZE}, {EXT_NAME, EXT_NAME_SIZE}});
    }
}

// The rows as the export wrote them before it gathered them in a buffer: each
// entry loaded, the row printed with snprintf, every text up to its NUL and
// cut at its record columns.
std::string LiteralSpeedDialRows() {
    std::string rows = SPEED_DIAL_HEADER;
    SpeedDialRecord r;
    char row[128];
    for (int n = 0; n < 10000; ++n) {
        LoadSpeedDialEntry(uint16_t(n), r);
        const int size = std::snprintf(row, sizeof row, "%04d,%.24s,%.20s,%.20s,%.3s,%.2s,%c\r\n", n, r.Number(),
                                       r.Name(), r.Reading(), r.Usage(), r.Group(), char(r.LineGroup()));
        rows.append(row, size_t(size));
    }
    return rows;
}

std::string LiteralExtensionRows() {
    std::string rows = EXTENSION_HEADER;
    ExtensionDirectoryEntry e;
    char row[128];
    for (int position = 101; position <= 616; ++position) {
        if (PositionToDirectorySlot(position) == NO_DIRECTORY_SLOT) continue;
        LoadExtensionDirectoryEntry(0, uint16_t(position), e);
        const int size =
            std::snprintf(row, sizeof row, "%03d,%.4s,%.12s,%.10s\r\n", position, e.Number(), e.Name(), e.Reading());
        rows.append(row, size_t(size));
    }
    return rows;
}

// In the 990 layout the numbers from 1000 on have no slot and are written as
// the rows of empty entries.
TEST_F(DataFilesTest, ExportWritesTheRowsOfTheLiteralWay) {
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        ResetImageForTest();
        if (seed == 4) g_speedDialMemoryMode[0] = SPEED_DIAL_MEMORY_990;
        FillPhoneBookWithRandomBytes(seed);
        UseFile("sys-tan.txt");
        ASSERT_EQ(ExportDataFile(DATA_FILE_SPEED_DIAL), 0);
        const std::string speedDial = FileText();
        EXPECT_TRUE(speedDial.substr(192) == LiteralSpeedDialRows()) << seed;
        UseFile("naisen.txt");
        ASSERT_EQ(ExportDataFile(DATA_FILE_EXTENSIONS), 0);
        EXPECT_TRUE(FileText().substr(192) == LiteralExtensionRows()) << seed;
    }
}

}  // namespace
