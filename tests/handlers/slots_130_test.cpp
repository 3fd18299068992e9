// Handler slots 131-138: value pairs, indexed numbers, dial entries, CO-line
// nibbles and ports, numbered flags and the multi-setting slot 138.
#include <cstddef>
#include <cstring>

#include "engine/system_image.h"
#include "tests/support/command_steps.h"
#include "tests/support/image_fixture.h"

namespace {

// These helpers take the number as a command types it, counted from 1, and subtract one for the
// table. The numbers are unsigned, so 0 would wrap to a huge index.
uint8_t* Co16(unsigned line, size_t byte) { return records::CoLineTable16[line - 1] + byte; }
uint8_t* Num12(unsigned n, size_t byte) { return records::NumberedTable12[n - 1] + byte; }
uint8_t* Dial20(unsigned e, size_t byte) { return records::DialEntryTable20[e - 1] + byte; }
// No one is subtracted here: record 0 exists beside 1-15. 9525 refuses 00 as a target, yet
// searches record 0 for a pair already in use.
uint8_t* Group16(unsigned r, size_t byte) { return records::GroupRecordTable16[r] + byte; }
uint8_t* Opt130(size_t byte) { return &AreaByte(OptionBlock130, byte); }
uint8_t* Opt80(size_t byte) { return &AreaByte(OptionBlock080, byte); }
// This table starts at port 129, which is code 301, so smaller port numbers must not be passed.
uint8_t* Port20(unsigned port, size_t byte) { return records::PortTable20[port - 129] + byte; }
uint8_t* Port52(unsigned port, size_t byte) { return records::PortTable52[port - 1] + byte; }
uint8_t* Port22(unsigned port, size_t byte) { return records::PortTable22[port - 1] + byte; }
uint8_t* Port8(unsigned port, size_t byte) { return records::PortTable8[port - 1] + byte; }

// Bytes `from`..`from + n - 1` of every record of a table set to `value`.
void FillRecords(const RecordView& table, size_t from, size_t n, uint8_t value) {
    // The view hands out writable pointers even through a const reference. `from + n` must stay
    // within one record, or the fill runs past its end.
    for (size_t r = 0; r < table.Count(); ++r) std::memset(table[r] + from, value, n);
}

using HandlerSlots130Test = ImageTest;

TEST_F(HandlerSlots130Test, EveryCommandHasItsSlot) {
    ExpectCommandSlot(131, {9146, 9170});
    ExpectCommandSlot(132, {9315, 9317, 9328});
    ExpectCommandSlot(133, {9316});
    ExpectCommandSlot(135, {42, 43, 678});
    ExpectCommandSlot(136, {90});
    ExpectCommandSlot(137, {321, 359, 662, 9291});
    ExpectCommandSlot(138, {419, 726, 836, 9417, 9442, 9524, 9525, 9526, 9527, 9528, 9529, 9534, 9538, 9539});
}

// The first value is kept in byte 1, the second in byte 0; the first may not
// be below the second.
TEST_F(HandlerSlots130Test, ValuePairs) {
    // Equal values are a legal pair, as 100,100 shows, while 181 and 000 are out of range. 9170
    // has two bytes of its own; the last show proves that storing it left the pair of 9146 in
    // place.
    RunSteps({
        {1, "*9146120030#", "9146=120,030P", {{&LooseValuePairD[1], 120}, {&LooseValuePairD[0], 30}}},
        {249, "*9146#", "9146=120,030c", {}},
        {1, "*9146100100#", "9146=100,100P", {{&LooseValuePairD[1], 100}, {&LooseValuePairD[0], 100}}},
        {1, "*9146050100#", nullptr, {}},
        {1, "*9146181001#", nullptr, {}},
        {1, "*9146100000#", nullptr, {}},
        {1, "*9170180002#", "9170=180,002P", {{&LooseValuePairE[1], 180}, {&LooseValuePairE[0], 2}}},
        {249, "*9170#", "9170=180,002c", {}},
        {249, "*9146#", "9146=100,100c", {}},
    });
}

TEST_F(HandlerSlots130Test, IndexedNumbers) {
    // Word 2 lies at byte 6 + 2 * 2 = 10. It is made nonzero in every entry so that the clear
    // through entry 00 is visible in all 64.
    FillRecords(records::DialEntryTable20, 10, 2, 0x11);  // word 2 of every entry
    // 576 is three groups of 192 bytes, and 192 is 16 slots of 12 bytes.
    uint8_t* group4 = &AreaByte(WordTable032, 576);
    // Words are stored low byte first: 998 is 0x03E6, so E6 comes before 03. In 9315, slot 13 of
    // group 4 begins at 576 + 156, and word 3 is 4 bytes further on. The slot number is used
    // without subtracting one, which is why slot 01 of group 1 starts at byte 12. For 9328, row 4
    // and column 3 give (4-1) * 3 + (3-1) = 11, and the second grid adds 12.
    RunSteps({
        // 9317: word c at byte 6 + 2c of entry bb; 0 and 2-998.
        {1, "*9317051000#", "9317=05,1-000P", {{Dial20(5, 8), 0}, {Dial20(5, 9), 0}}},
        {1, "*9317053998#", "9317=05,3-998P", {{Dial20(5, 12), 0xE6}, {Dial20(5, 13), 0x03}}},
        {249, "*9317053#", "9317=05,3-998c", {}},
        {1, "*9317051001#", nullptr, {}},
        {1, "*9317051999#", nullptr, {}},
        {1, "*9317054002#", nullptr, {}},
        {1, "*9317652002#", nullptr, {}},
        // bb 00 with 000 clears word c of every entry and nothing else.
        {1, "*9317002005#", nullptr, {}},
        {1, "*9317002000#", "9317=00,2-000P", {{Dial20(1, 10), 0, 64, 20}, {Dial20(1, 11), 0, 64, 20}}},
        {249, "*9317002#", nullptr, {}},
        // 9315: word c of slot bb of group a; group 4 starts at byte 576.
        {1, "*93154133998#", "9315=4,13,3-998P", {{group4 + 12 * 13 + 4, 0xE6}, {group4 + 12 * 13 + 5, 0x03}}},
        {1, "*93151011002#", "9315=1,01,1-002P", {{&AreaByte(WordTable032, 12), 2}, {&AreaByte(WordTable032, 13), 0}}},
        {249, "*9315413#3#", "9315=4,13,3-998c", {}},
        {1, "*93151141100#", nullptr, {}},
        {1, "*93154133999#", nullptr, {}},
        {1, "*93154133001#", nullptr, {}},
        {1, "*93155013100#", nullptr, {}},
        {1, "*93151001100#", nullptr, {}},
        // 9328: row b, column c of grid 1 (bytes 0-11) and grid 2 (bytes 12-23).
        {1, "*932843255001#", "9328=4,3-255,001P", {{&LooseByteGridF[11], 255}, {&LooseByteGridF[23], 1}}},
        {249, "*932843#", "9328=4,3-255,001c", {}},
        {1, "*932843000001#", nullptr, {}},
        {1, "*932843001256#", nullptr, {}},
        {1, "*932853001001#", nullptr, {}},
    });
}

TEST_F(HandlerSlots130Test, ValueAndDialNumber) {
    // Bytes 0-6 are the part owned by 9316: the value in byte 0 and up to twelve digits in bytes
    // 1-6. Filling them makes leftovers of an older, longer number visible.
    FillRecords(records::DialEntryTable20, 0, 7, 0x11);
    FillRecords(records::DialEntryTable20, 8, 6, 0x22);  // the words of 9317 stay
    // 0123 is packed as A1 23, because the digit 0 is stored as A, and the four unused digit bytes
    // must turn to zero. The value is one byte, so 255 is taken and 256 refused.
    RunSteps({
        {1,
         "*9316070000123#",
         "9316=07-000,0123P",
         {{Dial20(7, 0), 0}, {Dial20(7, 1), 0xA1}, {Dial20(7, 2), 0x23}, {Dial20(7, 3), 0, 4, 1}}},
        {249, "*931607#", "9316=07-000,0123c", {}},
        {1,
         "*931608255123456789012#",
         "9316=08-255,123456789012P",
         {{Dial20(8, 0), 255},
          {Dial20(8, 1), 0x12},
          {Dial20(8, 2), 0x34},
          {Dial20(8, 3), 0x56},
          {Dial20(8, 4), 0x78},
          {Dial20(8, 5), 0x9A},
          {Dial20(8, 6), 0x12}}},
        // With no digits only 000 is taken: it clears the entry.
        {1, "*931609005#", nullptr, {}},
        {1, "*931609000#", "9316=09-000,P", {{Dial20(9, 0), 0, 7, 1}}},
        {249, "*931609#", "9316=09-000,c", {}},
        {1, "*931600005#", nullptr, {}},
        {1, "*9316000001#", nullptr, {}},
        {1, "*9316650001#", nullptr, {}},
        {1, "*9316072561#", nullptr, {}},
        {249, "*931600#", nullptr, {}},
    });
    // The first run rewrote entries 7, 8 and 9 and left zeros in them. They are filled again so
    // that the clear has something to change in each entry.
    FillRecords(records::DialEntryTable20, 0, 7, 0x11);
    std::vector<Change> everyEntry;
    // One change covers one byte column: 64 entries, 20 bytes apart. Seven columns add up to 448
    // cleared bytes.
    for (size_t i = 0; i < 7; ++i) everyEntry.push_back({Dial20(1, i), 0, 64, 20});
    RunSteps({{1, "*931600000#", "9316=00-000,P", everyEntry}});
}

TEST_F(HandlerSlots130Test, CoLineNibbles) {
    // Both nibbles start as 7, so a store that spills into the other half shows at once.
    FillRecords(records::CoLineTable16, 9, 2, 0x77);
    RunSteps({
        {1, "*04205#3#", "042=05,-3P", {{Co16(5, 10), 0x73}}},
        {1, "*04205094#", "042=05,09-4P", {{Co16(5, 10), 0x74, 5, 16}}},
        {1, "*04305#8#", "043=05,-8P", {{Co16(5, 10), 0x84}}},
        {1, "*67848#0#", "678=48,-0P", {{Co16(48, 9), 0x07}}},
        {249, "*04205##", "042=05,-4c", {}},
        {249, "*04305##", "043=05,-8c", {}},
        {249, "*67848##", "678=48,-0c", {}},
        {1, "*042053#3#", nullptr, {}},  // a last line of one digit
        {1, "*04205#9#", nullptr, {}},
        {1, "*04249#3#", nullptr, {}},
        {1, "*04200#3#", nullptr, {}},
        {1, "*04209053#", nullptr, {}},
        {249, "*0420509#", nullptr, {}},  // a show of a range
    });
}

// A port is held by one CO line at most.
TEST_F(HandlerSlots130Test, CoLinePorts) {
    *Co16(7, 1) = 1;
    *Co16(9, 1) = 57;
    RunSteps({
        {1, "*09003101#", "090=03-101P", {{Co16(3, 1), 1}, {Co16(7, 1), 0}}},
        {1, "*09003201#", "090=03-201P", {{Co16(3, 1), 57}, {Co16(9, 1), 0}}},
        {249, "*09003#", "090=03-201c", {}},
        {1, "*09048248#", "090=48-248P", {{Co16(48, 1), 104}}},
        {1, "*09003000#", "090=03-000P", {{Co16(3, 1), 0}}},
        {1, "*09000101#", nullptr, {}},
        {1, "*09003157#", nullptr, {}},
        {1, "*09003301#", nullptr, {}},
        {1, "*09049101#", nullptr, {}},
        {249, "*09000#", nullptr, {}},
        {1, "*09000000#", "090=00-000P", {{Co16(48, 1), 0}}},
    });
}

TEST_F(HandlerSlots130Test, NumberedFlags) {
    // Records 9 and 21 lie just outside the range 10-20 used below, so a range that runs one too
    // far would show up there.
    for (unsigned n = 9; n <= 21; ++n) *Num12(n, 7) = 0x82;
    *Num12(5, 11) = 0xF0;
    // Three commands use one byte: 359 bit 0, 321 bit 7 and 9291 bit 1. Record 15 therefore goes
    // 82, 83, 03 and 01, and each expected value depends on the step before it. The show of record
    // 16 confirms that its bit 1 was not touched.
    RunSteps({
        // The bitMask bit only: bits 7 and 1 stay.
        {1, "*35910201#", "359=10,20-1P", {{Num12(10, 7), 0x83, 11, 12}}},
        {249, "*35920##", "359=20,-1c", {}},
        {249, "*35921##", "359=21,-0c", {}},
        {1, "*32115#0#", "321=15,-0P", {{Num12(15, 7), 0x03}}},
        {1, "*929115#0#", "9291=15,-0P", {{Num12(15, 7), 0x01}}},
        {249, "*929116##", "9291=16,-1c", {}},
        {1, "*66205#1#", "662=05,-1P", {{Num12(5, 11), 0xF1}}},
        {249, "*66205##", "662=05,-1c", {}},
        {1, "*35997#1#", nullptr, {}},
        {1, "*35920101#", nullptr, {}},
        {1, "*359201#1#", nullptr, {}},
        {1, "*35910#2#", nullptr, {}},
        {249, "*3591020#", nullptr, {}},
    });
}

TEST_F(HandlerSlots130Test, CodesAndFlagsOf3xxPositions) {
    *Opt130(152) = 0xCF;
    // Code 301 is port 129, so k is 1 and the bytes are 26 and 152; 378 is port 206, so k is 78
    // and they are 103 and 229. The preset CF becomes 10, which shows the other bits being
    // cleared. The accepted values of dd have gaps: 03, 11, 30 and 99 pass while 06, 12 and 31 do
    // not. Both ends of a range must be 3xx codes in rising order.
    RunSteps({
        // dd in byte 25 + k, e and f as bits 4 and 5 of byte 151 + k (the
        // other bits cleared), k = port - 128.
        {1, "*9524301#0310#", "9524=301,-03,1,0P", {{Opt130(26), 3}, {Opt130(152), 0x10}}},
        {1, "*9524302#3001#", "9524=302,-30,0,1P", {{Opt130(27), 30}, {Opt130(153), 0x20}}},
        {1, "*9524378#9911#", "9524=378,-99,1,1P", {{Opt130(103), 99}, {Opt130(229), 0x30}}},
        {249, "*9524301##", "9524=301,-03,1,0c", {}},
        {249, "*9524378##", "9524=378,-99,1,1c", {}},
        {1, "*95243013031100#", "9524=301,303-11,0,0P", {{Opt130(26), 11, 3, 1}, {Opt130(152), 0, 2, 1}}},
        {1, "*9524301#0600#", nullptr, {}},
        {1, "*9524301#1200#", nullptr, {}},
        {1, "*9524301#3100#", nullptr, {}},
        {1, "*9524301#0520#", nullptr, {}},
        {1, "*9524101#0500#", nullptr, {}},
        {1, "*95241013010500#", nullptr, {}},
        {1, "*9524000#0500#", nullptr, {}},
        {1, "*95243103010500#", nullptr, {}},
        {249, "*9524301310#", nullptr, {}},
        {249, "*9524101##", nullptr, {}},
    });
}

TEST_F(HandlerSlots130Test, GroupRecords) {
    FillRecords(records::GroupRecordTable16, 12, 1, 31);
    FillRecords(records::GroupRecordTable16, 13, 1, 0xA7);
    *Group16(0, 12) = 9;
    *Group16(0, 13) = 0xA1;
    // The twelve members of record 4 are all different, so member 10 starts out at position 10,
    // byte 9.
    for (unsigned i = 0; i < 12; ++i) *Group16(4, i) = static_cast<uint8_t>(i + 1);
    // Taking a pair from its holder gives that record the free pair 31,7 rather than zeros, and w
    // is written below the A that stays in the high nibble of byte 13. In 9526, moving member 10
    // to position 3 zeroes byte 9 and overwrites the 3 in byte 2. The later clear lists bytes 0-8
    // and 10-11 only, because byte 9 is already zero.
    RunSteps({
        // 9525: a pair (vv, w) is held by one record; (31, 7) is free.
        {1, "*952507052#", "9525=07-05,2P", {{Group16(7, 12), 5}, {Group16(7, 13), 0xA2}}},
        {1,
         "*952503052#",
         "9525=03-05,2P",
         {{Group16(3, 12), 5}, {Group16(3, 13), 0xA2}, {Group16(7, 12), 31}, {Group16(7, 13), 0xA7}}},
        {249, "*952503#", "9525=03-05,2c", {}},
        {249, "*952507#", "9525=07-31,7c", {}},
        // Record 0 is searched too.
        {1,
         "*952501091#",
         "9525=01-09,1P",
         {{Group16(1, 12), 9}, {Group16(1, 13), 0xA1}, {Group16(0, 12), 31}, {Group16(0, 13), 0xA7}}},
        {1, "*952516052#", nullptr, {}},
        {1, "*952500052#", nullptr, {}},
        {1, "*952503322#", nullptr, {}},
        {1, "*952503058#", nullptr, {}},
        // 9526: a nonzero member is held once in a record.
        {1, "*9526040310#", "9526=04,03-10P", {{Group16(4, 9), 0}, {Group16(4, 2), 10}}},
        {249, "*95260403#", "9526=04,03-10c", {}},
        {1, "*9526040005#", nullptr, {}},
        {1, "*9526041305#", nullptr, {}},
        {1, "*9526040149#", nullptr, {}},
        {1, "*9526160101#", nullptr, {}},
        {249, "*95260400#", nullptr, {}},
        {1, "*9526040000#", "9526=04,00-00P", {{Group16(4, 0), 0, 9, 1}, {Group16(4, 10), 0, 2, 1}}},
        // 9528: byte 14 of records NN..MM, 1-15.
        {1, "*9528030507#", "9528=03,05-07P", {{Group16(3, 14), 7, 3, 16}}},
        {1, "*952815#15#", "9528=15,-15P", {{Group16(15, 14), 15}}},
        {249, "*952804##", "9528=04,-07c", {}},
        {1, "*952803#00#", nullptr, {}},
        {1, "*952803#16#", nullptr, {}},
        {1, "*9528050307#", nullptr, {}},
        {1, "*952816#01#", nullptr, {}},
        {249, "*95280305#", nullptr, {}},
    });
}

TEST_F(HandlerSlots130Test, ListedNumbers) {
    // Twelve two-byte numbers start at byte 2, with number n at 2 + 2 * (n-1). They begin empty so
    // that no value is held before the first store.
    std::memset(Opt130(2), 0, 24);
    // 700 is 0x02BC and is stored as BC 02. Giving it to number 2 zeroes both bytes of number 1.
    // Number 12 lies at byte 24 and takes 877, or 0x036D, while 876 and 001 are refused.
    RunSteps({
        {1, "*952701700#", "9527=01-700P", {{Opt130(2), 0xBC}, {Opt130(3), 0x02}}},
        // A value is held by one number at most.
        {1, "*952702700#", "9527=02-700P", {{Opt130(2), 0}, {Opt130(3), 0}, {Opt130(4), 0xBC}, {Opt130(5), 0x02}}},
        {1, "*952712877#", "9527=12-877P", {{Opt130(24), 0x6D}, {Opt130(25), 0x03}}},
        {249, "*952702#", "9527=02-700c", {}},
        {1, "*952702000#", "9527=02-000P", {{Opt130(4), 0}, {Opt130(5), 0}}},
        {249, "*952712#", "9527=12-877c", {}},
        {1, "*952701876#", nullptr, {}},
        {1, "*952701001#", nullptr, {}},
        {1, "*952713700#", nullptr, {}},
        {249, "*952700#", nullptr, {}},
    });
}

TEST_F(HandlerSlots130Test, OptionBitsAndPortEntries) {
    *Opt130(147) = 0xF0;
    // 9538 is bit 0 and 9539 bit 1 of the preset byte, which goes F0, F1, F3, F2 with its high
    // nibble kept. The four entries of 9534 follow directly in bytes 148-151, just below byte 152,
    // where the flags of 9524 begin.
    RunSteps({
        {1, "*95381#", "9538=1P", {{Opt130(147), 0xF1}}},
        {1, "*95391#", "9539=1P", {{Opt130(147), 0xF3}}},
        {1, "*95380#", "9538=0P", {{Opt130(147), 0xF2}}},
        {249, "*9538#", "9538=0c", {}},
        {249, "*9539#", "9539=1c", {}},
        {1, "*95382#", nullptr, {}},
        // 9534: entry n at byte 147 + n, a 3xx port or none.
        {1, "*95342301#", "9534=2-301P", {{Opt130(149), 129}}},
        {1, "*95344378#", "9534=4-378P", {{Opt130(151), 206}}},
        {249, "*95342#", "9534=2-301c", {}},
        {1, "*95342000#", "9534=2-000P", {{Opt130(149), 0}}},
        {1, "*95342101#", nullptr, {}},
        {1, "*95342379#", nullptr, {}},
        {1, "*95345301#", nullptr, {}},
        {1, "*95340301#", nullptr, {}},
    });
}

TEST_F(HandlerSlots130Test, FlagsOf3xxPorts) {
    FillRecords(records::PortTable20, 13, 1, 0xF0);
    // 9529 is bit 0 and 9442 bit 2 of byte 13. Code 305 is port 133, inside the range 301,305 of
    // the first step, so its byte is already F1 when 9442 makes it F5. Port 306 still shows 0,
    // which checks the end of the range.
    RunSteps({
        {1, "*95293013051#", "9529=301,305-1P", {{Port20(129, 13), 0xF1, 5, 20}}},
        {1, "*9442305#1#", "9442=305,-1P", {{Port20(133, 13), 0xF5}}},
        {249, "*9529305##", "9529=305,-1c", {}},
        {249, "*9529306##", "9529=306,-0c", {}},
        {249, "*9442305##", "9442=305,-1c", {}},
        {249, "*9442301##", "9442=301,-0c", {}},
        {1, "*952930130#1#", nullptr, {}},  // a last code of two digits
        {1, "*9529101#1#", nullptr, {}},
        {1, "*95293011011#", nullptr, {}},
        {1, "*9529000#1#", nullptr, {}},
        {1, "*9529301#2#", nullptr, {}},
        {249, "*9529101##", nullptr, {}},
        {249, "*9529301305#", nullptr, {}},
    });
}

TEST_F(HandlerSlots130Test, FlagAndTime) {
    *Opt80(482) = 0x40;
    // The flag is bit 3, so 40 becomes 48. Bit 6 must survive, because 419 takes its level limit
    // from the same byte. The time is kept as digits, two to a byte: 2359 becomes 23 59. It is
    // still checked as a time, so 2400 and 2360 are refused.
    RunSteps({
        {1, "*941712359#", "9417=1,2359P", {{Opt80(482), 0x48}, {Opt80(486), 0x23}, {Opt80(487), 0x59}}},
        {249, "*9417#", "9417=1,2359c", {}},
        // "0" is the dial digit 10.
        {1, "*941700000#", "9417=0,0000P", {{Opt80(482), 0x40}, {Opt80(486), 0xAA}, {Opt80(487), 0xAA}}},
        {1, "*941702400#", nullptr, {}},
        {1, "*941702360#", nullptr, {}},
        {1, "*941722359#", nullptr, {}},
    });
}

// v is limited by bits 7-6 of OptionBlock080 byte 482; positions 157-160
// inside a range are passed over.
TEST_F(HandlerSlots130Test, PortLevelsAndFlags) {
    *Opt80(482) = 0x00;
    // 105-108 are the ports of positions 157-160. They are preset along with 56 and 57 so that a
    // range from 156 to 201 which failed to pass over them would be noticed.
    for (unsigned p : {1u, 56u, 57u, 105u, 106u, 107u, 108u}) *Port52(p, 47) = 0xF0;
    // The low bits hold the level less one, shifted left by one, plus the flag: 2,1 gives 2 + 1 =
    // 3 and 1,1 gives 1. With bits 7-6 at 00 the highest level is 2.
    RunSteps({
        {1, "*419101#31#", nullptr, {}},
        {1, "*419101#21#", "419=101,-2,1P", {{Port52(1, 47), 0xF3}}},
        {249, "*419101##", "419=101,-2,1c", {}},
        {1, "*41915620111#", "419=156,201-1,1P", {{Port52(56, 47), 0xF1}, {Port52(57, 47), 0xF1}}},
        {1, "*419000#11#", nullptr, {}},
        {1, "*419301#11#", nullptr, {}},
        {1, "*419157#11#", nullptr, {}},
        {1, "*419101#01#", nullptr, {}},
        {1, "*419101#12#", nullptr, {}},
        {249, "*419101201#", nullptr, {}},
        {249, "*419157##", nullptr, {}},
    });
    *Opt80(482) = 0x40;
    // Bits 7-6 are now 01, which admits level 3 but not 4. 3,0 is stored as 2 * 2 + 0 = 4 under
    // the kept F.
    RunSteps({
        {1, "*419101#30#", "419=101,-3,0P", {{Port52(1, 47), 0xF4}}},
        {1, "*419101#41#", nullptr, {}},
    });
    *Opt80(482) = 0xC0;
    // With both bits set, level 4 is taken as well, and 4,1 gives 3 * 2 + 1 = 7.
    RunSteps({
        {1, "*419101#41#", "419=101,-4,1P", {{Port52(1, 47), 0xF7}}},
        {249, "*419101##", "419=101,-4,1c", {}},
    });
}

TEST_F(HandlerSlots130Test, PortDialDigits) {
    // Ports 110 and 207 have no position: "000" leaves them alone.
    for (unsigned p : {1u, 105u, 110u, 206u, 207u}) std::memset(Port22(p, 0), 0x12, 8);
    // Port 129 gets a different filler because the number stored below starts with 12; with 0x12
    // here, its first byte would not change.
    std::memset(Port22(129, 0), 0x11, 8);
    // A single "0" clears all eight bytes, whereas "00" is a number made of two zero digits and is
    // stored as AA. The closing "000" with "0" reaches every port that has a position. Port 1
    // lists one byte there, since the earlier clear had left only the AA in it.
    RunSteps({
        {1, "*7261010#", "726=101-0P", {{Port22(1, 0), 0, 8, 1}}},
        {1, "*72610100#", "726=101-00P", {{Port22(1, 0), 0xAA}}},
        {249, "*726101#", "726=101-00c", {}},
        {1,
         "*7263011234567890123456#",
         "726=301-1234567890123456P",
         {{Port22(129, 0), 0x12},
          {Port22(129, 1), 0x34},
          {Port22(129, 2), 0x56},
          {Port22(129, 3), 0x78},
          {Port22(129, 4), 0x9A},
          {Port22(129, 5), 0x12},
          {Port22(129, 6), 0x34},
          {Port22(129, 7), 0x56}}},
        {249, "*726301#", "726=301-1234567890123456c", {}},
        {1, "*72600000#", nullptr, {}},
        {1, "*7260005#", nullptr, {}},
        {1, "*7263791#", nullptr, {}},
        {249, "*726000#", nullptr, {}},
        {1,
         "*7260000#",
         "726=000-0P",
         {{Port22(1, 0), 0}, {Port22(105, 0), 0, 8, 1}, {Port22(129, 0), 0, 8, 1}, {Port22(206, 0), 0, 8, 1}}},
    });
}

TEST_F(HandlerSlots130Test, PortIdentifiers) {
    const uint8_t id[] = {0x01, 0x23, 0xAB, 0xCD, 0xEF};
    // An identifier is five bytes, printed in hex as three, a comma and two.
    std::memcpy(Port8(3, 0), id, sizeof id);
    // Zeros still count as an identifier: the show of 000 reports two ports, this one and port 3.
    // An empty one is five bytes of FF, which is what a clear writes.
    std::memset(Port8(60, 0), 0, 5);
    // The first port with an identifier is reported by its code, so port 3 appears as 103. It is
    // cleared on its own first, which leaves port 60 as the only change when 000 clears the rest.
    // With none left, both the count and the code are 000.
    RunSteps({
        {249, "*836103#", "836=103-0123AB,CDEFc", {}},
        {249, "*836101#", "836=101-,c", {}},
        // The count of ports with an identifier and the first of them.
        {249, "*836000#", "836=000-002,103c", {}},
        {1, "*8361031#", nullptr, {}},
        {1, "*8363010#", nullptr, {}},
        {1, "*8361030#", "836=103-0P", {{Port8(3, 0), 0xFF, 5, 1}}},
        {1, "*8360000#", "836=000-0P", {{Port8(60, 0), 0xFF, 5, 1}}},
        {249, "*836000#", "836=000-000,000c", {}},
    });
}

}  // namespace
