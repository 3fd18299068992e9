/*
 * Fills slot 0 of the speed dials, the extension directory and the call history with records that
 * share one name, checking each store at once.
 */
#include "tests/support/one_entry_book.h"

#include <gtest/gtest.h>

#include <cstring>

#include "phonebook/call_history.h"
#include "phonebook/extension_directory.h"
#include "phonebook/speed_dial.h"

void StoreOneEntryBook(const std::string& name) {
    SpeedDialRecord r;
    r.Clear();
    std::strcpy(r.Number(), "0312345678");
    std::strcpy(r.Name(), name.c_str());
    std::strcpy(r.Usage(), "1");
    std::strcpy(r.Group(), "01");
    // A failing ASSERT returns from this helper alone: the later stores are skipped while the
    // calling test runs on.
    ASSERT_EQ(StoreSpeedDialEntry(0, r), 1);
    ExtensionDirectoryEntry e;
    e.Clear();
    std::strcpy(e.Number(), "201");
    std::strcpy(e.Name(), name.c_str());
    ASSERT_EQ(StoreExtensionDirectoryEntry(0, 101, e), 1);
    CallHistoryRecord call;
    // Item numbers count from 1 and slots from 0, so item 1 goes to slot 0.
    call.SetItemNumber(1);
    call.SetText(CallHistoryField::Date, "2026/12/01");
    call.SetText(CallHistoryField::CallTime, "09:15:00");
    call.SetText(CallHistoryField::RingEndTime, "09:15:07");
    call.SetText(CallHistoryField::CallerExtension, "201");
    call.SetText(CallHistoryField::CallerName, name.c_str());
    call.SetCallerKind(2);
    call.SetText(CallHistoryField::CalledParty, "101");
    call.SetAnswered(true);
    call.SetText(CallHistoryField::Answerer, "101");
    call.SetText(CallHistoryField::EndTime, "09:18:00");
    // The end less the ring's end: 09:18:00 - 09:15:07 = 00:02:53.
    call.SetText(CallHistoryField::TalkTime, "00:02:53");
    ASSERT_EQ(StoreCallHistoryRecord(0, call), 1);
}
