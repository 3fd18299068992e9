// How the handler source files plug into the console.
//
// The console has two tables that depend on the handlers:
//   - the CommandDescriptorTable, whose rows carry the handler bytes of each
//     command (handlerSlot, subKind, optionIndex, bitMask), and
//   - the CommandHandlerTable, the set and show half of each of the 216 slots.
// Neither is written as one long central list. The field layout of every
// command is kept as data in engine/command_layouts.inc; the handler bytes and
// the set/show pairs come from the handler files themselves. Each handler
// source file under handlers/ describes its own slots and commands in one
// HandlerBlock, and both tables are assembled from the layout data plus every
// registered block the first time they are used.
//
// Until a command's block is registered its row selects UNSUPPORTED_SLOT, so
// typing it answers "--P"; until a slot's block is registered the slot holds
// RejectCommand in both halves (except the fixed halves that the dispatch
// assigns itself, see engine/dispatch.h).
//
// ---- Adding a handler file ----------------------------------------------
//
// 1. In the new file handlers/slots_NN.cpp, which holds slots NN to NN+9
//    (for example handlers/slots_20.cpp):
//
//        #include "engine/handler_registry.h"
//        #include "handlers/handler_frame.h"
//
//        static uint8_t SetOptionBit(TerminalLine& line) { ... }
//        static uint8_t ShowOptionBit(TerminalLine& line) { ... }
//
//        // slot, set half, show half
//        static constexpr HandlerSlotEntry kSlots[] = {
//            {21, SetOptionBit, ShowOptionBit},
//            {24, SetOptionField, ShowOptionField},
//        };
//
//        // command number, handlerSlot, subKind, optionIndex, bitMask
//        // (the values here only show the form)
//        static constexpr CommandHandlerBytes kCommands[] = {
//            {505, 21, 1, 0, 0x04},
//            {9232, 24, 5, 0, 0x80},
//        };
//
//        DEFINE_HANDLER_BLOCK(HandlerSlots20Block, kSlots, kCommands);
//
//    Command numbers are written as decimal numbers: 22 for 022, 9205 for
//    9205. A file with no slots of its own (or no commands) passes {} for
//    that list.
//
// 2. Add one line to handlers/handler_blocks.def:
//
//        HANDLER_BLOCK(HandlerSlots20Block)
//
// Rules the assembly enforces (a violation is listed by
// HandlerRegistrationProblems() and the offending entry is left out; the
// descriptor tests fail on any listed problem):
//   - a command must be one of the supported numbers of the layout data,
//     and is bound by exactly one block;
//   - its handlerSlot must be below 216, and a block must fill that slot
//     (a set or a show half), unless the dispatch fixes a half of it or it
//     is UNSUPPORTED_SLOT: a command bound to an empty slot would answer
//     "--P" with no other sign;
//   - a slot is given by exactly one block; a null half keeps the fixed
//     half that the dispatch assigns (for example the AcceptCommand set half
//     of a show-only slot), and the dispatch's fixed halves always win.
//
// The blocks are constant data (constinit), so they are ready before any
// code runs and need no start-up order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/terminal_line.h"

// A set or show half: takes the line of the terminal the command was typed on
// and answers HANDLER_OK, HANDLER_BAD_INPUT or HANDLER_MISMATCH.
using CommandHandler = uint8_t (*)(TerminalLine& line);

struct HandlerSlotEntry {
    uint8_t slot;         // 0..215
    CommandHandler set;   // null: keep the dispatch's fixed half
    CommandHandler show;  // null: keep the dispatch's fixed half
};

struct CommandHandlerBytes {
    uint16_t command;  // 0..999 or 9000..9999 as a decimal number
    uint8_t handlerSlot;
    uint8_t subKind;
    uint8_t optionIndex;
    uint8_t bitMask;
};

struct HandlerBlock {
    std::span<const HandlerSlotEntry> slots;
    std::span<const CommandHandlerBytes> commands;
};

// Defines a file's block with external linkage, so that the list of
// handlers/handler_blocks.cpp can name it.
#define DEFINE_HANDLER_BLOCK(name, slots, commands) \
    extern const HandlerBlock name;                 \
    constinit const HandlerBlock name { slots, commands }

// Every registered block, in the order of handlers/handler_blocks.def: the
// plug-in point of the handlers, the one function that the engine calls above
// itself. The handlers library defines it (handlers/handler_blocks.cpp), so
// that the engine names no handler file; a program links it through the
// target pbx_console, which brings the whole handler archive (see
// handlers/CMakeLists.txt); a program that runs the console without it
// fails to link.
std::span<const HandlerBlock* const> RegisteredHandlerBlocks();

// The commands of the blocks that are bound to a slot which none of the
// blocks fills (with a set or a show half) and the dispatch does not fix.
std::vector<std::string> EmptySlotProblems(std::span<const HandlerBlock* const> blocks);

// Problems found while the two tables were assembled (empty when every
// block is well formed). Reading it assembles both tables.
std::vector<std::string> HandlerRegistrationProblems();
