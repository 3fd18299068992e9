// The main dialog's logic, driven through a recording view: the start of
// the dialog, the exit question, opening the editor, the menus, and the
// transfers against the simulated main unit (its pauses on a virtual clock).
#include "app/main_dialog_form.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "app/main_app.h"
#include "app/menu_dialogs.h"
#include "app/texts.h"
#include "engine/system_image.h"
#include "link/progress_messages.h"
#include "link/transfer.h"
#include "link/unit_link.h"
#include "phonebook/call_history.h"
#include "phonebook/data_files.h"
#include "phonebook/phone_book_image.h"
#include "phonebook/speed_dial.h"
#include "platform/local_clock.h"
#include "platform/message_box.h"
#include "platform/program_folder.h"
#include "testing/fake_message_box.h"
#include "testing/fake_program_folder.h"
#include "tests/support/image_fixture.h"
#include "tests/support/recording_main_view.h"
#include "tests/support/simulated_unit.h"
#include "tests/support/sjis_literal.h"
#include "tests/support/temp_folder.h"

namespace {

// Records which menu ran.
class RecordingMenus : public IMenuDialogs {
public:
    // The names go into one list, so a test sees the order and the number of menus as well as
    // which one ran.
    void RunPhoneBookMenu() override { runs.push_back("phone book"); }
    void RunCallHistoryMenu() override { runs.push_back("call history"); }
    std::vector<std::string> runs;
};

std::string ReadAll(const std::string& path) {
    std::vector<uint8_t> bytes = TempFolder::ReadBytes(path);
    // Built from a range and not from a C string, so zero bytes in the file are kept; the data-set
    // file ends with one.
    return std::string(bytes.begin(), bytes.end());
}

// Makes a document as the main unit sends it, with the rows between the element's tags. The rows
// bring their own line ends, and the line of the opening tag ends in a bare \n while the others
// end in \r\n.
std::string Document(const std::string& element, const std::string& rows) {
    return "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<root>\r\n<" + element + ">\n" + rows + "</" + element +
           ">\r\n</root>\r\n";
}

// True when `values` holds `wanted` in that order (other values between).
bool HoldsInOrder(const std::vector<int>& values, const std::vector<int>& wanted) {
    // Each search starts behind the value found last, so a value wanted twice must occur twice.
    // Values {0, 5, 30, 52, 100} hold {0, 5, 52, 100}, but {0, 52, 5, 100} do not.
    auto at = values.begin();
    for (int w : wanted) {
        at = std::find(at, values.end(), w);
        if (at == values.end()) return false;
        ++at;
    }
    return true;
}

class MainDialogTest : public ImageTest {
protected:
    void SetUp() override {
        ImageTest::SetUp();
        // Points the program's global working folder at this test's own folder, where the transfer
        // files then land.
        g_workingFolder = folder.Path();
        // Built after the cold start, from whose memory byte it starts.
        formHolder = std::make_unique<MainDialogForm>(view);
    }

    // The speed-dial entry 0000 holds a number.
    static void StoreEntryZero() {
        // The number goes straight into the record's own buffer; 0311112222 serves as the mark by
        // which tests tell whether the phone book was kept, cleared or replaced.
        SpeedDialRecord record;
        std::strcpy(record.Number(), "0311112222");
        StoreSpeedDialEntry(0, record);
    }
    static std::string EntryNumber(uint16_t n) {
        SpeedDialRecord record;
        LoadSpeedDialEntry(n, record);
        return record.Number();
    }

    TempFolder folder;
    FakeMessageBox boxes;
    ScopedMessageBox boxScope{&boxes};
    RecordingMenus menus;
    ScopedMenuDialogs menuScope{&menus};
    CMainApp app;
    RecordingView view;
    // Held by pointer because members are built before SetUp runs, and the form must not be built
    // until the image has been reset.
    std::unique_ptr<MainDialogForm> formHolder;
    MainDialogForm& form() { return *formHolder; }
};

}  // namespace

// ---- The dialog ----

TEST_F(MainDialogTest, InitialisationShowsTheVersionsCreatesTheLinkOnceAndChecksTheRadios) {
    form().OnInitDialog();
    EXPECT_EQ(view.texts[IDC_VERSION_TEXT], "バージョン： \tVer 5.2.0.1"_sjis);
    EXPECT_EQ(view.texts[IDC_UNIT_VERSIONS_TEXT], "対応主装置版数：「1-X」～「5-X」"_sjis);
    EXPECT_EQ(view.checked, (std::set<int>{IDC_DUPLICATE_CHECK_ON, IDC_MEMORY_600}));
    // The address is kept to show below that a second dialog finds this link and does not make
    // another.
    CUnitLink* link = app.m_unitLink.get();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->m_creatorWindow, view.Handle());

    // The second form starts from the opposite settings, so both radio pairs are seen in both
    // positions.
    g_duplicateCheck = 0;
    g_speedDialMemoryMode[0] = 3;  // anything but exactly 1 is the 990 radio
    RecordingView second;
    MainDialogForm again(second);
    again.OnInitDialog();
    EXPECT_EQ(app.m_unitLink.get(), link);
    EXPECT_EQ(second.checked, (std::set<int>{IDC_DUPLICATE_CHECK_OFF, IDC_MEMORY_990}));
}

TEST_F(MainDialogTest, TheExitQuestionEndsTheDialogUnlessTheAnswerIsNo) {
    struct Case {
        int answer;
        int ended;
    } cases[] = {{IDNO, 0}, {IDYES, IDOK}};
    for (const Case& c : cases) {
        boxes.Clear();
        // 0 means that the dialog was not ended. It must be set back each round, since the view
        // lives through the loop.
        view.ended = 0;
        boxes.Answer(c.answer);
        form().OnClick(IDC_EXIT);
        EXPECT_EQ(view.ended, c.ended);
        ASSERT_EQ(boxes.CallCount(), 1u);
        const auto call = boxes.Calls()[0];
        EXPECT_EQ(call.text, "　短縮設定/内線着信履歴用プログラム（qV/K）を終了しますか？"_sjis);
        EXPECT_EQ(call.caption, "終了確認"_sjis);
        EXPECT_EQ(call.buttons, MB_YESNO);
        EXPECT_EQ(call.icon, MB_ICONQUESTION);
        EXPECT_EQ(call.owner, view.Handle());
    }
}

TEST_F(MainDialogTest, TheHiddenRadiosSetTheDuplicateCheckAndTheMemoryChoice) {
    form().OnClick(IDC_DUPLICATE_CHECK_OFF);
    EXPECT_EQ(g_duplicateCheck, 0);
    form().OnClick(IDC_DUPLICATE_CHECK_ON);
    EXPECT_EQ(g_duplicateCheck, 1);
    form().OnClick(IDC_MEMORY_990);
    EXPECT_EQ(form().MemoryChoice(), MEMORY_CHOICE_990);
    // The click changes the choice that the form holds, while the stored byte keeps its 1.
    EXPECT_EQ(g_speedDialMemoryMode[0], 1);  // stored only by the editor or a transfer
    form().OnClick(IDC_MEMORY_600);
    EXPECT_EQ(form().MemoryChoice(), MEMORY_CHOICE_600);
}

TEST_F(MainDialogTest, OpeningTheEditorSetsAChangedMemoryByteBackAndClearsOnlyWhenAllowed) {
    struct Case {
        const char* what;
        uint8_t byte;  // g_speedDialMemoryMode before the click
        int loaded;    // g_phoneBookLoaded
        int answer;    // to the question, when asked
        bool asked;
        bool opened;   // the menu ran
        bool cleared;  // the phone book was emptied
        uint8_t byteAfter;
    } cases[] = {
        {"byte equal", 1, 1, 0, false, true, false, 1},
        {"changed, loaded, No", 2, 1, IDNO, true, false, false, 2},
        {"changed, loaded, Yes", 2, 1, IDYES, true, true, true, 1},
        {"changed, nothing loaded", 2, 0, 0, false, true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.Clear();
        menus.runs.clear();
        view.shownNormal = 0;
        // The entry is stored, and read back below, with the byte at 1, so the only thing that can
        // make it differ is the click. The byte under test is set afterwards.
        g_speedDialMemoryMode[0] = 1;
        StoreEntryZero();
        g_speedDialMemoryMode[0] = c.byte;  // as a programming command may change it
        g_phoneBookLoaded = c.loaded;
        // An answer of 0 stands for a case in which no question is expected, so none is prepared.
        if (c.answer) boxes.Answer(c.answer);

        form().OnClick(IDC_EDIT_PHONE_BOOK);

        ASSERT_EQ(boxes.CallCount(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(
                boxes.Calls()[0].text,
                "システム短縮ダイヤルのメモリー数が変更されているため\n電話帳データは全てクリアされます。続行しますか？\n"_sjis);
            EXPECT_EQ(boxes.Calls()[0].caption, "電話帳データ読込確認"_sjis);
            EXPECT_EQ(boxes.Calls()[0].buttons, MB_YESNO);
        }
        // The answer No keeps the menu from running; in that case the changed byte stays too, so a
        // later click meets the same situation.
        EXPECT_EQ(menus.runs, c.opened ? std::vector<std::string>{"phone book"} : std::vector<std::string>{});
        EXPECT_EQ(view.shownNormal, c.opened ? 1 : 0);
        EXPECT_EQ(g_speedDialMemoryMode[0], c.byteAfter);
        // Set after the check of the byte itself, so that the entry is looked up as it was stored.
        g_speedDialMemoryMode[0] = 1;
        EXPECT_EQ(EntryNumber(0), c.cleared ? "" : "0311112222");
        // The loaded flag keeps its value even when the entries were cleared.
        EXPECT_EQ(g_phoneBookLoaded, c.loaded);
    }
}

TEST_F(MainDialogTest, TheCallHistoryMenuRunsAndTheDialogIsShownAgain) {
    form().OnClick(IDC_HISTORY_MENU);
    EXPECT_EQ(menus.runs, std::vector<std::string>{"call history"});
    EXPECT_EQ(view.shownNormal, 1);
}

TEST_F(MainDialogTest, ACancelledInputDialogChangesNothingAndShowsTheDialogAgain) {
    struct Case {
        const char* what;
        bool hostCancelled;
    } cases[] = {{"host", true}, {"password", false}};
    // The byte is 2 before each click and must still be 2 after it: a read or a write sets it back
    // only once the dialogs before it were accepted.
    for (int button : {IDC_READ_PHONE_BOOK, IDC_WRITE_PHONE_BOOK}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            view.log.clear();
            view.shownNormal = 0;
            // The host dialog comes first. Cancelling it must keep the password dialog from
            // opening, which the log below shows by holding "host" alone.
            view.host = [&](CUnitLink&, int) { return c.hostCancelled ? IDCANCEL : IDOK; };
            view.password = [](std::string&) { return IDCANCEL; };
            g_speedDialMemoryMode[0] = 2;
            form().OnClick(button);
            EXPECT_EQ(g_speedDialMemoryMode[0], 2);
            EXPECT_EQ(view.shownNormal, 1);
            // A cancel in an input dialog is final by itself: neither the start question nor an
            // error follows.
            EXPECT_EQ(boxes.CallCount(), 0u);
            const std::vector<std::string> asked =
                c.hostCancelled ? std::vector<std::string>{"host"} : std::vector<std::string>{"host", "password"};
            EXPECT_EQ(view.log, asked);
        }
    }
}

TEST_F(MainDialogTest, ARefusedQuestionLeavesTheStateButTheLinkKeepsTheHost) {
    form().OnInitDialog();
    g_speedDialMemoryMode[0] = 2;
    boxes.Answer(IDCANCEL);
    form().OnClick(IDC_READ_PHONE_BOOK);
    EXPECT_EQ(boxes.Calls()[0].text, "\n電話帳データの読込を開始します。\n"_sjis);
    EXPECT_EQ(boxes.Calls()[0].buttons, MB_OKCANCEL);
    EXPECT_EQ(g_speedDialMemoryMode[0], 2);
    // Unlike after a cancelled input dialog, the main dialog is not shown again after a refused
    // question.
    EXPECT_EQ(view.shownNormal, 0);
    // The host dialog hands its text to the link as soon as it is accepted, before the question is
    // asked, so the refusal does not take it back. The password is not left in the link.
    EXPECT_EQ(app.m_unitLink->m_unitHost, "127.0.0.1");
    EXPECT_EQ(app.m_unitLink->m_userPassword, "");

    // A tick left from earlier must not join a later write. It is planted here and has to be gone
    // even though the confirmation was cancelled.
    g_writeBlockFlags[3] = 1;
    form().OnClick(IDC_WRITE_PHONE_BOOK);  // the confirmation cancelled
    EXPECT_TRUE(std::all_of(std::begin(g_writeBlockFlags), std::end(g_writeBlockFlags), [](int f) { return f == 0; }));
    EXPECT_EQ(view.log.back(), "write confirm");
    EXPECT_EQ(g_speedDialMemoryMode[0], 2);
}

// ---- Transfers against the simulated unit ----

namespace {

// Adds a simulated main unit and a virtual clock to the dialog. A test changes config first, then
// calls StartUnit, clicks, and waits for the unit before it looks at what the unit saw.
class MainDialogTransfer : public MainDialogTest {
protected:
    void SetUp() override {
        MainDialogTest::SetUp();
        // A fixed local time makes the date at the head of the data-set file predictable.
        SetLocalClock({2024, 1, 2, 13, 4, 55});
        // The port is fetched when the unit asks for it and not here, because no link exists until
        // OnInitDialog runs at the end of this set-up.
        config.connectBackPort = [] { return App().m_unitLink->ListenPortInUse(); };
        // The unit reads the same virtual time as the program, so the two agree on the length of
        // pauses that take no real time.
        config.clock = [this] { return seam.Now(); };
        config.documents["naisen.txt"] = Document("naisen", "101,101,\x93\xe0\x90\xfc" + ",ﾅｲｾﾝ,\n\n"_sjis);
        // Two entries: 0000 with a number and names, and 0001 with a number and empty name fields.
        config.documents["sys-tan.txt"] = Document(
            "systan", "0000,0312345678,ﾀﾅｶ,"_sjis + "\x93\x63\x92\x86,0,01,0,\n\n0001,0612345678,,,0,01,0,\n\n");
        form().OnInitDialog();
    }
    // The clock is shared by the whole process, so the real one is put back for the tests that
    // follow.
    void TearDown() override { ResetLocalClock(); }

    void StartUnit() {
        // Called again within a test, this replaces the unit of the round before, so every round
        // meets a new one with the config of that moment.
        unit = std::make_unique<SimulatedUnit>(config);
        const int port = unit->Start();
        ASSERT_GT(port, 0);
        // The unit's port is known once it has started, so the form learns it here, before the
        // click.
        form().SetLinkPorts(port, 0);
    }

    // Collects the text of every box in the order shown; comparing the whole list also proves that
    // no further box came up.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& call : boxes.Calls()) texts.push_back(call.text);
        return texts;
    }

    // The state after a transfer, whether it went well or not: buttons and close item work again,
    // and the focus is back on the button that was clicked.
    void ExpectIdleWithFocusOn(int button) const {
        EXPECT_TRUE(view.AllButtonsEnabled());
        EXPECT_TRUE(view.closeItem);
        EXPECT_EQ(view.focus, button);
    }

    // The unit is declared last and so destroyed first, while the clock and the config that it was
    // given still exist.
    VirtualClockSeam seam;
    ScopedTimeSeam seamScope{&seam};
    SimulatedUnitConfig config;
    std::unique_ptr<SimulatedUnit> unit;
};

}  // namespace

TEST_F(MainDialogTransfer, ReadLoadsThePhoneBookAndLeavesItsFiles) {
    g_speedDialMemoryMode[0] = 2;  // changed since the dialog was built: set back first
    StartUnit();
    form().OnClick(IDC_READ_PHONE_BOOK);
    // The unit must have finished before its record of problems is read.
    ASSERT_TRUE(unit->Wait());
    EXPECT_EQ(unit->Problem(), "");

    EXPECT_EQ(Texts(), (std::vector<std::string>{"\n電話帳データの読込を開始します。\n"_sjis,
                                                 "\n電話帳データの読込が正常に終了しました。\n"_sjis}));
    EXPECT_EQ(boxes.Calls()[1].caption, "電話帳データの読込の終了"_sjis);
    EXPECT_EQ(boxes.Calls()[1].icon, MB_ICONINFORMATION);
    EXPECT_EQ(g_speedDialMemoryMode[0], 1);
    EXPECT_EQ(EntryNumber(0), "0312345678");
    EXPECT_EQ(EntryNumber(1), "0612345678");
    SpeedDialRecord working;
    // The read fills the working entries as well as the stored ones; both have to show the new
    // number.
    LoadWorkingSpeedDialEntry(1, working);
    EXPECT_STREQ(working.Number(), "0612345678");
    EXPECT_EQ(g_phoneBookLoaded, 1);
    EXPECT_EQ(g_speedDialCsvHasLineGroup, 0);
    EXPECT_EQ(app.m_unitLink->GetWorkingFolder(), folder.Path());

    // No command-data file stood in the folder.
    const std::string dataSet = ReadAll(folder.File("data-set.txt"));
    ASSERT_EQ(dataSet.size(), 192u);
    // The time set above, 2024-01-02 13:04:55, gives year, month, day, hour and minute as
    // 202401021304; the seconds are left out.
    EXPECT_EQ(dataSet.substr(0, 12), "202401021304");
    EXPECT_EQ(dataSet[190], '\n');
    // The file's 192 bytes end in a line end at index 190 and a zero byte at index 191.
    EXPECT_EQ(dataSet[191], '\0');
    EXPECT_TRUE(std::filesystem::exists(folder.File("sys-tan.txt")));
    EXPECT_TRUE(std::filesystem::exists(folder.File("naisen.txt")));

    EXPECT_EQ(view.log, (std::vector<std::string>{"host", "password", "open transfer 1", "close transfer"}));
    // Other positions between these four are allowed, so the check does not depend on how many
    // steps each file takes.
    EXPECT_TRUE(HoldsInOrder(view.bars, {0, 5, 52, 100})) << ::testing::PrintToString(view.bars);
    EXPECT_TRUE(view.busyAtStart);
    // The program keeps handling window messages while it waits, and the seam counts those passes.
    EXPECT_GE(seam.PumpCount(), BUSY_PUMP_PASSES);
    ExpectIdleWithFocusOn(IDC_READ_PHONE_BOOK);
    EXPECT_EQ(view.shownNormal, 1);
}

TEST_F(MainDialogTransfer, AFailedReadRestoresTheButtonsAndKeepsThePhoneBook) {
    // Run with and without a loaded phone book, since a failed read has to leave the flag at
    // either value.
    for (int loaded : {0, 1}) {
        boxes.Clear();
        view.log.clear();
        view.focus = 0;
        g_phoneBookLoaded = loaded;
        g_speedDialMemoryMode[0] = 1;
        StoreEntryZero();
        config.password = "9999";  // the unit refuses the typed password
        // Started after the password was changed, so that the unit refuses it.
        StartUnit();
        form().OnClick(IDC_READ_PHONE_BOOK);
        ASSERT_TRUE(unit->Wait());

        const auto texts = Texts();
        // At least one more box comes up besides the opening question and the closing error; the
        // number between them is left open.
        ASSERT_GE(texts.size(), 3u);
        EXPECT_EQ(texts.back(), "\n通信エラーが発生しました。\n"_sjis);
        EXPECT_EQ(boxes.Calls().back().caption, ERROR_CAPTION);
        EXPECT_EQ(boxes.Calls().back().icon, MB_ICONWARNING);
        // Only the failed transfer hides its window before closing it; the log of a good read has
        // no such step.
        EXPECT_EQ(view.log,
                  (std::vector<std::string>{"host", "password", "open transfer 1", "hide transfer", "close transfer"}));
        ExpectIdleWithFocusOn(IDC_READ_PHONE_BOOK);
        EXPECT_EQ(view.shownNormal, 0);
        EXPECT_EQ(g_phoneBookLoaded, loaded);
        // Nothing of the unit's phone book may have reached the store: the entry is still the one
        // stored before the click.
        EXPECT_EQ(EntryNumber(0), "0311112222");
        EXPECT_FALSE(std::filesystem::exists(folder.File("data-set.txt")));
    }
}

TEST_F(MainDialogTransfer, ADataSetFileThatCannotBeWrittenDoesNotStopTheLoads) {
    // A folder under the file's name makes the write fail for every user, the superuser included,
    // whom permission bits would not stop.
    std::filesystem::create_directory(folder.File("data-set.txt"));
    StartUnit();
    form().OnClick(IDC_READ_PHONE_BOOK);
    ASSERT_TRUE(unit->Wait());
    // The file that was not written is told in a box of its own, before the
    // loads' end.
    const std::vector<std::string> texts = Texts();
    // Only the last two boxes are looked at: the one about the file, then the message of success,
    // in that order.
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[texts.size() - 2],
              "作業フォルダに「data-set.txt」を書き込めませんでした。読み込んだ電話帳データはそのまま使えます。"_sjis);
    EXPECT_EQ(boxes.Calls()[boxes.Calls().size() - 2].caption, ERROR_CAPTION);
    EXPECT_EQ(texts.back(), "\n電話帳データの読込が正常に終了しました。\n"_sjis);
    // The folder in the way is left standing and is not replaced by the file.
    EXPECT_TRUE(std::filesystem::is_directory(folder.File("data-set.txt")));
    EXPECT_EQ(EntryNumber(0), "0312345678");
    EXPECT_EQ(g_phoneBookLoaded, 1);
    ExpectIdleWithFocusOn(IDC_READ_PHONE_BOOK);
}

TEST_F(MainDialogTransfer, WriteBuildsEveryBlockAndTheUnitGetsTheTickedOnesByteForByte) {
    StoreEntryZero();
    // Stands in for the confirmation dialog, whose ticks reach the write through the global flags:
    // here block 0 of the speed dials and the block of the extensions.
    view.writeConfirm = [] {
        g_writeBlockFlags[0] = 1;
        g_writeBlockFlags[WRITE_BLOCK_EXTENSIONS] = 1;
        return IDOK;
    };
    StartUnit();
    form().OnClick(IDC_WRITE_PHONE_BOOK);
    ASSERT_TRUE(unit->Wait());
    EXPECT_EQ(unit->Problem(), "");
    // A write asks no start question of its own, as the confirmation dialog takes its place, so
    // the message of success is the only box.
    EXPECT_EQ(Texts(), std::vector<std::string>{"\n電話帳データの書込が正常に終了しました。\n"_sjis});
    // All files are built before the transfer opens. The dialog is disabled from the start of the
    // build and enabled again only when the transfer window is open, so no click can come in
    // between.
    EXPECT_EQ(view.log,
              (std::vector<std::string>{"host", "password", "write confirm", "open file build", "disable dialog",
                                        "close file build", "open transfer 2", "enable dialog", "close transfer"}));
    ExpectIdleWithFocusOn(IDC_WRITE_PHONE_BOOK);
    EXPECT_EQ(view.shownNormal, 1);

    std::set<std::string> names;
    for (const auto& [name, body] : unit->Received()) {
        names.insert(name);
        // Compares each body with the file left in the folder, so the unit must have got exactly
        // the bytes that were built.
        EXPECT_EQ(body, ReadAll(folder.File(name))) << name;
    }
    // Two ticks make five files: block 0 is the one file sys-tan0000.txt, while the extensions go
    // out as four.
    EXPECT_EQ(names, (std::set<std::string>{"sys-tan0000.txt", "naisen101.txt", "naisen152.txt", "naisen242.txt",
                                            "naisen344.txt"}));
    EXPECT_NE(ReadAll(folder.File("sys-tan0000.txt")).find("0000,0311112222,"), std::string::npos);
    // The complete documents are written to the folder as well, although the unit does not receive
    // them.
    EXPECT_TRUE(std::filesystem::exists(folder.File("sys-tan.txt")));
    EXPECT_TRUE(std::filesystem::exists(folder.File("naisen.txt")));
}

TEST_F(MainDialogTransfer, AFailedExportStopsTheWriteBeforeItConnects) {
    // A regular file in the middle of the path makes the folder below it impossible to open,
    // whatever rights the user has.
    TempFolder::WriteBytes(folder.File("plain"), "a file, not a folder");
    g_workingFolder = folder.File("plain") + "/sub";
    view.writeConfirm = [] {
        g_writeBlockFlags[0] = 1;
        return IDOK;
    };
    form().OnClick(IDC_WRITE_PHONE_BOOK);
    // The link refuses the folder whose way it cannot open, naming the
    // folder on the way, and says so alone.
    EXPECT_EQ(Texts(),
              std::vector<std::string>{
                  "作業フォルダ「"_sjis + folder.File("plain") + "/sub」への途中のフォルダ「"_sjis +
                  folder.File("plain") + "」は開けない（ないか、フォルダではない）ため、通信を開始できません。"_sjis +
                  "自分だけが書き込めるフォルダ（例えば「mkdir -m 700 ~/pbx」で作ったフォルダ）"_sjis +
                  "に移ってから、本ツールを起動し直してください。"_sjis});
    EXPECT_EQ(boxes.Calls()[0].caption, ERROR_CAPTION);
    // No transfer window appears in the log, and no unit was started: the write ends in the build.
    // The dialog is still enabled again after the failure.
    EXPECT_EQ(view.log, (std::vector<std::string>{"host", "password", "write confirm", "open file build",
                                                  "disable dialog", "close file build", "enable dialog"}));
    EXPECT_TRUE(view.AllButtonsEnabled());
    EXPECT_EQ(view.shownNormal, 0);
    // The password typed for this write is not left in the link after the failure.
    EXPECT_EQ(app.m_unitLink->m_userPassword, "");
}

TEST_F(MainDialogTransfer, WithoutAWorkingFolderTheProgramsFolderIsUsed) {
    // An empty working folder is what start-up leaves when the current directory is too long.
    g_workingFolder.clear();
    // The program's folder is given with a final slash, while the link must report it without one,
    // as the check of GetWorkingFolder below shows.
    FakeProgramFolder programFolder(folder.Path() + "/");
    ScopedProgramFolder useProgramFolder(&programFolder);
    StartUnit();
    form().OnClick(IDC_READ_PHONE_BOOK);
    ASSERT_TRUE(unit->Wait());
    EXPECT_EQ(Texts().back(), "\n電話帳データの読込が正常に終了しました。\n"_sjis);
    EXPECT_EQ(app.m_unitLink->GetWorkingFolder(), folder.Path());
    EXPECT_EQ(EntryNumber(0), "0312345678");
    for (const char* name : {"sys-tan.txt", "naisen.txt", "data-set.txt"})
        EXPECT_TRUE(std::filesystem::exists(folder.File(name))) << name;
}

TEST_F(MainDialogTransfer, AFolderTooDeepForTheTransferFilesIsNamedAsTheCause) {
    // 250 bytes: the folder itself fits, the temporary files in it do not.
    const std::string deep = folder.Path() + "/" + std::string(250 - folder.Path().size() - 1, 'd');
    // The folder can be created at this length, so the failure comes from the names to be put in
    // it and not from the folder.
    std::filesystem::create_directory(deep);
    g_workingFolder = deep;
    const std::string tooDeep = "作業フォルダの階層が深すぎるため、通信用ファイルを作成できません。"_sjis;
    // Both kinds of read are tried with no unit running. The first box is the start question of
    // that read, which is why it is taken from the list and not spelled out.
    for (int button : {IDC_READ_PHONE_BOOK, IDC_READ_HISTORY}) {
        boxes.Clear();
        form().OnClick(button);
        // One box, the true one: nothing went out that could have failed.
        EXPECT_EQ(Texts(), (std::vector<std::string>{Texts().front(), tooDeep}));
        ExpectIdleWithFocusOn(button);
    }
    // A write says so before it writes a file.
    boxes.Clear();
    view.log.clear();
    view.writeConfirm = [] {
        g_writeBlockFlags[0] = 1;
        return IDOK;
    };
    form().OnClick(IDC_WRITE_PHONE_BOOK);
    EXPECT_EQ(Texts(), std::vector<std::string>{tooDeep});
    EXPECT_EQ(boxes.Calls()[0].caption, ERROR_CAPTION);
    EXPECT_EQ(view.log, (std::vector<std::string>{"host", "password", "write confirm", "open file build",
                                                  "disable dialog", "close file build", "enable dialog"}));
    // Neither the two reads nor the write left a file, not even a partly written one.
    EXPECT_TRUE(std::filesystem::is_empty(deep));
    EXPECT_EQ(app.m_unitLink->m_userPassword, "");
}

TEST_F(MainDialogTransfer, HistoryReadStoresTheCallsOfTheUnit) {
    config.documents["naityaklog.txt"] =
        Document("naityaklog", "2,20240101,1200,1201,101,A,1,B,1,,C,1,1202,60,1,0,\n\n");
    // A changed byte has to be set back by a history read too, not just by a phone book read.
    g_speedDialMemoryMode[0] = 2;
    StartUnit();
    form().OnClick(IDC_READ_HISTORY);
    ASSERT_TRUE(unit->Wait());
    EXPECT_EQ(unit->Problem(), "");
    EXPECT_EQ(Texts(), (std::vector<std::string>{"\n内線着信履歴データの読込を開始します。\n"_sjis,
                                                 "\n内線着信履歴データの読込が正常に終了しました。\n"_sjis}));
    EXPECT_EQ(boxes.Calls()[0].caption, "内線着信履歴データの読込確認"_sjis);
    EXPECT_EQ(boxes.Calls()[1].caption, "内線着信履歴データの読込の終了"_sjis);
    EXPECT_EQ(g_speedDialMemoryMode[0], 1);
    // A record's place follows from its item number: the one call sent has number 2 and lands at
    // index 1, while index 0 stays empty with number 0.
    EXPECT_EQ(g_callHistory[0].ItemNumber(), 0);
    EXPECT_EQ(g_callHistory[1].ItemNumber(), 2);
    EXPECT_STREQ(g_callHistory[1].Text(CallHistoryField::CallerName), "A");
    EXPECT_EQ(view.log, (std::vector<std::string>{"host", "password", "open transfer 5", "close transfer"}));
    EXPECT_TRUE(view.busyAtStart);
    ExpectIdleWithFocusOn(IDC_READ_HISTORY);
    EXPECT_EQ(view.shownNormal, 1);
}

TEST_F(MainDialogTransfer, AFailedHistoryReadKeepsTheStore) {
    CallHistoryRecord record;
    record.SetItemNumber(1);
    // Item 1 goes to index 0, the place it would have after a read, and must still be there after
    // the failure.
    StoreCallHistoryRecord(0, record);
    config.password = "9999";
    StartUnit();
    form().OnClick(IDC_READ_HISTORY);
    ASSERT_TRUE(unit->Wait());
    EXPECT_EQ(Texts().back(), "\n通信エラーが発生しました。\n"_sjis);
    EXPECT_EQ(g_callHistory[0].ItemNumber(), 1);
    ExpectIdleWithFocusOn(IDC_READ_HISTORY);
    EXPECT_EQ(view.shownNormal, 0);
}

// Another file put under a received file's name after the link wrote it
// (as another user could rename one over it in a shared folder) is not what
// the dialog loads: it loads the file as the link received it.
TEST_F(MainDialogTransfer, TheReceivedFilesAreLoadedAsTheLinkWroteThem) {
    config.documents["naityaklog.txt"] =
        Document("naityaklog", "2,20240101,1200,1201,101,A,1,B,1,,C,1,1202,60,1,0,\n\n");
    // Once the file stands, a forged copy of it is renamed over it.
    struct SwappingSeam : VirtualClockSeam {
        // The file to watch, and the text in it to exchange; from must occur in the file, because
        // replace throws when the search finds nothing.
        std::string path, from, to;
        bool swapped = false;
        // The program's pauses come through this call, which gives the test a moment in the middle
        // of the transfer. The first pause after the file appears makes the exchange, and the flag
        // keeps it from happening twice.
        void Sleep(uint32_t milliseconds) override {
            if (!swapped && std::filesystem::exists(path)) {
                std::string bytes = ReadAll(path);
                bytes.replace(bytes.find(from), from.size(), to);
                TempFolder::WriteBytes(path + ".forged", bytes);
                // The rename gives the name to a different file. A descriptor opened earlier still
                // reads the first one, whereas opening the path again would give the changed text.
                std::filesystem::rename(path + ".forged", path);
                swapped = true;
            }
            // The virtual clock must still move on, or the waits that depend on it would not end.
            VirtualClockSeam::Sleep(milliseconds);
        }
    };
    struct Case {
        int button;
        const char* name;
        std::string from, to;
        // Looks for the unit's own value in the store: the changed value there would mean that the
        // file was read again by its name.
        std::function<void()> check;
    } cases[] = {
        {IDC_READ_PHONE_BOOK, "sys-tan.txt", "0312345678", "0666666666",
         [this] { EXPECT_EQ(EntryNumber(0), "0312345678"); }},
        {IDC_READ_HISTORY, "naityaklog.txt", ",A,", ",Z,",
         [] { EXPECT_STREQ(g_callHistory[1].Text(CallHistoryField::CallerName), "A"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SwappingSeam swapping;
        swapping.path = folder.File(c.name);
        swapping.from = c.from;
        swapping.to = c.to;
        // Takes the place of the fixture's clock for this round and ends before the swapping seam
        // does, as it is declared after it.
        ScopedTimeSeam useSwapping{&swapping};
        boxes.Clear();
        StartUnit();
        form().OnClick(c.button);
        ASSERT_TRUE(unit->Wait());
        // Without this the test would pass even if no exchange had taken place.
        EXPECT_TRUE(swapping.swapped);
        // The changed file is still the one under the name at the end, so the right values in the
        // store cannot have come from reading it there.
        EXPECT_NE(ReadAll(swapping.path).find(c.to), std::string::npos);
        EXPECT_EQ(Texts().size(), 2u);
        c.check();
    }
}

// A working folder that the link refuses: one box, the link's, for a read
// and for a write; nothing connects and nothing is written.
TEST_F(MainDialogTransfer, ARefusedWorkingFolderIsToldInOneBox) {
    // Mode 0777 lets everyone write and has no sticky bit, so any user could rename or remove
    // files of others in this folder.
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0777), 0);
    const std::string refusal =
        "作業フォルダ「"_sjis + folder.Path() +
        "」は他のユーザーも書き込めて、スティッキービットがない（他のユーザーがファイルを置き換えられる）ため、通信を開始できません。「chmod go-w "_sjis +
        folder.Path() + "」で書き込みの権限を外してから、やり直してください。"_sjis;
    form().OnClick(IDC_READ_PHONE_BOOK);
    // The start question comes first and the refusal second; no general message about a failed
    // transfer may follow it.
    EXPECT_EQ(Texts(), (std::vector<std::string>{Texts().front(), refusal}));
    ExpectIdleWithFocusOn(IDC_READ_PHONE_BOOK);
    boxes.Clear();
    view.writeConfirm = [] {
        g_writeBlockFlags[0] = 1;
        return IDOK;
    };
    form().OnClick(IDC_WRITE_PHONE_BOOK);
    EXPECT_EQ(Texts(), std::vector<std::string>{refusal});
    EXPECT_TRUE(view.AllButtonsEnabled());
    // Holds after both the read and the write, so the refusal comes before any file is created,
    // temporary ones included.
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}
