/*
 * Checks through the number lookup and the descriptor table that the given commands share one
 * slot, and that registration reported no problems.
 */
#include "tests/support/command_slots.h"

#include <gtest/gtest.h>

#include "engine/command_descriptors.h"
#include "engine/handler_registry.h"

void ExpectCommandsInSlot(uint8_t slot, std::initializer_list<unsigned> commands) {
    EXPECT_TRUE(HandlerRegistrationProblems().empty());
    for (unsigned number : commands)
        EXPECT_EQ(CommandDescriptorTable[LookupCommandNumber(number)].handlerSlot, slot) << number;
}
