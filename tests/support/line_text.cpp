/*
 * Builds terminal lines by blanking the whole text field first and laying the text over its start,
 * without a terminating NUL.
 */
#include "tests/support/line_text.h"

#include <algorithm>
#include <cstring>

TerminalLine LineOf(const char* text) {
    TerminalLine line{};
    std::memset(line.text, ' ', sizeof line.text);
    const size_t n = std::min(std::strlen(text), sizeof line.text);
    std::memcpy(line.text, text, n);
    // Set from the cut length, so it never exceeds the field's width.
    line.length = static_cast<uint8_t>(n);
    return line;
}

TerminalLine LineWithText(const char* text) {
    TerminalLine line{};
    std::memset(line.text, ' ', sizeof line.text);
    std::memcpy(line.text, text, std::strlen(text));
    return line;
}
