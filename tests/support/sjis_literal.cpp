/*
 * Converts a literal to CP932 and back again, and aborts the program when the round trip does not
 * give the same UTF-8 bytes.
 */
#include "tests/support/sjis_literal.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/sjis.h"

std::string operator""_sjis(const char* text, size_t size) {
    const std::string_view utf8(text, size);
    std::string bytes = Utf8ToCp932(utf8);
    if (Cp932ToUtf8(bytes) != utf8) {
        std::fprintf(stderr, "a _sjis literal is not UTF-8 text that CP932 holds: %.*s\n", int(size), text);
        std::abort();
    }
    return bytes;
}
