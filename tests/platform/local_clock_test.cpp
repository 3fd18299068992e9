/*
 * Checks that the local time can be fixed to a given value, nested, and released to the running
 * clock.
 */
#include "platform/local_clock.h"

#include <gtest/gtest.h>

namespace {

// A scoped setting puts back the one it replaced, not the system clock.
TEST(LocalClockTest, ScopedClockNestsAndPutsThePreviousSettingBack) {
    // The final check expects no fixed time to be left, so none may be set at the start.
    ResetLocalClock();
    {
        ScopedLocalClock outer(LocalDateTime{2024, 1, 2, 3, 4, 5});
        EXPECT_EQ(LocalNow().year, 2024);
        {
            ScopedLocalClock inner(LocalDateTime{2031, 12, 31, 23, 59, 58});
            EXPECT_EQ(LocalNow().second, 58);
        }
        const LocalDateTime now = LocalNow();
        EXPECT_EQ(now.year, 2024);
        EXPECT_EQ(now.second, 5);
    }
    // The call returns the setting it replaces: empty, as the outer scope restored it.
    EXPECT_FALSE(SetFixedLocalClock(std::nullopt).has_value());
}

TEST(LocalClockTest, SetAndReset) {
    SetLocalClock({2024, 3, 9, 7, 5, 1});
    LocalDateTime t = LocalNow();
    EXPECT_EQ(t.year, 2024);
    EXPECT_EQ(t.month, 3);
    EXPECT_EQ(t.day, 9);
    EXPECT_EQ(t.hour, 7);
    EXPECT_EQ(t.minute, 5);
    ResetLocalClock();
    t = LocalNow();
    // The real time is unknown here, so only bounds are checked.
    EXPECT_GE(t.year, 2024);
    EXPECT_GE(t.month, 1);
    EXPECT_LE(t.month, 12);
}

}  // namespace
