#include <cstddef>

#include "engine/command_descriptors.h"
#include "engine/handler_registry.h"
#include "engine/system_image.h"
#include "tests/support/command_steps.h"
#include "tests/support/image_fixture.h"

namespace {

uint8_t* P52(unsigned port, size_t byte) { return records::PortTable52[port - 1] + byte; }
uint8_t* P12B(unsigned port, size_t byte) { return records::PortTable12B[port - 1] + byte; }

using HandlerSlots60Test = ImageTest;

TEST_F(HandlerSlots60Test, EveryCommandHasItsSlot) {
    ExpectCommandsHaveSlots({7u, 9337u, 0u, 83u, 163u, 164u, 9300u, 9336u, 12u,
                             // slot 68
                             633u, 636u, 672u, 800u, 9207u, 840u, 9332u, 631u, 632u, 635u, 702u, 634u, 114u, 326u, 709u,
                             116u, 135u, 704u, 620u, 500u, 523u, 506u, 807u, 9143u, 802u, 819u, 526u, 715u, 826u, 815u,
                             501u, 139u, 127u, 520u, 128u, 9145u, 9147u, 9148u, 9151u, 9152u, 414u});
}

TEST_F(HandlerSlots60Test, PortRangeFlags) {
    RunSteps({
        // 114 (group A) over 101-156 and 201: 157-160 lie between and are skipped.
        {1, "*1141012010#", "114=101,201-0P", {{P52(1, 1), 0x1E, 57, 52}}},
        {249, "*114201##", "114=201,-0c", {}},
        {249, "*114202##", "114=202,-1c", {}},
        {249, "*114101156##", nullptr, {}},  // a show of a range
        // 326 (group B) refuses 157 as an end; 632 (group C) takes 157-160.
        {1, "*326157#1#", nullptr, {}},
        {1, "*6321562010#", "632=156,201-0P", {{P52(56, 1), 0x1C}, {P52(105, 1), 0xBC, 4, 52}, {P52(57, 1), 0x1C}}},
        {1, "*5011562010#", "501=156,201-0P", {{records::PortTable12[55], 0x00}, {records::PortTable12[56], 0x00}}},
        {249, "*501157##", nullptr, {}},
        // Refused: backwards, "000", a data digit 2, a short last field.
        {1, "*6331051011#", nullptr, {}},
        {1, "*633000#1#", nullptr, {}},
        {1, "*633101#2#", nullptr, {}},
        {1, "*63310110#1#", nullptr, {}},
        // 9145 and 9152 change different bits of the same byte.
        {1, "*9152301#1#", "9152=301,-1P", {{P12B(129, 6), 0x82}}},
        {1, "*9145301#0#", "9145=301,-0P", {{P12B(129, 6), 0x80}}},
        {249, "*9152301##", "9152=301,-1c", {}},
        // 9332 (group E) takes the third range, 840 (group F) does not.
        {1, "*9332378#0#", "9332=378,-0P", {{P52(206, 0), 0x60}}},
        {1, "*840301#1#", nullptr, {}},
        {1, "*840160#0#", "840=160,-0P", {{P52(108, 0), 0xE0}}},
        {1, "*414248#0#", "414=248,-0P", {{records::PortTable4[103] + 1, 0x00}}},
    });
}

TEST_F(HandlerSlots60Test, NumbersAndDialCodes) {
    uint8_t* b020 = OptionBlock020;
    RunSteps({
        // 9337: "000" alone clears; "000" with the other fields is refused.
        {249, "*9337#", "9337=050,1,2c", {}},
        {1, "*933799912#", "9337=999,1,2P", {{b020 + 8, 0xE7}, {b020 + 9, 0x03}}},
        {249, "*9337#", "9337=999,1,2c", {}},
        {1, "*9337000#", "9337=000,P", {{b020 + 8, 0}, {b020 + 9, 0}, {b020 + 19, 0x00}}},
        {1, "*933700001#", nullptr, {}},
        {1, "*933701003#", nullptr, {}},
        {1, "*933701001#", "9337=010,0,1P", {{b020 + 8, 10}, {b020 + 19, 0x01}}},
        // 000: "00" clears; "0" and "000" are refused; four zeros are a code.
        {1, "*00000#", "000=00P", {{&AreaByte(OptionBlock003, 28), 0, 2, 1}}},
        {249, "*000#", "000=c", {}},
        {1, "*0000#", nullptr, {}},
        {1, "*000000#", nullptr, {}},
        {1, "*0001234#", "000=1234P", {{&AreaByte(OptionBlock003, 28), 0x12}, {&AreaByte(OptionBlock003, 29), 0x34}}},
        {249, "*000#", "000=1234c", {}},
        {1, "*0830000#", "083=0000P", {}},
        // 164: five zeros clear, five digits otherwise are refused.
        {1, "*16400001#", nullptr, {}},
        {1, "*16400000#", "164=00000P", {{&AreaByte(OptionBlock099, 0), 0, 2, 1}}},
        {1, "*16498#", "164=98P", {{&AreaByte(OptionBlock099, 0), 0x98}}},
        {249, "*164#", "164=98c", {}},
        // 163: "0" alone clears, a longer field starting with "0" is refused.
        {1,
         "*16312345#",
         "163=12345P",
         {{&AreaByte(OptionBlock080, 31), 0x12},
          {&AreaByte(OptionBlock080, 32), 0x34},
          {&AreaByte(OptionBlock080, 33), 0x50}}},
        {1, "*16301#", nullptr, {}},
        {1, "*1630#", "163=0P", {{&AreaByte(OptionBlock080, 31), 0, 3, 1}}},
        // 9300: refused prefixes; a good number marks OptionBlock125.
        {1, "*93000120123456#", nullptr, {}},
        {1, "*930000123456789#", nullptr, {}},
        {1, "*93000701234567#", nullptr, {}},
        {1, "*93001312345678#", nullptr, {}},
        {1,
         "*93000312345678#",
         "9300=0312345678P",
         {{b020 + 13, 0xA3},
          {b020 + 14, 0x12},
          {b020 + 15, 0x34},
          {b020 + 16, 0x56},
          {b020 + 17, 0x78},
          {&AreaByte(OptionBlock125, 5), 0x01}}},
        {249, "*9300#", "9300=0312345678c", {}},
        // 9336: six digits as one number.
        {1, "*9336123456#", "9336=123456P", {{b020 + 0, 0x40}, {b020 + 1, 0xE2}, {b020 + 2, 0x01}}},
        {249, "*9336#", "9336=123456c", {}},
    });
}

// 007 clears on the terminals that command 001 names (terminal 1 by
// default), and only with the answer 1 to the clear prompt.
TEST_F(HandlerSlots60Test, ConfirmedSystemClear) {
    RunSteps({
        {249, "*00700#1#", nullptr, {}},
        {2, "*00700#1#", nullptr, {}},
        {2, "*00799#1#", nullptr, {}},
        {1, "*00700#0#", "007=\xB8\xD8\xB1 Y:1/N:0 0P", {}},
        {1, "*00799#1#", "007=\xD8\xBE\xAF\xC4 Y:1/N:0 1P", {}},
        {249, "*00799#1#", "007=\xD8\xBE\xAF\xC4 Y:1/N:0 1P", {}},
        {1,
         "*00700#1#",
         "007=\xB8\xD8\xB1 Y:1/N:0 1P",
         {{&AreaByte(ImageStateMarker, 0), 0xFF, 3, 1}, {&AreaByte(ImageStateMarker, 3), 0x00}}},
    });
    // The extension index lists are emptied with it.
    ExtensionIndexHeads[0] = 5;
    RunSteps({{1, "*00700#1#", "007=\xB8\xD8\xB1 Y:1/N:0 1P", {{&ExtensionIndexHeads[0], 0}}}});
    // An entry of 0 in 001's list names no terminal.
    AreaByte(OptionBlock003, 42) = 0;
    RunSteps({{1, "*00700#1#", nullptr, {}}});
}

TEST_F(HandlerSlots60Test, StateOfATerminal) {
    TerminalLineOf(2)->attributes[0] = 0;
    TerminalLineOf(3)->attributes[0] = 0;
    TerminalLineOf(3)->attributes[2] = 0x40;
    RunSteps({
        {249, "*012102#", "012=102-1c", {}},
        {249, "*012103#", "012=103-0c", {}},
        {249, "*012101#", "012=101-0c", {}},
        {249, "*012000#", nullptr, {}},
        {249, "*012301#", nullptr, {}},
    });
}

}  // namespace
