/*
 * Checks what the host dialog's logic hands to the unit link when it is confirmed or cancelled.
 * OnOK gets the typed text and whether it could be converted, and answers with a result and a
 * message; the link takes host and port together, or neither.
 */
#include "app/host_address_form.h"

#include <gtest/gtest.h>

#include <string>

#include "app/texts.h"
#include "link/unit_link.h"
#include "platform/message_box.h"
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
        // These values differ from every typed host and from port 9123, so a refused entry that
        // still touched the link would show.
        link.SetHost("before", 1);
        HostAddressForm form(link, 9123);
        DialogOutcome outcome = form.OnOK(c.host, c.fitsCp932);
        // A result of 0 keeps the dialog open, and the message then says why.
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
    // The host of a newly made link, unchanged by the cancel.
    EXPECT_EQ(link.m_unitHost, "Localhost");
}

}  // namespace
