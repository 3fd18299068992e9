// The Shift_JIS conversion both ways: the input as code page 932 text and as
// UTF-8 text.
#include <string>

#include "platform/sjis.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnsureStartState();
    const std::string input = InputText(data, size);
    const std::string utf8 = Cp932ToUtf8(input);
    // What came out of code page 932 goes back into it.
    Utf8ToCp932(utf8);
    Utf8ToCp932(input);
    // ASCII without zero bytes passes unchanged both ways.
    bool ascii = true;
    for (uint8_t c : input) ascii = ascii && c != 0 && c < 0x80;
    if (ascii && (utf8 != input || Utf8ToCp932(input) != input)) __builtin_trap();
    return 0;
}
