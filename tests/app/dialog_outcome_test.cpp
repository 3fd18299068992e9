/*
 * Sends a closing and a staying outcome through ShowOutcomeMessage for owner 7 and expects one
 * recorded box, so the closing one shows nothing.
 */
#include "app/dialog_outcome.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/texts.h"
#include "platform/message_box.h"
#include "testing/fake_message_box.h"

namespace {

TEST(DialogOutcomeTest, StayingOpenShowsTheMessageAsAWarningOwnedByTheDialog) {
    FakeMessageBox fake;
    // Declared after the fake, so it is destroyed before the object it points to.
    ScopedMessageBox use(&fake);
    ShowOutcomeMessage(7, DialogOutcome::Close(IDOK));
    ShowOutcomeMessage(7, DialogOutcome::Stay("m", 0));
    std::vector<FakeMessageBox::Call> calls = fake.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].owner, 7u);
    EXPECT_EQ(calls[0].text, "m");
    EXPECT_EQ(calls[0].caption, std::string(ERROR_CAPTION));
    EXPECT_EQ(calls[0].icon, MB_ICONWARNING);
}

}  // namespace
