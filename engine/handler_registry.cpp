#include "engine/handler_registry.h"

#include "engine/command_descriptors.h"
#include "engine/dispatch.h"

namespace {

#define HANDLER_BLOCK(name) &name,
constexpr const HandlerBlock* kBlocks[] = {
#include "handlers/handler_blocks.def"
    nullptr,  // end mark, so that the list may be empty
};
#undef HANDLER_BLOCK

}  // namespace

std::span<const HandlerBlock* const> RegisteredHandlerBlocks() {
    return std::span<const HandlerBlock* const>(kBlocks, std::size(kBlocks) - 1);
}

std::vector<std::string> HandlerRegistrationProblems() {
    std::vector<std::string> problems = CommandDescriptorProblems();
    const std::vector<std::string>& slots = HandlerSlotProblems();
    problems.insert(problems.end(), slots.begin(), slots.end());
    return problems;
}
