// The tool's own files read back through the forms whatever their names'
// Shift_JIS bytes happen to form: books of one entry saved as the user
// saves them, in every format, and read again as the user reads them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/call_history_file_form.h"
#include "app/phone_book_file_form.h"
#include "phonebook/call_history.h"
#include "phonebook/data_files.h"
#include "phonebook/extension_directory.h"
#include "phonebook/file_reading.h"
#include "phonebook/speed_dial.h"
#include "platform/ascii.h"
#include "platform/local_clock.h"
#include "platform/sjis.h"
#include "tests/support/file_buttons.h"
#include "tests/support/image_fixture.h"
#include "tests/support/one_entry_book.h"
#include "tests/support/sjis_literal.h"
#include "tests/support/temp_folder.h"

namespace {

// The phone book and the call history together.
std::string Stores() {
    return std::string(reinterpret_cast<const char*>(g_phoneBook), sizeof g_phoneBook) +
           std::string(reinterpret_cast<const char*>(g_callHistory), sizeof g_callHistory);
}

std::string Hex(const std::string& bytes) {
    std::string hex;
    for (char c : bytes) AppendHexByte(hex, uint8_t(c));
    return hex;
}

// Names whose Shift_JIS bytes are well-formed UTF-8 between the ASCII of a
// file: a kanji of lead byte 0xE0-0xEA whose trail byte continues the UTF-8
// sequence that its lead byte opens, followed by a half-width katakana that
// ends it, or by a full-width katakana whose first byte ends it and whose
// second byte is ASCII. Two for each lead byte, and four of two such names
// (8 bytes, within the caller name's 9).
std::vector<std::string> NamesFormingUtf8() {
    std::vector<std::string> names;
    for (unsigned lead = 0xE0; lead <= 0xEA; ++lead) {
        const unsigned low = lead == 0xE0 ? 0xA0 : 0x80;  // after 0xE0, no overlong form
        const char kanji = char(lead);
        const unsigned i = lead - 0xE0;
        names.push_back({kanji, char(low + i * 3), char(0xA1 + i * 3)});
        names.push_back({kanji, char(0xA4 - i), '\x83', char(0x40 + i * 6)});  // level 2 ends at 0xEAA4
    }
    for (size_t i = 0; i < 4; ++i) names.push_back(names[2 * i + 1] + names[2 * i + 9]);
    return names;
}

class OwnFilesEncodingTest : public ImageTest, protected FileButtons {
protected:
    void SetUp() override {
        ImageTest::SetUp();
        SetLocalClock({2026, 12, 17, 9, 30, 0});
    }
    void TearDown() override { ResetLocalClock(); }

    // The book of one entry of each kind that holds `name`
    // (tests/support/one_entry_book.h).
    static void StoreBook(const std::string& name) {
        StoreOneEntryBook(name);
        // Stored as given, so that the files hold the name's own bytes.
        SpeedDialRecord stored;
        LoadSpeedDialEntry(0, stored);
        ASSERT_EQ(std::string(stored.Name()), name);
        ExtensionDirectoryEntry storedExtension;
        LoadExtensionDirectoryEntry(0, 101, storedExtension);
        ASSERT_EQ(std::string(storedExtension.Name()), name);
        ASSERT_EQ(std::string(g_callHistory[0].Text(CallHistoryField::CallerName)), name);
    }

    // Another name in the entry that a file of `kind` holds, so that its read
    // has to bring the name back.
    static void ChangeEntry(int kind) {
        if (kind == DATA_FILE_SPEED_DIAL) {
            SpeedDialRecord r;
            LoadSpeedDialEntry(0, r);
            std::strcpy(r.Name(), "OTHER");
            StoreSpeedDialEntry(0, r);
        } else if (kind == DATA_FILE_EXTENSIONS) {
            ExtensionDirectoryEntry e;
            LoadExtensionDirectoryEntry(0, 101, e);
            std::strcpy(e.Name(), "OTHER");
            StoreExtensionDirectoryEntry(0, 101, e);
        } else {
            g_callHistory[0].SetText(CallHistoryField::CallerName, "OTHER");
        }
    }

    // Saves the file of `kind` (FILE_KIND_CALL_HISTORY: the history's
    // export) and reads it back; the messages of both.
    std::vector<std::string> SaveAndRead(int kind, const std::string& name) {
        boxes.Clear();
        dialogs.Answer(folder.File(name));
        if (kind == FILE_KIND_CALL_HISTORY)
            historyForm.ExportCallHistoryCsv();
        else
            Press(FILE_DIALOG_SAVE, kind);
        ChangeEntry(kind);
        dialogs.Answer(folder.File(name));
        if (kind == FILE_KIND_CALL_HISTORY)
            historyForm.ImportCallHistoryCsv();
        else
            Press(FILE_DIALOG_READ, kind);
        std::vector<std::string> texts;
        for (const auto& call : boxes.Calls()) texts.push_back(call.text);
        return texts;
    }

    std::string File(const std::string& name) const {
        const std::vector<uint8_t> bytes = TempFolder::ReadBytes(folder.File(name));
        return std::string(bytes.begin(), bytes.end());
    }

    TempFolder folder;
};

TEST_F(OwnFilesEncodingTest, EveryFileOfAOneEntryBookReadsBackWhateverItsNameForms) {
    const std::vector<std::string> formingUtf8 = NamesFormingUtf8();
    // And ordinary names: of the first and the last kanji of each level,
    // with hiragana, katakana and half-width katakana; "熙ヶ" (0xEAA4
    // 0x8396) begins as the others do and breaks UTF-8 at its last byte.
    std::vector<std::string> names = formingUtf8;
    for (const std::string& name :
         {"亜ア"_sjis, "腕ん"_sjis, "弌ｿ"_sjis, "熙ヶ"_sjis, "東ｱ"_sjis, "鈴木ﾀﾛｳ"_sjis, "営業部"_sjis})
        names.push_back(name);
    for (size_t n = 0; n < names.size(); ++n) {
        const std::string& name = names[n];
        SCOPED_TRACE(Hex(name));
        ASSERT_TRUE(IsShiftJisText(name));
        StoreBook(name);
        const std::string stored = Stores();
        const struct {
            int kind;
            const char* file;
        } files[] = {
            {DATA_FILE_SPEED_DIAL, "book.csv"},      {DATA_FILE_SPEED_DIAL, "book.dat3"},
            {DATA_FILE_EXTENSIONS, "ext.csv"},       {DATA_FILE_EXTENSIONS, "ext.dat4"},
            {FILE_KIND_CALL_HISTORY, "history.csv"},
        };
        for (const auto& file : files) {
            SCOPED_TRACE(file.file);
            EXPECT_EQ(SaveAndRead(file.kind, file.file), std::vector<std::string>{});
            EXPECT_TRUE(Stores() == stored);
        }
        // The name's bytes make the documents, whose other bytes are ASCII,
        // well-formed UTF-8.
        if (n < formingUtf8.size()) {
            EXPECT_TRUE(IsUtf8Text(File("book.dat3")));
            EXPECT_TRUE(IsUtf8Text(File("ext.dat4")));
        }
    }
}

}  // namespace
