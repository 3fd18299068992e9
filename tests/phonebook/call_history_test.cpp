/*
 * Checks call history records in two ways: through the store, by slot number, and on a lone
 * record's bytes. The store tests fill a record with setters, store it, load it into a second
 * record and compare both raw bytes and getters. The layout test needs no store and pins each text
 * field's offset and width.
 */
#include "phonebook/call_history.h"
#include "tests/support/sjis_literal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class CallHistoryTest : public ::testing::Test {
protected:
    // The history is shared between tests, so it is emptied first; the check that slot 0 loads as
    // zeros relies on this.
    void SetUp() override { ClearCallHistory(); }
};

TEST_F(CallHistoryTest, StoreAndLoadBySlot) {
    CallHistoryRecord r;
    r.SetItemNumber(3000);
    r.SetText(CallHistoryField::Date, "2024/01/31");
    r.SetText(CallHistoryField::CallerName, "受付担当者"_sjis.c_str());
    r.SetAnswered(true);
    r.SetTelephoneGroup(12);
    r.SetCallerKind(3);
    r.SetAnswererKind(9);
    r.SetText(CallHistoryField::ReasonCode, "07");

    // Slot 2999 is the last one accepted. The slot is independent of the item number, here 3000.
    EXPECT_EQ(StoreCallHistoryRecord(2999, r), 1);
    for (uint16_t slot : {3000, 65535}) EXPECT_EQ(StoreCallHistoryRecord(slot, r), 0) << slot;

    CallHistoryRecord out;
    out.SetItemNumber(77);
    EXPECT_EQ(LoadCallHistoryRecord(3000, out), 0);
    EXPECT_EQ(out.ItemNumber(), 77);  // untouched
    EXPECT_EQ(LoadCallHistoryRecord(2999, out), 1);
    EXPECT_EQ(std::memcmp(out.bytes, r.bytes, CALL_HISTORY_RECORD_SIZE), 0);
    EXPECT_EQ(out.ItemNumber(), 3000);
    EXPECT_EQ(out.bytes[0], 0xB8);  // least significant byte first
    EXPECT_EQ(out.bytes[1], 0x0B);
    // Two values share each byte: 0x80 for answered plus group 12 (0x0C), then answerer kind 9 in
    // the high half and caller kind 3 in the low.
    EXPECT_EQ(out.bytes[47], 0x8C);
    EXPECT_EQ(out.bytes[48], 0x93);
    EXPECT_TRUE(out.Answered());
    EXPECT_EQ(out.TelephoneGroup(), 12);
    EXPECT_EQ(out.CallerKind(), 3);
    EXPECT_EQ(out.AnswererKind(), 9);
    EXPECT_STREQ(out.Text(CallHistoryField::Date), "2024/01/31");
    EXPECT_STREQ(out.Text(CallHistoryField::ReasonCode), "07");

    // A never-written slot loads as zeros.
    EXPECT_EQ(LoadCallHistoryRecord(0, out), 1);
    // The record still held slot 2999's data, so zeros show that the load overwrites it all.
    for (uint8_t b : out.bytes) EXPECT_EQ(b, 0);
}

TEST(CallHistoryRecordLayout, TextFieldsStayInsideTheirWidths) {
    const struct {
        CallHistoryField field;
        size_t offset, width;
    } fields[] = {
        {CallHistoryField::Date, 2, 11},
        {CallHistoryField::CallTime, 13, 9},
        {CallHistoryField::RingEndTime, 22, 9},
        {CallHistoryField::CallerExtension, 31, 5},
        {CallHistoryField::CallerName, 36, 11},
        {CallHistoryField::CalledParty, 49, 11},
        {CallHistoryField::CallBackCaller, 60, 11},
        {CallHistoryField::Answerer, 71, 11},
        {CallHistoryField::EndTime, 82, 9},
        {CallHistoryField::TalkTime, 91, 9},
        {CallHistoryField::ReasonCode, 111, 3},
    };
    for (const auto& f : fields) {
        CallHistoryRecord r;
        // The 0xEE filler reveals a write outside the field.
        std::memset(r.bytes, 0xEE, sizeof(r.bytes));
        r.SetText(f.field, std::string(40, 'x').c_str());
        EXPECT_EQ(r.bytes[f.offset - 1], 0xEE);
        EXPECT_EQ(std::string(r.Text(f.field)), std::string(f.width - 1, 'x'));
        EXPECT_EQ(r.bytes[f.offset + f.width - 1], 0);
        // A field that ends the record has no following byte to check.
        if (f.offset + f.width < CALL_HISTORY_RECORD_SIZE) {
            EXPECT_EQ(r.bytes[f.offset + f.width], 0xEE);
        }
    }
    // A name is cut before a double-byte character that would not fit.
    CallHistoryRecord r;
    // Nine letters leave one byte before the NUL, too few for the pair.
    r.SetText(CallHistoryField::CallerName, "abcdefghi\x93\x63");
    EXPECT_STREQ(r.Text(CallHistoryField::CallerName), "abcdefghi");
}

}  // namespace
