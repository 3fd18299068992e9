// The set/show dispatch: the CommandHandlerTable and the services that the
// command handlers share.
//
// The table holds 432 handler entries: entries 0..215 are the set halves of
// slots 0..215, entries 216..431 the show halves (entry 216 + s belongs to
// slot s). It is assembled on first use: every slot starts with
// RejectCommand in both halves, the handler files fill in their slots (see
// engine/handler_registry.h), and last the fixed halves below are set:
//
//   slot 60 (UNSUPPORTED_SLOT)               RejectCommand / RejectCommand
//   197                                      RejectCommand / own
//   22, 34, 67, 96, 98, 100, 107             AcceptCommand / own
//   61, 84, 140                              own / AcceptCommand
//   115, 122, 126, 130, 169, 200-203, 214    AcceptCommand / AcceptCommand
//
// A handler file gives null for a fixed half.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/command_descriptors.h"
#include "engine/field_parsers.h"
#include "engine/handler_registry.h"
#include "engine/number_assignments.h"
#include "engine/terminal_line.h"

// Handler results. The console turns 1 into "--P" and any other non-zero
// value into "--c".
constexpr uint8_t HANDLER_OK = 0;
constexpr uint8_t HANDLER_BAD_INPUT = 1;
constexpr uint8_t HANDLER_MISMATCH = 2;

constexpr size_t COMMAND_HANDLER_ENTRIES = 2 * HANDLER_SLOT_COUNT;

// Answers HANDLER_OK and changes nothing.
uint8_t AcceptCommand(TerminalLine& line);
// Answers HANDLER_BAD_INPUT and changes nothing.
uint8_t RejectCommand(TerminalLine& line);

// The assembled table. An entry index past the table reads as RejectCommand.
class CommandHandlerTableView {
public:
    CommandHandler operator[](size_t entry) const;
    static constexpr size_t size() { return COMMAND_HANDLER_ENTRIES; }
};
inline constexpr CommandHandlerTableView CommandHandlerTable{};

// Set g_commandIndex (the descriptor row of the number on the line) and
// g_commandLong (1 for a four-digit number), then call the set half (or show
// half) of the row's handler slot and return its answer unchanged. A slot of
// 216 or more is treated as UNSUPPORTED_SLOT.
uint8_t RunSetHandler(TerminalLine& line);
uint8_t RunShowHandler(TerminalLine& line);
// RunShowHandler with the descriptor row of the number on the line known.
uint8_t RunShowHandlerOfRow(TerminalLine& line, uint16_t row);

// Problems met while the handler files' slots were put into the table.
const std::vector<std::string>& HandlerSlotProblems();

// True when the dispatch fixes a half of the slot (the table above, slot 60
// included), so that the slot answers without a handler file.
bool IsFixedHandlerSlot(uint8_t slot);

// Test seam: puts a set and show half into a slot for as long as the object
// lives, then restores what was there. Tests only.
class ScopedHandlerPair {
public:
    ScopedHandlerPair(uint8_t slot, CommandHandler set, CommandHandler show);
    ~ScopedHandlerPair();
    ScopedHandlerPair(const ScopedHandlerPair&) = delete;
    ScopedHandlerPair& operator=(const ScopedHandlerPair&) = delete;

private:
    uint8_t m_slot;
    CommandHandler m_set;
    CommandHandler m_show;
};

// ---- Number assignments --------------------------------------------------
//
// PurgeNumberAssignments is declared in engine/number_assignments.h, included
// here for the callers that take it with the dispatch.
