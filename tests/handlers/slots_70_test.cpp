#include <cstddef>

#include "engine/command_descriptors.h"
#include "engine/console.h"
#include "engine/handler_registry.h"
#include "engine/system_image.h"
#include "tests/support/command_steps.h"
#include "tests/support/image_fixture.h"

namespace {

uint8_t* P52(unsigned port, size_t byte) { return records::PortTable52[port - 1] + byte; }
uint8_t* P12B(unsigned port, size_t byte) { return records::PortTable12B[port - 1] + byte; }

using HandlerSlots70Test = ImageTest;

TEST_F(HandlerSlots70Test, EveryCommandHasItsSlot) {
    ExpectCommandsHaveSlots({140u, 351u, 113u, 9535u, 9u,    325u,  710u, 718u, 642u, 73u,
                             111u, 701u, 719u, 801u,  9140u, 9253u, 366u, 707u, 180u, 711u});
}

TEST_F(HandlerSlots70Test, RangesOfTwoValues) {
    RunSteps({
        // 140: ports 1-5, the second value left out takes the first.
        {1, "*1401011053#", "140=101,105-3,P", {{P52(1, 18), 3, 5, 52}, {P52(1, 26), 3, 5, 52}}},
        {249, "*140103##", "140=103,-3,3c", {}},
        {1, "*1401051013#", nullptr, {}},  // backwards
        {1, "*140000#3#", nullptr, {}},    // "000,-3"
        {1, "*14010110#3#", nullptr, {}},  // a last field of two digits
        {1, "*14010110537#", nullptr, {}},
        {1, "*140101#25#", "140=101,-2,5P", {{P52(1, 18), 2}, {P52(1, 26), 5}}},
        {249, "*140101105#", nullptr, {}},  // a show of a range
    });
}

// A range across 156 and 201 covers the ports of 157-160, except where the
// command skips them.
TEST_F(HandlerSlots70Test, PositionsBetweenTheFirstAndSecondRange) {
    RunSteps({
        {1, "*7191562012#", "719=156,201-2P", {{P12B(56, 5), 0x12}, {P12B(105, 5), 0x02, 4, 12}, {P12B(57, 5), 0x12}}},
        {1, "*8011562013#", "801=156,201-3P", {{P52(56, 48), 3}, {P52(57, 48), 3}}},
        {1, "*801157#3#", nullptr, {}},
        {249, "*719157##", "719=157,-2c", {}},
    });
}

TEST_F(HandlerSlots70Test, FlagBits) {
    RunSteps({
        // 113, b = 0: all eight bits of byte 4; a single bit then clears.
        {1, "*113101#00#", "113=101,,0-0P", {{P52(1, 4), 0x00}}},
        {1, "*113101#01#", "113=101,,0-1P", {{P52(1, 4), 0xFF}}},
        {1, "*113101102#30#", "113=101,102,3-0P", {{P52(1, 4), 0xFB, 2, 52}}},
        {249, "*113102#3#", "113=102,,3-0c", {}},
        {249, "*113101#0#", nullptr, {}},  // a show names one bit
        {1, "*113101#91#", nullptr, {}},
        // 9535: codes of the third range only; bits 9-12 in byte 19.
        {1, "*9535101#011#", nullptr, {}},
        {1,
         "*9535301302#101#",
         "9535=301,302,10-1P",
         {{records::PortTable20[0] + 19, 0x02}, {records::PortTable20[1] + 19, 0x02}}},
        {249, "*9535302#10#", "9535=302,,10-1c", {}},
        {1, "*9535301#131#", nullptr, {}},
        {1,
         "*9535301#001#",
         "9535=301,,00-1P",
         {{records::PortTable20[0] + 18, 0xFF}, {records::PortTable20[0] + 19, 0x0F}}},
    });
}

TEST_F(HandlerSlots70Test, BitMaps) {
    RunSteps({
        // 642 never touches bit 0 of byte 5, also with b = 0.
        {1, "*642101#000#", "642=101,,00-0P", {{P52(1, 5), 0x01}, {P52(1, 6), 0x00}}},
        {1, "*642101#151#", "642=101,,15-1P", {{P52(1, 6), 0x80}}},
        {249, "*642101#15#", "642=101,,15-1c", {}},
        {249, "*642101#00#", nullptr, {}},
        {1, "*642101#161#", nullptr, {}},
        // 366: bit 1 of port 1 clears; the all-bits show then finds them mixed.
        {1, "*366101#010#", "366=101,,01-0P", {{records::PortTable126[0] + 1, 0xFE}}},
        {249, "*366101#01#", "366=101,,01-0c", {}},
        {249, "*366101#00#", nullptr, {}},
        {249, "*366102103#00#", "366=102,103,00-1c", {}},
        {249, "*366101102#00#", nullptr, {}},
        {249, "*366102103#01#", nullptr, {}},  // a range names every bit
        {1, "*366101#000#", "366=101,,00-0P", {{records::PortTable126[0] + 1, 0x00, 12, 1}}},
        {249, "*366101#00#", "366=101,,00-0c", {}},
        // 180: the 48 bits from byte 7.
        {1, "*180301#481#", "180=301,,48-1P", {}},  // already set
        {1, "*180301#480#", "180=301,,48-0P", {{P52(129, 12), 0x7F}}},
        {249, "*180301#48#", "180=301,,48-0c", {}},
    });
}

TEST_F(HandlerSlots70Test, NibblesAndGroupMembers) {
    uint8_t* member = records::GroupRecordTable24[3] + 5;
    uint8_t* word = records::GroupMemberWordTable[2] + 8;
    *member = 2;
    word[0] = 2;
    word[1] = 0;
    RunSteps({
        {1, "*325101#15#", "325=101,-15P", {{P52(1, 3), 0x8F}}},
        {1, "*325101#16#", nullptr, {}},
        {249, "*325101##", "325=101,-15c", {}},
        {1, "*710102#00#", nullptr, {}},  // 710 takes 1-15
        // The value 710 holds already leaves the member lists alone.
        {1, "*710102#01#", "710=102,-01P", {}},
        {1,
         "*710102#05#",
         "710=102,-05P",
         {{P52(2, 2), 0x85}, {records::GroupRecordTable24[1] + 1, 0}, {member, 0}, {word, 0}}},
        {1, "*71830130209#", "718=301,302-09P", {RecordsChange(records::PortTable4, 128, 0, 0x09, 2)}},
        {249, "*718302##", "718=302,-09c", {}},
    });
}

TEST_F(HandlerSlots70Test, PortFields) {
    RunSteps({
        // 073: the first two ports of each eight.
        {1, "*073103#2#", nullptr, {}},
        {1,
         "*0731011182#",
         "073=101,118-2P",
         {RecordsChange(records::PortTable12, 0, 10, 0x02, 2), RecordsChange(records::PortTable12, 8, 10, 0x02, 2),
          RecordsChange(records::PortTable12, 16, 10, 0x02, 2)}},
        {1, "*0731011162#", nullptr, {}},  // the last maps outside the list
        {249, "*073103##", nullptr, {}},
        {249, "*073110##", "073=110,-2c", {}},
        {1, "*111301#2#", "111=301,-2P", {{P52(129, 1), 0xDE}}},
        {1, "*111301#3#", nullptr, {}},
        {249, "*111301##", "111=301,-2c", {}},
        {1, "*701101#41#", "701=101,-4,1P", {{P12B(1, 7), 0x41}}},
        {1, "*701101#51#", nullptr, {}},
        {1, "*701101#40#", nullptr, {}},
        {1, "*701101#4#", "701=101,-4,", {}},  // waits for both values
        {249, "*701101##", "701=101,-4,1c", {}},
        {1, "*9140101#0#", nullptr, {}},
        {1, "*9140101#6#", "9140=101,-6P", {{P12B(1, 1), 0x60}}},
        {1, "*9253101#2#", "9253=101,-2P", {{P12B(1, 5), 0x20}}},
        {249, "*9253101##", "9253=101,-2c", {}},
        // 707: a target port for each port of the range.
        {1, "*707101102248#", "707=101,102-248P", {{P52(1, 14), 104, 2, 52}}},
        {249, "*707102##", "707=102,-248c", {}},
        {1, "*707101#301#", nullptr, {}},
    });
}

TEST_F(HandlerSlots70Test, PortOctetsAreOnlyCleared) {
    uint8_t* first = records::PortOctetTable[0];
    first[0] = 7;
    first[3] = 200;
    records::PortOctetTable[55][1] = 1;  // position 156
    records::PortOctetTable[56][2] = 9;  // position 201
    RunSteps({
        {249, "*009101##", "009=101,-007,000,000,200c", {}},
        {1, "*009101#01#", nullptr, {}},
        {1, "*009101#00#", "009=101,-00P", {{first, 0}, {first + 3, 0}}},
    });
    // The cleared port is left for the console's caller.
    EXPECT_EQ(GetKeyStatus(), 5);
    EXPECT_EQ(GetAssignTerminal(), 1);
    // The data field takes two digits: a third is not taken, and the line
    // shows the two that the set took. The show writes each byte with three.
    first[1] = 5;
    RunSteps({
        {1, "*009101#001#", "009=101,-00P", {{first + 1, 0}}},
        {249, "*009101##", "009=101,-000,000,000,000c", {}},
    });
    RunSteps({
        {1,
         "*00915620100#",
         "009=156,201-00P",
         {{records::PortOctetTable[55] + 1, 0}, {records::PortOctetTable[56] + 2, 0}}},
        {1, "*00920115600#", nullptr, {}},
    });
}

TEST_F(HandlerSlots70Test, NumberEntries) {
    AreaByte(LooseOptionBytesF, 40) = 0x04;  // four digits
    uint8_t* e1 = records::NumberEntryTable[0];
    uint8_t* e2 = records::NumberEntryTable[1];
    uint8_t* d1 = records::NumberDigitTable[0];
    uint8_t* d2 = records::NumberDigitTable[1];
    RunSteps({
        {1, "*351011011123#", nullptr, {}},    // three digits
        {1, "*35101101112345#", nullptr, {}},  // five
        {1, "*351001011123#", nullptr, {}},    // entry 0 only clears
        {1, "*351011011#", nullptr, {}},       // no digits
        {1, "*3510110111234#", "351=01-101,1,1234P", {{e1 + 2, 1}, {e1 + 3, 1}, {d1, 0x12}, {d1 + 1, 0x34}}},
        {249, "*35101#", "351=01-101,1,1234c", {}},
        // The same digits move to entry 2; its flag takes the port's flag over.
        {1,
         "*3510210111234#",
         "351=02-101,1,1234P",
         {{e1 + 2, 0}, {e1 + 3, 0}, {d1, 0}, {d1 + 1, 0}, {e2 + 2, 1}, {e2 + 3, 1}, {d2, 0x12}, {d2 + 1, 0x34}}},
        {1, "*3510230105678#", "351=02-301,0,5678P", {{e2 + 2, 129}, {e2 + 3, 0}, {d2, 0x56}, {d2 + 1, 0x78}}},
        {1, "*35102000#", "351=02-000,P", {{e2 + 2, 0}, {d2, 0}, {d2 + 1, 0}}},
        {1, "*3510110111234#", "351=01-101,1,1234P", {{e1 + 2, 1}, {e1 + 3, 1}, {d1, 0x12}, {d1 + 1, 0x34}}},
        {1, "*35100000#", "351=00-000,P", {{e1 + 2, 0}, {e1 + 3, 0}, {d1, 0}, {d1 + 1, 0}}},
    });
}

TEST_F(HandlerSlots70Test, TargetOfOnePort) {
    RunSteps({
        {1, "*711101202#", "711=101-202P", {{P52(1, 13), 58}}},
        {249, "*711101#", "711=101-202c", {}},
        {1, "*711101101#", nullptr, {}},
        {1, "*711000101#", nullptr, {}},
        {1, "*711101000#", "711=101-000P", {{P52(1, 13), 0}}},
        {249, "*711379#", nullptr, {}},
    });
}

}  // namespace
