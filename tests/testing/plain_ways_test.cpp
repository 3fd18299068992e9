// The switches of the fast ways: set all at once, and at their start values
// as the environment asks.
#include "testing/plain_ways.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "phonebook/duplicate_index.h"
#include "phonebook/phone_book_image.h"
#include "testing/process_state.h"
#include "web/page_data.h"

namespace {

// Every switch moves with the others, each to the way its row names.
TEST(PlainWaysTest, AllTurnPlainAndBackTogether) {
    SetAllPlainWays(true);
    for (const PlainWaySwitch& way : PlainWaySwitches()) EXPECT_TRUE(way.isPlain()) << way.name;
    EXPECT_EQ(GetPageDataReading(), PageDataReading::Typed);
    EXPECT_EQ(GetPhoneBookCopying(), PhoneBookCopying::Literal);
    EXPECT_EQ(GetSpeedDialLookup(), SpeedDialLookup::LiteralScan);
    SetAllPlainWays(false);
    for (const PlainWaySwitch& way : PlainWaySwitches()) EXPECT_FALSE(way.isPlain()) << way.name;
    EXPECT_EQ(GetPageDataReading(), PageDataReading::Direct);
    EXPECT_EQ(GetPhoneBookCopying(), PhoneBookCopying::Tracked);
    EXPECT_EQ(GetSpeedDialLookup(), SpeedDialLookup::Indexed);
    ResetProcessState();
}

// Only PBX_PLAIN_WAYS=1 asks for the plain ways; the reset follows it. The
// variable is put back as the test found it.
TEST(PlainWaysTest, TheEnvironmentChoosesTheStartWays) {
    const char* found = std::getenv(PLAIN_WAYS_VARIABLE);
    const std::optional<std::string> before = found ? std::optional<std::string>(found) : std::nullopt;
    const struct {
        const char* value;  // nullptr: not set
        bool plain;
    } cases[] = {{"1", true}, {nullptr, false}, {"0", false}, {"", false}, {"yes", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(not set)");
        if (c.value)
            ::setenv(PLAIN_WAYS_VARIABLE, c.value, 1);
        else
            ::unsetenv(PLAIN_WAYS_VARIABLE);
        EXPECT_EQ(PlainWaysAskedFor(), c.plain);
        SetAllPlainWays(!c.plain);
        ResetPlainWays();
        for (const PlainWaySwitch& way : PlainWaySwitches()) EXPECT_EQ(way.isPlain(), c.plain) << way.name;
    }
    if (before)
        ::setenv(PLAIN_WAYS_VARIABLE, before->c_str(), 1);
    else
        ::unsetenv(PLAIN_WAYS_VARIABLE);
    ResetProcessState();
}

}  // namespace
