/*
 * Checks how the command number at the start of a terminal line leads to a descriptor row, from
 * there to a handler slot, and at last to a set or show function. CommandHandlerTable keeps the
 * set halves first and the show half of the same slot HANDLER_SLOT_COUNT entries later. The
 * dispatch tests lend UNSUPPORTED_SLOT a recording pair that returns 7 for set and 9 for show, so
 * the result tells which half ran. The table tests read the fixed contents without the fixture.
 */
#include "engine/dispatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/system_image.h"
#include "tests/support/image_fixture.h"
#include "tests/support/line_text.h"

namespace {

uint8_t g_seenIndex;
uint8_t g_seenLong;
// The globals are copied during the call, which proves that the dispatch fills them before it
// enters the handler.
uint8_t RecordingSet(TerminalLine&) {
    g_seenIndex = static_cast<uint8_t>(g_commandIndex & 0xFF);
    g_seenLong = g_commandLong;
    return 7;
}
uint8_t RecordingShow(TerminalLine&) { return 9; }

class Dispatch : public ImageTest {};

TEST_F(Dispatch, RecordsTheCommandAndCallsTheSlotsHalves) {
    ScopedHandlerPair pair(UNSUPPORTED_SLOT, RecordingSet, RecordingShow);
    TerminalLine line = LineWithText("9100=");
    EXPECT_EQ(RunSetHandler(line), 7);
    EXPECT_EQ(g_commandIndex, 551);
    // Four typed digits, as in 9100, set the flag; the three of 060 below leave it at 0.
    EXPECT_EQ(g_seenLong, 1);
    EXPECT_EQ(RunShowHandler(line), 9);
    line = LineWithText("060=");
    EXPECT_EQ(RunSetHandler(line), 7);
    EXPECT_EQ(g_commandIndex, LookupCommandNumber(60));
    EXPECT_EQ(g_seenLong, 0);
}

// The inner block ends the pair's lifetime, so the checks after it see what its destructor put
// back in both halves.
TEST_F(Dispatch, ScopedPairRestoresTheSlot) {
    {
        ScopedHandlerPair pair(UNSUPPORTED_SLOT, AcceptCommand, AcceptCommand);
        EXPECT_EQ(CommandHandlerTable[UNSUPPORTED_SLOT], &AcceptCommand);
    }
    EXPECT_EQ(CommandHandlerTable[UNSUPPORTED_SLOT], &RejectCommand);
    EXPECT_EQ(CommandHandlerTable[HANDLER_SLOT_COUNT + UNSUPPORTED_SLOT], &RejectCommand);
}

TEST_F(Dispatch, UnknownNumbersAndSlotsPastTheTableAreRefused) {
    // 023 names slot 255, which the dispatch takes as UNSUPPORTED_SLOT.
    ScopedHandlerPair pair(UNSUPPORTED_SLOT, RecordingSet, RecordingShow);
    TerminalLine memoryView = LineWithText("023=");
    EXPECT_EQ(RunShowHandler(memoryView), 9);
    TerminalLine unknown = LineWithText("200=");
    // The 7 shows that a number without a command also ends in UNSUPPORTED_SLOT, by way of the
    // sentinel row.
    EXPECT_EQ(RunSetHandler(unknown), 7);
    EXPECT_EQ(g_commandIndex, SENTINEL_COMMAND_ROW);
    EXPECT_EQ(CommandHandlerTable[COMMAND_HANDLER_ENTRIES], &RejectCommand);
}

TEST(CommandHandlerTable, HoldsTheFixedHalves) {
    auto set = [](int slot) { return CommandHandlerTable[slot]; };
    auto show = [](int slot) { return CommandHandlerTable[HANDLER_SLOT_COUNT + slot]; };
    EXPECT_EQ(set(60), &RejectCommand);
    EXPECT_EQ(show(60), &RejectCommand);
    EXPECT_EQ(set(197), &RejectCommand);
    for (int slot : {22, 34, 67, 96, 98, 100, 107}) EXPECT_EQ(set(slot), &AcceptCommand) << slot;
    for (int slot : {61, 84, 140}) EXPECT_EQ(show(slot), &AcceptCommand) << slot;
    for (int slot : {115, 122, 126, 130, 169, 200, 201, 202, 203, 214}) {
        EXPECT_EQ(set(slot), &AcceptCommand) << slot;
        EXPECT_EQ(show(slot), &AcceptCommand) << slot;
    }
    EXPECT_EQ(HandlerSlotProblems(), std::vector<std::string>{});
}

TEST(CommandHandlerTable, CommandsOfTheFixedSlotsSelectThem) {
    const std::pair<unsigned, int> cases[] = {
        {860, 197}, {10, 22}, {14, 34},  {15, 34}, {99, 34},  {12, 67},   {11, 96},    {18, 98},
        {3, 100},   {4, 100}, {20, 100}, {6, 107}, {21, 107}, {697, 107}, {9410, 107}, {7, 61},
    };
    // Several numbers may share a slot: 14, 15 and 99 all select 34.
    for (auto [number, slot] : cases)
        EXPECT_EQ(CommandDescriptorTable[LookupCommandNumber(number)].handlerSlot, slot) << number;
    // No other command selects the slots whose halves are both shared.
    for (uint16_t row = 0; row < COMMAND_DESCRIPTOR_ROWS; ++row) {
        if (!IsSupportedCommandRow(row)) continue;
        uint8_t slot = CommandDescriptorTable[row].handlerSlot;
        for (int unused : {84, 140, 115, 122, 126, 130, 169, 200, 201, 202, 203, 214})
            EXPECT_NE(slot, unused) << CommandNumberOfRow(row);
    }
}

}  // namespace
