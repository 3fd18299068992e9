/*
 * Checks how a range of items is read from a command's text and then walked target by target. A
 * RangeForm steers ReadItemRange, which gives the first and last item and the offsets of what
 * follows them. A RangeWalk tells WalkRange how to turn items into targets and which of them to
 * skip. ReadShowTarget needs both, because a show can fail on its form or on a skipped target.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "handlers/range_forms.h"
#include "tests/support/image_fixture.h"

namespace {

// A line holding `text` as a three-digit command typed it.
TerminalLine LineOf(const char* text) {
    TerminalLine line{};
    std::memset(line.text, ' ', sizeof line.text);
    std::memcpy(line.text, text, std::strlen(text));
    line.length = static_cast<uint8_t>(std::strlen(text));
    return line;
}

struct FormCase {
    const char* text;
    bool refused;
    uint8_t first, last;
    unsigned extraAt, dataAt;
};

void CheckForm(const RangeForm& form, const std::vector<FormCase>& cases) {
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.text);
        const TerminalLine line = LineOf(c.text);
        // A refusal is kept in the reader, so each case needs a fresh one.
        FieldReader fields(line);
        const ItemRange r = ReadItemRange(fields, form);
        EXPECT_EQ(fields.Refused(), c.refused);
        // The numbers in a refused case are fillers and are not compared.
        if (c.refused) continue;
        EXPECT_EQ(r.first, c.first);
        EXPECT_EQ(r.last, c.last);
        EXPECT_EQ(r.extraAt, c.extraAt);
        EXPECT_EQ(r.dataAt, c.dataAt);
    }
}

using RangeFormsTest = ImageTest;

// The form takes items 1 to 48 and has no third field, so extraAt equals dataAt. An empty last
// field repeats the first item: "05," gives 5 to 5.
TEST_F(RangeFormsTest, NumbersOfTwoDigits) {
    CheckForm({2, 0, nullptr, 1, 48}, {
                                          {"101=05,-1", false, 5, 5, 8, 8},
                                          {"101=05,12-1", false, 5, 12, 10, 10},
                                          {"101=12,05-1", true, 0, 0, 0, 0},  // backwards
                                          {"101=05,1-1", true, 0, 0, 0, 0},   // a last field of one digit
                                          {"101=00,-1", true, 0, 0, 0, 0},
                                          {"101=49,-1", true, 0, 0, 0, 0},
                                          {"101=05,49-1", true, 0, 0, 0, 0},
                                      });
}

// Leaving out the last code shortens the text by three characters, and the offsets must follow:
// the third field is at 9 with "101,," but at 12 with "101,105,".
TEST_F(RangeFormsTest, PositionCodesWithAThirdField) {
    // As 9535 and 366 write them: PPP,QQQ,bb-d.
    CheckForm({3, 2, ParsePositionCodeChecked},
              {
                  {"366=101,,05-1", false, 1, 1, 9, 12},
                  {"366=101,105,05-1", false, 1, 5, 12, 15},
                  {"366=000,,05-1", true, 0, 0, 0, 0},  // "000" names no item
                  {"366=105,101,05-1", true, 0, 0, 0, 0},
                  {"366=101,10,05-1", true, 0, 0, 0, 0},  // a last field of two digits
                  {"366=101,1,05-1", true, 0, 0, 0, 0},   // ... and of one
                  {"366=101,105,5-1", true, 0, 0, 0, 0},
              });
    // The range holds indexes, not codes: 156 is 56 and 201 is 61. Indexes 57 to 60 therefore lie
    // inside it, although 157 is refused when typed.
    CheckForm({3, 0, ParsePositionCode12Short}, {
                                                    {"633=156,201-1", false, 56, 61, 12, 12},
                                                    {"633=157,-1", true, 0, 0, 0, 0},  // the parser's own refusal
                                                    {"633=101,10-1", true, 0, 0, 0, 0},
                                                });
}

TEST_F(RangeFormsTest, ShowsTakeTheSingleFormOnly) {
    const RangeForm form{3, 0, ParsePositionCodeChecked};
    const RangeWalk walk{ItemMap::FULL, SKIP_PORTS_TO_128};
    uint8_t port = 0;
    TerminalLine line = LineOf("113=301,-");
    FieldReader single(line);
    EXPECT_TRUE(ReadShowTarget(single, form, walk, port));
    EXPECT_EQ(port, 129);
    line = LineOf("113=301,302-");
    FieldReader range(line);
    EXPECT_FALSE(ReadShowTarget(range, form, walk, port));
    line = LineOf("113=101,-");  // a port the walk skips
    FieldReader skipped(line);
    // The text is well formed; the refusal comes from the walk, because 101 is port 1 and ports up
    // to 128 are skipped.
    EXPECT_FALSE(ReadShowTarget(skipped, form, walk, port));
    EXPECT_TRUE(skipped.Refused());
}

std::vector<uint8_t> Visited(uint8_t first, uint8_t last, const RangeWalk& walk) {
    std::vector<uint8_t> seen;
    ItemRange r;
    r.first = first;
    r.last = last;
    WalkRange(r, walk, [&](uint8_t target) {
        seen.push_back(target);
        // Returning false would count as a mismatch and could end the walk early.
        return true;
    });
    return seen;
}

TEST_F(RangeFormsTest, WalksSkipByTheirRules) {
    // Positions 150-205 (indexes 50-65): 157-160 are ports 105-108.
    EXPECT_EQ(Visited(55, 62, {ItemMap::FULL}), (std::vector<uint8_t>{55, 56, 105, 106, 107, 108, 57, 58}));
    // Skipping does not close the gap in the mapping: index 61 still gives port 57, and 62 gives
    // 58.
    EXPECT_EQ(Visited(55, 62, {ItemMap::FULL, SKIP_POSITIONS_157_160}), (std::vector<uint8_t>{55, 56, 57, 58}));
    // Positions 101-118 keep only the first two ports of each eight.
    EXPECT_EQ(Visited(1, 18, {ItemMap::LOW, SKIP_OUTSIDE_FIRST_PAIRS}), (std::vector<uint8_t>{1, 2, 9, 10, 17, 18}));
    EXPECT_EQ(Visited(3, 8, {ItemMap::NUMBER, SKIP_LINES_1_2_OF_4}), (std::vector<uint8_t>{3, 4, 7, 8}));
    // Ports without a record (indexes past the third range) are skipped.
    EXPECT_EQ(Visited(186, 190, {ItemMap::FULL}), (std::vector<uint8_t>{206}));

    // Item 5 is the first line of its group of four. With the third member set, a skipped item may
    // not be an end of the range; without it the walk just passes over that item.
    ItemRange ends;
    ends.first = 5;
    ends.last = 8;
    EXPECT_FALSE(RangeEndsAllowed({ItemMap::NUMBER, SKIP_LINES_1_2_OF_4, true}, ends));
    EXPECT_TRUE(RangeEndsAllowed({ItemMap::NUMBER, SKIP_LINES_1_2_OF_4, false}, ends));
}

TEST_F(RangeFormsTest, AMismatchStopsTheWalkOrIsReportedAtTheEnd) {
    ItemRange r;
    r.first = 1;
    r.last = 5;
    for (bool finish : {false, true}) {
        int visits = 0;
        // Item 2 is the mismatch. Without finish the walk ends there after two visits; with it all
        // five items are visited, and the mismatch still decides the result.
        const uint8_t result = WalkRange(r, {ItemMap::NUMBER, 0, false, finish}, [&](uint8_t n) {
            ++visits;
            return n != 2;
        });
        EXPECT_EQ(result, HANDLER_MISMATCH);
        EXPECT_EQ(visits, finish ? 5 : 2);
    }
}

TEST(FirstPairPortListTest, HoldsTheFirstTwoPortsOfEachEight) {
    EXPECT_EQ(FirstPairPortList.front(), 1);
    EXPECT_EQ(FirstPairPortList.back(), 98);
    // A listed port is returned as itself. The last group of eight up to 104 starts at 97, so 98
    // is the last port listed.
    for (PortNumber p = 1; p <= 104; ++p) EXPECT_EQ(PortInFirstPairList(p) == p, p <= 98 && (p - 1) % 8 < 2) << int(p);
}

}  // namespace
