/*
 * Clicks a write-confirmation form by control number and checks the tick flags it shares through
 * g_writeBlockFlags: a click flips one entry, OnOK reads the flags to accept or refuse, and the
 * conversions between entry, control number and label are checked separately.
 */
#include "app/write_confirm_form.h"

#include <gtest/gtest.h>

#include "app/texts.h"
#include "link/transfer.h"
#include "platform/message_box.h"
#include "tests/support/write_block_flags.h"
#include "tests/texts.h"

namespace {

class WriteConfirmFormTest : public WriteBlockFlagsTest {
protected:
    WriteConfirmForm form;
};

TEST_F(WriteConfirmFormTest, ClicksToggleTheirEntryAndOkNeedsOneTicked) {
    form.OnClick(2566);
    form.OnClick(2566);
    EXPECT_EQ(g_writeBlockFlags[0], 0);
    DialogOutcome none = form.OnOK();
    EXPECT_EQ(none.result, 0);
    EXPECT_EQ(none.message, APP_WRITE_NOTHING_TICKED);

    form.OnClick(IDC_WRITE_EXTENSIONS);
    EXPECT_EQ(g_writeBlockFlags[WRITE_BLOCK_EXTENSIONS], 1);
    EXPECT_EQ(form.OnOK().result, IDOK);

    form.OnClick(2585);
    form.OnClick(2586);  // between the blocks and the extension box: no entry
    form.OnClick(1);
    EXPECT_EQ(g_writeBlockFlags[19], 1);
    // The sum of 2 is the extension entry plus entry 19, so the clicks on 2586 and 1 changed no
    // flag.
    int ticked = 0;
    for (int flag : g_writeBlockFlags) ticked += flag;
    EXPECT_EQ(ticked, 2);
}

TEST_F(WriteConfirmFormTest, OnlyAnEntryOfExactlyOneCounts) {
    g_writeBlockFlags[3] = 2;
    EXPECT_EQ(form.OnOK().result, 0);
    WriteConfirmForm::ToggleWriteBlock(3);  // not 0: becomes 0
    EXPECT_EQ(g_writeBlockFlags[3], 0);
    EXPECT_EQ(form.OnCancel().result, IDCANCEL);
}

TEST(WriteBlockLabelTest, BlocksOfFiveHundredJoinedByTheFullWidthTilde) {
    EXPECT_EQ(WriteBlockLabel(0), TEST_TEXT_TILDE);
    // Entry 1 spans 1 * 500 to 1 * 500 + 499. The literal is split because a hex escape takes in
    // all hex digits that follow it and would swallow the 0999.
    EXPECT_EQ(WriteBlockLabel(1),
              "0500\x81\x60"
              "0999");
    EXPECT_EQ(WriteBlockLabel(19),
              "9500\x81\x60"
              "9999");
    for (int entry = 0; entry <= WRITE_BLOCK_EXTENSIONS; ++entry) {
        EXPECT_EQ(WriteBlockOfControl(ControlOfWriteBlock(entry)), entry);
    }
    EXPECT_EQ(ControlOfWriteBlock(19), 2585);
}

}  // namespace
