// The phone-book menu with the web editor's real server: a posted form and
// the menu's close, and a browser that does not start.
#include <QLabel>
#include <QMessageBox>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>

#include "app/texts.h"
#include "app/widgets/menu_dialogs.h"
#include "phonebook/phone_book_image.h"
#include "platform/browser_launcher.h"
#include "platform/memory_status.h"
#include "platform/qt/qt_text.h"
#include "testing/fake_browser_launcher.h"
#include "testing/fake_memory_status.h"
#include "tests/gui/gui_support.h"
#include "tests/support/http_exchange.h"
#include "web/http_server.h"
#include "web/image_lock.h"

namespace {

// g_phoneBookLoaded, read under the lock: 1 once a posted form was applied.
bool FormApplied() {
    std::lock_guard lock(ImageLock);
    return g_phoneBookLoaded == 1;
}

// A form with a usage error is answered while this thread, the user
// interface's, runs no event loop: no message waits for the user. What the
// form did goes with the next page script, and the menu closes.
TEST(MenuServerGuiTest, APostedFormIsAnsweredWithoutAMessage) {
    EditorPageFolder pages;
    FakeMemoryStatus memory(uint64_t(1) << 32);
    ScopedMemoryStatus useMemory(&memory);
    FakeBrowserLauncher launcher;
    ScopedBrowserLauncher useLauncher(&launcher);
    {
        std::lock_guard lock(ImageLock);
        g_phoneBookLoaded = 0;
    }

    CPhoneBookMenuDialog menu;
    menu.Form().UsePort(0);
    menu.show();
    ClickControl(&menu, IDC_MENU_SERVER);
    ASSERT_EQ(launcher.Urls().size(), 1u);
    const EditorSession session = OpenEditorSession(launcher.Urls()[0]);

    // A row without its usage.
    const std::string reply = HttpPostForm(session, "16tansyuku_1.html", "m070_0005n1=0312345678");
    EXPECT_FALSE(ReplyBody(reply).empty());
    EXPECT_TRUE(FormApplied());
    const std::string script = ReplyBody(HttpGet(session, "16_1.js?1"));
    // The row is not stored: its usage is named among its fields.
    EXPECT_NE(script.find("var arRefused=[\"m070_0005n1\""), std::string::npos) << script;
    EXPECT_NE(script.find(",\"m070_0005n4\",\""), std::string::npos) << script;

    static_cast<QDialog&>(menu).reject();
    EXPECT_FALSE(menu.isVisible());
    auto* server = dynamic_cast<EditorServerOf<CEasyHttpServer>*>(&menu.Form().Server());
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->Get().GetWorkerCount(), 0);
}

// The address that the launch record gives the opener, empty without one.
std::string LaunchedUrl(const std::string& record) {
    std::ifstream in(record);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("arg\t", 0) == 0) return line.substr(4);
    }
    return {};
}

// A browser that does not start, because its opener cannot be started or
// because the opener ends with an error (launch-recorder in xdg-open's
// place): the launch URL that the opener was given opens nothing any more,
// and the menu says so, with a fresh launch URL in a text that can be
// selected and copied, which opens the editor once.
TEST(MenuServerGuiTest, ABrowserThatDoesNotStartIsToldWithAnAddressThatOpensTheEditorOnce) {
    EditorPageFolder pages;
    FakeMemoryStatus memory(uint64_t(1) << 32);
    ScopedMemoryStatus useMemory(&memory);
    const std::string record = pages.folder.File("record");
    ::setenv("PBX_LAUNCH_RECORD", record.c_str(), 1);
    ::setenv("PBX_LAUNCH_EXIT", "4", 1);
    const struct {
        const char* what;
        std::string opener;
    } cases[] = {{"not started", pages.folder.File("no-such-opener")}, {"ended with an error", LAUNCH_RECORDER_PATH}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SystemBrowserLauncher launcher(c.opener);
        ScopedBrowserLauncher useLauncher(&launcher);
        CPhoneBookMenuDialog menu;
        menu.Form().UsePort(0);
        menu.show();

        QString text;
        bool selectable = false;
        ActOnModalWidget<QMessageBox> actor([&](QMessageBox* box) {
            text = box->text();
            auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            selectable = label && (label->textInteractionFlags() & Qt::TextSelectableByMouse);
            KeepScreenshot(box, QStringLiteral("menu_browser_not_started"));
            box->accept();
        });
        ClickControl(&menu, IDC_MENU_SERVER);
        ASSERT_TRUE(RunEventsUntil([&] { return actor.Acted(); }));
        EXPECT_TRUE(selectable);
        EXPECT_TRUE(text.startsWith(FromCp932(APP_BROWSER_NOT_STARTED))) << text.toStdString();
        const std::string shown = text.toStdString();
        const size_t at = shown.find("http://127.0.0.1:");
        ASSERT_NE(at, std::string::npos) << shown;
        const std::string url = shown.substr(at, shown.find('\n', at) - at);
        const std::string launched = LaunchedUrl(record);
        EXPECT_NE(url, launched);
        if (!launched.empty()) {
            EXPECT_EQ(HttpGet(launched).rfind("HTTP/1.0 404", 0), 0u);
        }

        const EditorSession session = OpenEditorSession(url);
        ASSERT_FALSE(session.url.empty()) << url;
        EXPECT_EQ(ReplyBody(HttpGet(session)), "<html></html>");
        EXPECT_EQ(HttpGet(url).rfind("HTTP/1.0 404", 0), 0u);
        static_cast<QDialog&>(menu).reject();
        WaitForLaunchedPrograms();
    }
    ::unsetenv("PBX_LAUNCH_RECORD");
    ::unsetenv("PBX_LAUNCH_EXIT");
}

}  // namespace
