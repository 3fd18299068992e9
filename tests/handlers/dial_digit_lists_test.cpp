/*
 * Checks a dial digit list from two sides: which step the typed data selects, and what a step does
 * to the stored bytes. The decision test runs command texts against two lists with different clear
 * forms and compares only the returned step. The storage test stores a number, shows it and then
 * clears the whole list, so its later parts depend on the bytes the earlier ones left.
 */
#include <cstring>
#include <string>

#include "engine/system_image.h"
#include "handlers/dial_digit_lists.h"
#include "tests/support/image_fixture.h"
#include "tests/support/line_text.h"

namespace {

// Three entries of 8 bytes, 16 digits; five zeros clear one entry, a single
// "0" the whole list; a number may not start with "0".
const DialDigitList kList = DialListIn(DialEntryTable16, 8,
                                       {.entries = 3,
                                        .entryBytes = 8,
                                        .digits = 16,
                                        .clearBytes = 8,
                                        .clearOne = 5,
                                        .clearAll = 1,
                                        .leadingZeroRefused = true});

using DialDigitListTest = ImageTest;

TEST_F(DialDigitListTest, DataDecidesTheStep) {
    // Missing data is the clear form here, so a lone "0" is an ordinary digit: "035=1-" clears
    // entry 1, while "035=1-0" stores.
    const DialDigitList empty = DialListIn(DialEntryTable16, 0,
                                           {.entries = 2,
                                            .entryBytes = 8,
                                            .digits = 16,
                                            .clearBytes = 8,
                                            .clearOne = CLEAR_WHEN_EMPTY,
                                            .clearAll = NO_CLEAR_FORM});
    const struct {
        const DialDigitList* list;
        const char* text;
        uint8_t entry;
        unsigned dataAt;
        DialListStep step;
    } cases[] = {
        {&kList, "142=00-0", 0, 7, DialListStep::CLEAR_ALL},
        {&kList, "142=00-00000", 0, 7, DialListStep::REFUSE},  // entry 0 takes only the clear-all form
        {&kList, "142=00-12", 0, 7, DialListStep::REFUSE},
        {&kList, "142=02-00000", 2, 7, DialListStep::CLEAR_ONE},
        {&kList, "142=02-000001", 2, 7, DialListStep::REFUSE},  // a leading "0"
        {&kList, "142=02-0", 2, 7, DialListStep::REFUSE},
        {&kList, "142=02-123", 2, 7, DialListStep::STORE},
        {&empty, "035=1-", 1, 6, DialListStep::CLEAR_ONE},
        {&empty, "035=1-0", 1, 6, DialListStep::STORE},
        {&empty, "035=0-", 0, 6, DialListStep::REFUSE},  // no clear-all form at all
    };
    g_commandLong = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const TerminalLine line = LineOf(c.text);
        EXPECT_EQ(c.list->Decide(FieldReader(line), c.entry, c.dataAt), c.step);
    }
}

TEST_F(DialDigitListTest, StoresShowsAndClears) {
    g_commandLong = 0;
    // The nonzero fill exposes both kinds of mistake: a store that leaves old bytes in the rest of
    // its entry, and a clear that runs past the list.
    std::memset(DialEntryTable16, 0x11, sizeof DialEntryTable16);
    const TerminalLine store = LineOf("142=02-1230");
    EXPECT_EQ(kList.Set(FieldReader(store), 2, 7), HANDLER_OK);
    // Digits are packed two to a byte, the first in the high half. The digit 0 is kept as 0xA,
    // since a zero half holds no digit, so 1230 becomes 12 3A.
    const uint8_t packed[8] = {0x12, 0x3A, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(kList.Entry(2), packed, 8), 0);

    TerminalLine shown = LineOf("142=02-");
    ShowWriter out(shown);
    kList.Show(out, 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(shown.text), shown.length), "142=02-1230");

    // The whole list is its three entries: the bytes around it stay.
    const TerminalLine clearAll = LineOf("142=00-0");
    EXPECT_EQ(kList.Set(FieldReader(clearAll), 0, 7), HANDLER_OK);
    // The list starts at offset 8 and takes 3 * 8 = 24 bytes, so offsets 8 to 31 must be 0.
    for (size_t i = 0; i < sizeof DialEntryTable16; ++i)
        EXPECT_EQ(DialEntryTable16[i], i >= 8 && i < 32 ? 0 : 0x11) << i;
}

}  // namespace
