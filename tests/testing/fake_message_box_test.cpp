/*
 * Shows message boxes through a scripted fake while a scope installs it, then once more after the
 * scope has ended. The fake must give the scripted answer, keep the arguments of both calls in
 * order, and stay at two calls afterwards.
 */
#include "testing/fake_message_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/texts.h"
#include "platform/window_registry.h"
#include "tests/support/sjis_literal.h"

namespace {

TEST(FakeMessageBoxTest, RecordsEveryCallAndAnswersFromItsScript) {
    FakeMessageBox fake;
    fake.Answer(IDNO);
    {
        ScopedMessageBox use(&fake);
        ScopedWindow owner(TRANSFER_PROGRESS_CAPTION);
        EXPECT_EQ(ShowMessageBox(owner.Handle(), "続けますか"_sjis, "確認"_sjis, MB_YESNO, MB_ICONQUESTION), IDNO);
        // The one scripted answer went to the call before, so this one gets IDOK.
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

}  // namespace
