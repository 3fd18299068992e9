// The list of registered handler blocks, one for each line of
// handlers/handler_blocks.def.
#include "engine/handler_registry.h"

#define HANDLER_BLOCK(name) extern const HandlerBlock name;
#include "handlers/handler_blocks.def"
#undef HANDLER_BLOCK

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
