#include "engine/command_descriptors.h"
#include "engine/handler_registry.h"
#include "engine/system_image.h"
#include "tests/support/command_steps.h"
#include "tests/support/image_fixture.h"

namespace {

using HandlerSlots30Test = ImageTest;

// The shows of slot 34; its set half takes the command without effect.
TEST_F(HandlerSlots30Test, LineAndGroupStates) {
    ExpectCommandsHaveSlots({14, 15, 99});
    RecordAt(CoLineTable12, 4, 12)[0] = 0xA7;
    AreaByte(LinePortTable, 4) = 3;  // line 05 on port 3
    TerminalLineOf(3)->attributes[7] = 130;
    AreaByte(LinePortTable, 5) = 250;  // no terminal
    RecordAt(GroupRecordTable24, 15, 24)[16] = 0x43;
    RunSteps({
        {249, "*01405#", "014=05-7c", {}},
        {249, "*01449#", nullptr, {}},
        {249, "*01505#", "015=05-302c", {}},
        {249, "*01501#", nullptr, {}},  // a line without a port
        {249, "*01506#", nullptr, {}},
        {249, "*09915#", "099=15-1,3c", {}},
        {249, "*09916#", nullptr, {}},
        {249, "*09900#", nullptr, {}},
    });
}

}  // namespace
