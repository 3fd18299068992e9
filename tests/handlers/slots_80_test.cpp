// The CO-line range handlers: slots 83, 86 and 89, and the value pairs of
// slots 13 and 152 that share their line range.
#include <cstddef>

#include "engine/command_descriptors.h"
#include "engine/handler_registry.h"
#include "engine/system_image.h"
#include "tests/support/command_steps.h"
#include "tests/support/image_fixture.h"

namespace {

uint8_t* Co20(unsigned line, size_t byte) { return records::CoLineTable20[line - 1] + byte; }
uint8_t* Co16(unsigned line, size_t byte) { return records::CoLineTable16[line - 1] + byte; }

using HandlerSlots80Test = ImageTest;

TEST_F(HandlerSlots80Test, EveryCommandHasItsSlot) {
    // The numbers drop the leading zeros of the typed commands, because C++ would read 013 as
    // octal 11 and reject 068.
    ExpectCommandsHaveSlots({13u,   41u,   68u,   69u,   72u, 102u, 145u, 191u, 320u, 327u, 410u, 9142u,
                             9261u, 9295u, 9302u, 9362u, 40u, 100u, 101u, 640u, 300u, 331u, 600u});
}

// After a single line, # closes the range field; after a full range of four digits the data digit
// follows at once, so 47481 is taken and 4748#1 refused. Both ends must lie in 01-48.
TEST_F(HandlerSlots80Test, OneLineOrARange) {
    RunSteps({
        {1, "*01305#1#", "013=05,-1P", {{records::CoLineTable12[4], 0x80}}},
        {249, "*01305##", "013=05,-1c", {}},
        {1, "*930205120#", "9302=05,12-0P", {{Co20(5, 0), 0x12, 8, 20}}},
        {1, "*930212050#", nullptr, {}},
        {1, "*9302051#0#", nullptr, {}},  // a last line of one digit
        {1, "*930200#0#", nullptr, {}},
        {1, "*930249#0#", nullptr, {}},
        {1, "*930205492#", nullptr, {}},
        {249, "*93020512#", nullptr, {}},  // a show of a range
        {249, "*930205##", "9302=05,-0c", {}},
        {1, "*1914748#1#", nullptr, {}},
        {1, "*19147481#", "191=47,48-1P", {{records::CoLineTable1[46], 1, 2, 1}}},
        {1, "*9142#", "9142=", {}},
        {1, "*914201481#", "9142=01,48-1P", {RecordsChange(records::CoLineTable4, 0, 3, 0x40, 48)}},
        // 320 keeps its bit in both halves of the record.
        {1, "*32007#1#", "320=07,-1P", {{Co20(7, 5), 0x10}, {Co20(7, 13), 0x10}}},
        {249, "*32007##", "320=07,-1c", {}},
        {1, "*32007#0#", "320=07,-0P", {{Co20(7, 5), 0x00}, {Co20(7, 13), 0x00}}},
    });
}

// 068, 069 and 072 belong to lines 3 and 4 of each four.
TEST_F(HandlerSlots80Test, SettingsOfEveryOtherPairOfLines) {
    // The rule binds the ends of a range, not the lines between: 03 to 08 is taken, and the
    // records of 05 and 06 inside it stay unchanged.
    RunSteps({
        {1, "*06803080#", "068=03,08-0P", {{Co16(3, 11), 0x44, 2, 16}, {Co16(7, 11), 0x44, 2, 16}}},
        {1, "*06805080#", nullptr, {}},
        {1, "*06803060#", nullptr, {}},
        {249, "*06805##", nullptr, {}},
        {249, "*06808##", "068=08,-0c", {}},
        {1, "*06944#1#", "069=44,-1P", {{Co16(44, 11), 0xCC}}},
        {1, "*07248#0#", "072=48,-0P", {{Co16(48, 12), 0x53}}},
    });
}

TEST_F(HandlerSlots80Test, ValuesOfALine) {
    // Command 100 writes the same byte 0 of the 20-byte record as 9302, so changing one setting
    // can disturb the other.
    RunSteps({
        {1, "*04005#2#", "040=05,-2P", {{Co16(5, 9), 0x02}, {Co16(5, 10), 0x44}}},
        {249, "*04005##", "040=05,-2c", {}},
        {1, "*04005#3#", nullptr, {}},
        {1, "*10001021#", "100=01,02-1P", {{Co20(1, 0), 0x19, 2, 20}}},
        {249, "*10002##", "100=02,-1c", {}},
    });
}

// 101, 640 and 300 keep the second value 8 bytes after the first. Byte 13 is shared: 320 sets 0x10
// there, 331 sets 0x08, and 300 stores its second value.
TEST_F(HandlerSlots80Test, ValuePairs) {
    // For 101 the digit is stored beside a 4 that stays set: 1 gives 0x05 and 3 gives 0x07.
    RunSteps({
        // 101: the second value left out takes the first.
        {1, "*10107#2#", "101=07,-2,P", {{Co20(7, 4), 0x06}, {Co20(7, 12), 0x06}}},
        {1, "*10107#13#", "101=07,-1,3P", {{Co20(7, 4), 0x05}, {Co20(7, 12), 0x07}}},
        {249, "*10107##", "101=07,-1,3c", {}},
        {1, "*10107#4#", nullptr, {}},
        {1, "*640010231#", "640=01,02-3,1P", {{Co20(1, 6), 0x03, 2, 20}, {Co20(1, 14), 0x01, 2, 20}}},
        // 300: 0-5 but not 4.
        {1, "*30001#4#", nullptr, {}},
        {1, "*30001#54#", nullptr, {}},
        {1, "*30001#53#", "300=01,-5,3P", {{Co20(1, 5), 0x05}, {Co20(1, 13), 0x03}}},
        {249, "*30001##", "300=01,-5,3c", {}},
        {1, "*30001#6#", nullptr, {}},
        // 600 and 331: two flags.
        {1, "*60005#10#", "600=05,-1,0P", {{Co20(5, 7), 0x01}}},
        {249, "*60005##", "600=05,-1,0c", {}},
        {1, "*33105#01#", "331=05,-0,1P", {{Co20(5, 13), 0x08}}},
        {1, "*33105#2#", nullptr, {}},
        {249, "*33105##", "331=05,-0,1c", {}},
        {249, "*3310506##", nullptr, {}},
    });
}

}  // namespace
