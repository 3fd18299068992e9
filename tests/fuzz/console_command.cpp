// The programming console from whole command texts: the first byte names the
// terminal (every value, so 0 and 250-255 too), the rest holds command texts
// separated by LF, each typed with ExecuteCommandText on that terminal.
#include <cstring>
#include <string>

#include "engine/executor.h"
#include "engine/system_image.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnsureStartState();
    if (size == 0) return 0;
    const uint8_t terminal = data[0];
    const std::string commands = InputText(data + 1, size - 1);
    for (const std::string& text : SplitText(commands, '\n')) {
        if (const char* reply = ExecuteCommandText(terminal, text.c_str())) {
            // The reply is the terminal's 27-character text.
            if (std::strlen(reply) > 27) __builtin_trap();
        }
    }
    RestoreStartState({g_phoneBook, SpeedDialAttributeTable});
    return 0;
}
