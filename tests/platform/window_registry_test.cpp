/*
 * The tests drive a registry of windows, each with a caption and its own queue of messages. A
 * handle ties the steps together: a window is registered, found by its caption, posted to, drained
 * and unregistered. In the last test four threads post while the main thread takes messages one at
 * a time, and the wake callbacks are counted.
 */
#include "platform/window_registry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Two windows' captions and a message of the program's own range.
constexpr char kCaption[] = "progress";
constexpr char kOtherCaption[] = "file build";
constexpr uint32_t kMessage = WM_USER + 1;

TEST(PlatformWindowRegistryTest, PostsReachTheWindowFoundByCaptionInOrder) {
    ScopedWindow progress(kCaption);
    WindowHandle found = FindWindowByCaption(kCaption);
    ASSERT_EQ(found, progress.Handle());
    EXPECT_EQ(FindWindowByCaption(kOtherCaption), NO_WINDOW);

    EXPECT_TRUE(PostWindowMessage(found, kMessage, 2048, 0));
    EXPECT_TRUE(PostWindowMessage(found, kMessage, 3000, 0));
    std::vector<WindowMessage> got = progress.Take();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].message, kMessage);
    EXPECT_EQ(got[0].wParam, 2048u);
    EXPECT_EQ(got[1].wParam, 3000u);
    EXPECT_TRUE(progress.Take().empty());
}

TEST(PlatformWindowRegistryTest, PostToAGoneWindowIsLost) {
    WindowHandle w = RegisterWindow("x");
    PostWindowMessage(w, kMessage, 1, 0);
    // The first message is still queued here; it goes with the window, so the later window of the
    // same caption starts empty.
    UnregisterWindow(w);
    EXPECT_FALSE(PostWindowMessage(w, kMessage, 2, 0));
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
        kOtherCaption, [&] { ++wakes; }, &marker);
    EXPECT_EQ(GetWindowNative(w), &marker);
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t) {
        posters.emplace_back([w, t] {
            for (int i = 0; i < 500; ++i) PostWindowMessage(w, kMessage, t * 1000 + i, 0);
        });
    }
    std::vector<WindowMessage> got;
    while (got.size() < 2000) {
        WindowMessage m;
        if (PeekWindowMessage(w, m)) got.push_back(m);
    }
    // The last message can be drained before its post has returned, so the threads are joined
    // before the callbacks are counted.
    for (auto& p : posters) p.join();
    EXPECT_EQ(wakes.load(), 2000);
    // Each poster's messages arrive in the order it posted them.
    std::vector<int> next(4, 0);
    for (const WindowMessage& m : got) {
        // A wParam of 3042 is post 42 of thread 3; next[3] must then stand at 42 and moves on to
        // 43.
        int t = static_cast<int>(m.wParam / 1000);
        EXPECT_EQ(static_cast<int>(m.wParam % 1000), next[t]++);
    }
    UnregisterWindow(w);
}

}  // namespace
