#include <cstddef>

#include "engine/command_descriptors.h"
#include "engine/handler_registry.h"
#include "engine/system_image.h"
#include "handlers/handler_frame.h"
#include "tests/support/command_steps.h"
#include "tests/support/image_fixture.h"

namespace {

uint8_t* Byte(uint8_t* area, size_t offset) { return area + offset; }

using HandlerSlots00Test = ImageTest;

TEST_F(HandlerSlots00Test, RegisteredWithoutProblems) {
    EXPECT_TRUE(HandlerRegistrationProblems().empty());
    for (unsigned number : {31u, 9205u, 418u, 705u, 332u, 9241u, 1u, 9319u, 9392u, 413u, 9223u, 360u})
        EXPECT_NE(CommandDescriptorTable[LookupCommandNumber(number)].handlerSlot, UNSUPPORTED_SLOT) << number;
}

TEST_F(HandlerSlots00Test, OptionBitsFieldsAndValues) {
    RunSteps({
        // Slot 0: one bit of an option byte; the other bits are kept.
        {1, "*0312#", nullptr, {}},
        {1, "*0311#", "031=1P", {{Byte(OptionBlock003, 25), 0x0A}}},
        {249, "*031#", "031=1c", {}},
        {1, "*0321#", "032=1P", {{Byte(OptionBlock003, 25), 0x0B}}},
        {1, "*0310#", "031=0P", {{Byte(OptionBlock003, 25), 0x09}}},
        {249, "*032#", "032=1c", {}},
        {249, "*9283#", "9283=1c", {}},
        {1, "*92811#", "9281=1P", {{Byte(OptionBlock003, 46), 0x0A}}},
        {1, "*92051#", "9205=1P", {{Byte(OptionBlock006, 0), 0xA0}}},  // a four-digit command
        {1, "*4171#", "417=1P", {{Byte(OptionBlock080, 38), 0x15}}},
        // Slot 4: a two-bit field.
        {1, "*6212#", nullptr, {}},
        {1, "*94292#", "9429=2P", {{Byte(AddressSettingsA, 32), 0x02}}},
        {1, "*8593#", "859=3P", {{Byte(LooseOptionBytesA, 6), 0xC0}}},
        {1, "*8222#", "822=2P", {{Byte(LooseOptionBytesA, 6), 0xE0}}},
        {249, "*859#", "859=3c", {}},
        // Slot 8: a value field, a coded byte, narrower ranges.
        {1, "*4063#", nullptr, {}},
        {1, "*4060#", nullptr, {}},
        {1, "*4062#", "406=2P", {{Byte(LooseOptionBytesA, 7), 0x0A}}},
        {1, "*7055#", "705=5P", {{Byte(LooseOptionBytesA, 2), 0x50}}},
        {1, "*7056#", nullptr, {}},
        {1, "*6232#", nullptr, {}},
        {249, "*092#", "092=0c", {}},
        {1, "*0923#", "092=3P", {{Byte(OptionBlock003, 3), 15}}},
        {249, "*092#", "092=3c", {}},
        {249, "*132#", "132=1c", {}},
        {1, "*0922#", "092=2P", {{Byte(OptionBlock003, 3), 10}}},
        {249, "*092#", "092=2c", {}},
        {1, "*0283#", "028=3P", {{Byte(OptionBlock139, 3), 0x03}}},
    });
    // A byte that holds no code of 092 shows "0".
    AreaByte(OptionBlock003, 3) = 11;
    RunSteps({{249, "*092#", "092=0c", {}}});
}

TEST_F(HandlerSlots00Test, SmallPairs) {
    uint8_t* flags = Byte(OptionBlock020, 36);
    RunSteps({
        // Slot 1, 332: single and range form, b defaults to a.
        {1,
         "*33205#1#",
         "332=05,-1,P",
         {{records::NumberedTable12[4] + 4, 0x80}, {records::NumberedTable12[4] + 5, 0x80}}},
        {249, "*33205##", "332=05,-1,1c", {}},
        // Records 3-7: byte 4 set (record 5 already was), byte 5 cleared (only record 5 had it).
        {1,
         "*332030710#",
         "332=03,07-1,0P",
         {RecordsChange(records::NumberedTable12, 2, 4, 0x80, 2),
          {records::NumberedTable12[4] + 5, 0x00},
          RecordsChange(records::NumberedTable12, 5, 4, 0x80, 2)}},
        {249, "*33205##", "332=05,-1,0c", {}},
        {1, "*332070310#", nullptr, {}},  // MM below NN
        {1, "*332037#1#", nullptr, {}},   // a one-digit second number
        {249, "*3320307#", nullptr, {}},  // a show takes the single form only
        // Slot 2, 9241: bit 3 is never touched; success marks OptionBlock147.
        {249, "*9241#", "9241=0,1,0,0,5c", {}},
        {1, "*924111117#", nullptr, {}},
        {1, "*924110106#", "9241=1,0,1,0,6P", {{flags, 0xA6}, {Byte(OptionBlock147, 1), 1}}},
    });
    // Bit 3 is kept as it stands.
    *flags |= 0x08;
    RunSteps({
        {1, "*924101010#", "9241=0,1,0,1,0P", {{flags, 0x58}}},
        // Slot 3: ports by index.
        {1, "*0013101#", nullptr, {}},
        {1, "*0011301#", nullptr, {}},
        {1, "*0011157#", nullptr, {}},
        {1, "*0012248#", "001=2-248P", {{Byte(OptionBlock003, 43), 104}}},
        {1, "*92284248#", "9228=4-248P", {{Byte(OptionBlock080, 176), 104}}},
        {249, "*92284#", "9228=4-248c", {}},
        {1, "*3162000#", "316=2-000P", {}},
        // Slot 5, 9319: odd hour, second half: bits 1-0.
        {1, "*931922311#", "9319=2,23,1-1P", {{Byte(OptionBlock034, 35), 0xAD}}},
        {1, "*931902400#", nullptr, {}},
        {1, "*931900000#", nullptr, {}},  // v is 1-3
        {1, "*931900002#", "9319=0,00,0-2P", {{Byte(OptionBlock034, 0), 0xBF}}},
        {249, "*93190000#", "9319=0,00,0-2c", {}},
        // Slot 12, 360: b left out takes a.
        {1, "*3601#", "360=1,P", {{Byte(OptionBlock040, 0), 0x0C}}},
        {1, "*36001#", "360=0,1P", {{Byte(OptionBlock040, 0), 0x04}}},
        {249, "*360#", "360=0,1c", {}},
    });
}

TEST_F(HandlerSlots00Test, PortListsAndGroups) {
    uint8_t* list1 = Byte(OptionBlock006, 8);  // record 1, list 1
    uint8_t* group5 = Byte(OptionBlock063, 289 + 4 * 5);
    uint8_t* group6 = Byte(OptionBlock063, 289 + 4 * 6);
    RunSteps({
        {1, "*9200100101#", nullptr, {}},  // entry 0 takes only "000"
        {1, "*9200103101#", "9200=1,03-101P", {{list1 + 2, 1}}},
        {249, "*9200103#", "9200=1,03-101c", {}},
        {1, "*9201103157#", "9201=1,03-157P", {{list1 + 18, 105}}},
        {1, "*9200100000#", "9200=1,00-000P", {{list1, 0, 4, 1}}},  // the whole list 1, list 2 kept
        {1, "*9200402000#", nullptr, {}},                           // records 1-3
        {1, "*9392051101#", nullptr, {}},                           // the groups take 3xx ports only
        {1, "*9392051301#", "9392=05,1-301P", {{group5, 129}}},
        // A port moves: out of group 5, into group 6.
        {1, "*9392062301#", "9392=06,2-301P", {{group5, 0}, {group6 + 1, 129}}},
        {249, "*9392062#", "9392=06,2-301c", {}},
        {1, "*9392050000#", "9392=05,0-000P", {}},
        {1, "*9392060000#", "9392=06,0-000P", {{group6 + 1, 0}}},
    });
}

TEST_F(HandlerSlots00Test, LevelsAndIndexedFlags) {
    RunSteps({
        {1, "*4132#", nullptr, {}},
        {1, "*4133#", "413=3P", {{Byte(OptionBlock132, 1), 0x03}}},
        {249, "*064#", "064=2c", {}},
        {1, "*0654#", "065=4P", {{Byte(OptionBlock055, 16), 0x42}}},
        {249, "*064#", "064=2c", {}},
        {1, "*0645#", nullptr, {}},
        {1, "*0253#", "025=3P", {{LooseOptionByteC, 0x03}}},
        {1, "*922301#", "9223=0-1P", {{Byte(OptionBlock040, 10), 0x01}}},
        {1, "*922341#", "9223=4-1P", {{Byte(OptionBlock040, 25), 0x01}}},
        {249, "*92234#", "9223=4-1c", {}},
        {1, "*922351#", nullptr, {}},
    });
}

// Lowering command 418's level clears bits 2-0 of byte 47 of every port;
// raising it or storing the same value does not.
TEST_F(HandlerSlots00Test, LoweringTheLevelOf418ClearsThePortBits) {
    uint8_t* port1 = records::PortTable52[0] + 47;
    uint8_t* port248 = records::PortTable52[247] + 47;
    *port1 = 0x45;
    *port248 = 0x07;
    RunSteps({
        {249, "*418#", "418=1c", {}},
        {1, "*4181#", "418=1P", {}},
        {1, "*4182#", "418=2P", {{Byte(OptionBlock080, 482), 0x81}}},
        {1, "*4180#", "418=0P", {{port1, 0x40}, {Byte(OptionBlock080, 482), 0x01}, {port248, 0x00}}},
    });
}

}  // namespace
