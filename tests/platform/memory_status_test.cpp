/*
 * Checks the parsing of the MemAvailable line, and that the available-memory query follows the
 * installed source.
 */
#include "platform/memory_status.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "testing/fake_memory_status.h"

namespace {

// The figure is in units of 1024 bytes, so 12000 kB gives 12288000. A missing line, a line without
// digits or a number beyond 64 bits gives no value, not 0.
TEST(MemoryStatusTest, MemAvailableIsReadFromTheStartOfItsLine) {
    struct Case {
        const char* text;
        std::optional<uint64_t> bytes;
    } cases[] = {
        {"MemTotal:       16000000 kB\nMemFree:  100 kB\nMemAvailable:   12000 kB\n", 12000 * uint64_t(1024)},
        {"MemAvailable:\t7 kB\n", 7 * 1024},
        {"XMemAvailable: 5 kB\nMemAvailable: 6 kB\n", 6 * 1024},
        {"MemTotal: 1 kB\nMemFree: 1 kB\n", std::nullopt},
        {"MemAvailable: kB\n", std::nullopt},
        {"MemAvailable: 99999999999999999999 kB\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseMemAvailable(c.text), c.bytes) << c.text;
}

TEST(MemoryStatusTest, TheSystemTellsAFigureAndAFakeItsOwn) {
    SystemMemoryStatus system;
    const std::optional<uint64_t> bytes = system.AvailableBytes();
    ASSERT_TRUE(bytes.has_value());
    EXPECT_GT(*bytes, 0u);

    FakeMemoryStatus fake(uint64_t(42));
    // Declared after the fake, so it is destroyed first and the fake outlives its installation.
    ScopedMemoryStatus installed(&fake);
    EXPECT_EQ(AvailablePhysicalMemory(), uint64_t(42));
}

}  // namespace
