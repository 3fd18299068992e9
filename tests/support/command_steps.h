// Command steps: command texts run one after another on the test image, each
// with the reply it must give and the exact bytes it must change.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "engine/system_image.h"

// One byte a command is meant to change, with its value afterwards; `count`
// bytes `stride` apart when it is a run.
struct Change {
    uint8_t* byte;
    uint8_t after;
    int count = 1;
    int stride = 0;
};

// Byte `byte` of `count` records of a table from record `first`, each
// `after` afterwards.
inline Change RecordsChange(const RecordView& table, size_t first, size_t byte, uint8_t after, int count) {
    return {table[first] + byte, after, count, static_cast<int>(table.Size())};
}

// The byte as it stands now with the bits of `mask` replaced by `bits`.
inline Change ChangeBits(uint8_t* byte, uint8_t mask, uint8_t bits) {
    return {byte, static_cast<uint8_t>((*byte & ~mask) | bits)};
}

struct Step {
    uint8_t terminal;
    const char* text;
    const char* reply;  // nullptr: the command is refused ("--P")
    std::vector<Change> changes;
};

// Runs the steps in order on the fixture's fresh image; each step must give
// its reply and change exactly its bytes.
void RunSteps(const std::vector<Step>& steps);

// Every command number given selects `slot`, and the handler blocks were
// registered without problems.
void ExpectCommandSlot(uint8_t slot, std::initializer_list<unsigned> numbers);
// The handler files register without problems and each of the commands
// (decimal numbers: 22 for 022) selects a slot of its own, not
// UNSUPPORTED_SLOT.
void ExpectCommandsHaveSlots(std::initializer_list<unsigned> commands);
