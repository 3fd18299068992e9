#include "platform/time_seam.h"

#include <gtest/gtest.h>

namespace {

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
