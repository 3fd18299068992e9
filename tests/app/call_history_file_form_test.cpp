// The call-history menu's CSV import and export with the file dialogs,
// message boxes and cursor faked.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/call_history_file_form.h"
#include "engine/system_image.h"
#include "phonebook/call_history.h"
#include "phonebook/call_history_csv.h"
#include "phonebook/data_files.h"
#include "platform/file_dialog.h"
#include "platform/local_clock.h"
#include "platform/message_box.h"
#include "platform/wait_cursor.h"
#include "testing/fake_file_dialog.h"
#include "testing/fake_message_box.h"
#include "testing/fake_wait_cursor.h"
#include "tests/support/file_form_fakes.h"
#include "tests/support/image_fixture.h"
#include "tests/support/sjis_literal.h"
#include "tests/support/temp_folder.h"

namespace {

// Builds an unanswered call. Tests put item n in slot n - 1, so item 1 lands in g_callHistory[0].
CallHistoryRecord Call(uint16_t item, const char* name) {
    CallHistoryRecord r;
    r.SetItemNumber(item);
    r.SetText(CallHistoryField::Date, "2024/02/03");
    r.SetText(CallHistoryField::CallerName, name);
    r.SetCallerKind(2);
    r.SetAnswered(false);
    return r;
}

// Copies every byte of the history table, unused slots included, so comparing two snapshots
// catches a change anywhere in it, not just in the records a test filled.
std::string Store() { return std::string(reinterpret_cast<const char*>(g_callHistory), sizeof g_callHistory); }

// Each test queues answers in `dialogs`, runs an import or export on `form`, then checks the
// recorded boxes, the store and the disk. `views` collects the form's busy changes in order, which
// makes a missing or unpaired switch visible.
class CallHistoryFileFormTest : public ImageTest, protected FileFormFakes {
protected:
    void SetUp() override {
        ImageTest::SetUp();
        // The clock is pinned so that anything the export takes from it is the same in the file
        // and in the text built later for comparison. It is global, hence the reset in TearDown.
        SetLocalClock({2024, 2, 3, 4, 5, 6});
        form.Busy().SetView([this](bool busy) { views.push_back(busy); });
    }
    void TearDown() override { ResetLocalClock(); }

    TempFolder folder;
    CallHistoryFileForm form;
    std::vector<bool> views;
};

TEST_F(CallHistoryFileFormTest, ExportThenImportRestoresTheStore) {
    for (uint16_t item = 1; item <= 4; ++item) g_callHistory[item - 1] = Call(item, "NAME");
    std::memcpy(UserHeaderFields, "SITE", 4);
    const std::string store = Store();
    const std::string path = folder.File("history.csv");
    // The target already has content, so the export has to replace it completely; any leftover
    // bytes would break the comparison below.
    TempFolder::WriteBytes(path, "an older file");

    dialogs.Answer(path);
    EXPECT_EQ(form.ExportCallHistoryCsv(), IDC_HISTORY_EXPORT);
    auto bytes = TempFolder::ReadBytes(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), CallHistoryCsvFileText());

    ClearCallHistory();
    // Both the records and these four header bytes are wiped before the import, so "SITE" can only
    // come back from the file.
    std::memcpy(UserHeaderFields, "    ", 4);
    dialogs.Answer(path);
    EXPECT_EQ(form.ImportCallHistoryCsv(), IDC_HISTORY_IMPORT);
    EXPECT_EQ(Store(), store);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(UserHeaderFields), 4), "SITE");

    EXPECT_EQ(boxes.CallCount(), 0u);
    // One true and false pair for the export, one for the import. The wait cursor must follow the
    // same sequence.
    EXPECT_EQ(views, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(cursor.Calls(), views);
    const auto requests = dialogs.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].mode, FileDialogMode::Save);
    EXPECT_EQ(requests[0].title, "ファイルの保存"_sjis);
    EXPECT_EQ(requests[1].mode, FileDialogMode::Open);
    EXPECT_EQ(requests[1].title, "ファイルの選択"_sjis);
    for (const auto& request : requests) {
        EXPECT_EQ(request.filter, "csvﾌｧｲﾙ (*.csv)"_sjis);
        EXPECT_EQ(request.defaultSuffix, "csv");
    }
    // Only history.csv may remain; a working file left beside it would make the count 2.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

TEST_F(CallHistoryFileFormTest, ChoicesThatCannotBeReadAndCancel) {
    g_callHistory[0] = Call(1, "KEPT");
    const std::string store = Store();
    // A pipe would block the read until something wrote to it: it is no
    // file to read, as a folder is not.
    ASSERT_EQ(::mkfifo(folder.File("pipe.csv").c_str(), 0600), 0);
    // One import call uses up all four answers: each refused choice brings the dialog back, and
    // only the cancel ends the loop. That gives three boxes, one per refusal.
    dialogs.Answer(folder.File("missing.csv"));
    dialogs.Answer(folder.Path());
    dialogs.Answer(folder.File("pipe.csv"));
    dialogs.AnswerCancel();
    form.ImportCallHistoryCsv();
    const auto calls = boxes.Calls();
    ASSERT_EQ(calls.size(), 3u);
    // A missing file gets a different caption from a path that exists but is no regular file.
    EXPECT_EQ(calls[0].caption, "ファイルの確認"_sjis);
    EXPECT_EQ(calls[1].caption, "オープンエラー"_sjis);
    EXPECT_EQ(calls[2].caption, "オープンエラー"_sjis);
    EXPECT_EQ(Store(), store);
    // The busy state starts only once a choice is accepted, so refusals and a cancel never switch
    // it.
    EXPECT_TRUE(views.empty());
    // Removed so that the folder is empty for the final count of 0.
    std::filesystem::remove(folder.File("pipe.csv"));

    // A file that opens but cannot be read (its first bytes are not mapped)
    // leaves the store as it was.
    dialogs.Answer("/proc/self/mem");
    form.ImportCallHistoryCsv();
    // The boxes add up over both imports, so the failed read is the fourth, at index 3.
    ASSERT_EQ(boxes.CallCount(), 4u);
    EXPECT_EQ(boxes.Calls()[3].text, "\nファイルがありません。\n"_sjis);
    EXPECT_EQ(boxes.Calls()[3].caption, "エラー"_sjis);
    EXPECT_EQ(Store(), store);
    // A failed read must still end the busy state.
    EXPECT_EQ(views, (std::vector<bool>{true, false}));

    // A cancelled export writes nothing.
    form.ExportCallHistoryCsv();
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 0);
}

TEST_F(CallHistoryFileFormTest, AFileWithoutHistoryRowsIsToldAndChangesNothing) {
    for (uint16_t item = 1; item <= 3; ++item) g_callHistory[item - 1] = Call(item, "NAME");
    std::string exported = CallHistoryCsvFileText();
    // Dropping each LF from the CR LF line ends leaves lone CRs.
    std::string crOnly;
    for (char c : exported)
        if (c != '\n') crOnly += c;
    // The phone-book data files are refused with their kind: the speed-dial
    // list's rows 0001 to 2999 would be taken as calls.
    std::memcpy(UserHeaderFields, "BOOK", 4);
    for (auto [name, kind] : {std::pair{"book.csv", DATA_FILE_SPEED_DIAL}, {"ext.csv", DATA_FILE_EXTENSIONS}}) {
        SetDataFileLocation(folder.Path() + "/", name);
        ASSERT_EQ(ExportDataFile(kind), 0);
    }
    const auto book = TempFolder::ReadBytes(folder.File("book.csv"));
    // Changed after the exports were written, so a refused import that still altered the header
    // would show up against "KEPT".
    std::memcpy(UserHeaderFields, "KEPT", 4);
    const std::string store = Store();
    const std::string noRows = "\nファイルに内線着信履歴データがありません。\n"_sjis;
    const std::string speedDial = "\nこのファイルは電話帳のファイルです。\n"_sjis;
    struct Case {
        const char* name;
        std::string content;  // "": the file as it is
        std::string message;
    } cases[] = {
        {"cr-only.csv", crOnly,
         "\nこのファイルの改行コードは CR だけです。\n改行コードを「CR+LF」（Windows 形式）にして保存し直してから読み込んでください。\n"_sjis},
        // A header line cut short: its columns are not the kind's.
        {"speed-dial.csv", "短縮番号,電話番号\r\n0000,0311112222,A,,1,01,0\r\n"_sjis,
         "\nこのファイルの見出しの行は電話帳の列の並びと違います（「名前」の列がありません）。\n列を本ツールが書き出す"
         "並び"
         "「短縮番号,電話番号,名前,ヨミガナ,用途,短縮G,外線G」に戻して保存し直してから読み込んでください。\n"_sjis},
        {"empty.csv", "", noRows},
        {"book.csv", "", speedDial},
        {"headerless.csv", std::string(book.begin() + 192, book.end()), speedDial},
        {"ext.csv", "", "\nこのファイルは内線電話帳のファイルです。\n"_sjis},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so the count of 1 below belongs to this file alone.
        boxes.Clear();
        // Empty content writes only when the file is absent: empty.csv is created with zero bytes,
        // while book.csv and ext.csv keep what the exports wrote.
        if (!c.content.empty() || !std::filesystem::exists(folder.File(c.name)))
            TempFolder::WriteBytes(folder.File(c.name), c.content);
        dialogs.Answer(folder.File(c.name));
        form.ImportCallHistoryCsv();
        ASSERT_EQ(boxes.CallCount(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text, c.message);
        EXPECT_EQ(boxes.Calls()[0].caption, "エラー"_sjis);
        EXPECT_EQ(boxes.Calls()[0].icon, MB_ICONWARNING);
        EXPECT_EQ(Store(), store);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(UserHeaderFields), 4), "KEPT");
    }
}

TEST_F(CallHistoryFileFormTest, AnExportThroughALinkWritesTheFileItLeadsTo) {
    g_callHistory[0] = Call(1, "SHARED");
    std::filesystem::create_directory(folder.File("shared"));
    TempFolder::WriteBytes(folder.File("shared/calls.csv"), "old");
    // The relative target resolves from the link's own folder, so it leads to shared/calls.csv in
    // the temporary folder.
    std::filesystem::create_symlink("shared/calls.csv", folder.File("calls.csv"));
    dialogs.Answer(folder.File("calls.csv"));
    form.ExportCallHistoryCsv();
    EXPECT_EQ(boxes.CallCount(), 0u);
    // Replacing the chosen path itself with a new file would destroy the link and leave the shared
    // file old.
    EXPECT_TRUE(std::filesystem::is_symlink(folder.File("calls.csv")));
    auto bytes = TempFolder::ReadBytes(folder.File("shared/calls.csv"));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), CallHistoryCsvFileText());
    // Nothing else may be left in the target's folder either.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.File("shared")), {}), 1);
}

TEST_F(CallHistoryFileFormTest, AnExportThatCannotBeWrittenIsTold) {
    // The parent folder does not exist, so the file cannot be created there.
    dialogs.Answer(folder.File("no-such-folder/history.csv"));
    form.ExportCallHistoryCsv();
    ASSERT_EQ(boxes.CallCount(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, "\nファイルデータ保存エラー発生\n"_sjis);
    EXPECT_EQ(boxes.Calls()[0].icon, MB_ICONWARNING);
    // The busy state must end after a failed write too, or the form would stay busy.
    EXPECT_EQ(views, (std::vector<bool>{true, false}));
}

}  // namespace
