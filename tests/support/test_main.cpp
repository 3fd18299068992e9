// The main of the test programs: GoogleTest's, with the switches of the fast
// ways set as the environment asks before the first test (ResetPlainWays),
// so that a test that resets nothing runs the same ways as one that does.
#include <gtest/gtest.h>

#include "testing/plain_ways.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ResetPlainWays();
    return RUN_ALL_TESTS();
}
