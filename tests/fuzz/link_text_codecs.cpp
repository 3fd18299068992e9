#include <cstdio>
#include <cstdlib>
// The link's text codecs and small text pieces: Base64 both ways, URL
// decoding, hexadecimal pairs, case mapping that keeps Shift_JIS trail
// bytes, blank trimming and leading integers.
#include <string>

#include "link/link_text.h"
#include "link/text_codecs.h"
#include "platform/ascii.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnsureStartState();
    const std::string input = InputText(data, size);
    const char* text = input.c_str();  // ends at the first zero byte

    // Base64 of a text decodes back to it.
    const std::string encoded = Base64Encode(text);
    if (Base64Decode(encoded.c_str()) != std::string(text)) __builtin_trap();
    Base64Decode(text);

    const std::string decoded = UrlDecode(text);
    if (decoded.size() > std::string(text).size()) __builtin_trap();
    if (size >= 2) HexPairToByte(text[0] && text[1] ? text : "00");
    for (size_t i = 0; i < size; ++i) Base64Value(data[i]);

    // Case mapping changes no length.
    if (LinkUpper(input).size() != input.size() || LinkLower(input).size() != input.size()) __builtin_trap();
    LinkEqualsNoCase(input, LinkUpper(input));
    TrimBlanks(input);
    LeadingInteger(input);
    return 0;
}
