/*
 * Sends two pauses and one pump through an installed fake, which must keep the pauses in order and
 * add them up.
 */
#include "testing/fake_time_seam.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(FakeTimeSeamTest, RecordsPausesWithoutWaiting) {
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

}  // namespace
