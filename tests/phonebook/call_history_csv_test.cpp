// The CallHistoryCsv row: what the export writes of a record, what the
// reader makes of a line, and the history CSV file as a whole.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/system_image.h"
#include "phonebook/call_history.h"
#include "phonebook/call_history_csv.h"
#include "phonebook/file_reading.h"
#include "phonebook/data_files.h"
#include "platform/local_clock.h"
#include "tests/support/image_fixture.h"
#include "tests/support/probe_text.h"
#include "tests/support/sjis_literal.h"
#include "tests/support/temp_folder.h"

namespace {

using Field = CallHistoryField;

CallHistoryRecord FullCall(uint16_t item) {
    CallHistoryRecord r;
    r.SetItemNumber(item);
    r.SetText(Field::Date, "2024/01/31");
    r.SetText(Field::CallTime, "09:15:00");
    r.SetText(Field::RingEndTime, "09:15:07");
    r.SetText(Field::CallerExtension, "201");
    r.SetText(Field::CallerName, "受付担当"_sjis.c_str());
    r.SetCallerKind(3);
    r.SetText(Field::CalledParty, "101");
    r.SetAnswered(true);
    r.SetText(Field::Answerer, "102");
    r.SetAnswererKind(9);
    r.SetText(Field::EndTime, "09:20:00");
    r.SetText(Field::TalkTime, "00:04:53");
    r.SetTelephoneGroup(3);
    r.SetText(Field::ReasonCode, "07");
    return r;
}

std::string Bytes(const CallHistoryRecord& r) {
    return std::string(reinterpret_cast<const char*>(r.bytes), sizeof r.bytes);
}

// The record that the reader makes of a line, read as the import does.
CallHistoryRecord Read(const std::string& line) {
    return ReadCallHistoryCsvRow(line, CALL_HISTORY_IMPORT_ITEM_WIDTH).record;
}

TEST(CallHistoryCsvTest, RowsWrittenAndReadBack) {
    struct Case {
        const char* name;
        std::function<void(CallHistoryRecord&)> change;  // applied to FullCall(12)
        std::string row;
        // What the reader gives back differs from the record so (nothing: the
        // same record).
        std::function<void(CallHistoryRecord&)> lost;
    } cases[] = {
        {"a whole answered call in group 3",
         [](auto&) {},
         "12,2024/01/31,09:15:00,09:15:07,201,受付担当,3,101,1,,102,9,09:20:00,00:04:53,03,07"_sjis,
         {}},
        {"no date: no caller kind and no answered flag", [](auto& r) { r.SetText(Field::Date, ""); },
         "12,,09:15:00,09:15:07,201,受付担当,,101,,,102,9,09:20:00,00:04:53,03,07"_sjis,
         [](auto& r) {
             r.SetCallerKind(0);
             r.bytes[47] = 0x03;  // the answered flag goes, the group stays
         }},
        {"not answered, group 0: no answerer kind, no group",
         [](auto& r) {
             r.SetAnswered(false);
             r.SetTelephoneGroup(0);
         },
         "12,2024/01/31,09:15:00,09:15:07,201,受付担当,3,101,0,,102,,09:20:00,00:04:53,,07"_sjis,
         [](auto& r) { r.SetAnswererKind(0); }},
        {"kinds 10 to 15 as 1",
         [](auto& r) {
             r.SetCallerKind(15);
             r.SetAnswererKind(10);
         },
         "12,2024/01/31,09:15:00,09:15:07,201,受付担当,1,101,1,,102,1,09:20:00,00:04:53,03,07"_sjis,
         [](auto& r) {
             r.SetCallerKind(1);
             r.SetAnswererKind(1);
         }},
        {"kind 0, every text field full, the field the row does not carry",
         [](auto& r) {
             r.SetCallerKind(0);
             r.SetAnswererKind(0);
             r.SetText(Field::CallBackCaller, "ABCDEFGHIJ");
             r.SetText(Field::CallerExtension, "2345");
             std::memset(r.bytes + 100, 'Z', 10);
         },
         "12,2024/01/31,09:15:00,09:15:07,2345,受付担当,0,101,1,ABCDEFGHIJ,102,0,09:20:00,00:04:53,03,07"_sjis,
         [](auto& r) { std::memset(r.bytes + 100, 0, 11); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CallHistoryRecord record = FullCall(12);
        c.change(record);
        EXPECT_EQ(CallHistoryCsvRowText(record), c.row);
        CallHistoryRecord expected = record;
        if (c.lost) c.lost(expected);
        CallHistoryCsvRow row = ReadCallHistoryCsvRow(c.row, CALL_HISTORY_IMPORT_ITEM_WIDTH);
        EXPECT_EQ(row.item, 12);
        EXPECT_EQ(Bytes(row.record), Bytes(expected));
    }
}

TEST(CallHistoryCsvTest, ItemNumbers) {
    struct Case {
        std::string column;
        int64_t importItem;  // the first five characters
        int64_t wholeItem;   // the whole column
        bool stores;         // as the import reads it
    } cases[] = {
        {"7", 7, 7, true},
        {"001234", 123, 1234, true},  // six digits: the import reads five
        {"3000", 3000, 3000, true},
        {"3001", 3001, 3001, false},
        {"0", 0, 0, false},
        {"", 0, 0, false},
        {"x12", 0, 0, false},
        {"  +9z", 9, 9, true},
        {"-1", -1, -1, false},
        {"65537", 65537, 65537, false},  // not slot 0: no 16-bit wrap
        {"99999999999999999999", 99999, 1'000'000'000'000LL, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        ClearCallHistory();
        const std::string line = c.column + ",2024/01/31";
        CallHistoryCsvRow imported = ReadCallHistoryCsvRow(line, CALL_HISTORY_IMPORT_ITEM_WIDTH);
        EXPECT_EQ(imported.item, c.importItem);
        EXPECT_EQ(ReadCallHistoryCsvRow(line, CALL_HISTORY_ITEM_WHOLE_COLUMN).item, c.wholeItem);
        EXPECT_EQ(StoreCallHistoryCsvRow(imported), c.stores ? 1 : 0);
        int used = 0;
        for (const CallHistoryRecord& r : g_callHistory) used += r.ItemNumber() != 0;
        EXPECT_EQ(used, c.stores ? 1 : 0);
        if (c.stores) {
            EXPECT_EQ(g_callHistory[c.importItem - 1].ItemNumber(), c.importItem);
        }
    }
}

TEST(CallHistoryCsvTest, ColumnsAsTheReaderTakesThem) {
    // Columns cut to their fields: a six-character caller extension gives
    // four, and the caller name after it is whole.
    CallHistoryRecord r = Read("1,2024/01/31xx,09:15:00,,123456,NAME,,,,,,,,,,07");
    EXPECT_STREQ(r.Text(Field::Date), "2024/01/31");
    EXPECT_STREQ(r.Text(Field::CallerExtension), "1234");
    EXPECT_STREQ(r.Text(Field::CallerName), "NAME");
    EXPECT_STREQ(r.Text(Field::ReasonCode), "07");

    // Packed bytes: columns 7 and 9 set theirs, 12 and 15 are or-ed in, each
    // kept to 8 bits.
    r = Read("1,,,,,,3,,1,,,9,,,12,");
    EXPECT_EQ(r.bytes[48], 0x93);
    EXPECT_EQ(r.bytes[47], 0x8C);
    r = Read("1,,,,,,20,,3,,,1,,,200,");
    EXPECT_EQ(r.bytes[48], 20 | 16);
    EXPECT_EQ(r.bytes[47], 0x80 | 200);

    // Column 16: the two characters after the 15th comma, fewer at the end
    // or at a comma, which is never part of it; later commas are ignored.
    struct ReasonCase {
        const char* tail;
        const char* reason;
    } reasons[] = {{"07", "07"}, {"7", "7"}, {"", ""}, {",07", ""}, {"075,x", "07"}, {"0,", "0"}, {"0,x", "0"}};
    for (const ReasonCase& c : reasons) {
        EXPECT_STREQ(Read(std::string("1,,,,,,,,,,,,,,,") + c.tail).Text(Field::ReasonCode), c.reason) << c.tail;
    }

    // A column that no comma closes is not taken.
    r = Read("5,2024/01/31");
    EXPECT_STREQ(r.Text(Field::Date), "");
    EXPECT_STREQ(Read("1,,,,,,,,,,,,,,07").Text(Field::TalkTime), "");

    // Only the first 4,999 characters count: commas beyond them close no
    // column.
    const std::string longName(4990, 'N');
    r = Read("1,2024/01/31,09:15:00,09:15:07," + longName + ",NAME,3,,,,,,,,,07");
    EXPECT_STREQ(r.Text(Field::RingEndTime), "09:15:07");
    EXPECT_STREQ(r.Text(Field::CallerExtension), "");
    EXPECT_EQ(r.CallerKind(), 0);
    EXPECT_STREQ(r.Text(Field::ReasonCode), "");
    // A name that holds a comma shifts the columns after it.
    r = Read("1,2024/01/31,,,201,A,B,3,,,,,,,,");
    EXPECT_STREQ(r.Text(Field::CallerName), "A");
    EXPECT_EQ(r.CallerKind(), 0);
    EXPECT_STREQ(r.Text(Field::CalledParty), "3");
}

TEST(CallHistoryCsvTest, WhatTheImportStoresItsExportGivesBack) {
    ResetImageForTest();
    SetLocalClock({2024, 5, 6, 7, 8, 9});
    TempFolder folder;
    // Rows whose values the export would write otherwise, or not at all
    // (slot 0, so that the export writes them).
    const char* rows[] = {
        "1,,,,11:0,00:00:00,,a,1,b,1,0,d,4,,99",  // answered, without a date
        "1,,,,,,5,,,,,,,,,",                      // a caller kind without a date
        "1,2024/01/01,,,,,12,,1,,,13,,,,",        // kinds of 10 and more
        "1,2024/01/01,,,,,53,,0,,,,,,,",          // an answerer kind in column 7, not answered
        "1,2024/01/01,,,,,,,0,,,,,,200,",         // a group beyond the group's bits
        "1,2024/01/01,,,,,1,,3,,,2,,,129,x",      // flag 3, a group that sets the flag
        "1,2024/01/01,,,,,,,,,,,,,,9,x",          // a reason code that takes the comma
        "1,2024/01/01,,,,\rA\r,,,,,,,,,,\r",      // carriage returns in the texts
    };
    for (const char* row : rows) {
        SCOPED_TRACE(row);
        ASSERT_EQ(LoadCallHistoryCsvLines({row}), 1);
        const std::string stored(reinterpret_cast<const char*>(g_callHistory), sizeof g_callHistory);
        const std::string exported = CallHistoryCsvFileText();
        TempFolder::WriteBytes(folder.File("h.csv"), exported);
        std::vector<std::string> lines;
        ASSERT_TRUE(ReadCallHistoryCsvLines(folder.File("h.csv"), lines));
        ASSERT_EQ(LoadCallHistoryCsvLines(lines), 1);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(g_callHistory), sizeof g_callHistory), stored);
        EXPECT_EQ(CallHistoryCsvFileText(), exported);
    }
    // The row of the first kind is written as it is read back: without a
    // date, the answerer kind that it gives makes it an answered call.
    LoadCallHistoryCsvLines({rows[0]});
    EXPECT_EQ(CallHistoryCsvRowText(g_callHistory[0]), "1,,,,11:0,00:00:00,,a,,b,1,0,d,4,,99");
    ResetLocalClock();
}

// Lines as a history file in text mode can give them (any byte but LF and
// the end-of-file mark), for the items 1 up, with columns of every kind that
// the reader rules tell apart: empty, numbers with blanks and signs, values
// beyond the kinds' and the group's bits, texts with carriage returns, NUL,
// lead bytes and commas.
class HistoryLines {
public:
    explicit HistoryLines(uint32_t seed) : m_random(seed) {}

    std::vector<std::string> Make() {
        std::vector<std::string> lines;
        const int items = Pick(6) + 1;
        for (int k = items + Pick(2); k > 0; --k) lines.push_back(Line(Pick(items) + 1));
        return lines;
    }

private:
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }

    std::string Line(int item) {
        static const char* const kItemForms[] = {"%d", "00%d", " %d", "+%d", "%dx"};
        char text[16];
        std::snprintf(text, sizeof text, kItemForms[Pick(5)], item);
        std::string line = text;
        for (int c = Pick(19); c > 0; --c) {
            line += ',';
            line += Column();
        }
        return line;
    }

    std::string Column() {
        static const char* const kNumbers[] = {"0", "1", "3", "9", "10", "15", "16", "128", "200", "255", "-1", " 2"};
        static const std::string kBytes = std::string("A0/: \r\t,\0\"", 10) + "\x81\x40\xB1\xE0\xFC";
        switch (Pick(4)) {
            case 0: return "";
            case 1: return kNumbers[Pick(12)];
            default: {
                std::string text;
                for (int n = Pick(12); n > 0; --n) text += kBytes[size_t(Pick(int(kBytes.size())))];
                return text;
            }
        }
    }

    std::mt19937 m_random;
};

TEST(CallHistoryCsvRoundTrip, EveryHistoryThatAReaderStoresExportsImportsAndExportsToTheSameBytes) {
    ResetImageForTest();
    SetLocalClock({2024, 5, 6, 7, 8, 9});
    TempFolder folder;
    const auto store = [] { return std::string(reinterpret_cast<const char*>(g_callHistory), sizeof g_callHistory); };
    const auto exportAndImport = [&] {
        const std::string exported = CallHistoryCsvFileText();
        TempFolder::WriteBytes(folder.File("h.csv"), exported);
        std::vector<std::string> lines;
        EXPECT_TRUE(ReadCallHistoryCsvLines(folder.File("h.csv"), lines));
        LoadCallHistoryCsvLines(lines);
        return exported;
    };
    HistoryLines make(42);
    for (int trial = 0; trial < 600; ++trial) {
        const std::vector<std::string> lines = make.Make();
        std::string trace;
        for (const std::string& line : lines) trace += ProbeEscape(line) + "\n";
        SCOPED_TRACE(trace);
        // Stored by the import, by the read from the main unit (which takes
        // every value as the row gives it), or by a read over an import.
        const int reader = trial % 3;
        ClearCallHistory();
        if (reader != 1) LoadCallHistoryCsvLines(lines);
        const std::string imported = store();
        if (reader != 0) {
            for (const std::string& line : lines)
                StoreCallHistoryCsvRow(ReadCallHistoryCsvRow(line, CALL_HISTORY_ITEM_WHOLE_COLUMN));
        }

        const std::string exported = exportAndImport();
        // What an import stores comes back whole.
        if (reader == 0) {
            EXPECT_EQ(store(), imported);
        }
        ASSERT_EQ(CallHistoryCsvFileText(), exported);
    }
    ResetLocalClock();
}

class CallHistoryCsvFileTest : public ImageTest {
protected:
    void SetUp() override {
        ImageTest::SetUp();
        SetLocalClock({2024, 5, 6, 7, 8, 9});
        std::memcpy(UserHeaderFields, "USER-ONE", 8);
    }
    void TearDown() override { ResetLocalClock(); }
    TempFolder folder;
};

TEST_F(CallHistoryCsvFileTest, ExportWritesTheHeadersAndTheRowsUpToTheFirstEmptySlot) {
    const std::string header =
        "項番,発信日付,発信時刻,呼出終了時刻,発信者内線番号,発信者名称,発信者種別,呼出先名称／内線番号,"
        "応答種別,折り返し発信者名称／内線番号,応答者名称／内線番号,応答者種別,終話時刻,通話時間,"
        "電話機グループ番号,理由コード\r\n"_sjis;
    ASSERT_EQ(header.size(), 211u + 2u);
    EXPECT_NE(header.find("\x81\x5E"), std::string::npos);

    // Slot 0 empty: the two header lines only.
    g_callHistory[1] = FullCall(2);
    std::string text = CallHistoryCsvFileText();
    ASSERT_EQ(text.size(), 192u + header.size());
    EXPECT_EQ(text.substr(0, 21), "202405060708,USER-ONE");
    EXPECT_EQ(text.substr(186, 6), "    \r\n");
    EXPECT_EQ(text.substr(192), header);

    // Items 1 to 5 and 7: rows 1 to 5.
    for (uint16_t item : {1, 2, 3, 4, 5, 7}) g_callHistory[item - 1] = FullCall(item);
    text = CallHistoryCsvFileText();
    std::string rows = text.substr(192 + header.size());
    std::string expected;
    for (uint16_t item = 1; item <= 5; ++item) expected += CallHistoryCsvRowText(FullCall(item)) + "\r\n";
    EXPECT_EQ(rows, expected);
}

TEST_F(CallHistoryCsvFileTest, ImportOfExportedFileAndOfLongOrHeaderlessFiles) {
    // Export and import: the store and the header fields come back.
    for (uint16_t item : {1, 2, 3}) g_callHistory[item - 1] = FullCall(item);
    TempFolder::WriteBytes(folder.File("h.csv"), CallHistoryCsvFileText());
    const std::string before = Bytes(g_callHistory[2]);
    ClearCallHistory();
    g_callHistory[2999] = FullCall(3000);
    BlankUserHeaderFields();
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadCallHistoryCsvLines(folder.File("h.csv"), lines));
    ASSERT_EQ(lines.size(), 5u);
    LoadCallHistoryCsvLines(lines);
    EXPECT_EQ(Bytes(g_callHistory[2]), before);
    EXPECT_EQ(g_callHistory[3].ItemNumber(), 0);
    EXPECT_EQ(g_callHistory[2999].ItemNumber(), 0);  // the store was emptied first
    EXPECT_EQ(std::string(reinterpret_cast<char*>(UserHeaderFields), 9), "USER-ONE ");

    // 3,010 lines: the header record, the header line and 3,000 rows are
    // read; lines 3,003 on (items 1 to 8 again, other callers) are not.
    std::string file = CallHistoryCsvFileText().substr(0, 192) + "header\r\n";
    for (int item = 1; item <= 3000; ++item) file += std::to_string(item) + ",2024/01/31,,,,FIRST,\r\n";
    for (int item = 1; item <= 8; ++item) file += std::to_string(item) + ",2024/01/31,,,,LATER,\r\n";
    TempFolder::WriteBytes(folder.File("long.csv"), file);
    ASSERT_TRUE(ReadCallHistoryCsvLines(folder.File("long.csv"), lines));
    EXPECT_EQ(lines.size(), 3002u);
    LoadCallHistoryCsvLines(lines);
    EXPECT_STREQ(g_callHistory[0].Text(Field::CallerName), "FIRST");
    EXPECT_EQ(g_callHistory[2999].ItemNumber(), 3000);

    // The rest of a line beyond what is examined is not read as a row.
    TempFolder::WriteBytes(folder.File("wide.csv"), "header\r\n1,2024/01/31,,,,WIDE," + std::string(6000, 'x') +
                                                        ",9,\r\n2,2024/01/31,,,,NEXT,\r\n");
    ASSERT_TRUE(ReadCallHistoryCsvLines(folder.File("wide.csv"), lines));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].size(), CALL_HISTORY_CSV_LINE_LIMIT);  // the rest is read past, not held
    LoadCallHistoryCsvLines(lines);
    EXPECT_STREQ(g_callHistory[0].Text(Field::CallerName), "WIDE");
    EXPECT_STREQ(g_callHistory[1].Text(Field::CallerName), "NEXT");
    EXPECT_EQ(g_callHistory[8].ItemNumber(), 0);

    // Lines without a row that stores change nothing: not the store, not
    // the header fields.
    const std::string store(reinterpret_cast<const char*>(g_callHistory), sizeof g_callHistory);
    for (const std::vector<std::string>& none :
         {std::vector<std::string>{},
          {CallHistoryCsvFileText().substr(0, 190)},
          {"2" + std::string(189, ' '), "header", "0,2024/01/31,,,,ITEM 0,", "3001,2024/01/31,,,,TOO HIGH,"}}) {
        EXPECT_EQ(LoadCallHistoryCsvLines(none), 0);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(g_callHistory), sizeof g_callHistory), store);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(UserHeaderFields), 9), "USER-ONE ");
    }

    // Without the header record the first line is a row and the header
    // fields keep their values.
    std::memcpy(UserHeaderFields, "KEPT", 4);
    LoadCallHistoryCsvLines({"1,2024/02/01,,,,NAME,", "2,2024/02/02,,,,NAME,"});
    EXPECT_EQ(g_callHistory[0].ItemNumber(), 1);
    EXPECT_EQ(g_callHistory[1].ItemNumber(), 2);
    EXPECT_EQ(g_callHistory[2].ItemNumber(), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(UserHeaderFields), 4), "KEPT");

    // Of a file larger than the most that is read (here its first line is
    // that long), what lies beyond is not read.
    const std::string big = folder.File("big.csv");
    TempFolder::WriteBytes(big, "x");
    std::filesystem::resize_file(big, CALL_HISTORY_CSV_READ_LIMIT);
    {
        std::ofstream tail(big, std::ios::binary | std::ios::app);
        tail << "\r\n1,2024/01/31,,,,BEYOND,\r\n";
    }
    ASSERT_TRUE(ReadCallHistoryCsvLines(big, lines));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].size(), CALL_HISTORY_CSV_LINE_LIMIT);

    // A file that cannot be opened gives nothing.
    lines = {"unchanged"};
    EXPECT_FALSE(ReadCallHistoryCsvLines(folder.File("missing.csv"), lines));
    EXPECT_FALSE(ReadCallHistoryCsvLines(folder.Path(), lines));
    EXPECT_EQ(lines, std::vector<std::string>{"unchanged"});
}

TEST_F(CallHistoryCsvFileTest, AnImportKeepsEveryRowSoThatItsExportWritesThemAll) {
    // The export ends before the first empty slot: the rows fill the slots
    // from the first in the file's order, so that no row is lost by the next
    // export, whichever rows a user deleted or moved.
    struct Case {
        std::vector<std::string> lines;
        std::vector<uint16_t> stored;  // the items in slots 0, 1 ... after the import
        int notStored;
    };
    // After the header record and the header line, as the export writes them.
    const auto rows = [](std::initializer_list<int> items) {
        std::vector<std::string> lines = {"202401010000," + std::string(177, ' '), "項番,発信日付"_sjis};
        for (int item : items)
            lines.push_back(std::to_string(item) + ",2024/01/01,,,,N" + std::to_string(item) + ",0,,0,,,,,,,");
        return lines;
    };
    // A line with values after an empty item column (its item number moved
    // away) is a row not read; a cleared line is none.
    const auto with = [&](std::vector<std::string> lines, std::string line) {
        lines.push_back(std::move(line));
        return lines;
    };
    const Case cases[] = {
        {with(rows({1, 2}), ",2024/01/01,,,,N9,0,,0,,,,,,,"), {1, 2}, 1},
        {with(rows({1, 2}), " ,,,,,,,,,,,,,,,"), {1, 2}, 0},
        {rows({1, 2, 3, 4, 5, 7, 8}), {1, 2, 3, 4, 5, 7, 8}, 0},  // item 6 deleted
        {rows({2, 3, 4}), {2, 3, 4}, 0},                          // item 1 deleted
        {rows({1, 3, 2, 5}), {1, 3, 2, 5}, 0},
        {rows({1, 3001, 0, 2}), {1, 2}, 2},  // rows without a usable item number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines[3]);
        ClearCallHistory();
        FileReadReport report;
        EXPECT_EQ(LoadCallHistoryCsvLines(c.lines, &report), int(c.stored.size()));
        EXPECT_EQ(report.notStored, c.notStored);
        for (size_t slot = 0; slot < CALL_HISTORY_SLOTS; ++slot)
            EXPECT_EQ(g_callHistory[slot].ItemNumber(), slot < c.stored.size() ? c.stored[slot] : 0) << slot;
        // What the import stored, its export gives back whole.
        const std::string stored(reinterpret_cast<const char*>(g_callHistory), sizeof g_callHistory);
        const std::string exported = CallHistoryCsvFileText();
        TempFolder::WriteBytes(folder.File("h.csv"), exported);
        std::vector<std::string> lines;
        ASSERT_TRUE(ReadCallHistoryCsvLines(folder.File("h.csv"), lines));
        ClearCallHistory();
        LoadCallHistoryCsvLines(lines);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(g_callHistory), sizeof g_callHistory), stored);
        EXPECT_EQ(CallHistoryCsvFileText(), exported);
    }
}

}  // namespace

namespace {

TEST_F(CallHistoryCsvFileTest, TextsWithQuotesAndCommasAndHeaderFieldsReadBackAsTheyWere) {
    // Texts that begin with a quote, hold commas or a CR, or are quotes
    // alone, in every text column; header fields of quotes and commas.
    const char* const texts[] = {"\"総務課", "総務,課", "\"", "\"\"\"", "a\"b", ",", "a\rb", " \"a"};
    for (size_t i = 0; i < std::size(texts); ++i) {
        CallHistoryRecord call = FullCall(uint16_t(i + 1));
        for (Field field : {Field::Date, Field::CallTime, Field::RingEndTime, Field::CallerExtension, Field::CallerName,
                            Field::CalledParty, Field::CallBackCaller, Field::Answerer, Field::EndTime, Field::TalkTime,
                            Field::ReasonCode})
            call.SetText(field, Utf8ToCp932(texts[i]).c_str());
        g_callHistory[i] = call;
    }
    std::memcpy(UserHeaderFields, "\"ONE,\"\"", 7);
    std::memcpy(UserHeaderFields + 24, "\"", 1);
    const std::string store(reinterpret_cast<const char*>(g_callHistory), sizeof g_callHistory);
    const std::string fields(reinterpret_cast<const char*>(UserHeaderFields), sizeof UserHeaderFields);
    const std::string exported = CallHistoryCsvFileText();
    // The spreadsheet's form of the name that begins with a quote.
    EXPECT_NE(exported.find(",\"\"\"総務課\","_sjis), std::string::npos);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        TempFolder::WriteBytes(folder.File("h.csv"), CallHistoryCsvFileText());
        std::vector<std::string> lines;
        ASSERT_TRUE(ReadCallHistoryCsvLines(folder.File("h.csv"), lines));
        ClearCallHistory();
        std::memset(UserHeaderFields, ' ', sizeof UserHeaderFields);
        FileReadReport report;
        EXPECT_EQ(ImportCallHistoryCsvLines(lines, report), 0);
        EXPECT_EQ(report.stored, int(std::size(texts)));
        EXPECT_EQ(report.notStored, 0);
        EXPECT_TRUE(std::string(reinterpret_cast<const char*>(g_callHistory), sizeof g_callHistory) == store);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(UserHeaderFields), sizeof UserHeaderFields), fields);
        EXPECT_EQ(CallHistoryCsvFileText(), exported);
    }
}

TEST_F(CallHistoryCsvFileTest, ValuesThatASpreadsheetRewroteOrThatAFieldCutAreToldAndStored) {
    // The two header lines of an export.
    const std::string header = CallHistoryCsvFileText();
    struct Case {
        const char* what;
        std::string rows;
        int rewritten, line, column, inPart, inPartColumn;
    } cases[] = {
        {"the tool's forms", "1,2024/01/31,09:15:00,09:15:07,201,A,3,101,1,,102,9,09:20:00,00:04:53,03,07\r\n", 0, 0, 0,
         0, 0},
        {"a date as a spreadsheet shows it", "1,Jan 31,09:15:00,,,A,3,,0,,,,,,,\r\n", 1, 3, 2, 0, 0},
        {"a date as a number", "1,2024/01/31,,,,A,3,,0,,,,,,,\r\n2,45322,,,,B,3,,0,,,,,,,\r\n", 1, 4, 2, 0, 0},
        {"a time of the day's fraction", "1,2024/01/31,0.384224,,,A,3,,0,,,,,,,\r\n", 1, 3, 3, 0, 0},
        {"a talk time in the 12-hour clock, cut to its field",
         "1,2024/01/31,09:15:00,,,A,3,,1,,102,9,09:20:00,12:04:50 AM,03,\r\n", 1, 3, 14, 1, 14},
        {"a group of one digit", "1,2024/01/31,09:15:00,,,A,3,,1,,102,9,,,3,\r\n", 1, 3, 15, 0, 0},
        {"a name longer than its field", "1,2024/01/31,,,,ABCDEFGHIJK,3,,0,,,,,,,\r\n", 0, 0, 0, 1, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder::WriteBytes(folder.File("h.csv"), header + c.rows);
        std::vector<std::string> lines;
        ASSERT_TRUE(ReadCallHistoryCsvLines(folder.File("h.csv"), lines));
        FileReadReport report;
        EXPECT_EQ(ImportCallHistoryCsvLines(lines, report), 0);
        EXPECT_EQ(report.notStored, 0);
        EXPECT_EQ(report.rewritten, c.rewritten);
        EXPECT_EQ(report.firstRewrittenLine, c.line);
        EXPECT_EQ(report.firstRewrittenColumn, c.column);
        EXPECT_EQ(report.inPart, c.inPart);
        EXPECT_EQ(report.firstInPartColumn, c.inPartColumn);
    }
    // The rows stay read: the talk time as its field holds it.
    EXPECT_STREQ(g_callHistory[0].Text(Field::Date), "2024/01/31");
}

}  // namespace

namespace {

// Blanks, tabs and CRs around an unquoted column that the export writes
// without them (numbers, codes, flags, dates, times) are no part of its
// value: a CR that a line tool left in the reason code, blanks that padded
// a line. A value that the export never writes in its column (csvkit's
// "True", a code "9x") is told with its line and column; the row stays
// read. A record whose text has blanks around it in such a column is
// exported quoted, so that it reads back as it was.
TEST_F(CallHistoryCsvFileTest, BlanksAndCrsAroundNumberColumnsAreNoPartOfThemAndOtherValuesAreTold) {
    const std::string header = CallHistoryCsvFileText();
    const std::string own = "1,2024/01/31,09:15:00,09:15:07,201,A,3,101,1,,102,9,09:20:00,00:04:53,03,07";
    struct Case {
        const char* what;
        std::string row;
        bool asOwn;
        int inPart, column;
    } cases[] = {
        {"a CR left before an added column", own + "\r,", true, 0, 0},
        {"padded with blanks", own + "      ", true, 0, 0},
        {"blanks beside the numbers",
         " 1 ,2024/01/31 , 09:15:00,09:15:07,201 ,A, 3 ,101,1\t,,102, 9,09:20:00,00:04:53, 03, 07", true, 0, 0},
        {"an answered flag as csvkit writes it",
         "1,2024/01/31,09:15:00,09:15:07,201,A,3,101,True,,102,9,09:20:00,00:04:53,03,07", false, 1, 9},
        {"a reason code with a letter", "1,2024/01/31,09:15:00,09:15:07,201,A,3,101,1,,102,9,09:20:00,00:04:53,03,9x",
         false, 1, 16},
        {"a kind of two digits", "1,2024/01/31,09:15:00,09:15:07,201,A,12,101,1,,102,9,09:20:00,00:04:53,03,07", false,
         1, 7},
        // What a dated row always carries, left empty or given against
        // the answered flag (a column moved in the rows).
        {"an empty caller kind", "1,2024/01/31,09:15:00,09:15:07,201,A,,101,1,,102,9,09:20:00,00:04:53,03,07", false, 1,
         7},
        {"an empty answered flag", "1,2024/01/31,09:15:00,09:15:07,201,A,3,101,,,102,9,09:20:00,00:04:53,03,07", false,
         1, 9},
        {"an answered call without its answerer kind",
         "1,2024/01/31,09:15:00,09:15:07,201,A,3,101,1,,102,,09:20:00,00:04:53,03,07", false, 1, 12},
        {"an answerer kind of a call not answered",
         "1,2024/01/31,09:15:00,09:15:07,201,A,3,101,0,,102,9,09:20:00,00:04:53,03,07", false, 1, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder::WriteBytes(folder.File("h.csv"), header + c.row + "\r\n");
        std::vector<std::string> lines;
        ASSERT_TRUE(ReadCallHistoryCsvLines(folder.File("h.csv"), lines));
        FileReadReport report;
        EXPECT_EQ(ImportCallHistoryCsvLines(lines, report), 0);
        EXPECT_EQ(report.stored, 1);
        EXPECT_EQ(report.rewritten, 0);
        EXPECT_EQ(report.inPart, c.inPart);
        EXPECT_EQ(report.firstInPartLine, c.inPart ? 3 : 0);
        EXPECT_EQ(report.firstInPartColumn, c.column);
        if (c.asOwn) {
            EXPECT_EQ(CallHistoryCsvRowText(g_callHistory[0]), own);
        }
    }
    // Texts with blanks around them in those columns, as the main unit may
    // give them, go out quoted and come back whole.
    CallHistoryRecord call = FullCall(1);
    call.SetText(Field::ReasonCode, " 7");
    call.SetText(Field::Date, " 2024/1/31");
    g_callHistory[0] = call;
    const std::string exported = CallHistoryCsvFileText();
    EXPECT_NE(exported.find(",\" 2024/1/31\","), std::string::npos);
    TempFolder::WriteBytes(folder.File("h.csv"), exported);
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadCallHistoryCsvLines(folder.File("h.csv"), lines));
    ClearCallHistory();
    LoadCallHistoryCsvLines(lines);
    EXPECT_EQ(Bytes(g_callHistory[0]), Bytes(call));
    EXPECT_EQ(CallHistoryCsvFileText(), exported);
}

}  // namespace
