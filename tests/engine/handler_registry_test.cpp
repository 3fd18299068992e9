// The whole command descriptor table against the handler table: every
// supported command reaches a handler of its own.
#include <gtest/gtest.h>

#include "engine/command_descriptors.h"
#include "engine/dispatch.h"
#include "engine/handler_registry.h"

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

}  // namespace
