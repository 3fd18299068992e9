#include "engine/line_writer.h"

#include <cstring>

void AppendLineChar(TerminalLine& line, uint8_t c) {
    if (line.length < TERMINAL_TEXT_SIZE) {
        line.text[line.length] = c;
        ++line.length;
    } else if (line.length > TERMINAL_TEXT_SIZE) {
        line.length = TERMINAL_TEXT_SIZE;
    }
    line.terminator = 0;
}

void AppendLineText(TerminalLine& line, const char* text, size_t n) {
    for (size_t i = 0; i < n; ++i) AppendLineChar(line, static_cast<uint8_t>(text[i]));
}

void AppendLineText(TerminalLine& line, const char* text) { AppendLineText(line, text, std::strlen(text)); }

uint8_t LineCharAt(const TerminalLine& line, size_t p) { return p < TERMINAL_TEXT_SIZE ? line.text[p] : uint8_t(' '); }
