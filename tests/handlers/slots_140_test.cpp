#include <cstddef>
#include <cstring>
#include <vector>

#include "engine/console.h"
#include "engine/executor.h"
#include "engine/key_tables.h"
#include "engine/system_image.h"
#include "tests/support/command_steps.h"
#include "tests/support/image_fixture.h"

namespace {

uint8_t* P52(unsigned port, size_t byte) { return records::PortTable52[port - 1] + byte; }
uint8_t* P12(unsigned port, size_t byte) { return records::PortTable12[port - 1] + byte; }
uint8_t* P12B(unsigned port, size_t byte) { return records::PortTable12B[port - 1] + byte; }
uint8_t* N12(unsigned n, size_t byte) { return records::NumberedTable12[n - 1] + byte; }
uint8_t* N4B(unsigned n) { return records::NumberedTable4B[n - 1]; }
// Record (NN-1)/2 of table k of the CO-line pair texts.
uint8_t* PairText(unsigned k, unsigned line) { return records::CoLinePairTextTable11[24 * (k - 1) + (line - 1) / 2]; }

// "12345678901" in record 23 of table 3.
std::vector<Change> ElevenDigits() {
    std::vector<Change> changes;
    const char* digits = "12345678901";
    for (unsigned i = 0; i < 11; ++i) changes.push_back({PairText(3, 47) + i, static_cast<uint8_t>(digits[i])});
    return changes;
}

using HandlerSlots140Test = ImageTest;

TEST_F(HandlerSlots140Test, EveryCommandHasItsSlot) {
    ExpectCommandSlot(141, {355});
    ExpectCommandSlot(142, {356});
    ExpectCommandSlot(143, {365, 643});
    ExpectCommandSlot(144, {654});
    ExpectCommandSlot(145, {334});
    ExpectCommandSlot(147, {831});
    ExpectCommandSlot(148, {9301});
    ExpectCommandSlot(149, {183, 303, 315, 387, 421, 722, 805, 806, 818, 829, 9144, 9287});
}

TEST_F(HandlerSlots140Test, CoLinePairFlag) {
    uint8_t* flag = records::CoLinePairTable16[1];
    *flag = 0x37;
    RunSteps({
        // The other seven bits are cleared as well.
        {1, "*355031#", "355=03-1P", {{flag, 0x80}}},
        {249, "*35503#", "355=03-1c", {}},
        {1, "*355041#", nullptr, {}},
        {249, "*35504#", nullptr, {}},
        {1, "*355492#", nullptr, {}},
        {1, "*355030#", "355=03-0P", {{flag, 0x00}}},
        {249, "*35503#", "355=03-0c", {}},
    });
}

TEST_F(HandlerSlots140Test, CoLinePairDigits) {
    uint8_t* text = PairText(2, 5);
    std::memset(text, 'A', 11);
    RunSteps({
        // The digits, then bytes 0 up to the end of the record.
        {1,
         "*3560520123#",
         "356=05,2-0123P",
         {{text, '0'}, {text + 1, '1'}, {text + 2, '2'}, {text + 3, '3'}, {text + 4, 0, 7, 1}}},
        {249, "*356052#", "356=05,2-0123c", {}},
        {1, "*35605299999#", "356=05,2-99999P", {{text, 0xFF, 11, 1}}},
        {249, "*356052#", "356=05,2-99999c", {}},
        {1, "*35605200000#", "356=05,2-00000P", {{text, 0, 11, 1}}},
        {249, "*356052#", "356=05,2-00000c", {}},
        // Six zeros are a text of their own; eleven digits fill the record.
        {1, "*356052000000#", "356=05,2-000000P", {{text, '0', 6, 1}}},
        {249, "*356052#", "356=05,2-000000c", {}},
        {1, "*35647312345678901#", "356=47,3-12345678901P", ElevenDigits()},
        {1, "*3560620123#", nullptr, {}},
        {1, "*3560540123#", nullptr, {}},
        {249, "*356064#", nullptr, {}},
    });
}

TEST_F(HandlerSlots140Test, NumberedNibblesAndValues) {
    *N4B(11) = 0xA0;
    *N12(10, 0) = 0x50;
    RunSteps({
        // 643 takes 1-15, 365 0-15; the high nibble stays.
        {1, "*64310#00#", nullptr, {}},
        {1, "*64310#15#", "643=10,-15P", {{N12(10, 0), 0x5F}}},
        {249, "*64310##", "643=10,-15c", {}},
        {1, "*365101207#", "365=10,12-07P", {{N4B(10), 0x07}, {N4B(11), 0xA7}, {N4B(12), 0x07}}},
        {249, "*36511##", "365=11,-07c", {}},
        {1, "*36510#00#", "365=10,-00P", {{N4B(10), 0x00}}},
        {1, "*365121007#", nullptr, {}},  // backwards
        {1, "*365101#07#", nullptr, {}},  // a last number of one digit
        {1, "*36510#16#", nullptr, {}},
        {249, "*3651012#", nullptr, {}},  // a show of a range
        // 654: byte 6, 1-48.
        {1, "*654019612#", "654=01,96-12P", {{N12(1, 6), 12, 96, 12}}},
        {249, "*65496##", "654=96,-12c", {}},
        {1, "*65401#49#", nullptr, {}},
        {1, "*65401#00#", nullptr, {}},
        {1, "*65497#01#", nullptr, {}},
    });
}

TEST_F(HandlerSlots140Test, NumberedPortPairs) {
    RunSteps({
        {1, "*33405#101#", "334=05,-101,P", {{N12(5, 8), 1}, {N12(5, 9), 1}}},
        {1, "*33405#101201#", "334=05,-101,201P", {{N12(5, 9), 57}}},
        {249, "*33405##", "334=05,-101,201c", {}},
        {1, "*33405#000#", "334=05,-000,P", {{N12(5, 8), 0}, {N12(5, 9), 0}}},
        {1,
         "*3340607301101#",
         "334=06,07-301,101P",
         {{N12(6, 8), 129}, {N12(6, 9), 1}, {N12(7, 8), 129}, {N12(7, 9), 1}}},
        {249, "*33407##", "334=07,-301,101c", {}},
        {1, "*33405#379#", nullptr, {}},
        {1, "*33405#101379#", nullptr, {}},
        {1, "*3340706101#", nullptr, {}},
    });
}

class AttachedPortTest : public ImageTest {
protected:
    void SetUp() override {
        ImageTest::SetUp();
        // Port 2 is in the list and attached to port 3, whose back link names it.
        *P52(2, 15) = 3;
        *P52(2, 16) = 0xF4;
        *P12(3, 2) = 2;
        // Port 4 is attached to port 1 and twice in the list; port 1's back link
        // names another port.
        *P52(4, 15) = 1;
        *P52(4, 16) = 0x04;
        *P12(1, 2) = 9;
        const uint8_t list[8] = {5, 2, 4, 2, 4, 0, 0, 0};
        std::memcpy(PortList8, list, sizeof list);
        // Telephone 2: keys 33-36 without assignment but key 34.
        for (int k = 33; k <= 36; ++k) SetTelephoneKey(2, k, 12, 0);
        SetTelephoneKey(2, 34, KEY_TYPE_EXTENSION, 7);
        uint8_t* keys = TelephoneKeyRecordOf(2);
        keys[151] = keys[152] = keys[153] = 0;
        TerminalLineOf(1)->attributes[2] = 0xFF;
        TerminalLineOf(3)->attributes[2] = 0xFF;
    }
};

TEST_F(AttachedPortTest, AttachingUndoesTheOldLinks) {
    const uint8_t* key34 = TelephoneKeyRecordOf(2) + 66;
    RunSteps({
        {5,
         "*831101102#",
         "831=101-102P",
         {// Port 2 leaves port 3: its first list entry and port 3's back link.
          {PortList8 + 1, 0},
          {P12(3, 2), 0},
          // Port 4 leaves port 1: every list entry of it, port 1's back link.
          {PortList8 + 2, 0},
          {PortList8 + 4, 0},
          {P12(1, 2), 0},
          {P52(4, 15), 0},
          {P52(4, 16), 0x00},
          // Port 2 is attached to port 1 with kind 12, and key 34 is reset.
          {P52(2, 15), 1},
          {P52(2, 16), 0xFC},
          {const_cast<uint8_t*>(key34), 12},
          {const_cast<uint8_t*>(key34) + 1, 0}}},
        {249, "*831101#", "831=101-102c", {}},
        {249, "*831103#", "831=103-000c", {}},
    });
    // Port 3's link named port 2, so its line keeps bit 5; port 1's did not.
    EXPECT_EQ(TerminalLineOf(3)->attributes[2], 0xFF);
    EXPECT_EQ(TerminalLineOf(1)->attributes[2], 0xDF);

    RunSteps({
        // A port that is attached, or that others are attached to, refuses.
        {5, "*831102103#", nullptr, {}},
        {5, "*831103101#", nullptr, {}},
        // Detaching leaves port 1's own byte 15 as it was.
        {5, "*831101000#", "831=101-000P", {{P52(2, 15), 0}, {P52(2, 16), 0xF0}}},
        {249, "*831101#", "831=101-000c", {}},
    });
}

TEST_F(AttachedPortTest, RefusedPairs) {
    RunSteps({
        {1, "*831105101#", nullptr, {}},  // the terminal running the command
        {5, "*831105105#", nullptr, {}},
        {5, "*831000102#", nullptr, {}},
        {5, "*831157102#", nullptr, {}},
        {5, "*831105301#", nullptr, {}},
        {249, "*831000#", nullptr, {}},
    });
}

TEST_F(HandlerSlots140Test, PortRangeValue) {
    RunSteps({
        {1, "*9301301#15#", "9301=301,-15P", {{P12(129, 7), 15}}},
        {249, "*9301301##", "9301=301,-15c", {}},
        {1, "*9301301#16#", nullptr, {}},
        {1, "*9301801#01#", nullptr, {}},
        {1, "*9301000#01#", nullptr, {}},
        {1, "*930120115601#", nullptr, {}},
        // 157-160 are ports of their own here.
        {1, "*930115620104#", "9301=156,201-04P", {{P12(56, 7), 4}, {P12(105, 7), 4, 4, 12}, {P12(57, 7), 4}}},
        {249, "*9301158##", "9301=158,-04c", {}},
        {249, "*9301156201#", nullptr, {}},
    });
}

// Each row's field keeps the other bits of its byte: the bytes are filled
// first.
TEST_F(HandlerSlots140Test, PortRecordOptions) {
    *P52(3, 46) = 0x33;
    *P12B(129, 2) = 0xCF;
    for (unsigned p = 50; p <= 57; ++p) *P12B(p, 2) = 0x3F;
    RunSteps({
        {1,
         "*8051011058#",
         "805=101,105-8P",
         {ChangeBits(P52(1, 46), 0x0F, 8),
          ChangeBits(P52(2, 46), 0x0F, 8),
          {P52(3, 46), 0x38},
          ChangeBits(P52(4, 46), 0x0F, 8),
          ChangeBits(P52(5, 46), 0x0F, 8)}},
        {1, "*806103#8#", "806=103,-8P", {{P52(3, 46), 0x88}}},
        {249, "*805103##", "805=103,-8c", {}},
        {249, "*806103##", "806=103,-8c", {}},
        {1, "*805101#9#", nullptr, {}},
        {1, "*805000#1#", nullptr, {}},
        {249, "*805101102#", nullptr, {}},
        // 829 passes 157-160 by and refuses them as an end.
        {1, "*8291502011#", "829=150,201-1P", {{P12B(50, 2), 0x7F, 8, 12}}},
        {1, "*829157#1#", nullptr, {}},
        {249, "*829157##", nullptr, {}},
        // 9287 takes 157-160 (port 105 for 157).
        {1, "*9287157#3#", "9287=157,-3P", {ChangeBits(P12(105, 0), 0x0C, 0x0C)}},
        {249, "*9287157##", "9287=157,-3c", {}},
        // 315: one bit; 2 is refused.
        {1, "*315101#2#", nullptr, {}},
        {1, "*3151011020#", "315=101,102-0P", {ChangeBits(P12(1, 11), 0x01, 0), ChangeBits(P12(2, 11), 0x01, 0)}},
        {1, "*315102#1#", "315=102,-1P", {ChangeBits(P12(2, 11), 0x01, 1)}},
        {249, "*315101##", "315=101,-0c", {}},
        // 722 and 9144 take the third range; 421 160.
        {1, "*722301#3#", "722=301,-3P", {{P12B(129, 2), 0xFF}}},
        {1, "*9144378#2#", "9144=378,-2P", {ChangeBits(P12B(206, 6), 0x0C, 0x08)}},
        {249, "*9144378##", "9144=378,-2c", {}},
        {1, "*9144378#3#", nullptr, {}},
        {1, "*421160#2#", "421=160,-2P", {{P52(108, 47), 0x80}}},
        {1, "*421301#2#", nullptr, {}},
        {1, "*387301#2#", "387=301,-2P", {ChangeBits(P52(129, 44), 0x0C, 0x08)}},
        {1, "*387301#3#", nullptr, {}},
        {1, "*183101#2#", "183=101,-2P", {{records::PortTable126[0], 0x04}}},
        {249, "*183101##", "183=101,-2c", {}},
        {1, "*183101#3#", nullptr, {}},
        {1, "*818201#7#", "818=201,-7P", {{P52(57, 45), 0x07}}},
        {1, "*303201#1#", "303=201,-1P", {ChangeBits(P52(57, 3), 0xC0, 0x40)}},
        {1, "*303201#3#", nullptr, {}},
    });
}

}  // namespace
