// The handler registry: the whole command descriptor table against the
// handler table (every supported command reaches a handler of its own), and
// the problems that it finds in the handler blocks.
#include "engine/handler_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/command_descriptors.h"
#include "engine/dispatch.h"

namespace {

TEST(HandlerTable, EverySupportedCommandSelectsAHandler) {
    EXPECT_TRUE(HandlerRegistrationProblems().empty());
    int supported = 0;
    for (uint16_t row = 0; row < COMMAND_DESCRIPTOR_ROWS; ++row) {
        if (IsSupportedCommandRow(row) == 0) continue;
        ++supported;
        const int number = CommandNumberOfRow(row);
        const uint8_t slot = CommandDescriptorTable[row].handlerSlot;
        // 023 and 024 run in entry states of their own and have no slot.
        if (number == 23 || number == 24) {
            EXPECT_EQ(slot, NO_HANDLER_SLOT) << number;
            continue;
        }
        ASSERT_LT(slot, HANDLER_SLOT_COUNT) << number;
        EXPECT_NE(slot, UNSUPPORTED_SLOT) << number;
        EXPECT_NE(CommandHandlerTable[HANDLER_SLOT_COUNT + slot], RejectCommand) << number;
    }
    EXPECT_EQ(supported, SUPPORTED_COMMAND_COUNT);
}

uint8_t AnyHandler(TerminalLine&) { return 0; }

// A command bound to a slot that no block fills is a problem; one bound to a
// filled slot, to a slot with a fixed half (22, 197) or to the fallback slot
// is not.
TEST(HandlerRegistration, ReportsCommandsBoundToEmptySlots) {
    static constexpr HandlerSlotEntry kSlots[] = {{140, nullptr, AnyHandler}, {141, nullptr, nullptr}};
    static constexpr CommandHandlerBytes kCommands[] = {
        {355, 140, 0, 0, 0}, {356, 141, 0, 0, 0}, {365, 143, 0, 0, 0},
        {10, 22, 0, 0, 0},   {860, 197, 0, 0, 0}, {5, UNSUPPORTED_SLOT, 0, 0, 0},
    };
    static constexpr HandlerBlock kBlock{kSlots, kCommands};
    const HandlerBlock* blocks[] = {&kBlock};
    EXPECT_EQ(EmptySlotProblems(blocks),
              (std::vector<std::string>{"command 356 is bound to slot 141, which no handler file fills",
                                        "command 365 is bound to slot 143, which no handler file fills"}));
}

}  // namespace
