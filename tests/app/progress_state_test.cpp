/*
 * Tests how progress messages become a bar position and a number text. Most cases feed start, end,
 * range and count or position messages to a ProgressState and read back Bar() and Number(), or
 * record what its view callback receives. The settings go in before the count, because a count is
 * turned into a position with the values held at that moment. The later tests pass a pump callback
 * that re-enters the state, to pin down how deep updates may nest and that queued counts all get
 * consumed.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "app/progress_state.h"
#include "app/texts.h"
#include "link/progress_messages.h"
#include "link/texts.h"
#include "platform/window_registry.h"

namespace {

// Feeds the messages to a fresh state and gives what it shows.
struct Shown {
    int bar;
    std::string number;
};

// Each message must be accepted by Handle, so a case cannot pass by having its input ignored. The
// order of the list is the order of delivery.
Shown After(std::vector<std::pair<uint32_t, uintptr_t>> messages) {
    ProgressState state(ProgressKind::Transfer);
    for (auto [message, value] : messages) EXPECT_TRUE(state.Handle(message, value));
    return Shown{state.Bar(), state.Number()};
}

// Goes through uint32_t first so that a negative value is not sign-extended where uintptr_t is 64
// bits wide: -1 becomes 0xFFFFFFFF, which the state has to read back as a signed 32-bit value.
uintptr_t Signed(int value) { return static_cast<uintptr_t>(static_cast<uint32_t>(value)); }

// The position is start + (end - start) * count / range: for 5, 100, 4000 and 2000 that is 5 +
// 47.5, cut to 52. The limits then apply, first to the end and to 0..100.
TEST(ProgressStateTest, CountsMoveTheBarBetweenStartAndEnd) {
    struct Case {
        int start, end, range, count, position;
    } cases[] = {
        {5, 100, 4000, 1000, 28},  // 28.75 cut toward zero
        {5, 100, 4000, 2000, 52},
        {5, 100, 4000, 3999, 99},
        {5, 100, 4000, 4000, 100},
        {5, 100, 4000, 9000, 100},  // past the range: stops at the end
        {5, 60, 4000, 9000, 60},
        {5, 60, 0, 1, 60},  // range 0: the end
        {5, 60, 0, -1, 60},
        {20, 60, 4000, -1, 20},               // a negative count: the start
        {-50, 60, 100, 10, 0},                // below 0: 0
        {0, 300, 100, 50, 100},               // above 100: 100
        {90, 10, 100, 50, 10},                // an end below the start is still the limit
        {INT_MIN, INT_MAX, 1, INT_MAX, 100},  // no overflow on the way
        {INT_MAX, INT_MIN, -1, INT_MAX, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProgressStepPosition(c.start, c.end, c.range, c.count), c.position)
            << c.start << " " << c.end << " " << c.range << " " << c.count;
        // The same case sent as messages must agree with the direct calculation. The count comes
        // last since it is the one that uses the other three.
        Shown shown = After({{WM_PROGRESS_START, Signed(c.start)},
                             {WM_PROGRESS_END, Signed(c.end)},
                             {WM_PROGRESS_RANGE, Signed(c.range)},
                             {WM_PROGRESS_COUNT, Signed(c.count)}});
        EXPECT_EQ(shown.bar, c.position);
        EXPECT_EQ(shown.number, std::to_string(c.position));
    }
}

// The bar is held to 0..100, but the text is only capped from above: -3 leaves the bar at 0 while
// the number still reads "-3".
TEST(ProgressStateTest, PositionsAreCappedAt100AndTheNumberHasNoLowerBound) {
    struct Case {
        int position, bar;
        const char* number;
    } cases[] = {{0, 0, "0"}, {42, 42, "42"}, {100, 100, "100"}, {150, 100, "100"}, {-3, 0, "-3"}};
    for (const Case& c : cases) {
        Shown shown = After({{WM_PROGRESS_POS, Signed(c.position)}});
        EXPECT_EQ(shown.bar, c.bar) << c.position;
        EXPECT_EQ(shown.number, c.number) << c.position;
    }
}

TEST(ProgressStateTest, StartEndAndRangeKeepTheirLastValuesAndOtherMessagesAreNotTaken) {
    ProgressState state(ProgressKind::FileBuild);
    std::vector<std::pair<int, std::string>> shown;
    // Records each view update, so the test can also see which messages cause none.
    state.SetView([&](int bar, const std::string& number) { shown.emplace_back(bar, number); });
    state.Init();
    state.Handle(WM_PROGRESS_START, 10);
    state.Handle(WM_PROGRESS_END, 50);
    state.Handle(WM_PROGRESS_RANGE, 8);
    state.Handle(WM_PROGRESS_COUNT, 4);
    state.Handle(WM_PROGRESS_COUNT, 6);
    // Handle returns false for messages it does not know, here including the number directly after
    // WM_PROGRESS_COUNT, and the view stays untouched.
    EXPECT_FALSE(state.Handle(WM_USER + 99, 1));
    EXPECT_FALSE(state.Handle(WM_USER + 105, 1));
    // The first entry comes from Init; start, end and range add none. The counts give 10 + 40 * 4
    // / 8 = 30 and 10 + 40 * 6 / 8 = 40, so the settings survive from one count to the next.
    EXPECT_EQ(shown, (std::vector<std::pair<int, std::string>>{{0, "0"}, {30, "30"}, {40, "40"}}));
    EXPECT_EQ(state.StartPos(), 10);
    EXPECT_EQ(state.EndPos(), 50);
    EXPECT_EQ(state.Range(), 8);
}

// Only neighbouring counts merge. Counts 1 and 2 leave 2, and 6, 7 and 8 leave 8, but 4 stays
// because a start and a position message stand around it; merging across those would change which
// settings apply to a count.
TEST(ProgressStateTest, RunsOfCountsCollapseIntoTheirLast) {
    std::vector<WindowMessage> in = {
        {WM_PROGRESS_COUNT, 1, 0}, {WM_PROGRESS_COUNT, 2, 0}, {WM_PROGRESS_START, 3, 0}, {WM_PROGRESS_COUNT, 4, 0},
        {WM_PROGRESS_POS, 5, 0},   {WM_PROGRESS_COUNT, 6, 0}, {WM_PROGRESS_COUNT, 7, 0}, {WM_PROGRESS_COUNT, 8, 0},
    };
    std::vector<uintptr_t> values;
    for (const WindowMessage& m : CollapseProgressCounts(in)) values.push_back(m.wParam);
    EXPECT_EQ(values, (std::vector<uintptr_t>{2, 3, 4, 5, 8}));
}

TEST(ProgressStateTest, UpdatesRunTheirPumpPassesOnlyWhenNotInsideOne) {
    struct Case {
        ProgressKind kind;
        int passes;
    } cases[] = {{ProgressKind::Transfer, 10}, {ProgressKind::FileBuild, 2}};
    for (const Case& c : cases) {
        int pumped = 0;
        // The callback needs the state it is passed to, so it reaches it through this pointer,
        // which must be set before the first update runs the pump.
        ProgressState* self = nullptr;
        ProgressState state(c.kind, [&] {
            ++pumped;
            self->UpDatePrg(pumped);  // a progress message handled inside the pass
        });
        self = &state;
        state.UpDatePrg(1);
        // If the nested updates ran passes of their own, the total would exceed the outer call's
        // 10 or 2. The depth of 2 is the outer update plus the one made inside its pass.
        EXPECT_EQ(pumped, c.passes);
        EXPECT_EQ(state.DeepestNesting(), 2);
    }
}

// A sender that posts a new count on every pump pass, 10,000 in all: the
// queue is taken in order, never nested, and the last count is shown.
TEST(ProgressStateTest, TenThousandCountsPostedFromThePumpNestBounded) {
    ScopedWindow window(TRANSFER_PROGRESS_CAPTION);
    int posted = 0;
    ProgressState* self = nullptr;
    auto post = [&] {
        // Ends the supply, so that draining can finish.
        if (posted == 10000) return;
        ++posted;
        PostWindowMessage(window.Handle(), WM_PROGRESS_COUNT, posted, 0);
    };
    ProgressState state(ProgressKind::Transfer, [&] {
        post();
        // Drains again from inside a pump pass, the re-entry that would deepen with each new count
        // if nesting were not bounded.
        self->DrainQueue(window.Handle());
    });
    self = &state;
    PostWindowMessage(window.Handle(), WM_PROGRESS_START, 0, 0);
    PostWindowMessage(window.Handle(), WM_PROGRESS_END, 100, 0);
    PostWindowMessage(window.Handle(), WM_PROGRESS_RANGE, 10000, 0);
    // One count is needed to start the chain; the rest are posted by the pump passes that follow
    // from handling it.
    post();
    state.DrainQueue(window.Handle());
    EXPECT_EQ(posted, 10000);
    EXPECT_TRUE(window.Take().empty());
    EXPECT_EQ(state.Number(), "100");
    EXPECT_LE(state.DeepestNesting(), 2);
}

// The captions are Shift_JIS bytes; the messages follow WM_USER.
TEST(ProgressStateTest, CaptionsAreShiftJis) {
    // Compared byte by byte through escapes, so the result does not depend on the encoding of the
    // source text.
    EXPECT_EQ(std::string(TRANSFER_PROGRESS_CAPTION),
              "\x83\x66\x81\x5b\x83\x5e\x92\xca\x90\x4d\x8e\xc0\x8d\x73\x92\x86");
    EXPECT_EQ(std::string(FILE_PROGRESS_CAPTION), "\x83\x74\x83\x40\x83\x43\x83\x8b\x8d\xec\x90\xac\x92\x86");
    EXPECT_EQ(WM_PROGRESS_COUNT, 0x0400u + 104);
}

}  // namespace
