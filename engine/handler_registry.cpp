/*
 * Collects the faults of the handler bindings as lines of text, without stopping at the first. The
 * descriptor faults come first, then the slot faults, then the commands bound to slots that stay
 * empty.
 */
#include "engine/handler_registry.h"

#include <array>

#include "engine/command_descriptors.h"
#include "engine/dispatch.h"

std::vector<std::string> EmptySlotProblems(std::span<const HandlerBlock* const> blocks) {
    // The slots of all blocks are marked before any command is tested, because a command may name
    // a slot that a later block fills.
    std::array<bool, HANDLER_SLOT_COUNT> filled{};
    for (const HandlerBlock* block : blocks)
        for (const HandlerSlotEntry& e : block->slots)
            if (e.slot < HANDLER_SLOT_COUNT && (e.set != nullptr || e.show != nullptr)) filled[e.slot] = true;

    std::vector<std::string> problems;
    for (const HandlerBlock* block : blocks)
        for (const CommandHandlerBytes& c : block->commands) {
            // The range test stands first because it guards the array index.
            if (c.handlerSlot >= HANDLER_SLOT_COUNT || filled[c.handlerSlot] || IsFixedHandlerSlot(c.handlerSlot))
                continue;
            problems.push_back("command " + std::to_string(c.command) + " is bound to slot " +
                               std::to_string(c.handlerSlot) + ", which no handler file fills");
        }
    return problems;
}

std::vector<std::string> HandlerRegistrationProblems() {
    std::vector<std::string> problems = CommandDescriptorProblems();
    const std::vector<std::string>& slots = HandlerSlotProblems();
    problems.insert(problems.end(), slots.begin(), slots.end());
    const std::vector<std::string> empty = EmptySlotProblems(RegisteredHandlerBlocks());
    problems.insert(problems.end(), empty.begin(), empty.end());
    return problems;
}
