/*
 * Feeds typed texts to the password form and checks that exactly four digits close it. An accepted
 * password can be taken once; a refused one yields a message, the field to focus and nothing to
 * take.
 */
#include "app/password_form.h"

#include <gtest/gtest.h>

#include "app/texts.h"
#include "platform/message_box.h"

namespace {

TEST(PasswordFormTest, ClosesOnlyWithFourDigitsAndHandsThemOverOnce) {
    struct Case {
        const char* typed;
        // A result of 0 keeps the dialog open; "0000" shows that leading zeros count as digits.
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

}  // namespace
