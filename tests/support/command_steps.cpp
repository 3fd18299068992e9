/*
 * Runs command texts in order and compares each reply, and the bytes changed in the system image,
 * with what the step expects. The image is copied before each command; afterwards the differences,
 * less the console's work areas, must equal the listed changes as pairs of offset and value. Steps
 * build on each other, since the image is not reset between them. Two further checks look at the
 * slots that command numbers select.
 */
#include "tests/support/command_steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>

#include "engine/command_descriptors.h"
#include "engine/executor.h"
#include "engine/handler_registry.h"
#include "engine/system_image.h"

namespace {

const uint8_t* ImageBytes() { return reinterpret_cast<const uint8_t*>(&g_image); }

// The console's own work areas change with every command; they are not
// settings.
bool IsConsoleWorkArea(size_t offset) {
    struct Range {
        size_t first, size;
    };
    const Range ranges[] = {
        {offsetof(SystemDataImage, TerminalLines), sizeof g_image.TerminalLines},
        {offsetof(SystemDataImage, KeyInputBlock), sizeof g_image.KeyInputBlock},
        {offsetof(SystemDataImage, g_lcdLine), sizeof g_image.g_lcdLine},
        {offsetof(SystemDataImage, g_digitSplit), sizeof g_image.g_digitSplit},
        {offsetof(SystemDataImage, g_commandIndex), sizeof g_image.g_commandIndex},
        {offsetof(SystemDataImage, g_commandLong), sizeof g_image.g_commandLong},
        {offsetof(SystemDataImage, g_digitSplitValue), sizeof g_image.g_digitSplitValue},
    };
    for (const Range& r : ranges)
        if (offset >= r.first && offset < r.first + r.size) return true;
    return false;
}

std::string Trimmed(const char* reply) {
    std::string s(reply);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace

void RunSteps(const std::vector<Step>& steps) {
    for (const Step& step : steps) {
        SCOPED_TRACE(step.text);
        std::vector<uint8_t> before;
        {
            // The lifting is limited to this block, so the object is gone before the command runs.
            ImageGuardsLifted lifted;
            before.assign(ImageBytes(), ImageBytes() + sizeof g_image);
        }
        const char* reply = ExecuteCommandText(step.terminal, step.text);
        if (step.reply == nullptr) {
            // The streamed text is evaluated only when the expectation fails, so Trimmed is not
            // given a null reply.
            EXPECT_EQ(reply, nullptr) << Trimmed(reply);
        } else {
            ASSERT_NE(reply, nullptr);
            EXPECT_EQ(Trimmed(reply), step.reply);
        }

        std::vector<std::pair<size_t, uint8_t>> expected;
        // A change at offset 100 with count 3 and stride 16 gives the offsets 100, 116 and 132.
        for (const Change& c : step.changes)
            for (int i = 0; i < c.count; ++i)
                expected.emplace_back(size_t(c.byte + i * c.stride - ImageBytes()), c.after);
        // Whole chunks are compared first; only a chunk that differs is looked at byte by byte.
        constexpr size_t CHUNK = 4096;
        std::vector<std::pair<size_t, uint8_t>> actual;
        ImageGuardsLifted lifted;
        for (size_t at = 0; at < before.size(); at += CHUNK) {
            const size_t n = std::min(CHUNK, before.size() - at);
            if (std::memcmp(before.data() + at, ImageBytes() + at, n) == 0) continue;
            // Only bytes whose value differs are taken, so a listed byte that already held its new
            // value fails the step.
            for (size_t i = at; i < at + n; ++i)
                if (before[i] != ImageBytes()[i] && !IsConsoleWorkArea(i)) actual.emplace_back(i, ImageBytes()[i]);
        }
        // The scan yields ascending offsets; the listed changes may come in any order and are
        // sorted to match.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(actual, expected);
    }
}

void ExpectCommandSlot(uint8_t slot, std::initializer_list<unsigned> numbers) {
    EXPECT_TRUE(HandlerRegistrationProblems().empty());
    for (unsigned number : numbers)
        EXPECT_EQ(CommandDescriptorTable[LookupCommandNumber(number)].handlerSlot, slot) << number;
}

void ExpectCommandsHaveSlots(std::initializer_list<unsigned> commands) {
    EXPECT_TRUE(HandlerRegistrationProblems().empty());
    for (unsigned n : commands)
        EXPECT_NE(CommandDescriptorTable[LookupCommandNumber(n)].handlerSlot, UNSUPPORTED_SLOT) << n;
}
