/*
 * Feeds text to AppendLineChar one character at a time, so its bound governs these appends too.
 */
#include "engine/line_writer.h"

#include <cstring>

void AppendLineText(TerminalLine& line, const char* text, size_t n) {
    for (size_t i = 0; i < n; ++i) AppendLineChar(line, static_cast<uint8_t>(text[i]));
}

void AppendLineText(TerminalLine& line, const char* text) { AppendLineText(line, text, std::strlen(text)); }
