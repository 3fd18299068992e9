/*
 * Checks the commands of slots 110, 114, 116, 117 and 119, from their slot numbers down to single
 * bits of the image. The tests first write known bytes straight into the areas, then run steps
 * that store, show or refuse, and list the bytes each store should leave behind. Several commands
 * share a byte, so an expected value often contains what an earlier step of the same list put
 * there.
 */
#include <cstddef>
#include <cstring>

#include "engine/system_image.h"
#include "tests/support/command_steps.h"
#include "tests/support/image_fixture.h"

namespace {

// The offset counts from 0 and is not checked against the size of the area, so the caller must
// keep it inside.
uint8_t* Byte(uint8_t* area, size_t offset) { return area + offset; }

using HandlerSlots110Test = ImageTest;

TEST_F(HandlerSlots110Test, EveryCommandHasItsSlot) {
    ExpectCommandSlot(110, {122, 314, 615, 683, 684,  685,  690,  691,  692,  694,
                            695, 820, 821, 853, 9227, 9229, 9272, 9307, 9356, 9441});
    ExpectCommandSlot(114, {50, 51, 52, 9212, 9213});
    ExpectCommandSlot(116, {9202});
    ExpectCommandSlot(117, {9204, 9208, 9209});
    ExpectCommandSlot(119, {144, 9262});
}

// The bit fields of the records keep their other bits: the bytes are filled
// first so that a store that touches too much shows.
TEST_F(HandlerSlots110Test, TwoParamFields) {
    // Commands count records from 1 and the table from 0. The three preset bytes make neighbouring
    // bits visible: 691 puts 6 in bits 6-4 of byte 1 and turns FF into EF, 692 puts 5 in the low
    // nibble of byte 12 and gives F5, and 683 uses bits 1-0 of byte 11, going from FC to FF and
    // back.
    uint8_t* rec85 = records::OptionBlock085[5];  // record 6
    rec85[1] = rec85[12] = 0xFF;
    rec85[11] = 0xFC;
    AreaByte(OptionBlock107, 0) = 0xFF;
    AreaByte(OptionBlock003, 10) = 0xF0;
    // Bit 3 is set on purpose: 820 stores 7 in bits 2-0, and the expected FF holds only if bit 3
    // is kept.
    AreaByte(OptionArea820, 9) = 0xF8;
    // 9227 and 9229 share this byte. 6 in bits 2-0 turns 88 into 8E, then 7 in bits 6-4 turns that
    // into FE, with bits 3 and 7 kept throughout. The two shows at the end of the pair prove that
    // neither store disturbed the other value.
    AreaByte(OptionBlock080, 45) = 0x88;
    // Byte 210 is 45 + 3 * 44 + 33, which is byte 33 of the fourth 44-byte record, the one that
    // 821 stores into.
    AreaByte(OptionBlock080, 210) = 0x00;
    // Limits are tried from both sides where a field could hold more than the command takes: 691
    // accepts 6 and refuses 7 although three bits have room for it, and 695 accepts 96 and refuses
    // 97. Two-digit values are stored as plain numbers, so 99 is decimal 99 and not 0x99.
    RunSteps({
        {1, "*68363#", "683=6-3P", {{rec85 + 11, 0xFF}}},
        {1, "*68360#", "683=6-0P", {{rec85 + 11, 0xFC}}},
        {1, "*68364#", nullptr, {}},
        {1, "*68373#", nullptr, {}},
        {1, "*69166#", "691=6-6P", {{rec85 + 1, 0xEF}}},
        {1, "*69167#", nullptr, {}},
        {249, "*6916#", "691=6-6c", {}},
        {1, "*692605#", "692=6-05P", {{rec85 + 12, 0xF5}}},
        {1, "*692600#", nullptr, {}},
        {249, "*6926#", "692=6-05c", {}},
        // 685: 90 and 99 are values, 91-98 are not.
        {1, "*685199#", "685=1-99P", {{records::OptionBlock085[0] + 10, 99}}},
        {1, "*685190#", "685=1-90P", {{records::OptionBlock085[0] + 10, 90}}},
        {1, "*685191#", nullptr, {}},
        {1, "*685698#", nullptr, {}},
        {249, "*6851#", "685=1-90c", {}},
        {1, "*694100#", "694=1-00P", {{Byte(OptionBlock107, 0), 0xF0}}},
        {1, "*694116#", nullptr, {}},
        {1, "*695696#", "695=6-96P", {{records::OptionBlock107[5] + 1, 96}}},
        {1, "*695697#", nullptr, {}},
        {249, "*6956#", "695=6-96c", {}},
        // 314: records 1 and 2 take 1-10, records 3 and 4 also 11.
        {1, "*314211#", nullptr, {}},
        {1, "*314311#", "314=3-11P", {{Byte(OptionBlock148, 2), 0x0B}}},
        {1, "*314100#", nullptr, {}},
        {249, "*3143#", "314=3-11c", {}},
        {1, "*820107#", "820=10-7P", {{Byte(OptionArea820, 9), 0xFF}}},
        {1, "*820117#", nullptr, {}},
        {249, "*82010#", "820=10-7c", {}},
        // OptionBlock080's 44-byte records from byte 45.
        {1, "*82147#", "821=4-7P", {{Byte(OptionBlock080, 45 + 3 * 44 + 33), 0x07}}},
        {1, "*922716#", "9227=1-6P", {{Byte(OptionBlock080, 45), 0x8E}}},
        {1, "*922717#", nullptr, {}},
        {1, "*922917#", "9229=1-7P", {{Byte(OptionBlock080, 45), 0xFE}}},
        {249, "*92271#", "9227=1-6c", {}},
        {249, "*92291#", "9229=1-7c", {}},
        // 853: bit a-1 of byte 484.
        {1, "*85341#", "853=4-1P", {{Byte(OptionBlock080, 484), 0x18}}},  // from 0x10
        {249, "*8534#", "853=4-1c", {}},
        {1, "*85351#", nullptr, {}},
        {1, "*85312#", nullptr, {}},
    });
}

TEST_F(HandlerSlots110Test, TwoParamValuesAndCodes) {
    AreaByte(OptionBlock003, 10) = 0xF0;
    // Bit 7 is set beforehand so that 684 can be seen to switch bit 0 alone: 80 becomes 81 with a
    // 1 and returns to 80 with a 0.
    AreaByte(FlagMaskTable, 16) = 0x80;
    // The order typed is not always the order stored: 9272=3,6 is kept as 0x63, with the second
    // value in the high nibble. 9307 spreads its pair over two areas, and its 15 fills the low
    // nibble of the byte preset to F0. For 9441 the code less 10 is the byte offset, so 30 goes to
    // byte 20 and 99 to byte 89; the codes in between have offsets too but are refused.
    RunSteps({
        // 122: a dial character in bits 7-4 ("0" as 10), b in bits 1-0.
        {249, "*122#", "122=0,1c", {}},
        {1, "*12252#", "122=5,2P", {{Byte(LooseOptionBytesA, 27), 0x52}}},
        {1, "*12203#", nullptr, {}},
        {249, "*122#", "122=5,2c", {}},
        {1, "*927236#", "9272=3,6P", {{Byte(LooseOptionBytesA, 9), 0x63}}},
        {1, "*927230#", nullptr, {}},
        {1, "*927246#", nullptr, {}},
        {249, "*9272#", "9272=3,6c", {}},
        {1, "*9307215#", "9307=2,15P", {{Byte(LooseOptionBytesA, 0), 0xB0}, {Byte(OptionBlock003, 10), 0xFF}}},
        {1, "*9307316#", nullptr, {}},
        {1, "*9307016#", nullptr, {}},
        {249, "*9307#", "9307=2,15c", {}},
        {249, "*93564#", "9356=4-060c", {}},
        {1, "*93561180#", "9356=1-180P", {{Byte(OptionArea9356, 0), 180}}},
        {1, "*93561181#", nullptr, {}},
        {1, "*93561000#", nullptr, {}},
        {1, "*93565045#", nullptr, {}},
        {249, "*93561#", "9356=1-180c", {}},
        // 9441: only the codes 10, 11, 30 and 99, in the set and the show.
        {1, "*9441304#", "9441=30-4P", {{Byte(CodeOptionTable, 20), 0x04}}},
        {1, "*9441992#", "9441=99-2P", {{Byte(CodeOptionTable, 89), 0x02}}},
        {1, "*9441121#", nullptr, {}},
        {1, "*9441291#", nullptr, {}},
        {1, "*9441305#", nullptr, {}},
        {249, "*944130#", "9441=30-4c", {}},
        {249, "*944110#", "9441=10-1c", {}},
        {249, "*944112#", nullptr, {}},
        // 684: the bitMask bit of byte 0 of the record.
        {1, "*684051#", "684=05-1P", {{Byte(FlagMaskTable, 16), 0x81}}},
        {249, "*68405#", "684=05-1c", {}},
        {1, "*684050#", "684=05-0P", {{Byte(FlagMaskTable, 16), 0x80}}},
        {1, "*684161#", nullptr, {}},
    });
    // 122 with no character shows only "," and b; a store keeps bits 3-2.
    AreaByte(LooseOptionBytesA, 27) = 0x0D;
    // 0x0D has an empty high nibble, 11 in bits 3-2 and 01 in bits 1-0, so the show prints no
    // character and a 1. Storing 0,2 puts A in the high nibble, keeps 11 and writes 10 below it,
    // which makes 0xAE.
    RunSteps({
        {249, "*122#", "122=,1c", {}},
        {1, "*12202#", "122=0,2P", {{Byte(LooseOptionBytesA, 27), 0xAE}}},
    });
}

TEST_F(HandlerSlots110Test, DialListsInRecords) {
    // The list starts at byte 26 of a record and its entries are 12 bytes long, so entry 5 begins
    // at 4 * 12 = 48.
    uint8_t* list1 = records::DialListTable[0] + 26;  // record 1, entry 1
    uint8_t* list2 = records::DialListTable[1] + 26;
    // Digits take the first 8 bytes of an entry. This marker sits right behind them and is in no
    // list of changes, so clearing entry 5 must leave it alone.
    list1[4 * 12 + 8] = 0x77;  // a byte of entry 5 after its digits
    // The first digit byte of entry 1 and the last one of entry 20 are set, so a clear of the
    // whole record has to reach both ends of the list.
    list2[0] = list2[19 * 12 + 7] = 0x11;
    uint8_t* rec15 = OptionBlock148 + 103 + 56 * 14;  // 56-byte records from byte 103
    // Digits are packed two to a byte, the first in the high nibble, and 0 is stored as A so that
    // a zero nibble can mark the end: 123 becomes 12 30, and the 90 inside the long number becomes
    // 9A. A lone "0" is therefore not a digit but a request to clear. In 690 the entries are 8
    // bytes long, so entry 7 starts at 6 * 8 = 48 and ends with the 56-byte record.
    RunSteps({
        {1, "*6150105123#", "615=01,05-123P", {{list1 + 48, 0x12}, {list1 + 49, 0x30}}},
        {249, "*6150105#", "615=01,05-123c", {}},
        {1, "*61501050#", "615=01,05-0P", {{list1 + 48, 0}, {list1 + 49, 0}}},
        {249, "*6150105#", "615=01,05-c", {}},
        // Entry 00 with "0" clears the digits of every entry of that record only.
        {1, "*61502000#", "615=02,00-0P", {{list2, 0}, {list2 + 19 * 12 + 7, 0}}},
        {1, "*615020012#", nullptr, {}},
        {1, "*61502210#", nullptr, {}},
        {1, "*61516010#", nullptr, {}},
        {249, "*6150200#", nullptr, {}},
        // 690: entries 1-7 of the 56-byte records from byte 103.
        {1,
         "*6901571234567890123456#",
         "690=15,7-1234567890123456P",
         {{rec15 + 48, 0x12},
          {rec15 + 49, 0x34},
          {rec15 + 50, 0x56},
          {rec15 + 51, 0x78},
          {rec15 + 52, 0x9A},
          {rec15 + 53, 0x12},
          {rec15 + 54, 0x34},
          {rec15 + 55, 0x56}}},
        {249, "*690157#", "690=15,7-1234567890123456c", {}},
        {1, "*690150120#", nullptr, {}},  // entry 0 takes only "0"
        {1, "*6901500#", "690=15,0-0P", {{rec15 + 48, 0, 8, 1}}},
        {1, "*6901581#", nullptr, {}},
        {249, "*690150#", nullptr, {}},
    });
}

TEST_F(HandlerSlots110Test, IndexedFieldsAndSingleDigits) {
    uint8_t* rec3 = records::OptionBlock061[2];
    // Pairs of commands split a byte between them, and the second step shows that the first
    // value's neighbours survive. 052=6 turns the 40 left by 051 into 60, and 9213=5 turns 36 into
    // 56. 9208=2 gives 20; 9209=1 then sets bit 1 and gives 22, and 9209=0 goes back to 20. 144
    // keeps its value in bits 7-5, so 6 is stored as C0.
    RunSteps({
        // Slot 114: OptionBlock061 record a, and OptionArea9212 byte a.
        {1, "*05037#", "050=3-7P", {{rec3 + 2, 0x07}}},
        {1, "*05130#", "051=3-0P", {{rec3 + 3, 0x40}}},
        {1, "*05236#", "052=3-6P", {{rec3 + 3, 0x60}}},
        {249, "*0523#", "052=3-6c", {}},
        {1, "*05048#", nullptr, {}},
        {1, "*05018#", nullptr, {}},
        {1, "*921226#", "9212=2-6P", {{Byte(OptionArea9212, 1), 0x36}}},
        {1, "*921227#", nullptr, {}},
        {1, "*921325#", "9213=2-5P", {{Byte(OptionArea9212, 1), 0x56}}},
        {249, "*92132#", "9213=2-5c", {}},
        // Slot 116.
        {1, "*920213#", "9202=1-3P", {{Byte(OptionBlock061, 0), 0x03}}},
        {1, "*920214#", nullptr, {}},
        {249, "*92021#", "9202=1-3c", {}},
        // Slot 117: 9208 and 9209 share OptionBlock080 byte 13 + a.
        {1, "*920429#", "9204=2-9P", {{Byte(OptionBlock061, 5), 0x69}}},
        {1, "*920420#", nullptr, {}},
        {1, "*920812#", "9208=1-2P", {{Byte(OptionBlock080, 14), 0x20}}},
        {1, "*920813#", nullptr, {}},
        {1, "*920911#", "9209=1-1P", {{Byte(OptionBlock080, 14), 0x22}}},
        {249, "*92091#", "9209=1-1c", {}},
        {249, "*92081#", "9208=1-2c", {}},
        {1, "*920910#", "9209=1-0P", {{Byte(OptionBlock080, 14), 0x20}}},
        {1, "*920912#", nullptr, {}},
        {249, "*92094#", nullptr, {}},
        // Slot 119.
        {1, "*1446#", "144=6P", {{Byte(OptionBlock055, 7), 0xC0}}},
        {1, "*1447#", nullptr, {}},
        {249, "*144#", "144=6c", {}},
    });
    // 9262 has no values 1, 2 and none above 6.
    for (const char* refused : {"*92621#", "*92622#", "*92627#", "*92628#", "*92629#"})
        RunSteps({{1, refused, nullptr, {}}});
    // The value is stored as it is typed. The closing show must print 0 as a real value and not as
    // an empty field.
    RunSteps({
        {1, "*92623#", "9262=3P", {{Byte(OptionBlock040, 55), 0x03}}},
        {1, "*92626#", "9262=6P", {{Byte(OptionBlock040, 55), 0x06}}},
        {1, "*92620#", "9262=0P", {{Byte(OptionBlock040, 55), 0x00}}},
        {249, "*9262#", "9262=0c", {}},
    });
}

}  // namespace
