/*
 * Routes a command line to the set or show function of its slot through one table, which is built
 * from the registered blocks on first access and then kept. The run functions resolve the line to
 * a descriptor row, record that row in globals, and call the entry found for the row's slot.
 * Lookups, runs and the scoped override all work on the same table, so an override is seen by
 * every later call until it ends.
 */
#include "engine/dispatch.h"

#include <array>

#include "engine/system_image.h"

uint8_t AcceptCommand(TerminalLine&) { return HANDLER_OK; }
uint8_t RejectCommand(TerminalLine&) { return HANDLER_BAD_INPUT; }

namespace {

struct FixedHalves {
    uint8_t slot;
    CommandHandler set;   // null: the slot's own
    CommandHandler show;  // null: the slot's own
};

constexpr FixedHalves kFixedHalves[] = {
    {UNSUPPORTED_SLOT, RejectCommand, RejectCommand},
    {197, RejectCommand, nullptr},
    {22, AcceptCommand, nullptr},
    {34, AcceptCommand, nullptr},
    {67, AcceptCommand, nullptr},
    {96, AcceptCommand, nullptr},
    {98, AcceptCommand, nullptr},
    {100, AcceptCommand, nullptr},
    {107, AcceptCommand, nullptr},
    {61, nullptr, AcceptCommand},
    {84, nullptr, AcceptCommand},
    {140, nullptr, AcceptCommand},
    {115, AcceptCommand, AcceptCommand},
    {122, AcceptCommand, AcceptCommand},
    {126, AcceptCommand, AcceptCommand},
    {130, AcceptCommand, AcceptCommand},
    {169, AcceptCommand, AcceptCommand},
    {200, AcceptCommand, AcceptCommand},
    {201, AcceptCommand, AcceptCommand},
    {202, AcceptCommand, AcceptCommand},
    {203, AcceptCommand, AcceptCommand},
    {214, AcceptCommand, AcceptCommand},
};

struct HandlerTable {
    std::array<CommandHandler, COMMAND_HANDLER_ENTRIES> entries{};
    std::vector<std::string> problems;
};

// Rejecting is the default, so a slot that no block fills, or a half given as null, still has a
// callable entry.
HandlerTable Assemble() {
    HandlerTable t;
    t.entries.fill(RejectCommand);
    std::array<uint8_t, HANDLER_SLOT_COUNT> given{};
    for (const HandlerBlock* block : RegisteredHandlerBlocks()) {
        for (const HandlerSlotEntry& e : block->slots) {
            // Without this check slot 216 would land on entry 216, the show half of slot 0.
            if (e.slot >= HANDLER_SLOT_COUNT) {
                t.problems.push_back("handler slot out of range: " + std::to_string(e.slot));
                continue;
            }
            // The first block to give a slot keeps it; a later one is reported and ignored whole,
            // even if it offers the other half.
            if (given[e.slot]) {
                t.problems.push_back("handler slot given twice: " + std::to_string(e.slot));
                continue;
            }
            given[e.slot] = 1;
            if (e.set) t.entries[e.slot] = e.set;
            if (e.show) t.entries[HANDLER_SLOT_COUNT + e.slot] = e.show;
            for (const FixedHalves& f : kFixedHalves) {
                if (f.slot != e.slot) continue;
                // Only reported here: the entry is already stored, and the loop over the fixed
                // halves below replaces it.
                if ((f.set && e.set) || (f.show && e.show))
                    t.problems.push_back("handler for a fixed half of slot " + std::to_string(e.slot));
            }
        }
    }
    // Must run after the blocks, so that a fixed half wins over a registered one.
    for (const FixedHalves& f : kFixedHalves) {
        if (f.set) t.entries[f.slot] = f.set;
        if (f.show) t.entries[HANDLER_SLOT_COUNT + f.slot] = f.show;
    }
    return t;
}

// Assembled once, on the first call; blocks registered after that do not reach the table.
HandlerTable& Table() {
    static HandlerTable table = Assemble();
    return table;
}

uint8_t SlotOfRow(const TerminalLine& line, uint16_t row) {
    // Both globals are set before the handler is called, since the slot is worked out first.
    g_commandIndex = row;
    g_commandLong = IsLongCommand(line);
    uint8_t slot = CommandDescriptorTable[g_commandIndex].handlerSlot;
    return slot < HANDLER_SLOT_COUNT ? slot : UNSUPPORTED_SLOT;
}

uint8_t SlotOfCommand(const TerminalLine& line) { return SlotOfRow(line, LookupCommandDescriptor(line)); }

}  // namespace

CommandHandler CommandHandlerTableView::operator[](size_t entry) const {
    return entry < COMMAND_HANDLER_ENTRIES ? Table().entries[entry] : RejectCommand;
}

uint8_t RunSetHandler(TerminalLine& line) { return Table().entries[SlotOfCommand(line)](line); }

uint8_t RunShowHandler(TerminalLine& line) { return Table().entries[HANDLER_SLOT_COUNT + SlotOfCommand(line)](line); }

uint8_t RunShowHandlerOfRow(TerminalLine& line, uint16_t row) {
    return Table().entries[HANDLER_SLOT_COUNT + SlotOfRow(line, row)](line);
}

const std::vector<std::string>& HandlerSlotProblems() { return Table().problems; }

// Reads the constant list alone, so asking does not assemble the table. One fixed half is enough:
// slot 22 answers true although its show half is its own.
bool IsFixedHandlerSlot(uint8_t slot) {
    for (const FixedHalves& f : kFixedHalves)
        if (f.slot == slot) return true;
    return false;
}

ScopedHandlerPair::ScopedHandlerPair(uint8_t slot, CommandHandler set, CommandHandler show)
    : m_slot(slot < HANDLER_SLOT_COUNT ? slot : UNSUPPORTED_SLOT) {
    HandlerTable& t = Table();
    // Saved before the overwrite below; null then installs RejectCommand instead of keeping the
    // present handler.
    m_set = t.entries[m_slot];
    m_show = t.entries[HANDLER_SLOT_COUNT + m_slot];
    t.entries[m_slot] = set ? set : RejectCommand;
    t.entries[HANDLER_SLOT_COUNT + m_slot] = show ? show : RejectCommand;
}

// Overrides of the same slot must end in reverse order, as each puts back what it found.
ScopedHandlerPair::~ScopedHandlerPair() {
    HandlerTable& t = Table();
    t.entries[m_slot] = m_set;
    t.entries[HANDLER_SLOT_COUNT + m_slot] = m_show;
}
