/*
 * Covers dial records, numbered fields, hex entries, item bits, network addresses, port numbers
 * and status records, again by typing commands and comparing replies and changed bytes. The
 * address tests carry the most rules: a command must have the right form, and its address must not
 * clash with certain other settings, which differ from command to command. Some state cannot be
 * reached by these commands, such as hex entries, port addresses and status records, so the tests
 * write it straight into the image first. Expected changes may be computed from the image, which
 * makes the moment of that computation matter.
 */
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/bit_fields.h"
#include "engine/executor.h"
#include "engine/system_image.h"
#include "tests/support/command_steps.h"
#include "tests/support/image_fixture.h"

namespace {

// The bytes from p that the values change, each with its new value.
std::vector<Change> Becomes(uint8_t* p, std::initializer_list<uint8_t> values) {
    // Bytes that already hold the wanted value are left out. The comparison is made when the list
    // is built, not when the command runs, so a change that depends on an earlier step must be
    // built after that step has run.
    std::vector<Change> changes;
    size_t i = 0;
    for (uint8_t v : values) {
        if (p[i] != v) changes.push_back({p + i, v});
        ++i;
    }
    return changes;
}

using HandlerSlots190Test = ImageTest;

// Slots group commands by how they behave, not by number: slot 196 takes six port number settings
// whose commands lie between those of slot 195.
TEST_F(HandlerSlots190Test, EveryCommandHasItsSlot) {
    ExpectCommandSlot(190, {165, 166});
    ExpectCommandSlot(191, {619});
    ExpectCommandSlot(192, {681, 682, 693});
    ExpectCommandSlot(193, {29});
    ExpectCommandSlot(194, {26});
    ExpectCommandSlot(195, {9400, 9401, 9405, 9406, 9412, 9414, 9419, 9420});
    ExpectCommandSlot(196, {9402, 9404, 9409, 9413, 9415, 9421});
    ExpectCommandSlot(197, {860});
    ExpectCommandSlot(198, {9428, 9430, 9433, 9435, 9437});
    ExpectCommandSlot(199, {9431, 9432});
}

// Bits 2-0 of byte 0 hold the value, 1 to 4, and bytes 1-3 hold up to six packed digits. A shorter
// text overwrites the rest with 0: after 123456, storing 123 leaves 12 30 00.
TEST_F(HandlerSlots190Test, ShortDialRecords) {
    uint8_t* a1 = DialEntryTable4A;
    uint8_t* b16 = records::DialEntryTable4B[15];
    // The five upper bits must survive stores and the clear alike, so the byte goes from 0xF9 to
    // 0xFB, 0xFA and at last 0xF8.
    a1[0] = 0xF9;  // bits 7-3 are not the value's
    RunSteps({
        {249, "*16501#", "165=01-1,0036c", {}},
        {1, "*165013123456#", "165=01-3,123456P", {{a1, 0xFB}, {a1 + 1, 0x12}, {a1 + 2, 0x34}, {a1 + 3, 0x56}}},
        {249, "*16501#", "165=01-3,123456c", {}},
        {1, "*165012123#", "165=01-2,123P", {{a1, 0xFA}, {a1 + 2, 0x30}, {a1 + 3, 0x00}}},
        {1, "*1650112#", nullptr, {}},  // fewer than three digits
        {1, "*1650100#", nullptr, {}},
        {1, "*165015123#", nullptr, {}},
        {1, "*165171123#", nullptr, {}},
        // The single digit 0 clears the record, whatever value is typed.
        {1, "*165014#0#", "165=01-4,0P", {{a1, 0xF8}, {a1 + 1, 0}, {a1 + 2, 0}}},
        {249, "*16501#", "165=01-0,c", {}},
        {1, "*166164999999#", "166=16-4,999999P", {{b16, 0x04}, {b16 + 1, 0x99}, {b16 + 2, 0x99}, {b16 + 3, 0x99}}},
        {249, "*16616#", "166=16-4,999999c", {}},
    });
    // The web editor's rewriting turns a value of 0 into the clear form.
    char text[] = "*1650205#";
    // The executor refuses a typed value of 0, so the rewriting has to come first. It changes
    // value 0 with digit 5 into value 1 with digit 0, in place and without changing the length,
    // and the rewritten text is what runs below.
    PrepareCommandText(text);
    EXPECT_STREQ(text, "*1650210#");
    uint8_t* a2 = records::DialEntryTable4A[1];
    RunSteps({{1, text, "165=02-1,0P", {{a2, 0}, {a2 + 1, 0}, {a2 + 2, 0}}}});
}

// Entries start at byte 2 of the record and take 12 bytes: six for the first half and six for the
// second, twelve digits each. C names the half, 1 or 2. The digit 0 is stored as 0xA, so 789012
// becomes 78 9A 12.
TEST_F(HandlerSlots190Test, LongDialEntries) {
    uint8_t* e3 = records::DialRecordTable180[1] + 2 + 24;  // entry 3 of record 1
    uint8_t* r15 = records::DialRecordTable180[15];
    e3[11] = 0x77;  // a first-half store empties the second half
    RunSteps({
        {1, "*6190103112345#", "619=01,03,1-12345P", {{e3, 0x12}, {e3 + 1, 0x34}, {e3 + 2, 0x50}, {e3 + 11, 0}}},
        {249, "*61901031#", "619=01,03,1-12345c", {}},
        // A second half continues only a first half of twelve digits.
        {1, "*619010325#", nullptr, {}},
        {1,
         "*61901031123456789012#",
         "619=01,03,1-123456789012P",
         {{e3 + 2, 0x56}, {e3 + 3, 0x78}, {e3 + 4, 0x9A}, {e3 + 5, 0x12}}},
        {1, "*6190103234#", "619=01,03,2-34P", {{e3 + 6, 0x34}}},
        {249, "*61901032#", "619=01,03,2-34c", {}},
        {249, "*61901030#", nullptr, {}},
        {249, "*61901001#", nullptr, {}},
        // The data 0 clears one entry with C = 1, the whole record with BB = 00 and C = 0.
        {1,
         "*619010310#",
         "619=01,03,1-0P",
         {{e3, 0}, {e3 + 1, 0}, {e3 + 2, 0}, {e3 + 3, 0}, {e3 + 4, 0}, {e3 + 5, 0}, {e3 + 6, 0}}},
        {1, "*619010300#", nullptr, {}},
        {1, "*619010010#", nullptr, {}},
        {1, "*6190100012#", nullptr, {}},
        {1, "*6190003112#", nullptr, {}},
        {1, "*6191603112#", nullptr, {}},
        {1, "*6190115112#", nullptr, {}},
        {1, "*6190103312#", nullptr, {}},
    });
    // The 14 entries cover bytes 2-169. Filling the first and the last of these bytes shows that
    // the clear reaches both ends.
    r15[2] = r15[2 + 13 * 12 + 11] = 0x55;  // entries 1 and 14
    RunSteps({{1, "*619150000#", "619=15,00,0-0P", {{r15 + 2, 0}, {r15 + 2 + 13 * 12 + 11, 0}}}});
}

// As in the long dial records, the number is the index itself. 681 uses the high nibble of byte 2,
// 682 the low three bits of byte 3 and 693 bit 3 of byte 0, which is why 0xF7 becomes 0xFF.
// Records are 4 bytes long, so record 13 lies 8 bytes before record 15.
TEST_F(HandlerSlots190Test, NumberedFields) {
    uint8_t* r1 = records::NumberedTable4[1];
    uint8_t* r15 = records::NumberedTable4[15];
    r1[0] = 0xF7;
    RunSteps({
        {1, "*68101#5#", "681=01,-5P", {ChangeBits(r1 + 2, 0xF0, 0x50)}},
        {249, "*68101##", "681=01,-5c", {}},
        {1, "*68101#0#", nullptr, {}},
        {1, "*68101#7#", nullptr, {}},
        {1, "*6810125#", nullptr, {}},  // a second field of one digit
        {1, "*681030214#", nullptr, {}},
        {1,
         "*68113156#",
         "681=13,15-6P",
         {ChangeBits(r15 - 8 + 2, 0xF0, 0x60), ChangeBits(r15 - 4 + 2, 0xF0, 0x60), ChangeBits(r15 + 2, 0xF0, 0x60)}},
        {1, "*68116#1#", nullptr, {}},
        {249, "*6810103#", nullptr, {}},
        {1, "*69301#1#", "693=01,-1P", {{r1, 0xFF}}},
        {249, "*69301##", "693=01,-1c", {}},
        {1, "*69301#0#", "693=01,-0P", {{r1, 0xF7}}},
        {1, "*69301#2#", nullptr, {}},
        {1, "*68201026#", "682=01,02-6P", {ChangeBits(r1 + 3, 0x07, 6), ChangeBits(r1 + 4 + 3, 0x07, 6)}},
        {249, "*68202##", "682=02,-6c", {}},
        {1, "*68201#7#", nullptr, {}},
    });
}

// A record has 50 entries of 5 bytes, and an unused entry is filled with 0xFF, not 0. These
// commands can show one entry or clear a record, but take no new entry.
TEST_F(HandlerSlots190Test, HexEntriesAreOnlyCleared) {
    uint8_t* r2 = records::HexEntryTable254[1];
    uint8_t* r48 = records::HexEntryTable254[47];
    const uint8_t entry[] = {0x12, 0x34, 0x56, 0x7A, 0xBC};
    // Entry 2 starts at 1 * 5 = 5. Its first three bytes show as 123456 and the last two as 7ABC.
    std::memcpy(r2 + 5, entry, sizeof entry);  // entry 2
    r2[250] = 5;
    r2[251] = 7;   // bytes 251-253 are not the record's entries
    r48[245] = 0;  // entry 50
    // Entry 50 starts at 49 * 5 = 245. One byte there that is not 0xFF is enough to show that
    // record 00 clears through to the last entry of the last record.
    r48[250] = 9;
    // Clearing sets byte 250 to 0 along with the entries, while byte 251 keeps its 7 and so is not
    // in the list.
    std::vector<Change> record2{{r2 + 250, 0}};
    for (size_t i = 0; i < sizeof entry; ++i) record2.push_back({r2 + 5 + i, 0xFF});
    RunSteps({
        {249, "*0290202#", "029=02,02-123456,7ABCc", {}},
        {249, "*0290201#", "029=02,01-c", {}},
        {249, "*0290002#", nullptr, {}},
        {249, "*0290251#", nullptr, {}},
        {1, "*02902010#", nullptr, {}},
        {1, "*02902001#", nullptr, {}},
        {1, "*02949000#", nullptr, {}},
        {1, "*02902000#", "029=02,00-0P", record2},
        {249, "*0290202#", "029=02,02-c", {}},
        {1, "*02900000#", "029=00,00-0P", {{r48 + 245, 0xFF}, {r48 + 250, 0}}},
    });
}

// Item n is bit (n - 1) % 8 of byte (n - 1) / 8, so item 48 is bit 7 of byte 5. Items 9-16 fill
// byte 1, and clearing 10-12 takes out its bits 1-3, leaving 0xF1.
TEST_F(HandlerSlots190Test, ItemBits) {
    RunSteps({
        {249, "*02601##", "026=01,-0c", {}},
        {1, "*02601#1#", "026=01,-1P", {{ItemBitmap48, 0x01}}},
        {249, "*02601##", "026=01,-1c", {}},
        {1, "*02609161#", "026=09,16-1P", {{ItemBitmap48 + 1, 0xFF}}},
        {1, "*02648481#", "026=48,48-1P", {{ItemBitmap48 + 5, 0x80}}},
        {1, "*02610091#", nullptr, {}},
        {1, "*02649#1#", nullptr, {}},
        {1, "*02601#2#", nullptr, {}},
        {1, "*0260151#", nullptr, {}},  // a second field of one digit
        {1, "*02610120#", "026=10,12-0P", {{ItemBitmap48 + 1, 0xF1}}},
        {249, "*0261012#", nullptr, {}},
    });
}

// Addresses are typed as twelve digits; 9400 entry 0 holds 192.168.1.100,
// entry 2 192.168.1.2, 9428 entry 0 192.168.1.4, 9430 192.168.1.3, and the
// table of 27 holds 192.168.1.111 in its first entry.
TEST_F(HandlerSlots190Test, AddressForms) {
    uint8_t* a = AddressSettingsA;
    RunSteps({
        {249, "*94000#", "9400=0-192168001100c", {}},
        {249, "*94001#", "9400=1-255255255000c", {}},
        {249, "*94003#", "9400=3-c", {}},
        {249, "*94005#", nullptr, {}},
        {1, "*94000192168001101#", "9400=0-192168001101P", {{a + 15, 101}}},
        {1, "*94000192168001000#", nullptr, {}},
        {1, "*94000192168001255#", nullptr, {}},
        {1, "*94000224168001101#", nullptr, {}},
        {1, "*94000192256001101#", nullptr, {}},
        {1, "*9400019216800110#", nullptr, {}},  // eleven digits
        {1, "*940000#", nullptr, {}},
        {1, "*94001255255254000#", "9400=1-255255254000P", {{a + 18, 254}}},
        {1, "*94001127255255000#", nullptr, {}},
        {1, "*94001255255255255#", nullptr, {}},
        {1, "*940010#", nullptr, {}},
        {1, "*94003010000000001#", "9400=3-010000000001P", {{a + 24, 10}, {a + 27, 1}}},
        {249, "*94003#", "9400=3-010000000001c", {}},
        {1, "*940030#", "9400=3-0P", {{a + 24, 0}, {a + 27, 0}}},
        {249, "*94003#", "9400=3-c", {}},
        // 9412 and 9413 take pair 1 only.
        {1, "*94121010000000002#", "9412=1-010000000002P", {{AddressSettingsD, 10}, {AddressSettingsD + 3, 2}}},
        {1, "*94122010000000002#", nullptr, {}},
        {249, "*94122#", nullptr, {}},
        {249, "*94121#", "9412=1-010000000002c", {}},
        // 9420: items 11-17 and 21-26 of the table of 27.
        {1, "*942021010000000003#", "9420=21-010000000003P", Becomes(AddressSettingsD + 48 + 28, {10, 0, 0, 3})},
        {249, "*942021#", "9420=21-010000000003c", {}},
        {1, "*942018010000000004#", nullptr, {}},
        {1, "*942020010000000004#", nullptr, {}},
        {1, "*942010010000000004#", nullptr, {}},
        {1, "*942027010000000004#", nullptr, {}},
        {249, "*942019#", nullptr, {}},
        // 9435 takes a last octet 255, 9433 a last octet 0 and a number up to 253.
        {1, "*943520010000000255#", "9435=20-010000000255P", Becomes(AddressSettingsB + 30 + 76, {10, 0, 0, 255})},
        {1, "*943521010000000255#", nullptr, {}},
        {1, "*9433010000000000253#", "9433=010000000000,253P", Becomes(AddressSettingsB + 24, {10, 0, 0, 0, 253})},
        {249, "*9433#", "9433=010000000000,253c", {}},
        {1, "*9433010000000000254#", nullptr, {}},
        {1, "*9405010000000005#", "9405=010000000005P", Becomes(a + 1524, {10, 0, 0, 5})},
        {1, "*9414010000000006#", "9414=010000000006P", Becomes(AddressSettingsC, {10, 0, 0, 6})},
    });
    // These steps need a list of their own. Becomes reads the image when the list is built, and
    // inside the list above the bytes of 9414 would not yet have held 10.0.0.6.
    RunSteps({
        {1, "*94140#", "9414=0P", Becomes(AddressSettingsC, {0, 0, 0, 0})},
        {249, "*9414#", "9414=c", {}},
    });
}

// Each address setting refuses an address that another one holds, as its
// own list of checks says.
TEST_F(HandlerSlots190Test, AddressConflicts) {
    // The double word is stored low byte first, so 0x0500000A gives the bytes 10, 0, 0, 5.
    StoreDword(0x0500000A, records::PortAddressTable[4]);  // port 5: 10.0.0.5
    // A refused command leaves the image as it was, so these texts do not depend on their order.
    // An address counts as taken when another setting that the command checks holds it, be it a
    // 9400 entry, the table of 27 or a port's address.
    for (const char* text : {
             "*94000192168001002#",  "*94000192168001004#",  "*94000192168001003#",  "*94000192168001111#",
             "*94000010000000005#",  "*94002192168001100#",  "*94002192168001004#",  "*94004192168001003#",
             "*9406192168001004#",   "*9406192168001111#",   "*9406192168001002#",   "*9406010000000005#",
             "*942011192168001112#", "*942011192168001100#", "*942011010000000005#", "*94280192168001100#",
             "*94280192168001002#",  "*94280010000000005#",  "*94282192168001004#",  "*94282192168001100#",
             "*9430192168001004#",   "*9430192168001121#",   "*9430010000000005#",
         })
        RunSteps({{1, text, nullptr, {}}});
    RunSteps({
        // Checks that these settings do not make.
        {1, "*942011192168001111#", "9420=11-192168001111P", {}},  // its own entry
        {1, "*94282192168001002#", "9428=2-192168001002P", {}},
        {1, "*9405192168001100#", "9405=192168001100P", Becomes(AddressSettingsA + 1524, {192, 168, 1, 100})},
        {1, "*94003192168001002#", "9400=3-192168001002P", Becomes(AddressSettingsA + 24, {192, 168, 1, 2})},
    });
    // 9406 takes the address of 9428 entry 3 no longer.
    RunSteps({
        {1, "*94283010000000009#", "9428=3-010000000009P", Becomes(AddressSettingsA + 45, {10, 0, 0, 9})},
        {1, "*9406010000000009#", nullptr, {}},
    });
}

// The empty address matches 9400 entries 0 and 2 when they are empty too;
// every other check passes it.
TEST_F(HandlerSlots190Test, EmptyAddressAgainstEmptySettings) {
    // While 9400 entries 0 and 2 hold addresses, the empty one can be stored in several places at
    // once: it does not count as a duplicate among the other settings.
    RunSteps({
        {1, "*94060#", "9406=0P", {}},
        {1, "*9420110#", "9420=11-0P", Becomes(AddressSettingsD + 48, {0, 0, 0, 0})},
        {1, "*94300#", "9430=0P", Becomes(AddressSettingsB, {0, 0, 0, 0})},
    });
    // Entry 2 is emptied directly in the image. From here on, commands that check entry 2 find the
    // empty address taken, while 9428 entry 2 and 9400 entry 4 do not check it and still accept 0.
    StoreDword(0, AddressSettingsA + 20);  // 9400 entry 2
    for (const char* text : {"*94060#", "*9420120#", "*94300#", "*942800#"}) RunSteps({{1, text, nullptr, {}}});
    RunSteps({
        {1, "*942820#", "9428=2-0P", Becomes(AddressSettingsA + 41, {0, 0, 0, 0})},
        {1, "*940040#", "9400=4-0P", {}},
    });
    StoreDword(0x0200A8C0, AddressSettingsA + 20);
    StoreDword(0, AddressSettingsA + 12);  // 9400 entry 0
    for (const char* text : {"*940030#", "*942830#", "*94060#"}) RunSteps({{1, text, nullptr, {}}});
    // An empty entry 0 still shows as twelve zeros, whereas an empty entry 3 shows nothing after
    // the dash.
    RunSteps({{249, "*94000#", "9400=0-000000000000c", {}}});
}

TEST_F(HandlerSlots190Test, PortAddressIsOnlyCleared) {
    uint8_t* port5 = records::PortAddressTable[4];
    StoreDword(0x0500000A, port5);
    RunSteps({
        {249, "*9401105#", "9401=105-010000000005c", {}},
        {1, "*94011051#", nullptr, {}},
        {1, "*94011570#", nullptr, {}},
        {1, "*94010000#", nullptr, {}},
        {249, "*9401157#", nullptr, {}},
        {1, "*94011050#", "9401=105-0P", {{port5, 0}, {port5 + 3, 0}}},
        {249, "*9401105#", "9401=105-c", {}},
        {1, "*94013780#", "9401=378-0P", {}},
    });
}

// A number takes five digits and is stored low byte first: 2000 is 0x07D0 and becomes D0 07. The
// lowest number accepted is 1024. 00000 empties 9402 and 9404, but 9409 refuses it. 9402 also
// refuses 9000 and 8080.
TEST_F(HandlerSlots190Test, NumberSettings) {
    uint8_t* d = AddressSettingsD;
    RunSteps({
        {249, "*9402#", "9402=50000c", {}},
        {1, "*940209000#", nullptr, {}},
        {1, "*940208080#", nullptr, {}},  // the reserved number
        {1, "*940201023#", nullptr, {}},
        {1, "*940200100#", nullptr, {}},
        {1, "*940265536#", nullptr, {}},
        {1, "*940265535#", "9402=65535P", {{d + 168, 0xFF}, {d + 169, 0xFF}}},
        {1, "*940201024#", "9402=01024P", {{d + 168, 0x00}, {d + 169, 0x04}}},
        {1, "*940200000#", "9402=00000P", {{d + 169, 0x00}}},
        {1, "*940900000#", nullptr, {}},
        {1, "*940901024#", "9409=01024P", {{AddressSettingsA + 1536, 0x00}, {AddressSettingsA + 1537, 0x04}}},
        {1, "*940402000#", "9404=02000P", {{AddressSettingsA + 1528, 0xD0}, {AddressSettingsA + 1529, 0x07}}},
        {1, "*940400000#", "9404=00000P", {{AddressSettingsA + 1528, 0}, {AddressSettingsA + 1529, 0}}},
        {1, "*941565535#", "9415=65535P", {{AddressSettingsC + 4, 0xFF}, {AddressSettingsC + 5, 0xFF}}},
        {249, "*9415#", "9415=65535c", {}},
        {1, "*9413201024#", nullptr, {}},
        {1, "*9413101024#", "9413=1-01024P", Becomes(d + 4, {0x00, 0x04})},
        {249, "*94131#", "9413=1-01024c", {}},
    });
}

// A number may appear once in its list, but 00000 means none and may repeat, as ports 101 and 102
// show. An entry may be given the number it already holds. Once entry 1 of 9431 is emptied, entry
// 2 can take 5060, stored as C4 13.
TEST_F(HandlerSlots190Test, NumbersUniqueInTheirList) {
    uint8_t* port1 = records::PortAddressTable[0];
    uint8_t* list2 = AddressSettingsB + 4;
    RunSteps({
        // Every port of 101-248 holds 50000 + its position.
        {249, "*9421201#", "9421=201-50201c", {}},
        {1, "*942110150102#", nullptr, {}},
        {1, "*942110150101#", "9421=101-50101P", {}},
        {1, "*942100001024#", nullptr, {}},
        {1, "*942115701024#", nullptr, {}},
        {1, "*942130101024#", nullptr, {}},
        {1, "*942110100000#", "9421=101-00000P", {{port1 + 6, 0}, {port1 + 7, 0}}},
        {1, "*942110200000#", "9421=102-00000P", Becomes(port1 + 8 + 6, {0, 0})},
        {249, "*9421000#", nullptr, {}},
        // 9431: entry 1 holds 5060, entry 2 65500.
        {1, "*9431205060#", nullptr, {}},
        {1, "*9431165500#", nullptr, {}},
        {1, "*9431301024#", nullptr, {}},
        {1, "*9431101023#", nullptr, {}},
        {1, "*9431100000#", "9431=1-00000P", {{list2, 0}, {list2 + 1, 0}}},
        {1, "*9431200000#", "9431=2-00000P", {{list2 + 2, 0}, {list2 + 3, 0}}},
        {1, "*9431205060#", "9431=2-05060P", {{list2 + 2, 0xC4}, {list2 + 3, 0x13}}},
        {249, "*94312#", "9431=2-05060c", {}},
        {1, "*9432855010#", nullptr, {}},
        {1, "*9432155010#", "9432=1-55010P", {}},
        {1, "*9432901024#", nullptr, {}},
        {249, "*94328#", "9432=8-55080c", {}},
    });
}

// A port's setting is bit 0 of its byte, and the other bits stay: 0xFC becomes 0xFD. A store also
// sets bit 0 of byte 248, which lies behind the ports.
TEST_F(HandlerSlots190Test, PortBitsOfOnePositionOrARange) {
    uint8_t* flags = PortTable1;
    flags[0] = 0xFC;
    RunSteps({
        {1, "*9419101#1#", "9419=101,-1P", {{flags, 0xFD}, ChangeBits(flags + 248, 0x01, 0x01)}},
        {249, "*9419101##", "9419=101,-1c", {}},
    });
    // Byte 248 goes back to 0 so that the range store can be seen to set it too.
    flags[248] = 0;
    RunSteps({
        // 157-160 inside a range are written as well (ports 105-108).
        {1,
         "*94191562011#",
         "9419=156,201-1P",
         {{flags + 55, 1}, {flags + 104, 1, 4, 1}, {flags + 56, 1}, {flags + 248, 1}}},
        {1, "*94192011561#", nullptr, {}},
        {1, "*9419000#1#", nullptr, {}},
        {1, "*9419157#1#", nullptr, {}},
        {1, "*9419301#1#", nullptr, {}},
        {1, "*9419102#2#", nullptr, {}},
        {249, "*9419000##", nullptr, {}},
        {249, "*9419157##", nullptr, {}},
        {249, "*9419201##", "9419=201,-1c", {}},
    });
}

// Records are 3 bytes long. In the first byte, bits 5-4 choose the position's class, bit 3 is the
// second field shown and bits 2-0 the last one. 0x3F therefore shows 301, 1 and 7, and 0x10 shows
// 101, 0 and 0. In 0x28 the class is 2, which shows as 000.
TEST_F(HandlerSlots190Test, StatusRecordsAreOnlyShown) {
    uint8_t* rec = StatusTable3;
    rec[3] = 0x3F, rec[5] = 129;  // record 2
    rec[6] = 0x10, rec[8] = 1;    // record 3: code 1 shows as 00, like code 0
    rec[9] = 0x28;                // record 4
    RunSteps({
        {249, "*8601#", "860=1-000,0,00,0c", {}},
        {249, "*8602#", "860=2-301,1,89,7c", {}},
        {249, "*8603#", "860=3-101,0,00,0c", {}},
        {249, "*8604#", "860=4-000,1,46,0c", {}},
        {249, "*8605#", nullptr, {}},
        {249, "*8600#", nullptr, {}},
        {1, "*86011011461#", nullptr, {}},
    });
}

}  // namespace
