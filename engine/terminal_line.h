// The 80-byte record of one programming terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/byte_marks.h"

constexpr int TERMINAL_COUNT = 249;                  // terminals 1-249
constexpr int TERMINAL_TEXT_SIZE = 27;               // characters of the line text
constexpr int PAGE_READ_TERMINAL = 249;              // serves the web editor's page reads
constexpr int COMMAND_TERMINAL = 1;                  // runs the set commands of posted forms
constexpr int EXECUTOR_TERMINAL = COMMAND_TERMINAL;  // the posted-form bridge runs its set commands here

// Every field is one unsigned byte, so the record has no padding and each
// field stands at its fixed byte offset.
struct TerminalLine {
    uint8_t attributes[28];            // 0..27: per-terminal attributes (0, 1, 2, 5, 7 used)
    uint8_t state;                     // 28: EntryState
    uint8_t kindFlags;                 // 29
    uint8_t displayStart;              // 30: first text position in the display window
    uint8_t length;                    // 31: characters in text; the write cursor
    uint8_t text[TERMINAL_TEXT_SIZE];  // 32..58: blank-padded text
    uint8_t terminator;                // 59: always 0
    uint8_t dataStart;                 // 60: where typing restarts after an entry
    uint8_t overwritePending;          // 61: 0xFF after a completed show or set
    uint8_t fieldDigits;               // 62: digits typed in the current field
    uint8_t fieldNumber;               // 63: current field, 1-based; 0 for the number
    uint8_t kindFlags2;                // 64: partner of kindFlags
    uint8_t unused[15];                // 65..79
};

static_assert(sizeof(TerminalLine) == 80);
static_assert(offsetof(TerminalLine, state) == 28);
static_assert(offsetof(TerminalLine, kindFlags) == 29);
static_assert(offsetof(TerminalLine, displayStart) == 30);
static_assert(offsetof(TerminalLine, length) == 31);
static_assert(offsetof(TerminalLine, text) == 32);
static_assert(offsetof(TerminalLine, terminator) == 59);
static_assert(offsetof(TerminalLine, dataStart) == 60);
static_assert(offsetof(TerminalLine, overwritePending) == 61);
static_assert(offsetof(TerminalLine, fieldDigits) == 62);
static_assert(offsetof(TerminalLine, fieldNumber) == 63);
static_assert(offsetof(TerminalLine, kindFlags2) == 64);

// Copies the line's text and the bytes of the record after it, the
// terminator first, BYTE_BLOCK_SIZE in all, to `to`: a ByteBlock of the
// text, whose marks past the text its reader drops.
inline void CopyLineTextBlock(const TerminalLine& line, char* to) {
    static_assert(offsetof(TerminalLine, terminator) == offsetof(TerminalLine, text) + TERMINAL_TEXT_SIZE &&
                  offsetof(TerminalLine, text) + BYTE_BLOCK_SIZE <= sizeof(TerminalLine));
    std::memcpy(to, reinterpret_cast<const char*>(&line) + offsetof(TerminalLine, text), BYTE_BLOCK_SIZE);
}
