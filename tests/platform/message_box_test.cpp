/*
 * Checks what a message box answers when no fake is installed, and which arguments the short
 * dialog call passes on to an installed one.
 */
#include "platform/message_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window_registry.h"
#include "testing/fake_message_box.h"

namespace {

// The answer follows the default-button flag: MB_YESNO alone gives IDYES, with MB_DEFBUTTON2 IDNO.
// The button value 0xF, which names no set, gives IDOK.
TEST(PlatformMessageBoxTest, DefaultAnswersTheDefaultButton) {
    struct Case {
        uint32_t buttons;
        int answer;
    };
    const Case cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL, IDOK},
        {MB_YESNO, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_RETRYCANCEL, IDRETRY},
        {0xF, IDOK},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShowMessageBox(NO_WINDOW, "t", ERROR_CAPTION, c.buttons, MB_ICONWARNING), c.answer) << c.buttons;
    }
}

TEST(PlatformMessageBoxTest, MessageDialogIsByDefaultAnErrorBoxWithoutOwner) {
    FakeMessageBox fake;
    ScopedMessageBox use(&fake);
    // Only the text is given; the owner, caption, buttons and icon checked below come from the
    // defaults.
    EXPECT_EQ(ShowMessageDialog("form error"), IDOK);
    std::vector<FakeMessageBox::Call> calls = fake.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].owner, NO_WINDOW);
    EXPECT_EQ(calls[0].text, "form error");
    EXPECT_EQ(calls[0].caption, std::string(ERROR_CAPTION));
    EXPECT_EQ(calls[0].buttons, MB_OK);
    EXPECT_EQ(calls[0].icon, MB_ICONWARNING);
}

}  // namespace
