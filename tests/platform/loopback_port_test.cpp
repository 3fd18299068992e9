/*
 * Checks that neither a port already in use nor port 0 is reported as refused on the loopback.
 */
#include "platform/loopback_port.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "tests/support/reserved_port.h"

namespace {

TEST(LoopbackPortTest, APortInUseOrFreeIsNotRefused) {
    ReservedPort inUse;
    ASSERT_NE(inUse.Port(), 0);
    EXPECT_FALSE(LoopbackPortRefused(uint16_t(inUse.Port())));
    EXPECT_FALSE(LoopbackPortRefused(0));
}

}  // namespace
