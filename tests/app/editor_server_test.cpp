// The menus with the web editor's real server on the loopback address, a
// page folder of the test's own, and a recording launcher, memory figure
// and message box.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "app/menu_forms.h"
#include "app/texts.h"
#include "engine/system_image.h"
#include "link/texts.h"
#include "phonebook/phone_book_image.h"
#include "platform/browser_launcher.h"
#include "platform/memory_status.h"
#include "platform/message_box.h"
#include "platform/program_folder.h"
#include "platform/time_seam.h"
#include "testing/fake_browser_launcher.h"
#include "testing/fake_memory_status.h"
#include "testing/fake_message_box.h"
#include "testing/fake_program_folder.h"
#include "testing/fake_time_seam.h"
#include "tests/support/http_exchange.h"
#include "tests/support/image_fixture.h"
#include "tests/support/temp_folder.h"
#include "web/image_lock.h"

namespace {

// The two bytes above 0x7F matter because the reply body is searched for this exact string, so a
// page that was re-encoded on the way would not match.
const std::string kBookPage = "<html><body>phone book \x82\xa0</body></html>\r\n";
const std::string kHistoryPage = "<html><body>history</body></html>\r\n";
// A speed-dial row of entry 0005, complete and valid.
const std::string kPostedRow =
    "m070_0005n1=0312345678&m070_0005n2=ABC&m070_0005n3=abc&m070_0005n4=1&m070_0005n5=01&m070_0005n6=1";

// Returns a copy, so a snapshot taken before a post stays as it was while the image changes. It
// takes no lock itself.
std::vector<uint8_t> SlotBytes(PhoneBookCopy& copy, int n) {
    const uint8_t* slot = SpeedDialSlot(copy, n);
    return std::vector<uint8_t>(slot, slot + SPEED_DIAL_ENTRY_SIZE);
}

// A socket listening on 127.0.0.1 at a port that the system chose.
class PortTaken {
public:
    // The zeroed address leaves the port at 0, which asks the system to pick one, and getsockname
    // reads the choice back after bind. If any step fails, m_port stays 0, so a test has to check
    // Port() first.
    PortTaken() : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(m_fd, 1) == 0 && ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~PortTaken() { Release(); }
    uint16_t Port() const { return m_port; }
    // Setting m_fd to -1 makes a second call harmless: the destructor after an early release would
    // otherwise close a descriptor number that may have been reused. m_port is kept, so Port()
    // still names the freed port.
    void Release() {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
    uint16_t m_port = 0;
};

class MenuServerTest : public ImageTest {
protected:
    void SetUp() override {
        ImageTest::SetUp();
        g_duplicateCheck = 1;
        const std::string pages = m_folder.File("HTMLFiles");
        std::filesystem::create_directory(pages);
        TempFolder::WriteBytes(pages + "/hoshu.html", kBookPage);
        TempFolder::WriteBytes(pages + "/hoshu_icmhst.html", kHistoryPage);
        TempFolder::WriteBytes(pages + "/16tansyuku_1.html", "<html>16</html>");
    }
    // The flag is global and the closing test ends with it at 0, which would otherwise carry over
    // into later tests.
    void TearDown() override { g_duplicateCheck = 1; }

    // With the default port 0 a test learns the real port only from the URL handed to the
    // launcher.
    template <typename Form>
    void Prepare(Form& form, uint16_t port = 0) {
        form.SetOwner(m_owner.Handle());
        form.UsePort(port);
    }

    // Declaration order counts from here on: the folder exists before its path is used, and each
    // fake is built before, and destroyed after, the scoped object that points to it.
    TempFolder m_folder;
    FakeProgramFolder m_programFolder{m_folder.Path() + "/"};
    ScopedProgramFolder m_useProgramFolder{&m_programFolder};
    // The cast comes before the shift, since shifting a 32-bit int by 32 is undefined.
    FakeMemoryStatus m_memory{uint64_t(1) << 32};
    ScopedMemoryStatus m_useMemory{&m_memory};
    FakeBrowserLauncher m_launcher;
    ScopedBrowserLauncher m_useLauncher{&m_launcher};
    FakeMessageBox m_boxes;
    ScopedMessageBox m_useBoxes{&m_boxes};
    ScopedWindow m_owner{"menu"};
    // The reply's pauses pass at once.
    FakeTimeSeam m_time;
    ScopedTimeSeam m_useTime{&m_time};
};

TEST_F(MenuServerTest, EachMenuServesItsIndexPageAtTheAddressItOpens) {
    PhoneBookMenuForm book;
    CallHistoryMenuForm history;
    Prepare(book);
    Prepare(history);
    struct Run {
        std::function<void()> press;
        std::function<void()> close;
        const std::string& page;
    } runs[] = {{[&] { book.StartEditingServer(); }, [&] { book.OnCancel(); }, kBookPage},
                {[&] { history.StartHistoryServer(); }, [&] { history.OnCancel(); }, kHistoryPage}};
    for (const Run& run : runs) {
        SCOPED_TRACE(run.page);
        // Both runs share one launcher, so counts are relative: the first run goes from 0 to 2
        // URLs, the second from 2 to 4.
        const size_t before = m_launcher.Urls().size();
        run.press();
        ASSERT_EQ(m_launcher.Urls().size(), before + 1);
        const std::string url = m_launcher.Urls().back();
        EXPECT_EQ(url.rfind("http://127.0.0.1:", 0), 0u) << url;
        ASSERT_NE(UrlPort(url), 0);
        // This uses up the launch URL, so it must come before the 404 check below; later requests
        // go through the session.
        const EditorSession session = OpenEditorSession(url);
        ASSERT_FALSE(session.url.empty()) << url;
        const std::string reply = HttpGet(session);
        EXPECT_EQ(reply.rfind("HTTP/1.0 200", 0), 0u) << reply;
        EXPECT_NE(ReplyBody(reply).find(run.page), std::string::npos) << reply;
        EXPECT_EQ(HttpGet(url).rfind("HTTP/1.0 404", 0), 0u);  // the launch URL served once

        // A second press opens one more browser at a fresh launch URL and
        // refreshes nothing.
        g_phoneBook[0] = 0x11;
        // The two copies get different marks, so a refresh from the phone book would show as 0x11
        // here. The second run marks them again, so the check after the loop depends on the
        // history menu's close alone.
        g_phoneBookWorking[0] = 0x22;
        run.press();
        ASSERT_EQ(m_launcher.Urls().size(), before + 2);
        EXPECT_NE(m_launcher.Urls().back(), url);
        // An equal cookie shows that the second launch URL leads into the session already open.
        EXPECT_EQ(OpenEditorSession(m_launcher.Urls().back()).cookie, session.cookie);
        EXPECT_EQ(g_phoneBookWorking[0], 0x22);

        run.close();
        // The session is still held, yet it must get no bytes at all, not even an error reply.
        EXPECT_TRUE(HttpGet(session).empty());
    }
    // The history menu's close left the phone book alone.
    EXPECT_EQ(g_phoneBook[0], 0x11);
    EXPECT_EQ(m_boxes.CallCount(), 0u);
}

TEST_F(MenuServerTest, APortInUseGivesBothMessagesAndASecondPressTriesAgain) {
    PortTaken taken;
    ASSERT_NE(taken.Port(), 0);
    PhoneBookMenuForm book;
    Prepare(book, taken.Port());
    book.StartEditingServer();
    const std::vector<FakeMessageBox::Call> calls = m_boxes.Calls();
    ASSERT_EQ(calls.size(), 2u);
    // Only the start of the first text is compared, so more may follow it; the second must match
    // in full.
    EXPECT_EQ(calls[0].text.rfind(LINK_BIND_FAILED, 0), 0u);
    EXPECT_EQ(calls[1].text, APP_SERVER_START_FAILED);
    for (const FakeMessageBox::Call& call : calls) {
        EXPECT_EQ(call.caption, ERROR_CAPTION);
        EXPECT_EQ(call.owner, m_owner.Handle());
    }
    EXPECT_TRUE(m_launcher.Urls().empty());

    taken.Release();
    // The same form and port are used again, so a failed start must leave nothing behind that
    // blocks the next one. The box count staying at 2 shows that no new message came.
    book.StartEditingServer();
    EXPECT_EQ(m_boxes.CallCount(), 2u);
    ASSERT_EQ(m_launcher.Urls().size(), 1u);
    EXPECT_EQ(UrlPort(m_launcher.Urls()[0]), taken.Port());
    book.OnCancel();
}

TEST_F(MenuServerTest, ClosingCommitsRowsPostedButNeverReloadedOnlyWithTheDuplicateCheck) {
    for (int duplicateCheck : {1, 0}) {
        SCOPED_TRACE(duplicateCheck);
        // Without the reset, the row committed in the first pass would already be in slot 5, and
        // the second pass would take it for the empty state.
        ResetImageForTest();
        g_duplicateCheck = duplicateCheck;
        const std::vector<uint8_t> empty = SlotBytes(g_phoneBook, 5);
        PhoneBookMenuForm book;
        Prepare(book);
        book.StartEditingServer();
        ASSERT_FALSE(m_launcher.Urls().empty());
        const std::string reply =
            HttpPostForm(OpenEditorSession(m_launcher.Urls().back()), "16tansyuku_1.html", kPostedRow);
        ASSERT_FALSE(reply.empty());
        {
            // The server is still running, so both copies are read under the lock. The block ends
            // before OnCancel, so the close does not run with the lock held.
            std::lock_guard lock(ImageLock);
            // With the check at 1 the slot must still equal the snapshot (false == false); at 0
            // the post must have changed it (true == true).
            EXPECT_EQ(SlotBytes(g_phoneBook, 5) != empty, duplicateCheck == 0);
            // The copies differ in both passes, but for opposite reasons: at 1 the row waits in
            // the working copy, at 0 only the phone book has it.
            EXPECT_NE(SlotBytes(g_phoneBookWorking, 5), SlotBytes(g_phoneBook, 5));
        }
        book.OnCancel();
        // Posted with the check on: committed by the close. Posted with it
        // off: already in the phone book, and the close brought back no
        // older copy.
        EXPECT_NE(SlotBytes(g_phoneBook, 5), empty);
    }
    EXPECT_EQ(m_boxes.CallCount(), 0u);
}

}  // namespace
