/*
 * Checks the progress dialogs of a transfer and of a file build, mainly through the window
 * messages that move them. A sender needs no pointer to the dialog: it finds the window by caption
 * or keeps its handle, and its posts wait until the user-interface thread runs events, pumps
 * messages or sleeps. Each dialog lives in a unique_ptr, and its window can be found and posted to
 * only until the dialog is destroyed.
 */
#include <QLineEdit>
#include <QProgressBar>

#include <atomic>
#include <memory>
#include <thread>

#include "app/progress_state.h"
#include "app/widgets/progress_dialogs.h"
#include "link/progress_messages.h"
#include "platform/qt/qt_text.h"
#include "platform/time_seam.h"
#include "tests/gui/gui_support.h"

namespace {

QString NumberOf(const QWidget* dialog) { return FindControl<QLineEdit>(dialog, IDC_PROGRESS_NUMBER)->text(); }
int BarOf(const QWidget* dialog) { return FindControl<QProgressBar>(dialog, IDC_PROGRESS_BAR)->value(); }

// The caller owns the dialog, and destroying it is how the tests take it down, since close()
// leaves it visible.
std::unique_ptr<ProgressDialog> Created(ProgressKind kind, int mode = PROGRESS_MODE_READ) {
    std::unique_ptr<ProgressDialog> dialog = CreateProgressDialog(kind, mode);
    dialog->show();
    return dialog;
}

TEST(ProgressDialogsGuiTest, AfterCreationTheModeTextAndZero) {
    struct Case {
        int mode;
        const char16_t* text;
    } cases[] = {
        {PROGRESS_MODE_READ,
         u"\u96fb\u8a71\u5e33\u30c7\u30fc\u30bf\u306e\u8aad\u8fbc\u5b9f\u884c\u4e2d\u3067\u3059\u3002"},
        {PROGRESS_MODE_WRITE,
         u"\u96fb\u8a71\u5e33\u30c7\u30fc\u30bf\u306e\u66f8\u8fbc\u5b9f\u884c\u4e2d\u3067\u3059\u3002"},
        {PROGRESS_MODE_HISTORY,
         u"\u5185\u7dda\u7740\u4fe1\u5c65\u6b74\u30c7\u30fc\u30bf\u306e\u8aad\u8fbc\u5b9f\u884c\u4e2d\u3067\u3059"
         u"\u3002"},
    };
    for (const Case& c : cases) {
        auto dialog = Created(ProgressKind::Transfer, c.mode);
        EXPECT_EQ(FindControl<QLineEdit>(dialog.get(), IDC_PROGRESS_TEXT)->text(), QString::fromUtf16(c.text));
        EXPECT_EQ(NumberOf(dialog.get()), QStringLiteral("0"));
        EXPECT_EQ(BarOf(dialog.get()), 0);
        EXPECT_EQ(dialog->windowTitle(), QString::fromUtf16(u"\u30c7\u30fc\u30bf\u901a\u4fe1\u5b9f\u884c\u4e2d"));
        EXPECT_EQ(FindWindowByCaption(ProgressCaption(ProgressKind::Transfer)), dialog->Handle());
        KeepScreenshot(dialog.get(), QStringLiteral("transfer_progress_mode_%1").arg(c.mode));
    }
    auto files = Created(ProgressKind::FileBuild);
    // FindControl gives a null pointer for an absent control: the file build dialog has no text
    // line.
    EXPECT_EQ(FindControl<QLineEdit>(files.get(), IDC_PROGRESS_TEXT), nullptr);
    EXPECT_EQ(NumberOf(files.get()), QStringLiteral("0"));
    EXPECT_EQ(files->windowTitle(), QString::fromUtf16(u"\u30d5\u30a1\u30a4\u30eb\u4f5c\u6210\u4e2d"));
    EXPECT_EQ(FindWindowByCaption(ProgressCaption(ProgressKind::FileBuild)), files->Handle());
    KeepScreenshot(files.get(), QStringLiteral("file_build_progress"));
}

TEST(ProgressDialogsGuiTest, EnterAndEscCloseNeither) {
    for (ProgressKind kind : {ProgressKind::Transfer, ProgressKind::FileBuild}) {
        auto dialog = Created(kind);
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            QTest::keyClick(dialog.get(), key);
            // The keys also go to a child control, since Qt passes a key that the child ignores up
            // to its parent.
            QTest::keyClick(FindControl<QProgressBar>(dialog.get(), IDC_PROGRESS_BAR), key);
        }
        dialog->close();
        QCoreApplication::processEvents();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->windowFlags() & Qt::WindowCloseButtonHint, 0);
    }
}

TEST(ProgressDialogsGuiTest, PostedMessagesMoveTheBarOfTheDialogFoundByCaption) {
    auto dialog = Created(ProgressKind::Transfer);
    WindowHandle found = FindWindowByCaption(ProgressCaption(ProgressKind::Transfer));
    // The bar runs from 5 to 100 over a range of 4000, so a count of 1000 gives 5 + 95 * 1000 /
    // 4000 = 28.75, shown as 28: the fraction is dropped.
    PostWindowMessage(found, WM_PROGRESS_START, 5, 0);
    PostWindowMessage(found, WM_PROGRESS_END, 100, 0);
    PostWindowMessage(found, WM_PROGRESS_RANGE, 4000, 0);
    PostWindowMessage(found, WM_PROGRESS_COUNT, 1000, 0);
    EXPECT_EQ(NumberOf(dialog.get()), QStringLiteral("0")) << "handled on the user-interface thread's turn";
    QCoreApplication::processEvents();
    EXPECT_EQ(NumberOf(dialog.get()), QStringLiteral("28"));
    EXPECT_EQ(BarOf(dialog.get()), 28);
    KeepScreenshot(dialog.get(), QStringLiteral("transfer_progress_28"));

    // SendMessage takes effect before it returns, with no event pass, and a position of 150 is
    // held at 100.
    dialog->SendMessage(WM_PROGRESS_POS, 150);
    EXPECT_EQ(NumberOf(dialog.get()), QStringLiteral("100"));
    EXPECT_EQ(BarOf(dialog.get()), 100);
}

TEST(ProgressDialogsGuiTest, PumpPassesAndPausesOfTheUserInterfaceThreadHandlePosts) {
    auto dialog = Created(ProgressKind::Transfer);
    PostWindowMessage(dialog->Handle(), WM_PROGRESS_POS, 40, 0);
    PumpMessages();
    EXPECT_EQ(NumberOf(dialog.get()), QStringLiteral("40"));

    PostWindowMessage(dialog->Handle(), WM_PROGRESS_POS, 60, 0);
    QElapsedTimer timer;
    timer.start();
    Sleep(50);
    // elapsed() counts whole milliseconds, so 49 allows for rounding of the 50 slept.
    EXPECT_GE(timer.elapsed(), 49);
    EXPECT_EQ(NumberOf(dialog.get()), QStringLiteral("60"));
}

// Another thread posts 10,000 counts, with a position now and then, while
// the user-interface thread runs its loop: every one is taken in order and
// no handling nests more than once.
TEST(ProgressDialogsGuiTest, TenThousandPostedCountsNestBounded) {
    auto dialog = Created(ProgressKind::Transfer);
    WindowHandle window = dialog->Handle();
    PostWindowMessage(window, WM_PROGRESS_START, 0, 0);
    PostWindowMessage(window, WM_PROGRESS_END, 90, 0);
    // With 0 to 90 over 10000, a count of 9999 gives 89 and only the full count gives 90.
    PostWindowMessage(window, WM_PROGRESS_RANGE, 10000, 0);
    std::atomic<bool> done{false};
    std::thread sender([&] {
        for (int count = 1; count <= 10000; ++count) {
            PostWindowMessage(window, WM_PROGRESS_COUNT, count, 0);
            if (count % 100 == 0) PostWindowMessage(window, WM_PROGRESS_POS, 95, 0);
        }
        // The loop's last post is a position of 95, since 10000 divides by 100; this count brings
        // the number back to 90.
        PostWindowMessage(window, WM_PROGRESS_COUNT, 10000, 0);
        done = true;
    });
    EXPECT_TRUE(RunEventsUntil([&] { return done && NumberOf(dialog.get()) == QStringLiteral("90"); }));
    sender.join();
    // The wait may end on the loop's own count of 10000, with the 95 and the final count still
    // queued; this pass takes them in.
    QCoreApplication::processEvents();
    EXPECT_EQ(NumberOf(dialog.get()), QStringLiteral("90"));
    EXPECT_LE(dialog->State().DeepestNesting(), 2);
}

TEST(ProgressDialogsGuiTest, APostAfterTheDialogIsGoneIsDropped) {
    auto dialog = Created(ProgressKind::Transfer);
    WindowHandle window = dialog->Handle();
    EXPECT_TRUE(PostWindowMessage(window, WM_PROGRESS_POS, 10, 0));  // its handling is still queued
    // Destroys the dialog with a post still queued for it; from here a new post reports false and
    // the caption finds no window.
    dialog.reset();
    EXPECT_FALSE(PostWindowMessage(window, WM_PROGRESS_POS, 20, 0));
    EXPECT_EQ(FindWindowByCaption(ProgressCaption(ProgressKind::Transfer)), NO_WINDOW);
    // Gives the queued handling its turn by both routes; it must not reach the destroyed dialog.
    QCoreApplication::processEvents();
    PumpMessages();
}

}  // namespace
