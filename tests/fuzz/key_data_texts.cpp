// Key data texts of the editing pages: the first byte is the flag for texts
// without a valid type letter (bit 0); the rest holds texts separated by LF,
// each stored with StoreKeyDataText and then shown again with
// KeyAssignmentToText. The texts lie in buffers of exactly their size.
#include <cstring>
#include <memory>
#include <string>

#include "engine/system_image.h"
#include "phonebook/key_data.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

std::unique_ptr<char[]> ExactCopy(const std::string& text) {
    auto copy = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(copy.get(), text.c_str(), text.size() + 1);
    return copy;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnsureStartState();
    if (size == 0) return 0;
    const int flag = data[0] & 1;
    const std::string input = InputText(data + 1, size - 1);
    for (const std::string& line : SplitText(input, '\n')) {
        const auto text = ExactCopy(line);
        StoreKeyDataText(text.get(), flag);
        char label[KEY_LABEL_SIZE];
        char codeText[KEY_CODE_TEXT_SIZE];
        KeyAssignmentToText(text.get(), label, codeText);
        if (strnlen(label, KEY_LABEL_SIZE) == KEY_LABEL_SIZE ||
            strnlen(codeText, KEY_CODE_TEXT_SIZE) == KEY_CODE_TEXT_SIZE)
            __builtin_trap();  // both are NUL-terminated inside their buffers
    }
    RestoreStartState();
    return 0;
}
