// The phone-book menu with the web editor's real server: a request that
// shows a message while the menu closes.
#include <QTimer>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include "app/widgets/menu_dialogs.h"
#include "app/widgets/message_dialog.h"
#include "platform/app_globals.h"
#include "platform/browser_launcher.h"
#include "platform/memory_status.h"
#include "tests/gui/gui_support.h"
#include "tests/support/http_exchange.h"
#include "web/http_server.h"

namespace {

// g_phoneBookLoaded, read under the lock: 1 once a posted form was applied.
bool FormApplied() {
    std::lock_guard lock(ImageLock);
    return g_phoneBookLoaded == 1;
}

TEST(MenuServerGuiTest, AMessageOfARequestIsAnsweredBeforeTheMenuCloses) {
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
    const std::string url = launcher.Urls()[0];

    // A row without its usage: the worker applies it, then shows the usage
    // error and waits for the user interface, which this thread is not yet
    // running.
    const std::string body = "m070_0005n1=0312345678";
    std::string reply;
    std::thread browser([&] { reply = HttpPostForm(url, "16tansyuku_1.html", body); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!FormApplied() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Not an assertion: the close below ends the request, so that the
    // browser's thread is joined however this turns out.
    EXPECT_TRUE(FormApplied());

    // The menu closes; while it waits, the message shows and is answered.
    bool acted = false;
    bool closingWhileShown = false;
    bool visibleWhileShown = false;
    QTimer timer;
    ActOnModalWidget<CMessageDialog>(timer, acted, [&](CMessageDialog* dialog) {
        closingWhileShown = menu.Closing();
        visibleWhileShown = menu.isVisible();
        ClickControl(dialog, IDOK);
    });
    // Straight into the close: a click would run pending events first.
    static_cast<QDialog&>(menu).reject();
    EXPECT_TRUE(acted);
    EXPECT_TRUE(closingWhileShown);
    EXPECT_TRUE(visibleWhileShown);
    EXPECT_FALSE(menu.isVisible());
    browser.join();
    EXPECT_FALSE(reply.empty());
    auto* server = dynamic_cast<EditorServerOf<CEasyHttpServer>*>(&menu.Form().Server());
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->Get().GetWorkerCount(), 0);
}

}  // namespace
