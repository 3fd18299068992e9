#include "platform/message_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/texts.h"
#include "link/texts.h"
#include "platform/window_registry.h"
#include "tests/support/sjis_literal.h"

namespace {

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

TEST(PlatformMessageBoxTest, FakeRecordsEveryCallAndAnswersFromItsScript) {
    FakeMessageBox fake;
    fake.Answer(IDNO);
    {
        ScopedMessageBox use(&fake);
        ScopedWindow owner(TRANSFER_PROGRESS_CAPTION);
        EXPECT_EQ(ShowMessageBox(owner.Handle(), "続けますか"_sjis, "確認"_sjis, MB_YESNO, MB_ICONQUESTION), IDNO);
        EXPECT_EQ(ShowMessageBox(NO_WINDOW, "コネクト失敗"_sjis, ERROR_CAPTION, MB_OK, MB_ICONWARNING), IDOK);
        std::vector<FakeMessageBox::Call> calls = fake.Calls();
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].owner, owner.Handle());
        EXPECT_EQ(calls[0].text, "続けますか"_sjis);
        EXPECT_EQ(calls[0].buttons, MB_YESNO);
        EXPECT_EQ(calls[0].icon, MB_ICONQUESTION);
        EXPECT_EQ(calls[1].caption, std::string("\x83\x47\x83\x89\x81\x5b"));  // エラー in CP932
    }
    // Uninstalled: the default answers again and the fake hears nothing.
    ShowMessageBox(NO_WINDOW, "t", "c", MB_OK, 0);
    EXPECT_EQ(fake.CallCount(), 2u);
}

TEST(PlatformMessageBoxTest, MessageDialogIsByDefaultAnErrorBoxWithoutOwner) {
    FakeMessageBox fake;
    ScopedMessageBox use(&fake);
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
