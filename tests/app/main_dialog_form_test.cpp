// The application object and the main dialog's logic, driven through a
// recording view: start-up and shut-down, the exit question, opening the
// editor, "data-set.txt", the call-history file, and the transfers against
// the simulated main unit (its pauses on a virtual clock).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "app/main_app.h"
#include "app/main_dialog_form.h"
#include "app/menu_dialogs.h"
#include "app/received_files.h"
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
#include "tests/support/image_fixture.h"
#include "tests/support/simulated_unit.h"
#include "tests/support/sjis_literal.h"
#include "tests/support/temp_folder.h"

namespace {

// The main dialog as the form sees it: every call recorded, the input
// dialogs answered by scripts, the transfer progress dialog a window under
// its caption whose bar follows the messages it gets.
class RecordingView : public IMainDialogView {
public:
    WindowHandle Handle() const override { return m_window.Handle(); }

    int RunHostDialog(CUnitLink& link, int port) override {
        log.push_back("host");
        return host(link, port);
    }
    int RunPasswordDialog(std::string& typed) override {
        log.push_back("password");
        return password(typed);
    }
    int RunWriteConfirmDialog() override {
        log.push_back("write confirm");
        return writeConfirm();
    }
    void OpenProgress(ProgressKind kind, int mode) override {
        log.push_back(kind == ProgressKind::Transfer ? "open transfer " + std::to_string(mode) : "open file build");
        m_progress[int(kind)] = std::make_unique<ScopedWindow>(ProgressCaption(kind));
        if (kind == ProgressKind::Transfer) {
            m_bar = std::make_unique<ProgressState>(kind);
            m_bar->SetView([this](int bar, const std::string&) { bars.push_back(bar); });
        }
    }
    void SendTransferPosition(int position) override {
        if (position == 0) {
            busyAtStart =
                !closeItem && std::none_of(std::begin(MAIN_OPERATION_BUTTONS), std::end(MAIN_OPERATION_BUTTONS),
                                           [this](int id) { return enabled.count(id) == 0 || enabled[id]; });
        }
        DrainTransfer();
        if (m_bar) m_bar->Handle(WM_PROGRESS_POS, uintptr_t(position));
    }
    void HideProgress(ProgressKind kind) override { log.push_back(std::string("hide ") + KindName(kind)); }
    void CloseProgress(ProgressKind kind) override {
        if (kind == ProgressKind::Transfer) DrainTransfer();
        m_progress[int(kind)].reset();
        log.push_back(std::string("close ") + KindName(kind));
    }
    void EnableControl(int id, bool on) override { enabled[id] = on; }
    void EnableCloseItem(bool on) override { closeItem = on; }
    void EnableDialog(bool on) override { log.push_back(on ? "enable dialog" : "disable dialog"); }
    void FocusControl(int id) override { focus = id; }
    void SetControlText(int id, const std::string& text) override { texts[id] = text; }
    void CheckRadio(int id) override { checked.insert(id); }
    void ShowNormal() override { ++shownNormal; }
    void EndDialog(int result) override { ended = result; }

    bool AllButtonsEnabled() const {
        return std::all_of(std::begin(MAIN_OPERATION_BUTTONS), std::end(MAIN_OPERATION_BUTTONS),
                           [this](int id) { return enabled.count(id) == 0 || enabled.at(id); });
    }

    std::function<int(CUnitLink&, int)> host = [](CUnitLink& link, int port) {
        link.SetHost("127.0.0.1", port);
        return IDOK;
    };
    std::function<int(std::string&)> password = [](std::string& typed) {
        typed = "1234";
        return IDOK;
    };
    std::function<int()> writeConfirm = [] { return IDCANCEL; };

    std::vector<std::string> log;
    std::vector<int> bars;
    std::map<int, bool> enabled;
    bool closeItem = true;
    // The buttons and the Close item were disabled when the link started.
    bool busyAtStart = false;
    int focus = 0;
    std::map<int, std::string> texts;
    std::set<int> checked;
    int shownNormal = 0;
    int ended = 0;

private:
    static const char* KindName(ProgressKind kind) {
        return kind == ProgressKind::Transfer ? "transfer" : "file build";
    }
    void DrainTransfer() {
        if (m_bar && m_progress[0]) m_bar->DrainQueue(m_progress[0]->Handle());
    }

    ScopedWindow m_window{"main dialog"};
    std::unique_ptr<ScopedWindow> m_progress[2];
    std::unique_ptr<ProgressState> m_bar;
};

// Records which menu ran.
class RecordingMenus : public IMenuDialogs {
public:
    void RunPhoneBookMenu() override { runs.push_back("phone book"); }
    void RunCallHistoryMenu() override { runs.push_back("call history"); }
    std::vector<std::string> runs;
};

// A unit link that counts its deletions.
class CountedLink : public CUnitLink {
public:
    explicit CountedLink(int& deletions) : CUnitLink(NO_WINDOW), m_deletions(deletions) {}
    ~CountedLink() override { ++m_deletions; }

private:
    int& m_deletions;
};

std::string ReadAll(const std::string& path) {
    std::vector<uint8_t> bytes = TempFolder::ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

std::string Document(const std::string& element, const std::string& rows) {
    return "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<root>\r\n<" + element + ">\n" + rows + "</" + element +
           ">\r\n</root>\r\n";
}

// True when `values` holds `wanted` in that order (other values between).
bool HoldsInOrder(const std::vector<int>& values, const std::vector<int>& wanted) {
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
        g_workingFolder = folder.Path();
        // Built after the cold start, from whose memory byte it starts.
        formHolder = std::make_unique<MainDialogForm>(view);
    }

    // The speed-dial entry 0000 holds a number.
    static void StoreEntryZero() {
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
    std::unique_ptr<MainDialogForm> formHolder;
    MainDialogForm& form() { return *formHolder; }
};

}  // namespace

// ---- The application object ----

TEST(MainAppTest, StartUpPreparesTheStateBeforeTheMainDialogRuns) {
    ResetImageForTest();
    g_duplicateCheck = 0;
    g_duplicateCount = 7;
    g_speedDialMemoryMode[0] = 2;
    g_extensionUsageIndex[0].count = 3;
    int starts = 0, stops = 0, dialogs = 0;
    CMainApp app(AppServices{[&] { return ++starts, 0; }, [&] { ++stops; },
                             [&](CMainApp& running) {
                                 ++dialogs;
                                 EXPECT_EQ(&running, &App());
                                 EXPECT_EQ(running.m_unitLink, nullptr);
                                 EXPECT_EQ(g_duplicateCheck, 1);
                                 EXPECT_EQ(g_duplicateCount, 0);
                                 EXPECT_EQ(g_speedDialMemoryMode[0], 1);
                                 EXPECT_EQ(g_extensionUsageIndex[0].count, 0);
                                 EXPECT_EQ(g_extensionUsageIndex[107].entry[29], -1);
                                 char cwd[4096];
                                 ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
                                 EXPECT_EQ(g_workingFolder, cwd);
                                 EXPECT_EQ(stops, 0);
                             }});
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(app.ExitInstance(), 0);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(stops, 1);
}

TEST(MainAppTest, ACurrentDirectoryTooLongForTheWorkingFolderLeavesItEmpty) {
    ResetImageForTest();
    TempFolder folder;
    char previous[4096];
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    // Folders of exactly WORKING_FOLDER_LIMIT bytes and of one byte more.
    const std::string fits = folder.Path() + "/" + std::string(200, 'a') + "/" +
                             std::string(WORKING_FOLDER_LIMIT - folder.Path().size() - 202, 'b');
    ASSERT_EQ(fits.size(), WORKING_FOLDER_LIMIT);
    std::filesystem::create_directories(fits);
    std::filesystem::create_directory(fits + "c");
    for (const std::string& current : {fits, fits + "c"}) {
        ASSERT_EQ(::chdir(current.c_str()), 0);
        g_workingFolder = "stale";
        CMainApp app(AppServices{[] { return 0; }, [] {}, [](CMainApp&) {}});
        app.Run();
        EXPECT_EQ(g_workingFolder, current.size() <= WORKING_FOLDER_LIMIT ? current : "") << current.size();
    }
    ASSERT_EQ(::chdir(previous), 0);
}

TEST(MainAppTest, ASocketStartThatFailsShowsNoDialogAndLeavesNoLinkToDelete) {
    ResetImageForTest();
    int stops = 0, dialogs = 0;
    CMainApp app(AppServices{[] { return -1; }, [&] { ++stops; }, [&](CMainApp&) { ++dialogs; }});
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(app.m_unitLink, nullptr);
}

TEST(MainAppTest, ShutDownDeletesTheLinkOnceWhateverWayTheDialogEnded) {
    ResetImageForTest();
    FakeMessageBox boxes;
    ScopedMessageBox boxScope(&boxes);
    for (int result : {IDOK, IDCANCEL}) {
        int deletions = 0, stops = 0;
        CMainApp app(AppServices{{},
                                 [&] { ++stops; },
                                 [&](CMainApp& running) {
                                     running.m_unitLink = std::make_unique<CountedLink>(deletions);
                                     RecordingView view;
                                     MainDialogForm form(view);
                                     form.OnInitDialog();  // keeps the link it finds
                                     boxes.Answer(IDNO);
                                     EXPECT_FALSE(form.RequestExit(result));
                                     EXPECT_TRUE(form.RequestExit(result));
                                     EXPECT_EQ(view.ended, result);
                                 }});
        EXPECT_EQ(app.Run(), 0);
        EXPECT_EQ(deletions, 1);
        EXPECT_EQ(stops, 1);
        EXPECT_EQ(app.m_unitLink, nullptr);
    }
}

// ---- The dialog ----

TEST_F(MainDialogTest, InitialisationShowsTheVersionsCreatesTheLinkOnceAndChecksTheRadios) {
    form().OnInitDialog();
    EXPECT_EQ(view.texts[IDC_VERSION_TEXT], "バージョン： \tVer 5.2.0.1"_sjis);
    EXPECT_EQ(view.texts[IDC_UNIT_VERSIONS_TEXT], "対応主装置版数：「1-X」～「5-X」"_sjis);
    EXPECT_EQ(view.checked, (std::set<int>{IDC_DUPLICATE_CHECK_ON, IDC_MEMORY_600}));
    CUnitLink* link = app.m_unitLink.get();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->m_creatorWindow, view.Handle());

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
        g_speedDialMemoryMode[0] = 1;
        StoreEntryZero();
        g_speedDialMemoryMode[0] = c.byte;  // as a programming command may change it
        g_phoneBookLoaded = c.loaded;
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
        EXPECT_EQ(menus.runs, c.opened ? std::vector<std::string>{"phone book"} : std::vector<std::string>{});
        EXPECT_EQ(view.shownNormal, c.opened ? 1 : 0);
        EXPECT_EQ(g_speedDialMemoryMode[0], c.byteAfter);
        g_speedDialMemoryMode[0] = 1;
        EXPECT_EQ(EntryNumber(0), c.cleared ? "" : "0311112222");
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
    for (int button : {IDC_READ_PHONE_BOOK, IDC_WRITE_PHONE_BOOK}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            view.log.clear();
            view.shownNormal = 0;
            view.host = [&](CUnitLink&, int) { return c.hostCancelled ? IDCANCEL : IDOK; };
            view.password = [](std::string&) { return IDCANCEL; };
            g_speedDialMemoryMode[0] = 2;
            form().OnClick(button);
            EXPECT_EQ(g_speedDialMemoryMode[0], 2);
            EXPECT_EQ(view.shownNormal, 1);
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
    EXPECT_EQ(view.shownNormal, 0);
    EXPECT_EQ(app.m_unitLink->m_unitHost, "127.0.0.1");
    EXPECT_EQ(app.m_unitLink->m_userPassword, "");

    g_writeBlockFlags[3] = 1;
    form().OnClick(IDC_WRITE_PHONE_BOOK);  // the confirmation cancelled
    EXPECT_TRUE(std::all_of(std::begin(g_writeBlockFlags), std::end(g_writeBlockFlags), [](int f) { return f == 0; }));
    EXPECT_EQ(view.log.back(), "write confirm");
    EXPECT_EQ(g_speedDialMemoryMode[0], 2);
}

// ---- "data-set.txt" ----

TEST_F(MainDialogTest, DataSetFileIsTheBlankHeaderThenTheCommandDataRecords) {
    ScopedLocalClock clock(LocalDateTime{2024, 3, 4, 5, 6, 7});
    std::memcpy(UserHeaderFields, "not copied", 10);  // the header's fields stay blank
    const std::string header = "202403040506," + std::string(24, ' ') + "," + std::string(24, ' ') + "," +
                               std::string(24, ' ') + "," + std::string(24, ' ') + "," + std::string(72, ' ') +
                               ",    \n" + std::string(1, '\0');
    ASSERT_EQ(header.size(), 192u);
    const std::string dataFolder = folder.Path() + "/";
    ASSERT_TRUE(WriteDataSetFile(dataFolder));
    EXPECT_EQ(ReadAll(folder.File("data-set.txt")), header);

    auto record = [](const std::string& text) {
        std::string r = text;
        r.resize(192, '\0');
        return r;
    };
    // Two records after the header record, each with leading blanks; a
    // short last chunk is written as far as it goes.
    TempFolder::WriteBytes(folder.File("dset-100.txt"),
                           record("skipped header") + record("  \t*100#1#") + record("\r\n *100#2#") + " \ntail");
    TempFolder::WriteBytes(folder.File("dset-000.txt"), record("header") + record("first"));
    TempFolder::WriteBytes(folder.File("dset-900.txt"), record("header") + record("never read"));
    TempFolder::WriteBytes(folder.File("dset-9000.txt"), record("header") + record("last"));
    TempFolder::WriteBytes(folder.File("dset-200.txt"), "shorter than its header");
    ASSERT_TRUE(WriteDataSetFile(dataFolder));
    EXPECT_EQ(ReadAll(folder.File("data-set.txt")), header + "first*100#1#*100#2#taillast");

    EXPECT_FALSE(WriteDataSetFile(folder.File("missing") + "/"));
}

// ---- Transfers against the simulated unit ----

namespace {

class MainDialogTransfer : public MainDialogTest {
protected:
    void SetUp() override {
        MainDialogTest::SetUp();
        SetLocalClock({2024, 1, 2, 13, 4, 55});
        config.connectBackPort = [] { return App().m_unitLink->ListenPortInUse(); };
        config.clock = [this] { return seam.Now(); };
        config.documents["naisen.txt"] = Document("naisen", "101,101,\x93\xe0\x90\xfc" + ",ﾅｲｾﾝ,\n\n"_sjis);
        config.documents["sys-tan.txt"] = Document(
            "systan", "0000,0312345678,ﾀﾅｶ,"_sjis + "\x93\x63\x92\x86,0,01,0,\n\n0001,0612345678,,,0,01,0,\n\n");
        form().OnInitDialog();
    }
    void TearDown() override { ResetLocalClock(); }

    void StartUnit() {
        unit = std::make_unique<SimulatedUnit>(config);
        const int port = unit->Start();
        ASSERT_GT(port, 0);
        form().SetLinkPorts(port, 0);
    }

    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& call : boxes.Calls()) texts.push_back(call.text);
        return texts;
    }

    void ExpectIdleWithFocusOn(int button) const {
        EXPECT_TRUE(view.AllButtonsEnabled());
        EXPECT_TRUE(view.closeItem);
        EXPECT_EQ(view.focus, button);
    }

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
    LoadWorkingSpeedDialEntry(1, working);
    EXPECT_STREQ(working.Number(), "0612345678");
    EXPECT_EQ(g_phoneBookLoaded, 1);
    EXPECT_EQ(g_speedDialCsvHasLineGroup, 0);
    EXPECT_EQ(app.m_unitLink->GetWorkingFolder(), folder.Path());

    // No command-data file stood in the folder.
    const std::string dataSet = ReadAll(folder.File("data-set.txt"));
    ASSERT_EQ(dataSet.size(), 192u);
    EXPECT_EQ(dataSet.substr(0, 12), "202401021304");
    EXPECT_EQ(dataSet[190], '\n');
    EXPECT_EQ(dataSet[191], '\0');
    EXPECT_TRUE(std::filesystem::exists(folder.File("sys-tan.txt")));
    EXPECT_TRUE(std::filesystem::exists(folder.File("naisen.txt")));

    EXPECT_EQ(view.log, (std::vector<std::string>{"host", "password", "open transfer 1", "close transfer"}));
    EXPECT_TRUE(HoldsInOrder(view.bars, {0, 5, 52, 100})) << ::testing::PrintToString(view.bars);
    EXPECT_TRUE(view.busyAtStart);
    EXPECT_GE(seam.PumpCount(), BUSY_PUMP_PASSES);
    ExpectIdleWithFocusOn(IDC_READ_PHONE_BOOK);
    EXPECT_EQ(view.shownNormal, 1);
}

TEST_F(MainDialogTransfer, AFailedReadRestoresTheButtonsAndKeepsThePhoneBook) {
    for (int loaded : {0, 1}) {
        boxes.Clear();
        view.log.clear();
        view.focus = 0;
        g_phoneBookLoaded = loaded;
        g_speedDialMemoryMode[0] = 1;
        StoreEntryZero();
        config.password = "9999";  // the unit refuses the typed password
        StartUnit();
        form().OnClick(IDC_READ_PHONE_BOOK);
        ASSERT_TRUE(unit->Wait());

        const auto texts = Texts();
        ASSERT_GE(texts.size(), 3u);
        EXPECT_EQ(texts.back(), "\n通信エラーが発生しました。\n"_sjis);
        EXPECT_EQ(boxes.Calls().back().caption, ERROR_CAPTION);
        EXPECT_EQ(boxes.Calls().back().icon, MB_ICONWARNING);
        EXPECT_EQ(view.log,
                  (std::vector<std::string>{"host", "password", "open transfer 1", "hide transfer", "close transfer"}));
        ExpectIdleWithFocusOn(IDC_READ_PHONE_BOOK);
        EXPECT_EQ(view.shownNormal, 0);
        EXPECT_EQ(g_phoneBookLoaded, loaded);
        EXPECT_EQ(EntryNumber(0), "0311112222");
        EXPECT_FALSE(std::filesystem::exists(folder.File("data-set.txt")));
    }
}

TEST_F(MainDialogTransfer, ADataSetFileThatCannotBeWrittenDoesNotStopTheLoads) {
    std::filesystem::create_directory(folder.File("data-set.txt"));
    StartUnit();
    form().OnClick(IDC_READ_PHONE_BOOK);
    ASSERT_TRUE(unit->Wait());
    EXPECT_EQ(Texts().back(), "\n電話帳データの読込が正常に終了しました。\n"_sjis);
    EXPECT_EQ(EntryNumber(0), "0312345678");
    EXPECT_EQ(g_phoneBookLoaded, 1);
    ExpectIdleWithFocusOn(IDC_READ_PHONE_BOOK);
}

TEST_F(MainDialogTransfer, WriteBuildsEveryBlockAndTheUnitGetsTheTickedOnesByteForByte) {
    StoreEntryZero();
    view.writeConfirm = [] {
        g_writeBlockFlags[0] = 1;
        g_writeBlockFlags[WRITE_BLOCK_EXTENSIONS] = 1;
        return IDOK;
    };
    StartUnit();
    form().OnClick(IDC_WRITE_PHONE_BOOK);
    ASSERT_TRUE(unit->Wait());
    EXPECT_EQ(unit->Problem(), "");
    EXPECT_EQ(Texts(), std::vector<std::string>{"\n電話帳データの書込が正常に終了しました。\n"_sjis});
    EXPECT_EQ(view.log,
              (std::vector<std::string>{"host", "password", "write confirm", "open file build", "disable dialog",
                                        "close file build", "open transfer 2", "enable dialog", "close transfer"}));
    ExpectIdleWithFocusOn(IDC_WRITE_PHONE_BOOK);
    EXPECT_EQ(view.shownNormal, 1);

    std::set<std::string> names;
    for (const auto& [name, body] : unit->Received()) {
        names.insert(name);
        EXPECT_EQ(body, ReadAll(folder.File(name))) << name;
    }
    EXPECT_EQ(names, (std::set<std::string>{"sys-tan0000.txt", "naisen101.txt", "naisen152.txt", "naisen242.txt",
                                            "naisen344.txt"}));
    EXPECT_NE(ReadAll(folder.File("sys-tan0000.txt")).find("0000,0311112222,"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(folder.File("sys-tan.txt")));
    EXPECT_TRUE(std::filesystem::exists(folder.File("naisen.txt")));
}

TEST_F(MainDialogTransfer, AFailedExportStopsTheWriteBeforeItConnects) {
    TempFolder::WriteBytes(folder.File("plain"), "a file, not a folder");
    g_workingFolder = folder.File("plain") + "/sub";
    view.writeConfirm = [] {
        g_writeBlockFlags[0] = 1;
        return IDOK;
    };
    form().OnClick(IDC_WRITE_PHONE_BOOK);
    EXPECT_EQ(Texts(), std::vector<std::string>{"\nファイルデータ保存エラー発生\n"_sjis});
    EXPECT_EQ(boxes.Calls()[0].caption, ERROR_CAPTION);
    EXPECT_EQ(view.log, (std::vector<std::string>{"host", "password", "write confirm", "open file build",
                                                  "disable dialog", "close file build", "enable dialog"}));
    EXPECT_TRUE(view.AllButtonsEnabled());
    EXPECT_EQ(view.shownNormal, 0);
    EXPECT_EQ(app.m_unitLink->m_userPassword, "");
}

TEST_F(MainDialogTransfer, WithoutAWorkingFolderTheProgramsFolderIsUsed) {
    g_workingFolder.clear();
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
    std::filesystem::create_directory(deep);
    g_workingFolder = deep;
    const std::string tooDeep = "作業フォルダの階層が深すぎるため、通信用ファイルを作成できません。"_sjis;
    for (int button : {IDC_READ_PHONE_BOOK, IDC_READ_HISTORY}) {
        boxes.Clear();
        form().OnClick(button);
        EXPECT_EQ(Texts(), (std::vector<std::string>{Texts().front(), tooDeep, "\n通信エラーが発生しました。\n"_sjis}));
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
    EXPECT_TRUE(std::filesystem::is_empty(deep));
    EXPECT_EQ(app.m_unitLink->m_userPassword, "");
}

// ---- The call-history read ----

namespace {

class CallHistoryFileTest : public ImageTest {
protected:
    static std::string Row(int64_t item, const std::string& date) {
        return std::to_string(item) + "," + date + ",1200,1201,101,A,1,B,1,,C,1,1202,60,1,0\r\n";
    }
    static std::string DateOf(int slot) { return g_callHistory[slot].Text(CallHistoryField::Date); }
    bool Read(const std::string& content) {
        TempFolder::WriteBytes(folder.File("naityaklog.txt"), content);
        return ReadCallHistoryFile(folder.Path() + "/");
    }
    static std::string HeaderLine(const std::string& firstField) {
        return "202401021304," + firstField + std::string(24 - firstField.size(), ' ') + "," + std::string(24, ' ') +
               "," + std::string(24, ' ') + "," + std::string(24, ' ') + "," + std::string(72, ' ') + ",    \r\n";
    }
    static std::string FirstField() { return std::string(reinterpret_cast<const char*>(UserHeaderFields), 24); }

    TempFolder folder;
    const std::string csvHeader = "項番,発信日付\r\n"_sjis;
};

}  // namespace

TEST_F(CallHistoryFileTest, TheFirstLineGivesTheUserFieldsOnlyWhenItBeginsWithTwo) {
    std::memcpy(UserHeaderFields, "earlier", 7);
    ASSERT_TRUE(Read(""));
    EXPECT_EQ(FirstField(), std::string(24, ' '));
    for (int slot = 0; slot < CALL_HISTORY_SLOTS; ++slot) ASSERT_EQ(g_callHistory[slot].ItemNumber(), 0) << slot;

    ASSERT_TRUE(Read(HeaderLine("SITE A") + csvHeader + Row(1, "20240101")));
    EXPECT_EQ(FirstField(), "SITE A" + std::string(18, ' '));
    EXPECT_EQ(DateOf(0), "20240101");

    // A first line that is not a header record is still not a row, and the
    // second line is dropped whatever it holds.
    ASSERT_TRUE(Read(Row(5, "20240105") + Row(6, "20240106") + Row(7, "20240107")));
    EXPECT_EQ(FirstField(), std::string(24, ' '));
    EXPECT_EQ(g_callHistory[4].ItemNumber(), 0);
    EXPECT_EQ(g_callHistory[5].ItemNumber(), 0);
    EXPECT_EQ(DateOf(6), "20240107");
}

TEST_F(CallHistoryFileTest, RowsGoToTheirItemsAndTheRestOfTheStoreStays) {
    for (int item = 1; item <= 50; ++item) {
        CallHistoryRecord record;
        record.SetItemNumber(uint16_t(item));
        record.SetText(CallHistoryField::Date, "imported");
        StoreCallHistoryRecord(uint16_t(item - 1), record);
    }
    std::string rows;
    for (int item = 1; item <= 10; ++item) rows += Row(item, "new");
    rows += Row(3, "later");  // two rows of one item: the later one stays
    for (int64_t item : {0LL, 3001LL, 65537LL}) rows += Row(item, "nowhere");
    rows += ",nowhere,\r\nx,nowhere,\r\n";  // empty and not numeric
    ASSERT_TRUE(Read(HeaderLine("") + csvHeader + rows));
    EXPECT_EQ(DateOf(0), "new");
    EXPECT_EQ(DateOf(2), "later");
    EXPECT_EQ(DateOf(9), "new");
    EXPECT_EQ(DateOf(10), "imported");
    EXPECT_EQ(DateOf(49), "imported");
    EXPECT_EQ(g_callHistory[50].ItemNumber(), 0);
    EXPECT_EQ(g_callHistory[CALL_HISTORY_SLOTS - 1].ItemNumber(), 0);
}

TEST_F(CallHistoryFileTest, AtMostThreeThousandAndOneRowsAreRead) {
    // Row k holds item (k - 1) % 3000 + 1: row 3,001 names item 1 again, row
    // 3,002 item 2.
    std::string rows;
    for (int k = 1; k <= 3100; ++k) rows += Row((k - 1) % 3000 + 1, k <= 3000 ? "first" : "second");
    ASSERT_TRUE(Read(HeaderLine("") + csvHeader + rows));
    EXPECT_EQ(DateOf(0), "second");
    EXPECT_EQ(DateOf(1), "first");
    EXPECT_EQ(DateOf(2999), "first");
}

TEST_F(CallHistoryFileTest, AMissingFileChangesNothing) {
    std::memcpy(UserHeaderFields, "earlier", 7);
    EXPECT_FALSE(ReadCallHistoryFile(folder.Path() + "/"));
    EXPECT_EQ(FirstField().substr(0, 7), "earlier");
}

TEST_F(MainDialogTransfer, HistoryReadStoresTheCallsOfTheUnit) {
    config.documents["naityaklog.txt"] =
        Document("naityaklog", "2,20240101,1200,1201,101,A,1,B,1,,C,1,1202,60,1,0,\n\n");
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
