#include "app/texts.h"
#include "link/progress_messages.h"
#include "link/texts.h"
#include "platform/message_box.h"
#include "platform/time_seam.h"
#include "platform/window_registry.h"
#include "tests/support/sjis_literal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(PlatformWindowRegistryTest, PostsReachTheWindowFoundByCaptionInOrder) {
    ScopedWindow progress(TRANSFER_PROGRESS_CAPTION);
    WindowHandle found = FindWindowByCaption(TRANSFER_PROGRESS_CAPTION);
    ASSERT_EQ(found, progress.Handle());
    EXPECT_EQ(FindWindowByCaption(FILE_PROGRESS_CAPTION), NO_WINDOW);

    EXPECT_TRUE(PostWindowMessage(found, WM_PROGRESS_COUNT, 2048, 0));
    EXPECT_TRUE(PostWindowMessage(found, WM_PROGRESS_COUNT, 3000, 0));
    std::vector<WindowMessage> got = progress.Take();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].message, WM_PROGRESS_COUNT);
    EXPECT_EQ(got[0].wParam, 2048u);
    EXPECT_EQ(got[1].wParam, 3000u);
    EXPECT_TRUE(progress.Take().empty());
}

TEST(PlatformWindowRegistryTest, PostToAGoneWindowIsLost) {
    WindowHandle w = RegisterWindow("x");
    PostWindowMessage(w, WM_PROGRESS_POS, 1, 0);
    UnregisterWindow(w);
    EXPECT_FALSE(PostWindowMessage(w, WM_PROGRESS_POS, 2, 0));
    EXPECT_FALSE(IsWindowRegistered(w));
    EXPECT_EQ(FindWindowByCaption("x"), NO_WINDOW);
    WindowHandle again = RegisterWindow("x");
    EXPECT_NE(again, w);  // handles are never reused
    EXPECT_TRUE(TakeWindowMessages(again).empty());
    UnregisterWindow(again);
    EXPECT_FALSE(PostWindowMessage(NO_WINDOW, 1, 0, 0));
}

TEST(PlatformWindowRegistryTest, ManyThreadsPostWhileTheOwnerDrains) {
    std::atomic<int> wakes{0};
    int marker = 0;
    WindowHandle w = RegisterWindow(
        FILE_PROGRESS_CAPTION, [&] { ++wakes; }, &marker);
    EXPECT_EQ(GetWindowNative(w), &marker);
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t) {
        posters.emplace_back([w, t] {
            for (int i = 0; i < 500; ++i) PostWindowMessage(w, WM_PROGRESS_POS, t * 1000 + i, 0);
        });
    }
    std::vector<WindowMessage> got;
    while (got.size() < 2000) {
        WindowMessage m;
        if (PeekWindowMessage(w, m)) got.push_back(m);
    }
    for (auto& p : posters) p.join();
    EXPECT_EQ(wakes.load(), 2000);
    // Each poster's messages arrive in the order it posted them.
    std::vector<int> next(4, 0);
    for (const WindowMessage& m : got) {
        int t = static_cast<int>(m.wParam / 1000);
        EXPECT_EQ(static_cast<int>(m.wParam % 1000), next[t]++);
    }
    UnregisterWindow(w);
}

TEST(PlatformMessageBoxTest, DefaultAnswersTheDefaultButton) {
    struct Case {
        uint32_t buttons;
        int answer;
    };
    const Case cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL, IDOK},
        {MB_YESNO, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_RETRYCANCEL, IDRETRY},
        {0xF, IDOK},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShowMessageBox(NO_WINDOW, "t", ERROR_CAPTION, c.buttons, MB_ICONWARNING), c.answer) << c.buttons;
    }
}

TEST(PlatformMessageBoxTest, FakeRecordsEveryCallAndAnswersFromItsScript) {
    FakeMessageBox fake;
    fake.Answer(IDNO);
    {
        ScopedMessageBox use(&fake);
        ScopedWindow owner(TRANSFER_PROGRESS_CAPTION);
        EXPECT_EQ(ShowMessageBox(owner.Handle(), "続けますか"_sjis, "確認"_sjis, MB_YESNO, MB_ICONQUESTION), IDNO);
        EXPECT_EQ(ShowMessageBox(NO_WINDOW, "コネクト失敗"_sjis, ERROR_CAPTION, MB_OK, MB_ICONWARNING), IDOK);
        std::vector<FakeMessageBox::Call> calls = fake.Calls();
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].owner, owner.Handle());
        EXPECT_EQ(calls[0].text, "続けますか"_sjis);
        EXPECT_EQ(calls[0].buttons, MB_YESNO);
        EXPECT_EQ(calls[0].icon, MB_ICONQUESTION);
        EXPECT_EQ(calls[1].caption, std::string("\x83\x47\x83\x89\x81\x5b"));  // エラー in CP932
    }
    // Uninstalled: the default answers again and the fake hears nothing.
    ShowMessageBox(NO_WINDOW, "t", "c", MB_OK, 0);
    EXPECT_EQ(fake.CallCount(), 2u);
}

TEST(PlatformMessageBoxTest, MessageDialogIsByDefaultAnErrorBoxWithoutOwner) {
    FakeMessageBox fake;
    ScopedMessageBox use(&fake);
    EXPECT_EQ(ShowMessageDialog("form error"), IDOK);
    std::vector<FakeMessageBox::Call> calls = fake.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].owner, NO_WINDOW);
    EXPECT_EQ(calls[0].text, "form error");
    EXPECT_EQ(calls[0].caption, std::string(ERROR_CAPTION));
    EXPECT_EQ(calls[0].buttons, MB_OK);
    EXPECT_EQ(calls[0].icon, MB_ICONWARNING);
}

TEST(PlatformTimeSeamTest, FakeRecordsPausesWithoutWaiting) {
    FakeTimeSeam fake;
    {
        ScopedTimeSeam use(&fake);
        Sleep(3000);
        PumpMessages();
        Sleep(100);
    }
    EXPECT_EQ(fake.Pauses(), (std::vector<uint32_t>{3000, 100}));
    EXPECT_EQ(fake.TotalPause(), 3100u);
    EXPECT_EQ(fake.PumpCount(), 1);
}

// Pauses slept to deadlines are never cut short: a run of pauses lasts at
// least their sum, and a pause after other work its whole length from its
// own start, not from the deadline of the pause before.
TEST(PlatformTimeSeamTest, DeadlinePausesKeepTheirLength) {
    using namespace std::chrono;
    const auto start = steady_clock::now();
    for (int i = 0; i < 10; ++i) SleepToDeadline(milliseconds(3));
    EXPECT_GE(steady_clock::now() - start, milliseconds(30));

    const auto busyUntil = steady_clock::now() + milliseconds(5);
    while (steady_clock::now() < busyUntil) {}
    const auto afterWork = steady_clock::now();
    SleepToDeadline(milliseconds(3));
    EXPECT_GE(steady_clock::now() - afterWork, milliseconds(3));
}

TEST(PlatformTimeSeamTest, RealPumpRunsTheHook) {
    int pumped = 0;
    SetMessagePumpHook([&] { ++pumped; });
    PumpMessages();
    SetMessagePumpHook({});
    PumpMessages();
    EXPECT_EQ(pumped, 1);
}

}  // namespace
