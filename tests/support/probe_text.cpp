/*
 * Makes bytes printable one at a time, keeping an answer on one line.
 */
#include "platform/ascii.h"
#include "tests/support/probe_text.h"

std::string ProbeEscape(const std::string& bytes) {
    std::string out;
    // Unsigned, so that bytes from 0x80 up take the hex branch.
    for (unsigned char c : bytes) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c >= 0x20 && c <= 0x7E) {
            out += static_cast<char>(c);
        } else {
            AppendHexEscape(out, c);
        }
    }
    return out;
}
