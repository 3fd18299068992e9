// The key-entry machine fed key codes one by one, as the page data types
// them: the first byte names the terminal (0-255), then each byte is a key.
// Bytes below 0xF0 are that key code; 0xF0 is the step-forward key, 0xF1
// step back, 0xF2 restart address, 0xF3 back-space, and 0xF4 takes the next
// two bytes as a raw 16-bit code (high byte first); 0xF5-0xFF are the
// sign-extended codes 0xFFF5-0xFFFF.
#include "engine/console.h"
#include "engine/system_image.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnsureStartState();
    if (size == 0) return 0;
    const uint8_t activeBefore = GetActiveTerminal();
    const uint8_t commandBefore = GetCommandTerminal();
    // The console only takes keys for a terminal that has a line.
    const uint8_t terminal = data[0];
    if (TerminalLineOf(terminal) == nullptr) return 0;
    SetActiveTerminal(terminal);
    SetCommandTerminal(terminal);
    for (size_t i = 1; i < size; ++i) {
        uint16_t code = data[i];
        switch (data[i]) {
            case 0xF0: code = KEY_STEP_FORWARD; break;
            case 0xF1: code = KEY_STEP_BACK; break;
            case 0xF2: code = KEY_RESTART_ADDRESS; break;
            case 0xF3: code = KEY_BACKSPACE; break;
            case 0xF4:
                if (i + 2 >= size) break;
                code = uint16_t(data[i + 1] << 8 | data[i + 2]);
                i += 2;
                break;
            default:
                if (data[i] > 0xF4) code = uint16_t(0xFF00 | data[i]);
        }
        SetKeyCode(code);
        DispatchConsoleKey();
    }
    SetActiveTerminal(activeBefore);
    SetCommandTerminal(commandBefore);
    RestoreStartState({g_phoneBook, SpeedDialAttributeTable});
    return 0;
}
