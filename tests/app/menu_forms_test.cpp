// The menus' logic with a recording server, launcher, memory figure, program
// folder and message box, on the real phone-book copies.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/menu_forms.h"
#include "app/phone_book_file_form.h"
#include "app/texts.h"
#include "engine/system_image.h"
#include "phonebook/phone_book_image.h"
#include "platform/browser_launcher.h"
#include "platform/memory_status.h"
#include "platform/message_box.h"
#include "platform/program_folder.h"
#include "testing/fake_browser_launcher.h"
#include "testing/fake_editor_server.h"
#include "testing/fake_memory_status.h"
#include "testing/fake_message_box.h"
#include "testing/fake_program_folder.h"
#include "tests/support/image_fixture.h"
#include "web/http_server.h"
#include "web/image_lock.h"

namespace {

// True when another thread holds ImageLock.
bool ImageLockHeldElsewhere() {
    // The probe needs a thread of its own: try_lock called by the thread that already holds the
    // lock would be undefined for a plain mutex and would succeed for a recursive one.
    // launch::async forces that thread, and get() waits for its answer.
    return std::async(std::launch::async,
                      [] {
                          if (!ImageLock.try_lock()) return true;
                          // A successful probe gives the lock back at once, so that asking leaves
                          // its state as it was.
                          ImageLock.unlock();
                          return false;
                      })
        .get();
}

constexpr WindowHandle kOwner = 77;

class MenuFormsTest : public ImageTest {
protected:
    void SetUp() override {
        ImageTest::SetUp();
        g_duplicateCheck = 1;
    }
    // The setting is a global that some tests set to 0; putting 1 back keeps it from reaching
    // tests outside this fixture.
    void TearDown() override { g_duplicateCheck = 1; }

    // Makes the three copies differ: current 0x11, working 0x22, staging 0x33
    // at byte 0.
    static void MarkCopies() {
        // Three different values let a test tell from byte 0 alone which copy was written over
        // which: 0x11 in the working copy means it was refreshed from the current one, 0x22 in the
        // current one means a commit.
        g_phoneBook[0] = 0x11;
        g_phoneBookWorking[0] = 0x22;
        g_phoneBookStaging[0] = 0x33;
        NotePhoneBookWritten(0, 1);
    }

    // Each fake is declared before the scoped object that installs it. Members are destroyed in
    // reverse order, so the pointer handed to the scope stays valid until the scope has ended.
    FakeMemoryStatus m_memory{uint64_t(1) << 32};
    ScopedMemoryStatus m_useMemory{&m_memory};
    FakeProgramFolder m_folder{"/opt/pbx book/"};
    ScopedProgramFolder m_useFolder{&m_folder};
    FakeBrowserLauncher m_launcher;
    ScopedBrowserLauncher m_useLauncher{&m_launcher};
    FakeMessageBox m_boxes;
    ScopedMessageBox m_useBoxes{&m_boxes};
};

// What the menu's server saw of the lock.
struct LockSeen {
    bool heldAtStop = false;
    bool freeAtWait = false;
};

// Builds a menu around a recording server. The callbacks capture this, so an object must stay
// where it was constructed. The form is declared last and thus destroyed first, while the lock
// record that the callbacks write to still exists.
template <typename Form>
struct MenuUnderTest {
    MenuUnderTest() {
        auto fake = std::make_unique<FakeEditorServer>();
        // The form takes ownership below, so the plain pointer is taken before the move and is
        // valid only as long as the form lives.
        server = fake.get();
        server->onStop = [this] { lock.heldAtStop = ImageLockHeldElsewhere(); };
        // WaitForWorkers runs on a thread of its own while the menu's
        // thread goes on running events.
        server->onWait = [this] {
            // This callback can try the lock directly, because its thread is not the one that
            // would be holding it; onStop has to ask through another thread.
            lock.freeAtWait = ImageLock.try_lock();
            if (lock.freeAtWait) ImageLock.unlock();
        };
        form = std::make_unique<Form>(std::move(fake));
        form->SetOwner(kOwner);
        // A fixed port makes the launch URLs predictable for the comparisons in the tests.
        form->UsePort(4321);
    }
    FakeEditorServer* server;
    LockSeen lock;
    std::unique_ptr<Form> form;
};

TEST_F(MenuFormsTest, TooLittleMemoryStartsNeitherServerNorBrowser) {
    // The limit itself is enough: one byte less is refused, the exact amount starts. An unknown
    // amount (nullopt) also starts, so a failed query does not block the user.
    struct Case {
        std::optional<uint64_t> available;
        bool starts;
    } cases[] = {
        {MENU_MIN_FREE_MEMORY - 1, false}, {uint64_t(0), false}, {MENU_MIN_FREE_MEMORY, true}, {std::nullopt, true}};
    for (const Case& c : cases) {
        FakeMemoryStatus memory(c.available);
        ScopedMemoryStatus useMemory(&memory);
        m_boxes.Clear();
        MenuUnderTest<PhoneBookMenuForm> menu;
        menu.form->StartEditingServer();
        SCOPED_TRACE(c.available ? std::to_string(*c.available) : "unknown");
        EXPECT_EQ(menu.server->starts, c.starts ? 1 : 0);
        if (c.starts) continue;
        // The refusal comes before the server is configured, not just before it is started.
        EXPECT_EQ(menu.server->documentRoot, "");
        ASSERT_EQ(m_boxes.CallCount(), 1u);
        const FakeMessageBox::Call box = m_boxes.Calls()[0];
        EXPECT_EQ(box.text, APP_SERVER_MEMORY_SHORT);
        EXPECT_EQ(box.caption, ERROR_CAPTION);
        EXPECT_EQ(box.icon, MB_ICONWARNING);
        EXPECT_EQ(box.owner, kOwner);
    }
    // The launcher is shared by all four cases, and two of them start: the exact limit and the
    // unknown amount.
    EXPECT_EQ(m_launcher.Urls().size(), 2u);
}

TEST_F(MenuFormsTest, AStartConfiguresTheServerRefreshesTheCopiesAndOpensTheBrowser) {
    MenuUnderTest<PhoneBookMenuForm> book;
    MenuUnderTest<CallHistoryMenuForm> history;
    struct Run {
        FakeEditorServer* server;
        std::function<void()> press;
        const char* indexPage;
    } runs[] = {{book.server, [&] { book.form->StartEditingServer(); }, PHONE_BOOK_INDEX_PAGE},
                {history.server, [&] { history.form->StartHistoryServer(); }, CALL_HISTORY_INDEX_PAGE}};
    for (const Run& run : runs) {
        SCOPED_TRACE(run.indexPage);
        MarkCopies();
        // Both menus launch through the same fixture launcher, so the launches are counted from
        // here and not from zero.
        const size_t launchesBefore = m_launcher.Urls().size();
        run.press();
        EXPECT_EQ(run.server->port, 4321);
        EXPECT_EQ(run.server->documentRoot, "/opt/pbx book/HTMLFiles/");
        EXPECT_EQ(run.server->indexPage, run.indexPage);
        EXPECT_EQ(run.server->owner, kOwner);
        EXPECT_EQ(run.server->starts, 1);
        // The start copied the current image over both others: 0x22 and 0x33 have become 0x11.
        EXPECT_EQ(g_phoneBookWorking[0], 0x11);
        EXPECT_EQ(g_phoneBookStaging[0], 0x11);
        ASSERT_EQ(m_launcher.Urls().size(), launchesBefore + 1);
        EXPECT_EQ(m_launcher.Urls().back(), "http://127.0.0.1:4321/1/");

        // A second press while it runs: one more browser at a fresh launch
        // URL, nothing else.
        MarkCopies();
        // The copies were marked again just before, so 0x22 and 0x33 surviving this press shows
        // that a running server's copies are not refreshed, which would discard rows not yet
        // committed.
        run.press();
        EXPECT_EQ(run.server->starts, 1);
        EXPECT_EQ(g_phoneBookWorking[0], 0x22);
        EXPECT_EQ(g_phoneBookStaging[0], 0x33);
        ASSERT_EQ(m_launcher.Urls().size(), launchesBefore + 2);
        EXPECT_EQ(m_launcher.Urls().back(), "http://127.0.0.1:4321/2/");
    }
    EXPECT_EQ(m_boxes.CallCount(), 0u);
}

// A browser that cannot be started, or whose program ends with an error
// (reported through the menu's window, the launch's number with it): the
// menu withdraws that launch's URL and says so, with a fresh launch URL, good
// for longer, to open by hand. Once the menu closed, nothing.
TEST_F(MenuFormsTest, ABrowserThatDoesNotStartIsToldWithAnAddressToOpenByHand) {
    ScopedWindow window("menu");
    using Urls = std::vector<std::string>;
    // False makes the launch itself fail, so URL 1 is withdrawn and URL 2 shown. True lets two
    // launches succeed and then fails the second, so URL 2 is withdrawn and URL 3 shown.
    for (bool starts : {false, true}) {
        SCOPED_TRACE(starts);
        FakeBrowserLauncher launcher(starts);
        ScopedBrowserLauncher useLauncher(&launcher);
        m_boxes.Clear();
        MenuUnderTest<CallHistoryMenuForm> menu;
        menu.form->SetOwner(window.Handle());
        menu.form->StartHistoryServer();
        std::string shown = "http://127.0.0.1:4321/2/";
        if (starts) {
            // Of two browsers started, the second one's program fails.
            menu.form->StartHistoryServer();
            ASSERT_EQ(launcher.Urls(), (Urls{"http://127.0.0.1:4321/1/", "http://127.0.0.1:4321/2/"}));
            EXPECT_EQ(m_boxes.CallCount(), 0u);
            // The failure is reported from another thread, and join makes sure the report is in
            // before the window's messages are taken. It must arrive as a posted message, leaving
            // the menu's own state to the menu's thread.
            std::thread([&] { EXPECT_TRUE(launcher.FailLastLaunch()); }).join();
            const std::vector<WindowMessage> posted = window.Take();
            ASSERT_EQ(posted.size(), 1u);
            EXPECT_EQ(posted[0].message, WM_BROWSER_LAUNCH_FAILED);
            // Nothing is withdrawn until the menu handles the message.
            EXPECT_TRUE(menu.server->withdrawn.empty());
            menu.form->OnBrowserLaunchFailed(posted[0].wParam);
            EXPECT_EQ(menu.server->withdrawn, Urls{"http://127.0.0.1:4321/2/"});
            shown = "http://127.0.0.1:4321/3/";
        } else {
            ASSERT_EQ(launcher.Urls(), Urls{"http://127.0.0.1:4321/1/"});
            EXPECT_EQ(menu.server->withdrawn, Urls{"http://127.0.0.1:4321/1/"});
        }
        ASSERT_FALSE(menu.server->lifetimes.empty());
        // The first code was made for the launcher and the last for the message box, where a
        // person needs time to type or copy the address.
        EXPECT_EQ(menu.server->lifetimes.front(), HTTP_LAUNCH_CODE_LIFETIME);
        EXPECT_EQ(menu.server->lifetimes.back(), HTTP_SHOWN_LAUNCH_CODE_LIFETIME);
        ASSERT_EQ(m_boxes.CallCount(), 1u);
        const FakeMessageBox::Call box = m_boxes.Calls()[0];
        EXPECT_EQ(box.text, std::string(APP_BROWSER_NOT_STARTED) + shown + "\n");
        EXPECT_EQ(box.caption, ERROR_CAPTION);
        EXPECT_EQ(box.icon, MB_ICONWARNING);
        EXPECT_EQ(box.owner, window.Handle());

        const size_t withdrawn = menu.server->withdrawn.size();
        menu.form->OnCancel();
        // A report may still be queued when the menu closes; handled late, it must neither show a
        // box nor withdraw another URL.
        menu.form->OnBrowserLaunchFailed(0);
        EXPECT_EQ(m_boxes.CallCount(), 1u);
        EXPECT_EQ(menu.server->withdrawn.size(), withdrawn);
    }
}

TEST_F(MenuFormsTest, AFailedStartStopsTellsAndMayBeTriedAgain) {
    MenuUnderTest<PhoneBookMenuForm> menu;
    menu.server->startResult = 0;
    MarkCopies();
    menu.form->StartEditingServer();
    EXPECT_EQ(menu.server->starts, 1);
    // The menu stops the server even though its start failed, which clears the way for the second
    // attempt below.
    EXPECT_EQ(menu.server->stops, 1);
    ASSERT_EQ(m_boxes.CallCount(), 1u);
    EXPECT_EQ(m_boxes.Calls()[0].text, APP_SERVER_START_FAILED);
    EXPECT_EQ(m_boxes.Calls()[0].caption, ERROR_CAPTION);
    EXPECT_EQ(m_boxes.Calls()[0].owner, kOwner);
    EXPECT_TRUE(m_launcher.Urls().empty());
    // The copies are refreshed only once a start has succeeded; here the working copy still holds
    // its mark.
    EXPECT_EQ(g_phoneBookWorking[0], 0x22);

    menu.server->startResult = 1;
    menu.form->StartEditingServer();
    EXPECT_EQ(menu.server->starts, 2);
    EXPECT_EQ(m_launcher.Urls().size(), 1u);
    EXPECT_EQ(g_phoneBookWorking[0], 0x11);
}

TEST_F(MenuFormsTest, ClosingThePhoneBookMenuStopsUnderTheLockCommitsAndWaitsWithoutIt) {
    // The setting decides whether closing commits: with 1 the working copy's 0x22 reaches the
    // current image, with 0 the current image keeps 0x11.
    for (int duplicateCheck : {1, 0}) {
        SCOPED_TRACE(duplicateCheck);
        g_duplicateCheck = duplicateCheck;
        MenuUnderTest<PhoneBookMenuForm> menu;
        menu.form->StartEditingServer();
        MarkCopies();  // rows posted after the last page data script
        menu.form->OnCancel();
        EXPECT_EQ(menu.server->stops, 1);
        // Stop and wait have opposite needs. The stop runs under the image lock, but the wait must
        // not, since a worker that needs the lock to finish could never end while the waiter held
        // it.
        EXPECT_TRUE(menu.lock.heldAtStop);
        EXPECT_EQ(menu.server->waits, 1);
        EXPECT_TRUE(menu.lock.freeAtWait);
        EXPECT_EQ(g_phoneBook[0], duplicateCheck == 1 ? 0x22 : 0x11);
        EXPECT_TRUE(menu.form->Closed());

        // Once: a second close, or a press after it, does nothing.
        g_phoneBookWorking[0] = 0x44;
        // The working copy now holds 0x44, so a second commit would show up in the current image.
        menu.form->OnCancel();
        menu.form->StartEditingServer();
        EXPECT_EQ(menu.server->stops, 1);
        EXPECT_EQ(menu.server->starts, 1);
        EXPECT_EQ(g_phoneBook[0], duplicateCheck == 1 ? 0x22 : 0x11);
    }
}

TEST_F(MenuFormsTest, ClosingTheCallHistoryMenuLeavesThePhoneBookAlone) {
    MenuUnderTest<CallHistoryMenuForm> menu;
    menu.form->StartHistoryServer();
    MarkCopies();
    // The duplicate check is 1 here, the value with which the phone book menu would commit on
    // closing. The whole image is compared, not just the marked byte.
    const std::vector<uint8_t> before(std::begin(g_phoneBook), std::end(g_phoneBook));
    menu.form->OnCancel();
    EXPECT_EQ(menu.server->stops, 1);
    EXPECT_TRUE(menu.lock.heldAtStop);
    EXPECT_EQ(menu.server->waits, 1);
    EXPECT_EQ(std::vector<uint8_t>(std::begin(g_phoneBook), std::end(g_phoneBook)), before);
}

TEST_F(MenuFormsTest, TheFileButtonsSetTheModeAndASaveCommitsFirst) {
    struct Case {
        bool save;
        int duplicateCheck;
        int mode;
        uint8_t currentAtDialog;
    } cases[] = {
        {true, 1, FILE_DIALOG_SAVE, 0x22}, {true, 0, FILE_DIALOG_SAVE, 0x11}, {false, 1, FILE_DIALOG_READ, 0x11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.save << " " << c.duplicateCheck);
        g_duplicateCheck = c.duplicateCheck;
        // A value that is neither mode, so the mode seen by the runner must have been set by the
        // button pressed in this case.
        g_fileDialogMode = -1;
        MarkCopies();
        MenuUnderTest<PhoneBookMenuForm> menu;
        int runs = 0;
        int mode = -1;
        uint8_t current = 0;
        // The runner stands in for the dialog and samples the globals at the moment it would open.
        // Looking only after the call could not show that the commit came before the dialog.
        menu.form->SetFileDialogRunner([&] {
            ++runs;
            mode = g_fileDialogMode;
            current = g_phoneBook[0];
        });
        if (c.save) {
            menu.form->SaveFileData();
        } else {
            menu.form->ReadFileData();
        }
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(mode, c.mode);
        EXPECT_EQ(current, c.currentAtDialog);
    }
}

// The port of an ordinary user: in a child process that has given up the
// superuser's rights when the test runs as the superuser.
TEST(EditorServerPortTest, PortEightyWhenItMayBeBoundElseOneTheSystemChooses) {
    // If the file cannot be opened, the extraction leaves this default in place.
    int unprivilegedStart = 1024;
    std::ifstream("/proc/sys/net/ipv4/ip_unprivileged_port_start") >> unprivilegedStart;
    if (unprivilegedStart <= EDITOR_SERVER_PORT) GTEST_SKIP() << "every user may bind port 80 here";
    // An ordinary user's process can be asked directly; the rest needs the superuser.
    if (::geteuid() != 0) {
        EXPECT_EQ(EditorServerPort(), 0);
        return;
    }
    // The superuser may bind it, also when another server listens there.
    EXPECT_EQ(EditorServerPort(), EDITOR_SERVER_PORT);
    // Setting all three user ids cannot be undone, so it happens in a child and the remaining
    // tests keep their rights.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // _exit ends the child without running the exit handlers and buffer flushes inherited from
        // the test program. Its status tells the outcomes apart: 2 when the rights could not be
        // given up, 1 for a wrong port, 0 for success.
        if (::setresuid(65534, 65534, 65534) != 0) ::_exit(2);
        ::_exit(EditorServerPort() == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
