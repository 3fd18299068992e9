/*
 * Shows the phone book and call history menus as Qt dialogs and checks their layout, their ways of
 * closing and what their buttons start. Most tests build a menu through one fixture, click its
 * buttons by control id and read the counters of the fake server the menu was given. Fakes for the
 * platform are installed by scoped objects, each declared after the fake it points at, so that it
 * is destroyed first. Where a call runs a nested event loop, the action that ends it is set up
 * beforehand.
 */
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/texts.h"
#include "app/widgets/menu_dialogs.h"
#include "app/widgets/phone_book_file_dialog.h"
#include "platform/browser_launcher.h"
#include "platform/file_dialog.h"
#include "platform/memory_status.h"
#include "platform/message_box.h"
#include "platform/qt/qt_text.h"
#include "testing/fake_browser_launcher.h"
#include "testing/fake_editor_server.h"
#include "testing/fake_file_dialog.h"
#include "testing/fake_memory_status.h"
#include "tests/gui/gui_support.h"
#include "tests/support/temp_folder.h"

namespace {

// A menu with a recording server, and memory enough to start it.
template <typename Menu>
struct MenuWithFake {
    // Widened before the shift, since shifting a 32-bit int by 32 is undefined. The member stands
    // before useMemory, which takes its address.
    FakeMemoryStatus memory{uint64_t(1) << 32};
    ScopedMemoryStatus useMemory{&memory};

    MenuWithFake() {
        auto fake = std::make_unique<FakeEditorServer>();
        // The raw pointer is taken before the move, which leaves fake empty. It does not own the
        // server and is good only while the menu lives.
        server = fake.get();
        menu = std::make_unique<Menu>(nullptr, std::move(fake));
        menu->Form().UsePort(4321);
    }
    FakeEditorServer* server;
    std::unique_ptr<Menu> menu;
};

// Places and sizes are in the units that the menu's Units() converts, not in pixels.
struct ButtonLayout {
    int id;
    const char16_t* text;
    int x, y, width, height;
};

// The buttons in their tab order, with their labels and places.
template <typename Menu>
void ExpectLayout(Menu& menu, const std::vector<ButtonLayout>& buttons) {
    EXPECT_EQ(menu.windowTitle(), QString::fromUtf16(u"\u30e1\u30cb\u30e5\u30fc\u9078\u629e"));
    EXPECT_EQ(menu.size(), menu.Units().Size(191, 171));
    QWidget* previous = nullptr;
    for (const ButtonLayout& b : buttons) {
        auto* button = FindControl<QPushButton>(&menu, b.id);
        // ASSERT returns from this function only, so the calling test goes on after a missing
        // button.
        ASSERT_NE(button, nullptr) << b.id;
        EXPECT_EQ(button->text(), QString::fromUtf16(b.text)) << b.id;
        EXPECT_EQ(button->geometry(), menu.Units().Rect(b.x, b.y, b.width, b.height)) << b.id;
        EXPECT_TRUE(button->isEnabled()) << b.id;
        if (previous) {
            EXPECT_EQ(previous->nextInFocusChain(), button) << b.id;
        }
        previous = button;
    }
}

// The lists follow the tab order, not the places: the server button at y 105 comes first, then
// back at 144, read at 15 and save at 60.
TEST(MenuDialogsGuiTest, BothMenusLayOutTheirButtonsAndAScreenshotOfEach) {
    MenuWithFake<CPhoneBookMenuDialog> book;
    book.menu->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(book.menu.get()));
    ExpectLayout(*book.menu,
                 {{IDC_MENU_SERVER, u"\u8a73\u7d30\u8a2d\u5b9a", 37, 105, 115, 25},
                  {IDCANCEL, u"\u623b\u308b", 115, 144, 60, 20},
                  {IDC_MENU_READ, u"\u30d5\u30a1\u30a4\u30eb\u30c7\u30fc\u30bf\u8aad\u8fbc", 37, 15, 115, 25},
                  {IDC_MENU_SAVE, u"\u30d5\u30a1\u30a4\u30eb\u30c7\u30fc\u30bf\u4fdd\u5b58", 37, 60, 115, 25}});
    book.menu->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(book.menu.get()));
    EXPECT_TRUE(FindControl<QWidget>(book.menu.get(), IDC_MENU_SERVER)->hasFocus());
    KeepScreenshot(book.menu.get(), QStringLiteral("phone_book_menu"));

    MenuWithFake<CCallHistoryMenuDialog> history;
    history.menu->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(history.menu.get()));
    ExpectLayout(
        *history.menu,
        {{IDC_MENU_SERVER, u"\u5185\u7dda\u7740\u4fe1\u5c65\u6b74\u8868\u793a", 37, 105, 115, 25},
         {IDCANCEL, u"\u623b\u308b", 115, 144, 60, 20},
         {IDC_MENU_READ, u"\u5185\u7dda\u7740\u4fe1\u5c65\u6b74\u30d5\u30a1\u30a4\u30eb\u30c7\u30fc\u30bf\u8aad\u8fbc",
          37, 15, 115, 25},
         {IDC_MENU_SAVE, u"\u5185\u7dda\u7740\u4fe1\u5c65\u6b74\u30d5\u30a1\u30a4\u30eb\u30c7\u30fc\u30bf\u4fdd\u5b58",
          37, 60, 115, 25}});
    KeepScreenshot(history.menu.get(), QStringLiteral("call_history_menu"));
}

// Each way out gets a fresh menu with a started server; then the four ways other than the back
// button are tried on the closed menu.
TEST(MenuDialogsGuiTest, EveryWayOutClosesTheMenuOnce) {
    struct Way {
        const char* name;
        std::function<void(QDialog*)> leave;
    } ways[] = {
        {"back button", [](QDialog* menu) { ClickControl(menu, IDCANCEL); }},
        {"Esc", [](QDialog* menu) { QTest::keyClick(menu, Qt::Key_Escape); }},
        {"close box", [](QDialog* menu) { menu->close(); }},
        {"reject", [](QDialog* menu) { menu->reject(); }},
        {"done", [](QDialog* menu) { menu->done(IDCANCEL); }},
    };
    FakeBrowserLauncher launcher;
    ScopedBrowserLauncher useLauncher(&launcher);
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        MenuWithFake<CPhoneBookMenuDialog> book;
        book.menu->show();
        ClickControl(book.menu.get(), IDC_MENU_SERVER);
        ASSERT_EQ(book.server->starts, 1);
        way.leave(book.menu.get());
        EXPECT_FALSE(book.menu->isVisible());
        EXPECT_EQ(book.menu->result(), IDCANCEL);
        EXPECT_EQ(book.server->stops, 1);
        EXPECT_EQ(book.server->waits, 1);
        // Any later way out does not close it again.
        for (const Way& again : ways) {
            if (std::string(again.name) != "back button") again.leave(book.menu.get());
        }
        EXPECT_EQ(book.server->stops, 1);
    }
}

TEST(MenuDialogsGuiTest, TheModalMenuRunsUntilBackAndServesTheBrowserMeanwhile) {
    FakeBrowserLauncher launcher;
    ScopedBrowserLauncher useLauncher(&launcher);
    MenuWithFake<CCallHistoryMenuDialog> history;
    // DoModal does not return before the menu closes, so the clicks are queued first and run once
    // its event loop turns.
    QTimer::singleShot(0, history.menu.get(), [&] {
        ClickControl(history.menu.get(), IDC_MENU_SERVER);
        ClickControl(history.menu.get(), IDC_MENU_SERVER);
        ClickControl(history.menu.get(), IDCANCEL);
    });
    EXPECT_EQ(history.menu->DoModal(), IDCANCEL);
    EXPECT_EQ(history.server->indexPage, "hoshu_icmhst.html");
    // Two clicks start the server once, yet each opens the browser with its own number in the
    // address, 1 and then 2.
    EXPECT_EQ(history.server->starts, 1);
    EXPECT_EQ(history.server->stops, 1);
    EXPECT_EQ(launcher.Urls(), (std::vector<std::string>{"http://127.0.0.1:4321/1/", "http://127.0.0.1:4321/2/"}));
}

TEST(MenuDialogsGuiTest, TheFileButtonsOpenTheFileDialogInTheirMode) {
    for (int button : {IDC_MENU_READ, IDC_MENU_SAVE}) {
        SCOPED_TRACE(button);
        MenuWithFake<CPhoneBookMenuDialog> book;
        book.menu->show();
        bool readMode = false;
        ActOnModalWidget<CPhoneBookFileDialog> actor([&](CPhoneBookFileDialog* dialog) {
            readMode = dialog->Form().ReadMode();
            EXPECT_EQ(dialog->parentWidget(), book.menu.get());
            ClickControl(dialog, IDCANCEL);
        });
        ClickControl(book.menu.get(), button);
        // For the save button readMode is expected to be false, which is also its starting value;
        // only this check shows that the dialog really opened.
        EXPECT_TRUE(actor.Acted());
        EXPECT_EQ(readMode, button == IDC_MENU_READ);
        EXPECT_TRUE(book.menu->isVisible());
        book.menu->close();
    }
}

// Records what the menu showed at the moment a message box was asked for.
class BoxWatchingMenu : public IMessageBox {
public:
    explicit BoxWatchingMenu(std::function<void()> look) : m_look(std::move(look)) {}
    // Runs m_look while the caller still waits for its answer, then gives the default answer for
    // the buttons, so no real box opens.
    int Show(WindowHandle, const std::string& text, const std::string&, uint32_t buttons, uint32_t) override {
        texts.push_back(text);
        m_look();
        return DefaultMessageBoxAnswer(buttons);
    }
    std::vector<std::string> texts;

private:
    std::function<void()> m_look;
};

TEST(MenuDialogsGuiTest, AHistoryFileOperationHoldsTheMenuUntilItEnds) {
    TempFolder folder;
    FakeFileDialog files;
    // The folder is never created, so the save fails and asks for a message box during the
    // operation.
    files.Answer(folder.File("no-such-folder/history.csv"));
    ScopedFileDialog useFiles(&files);
    MenuWithFake<CCallHistoryMenuDialog> history;
    CCallHistoryMenuDialog* menu = history.menu.get();
    menu->show();
    menu->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(menu));
    auto enabled = [menu] {
        bool all = true;
        for (int id : {IDC_MENU_SERVER, IDCANCEL, IDC_MENU_READ, IDC_MENU_SAVE})
            all = all && FindControl<QWidget>(menu, id)->isEnabled();
        return all;
    };
    // Both start at the value the test rejects, so it fails if the box's callback never runs.
    bool enabledDuringBox = true;
    bool closedDuringBox = true;
    BoxWatchingMenu boxes([&] {
        enabledDuringBox = enabled();
        // Tries to leave the menu from inside the box's callback; neither close nor Esc may hide
        // it or stop the server while the file operation is under way.
        menu->close();
        QTest::keyClick(menu, Qt::Key_Escape);
        closedDuringBox = !menu->isVisible();
    });
    ScopedMessageBox useBoxes(&boxes);
    ClickControl(menu, IDC_MENU_SAVE);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], APP_FILE_DATA_SAVE_FAILED);
    EXPECT_FALSE(enabledDuringBox);
    EXPECT_FALSE(closedDuringBox);
    EXPECT_EQ(history.server->stops, 0);
    EXPECT_TRUE(enabled());
    // Qt takes the focus from a widget when it is disabled, so it has to be given back after the
    // operation.
    EXPECT_TRUE(FindControl<QWidget>(menu, IDC_MENU_SAVE)->hasFocus());
    menu->close();
    // No click started the server here; closing the menu stops it all the same.
    EXPECT_EQ(history.server->stops, 1);
}

TEST(MenuDialogsGuiTest, TheMainDialogsMenusRunEachMenuModallyUntilItCloses) {
    struct Run {
        std::function<void(IMenuDialogs&)> open;
        std::function<bool(QWidget*)> isTheMenu;
    } runs[] = {
        {[](IMenuDialogs& menus) { menus.RunPhoneBookMenu(); },
         [](QWidget* w) { return dynamic_cast<CPhoneBookMenuDialog*>(w) != nullptr; }},
        {[](IMenuDialogs& menus) { menus.RunCallHistoryMenu(); },
         [](QWidget* w) { return dynamic_cast<CCallHistoryMenuDialog*>(w) != nullptr; }},
    };
    QtMenuDialogs menus;
    for (const Run& run : runs) {
        bool right = false;
        // The actor waits for the common base type, so it catches either menu, and isTheMenu tells
        // by dynamic_cast which one was opened.
        ActOnModalWidget<MenuDialog> actor([&](MenuDialog* menu) {
            right = run.isTheMenu(menu) && menu->parentWidget() == nullptr;
            ClickControl(menu, IDCANCEL);
        });
        run.open(menus);
        EXPECT_TRUE(actor.Acted());
        EXPECT_TRUE(right);
    }
}

}  // namespace
