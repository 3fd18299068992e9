// Handler slots 153-155: small levels, indexed digits and codes, and the
// fields of lines 3 and 4 of each four CO lines. (Slot 152 is tested with
// the CO-line ranges of slots 80-89.)
#include <cstddef>
#include <cstring>

#include "engine/system_image.h"
#include "tests/support/command_steps.h"
#include "tests/support/image_fixture.h"

namespace {

uint8_t* Co16(unsigned line, size_t byte) { return records::CoLineTable16[line - 1] + byte; }
uint8_t* Opt55(size_t byte) { return &AreaByte(OptionBlock055, byte); }
uint8_t* Opt80(size_t byte) { return &AreaByte(OptionBlock080, byte); }
uint8_t* Opt7(size_t byte) { return &AreaByte(OptionBlock007, byte); }

using HandlerSlots150Test = ImageTest;

TEST_F(HandlerSlots150Test, EveryCommandHasItsSlot) {
    ExpectCommandSlot(153, {33, 36, 37, 44, 48});
    ExpectCommandSlot(154, {9230, 9244, 9273});
    ExpectCommandSlot(155, {66, 67, 70, 71});
}

// 048 keeps v + 2 in bits 2-0 of option byte 55 (OptionBlock055 byte 21); a
// stored 0 or 1 shows as 6 or 7.
TEST_F(HandlerSlots150Test, SmallLevels) {
    *Opt55(21) = 0xF8;
    *Opt55(22) = 0xF8;
    RunSteps({
        {249, "*048#", "048=6c", {}},
        {1, "*0485#", "048=5P", {{Opt55(21), 0xFF}}},
        {249, "*048#", "048=5c", {}},
        {1, "*0480#", "048=0P", {{Opt55(21), 0xFA}}},
        {249, "*048#", "048=0c", {}},
        {1, "*0486#", nullptr, {}},
        {1, "*0443#", "044=3P", {{Opt55(22), 0xFB}}},
        {249, "*044#", "044=3c", {}},
        {1, "*0446#", nullptr, {}},
        {1, "*0335#", "033=5P", {{&OptionBlock105[0], 5}}},
        {249, "*033#", "033=5c", {}},
        {1, "*0336#", nullptr, {}},
        {1, "*0364#", "036=4P", {{&OptionArea036[0], 0x04}}},
        {1, "*0372#", "037=2P", {{&OptionArea036[0], 0x24}}},
        {249, "*036#", "036=4c", {}},
        {249, "*037#", "037=2c", {}},
    });
    *Opt55(21) = 0xF9;
    RunSteps({{249, "*048#", "048=7c", {}}});
}

TEST_F(HandlerSlots150Test, IndexedDigitsAndCodes) {
    *Opt80(17) = 0x55;
    *Opt80(18) = 0x55;
    *Opt7(13) = 0xA0;
    RunSteps({
        // 9230: nibble a of bytes 17-18, odd a the low nibble; 0-9 but 6.
        {1, "*923039#", "9230=3-9P", {{Opt80(18), 0x59}}},
        {1, "*923042#", "9230=4-2P", {{Opt80(18), 0x29}}},
        {1, "*923011#", "9230=1-1P", {{Opt80(17), 0x51}}},
        {1, "*923020#", "9230=2-0P", {{Opt80(17), 0x01}}},
        {249, "*92303#", "9230=3-9c", {}},
        {249, "*92302#", "9230=2-0c", {}},
        {1, "*923026#", nullptr, {}},
        {1, "*923059#", nullptr, {}},
        {1, "*923009#", nullptr, {}},
        // 9244: bits 3-0 of byte 1 of record a.
        {1, "*924449#", "9244=4-9P", {{Opt7(13), 0xA9}}},
        {249, "*92444#", "9244=4-9c", {}},
        {1, "*924459#", nullptr, {}},
        // 9273: the code as two characters in byte 2 + b of record a.
        {1, "*92731024#", "9273=1,0-24P", {{Opt7(2), 0x24}}},
        {1, "*92734164#", "9273=4,1-64P", {{Opt7(15), 0x64}}},
        {249, "*927310#", "9273=1,0-24c", {}},
        {249, "*927341#", "9273=4,1-64c", {}},
        {1, "*92731025#", nullptr, {}},
        {1, "*92731009#", nullptr, {}},
        {1, "*92731065#", nullptr, {}},
        {1, "*92731224#", nullptr, {}},
        {1, "*92735024#", nullptr, {}},
    });
}

// Only lines 3 and 4 of each four take these fields; the other bits of the
// byte stay.
TEST_F(HandlerSlots150Test, LineGroupFields) {
    for (unsigned line = 1; line <= 48; ++line) std::memset(Co16(line, 11), 0x88, 2);
    RunSteps({
        {1, "*06603085#", "066=03,08-5P", {{Co16(3, 11), 0x8D, 2, 16}, {Co16(7, 11), 0x8D, 2, 16}}},
        {1, "*06647#7#", "066=47,-7P", {{Co16(47, 11), 0x8F}}},
        {1, "*06748#7#", "067=48,-7P", {{Co16(48, 11), 0xF8}}},
        {1, "*07004#1#", "070=04,-1P", {{Co16(4, 12), 0x89}}},
        {1, "*07104#6#", "071=04,-6P", {{Co16(4, 12), 0xE9}}},
        {249, "*06603##", "066=03,-5c", {}},
        {249, "*06748##", "067=48,-7c", {}},
        {249, "*07104##", "071=04,-6c", {}},
        {1, "*06605085#", nullptr, {}},
        {1, "*06603065#", nullptr, {}},
        {1, "*06605#1#", nullptr, {}},
        {1, "*06603#8#", nullptr, {}},
        {1, "*066033#1#", nullptr, {}},
        {249, "*06605##", nullptr, {}},
        {249, "*0660308#", nullptr, {}},
    });
}

}  // namespace
