// Files as users bring them, read through the phone-book file dialog and the
// call-history import: the tool's own files, and the same files as a
// spreadsheet or an editor saves them (in UTF-8, with a byte order mark, a
// trailing comma on the header line, lone LFs, no last line end, an edited
// first line, padded columns, deleted rows, cut short), and the files that
// other programs made of them, kept in tests/app/brought_files/ (its make.sh
// tells how: two spreadsheets' saves with other separators, character sets,
// quotes and number columns, columns deleted, inserted or swapped, pandas'
// index column, columns aligned with blanks, CR CR LF line ends, quotes
// typed by hand, sorted rows). Each leaves either the store its file was
// written from, the store as it was with the message that says why, or the
// rows it could read with the message that tells the others.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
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
#include "phonebook/texts.h"
#include "platform/ascii.h"
#include "platform/local_clock.h"
#include "platform/message_box.h"
#include "platform/sjis.h"
#include "platform/wait_cursor.h"
#include "testing/fake_disk_space.h"
#include "testing/fake_file_dialog.h"
#include "testing/fake_message_box.h"
#include "testing/fake_wait_cursor.h"
#include "tests/support/file_buttons.h"
#include "tests/support/image_fixture.h"
#include "tests/support/sjis_literal.h"
#include "tests/support/temp_folder.h"

namespace {

// The reader of a file: the button that reads it.
using Reader = FileButton;

// A file kept in tests/app/brought_files/.
std::string KeptFile(const std::string& name) {
    const std::vector<uint8_t> bytes = TempFolder::ReadBytes(std::string(BROUGHT_FILES_DIR) + "/" + name);
    EXPECT_FALSE(bytes.empty()) << name;
    return std::string(bytes.begin(), bytes.end());
}

// The messages of a read.
const std::string HOLDS_BOOK = "\nこのファイルは電話帳のファイルです。\n"_sjis;
const std::string HOLDS_EXTENSIONS = "\nこのファイルは内線電話帳のファイルです。\n"_sjis;
const std::string HOLDS_HISTORY = "\nこのファイルは内線着信履歴のファイルです。\n"_sjis;

const char* KindName(Reader reader) {
    return reader == Reader::SpeedDial ? "電話帳" : reader == Reader::Extensions ? "内線電話帳" : "内線着信履歴";
}
const std::string& Holds(Reader reader) {
    return reader == Reader::SpeedDial ? HOLDS_BOOK : reader == Reader::Extensions ? HOLDS_EXTENSIONS : HOLDS_HISTORY;
}
// Rows read of a speed-dial file whose keys have no leading zeros, `count`
// of them with a telephone number that begins with a digit other than 0,
// the first at `line`.
std::string ZerosLost(int count, int line) {
    return "読み込んだ行のうち "_sjis + std::to_string(count) +
           " 行は、電話番号が 0 以外の数字で始まっています（最初は "_sjis + std::to_string(line) +
           " 行目）。\n表計算ソフトが番号の列を数値として保存し、先頭の 0 "
           "を落とした可能性があります。元のファイルを表計算"
           "ソフトで開くときに列を「文字列」に指定し、保存し直してから読み込んでください。\n"_sjis;
}

// The header line of a kind, as the tool writes it.
std::string HeaderLine(Reader reader) {
    if (reader == Reader::SpeedDial) return "短縮番号,電話番号,名前,ヨミガナ,用途,短縮G,外線G"_sjis;
    if (reader == Reader::Extensions) return "収容位置,内線番号,内線名称,ヨミガナ"_sjis;
    return std::string(CALL_HISTORY_EXPORT_CSV_HEADER, std::strlen(CALL_HISTORY_EXPORT_CSV_HEADER) - 2);
}
const char* ButtonName(Reader reader) {
    return reader == Reader::SpeedDial    ? "電話帳ファイル"
           : reader == Reader::Extensions ? "内線電話帳ファイル"
                                          : "内線着信履歴ファイルデータ読込";
}

// Rows without a header line that cannot be rows of the button's kind, and
// look like those of another kind (or of none), with what to do: the other
// kind's button, or the button's header line put in as the first line.
std::string ShapedAs(Reader button, std::optional<Reader> like) {
    std::string text = std::string("\nこのファイルには種類を示す見出しの行がなく、その行は") + KindName(button) +
                       "の行の形ではありません";
    if (like) text += std::string("（") + KindName(*like) + "の行の形をしています）";
    text += "。\n";
    if (like)
        text +=
            std::string(KindName(*like)) + "のファイルなら「" + ButtonName(*like) + "」ボタンで読み込んでください。\n";
    return Utf8ToCp932(text + KindName(button) + "のファイルなら、1 行目に見出しの行「") + HeaderLine(button) +
           "」を入れて保存し直してから読み込んでください。\n"_sjis;
}

// A call-history file whose dates, times or groups a spreadsheet rewrote:
// `count` rows, the first at `line` and `column`.
std::string Rewritten(int count, int line, int column) {
    return "読み込んだ行のうち "_sjis + std::to_string(count) +
           " 行は、日付、時刻または番号が本ツールの書き出す形（2026/11/08、09:13:17、01）ではありません（最初は "_sjis +
           std::to_string(line) + " 行目の "_sjis + std::to_string(column) +
           " 列目）。\n表計算ソフトが日付、時刻や番号の列を書き換えて保存した可能性があります。元のファイルを表計算"
           "ソフトで開くときに列を「文字列」に指定し、保存し直してから読み込んでください。\n"_sjis;
}

// A header line with a kind's columns out of the tool's order, and the
// column that is not where the tool writes it.
std::string ColumnsMoved(Reader reader, const char* place) {
    return "\nこのファイルの見出しの行は"_sjis + Utf8ToCp932(KindName(reader)) + "の列の並びと違います（"_sjis +
           Utf8ToCp932(place) + "）。\n列を本ツールが書き出す並び「"_sjis + HeaderLine(reader) +
           "」に戻して保存し直してから読み込んでください。\n"_sjis;
}

// The phone book and the call history together.
std::string Stores() {
    return std::string(reinterpret_cast<const char*>(g_phoneBook), sizeof g_phoneBook) +
           std::string(reinterpret_cast<const char*>(g_callHistory), sizeof g_callHistory);
}

// A speed-dial entry and an extension-directory entry as their texts.
std::string Entry(uint16_t n) {
    SpeedDialRecord r;
    LoadSpeedDialEntry(n, r);
    return std::string(r.Number()) + "|" + r.Name() + "|" + r.Reading() + "|" + r.Usage() + "|" + r.Group();
}
std::string Extension(uint16_t position) {
    ExtensionDirectoryEntry e;
    LoadExtensionDirectoryEntry(0, position, e);
    return std::string(e.Number()) + "|" + e.Name() + "|" + e.Reading();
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

class BroughtFilesTest : public ImageTest, protected FileButtons {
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
        {
            // The last entry too, whose row a list sorted by name puts among
            // the others.
            SpeedDialRecord r;
            r.Clear();
            std::strcpy(r.Number(), "0311109999");
            std::strcpy(r.Name(), "名前5000"_sjis.c_str());
            std::strcpy(r.Reading(), "ﾅﾏｴ"_sjis.c_str());
            std::strcpy(r.Usage(), "2");
            std::strcpy(r.Group(), "03");
            r.LineGroup() = 1;
            ASSERT_EQ(StoreSpeedDialEntry(9999, r), 1);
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
            // The times and the groups as the main unit gives them: every
            // call answered but every fifth, in group 3 or 12 or none.
            char time[16];
            std::snprintf(time, sizeof time, "09:%02u:17", unsigned(item));
            call.SetText(CallHistoryField::CallTime, time);
            std::snprintf(time, sizeof time, "09:%02u:25", unsigned(item));
            call.SetText(CallHistoryField::RingEndTime, time);
            if (item % 5 != 0) {
                call.SetAnswered(true);
                call.SetText(CallHistoryField::Answerer, "201");
                call.SetAnswererKind(2);
                std::snprintf(time, sizeof time, "09:%02u:50", unsigned(item) + 4);
                call.SetText(CallHistoryField::EndTime, time);
                std::snprintf(time, sizeof time, "00:04:%02u", unsigned(item) + 25);
                call.SetText(CallHistoryField::TalkTime, time);
            }
            call.SetTelephoneGroup(item % 3 == 0 ? 0 : item % 3 == 1 ? 3 : 12);
            // Reason codes of one and of two characters, and none.
            call.SetText(CallHistoryField::ReasonCode, item % 2 == 1 ? "9" : item % 4 == 0 ? "12" : "");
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
    void ChangeStore(Reader reader) { StoreWhatNoFileGives(reader); }

    // Reads the file through the reader's button; the messages it showed.
    std::vector<std::string> Read(Reader reader, const std::string& name, const std::string& content) {
        TempFolder::WriteBytes(folder.File(name), content);
        return ReadThrough(reader, folder.File(name));
    }

    TempFolder folder;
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
    // UTF-8 files without their header lines whose last line ends inside a
    // character: the file's end cuts it, as a read limit would.
    const auto cutAtItsEnd = [](std::string file) {
        file += Cp932ToUtf8("9998,0311,名前"_sjis);
        file.pop_back();
        return file;
    };
    const std::string bookCutAtItsEnd = cutAtItsEnd(AsUtf8(WithoutHeaderLines(book)));
    const std::string historyCutAtItsEnd = cutAtItsEnd(AsUtf8(WithoutHeaderLines(history)));
    const std::vector<Case> cases = {
        {"book-utf8-long.csv", Reader::SpeedDial, longBook, notShiftJis},
        {"history-utf8-long-line.csv", Reader::History, longHistory, notShiftJis},
        {"book-utf8-fields.csv", Reader::SpeedDial, fieldsBook, notShiftJis},
        {"book-utf8-cut-at-end.csv", Reader::SpeedDial, bookCutAtItsEnd, notShiftJis},
        {"history-utf8-cut-at-end.csv", Reader::History, historyCutAtItsEnd, notShiftJis},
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

// A file of one kind read through another kind's button: refused by its
// header line; without one, by the shape of its rows, which says what they
// look like and what to do; the extension book's rows, which are rows of a
// phone book too (a key of three digits, a number of four), go into no
// phone book.
TEST_F(BroughtFilesTest,
       EachKindAsASpreadsheetLeavesItIsReadByItsOwnButtonAndRefusedByTheOthersUnlessItsRowsAreTheirs) {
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
                // The extension book's rows without its header lines are
                // phone-book rows too, but hold nothing that only a phone
                // book's row holds: the phone book's button refuses them,
                // padded or not.
                if (&button != &kind) {
                    EXPECT_EQ(messages, std::vector<std::string>{
                                            form.headerLines ? kind.holds : ShapedAs(button.reader, kind.reader)});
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
        // number; lines 3, 5, 7, 8 and 9 are read.
        {"book-bad.csv", Reader::SpeedDial,
         header +
             "0000,0311,a,,1,01,0\r\n0001,03x1,b,,1,01,0\r\n0002,0322\r\n0003,1234567890123456789012345,c,,1,01,0\r\n"
             "0004,0344,d,,1,01,0\r\n0005,0355,e,,1,01,0\r\n0006,0366,f,,1,01,0\r\n",
         "\n5 行を読み込みました。\n2 行は読み込めませんでした（最初は 4 行目）。\n"_sjis},
        // Line 4: a position without a slot; line 5: a letter dropped from
        // the extension number, which is read in part.
        {"ext-bad.csv", Reader::Extensions,
         File("ext.csv").substr(0, USER_HEADER_RECORD_SIZE + 37) + "101,201,a,\r\n999,1,b,\r\n102,2a2,c,\r\n",
         "\n2 行を読み込みました。\nうち 1 行は一部の列を読み込めませんでした（最初は 5 行目の 2 列目）。\n"
         "1 行は読み込めませんでした（最初は 4 行目）。\n"_sjis},
        // Line 4: a row of more than 5,000 bytes, dropped whole; line 6: a
        // memo in the row's ninth column; line 7: a key alone; an unended
        // last line with a CR that is no row.
        {"book-long.csv", Reader::SpeedDial,
         header + "0000,0311,a,,1,01,0\r\n0001,0311," + std::string(6000, 'x') +
             "\r\n0002,0322,b,,1,01,0\r\n0003,0333,c,,1,01,0,,memo\r\n0004\r\nnote\rend",
         "\n3 行を読み込みました。\nうち 1 行は一部の列を読み込めませんでした（最初は 6 行目の 9 列目）。\n"
         "2 行は読み込めませんでした（最初は 4 行目）。\n"_sjis},
        // Text after an empty reason code and after one of two characters.
        {"history-after-reason.csv", Reader::History,
         File("history.csv").substr(0, USER_HEADER_RECORD_SIZE + 213) + "1,2026/12/01,,,,A,2,,0,,,,,,03,,x\r\n" +
             "2,2026/12/01,,,,B,2,,0,,,,,,03,01,x\r\n",
         "\n2 行を読み込みました。\nうち 2 行は一部の列を読み込めませんでした（最初は 3 行目の 17 列目）。\n"_sjis},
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
    const std::string bookHead = Joined({Lines(File("book.csv"))[0], Lines(File("book.csv"))[1]});
    const std::string extHead = Joined({Lines(File("ext.csv"))[0], Lines(File("ext.csv"))[1]});
    const std::string kept2 = Entry(2), kept3 = Entry(3), kept5 = Entry(5), kept101 = Extension(101),
                      kept102 = Extension(102);
    // Line 3: the last columns missing (empty, as a spreadsheet leaves them);
    // line 4: a number with a character no number has; line 5: a reading cut
    // to nothing; line 6: a full-width reading, which the entry does not
    // take; lines 7-11 rows as the tool writes them (so that most of the
    // rows are the kind's, and the file is read); line 12: a last line
    // without its line end, a clearing row.
    EXPECT_EQ(Read(Reader::SpeedDial, "told.csv",
                   bookHead + "0001,0311110001,NEW1\r\n0002,03x2,NEW2,ﾖﾐ,1,01,0\r\n"_sjis + "0003,,,\xE0x,,,\r\n" +
                       "0004,0311110004,NEW4,ヨミ,1,01,0\r\n"_sjis +
                       "0010,0310,A,,1,01,0\r\n0011,0311,B,,1,01,0\r\n0012,0312,C,,1,01,0\r\n0013,0313,D,,1,01,"
                       "0\r\n0014,0314,E,,1,01,0\r\n0,,,,,,"),
              std::vector<std::string>{
                  "\n8 行を読み込みました。\nうち 1 行は一部の列を読み込めませんでした（最初は 6 行目の 4 列目）。\n"
                  "2 行は読み込めませんでした（最初は 4 行目）。\n"_sjis});
    EXPECT_EQ(boxes.Calls()[0].caption, "警告"_sjis);
    EXPECT_EQ(Entry(1), "0311110001|NEW1||1|01");
    EXPECT_EQ(Entry(2), kept2);
    EXPECT_EQ(Entry(3), kept3);
    EXPECT_EQ(Entry(4), "0311110004|NEW4|ﾅﾏｴ|1|01"_sjis);
    EXPECT_EQ(Entry(5), kept5);
    EXPECT_EQ(Entry(0), "|||0|01");

    // Only the extension number of a position not read stays: more number
    // characters than the directory holds.
    EXPECT_EQ(
        Read(
            Reader::Extensions, "told-ext.csv",
            extHead +
                "101,12345,NEW,ﾖﾐ\r\n102,0312345678,NEW,\r\n103,203,NEW3\r\n104,204,NEW4,ﾖﾐ\r\n105,205,NEW5,ﾖﾐ\r\n"_sjis),
        std::vector<std::string>{"\n3 行を読み込みました。\n2 行は読み込めませんでした（最初は 3 行目）。\n"_sjis});
    EXPECT_EQ(Extension(101), kept101);
    EXPECT_EQ(Extension(102), kept102);
    EXPECT_EQ(Extension(103), "203|NEW3|");

    // A file that stored no row says so under the caption of an error; one
    // whose rows below the header line are none of the kind's is refused.
    EXPECT_EQ(Read(Reader::SpeedDial, "none.csv", bookHead + "0003,,,\x01x,0,01,0\r\n"),
              std::vector<std::string>{"\n1 行は読み込めませんでした（最初は 3 行目）。\n"_sjis});
    EXPECT_EQ(boxes.Calls()[0].caption, ERROR_CAPTION);
    EXPECT_EQ(Read(Reader::SpeedDial, "none-of-the-kind.csv", bookHead + "0002,03x2,NEW2,,1,01,0\r\n"),
              std::vector<std::string>{"\nこのファイルの見出しの行は電話帳のものですが、その下の行は電話帳の行の形では"
                                       "ありません。\n列を本ツールが書き出す並び「"_sjis +
                                       HeaderLine(Reader::SpeedDial) +
                                       "」に戻して保存し直してから読み込んでください。\n"_sjis});
    EXPECT_EQ(boxes.Calls()[0].caption, ERROR_CAPTION);
}

TEST_F(BroughtFilesTest, TheToolsOwnHistoryReadsBackWhateverItsReasonCodesHold) {
    // A reason code that an earlier version stored with a comma, or one of
    // quotes, is written quoted and reads back as it was.
    for (const char* reason : {"9,", ",", "\"9", "\"\"", "99", "9"}) {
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

TEST_F(BroughtFilesTest, TheKeptOwnFilesAreTheToolsFilesOfTheseStores) {
    EXPECT_TRUE(KeptFile("own/ext.csv") == File("ext.csv"));
    EXPECT_TRUE(KeptFile("own/history.csv") == File("history.csv"));
    // The speed-dial list's rows 0000-0149 and 9999 below its two header
    // lines: the entries in use.
    const std::vector<std::string> lines = Lines(File("book.csv"));
    std::string book = lines[0] + lines[1];
    for (int n = 0; n <= 149; ++n) book += lines[size_t(2 + n)];
    book += lines[2 + 9999];
    EXPECT_TRUE(KeptFile("own/book.csv") == book);
}

// The store that a read leaves, against the one that the read of the kind's
// own file through its button leaves.
enum class Leaves { AsItWas, AsTheOwnFile, Checked };

TEST_F(BroughtFilesTest, FilesAsOtherProgramsSaveThemAreReadWholeOrRefusedWithATrueWord) {
    const auto separated = [](const char* separator) {
        return "\n"_sjis + "このファイルの列はコンマではなく"_sjis + separator +
               "で区切られています。\n表計算ソフトでは「CSV (コンマ区切り)」を選び、コンマ区切りで保存し直してから"
               "読み込んでください。\n"_sjis;
    };
    const std::string tab = separated("タブ"_sjis.c_str()), semicolon = separated("セミコロン（;）"_sjis.c_str());
    const std::string utf16 =
        "\nこのファイルの文字コードは Shift_JIS ではありません（UTF-16 で保存されています）。\n表計算ソフトでは「CSV "
        "(コンマ区切り)」、エディタでは文字コード「Shift_JIS」を選んで保存し直してから読み込んでください。\n"_sjis;
    // The speed-dial list saved with its number columns as numbers: every
    // telephone number without its leading zero.
    const std::string zeros = "\n151 行を読み込みました。\n"_sjis + ZerosLost(151, 3);
    // The call history saved by a spreadsheet that read its dates or times
    // as such, from `column` on in every row: each row's value cut to its
    // field, and told.
    const auto historyRewritten = [](int column) {
        return "\n20 行を読み込みました。\nうち 20 行は一部の列を読み込めませんでした（最初は 3 行目の "_sjis +
               std::to_string(column) + " 列目）。\n"_sjis + Rewritten(20, 3, column);
    };
    const Reader kinds[] = {Reader::SpeedDial, Reader::Extensions, Reader::History};
    const char* const kindFiles[] = {"book", "ext", "history"};
    struct Expect {
        Reader button;
        std::string message;  // "": none
        Leaves leaves;
    };
    struct Case {
        std::string name;
        std::string content;
        std::vector<Expect> expects;
    };
    std::vector<Case> cases;
    // A file of a kind read through every button: by its own, as `own`
    // says; by the others, refused for the kind its header line names.
    const auto eachButton = [&](Reader kind, const std::string& name, std::string ownMessage, Leaves own) {
        Case c{name, KeptFile(name), {}};
        for (Reader button : kinds)
            c.expects.push_back(button == kind ? Expect{button, ownMessage, own}
                                               : Expect{button, Holds(kind), Leaves::AsItWas});
        cases.push_back(c);
    };
    // The causes of rows not read for their quoted cells.
    const auto commaInCell = [](int rows, int line) {
        return "うち "_sjis + std::to_string(rows) +
               " 行は、名前などの列にコンマ（,）があるため読み込めませんでした（最初は "_sjis + std::to_string(line) +
               " 行目）。\n本ツールの名前や読みにはコンマを使えません。コンマを消すか「、」などに替えて保存し直してから読み込んでください。\n"_sjis;
    };
    const auto openQuote = [](int rows, int line) {
        return "うち "_sjis + std::to_string(rows) +
               " 行は、引用符（\"）で始まる列が行の終わりまでに閉じていないため読み込めませんでした（最初は "_sjis +
               std::to_string(line) +
               " 行目）。\n列の中の引用符を消すか、列の終わりに閉じる引用符を入れて保存し直してから読み込んでください。\n"_sjis;
    };
    const auto refusedByAll = [&](const std::string& name, const std::string& message) {
        Case c{name, KeptFile(name), {}};
        for (Reader button : kinds) c.expects.push_back({button, message, Leaves::AsItWas});
        cases.push_back(c);
    };
    for (size_t k = 0; k < 3; ++k) {
        const std::string kind = kindFiles[k];
        refusedByAll(kind + "-tab.csv", tab);
        refusedByAll(kind + "-semicolon.csv", semicolon);
        refusedByAll(kind + "-utf16.csv", utf16);
        // Quoted cells are their contents; the spreadsheet's number columns
        // dropped the zeros of the speed-dial list's numbers, and of no
        // other file's.
        // The call history's times became the 12-hour clock's, cut to
        // their fields, and its groups lost their zeros.
        for (const char* form : {"-numbers.csv", "-quoted.csv"}) {
            if (kinds[k] == Reader::SpeedDial)
                eachButton(kinds[k], kind + form, zeros, Leaves::Checked);
            else if (kinds[k] == Reader::History)
                eachButton(kinds[k], kind + form, historyRewritten(3), Leaves::Checked);
            else
                eachButton(kinds[k], kind + form, "", Leaves::AsTheOwnFile);
        }
        eachButton(kinds[k], kind + "-all-quoted.csv", "", Leaves::AsTheOwnFile);
        eachButton(kinds[k], kind + "-xlsx.csv", "", Leaves::AsTheOwnFile);
    }
    // Sorted by name (row 9999 in their middle) and in the reverse order.
    for (const char* name : {"book-sorted.csv", "book-reversed.csv"})
        eachButton(Reader::SpeedDial, name, "", Leaves::AsTheOwnFile);
    for (const char* name : {"ext-sorted.csv", "ext-reversed.csv"})
        eachButton(Reader::Extensions, name, "", Leaves::AsTheOwnFile);
    // The call history padded with a column after one row's memo: the reason
    // codes are read without the padding's comma, and the memo is told.
    eachButton(
        Reader::History, "history-memo.csv",
        "\n20 行を読み込みました。\nうち 1 行は一部の列を読み込めませんでした（最初は 5 行目の 17 列目）。\n"_sjis,
        Leaves::AsTheOwnFile);
    // Names with a comma and a line break in their quoted cells: the cause
    // of each told, and what to do.
    eachButton(Reader::SpeedDial, "book-cells.csv",
               "\n149 行を読み込みました。\n2 行は読み込めませんでした（最初は 6 行目）。\n"_sjis + commaInCell(1, 6) +
                   openQuote(1, 7),
               Leaves::Checked);
    // Without header lines: the extension book with a memo and a date added
    // is no phone book; nor is a list of branches' four-digit numbers under
    // keys of three digits, which holds nothing that only a phone book's row
    // holds.
    cases.push_back(
        {"ext-memo-date.csv",
         KeptFile("ext-memo-date.csv"),
         {{Reader::SpeedDial, ShapedAs(Reader::SpeedDial, Reader::Extensions), Leaves::AsItWas},
          {Reader::Extensions,
           "\n202 行を読み込みました。\nうち 186 行は一部の列を読み込めませんでした（最初は 1 行目の 5 列目）。\n"_sjis,
           Leaves::AsTheOwnFile},
          {Reader::History, ShapedAs(Reader::History, Reader::Extensions), Leaves::AsItWas}}});
    cases.push_back(
        {"branches.csv",
         KeptFile("branches.csv"),
         {{Reader::SpeedDial, ShapedAs(Reader::SpeedDial, Reader::Extensions), Leaves::AsItWas},
          {Reader::Extensions, "\n59 行を読み込みました。\n1 行は読み込めませんでした（最初は 1 行目）。\n"_sjis,
           Leaves::Checked},
          {Reader::History, ShapedAs(Reader::History, Reader::Extensions), Leaves::AsItWas}}});
    // The tool's own documents through the call-history import.
    cases.push_back({"book.dat3", File("book.dat3"), {{Reader::History, HOLDS_BOOK, Leaves::AsItWas}}});
    cases.push_back({"ext.dat4", File("ext.dat4"), {{Reader::History, HOLDS_EXTENSIONS, Leaves::AsItWas}}});
    // Columns deleted, put before the keys (pandas' index column) or
    // swapped: refused by every button, with the first column out of place.
    refusedByAll("book-no-reading.csv", ColumnsMoved(Reader::SpeedDial, "「ヨミガナ」の列がありません"));
    refusedByAll("book-index.csv", ColumnsMoved(Reader::SpeedDial, "1 列目が「短縮番号」の列ではありません"));
    refusedByAll("ext-swapped.csv", ColumnsMoved(Reader::Extensions, "2 列目が「内線番号」の列ではありません"));
    refusedByAll("history-no-name.csv", ColumnsMoved(Reader::History, "「発信者名称」の列がありません"));
    // A column inserted before the keys by the spreadsheet that read the
    // columns as its standard ones: the header record's line shifts with
    // the rows, and the header line below it tells. The header record's row
    // cleared: the header line below it names the kind.
    refusedByAll("book-inserted-numbers.csv",
                 ColumnsMoved(Reader::SpeedDial, "1 列目が「短縮番号」の列ではありません"));
    refusedByAll("ext-inserted-numbers.csv",
                 ColumnsMoved(Reader::Extensions, "1 列目が「収容位置」の列ではありません"));
    refusedByAll("history-inserted-numbers.csv", ColumnsMoved(Reader::History, "1 列目が「項番」の列ではありません"));
    for (size_t k = 0; k < std::size(kinds); ++k)
        eachButton(kinds[k], std::string(kindFiles[k]) + "-cleared.csv", "", Leaves::AsTheOwnFile);
    // Other separators: a vertical bar and a blank by Gnumeric, blanks that
    // align the columns by `column`.
    refusedByAll("history-bar.csv", separated("縦線（|）"_sjis.c_str()));
    refusedByAll("book-blank.csv", separated("空白"_sjis.c_str()));
    refusedByAll("history-column.csv", separated("空白"_sjis.c_str()));
    // Gnumeric's standard columns: the keys and numbers without their
    // zeros; the dates and times in its own forms, the dates cut to their
    // field.
    eachButton(Reader::SpeedDial, "book-gnumeric.csv", zeros, Leaves::Checked);
    eachButton(Reader::History, "history-gnumeric.csv", historyRewritten(2), Leaves::Checked);
    // The key column kept as text, the others read as numbers: the groups
    // of one digit tell.
    eachButton(Reader::SpeedDial, "book-key-text.csv", zeros, Leaves::Checked);
    // Cells that the spreadsheet quoted for a quote typed at a name's start
    // and for a comma in it: read as typed.
    eachButton(Reader::History, "history-quote-cells.csv", "", Leaves::Checked);
    // A quote typed by hand at a cell's start, closed nowhere: its row alone
    // is not read.
    eachButton(Reader::SpeedDial, "book-stray-quote.csv",
               "\n150 行を読み込みました。\n1 行は読み込めませんでした（最初は 7 行目）。\n"_sjis + openQuote(1, 7),
               Leaves::Checked);
    eachButton(Reader::History, "history-stray-quote.csv",
               "\n19 行を読み込みました。\n1 行は読み込めませんでした（最初は 5 行目）。\n"_sjis + openQuote(1, 5),
               Leaves::Checked);
    // The other Japanese encodings, and UTF-8 of a Latin-1 reading: refused
    // by every button, the encoding named.
    const std::string saveInShiftJis =
        "エディタでは文字コード「Shift_JIS」を選んで保存し直してから読み込んでください（nkf なら -s、iconv なら -t "
        "CP932 で変換できます）。\n"_sjis;
    refusedByAll(
        "book-euc-jp.csv",
        "\nこのファイルの文字コードは Shift_JIS ではありません（EUC-JP で保存されています）。\n"_sjis + saveInShiftJis);
    refusedByAll(
        "ext-iso-2022-jp.csv",
        "\nこのファイルの文字コードは Shift_JIS ではありません（ISO-2022-JP（JIS）で保存されています）。\n"_sjis +
            saveInShiftJis);
    refusedByAll(
        "history-latin1-utf8.csv",
        "\nこのファイルの文字コードは Shift_JIS ではありません（Shift_JIS の文字を Latin-1（ISO-8859-1）の文字として"
        "読み、UTF-8 で保存したものです）。\n元の Shift_JIS のファイルを読み込むか、エディタで UTF-8 として開いて文字"
        "コード「Latin-1」（ISO-8859-1）で保存し直してから読み込んでください。\n"_sjis);
    // A column added after each line's CR by sed and paste, which leave the
    // CR in the last real column, and lines padded with blanks to a width:
    // read as the tool's own files.
    eachButton(Reader::SpeedDial, "book-sed-comma.csv", "", Leaves::AsTheOwnFile);
    eachButton(Reader::Extensions, "ext-sed-comma.csv", "", Leaves::AsTheOwnFile);
    eachButton(Reader::History, "history-sed-comma.csv", "", Leaves::AsTheOwnFile);
    eachButton(Reader::SpeedDial, "book-paste.csv", "", Leaves::AsTheOwnFile);
    // A memo added after each line's CR ("sed 's/$/,メモ/'"): the rows read
    // as the tool's own, the memo told at its column.
    eachButton(
        Reader::SpeedDial, "book-sed-memo.csv",
        "\n151 行を読み込みました。\nうち 151 行は一部の列を読み込めませんでした（最初は 3 行目の 8 列目）。\n"_sjis,
        Leaves::AsTheOwnFile);
    eachButton(Reader::History, "history-padded.csv", "", Leaves::AsTheOwnFile);
    // Written again through a text mode that ends the lines in CR CR LF.
    eachButton(Reader::SpeedDial, "book-crcrlf.csv", "", Leaves::AsTheOwnFile);
    eachButton(Reader::Extensions, "ext-crcrlf.csv", "", Leaves::AsTheOwnFile);
    eachButton(Reader::History, "history-crcrlf.csv", "", Leaves::AsTheOwnFile);
    // The extension book without its header lines goes into no phone book.
    cases.push_back({"ext-headerless.csv",
                     KeptFile("ext-headerless.csv"),
                     {{Reader::SpeedDial, ShapedAs(Reader::SpeedDial, Reader::Extensions), Leaves::AsItWas},
                      {Reader::Extensions, "", Leaves::AsTheOwnFile},
                      {Reader::History, ShapedAs(Reader::History, Reader::Extensions), Leaves::AsItWas}}});

    // What a call-history file that is not read as the own file left, against
    // the store that the own file leaves.
    const auto checkHistory = [&](const std::string& name, const std::string& own) {
        CallHistoryRecord ownCalls[20];
        std::memcpy(ownCalls, own.data() + sizeof g_phoneBook, sizeof ownCalls);
        const CallHistoryRecord& first = g_callHistory[0];
        if (name == "history-numbers.csv" || name == "history-quoted.csv") {
            // "09:01:17 AM" cut to "09:01:17"; "12:04:26 AM" for 00:04:26.
            EXPECT_STREQ(first.Text(CallHistoryField::CallTime), "09:01:17");
            EXPECT_STREQ(first.Text(CallHistoryField::TalkTime), "12:04:26");
            EXPECT_EQ(first.TelephoneGroup(), 3);
        } else if (name == "history-gnumeric.csv") {
            EXPECT_STREQ(first.Text(CallHistoryField::Date), "2026-Dec-0");
            EXPECT_STREQ(first.Text(CallHistoryField::CallTime), "9:01:17");
        } else if (name == "history-stray-quote.csv") {
            // The third call's row is not read: the calls after it move up.
            EXPECT_EQ(g_callHistory[2].ItemNumber(), 4);
            EXPECT_TRUE(std::memcmp(&g_callHistory[2], &ownCalls[3], sizeof ownCalls[3]) == 0);
            EXPECT_EQ(g_callHistory[19].ItemNumber(), 0);
        } else if (name == "history-quote-cells.csv") {
            EXPECT_EQ(std::string(g_callHistory[1].Text(CallHistoryField::CallerName)), "\"総務課"_sjis);
            EXPECT_EQ(std::string(g_callHistory[3].Text(CallHistoryField::CallerName)), "総務,課"_sjis);
            // Its export quotes both as the spreadsheet did, and reads back
            // to the same export.
            const std::string exported = CallHistoryCsvFileText();
            EXPECT_NE(exported.find(",\"\"\"総務課\","_sjis), std::string::npos);
            EXPECT_NE(exported.find(",\"総務,課\","_sjis), std::string::npos);
            EXPECT_TRUE(Read(Reader::History, "exported.csv", exported).empty());
            EXPECT_EQ(CallHistoryCsvFileText(), exported);
        } else {
            ADD_FAILURE() << "no check of " << name;
        }
    };
    for (const Case& c : cases) {
        for (const Expect& e : c.expects) {
            SCOPED_TRACE(c.name + " by " + KindName(e.button));
            // The store that the kind's own file leaves.
            RestoreStores();
            ChangeStore(e.button);
            const size_t k = size_t(e.button);
            Read(e.button, std::string("own-") + kindFiles[k] + ".csv",
                 KeptFile(std::string("own/") + kindFiles[k] + ".csv"));
            const std::string own = Stores();
            RestoreStores();
            ChangeStore(e.button);
            const std::string changed = Stores();
            const std::vector<std::string> messages = Read(e.button, c.name, c.content);
            EXPECT_EQ(messages, e.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{e.message});
            if (e.leaves == Leaves::AsItWas) {
                EXPECT_TRUE(Stores() == changed);
            } else if (e.leaves == Leaves::AsTheOwnFile) {
                EXPECT_TRUE(Stores() == own);
            }
            if (e.leaves != Leaves::Checked) continue;
            const std::string stored = Stores();
            if (c.name == "branches.csv") {
                EXPECT_EQ(Extension(101), "7101|支店101|"_sjis);
                EXPECT_EQ(Extension(159), "7159|支店159|"_sjis);
            } else if (e.button == Reader::History) {
                checkHistory(c.name, own);
            } else if (c.name == "book-stray-quote.csv") {
                // The row of the quote leaves its entry as it was, and the
                // rows after it are the file's.
                std::memcpy(g_phoneBook, changed.data(), sizeof g_phoneBook);
                const std::string kept = Entry(4);
                std::memcpy(g_phoneBook, stored.data(), sizeof g_phoneBook);
                EXPECT_EQ(Entry(4), kept);
                EXPECT_EQ(Entry(5), "0311100005|名前5|ﾅﾏｴ|2|03"_sjis);
            } else if (c.name == "book-cells.csv") {
                // The rows of the two cells leave their entries as they were.
                RestoreStores();
                EXPECT_EQ(Entry(2), "0311100002|名前2|ﾅﾏｴ|2|03"_sjis);
            } else {
                // The numbers as the file wrote them, all else as written.
                EXPECT_EQ(Entry(1), "311100001|名前1|ﾅﾏｴ|2|03"_sjis);
                EXPECT_EQ(Entry(9999), "311109999|名前5000|ﾅﾏｴ|2|03"_sjis);
            }
        }
    }
}

TEST_F(BroughtFilesTest, ARowPastTheListIsNotReadWhereverTheListIsSortedToPutIt) {
    // In the setting of 990 entries, row 9999 of the list sorted by name
    // (line 100) has no entry; every row after it is read.
    g_speedDialMemoryMode[0] = SPEED_DIAL_MEMORY_990;
    for (const char* name : {"book-sorted.csv", "book-reversed.csv"}) {
        SCOPED_TRACE(name);
        ClearPhoneBookImage();
        const std::string line = std::string(name) == "book-sorted.csv" ? "100" : "3";
        EXPECT_EQ(Read(Reader::SpeedDial, name, KeptFile(name)),
                  std::vector<std::string>{"\n150 行を読み込みました。\n1 行は読み込めませんでした（最初は "_sjis +
                                           line + " 行目）。\n"_sjis});
        EXPECT_EQ(Entry(0), "0311100000|名前0|ﾅﾏｴ|101|01"_sjis);
        EXPECT_EQ(Entry(149), "0311100149|名前149|ﾅﾏｴ|2|03"_sjis);
    }
}

TEST_F(BroughtFilesTest, OfAFileLongerThanItsStreamTheCutRowAndTheRowsAfterItAreNotRead) {
    // The speed-dial list with a memo column that makes it longer than the
    // 1,920,000 bytes its stream holds.
    std::vector<std::string> lines = Lines(File("book.csv"));
    for (size_t i = 2; i < lines.size(); ++i) lines[i].insert(lines[i].size() - 2, "," + std::string(200, 'm'));
    const std::string file = Joined(lines);
    const size_t cutAt = USER_HEADER_RECORD_SIZE + 1920000;
    ASSERT_GT(file.size(), cutAt);
    // The line that the stream's end cuts, and the rows from it on.
    const int cutLine = 1 + int(std::count(file.begin(), file.begin() + long(cutAt), '\n'));
    const int rowsLeft = int(lines.size()) - cutLine + 1;
    ASSERT_NE(file[cutAt - 1], '\n');
    RestoreStores();
    ChangeStore(Reader::SpeedDial);
    SpeedDialRecord before;
    LoadSpeedDialEntry(uint16_t(cutLine - 3), before);
    const int read = 10000 - rowsLeft;
    EXPECT_EQ(Read(Reader::SpeedDial, "long.csv", file),
              std::vector<std::string>{
                  "\n"_sjis + std::to_string(read) + " 行を読み込みました。\nうち "_sjis + std::to_string(read) +
                  " 行は一部の列を読み込めませんでした（最初は 3 行目の 8 列目）。\n"_sjis + std::to_string(rowsLeft) +
                  " 行は読み込めませんでした（最初は "_sjis + std::to_string(cutLine) + " 行目）。\n"_sjis});
    // The cut row's entry keeps what it had.
    SpeedDialRecord after;
    LoadSpeedDialEntry(uint16_t(cutLine - 3), after);
    EXPECT_EQ(std::string(after.Number()), std::string(before.Number()));
}

}  // namespace
