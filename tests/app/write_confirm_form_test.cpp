#include <gtest/gtest.h>

#include <string>

#include "app/host_address_form.h"
#include "app/password_form.h"
#include "app/texts.h"
#include "app/write_confirm_form.h"
#include "link/transfer.h"
#include "link/unit_link.h"
#include "platform/message_box.h"
#include "tests/support/write_block_flags.h"
#include "tests/texts.h"

namespace {

TEST(HostAddressFormTest, OnlyHalfWidthHostsReachTheLink) {
    struct Case {
        std::string host;
        bool fitsCp932;
        int result;           // 0: stays open
        const char* message;  // when it stays open
    } cases[] = {
        {"", true, 0, APP_HOST_EMPTY},
        {TEST_TEXT_HOST_KANA, true, 0, APP_HOST_NOT_HALF_WIDTH},
        {"pbx" + std::string("\x82\xa0"), true, 0, APP_HOST_NOT_HALF_WIDTH},  // one double-byte character
        {"x\xfc\x40", true, 0, APP_HOST_NOT_HALF_WIDTH},                      // the last lead byte
        {"host?", false, 0, APP_HOST_NOT_HALF_WIDTH},                         // a character Shift_JIS cannot hold
        {TEST_TEXT_HOST_HALF_KANA, true, IDOK, ""},
        {"192.168.0.10", true, IDOK, ""},
        {"-a", true, IDOK, ""},  // Connect applies the strict host check
        {std::string(HOST_TEXT_LIMIT, 'h'), true, IDOK, ""},
    };
    for (const Case& c : cases) {
        CUnitLink link(NO_WINDOW);
        link.SetHost("before", 1);
        HostAddressForm form(link, 9123);
        DialogOutcome outcome = form.OnOK(c.host, c.fitsCp932);
        EXPECT_EQ(outcome.result, c.result) << c.host;
        EXPECT_EQ(outcome.message, c.message) << c.host;
        EXPECT_EQ(link.m_unitHost, c.result == IDOK ? c.host : "before") << c.host;
        EXPECT_EQ(link.m_connectPort, c.result == IDOK ? 9123 : 1) << c.host;
    }
}

TEST(HostAddressFormTest, ShowsItsPortAndCancelHandsNothingOver) {
    CUnitLink link(NO_WINDOW);
    HostAddressForm form(link, UNIT_LINK_PORT);
    EXPECT_EQ(form.PortText(), "9000");
    EXPECT_EQ(form.OnCancel().result, IDCANCEL);
    EXPECT_EQ(link.m_unitHost, "Localhost");
}

TEST(PasswordFormTest, ClosesOnlyWithFourDigitsAndHandsThemOverOnce) {
    struct Case {
        const char* typed;
        int result;
    } cases[] = {{"", 0}, {"123", 0}, {"12a4", 0}, {"12345", 0}, {"1234", IDOK}, {"0000", IDOK}};
    for (const Case& c : cases) {
        PasswordForm form;
        DialogOutcome outcome = form.OnOK(c.typed);
        EXPECT_EQ(outcome.result, c.result) << c.typed;
        if (c.result == IDOK) {
            EXPECT_EQ(form.TakePassword(), c.typed);
            EXPECT_EQ(form.TakePassword(), "") << "the form keeps no copy";
        } else {
            EXPECT_EQ(outcome.message, APP_PASSWORD_TOO_SHORT) << c.typed;
            EXPECT_EQ(outcome.focus, IDC_PASSWORD_EDIT) << c.typed;
            EXPECT_EQ(form.TakePassword(), "") << c.typed;
        }
    }
}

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

TEST(DialogOutcomeTest, StayingOpenShowsTheMessageAsAWarningOwnedByTheDialog) {
    FakeMessageBox fake;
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
