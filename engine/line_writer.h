// The one bounded writer behind every append at a terminal line's cursor.
//
// Text positions 0..26 hold the line's text; the writer never writes at
// position 27 or later, so the terminator byte stays 0. What does not fit is
// dropped and the cursor stops at 27.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/terminal_line.h"

// Writes c at text position `length` and advances `length`; drops it when the
// text is full. Inline: every key and every shown value goes through it.
inline void AppendLineChar(TerminalLine& line, uint8_t c) {
    if (line.length < TERMINAL_TEXT_SIZE) {
        line.text[line.length] = c;
        ++line.length;
    } else if (line.length > TERMINAL_TEXT_SIZE) {
        line.length = TERMINAL_TEXT_SIZE;
    }
    line.terminator = 0;
}

// Appends n characters of text through AppendLineChar.
void AppendLineText(TerminalLine& line, const char* text, size_t n);

// Appends a NUL-terminated text.
void AppendLineText(TerminalLine& line, const char* text);

// The character at text position p, or a blank for a position past the text.
// Packers that read n characters from a position use it, so characters past
// the text read as blanks.
inline uint8_t LineCharAt(const TerminalLine& line, size_t p) {
    return p < TERMINAL_TEXT_SIZE ? line.text[p] : uint8_t(' ');
}
