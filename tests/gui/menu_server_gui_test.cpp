// The phone-book menu with the web editor's real server: a posted form and
// the menu's close.
#include <chrono>
#include <mutex>
#include <string>

#include "app/widgets/menu_dialogs.h"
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
    const std::string url = launcher.Urls()[0];

    // A row without its usage.
    const std::string reply = HttpPostForm(url, "16tansyuku_1.html", "m070_0005n1=0312345678");
    EXPECT_FALSE(ReplyBody(reply).empty());
    EXPECT_TRUE(FormApplied());
    const std::string script = ReplyBody(HttpGet(url + "16_1.js?1"));
    EXPECT_NE(script.find("var arRefused=[\"m070_0005n4\""), std::string::npos) << script;

    static_cast<QDialog&>(menu).reject();
    EXPECT_FALSE(menu.isVisible());
    auto* server = dynamic_cast<EditorServerOf<CEasyHttpServer>*>(&menu.Form().Server());
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->Get().GetWorkerCount(), 0);
}

}  // namespace
