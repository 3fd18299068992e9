// console-probe: runs programming-console requests read from standard input,
// one a line, and answers each with one line on standard output.
//
//   T<TAB>TEXT                        ExecuteCommandText(T, TEXT): the 27
//                                     characters of the reply, or "(null)"
//   prep<TAB>TEXT                     PrepareCommandText(TEXT): the rewritten text
//   peek<TAB>ENTRY<TAB>OFFSET<TAB>COUNT  COUNT bytes of block directory entry
//                                     ENTRY from OFFSET, as hex pairs separated
//                                     by blanks
//   reset                             the image back to its start state: "ok"
//
// TEXT and the answers write bytes below 0x20 or above 0x7E as \xHH and the
// backslash as \\. Anything else answers "error: " and a reason, and the
// program goes on with the next line.
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "engine/executor.h"
#include "engine/system_image.h"

namespace {

void ResetImage() { ZeroSystemDataImage(); }

std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find('\t', start);
        parts.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return parts;
        start = tab + 1;
    }
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The bytes of an escaped text; an error text on failure.
bool Unescape(const std::string& in, std::string& out, std::string& error) {
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '\\') {
            out += in[i];
            continue;
        }
        if (i + 1 < in.size() && in[i + 1] == '\\') {
            out += '\\';
            ++i;
            continue;
        }
        if (i + 3 < in.size() && in[i + 1] == 'x' && HexValue(in[i + 2]) >= 0 && HexValue(in[i + 3]) >= 0) {
            int value = HexValue(in[i + 2]) * 16 + HexValue(in[i + 3]);
            if (value == 0) {
                error = "a text cannot hold \\x00";
                return false;
            }
            out += static_cast<char>(value);
            i += 3;
            continue;
        }
        error = "bad escape at character " + std::to_string(i + 1);
        return false;
    }
    return true;
}

std::string Escape(const char* bytes, size_t n) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        auto c = static_cast<uint8_t>(bytes[i]);
        if (c == '\\') {
            out += "\\\\";
        } else if (c < 0x20 || c > 0x7E) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// A decimal number of at most nine digits.
std::optional<unsigned long> ParseNumber(const std::string& text) {
    if (text.empty() || text.size() > 9) return std::nullopt;
    unsigned long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned long>(c - '0');
    }
    return value;
}

std::string Answer(const std::string& line) {
    std::vector<std::string> parts = SplitTabs(line);
    const std::string& verb = parts[0];

    if (verb == "reset") {
        if (parts.size() != 1) return "error: reset takes no argument";
        ResetImage();
        return "ok";
    }
    if (verb == "peek") {
        if (parts.size() != 4) return "error: peek needs ENTRY, OFFSET and COUNT";
        auto entry = ParseNumber(parts[1]);
        auto offset = ParseNumber(parts[2]);
        auto count = ParseNumber(parts[3]);
        if (!entry || !offset || !count) return "error: ENTRY, OFFSET and COUNT are decimal numbers";
        if (*entry >= static_cast<unsigned long>(BLOCK_DIRECTORY_SIZE)) return "error: no directory entry " + parts[1];
        unsigned long length = BlockDirectory[*entry].length;
        if (*offset > length || *count > length - *offset) return "error: outside entry " + parts[1];
        const uint8_t* area = BlockArea(static_cast<int>(*entry));
        static const char kHex[] = "0123456789abcdef";
        std::string out;
        for (unsigned long i = 0; i < *count; ++i) {
            if (i) out += ' ';
            out += kHex[area[*offset + i] >> 4];
            out += kHex[area[*offset + i] & 15];
        }
        return out;
    }
    if (verb == "prep") {
        if (parts.size() != 2) return "error: prep needs one TEXT";
        std::string text, error;
        if (!Unescape(parts[1], text, error)) return "error: " + error;
        std::vector<char> buffer(text.begin(), text.end());
        buffer.push_back('\0');
        PrepareCommandText(buffer.data());
        std::string rewritten(buffer.data());
        return Escape(rewritten.data(), rewritten.size());
    }
    if (auto terminal = ParseNumber(verb)) {
        if (parts.size() != 2) return "error: a terminal needs one TEXT";
        if (*terminal > 255) return "error: terminal " + verb + " is not a byte";
        std::string text, error;
        if (!Unescape(parts[1], text, error)) return "error: " + error;
        const char* reply = ExecuteCommandText(static_cast<uint8_t>(*terminal), text.c_str());
        return reply ? Escape(reply, 27) : "(null)";
    }
    return "error: unknown request \"" + Escape(verb.data(), verb.size()) + "\"";
}

}  // namespace

int main() {
    ResetImage();
    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::cout << Answer(line) << '\n' << std::flush;
    }
    return 0;
}
