#include "platform/local_clock.h"

#include <gtest/gtest.h>

namespace {

// A scoped setting puts back the one it replaced, not the system clock.
TEST(LocalClockTest, ScopedClockNestsAndPutsThePreviousSettingBack) {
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
    EXPECT_FALSE(SetFixedLocalClock(std::nullopt).has_value());
}

}  // namespace
