/*
 * Types commands at the system image and checks, for several handler slots from 100 to 109, both
 * the answer line and the bytes that change. Each step gives the number it is typed from, the
 * keys, the expected answer and the expected changes; a null answer marks a command that is turned
 * down. Sets are typed from 1 and end in "P", shows from 249 and end in "c". The steps of a test
 * share one image, so later ones build on what earlier ones stored, and their order matters.
 */
#include <cstddef>
#include <cstring>
#include <vector>

#include "engine/system_image.h"
#include "tests/support/command_steps.h"
#include "tests/support/image_fixture.h"

namespace {

uint8_t* Byte(uint8_t* area, size_t offset) { return area + offset; }

// A clear of `records` records, `used` bytes of each from `first`, `stride`
// apart: every byte that is not 0 yet becomes 0.
std::vector<Change> Cleared(uint8_t* first, size_t records, size_t stride, size_t used) {
    // The bytes are read when this is called, not when the step runs. It must therefore be called
    // after any earlier step that writes to the same table has finished, or the list will miss the
    // bytes that step stored.
    std::vector<Change> changes;
    for (size_t r = 0; r < records; ++r)
        for (size_t i = 0; i < used; ++i)
            if (first[r * stride + i] != 0) changes.push_back({first + r * stride + i, 0});
    return changes;
}
// The same for every byte of every record of a table.
std::vector<Change> Cleared(const RecordView& table) {
    return Cleared(table[0], table.Count(), table.Size(), table.Size());
}

using HandlerSlots100Test = ImageTest;

// The numbers are listed without their leading zeros: 4 is typed as 004 and 35 as 035.
TEST_F(HandlerSlots100Test, EveryCommandHasItsSlot) {
    ExpectCommandSlot(100, {3, 4, 20});
    ExpectCommandSlot(102, {35, 89, 142, 168, 371, 423, 9308});
    ExpectCommandSlot(103, {698});
    ExpectCommandSlot(106, {47, 74, 75, 76, 350, 9214, 9215, 9440});
    ExpectCommandSlot(107, {6, 21, 697, 9410});
    ExpectCommandSlot(108, {9306});
    ExpectCommandSlot(109, {9334});
}

TEST_F(HandlerSlots100Test, VersionWordsAndTexts) {
    // Three 16-bit words, low byte first: FFF0, 0020 and 1234. Items 98, 99 and 00 show them in
    // that order. Item 90 shows the sum of the first two, FFF0 + 0020 = 10010, which leaves 0010.
    const uint8_t words[] = {0xF0, 0xFF, 0x20, 0x00, 0x34, 0x12};
    std::memcpy(UnitVersionRecord, words, sizeof words);
    RunSteps({
        {249, "*00400#", "004=00-1234c", {}},
        {249, "*00498#", "004=98-FFF0c", {}},
        {249, "*00499#", "004=99-0020c", {}},
        {249, "*00490#", "004=90-0010c", {}},  // the carry out of 16 bits is dropped
        {249, "*00300#", "003=00-      c", {}},
        {249, "*00392#", nullptr, {}},
        // Items 03 and 07 while their status byte is 0.
        {249, "*00403#", "004=03-c", {}},
        {249, "*00303#", nullptr, {}},
    });
    // Six bytes are copied so that the closing zero goes along; the show turns it into a blank to
    // fill six places.
    std::memcpy(VersionText00, "V1.23", 6);
    std::memcpy(UnitVersionRecord + 66, "ABCDEF", 6);
    // With both status bytes set, item 07 can be turned down below only for its empty buffer.
    AreaByte(UnitStatusBytes, 6) = 1;
    AreaByte(UnitStatusBytes, 7) = 1;
    // The buffer holds two counted parts: two bytes shown as hex digits, then three characters of
    // text. The show fills short text up to six places with dashes, so XYZ becomes "XYZ---".
    const uint8_t status[] = {2, 0xAB, 0xCD, 3, 'X', 'Y', 'Z'};
    std::memcpy(UnitStatusBuffer, status, sizeof status);
    RunSteps({
        {249, "*00300#", "003=00-V1.23 c", {}},
        {249, "*00391#", "003=91-ABCDEFc", {}},
        {249, "*00403#", "004=03-ABCDc", {}},
        {249, "*00303#", "003=03-XYZ---c", {}},
        // Item 07 reads line buffer 33, which holds nothing.
        {249, "*00407#", nullptr, {}},
        {249, "*00307#", nullptr, {}},
    });
}

TEST_F(HandlerSlots100Test, CardItemsAndTerminals) {
    // Item 11 is slot 0 (buffers 1 and 2), item 12 slot 2 (buffers 3 and 4).
    auto buffer = [](uint8_t n) { return records::LineBufferTable[n]; };
    RunSteps({{249, "*00411#", nullptr, {}}});  // no card fitted
    AreaByte(SlotCardTableB, 0) = 2;
    RunSteps({{249, "*00411#", nullptr, {}}});  // neither buffer yields anything
    // Buffer 1 stays empty and item 11 still answers, so a card of type 2 needs only one filled
    // buffer.
    const uint8_t second[] = {2, 0x01, 0x02, 4, 'A', 'B', 'C', 'D'};
    std::memcpy(buffer(2), second, sizeof second);
    AreaByte(SlotCardTableB, 2) = 19;
    // The text part has eight characters, two more than a show gives: item 12 shows 123456.
    const uint8_t third[] = {2, 0x0A, 0x0B, 8, '1', '2', '3', '4', '5', '6', '7', '8'};
    std::memcpy(buffer(3), third, sizeof third);
    RunSteps({
        {249, "*00411#", "004=11-0102c", {}},
        {249, "*00311#", "003=11-ABCD--c", {}},
        {249, "*00412#", nullptr, {}},  // type 19 needs both of its buffers
        {249, "*00418#", nullptr, {}},  // an item without a slot
    });
    // With buffer 4 filled as well, item 12 shows both buffers in order, with a blank between
    // them.
    std::memcpy(buffer(4), second, sizeof second);
    AreaByte(SlotCardTableB, 4) = 3;  // item 13: a type without buffers
    RunSteps({
        {249, "*00412#", "004=12-0A0B 0102c", {}},
        {249, "*00312#", "003=12-123456 ABCD--c", {}},
        {249, "*00413#", nullptr, {}},
    });

    AreaByte(TerminalIndexTable, 16) = 5;
    // Terminal numbers end at 249, so 250 is a stored value that is not zero and still names no
    // terminal.
    AreaByte(TerminalIndexTable, 19) = 250;
    // Only the low half of the byte is shown: 0x37 gives 7.
    TerminalLineOf(5)->attributes[5] = 0x37;
    RunSteps({
        {249, "*02001#", "020=01-7c", {}},
        {249, "*02002#", nullptr, {}},  // no terminal
        {249, "*02003#", nullptr, {}},  // a stored number that is no terminal
        {249, "*02011#", nullptr, {}},
    });
}

TEST_F(HandlerSlots100Test, DialEntries) {
    uint8_t* entry5 = records::DialEntryTable64[4];
    // Records of command 089 are 12 bytes long and start at offset 128, so entry 5 is at 128 + 4 *
    // 12 = 176. The packed number comes first and the port is byte 8, where 101 is stored as 1.
    uint8_t* rec5 = Byte(AddressSettingsB, 128 + 4 * 12);
    RunSteps({
        // 142: "0" stores the digit 0 in an entry and clears only the whole table.
        {1, "*142050#", "142=05-0P", {{entry5, 0xA0}, {entry5 + 1, 0x00}}},
        {249, "*14205#", "142=05-0c", {}},
        {1, "*1420500000#", "142=05-00000P", {{entry5, 0x00}}},
        {249, "*14205#", "142=05-c", {}},
        {1, "*1420000000#", nullptr, {}},
        {1, "*142650#", nullptr, {}},
    });
    // This is a separate call because the arguments are built before its first step runs: Cleared
    // has to see the table as the 142 steps above left it.
    RunSteps({
        {1, "*142000#", "142=00-0P", Cleared(records::DialEntryTable64)},
        // 168: five zeros clear one entry and the whole table; "0" is a number.
        {1, "*168000#", nullptr, {}},
        {1, "*1680000000#", "168=00-00000P", Cleared(Byte(DialEntryTable32A, 4), 32, 6, 6)},
        // 035: no entry 0 at all.
        {1, "*03500#", nullptr, {}},
        {1, "*03521230#", "035=2-1230P", {{Byte(DialEntryTable3, 12), 0x12}, {Byte(DialEntryTable3, 13), 0x3A}}},
        {249, "*0352#", "035=2-1230c", {}},
        {1, "*03520#", "035=2-0P", {{Byte(DialEntryTable3, 12), 0}, {Byte(DialEntryTable3, 13), 0}}},
        {1, "*03540#", nullptr, {}},
        // 371, 423: "0" clears.
        {1, "*3713212#", "371=32-12P", {{records::DialEntryTable32B[31], 0x12}}},
        {1, "*371320#", "371=32-0P", {{records::DialEntryTable32B[31], 0}}},
        {1, "*4238112#", nullptr, {}},
        {1, "*423000#", "423=00-0P", {}},
        // 9308: six zeros.
        {1, "*930800000000#", "9308=00-000000P", Cleared(records::DialEntryTable16)},
        // 089: a port and a number, both or neither.
        {1, "*089051011234#", "089=05-101,1234P", {{rec5, 0x12}, {rec5 + 1, 0x34}, {rec5 + 8, 1}}},
        {249, "*08905#", "089=05-101,1234c", {}},
        {1, "*08905101#", nullptr, {}},
        {1, "*0890500012#", nullptr, {}},
        {1, "*0890516112#", nullptr, {}},
    });
    // Again a call of its own, so that Cleared sees the number and port just stored in entry 5.
    // The clear covers the first 9 of each record's 12 bytes, the number and the port.
    RunSteps({
        {1, "*08900000#", "089=00-000,P", Cleared(Byte(AddressSettingsB, 128), 60, 12, 9)},
        {249, "*08905#", "089=05-000,c", {}},
        {249, "*08900#", nullptr, {}},
    });
}

TEST_F(HandlerSlots100Test, WeekTimes) {
    // A day takes 32 bytes and an entry 8, with entries counted from 1. The times are packed
    // decimal with the minutes before the hours, start time first: 0815 to 1730 is stored as 15 08
    // 30 17.
    auto entry = [](unsigned r, unsigned d, unsigned e) { return records::WeekTimeTable[r] + 32 * d + 8 * (e - 1); };
    // Neighbouring string literals join into one, so the split keys are a single command. A change
    // with four values repeats: 7 and 32 mean the same byte on seven days, 32 bytes apart. Bytes
    // that already hold the new value are not listed, which is why 0900 names only its hour byte.
    // The last clear lists record 16 alone, because the step before it has already emptied day 3
    // of record 1.
    RunSteps({
        {1,
         "*69801310900"
         "1000#",
         "698=01,3,1-0900,1000P",
         {{entry(1, 3, 1) + 1, 0x09}, {entry(1, 3, 1) + 3, 0x10}}},
        {249, "*6980131#", "698=01,3,1-0900,1000c", {}},
        {1,
         "*69801310900"
         "0859#",
         nullptr,
         {}},  // ends before it starts
        {1,
         "*69801322200"
         "2400#",
         "698=01,3,2-2200,2400P",
         {{entry(1, 3, 2) + 1, 0x22}, {entry(1, 3, 2) + 3, 0x24}}},
        {1,
         "*69801332400"
         "2400#",
         "698=01,3,3-2400,2400P",
         {{entry(1, 3, 3) + 1, 0x24}, {entry(1, 3, 3) + 3, 0x24}}},
        {1,
         "*69801342300"
         "2401#",
         nullptr,
         {}},
        {1,
         "*69801342300"
         "2500#",
         nullptr,
         {}},
        {1,
         "*69801302300"
         "2359#",
         nullptr,
         {}},  // entry 0 only clears
        {1,
         "*69816310900"
         "1000#",
         nullptr,
         {}},
        {1,
         "*69801810900"
         "1000#",
         nullptr,
         {}},
        // Group 99 is record 16; day 7 is every day.
        {1,
         "*69899740815"
         "1730#",
         "698=99,7,4-0815,1730P",
         {{entry(16, 0, 4), 0x15, 7, 32},
          {entry(16, 0, 4) + 1, 0x08, 7, 32},
          {entry(16, 0, 4) + 2, 0x30, 7, 32},
          {entry(16, 0, 4) + 3, 0x17, 7, 32}}},
        {249, "*6989964#", "698=99,6,4-0815,1730c", {}},
        {249, "*6989974#", nullptr, {}},
        {249, "*6980031#", nullptr, {}},
        // Day 3 of record 1, every entry.
        {1,
         "*698013000#",
         "698=01,3,0-00P",
         {{entry(1, 3, 1) + 1, 0},
          {entry(1, 3, 1) + 3, 0},
          {entry(1, 3, 2) + 1, 0},
          {entry(1, 3, 2) + 3, 0},
          {entry(1, 3, 3) + 1, 0},
          {entry(1, 3, 3) + 3, 0}}},
        // Every entry of every day of every record.
        {1,
         "*698007000#",
         "698=00,7,0-00P",
         {{entry(16, 0, 4), 0, 7, 32},
          {entry(16, 0, 4) + 1, 0, 7, 32},
          {entry(16, 0, 4) + 2, 0, 7, 32},
          {entry(16, 0, 4) + 3, 0, 7, 32}}},
    });
}

TEST_F(HandlerSlots100Test, NibbleDigitsStatusAndShortNumbers) {
    // Commands 047 and 074 share this byte, one digit in each half: storing 8 and then 5 takes it
    // from 00 to 08 to 58.
    AreaByte(OptionBlock055, 15) = 0x00;
    // The low half is preset to F to show that storing a digit in the high half keeps it: 0F
    // becomes 7F.
    AreaByte(OptionBlock130, 0) = 0x0F;
    AreaByte(AddressSettingsB, 115) = 0x0F;
    // The counter is stored low byte first, so these bytes show as 12345678.
    const uint8_t counter[] = {0x78, 0x56, 0x34, 0x12};
    std::memcpy(OptionBlock122 + 68, counter, sizeof counter);
    AreaByte(OptionBlock080, 481) = 0xC0;
    LoadedValue9410[0] = 3;
    // The five flags of 9334 are bits 6-4 of this byte and bits 7-6 of byte 28. They start at 0
    // and the other bits at 1, so a write outside the flags would show up.
    AreaByte(OptionBlock020, 12) = 0x8F;
    AreaByte(OptionBlock020, 28) = 0x3F;
    // A number of 9306 fills two bytes, so 12345 is too long; five digits pass as 00000, which
    // clears the entry.
    RunSteps({
        {1, "*0478#", "047=8P", {{Byte(OptionBlock055, 15), 0x08}}},
        {1, "*0745#", "074=5P", {{Byte(OptionBlock055, 15), 0x58}}},
        {249, "*074#", "074=5c", {}},
        {1, "*0769#", nullptr, {}},
        {1, "*0768#", nullptr, {}},
        {1, "*0767#", "076=7P", {{Byte(OptionBlock130, 0), 0x7F}}},
        {1, "*92148#", nullptr, {}},
        {1, "*94400#", nullptr, {}},
        {1, "*94408#", "9440=8P", {{Byte(AddressSettingsB, 115), 0x8F}}},
        {249, "*9440#", "9440=8c", {}},
        // Slot 107: status shows; a set changes nothing.
        {249, "*006#", "006=12345678c", {}},
        {249, "*021#", "021=1c", {}},
        {249, "*9410#", "9410=3c", {}},
        {249, "*697#", "697=3c", {}},
        // Slot 108, 9306.
        {1, "*930631234#", "9306=3-1234P", {{Byte(OptionBlock040, 42), 0x12}, {Byte(OptionBlock040, 43), 0x34}}},
        {249, "*93063#", "9306=3-1234c", {}},
        {1, "*9306312345#", nullptr, {}},
        {1, "*9306300000#", "9306=3-00000P", {{Byte(OptionBlock040, 42), 0}, {Byte(OptionBlock040, 43), 0}}},
        {1, "*930690#", nullptr, {}},
        {249, "*93061#", "9306=1-184c", {}},
        // Slot 109, 9334: the other bits of both bytes are kept.
        {1, "*933411111#", "9334=1,1,1,1,1P", {{Byte(OptionBlock020, 12), 0xFF}, {Byte(OptionBlock020, 28), 0xFF}}},
        {249, "*9334#", "9334=1,1,1,1,1c", {}},
        {1, "*933401010#", "9334=0,1,0,1,0P", {{Byte(OptionBlock020, 12), 0xAF}, {Byte(OptionBlock020, 28), 0x7F}}},
        {1, "*933411112#", nullptr, {}},
    });
    LoadedFlag021[0] = 1;
    // 0xEF has every bit set except bit 4, and with the flag set the show changes from 1 to 0.
    LoadedValue021[0] = 0xEF;
    RunSteps({{249, "*021#", "021=0c", {}}});
}

}  // namespace
