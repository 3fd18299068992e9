#include <cstdint>

#include "engine/system_image.h"
#include "tests/support/command_steps.h"
#include "tests/support/image_fixture.h"

namespace {

using HandlerSlots50Test = ImageTest;

TEST_F(HandlerSlots50Test, CommandsSelectTheirSlots) { ExpectCommandSlot(54, {9314}); }

TEST_F(HandlerSlots50Test, FourDigitNumber) {
    uint8_t* word = &AreaByte(OptionBlock020, 6);
    RunSteps({
        {1, "*93149876#", "9314=9876P", {{word, 0x94}, {word + 1, 0x26}}},  // 9876 = 0x2694
        {249, "*9314#", "9314=9876c", {}},
        {1, "*93140042#", "9314=0042P", {{word, 42}, {word + 1, 0}}},
        {249, "*9314#", "9314=0042c", {}},
        {1, "*93140000#", "9314=0000P", {{word, 0}}},
        {249, "*9314#", "9314=0000c", {}},
    });
}

}  // namespace
