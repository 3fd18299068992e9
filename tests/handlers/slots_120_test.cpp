/*
 * Checks the commands of slots 120, 121, 123, 124 and 129 by running set and show steps against
 * the image. They cover a pair of levels written over a range of records, small fields and whole
 * bytes with their own limits, and ports assigned to numbered entries. Later steps in a list rely
 * on earlier ones, most clearly where a port moves from one entry to another.
 */
#include <vector>

#include "engine/system_image.h"
#include "tests/support/command_steps.h"
#include "tests/support/image_fixture.h"

namespace {

using HandlerSlots120Test = ImageTest;

TEST_F(HandlerSlots120Test, CommandsSelectTheirSlots) {
    ExpectCommandSlot(120, {301});
    ExpectCommandSlot(121, {88, 374, 9219});
    ExpectCommandSlot(123, {302, 624, 835, 9161, 9434});
    ExpectCommandSlot(124, {87});
    ExpectCommandSlot(129, {370, 378, 379});
}

TEST_F(HandlerSlots120Test, LevelPairOverARange) {
    auto rec = [](unsigned n) { return records::NumberedTable12[n - 1]; };
    // Every record from 1 to 96 takes 5 in both fields.
    std::vector<Change> all;
    // Level 5 sits in bits 6-4, hence 0x50 under the mask 0x70. Two changes for each of 96 records
    // make 192 expected bytes for the first step.
    for (unsigned n = 1; n <= 96; ++n) {
        all.push_back(ChangeBits(rec(n) + 4, 0x70, 0x50));
        all.push_back(ChangeBits(rec(n) + 5, 0x70, 0x50));
    }
    // A # in place of the last number means a single record. When the second level is left out it
    // follows the first, so "5" alone writes both fields. *30107#05# changes byte 4 only, because
    // byte 5 already holds the 5 from the range.
    RunSteps({
        {1, "*30101965#", "301=01,96-5,P", all},
        {249, "*30196##", "301=96,-5,5c", {}},
        {1, "*30107#05#", "301=07,-0,5P", {ChangeBits(rec(7) + 4, 0x70, 0x00)}},
        {249, "*30107##", "301=07,-0,5c", {}},
        {1, "*30105#3#", nullptr, {}},  // only 0 and 5 are levels
        {1, "*30105#51#", nullptr, {}},
        {1, "*301070355#", nullptr, {}},  // a range that runs backwards
        {1, "*301056#5#", nullptr, {}},   // a one-digit last number
        {1, "*30197#5#", nullptr, {}},
        {249, "*3010507#", nullptr, {}},  // a show takes one number only
    });
}

TEST_F(HandlerSlots120Test, SmallAndByteOptions) {
    // Zero is a value for 302 but is refused by 624, 9434 and 087. Whole bytes hold the plain
    // number, so 72 is stored as decimal 72.
    RunSteps({
        {1, "*37410#", "374=10P", {ChangeBits(OptionBlock055 + 3, 0x0F, 0x0A)}},
        {1, "*37411#", nullptr, {}},
        {249, "*374#", "374=10c", {}},
        {1, "*08807#", "088=07P", {ChangeBits(OptionBlock080 + 13, 0x0F, 0x07)}},
        {1, "*92193#", "9219=3P", {ChangeBits(LooseOptionBytesA + 3, 0x70, 0x30)}},
        {1, "*92196#", nullptr, {}},
        {249, "*9219#", "9219=3c", {}},
        // Whole bytes: each command its own range.
        {1, "*30200#", "302=00P", {{OptionBlock055 + 10, 0}}},
        {1, "*30231#", nullptr, {}},
        {1, "*62400#", nullptr, {}},
        {1, "*62430#", "624=30P", {{OptionBlock080 + 10, 30}}},
        {1, "*943400#", nullptr, {}},
        {1, "*943473#", nullptr, {}},
        {1, "*943472#", "9434=72P", {{AddressSettingsB + 29, 72}}},
        {1, "*83515#", "835=15P", {{OptionArea835, 15}}},
        {1, "*83516#", nullptr, {}},
        {1, "*916130#", "9161=30P", {{OptionBlock080 + 488, 30}}},
        {249, "*9434#", "9434=72c", {}},
        {1, "*08719#", nullptr, {}},
        {1, "*08700#", nullptr, {}},
        {1, "*08718#", "087=18P", {{OptionBlock058 + 3, 18}}},
        {249, "*087#", "087=18c", {}},
    });
}

TEST_F(HandlerSlots120Test, AssignedPorts) {
    // Entry n of 370 is byte n-1. Port 201 is stored as 57, so moving it from entry 4 to entry 9
    // zeroes byte 3 and writes 57 to byte 8. Code 000 skips that search: other entries that hold 0
    // stay as they are, and entry 9 still shows 201.
    RunSteps({
        {1, "*37848157#", "378=48-157P", {{records::CoLineTable20[47] + 3, 105}}},
        {249, "*37848#", "378=48-157c", {}},
        {1, "*37849101#", nullptr, {}},
        {1, "*37801301#", nullptr, {}},  // a 3xx position
        {1, "*37901161#", nullptr, {}},
        {1, "*37996248#", "379=96-248P", {{records::NumberedTable12[95] + 10, 104}}},
        {1, "*37901301#", nullptr, {}},
        // 370 keeps a port in one entry: setting it into entry 9 empties entry 4.
        {1, "*37004201#", "370=04-201P", {{PortListTable15 + 3, 57}}},
        {1, "*37009201#", "370=09-201P", {{PortListTable15 + 3, 0}, {PortListTable15 + 8, 57}}},
        {1, "*37002202#", "370=02-202P", {{PortListTable15 + 1, 58}}},
        {1, "*37002000#", "370=02-000P", {{PortListTable15 + 1, 0}}},  // clears entry 2 only
        {249, "*37009#", "370=09-201c", {}},
        {249, "*37002#", "370=02-000c", {}},
        {1, "*37016101#", nullptr, {}},
    });
}

}  // namespace
