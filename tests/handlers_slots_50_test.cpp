/*
 * Sets and shows ports through commands 335, 098 and 850, checking the byte each port is stored in
 * and which ports each command refuses.
 */
#include "engine/command_descriptors.h"
#include "engine/handler_registry.h"
#include "engine/system_image.h"
#include "tests/support/command_steps.h"
#include "tests/support/image_fixture.h"

namespace {

using HandlerSlots50Test = ImageTest;

// A port is stored as its position, which does not follow the port numbers: 248 is 104, but 157 is
// 105.
TEST_F(HandlerSlots50Test, PortListsAndASinglePort) {
    ExpectCommandsHaveSlots({335, 98, 850});
    uint8_t* list335 = &AreaByte(OptionBlock003, 34);
    uint8_t* list098 = &AreaByte(OptionBlock080, 0);
    // The order matters: entry 8 still holds 105 when entry 0 with port 000 clears the list, so
    // that step changes only this byte.
    RunSteps({
        {1, "*3353301#", "335=3-301P", {{list335 + 2, 129}}},
        {1, "*3358157#", "335=8-157P", {{list335 + 7, 105}}},
        {249, "*3353#", "335=3-301c", {}},
        {1, "*3350101#", nullptr, {}},
        {1, "*3353000#", "335=3-000P", {{list335 + 2, 0}}},
        {1, "*3350000#", "335=0-000P", {{list335 + 7, 0}}},
        {249, "*3350#", nullptr, {}},
        {1, "*0981248#", "098=1-248P", {{list098, 104}}},
        {1, "*0980000#", nullptr, {}},  // 098 has no entry 0
        {1, "*0982157#", nullptr, {}},
        {1, "*0982301#", nullptr, {}},
        {249, "*0981#", "098=1-248c", {}},
        {1, "*850160#", "850=160P", {{&AreaByte(OptionBlock055, 6), 108}}},
        {1, "*850301#", nullptr, {}},
        {249, "*850#", "850=160c", {}},
    });
}

}  // namespace
