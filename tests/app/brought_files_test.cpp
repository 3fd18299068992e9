// Files as users bring them, read through the phone-book file dialog and the
// call-history import: the tool's own files, and the same files as a
// spreadsheet or an editor saves them (in UTF-8, with a byte order mark, a
// trailing comma on the header line, lone LFs, no last line end, an edited
// first line, padded columns, deleted rows, cut short). Each leaves either
// the store its file was written from, or the store as it was with the
// message that says why.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/call_history_file_form.h"
#include "app/phone_book_file_form.h"
#include "phonebook/call_history.h"
#include "phonebook/call_history_csv.h"
#include "phonebook/data_files.h"
#include "phonebook/extension_directory.h"
#include "phonebook/file_reading.h"
#include "phonebook/speed_dial.h"
#include "platform/ascii.h"
#include "platform/local_clock.h"
#include "platform/message_box.h"
#include "platform/sjis.h"
#include "platform/wait_cursor.h"
#include "testing/fake_disk_space.h"
#include "testing/fake_file_dialog.h"
#include "testing/fake_message_box.h"
#include "testing/fake_wait_cursor.h"
#include "tests/support/file_form_fakes.h"
#include "tests/support/image_fixture.h"
#include "tests/support/sjis_literal.h"
#include "tests/support/temp_folder.h"

namespace {

enum class Reader { SpeedDial, Extensions, History };

// The phone book and the call history together.
std::string Stores() {
    return std::string(reinterpret_cast<const char*>(g_phoneBook), sizeof g_phoneBook) +
           std::string(reinterpret_cast<const char*>(g_callHistory), sizeof g_callHistory);
}

// The lines of a text with their CR LF, the last one as it ends.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(start, end - start));
        start = end;
    }
    return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line;
    return text;
}

// The ways a user's program changes a file of the tool's.
std::string AsUtf8(const std::string& file) { return Cp932ToUtf8(file); }
std::string WithByteOrderMark(const std::string& file) { return std::string(UTF8_BYTE_ORDER_MARK) + Cp932ToUtf8(file); }
// Line `header` (from 0) gets a trailing comma.
std::string WithHeaderComma(const std::string& file, size_t header) {
    std::vector<std::string> lines = Lines(file);
    lines[header].insert(lines[header].size() - 2, ",");
    return Joined(lines);
}
// Rows 3 and 6 (after the two first lines) end in LF alone.
std::string WithLoneLineFeeds(const std::string& file) {
    std::vector<std::string> lines = Lines(file);
    for (size_t row : {3u, 6u}) lines[1 + row].erase(lines[1 + row].size() - 2, 1);
    return Joined(lines);
}
std::string WithoutLastLineEnd(const std::string& file) { return file.substr(0, file.size() - 2); }
std::string WithShortFirstLine(const std::string& file) {
    return "202612170000,KEEP,,,,,\r\n" + file.substr(USER_HEADER_RECORD_SIZE);
}
// Every row after the two first lines padded to seven columns.
std::string WithSevenColumns(const std::string& file) {
    std::vector<std::string> lines = Lines(file);
    for (size_t i = 2; i < lines.size(); ++i) lines[i].insert(lines[i].size() - 2, ",,,");
    return Joined(lines);
}
std::string WithoutRowOfItem(const std::string& file, int item) {
    std::vector<std::string> lines = Lines(file);
    lines.erase(lines.begin() + 1 + item);
    return Joined(lines);
}
std::string CutInHalf(const std::string& file) { return file.substr(0, file.size() / 2); }
// Without its header record and CSV header line.
std::string WithoutHeaderLines(const std::string& file) {
    std::vector<std::string> lines = Lines(file);
    lines.erase(lines.begin(), lines.begin() + 2);
    return Joined(lines);
}
// Without its CSV header line: the rows follow the header record.
std::string WithoutCsvHeaderLine(const std::string& file) {
    std::vector<std::string> lines = Lines(file);
    lines.erase(lines.begin() + 1);
    return Joined(lines);
}
// Every row's key without its leading zeros, as a spreadsheet keeps a
// number ("0100" as "100").
std::string WithoutLeadingZeros(const std::string& file) {
    std::vector<std::string> lines = Lines(file);
    for (std::string& line : lines) {
        if (line.empty() || !IsDigit(line[0]) || BeginsHeaderRecord(line)) continue;
        size_t zeros = 0;
        while (zeros + 1 < line.size() && line[zeros] == '0' && IsDigit(line[zeros + 1])) ++zeros;
        line.erase(0, zeros);
    }
    return Joined(lines);
}
// Every line padded with commas to `columns` columns, as a spreadsheet pads
// every line to its widest row (the header record line too).
std::string PaddedTo(const std::string& file, size_t columns) {
    std::vector<std::string> lines = Lines(file);
    for (std::string& line : lines) {
        const size_t commas = size_t(std::count(line.begin(), line.end(), ','));
        if (commas + 1 < columns) line.insert(line.size() - 2, columns - 1 - commas, ',');
    }
    return Joined(lines);
}
// A memo column added after every line from the CSV header line on.
std::string WithMemoColumn(const std::string& file) {
    std::vector<std::string> lines = Lines(file);
    for (size_t i = 1; i < lines.size(); ++i) lines[i].insert(lines[i].size() - 2, i == 1 ? ",メモ"_sjis : ",memo");
    return Joined(lines);
}

class BroughtFilesTest : public ImageTest, protected FileFormFakes {
protected:
    void SetUp() override {
        ImageTest::SetUp();
        SetLocalClock({2026, 12, 17, 9, 30, 0});
        for (uint16_t n = 0; n < 300; ++n) {
            SpeedDialRecord r;
            r.Clear();
            std::snprintf(r.Number(), SD_NUMBER_SIZE, "0311%06u", 100000u + n);
            std::snprintf(r.Name(), SD_NAME_SIZE, "%s%u", "名前"_sjis.c_str(), unsigned(n));
            std::strcpy(r.Reading(), "ﾅﾏｴ"_sjis.c_str());
            std::strcpy(r.Usage(), n % 11 == 0 ? "101" : "2");  // 28 entries of extension 101
            std::strcpy(r.Group(), "03");
            r.LineGroup() = 1;
            ASSERT_EQ(StoreSpeedDialEntry(n, r), 1);
        }
        for (uint16_t position = 101; position <= 160; ++position) {
            ExtensionDirectoryEntry e;
            e.Clear();
            std::snprintf(e.Number(), EXT_NUMBER_SIZE, "%u", unsigned(position) + 100);
            std::snprintf(e.Name(), EXT_NAME_SIZE, "%s%u", "内線"_sjis.c_str(), unsigned(position));
            std::strcpy(e.Reading(), "ﾅｲｾﾝ"_sjis.c_str());
            ASSERT_EQ(StoreExtensionDirectoryEntry(0, position, e), 1);
        }
        for (uint16_t item = 1; item <= 20; ++item) {
            CallHistoryRecord call;
            call.SetItemNumber(item);
            call.SetText(CallHistoryField::Date, "2026/12/01");
            call.SetText(CallHistoryField::CallerName, ("発信"_sjis + std::to_string(item)).c_str());
            call.SetCallerKind(2);
            ASSERT_EQ(StoreCallHistoryRecord(uint16_t(item - 1), call), 1);
        }
        // The tool's own files of the stores.
        for (auto [name, kind] : {std::pair{"book.csv", DATA_FILE_SPEED_DIAL}, {"ext.csv", DATA_FILE_EXTENSIONS}}) {
            SetDataFileLocation(folder.Path() + "/", name);
            ASSERT_EQ(ExportDataFile(kind), 0);
            dialogs.Answer(folder.File(kind == DATA_FILE_SPEED_DIAL ? "book.dat3" : "ext.dat4"));
            Press(FILE_DIALOG_SAVE, kind);
        }
        TempFolder::WriteBytes(folder.File("history.csv"), CallHistoryCsvFileText());
        written = Stores();
        ASSERT_TRUE(boxes.Calls().empty());
    }
    void TearDown() override { ResetLocalClock(); }

    std::string File(const char* name) const {
        const std::vector<uint8_t> bytes = TempFolder::ReadBytes(folder.File(name));
        return std::string(bytes.begin(), bytes.end());
    }

    // The speed-dial file of the stores with a Japanese text in the last
    // header field, which ends at byte 185 of the header record.
    std::string BookWithJapaneseHeaderFields() {
        const std::vector<uint8_t> fields(std::begin(UserHeaderFields), std::end(UserHeaderFields));
        std::string kanji;
        for (size_t i = 0; i < USER_HEADER_FIELD_WIDTH[5] / 2; ++i) kanji += "漢"_sjis;
        std::memcpy(UserHeaderFields + USER_HEADER_FIELD_OFFSET[5], kanji.data(), kanji.size());
        SetDataFileLocation(folder.Path() + "/", "fields.csv");
        EXPECT_EQ(ExportDataFile(DATA_FILE_SPEED_DIAL), 0);
        std::copy(fields.begin(), fields.end(), UserHeaderFields);
        return File("fields.csv");
    }

    // The stores as the files were written from them.
    void RestoreStores() {
        std::memcpy(g_phoneBook, written.data(), sizeof g_phoneBook);
        std::memcpy(g_callHistory, written.data() + sizeof g_phoneBook, sizeof g_callHistory);
    }

    // The reader's store changed from the one its file was written from:
    // every speed-dial entry, extension slot or call the files give differs.
    void ChangeStore(Reader reader) {
        for (uint16_t n = 0; reader == Reader::SpeedDial && n < 10000; ++n) {
            SpeedDialRecord r;
            r.Clear();
            std::strcpy(r.Number(), "0999");
            std::strcpy(r.Usage(), "1");
            std::strcpy(r.Group(), "01");
            StoreSpeedDialEntry(n, r);
        }
        for (uint16_t position = 101; reader == Reader::Extensions && position <= 616; ++position) {
            ExtensionDirectoryEntry e;
            e.Clear();
            std::strcpy(e.Number(), "9");
            StoreExtensionDirectoryEntry(0, position, e);
        }
        if (reader != Reader::History) return;
        ClearCallHistory();
        CallHistoryRecord call;
        call.SetItemNumber(1);
        call.SetText(CallHistoryField::Date, "1999/01/01");
        StoreCallHistoryRecord(0, call);
    }

    void Press(int mode, int kind) {
        g_fileDialogMode = mode;
        phoneBookForm.OnInitDialog();
        kind == DATA_FILE_SPEED_DIAL ? phoneBookForm.SelectSpeedDialFile() : phoneBookForm.SelectExtensionFile();
    }

    // Reads the file through the reader's button; the messages it showed.
    std::vector<std::string> Read(Reader reader, const std::string& name, const std::string& content) {
        boxes.Clear();
        TempFolder::WriteBytes(folder.File(name), content);
        dialogs.Answer(folder.File(name));
        if (reader == Reader::History)
            historyForm.ImportCallHistoryCsv();
        else
            Press(FILE_DIALOG_READ, reader == Reader::SpeedDial ? DATA_FILE_SPEED_DIAL : DATA_FILE_EXTENSIONS);
        std::vector<std::string> texts;
        for (const auto& call : boxes.Calls()) texts.push_back(call.text);
        return texts;
    }

    TempFolder folder;
    PhoneBookFileForm phoneBookForm;
    CallHistoryFileForm historyForm;
    std::string written;  // the stores that the files were written from
};

TEST_F(BroughtFilesTest, EachFileLeavesItsStoreOrTheStoreAsItWasWithAMessage) {
    const std::string book = File("book.csv"), ext = File("ext.csv"), history = File("history.csv");
    const std::string notShiftJis =
        "\nこのファイルの文字コードは Shift_JIS ではありません（UTF-8 で保存されています）。\n表計算ソフトでは「CSV "
        "(コンマ区切り)」、エディタでは文字コード「Shift_JIS」を選んで保存し直してから読み込んでください。\n"_sjis;
    const std::string holdsBook = "\nこのファイルは電話帳のファイルです。\n"_sjis;
    const std::string holdsExtensions = "\nこのファイルは内線電話帳のファイルです。\n"_sjis;
    const std::string holdsHistory = "\nこのファイルは内線着信履歴のファイルです。\n"_sjis;
    const std::string readFailed = "\nファイルデータ取得エラー発生\n"_sjis;
    struct Case {
        const char* name;
        Reader reader;
        std::string content;
        std::string message;  // "": none, and the stores the files were written from
    };
    // UTF-8 files without their header lines (whose bytes alone tell the
    // encoding) of which a read limit cuts a character: past the speed-dial
    // stream's 1,920,000 bytes and past a history line's 4,999 bytes; and a
    // file whose first line, longer for its Japanese header fields, has a
    // character cut at byte 192, where its header record ends.
    std::string longBook = AsUtf8(WithoutHeaderLines(book));
    const size_t streamEnd = 1920000;
    while (longBook.size() < streamEnd + 3000) longBook += "x," + std::string(333, 'y') + std::string("ああああ\r\n");
    while ((uint8_t(longBook[streamEnd]) & 0xC0) != 0x80) longBook.insert(30000, "z");
    std::string longHistory = AsUtf8(WithoutHeaderLines(history));
    longHistory.insert(longHistory.size() - 2, std::string("\r\n21,2026/12/01,,,,") + std::string(2000 * 3, '\0'));
    for (size_t at = longHistory.size() - 2 - 6000; at < longHistory.size() - 2; at += 3)
        longHistory.replace(at, 3, "あ");
    const std::string fieldsBook = AsUtf8(BookWithJapaneseHeaderFields());
    const std::vector<Case> cases = {
        {"book-utf8-long.csv", Reader::SpeedDial, longBook, notShiftJis},
        {"history-utf8-long-line.csv", Reader::History, longHistory, notShiftJis},
        {"book-utf8-fields.csv", Reader::SpeedDial, fieldsBook, notShiftJis},
        // The tool's own files.
        {"book.csv", Reader::SpeedDial, book, ""},
        {"ext.csv", Reader::Extensions, ext, ""},
        {"history.csv", Reader::History, history, ""},
        {"book.dat3", Reader::SpeedDial, File("book.dat3"), ""},
        {"ext.dat4", Reader::Extensions, File("ext.dat4"), ""},
        // Saved in UTF-8, with or without a byte order mark.
        {"book-utf8.csv", Reader::SpeedDial, AsUtf8(book), notShiftJis},
        {"book-bom.csv", Reader::SpeedDial, WithByteOrderMark(book), notShiftJis},
        {"ext-utf8.csv", Reader::Extensions, AsUtf8(ext), notShiftJis},
        {"ext-bom.csv", Reader::Extensions, WithByteOrderMark(ext), notShiftJis},
        {"history-utf8.csv", Reader::History, AsUtf8(history), notShiftJis},
        {"history-bom.csv", Reader::History, WithByteOrderMark(history), notShiftJis},
        {"book-utf8.dat3", Reader::SpeedDial, AsUtf8(File("book.dat3")), notShiftJis},
        // Another kind's file in any of these forms.
        {"book-as-ext.csv", Reader::Extensions, book, holdsBook},
        {"book-utf8-as-ext.csv", Reader::Extensions, AsUtf8(book), holdsBook},
        {"book-bom-as-ext.csv", Reader::Extensions, WithByteOrderMark(book), holdsBook},
        {"book-comma-as-ext.csv", Reader::Extensions, WithHeaderComma(book, 1), holdsBook},
        {"book-utf8-as-history.csv", Reader::History, AsUtf8(book), holdsBook},
        {"book-bom-as-history.csv", Reader::History, WithByteOrderMark(book), holdsBook},
        {"book-comma-as-history.csv", Reader::History, WithHeaderComma(book, 1), holdsBook},
        {"ext-as-book.csv", Reader::SpeedDial, WithHeaderComma(ext, 1), holdsExtensions},
        {"ext-bom-as-history.csv", Reader::History, WithByteOrderMark(ext), holdsExtensions},
        {"history-as-book.csv", Reader::SpeedDial, WithHeaderComma(history, 1), holdsHistory},
        {"history-bom-as-ext.csv", Reader::Extensions, WithByteOrderMark(history), holdsHistory},
        {"ext-as-book.dat3", Reader::SpeedDial, File("ext.dat4"), holdsExtensions},
        // A spreadsheet's or an editor's changes that keep every row.
        {"book-comma.csv", Reader::SpeedDial, WithHeaderComma(book, 1), ""},
        {"ext-comma.csv", Reader::Extensions, WithHeaderComma(ext, 1), ""},
        {"history-comma.csv", Reader::History, WithHeaderComma(history, 1), ""},
        {"book-lf.csv", Reader::SpeedDial, WithLoneLineFeeds(book), ""},
        {"ext-lf.csv", Reader::Extensions, WithLoneLineFeeds(ext), ""},
        {"history-lf.csv", Reader::History, WithLoneLineFeeds(history), ""},
        {"book-open-end.csv", Reader::SpeedDial, WithoutLastLineEnd(book), ""},
        {"ext-open-end.csv", Reader::Extensions, WithoutLastLineEnd(ext), ""},
        {"history-open-end.csv", Reader::History, WithoutLastLineEnd(history), ""},
        {"ext-seven.csv", Reader::Extensions, WithSevenColumns(ext), ""},
        // Cut short in its rows.
        {"book-cut.dat3", Reader::SpeedDial, CutInHalf(File("book.dat3")), readFailed},
        {"ext-cut.dat4", Reader::Extensions, CutInHalf(File("ext.dat4")), readFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestoreStores();
        ChangeStore(c.reader);
        const std::string changed = Stores();
        const std::vector<std::string> messages = Read(c.reader, c.name, c.content);
        if (c.message.empty()) {
            EXPECT_TRUE(messages.empty()) << (messages.empty() ? "" : messages[0]);
            EXPECT_TRUE(Stores() == written);
        } else {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0], c.message);
            EXPECT_TRUE(Stores() == changed);
        }
    }
}

TEST_F(BroughtFilesTest, EachKindAsASpreadsheetLeavesItIsReadByItsOwnButtonAlone) {
    struct Kind {
        const char* name;
        Reader reader;
        std::string file;
        std::string holds;  // the message of another button
        int rows;           // of the file
        int memoColumn;     // the column of a memo added after the kind's last
    };
    const Kind kinds[] = {
        {"book", Reader::SpeedDial, File("book.csv"), "\nこのファイルは電話帳のファイルです。\n"_sjis, 10000, 8},
        {"ext", Reader::Extensions, File("ext.csv"), "\nこのファイルは内線電話帳のファイルです。\n"_sjis, 202, 5},
        {"history", Reader::History, File("history.csv"), "\nこのファイルは内線着信履歴のファイルです。\n"_sjis, 20,
         17},
    };
    struct Form {
        const char* name;
        std::function<std::string(const std::string&)> make;
        bool headerLines;
        bool memo;
    };
    const std::vector<Form> forms = {
        {"headerless", WithoutHeaderLines, false, false},
        {"no-csv-header", WithoutCsvHeaderLine, false, false},
        {"no-zeros", WithoutLeadingZeros, true, false},
        {"headerless-no-zeros", [](const std::string& f) { return WithoutLeadingZeros(WithoutHeaderLines(f)); }, false,
         false},
        {"padded-7", [](const std::string& f) { return PaddedTo(f, 7); }, true, false},
        {"padded-16", [](const std::string& f) { return PaddedTo(f, 16); }, true, false},
        {"padded-20", [](const std::string& f) { return PaddedTo(f, 20); }, true, false},
        {"headerless-padded-16", [](const std::string& f) { return PaddedTo(WithoutHeaderLines(f), 16); }, false,
         false},
        {"headerless-padded-20", [](const std::string& f) { return PaddedTo(WithoutHeaderLines(f), 20); }, false,
         false},
        {"headerless-no-zeros-padded-16",
         [](const std::string& f) { return PaddedTo(WithoutLeadingZeros(WithoutHeaderLines(f)), 16); }, false, false},
        {"memo", WithMemoColumn, true, true},
        {"headerless-memo", [](const std::string& f) { return WithoutHeaderLines(WithMemoColumn(f)); }, false, true},
    };
    for (const Kind& kind : kinds) {
        for (const Form& form : forms) {
            const std::string content = form.make(kind.file);
            for (const Kind& button : kinds) {
                const std::string name = std::string(kind.name) + "-" + form.name + "-by-" + button.name + ".csv";
                SCOPED_TRACE(name);
                RestoreStores();
                ChangeStore(button.reader);
                const std::string changed = Stores();
                const std::vector<std::string> messages = Read(button.reader, name, content);
                if (&button != &kind) {
                    EXPECT_EQ(messages, std::vector<std::string>{kind.holds});
                    EXPECT_TRUE(Stores() == changed);
                    continue;
                }
                EXPECT_TRUE(Stores() == written);
                if (!form.memo) {
                    EXPECT_TRUE(messages.empty()) << (messages.empty() ? "" : messages[0]);
                    continue;
                }
                // The memo is not taken, and the message says so.
                const std::string message = "\n"_sjis + std::to_string(kind.rows) +
                                            " 行を読み込みました。\nうち "_sjis + std::to_string(kind.rows) +
                                            " 行は一部の列を読み込めませんでした（最初は "_sjis +
                                            (form.headerLines ? "3" : "1") + " 行目の "_sjis +
                                            std::to_string(kind.memoColumn) + " 列目）。\n"_sjis;
                EXPECT_EQ(messages, std::vector<std::string>{message});
            }
        }
    }
}

TEST_F(BroughtFilesTest, AnEditedFirstLineIsTheHeaderRecordAlone) {
    // "202612170000,KEEP,,,,," as a spreadsheet leaves the first line: the
    // CSV header line and the rows after it are read.
    for (auto [name, reader, file] : {std::tuple{"book-short.csv", Reader::SpeedDial, File("book.csv")},
                                      {"ext-short.csv", Reader::Extensions, File("ext.csv")}}) {
        SCOPED_TRACE(name);
        RestoreStores();
        ChangeStore(reader);
        EXPECT_TRUE(Read(reader, name, WithShortFirstLine(file)).empty());
        EXPECT_TRUE(Stores() == written);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(UserHeaderFields), 10), "KEEP,,,,, ");
    }
}

TEST_F(BroughtFilesTest, DeletedHistoryRowsLeaveTheOthersForTheNextExport) {
    for (int item : {1, 6, 20}) {
        SCOPED_TRACE(item);
        const std::string file = WithoutRowOfItem(File("history.csv"), item);
        EXPECT_TRUE(Read(Reader::History, "history-deleted.csv", file).empty());
        // Every row comes back in the next export, in the file's order.
        EXPECT_EQ(CallHistoryCsvFileText().substr(USER_HEADER_RECORD_SIZE), file.substr(USER_HEADER_RECORD_SIZE));
    }
}

TEST_F(BroughtFilesTest, RowsNotStoredAsWrittenAreCountedWithTheFirstLine) {
    const std::string header = File("book.csv").substr(0, USER_HEADER_RECORD_SIZE + 50);
    struct Case {
        const char* name;
        Reader reader;
        std::string content;
        std::string message;
    } cases[] = {
        // Line 4: a number with a character no number has; line 5: a row
        // without its last columns, which are empty; line 6: a 25-character
        // number; lines 3, 5 and 7 are read.
        {"book-bad.csv", Reader::SpeedDial,
         header +
             "0000,0311,a,,1,01,0\r\n0001,03x1,b,,1,01,0\r\n0002,0322\r\n0003,1234567890123456789012345,c,,1,01,0\r\n"
             "0004,0344,d,,1,01,0\r\n",
         "\n3 行を読み込みました。\n2 行は読み込めませんでした（最初は 4 行目）。\n"_sjis},
        // Line 4: a position without a slot; line 5: a letter dropped from
        // the extension number, which is read in part.
        {"ext-bad.csv", Reader::Extensions,
         File("ext.csv").substr(0, USER_HEADER_RECORD_SIZE + 37) + "101,201,a,\r\n999,1,b,\r\n102,2a2,c,\r\n",
         "\n2 行を読み込みました。\n1 行は読み込めませんでした（最初は 4 行目）。\n"
         "うち 1 行は一部の列を読み込めませんでした（最初は 5 行目の 2 列目）。\n"_sjis},
        {"history-bad.csv", Reader::History,
         File("history.csv").substr(0, USER_HEADER_RECORD_SIZE + 213) + "1,2026/12/01,,,,A,2,,0,,,,,,,\r\n0,x\r\n"
                                                                        "3,2026/12/01,,,,C\r\n",
         "\n2 行を読み込みました。\n1 行は読み込めませんでした（最初は 4 行目）。\n"_sjis},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Read(c.reader, c.name, c.content), std::vector<std::string>{c.message});
    }
}

TEST_F(BroughtFilesTest, AnEntryKeepsAllItHadForARowNotReadAndTheMessageSaysWhatWasStored) {
    const auto entry = [](uint16_t n) {
        SpeedDialRecord r;
        LoadSpeedDialEntry(n, r);
        return std::string(r.Number()) + "|" + r.Name() + "|" + r.Reading() + "|" + r.Usage() + "|" + r.Group();
    };
    const auto extension = [](uint16_t position) {
        ExtensionDirectoryEntry e;
        LoadExtensionDirectoryEntry(0, position, e);
        return std::string(e.Number()) + "|" + e.Name() + "|" + e.Reading();
    };
    const std::string bookHead = Joined({Lines(File("book.csv"))[0], Lines(File("book.csv"))[1]});
    const std::string extHead = Joined({Lines(File("ext.csv"))[0], Lines(File("ext.csv"))[1]});
    const std::string kept2 = entry(2), kept3 = entry(3), kept5 = entry(5), kept101 = extension(101),
                      kept102 = extension(102);
    // Line 3: the last columns missing (empty, as a spreadsheet leaves them);
    // line 4: a number with a character no number has; line 5: a reading cut
    // to nothing; line 6: a full-width reading, which the entry does not
    // take; line 7: a last line without its line end whose key ends there.
    EXPECT_EQ(Read(Reader::SpeedDial, "told.csv",
                   bookHead + "0001,0311110001,NEW1\r\n0002,03x2,NEW2,ﾖﾐ,1,01,0\r\n"_sjis + "0003,,,\xE0x,,,\r\n" +
                       "0004,0311110004,NEW4,ヨミ,1,01,0\r\n0"_sjis),
              std::vector<std::string>{"\n3 行を読み込みました。\n2 行は読み込めませんでした（最初は 4 行目）。\n"
                                       "うち 1 行は一部の列を読み込めませんでした（最初は 6 行目の 4 列目）。\n"_sjis});
    EXPECT_EQ(boxes.Calls()[0].caption, "警告"_sjis);
    EXPECT_EQ(entry(1), "0311110001|NEW1||1|01");
    EXPECT_EQ(entry(2), kept2);
    EXPECT_EQ(entry(3), kept3);
    EXPECT_EQ(entry(4), "0311110004|NEW4|ﾅﾏｴ|1|01"_sjis);
    EXPECT_EQ(entry(5), kept5);
    EXPECT_EQ(entry(0), "|||0|01");

    // Only the extension number of a position not read stays: more number
    // characters than the directory holds.
    EXPECT_EQ(
        Read(Reader::Extensions, "told-ext.csv",
             extHead + "101,12345,NEW,ﾖﾐ\r\n102,0312345678,NEW,\r\n103,203,NEW3\r\n"_sjis),
        std::vector<std::string>{"\n1 行を読み込みました。\n2 行は読み込めませんでした（最初は 3 行目）。\n"_sjis});
    EXPECT_EQ(extension(101), kept101);
    EXPECT_EQ(extension(102), kept102);
    EXPECT_EQ(extension(103), "203|NEW3|");

    // A file that stored no row says so under the caption of an error.
    EXPECT_EQ(Read(Reader::SpeedDial, "none.csv", bookHead + "0002,03x2,NEW2,,1,01,0\r\n"),
              std::vector<std::string>{"\n1 行は読み込めませんでした（最初は 3 行目）。\n"_sjis});
    EXPECT_EQ(boxes.Calls()[0].caption, ERROR_CAPTION);
}

TEST_F(BroughtFilesTest, TheToolsOwnHistoryReadsBackWhateverItsReasonCodesHold) {
    // A reason code holds the two characters after the fifteenth comma, a
    // comma among them (the readers take none that begins with one).
    for (const char* reason : {"9,", "99", "9"}) {
        SCOPED_TRACE(reason);
        CallHistoryRecord call;
        LoadCallHistoryRecord(0, call);
        call.SetText(CallHistoryField::ReasonCode, reason);
        StoreCallHistoryRecord(0, call);
        const std::string exported = CallHistoryCsvFileText();
        const std::string stored = Stores();
        EXPECT_TRUE(Read(Reader::History, "reason.csv", exported).empty());
        EXPECT_TRUE(Stores() == stored);
    }
}

TEST_F(BroughtFilesTest, TheLineOfARowNotStoredIsTheDocumentsOwn) {
    // Rows of a ".dat3" document stand on lines of their own, ended by a CR
    // alone, those of a ".dat4" by LF.
    const auto lineOf = [](const std::string& text, size_t offset) {
        int line = 1;
        for (size_t i = 0; i < offset; ++i)
            if (text[i] == '\n' || (text[i] == '\r' && text[i + 1] != '\n')) ++line;
        return line;
    };
    for (auto [name, reader, file, row, bad, read, inPart] :
         {std::tuple{"bad.dat3", Reader::SpeedDial, File("book.dat3"), std::string("0005,0311100005,"),
                     std::string("0005,03x1100005,"), 9999, false},
          {"bad.dat4", Reader::Extensions, File("ext.dat4"), std::string("105,205,"), std::string("105,2a5,"), 202,
           true}}) {
        SCOPED_TRACE(name);
        const size_t at = file.find(row);
        ASSERT_NE(at, std::string::npos);
        file.replace(at, bad.size(), bad);
        const std::string line = std::to_string(lineOf(file, at));
        const std::string message =
            "\n"_sjis + std::to_string(read) + " 行を読み込みました。\n"_sjis +
            (inPart ? "うち 1 行は一部の列を読み込めませんでした（最初は "_sjis + line + " 行目の 2 列目）。\n"_sjis
                    : "1 行は読み込めませんでした（最初は "_sjis + line + " 行目）。\n"_sjis);
        EXPECT_EQ(Read(reader, name, file), std::vector<std::string>{message});
    }
}

}  // namespace
