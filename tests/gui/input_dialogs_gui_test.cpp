/*
 * Drives the host, password, write-confirm and message dialogs through their real widgets: each
 * test shows a dialog, finds its controls by id, types or clicks, and checks the dialog's result
 * and the link or block flags behind it. The dialogs are opened with show() and not run modally,
 * so control returns to the test after each click. A FakeMessageBox, installed for the scope by
 * ScopedMessageBox, records the error boxes, so a refused OK comes straight back and its text and
 * owner can be read.
 */
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include <string>

#include "app/host_address_form.h"
#include "app/password_form.h"
#include "app/texts.h"
#include "app/widgets/host_address_dialog.h"
#include "app/widgets/message_dialog.h"
#include "app/widgets/password_dialog.h"
#include "app/widgets/write_confirm_dialog.h"
#include "app/write_confirm_form.h"
#include "link/transfer.h"
#include "platform/message_box.h"
#include "platform/qt/qt_text.h"
#include "testing/fake_message_box.h"
#include "tests/gui/gui_support.h"
#include "tests/support/write_block_flags.h"

namespace {

// A refused text must leave both the dialog open and the link's host unchanged. An accepted one
// reaches the link as CP932 bytes: the three half-width katakana U+FF8E U+FF7D U+FF84 become the
// single bytes CE BD C4.
TEST(HostAddressDialogGuiTest, OkChecksTheTypedHost) {
    struct Case {
        const char16_t* typed;
        int result;           // 0: stays open
        const char* message;  // when it stays open
        std::string host;     // handed to the link
    } cases[] = {
        {u"", 0, APP_HOST_EMPTY, ""},
        {u"\u30db\u30b9\u30c8", 0, APP_HOST_NOT_HALF_WIDTH, ""},  // full-width katakana
        {u"pbx\U0001F600", 0, APP_HOST_NOT_HALF_WIDTH, ""},       // nothing in Shift_JIS holds it
        {u"\uff8e\uff7d\uff84", IDOK, "", "\xce\xbd\xc4"},        // half-width katakana
        {u"192.168.1.20", IDOK, "", "192.168.1.20"},
    };
    for (const Case& c : cases) {
        // A new fake, link and dialog for each case, so the call count and the link's host show
        // the effect of this one OK.
        FakeMessageBox fake;
        ScopedMessageBox use(&fake);
        CUnitLink link(NO_WINDOW);
        CHostAddressDialog dialog(link, 9000);
        dialog.show();
        auto* edit = FindControl<QLineEdit>(&dialog, IDC_HOST_EDIT);
        edit->setText(QString::fromUtf16(c.typed));
        ClickControl(&dialog, IDOK);
        EXPECT_EQ(dialog.isVisible(), c.result == 0);
        if (c.result == 0) {
            // Fatal, because Calls()[0] is read next; a failure here also ends the remaining
            // cases.
            ASSERT_EQ(fake.CallCount(), 1u);
            EXPECT_EQ(fake.Calls()[0].text, c.message);
            EXPECT_EQ(fake.Calls()[0].owner, dialog.Handle());
            EXPECT_EQ(link.m_unitHost, "Localhost");
        } else {
            EXPECT_EQ(dialog.result(), IDOK);
            EXPECT_EQ(fake.CallCount(), 0u);
            EXPECT_EQ(link.m_unitHost, c.host);
            EXPECT_EQ(link.m_connectPort, 9000);
        }
    }
}

TEST(HostAddressDialogGuiTest, TheEditTakesSixtyFourCharactersAndThePortIsFixed) {
    CUnitLink link(NO_WINDOW);
    CHostAddressDialog dialog(link);
    dialog.show();
    auto* edit = FindControl<QLineEdit>(&dialog, IDC_HOST_EDIT);
    // 65 key presses, one past the limit: the last is dropped and 64 remain.
    QTest::keyClicks(edit, QString(65, QLatin1Char('h')));
    EXPECT_EQ(edit->text().size(), 64);
    auto* port = FindControl<QLineEdit>(&dialog, IDC_PORT_EDIT);
    EXPECT_EQ(port->text(), QStringLiteral("9000"));
    EXPECT_FALSE(port->isEnabled());
    KeepScreenshot(&dialog, QStringLiteral("host_address"));
    ClickControl(&dialog, IDOK);
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_EQ(link.m_unitHost, std::string(64, 'h'));

    // A second dialog on the same link: Esc discards "other", so the link keeps the 64 characters
    // that the first dialog gave it.
    CHostAddressDialog cancelled(link);
    cancelled.show();
    FindControl<QLineEdit>(&cancelled, IDC_HOST_EDIT)->setText(QStringLiteral("other"));
    QTest::keyClick(&cancelled, Qt::Key_Escape);
    EXPECT_EQ(cancelled.result(), IDCANCEL);
    EXPECT_EQ(link.m_unitHost, std::string(64, 'h'));
}

TEST(PasswordDialogGuiTest, FourDigitsTypedMasked) {
    FakeMessageBox fake;
    ScopedMessageBox use(&fake);
    CPasswordDialog dialog;
    dialog.show();
    dialog.activateWindow();
    // A widget has the focus only in an active window, so the hasFocus() check below depends on
    // this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    auto* edit = FindControl<QLineEdit>(&dialog, IDC_PASSWORD_EDIT);
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    // The letter and the hyphen are dropped, which leaves "123", one digit short of what OK
    // accepts.
    QTest::keyClicks(edit, QStringLiteral("1a2-3"));
    EXPECT_EQ(edit->text(), QStringLiteral("123"));
    KeepScreenshot(&dialog, QStringLiteral("password"));
    ClickControl(&dialog, IDOK);
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(fake.CallCount(), 1u);
    EXPECT_EQ(fake.Calls()[0].text, APP_PASSWORD_TOO_SHORT);
    EXPECT_TRUE(edit->hasFocus());

    // Typing goes on after the kept "123": the 4 completes it and the 5 is over the limit.
    QTest::keyClicks(edit, QStringLiteral("45"));
    EXPECT_EQ(edit->text(), QStringLiteral("1234"));
    QTest::keyClick(edit, Qt::Key_Return);  // the default button
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), IDOK);
    // OK empties the edit, so the password can then be had only from TakePassword(), which hands
    // it out once and returns an empty string afterwards.
    EXPECT_EQ(edit->text(), QString());
    EXPECT_EQ(dialog.TakePassword(), "1234");
    EXPECT_EQ(dialog.TakePassword(), "");
}

using WriteConfirmDialogGuiTest = WriteBlockFlagsTest;

TEST_F(WriteConfirmDialogGuiTest, TicksToggleTheirBlocksAndOkNeedsOne) {
    FakeMessageBox fake;
    ScopedMessageBox use(&fake);
    CWriteConfirmDialog dialog;
    dialog.show();
    // The ids run in step with blocks of 500 entries: 2585 is 19 after 2566, and 19 * 500 = 9500,
    // the start of its range.
    struct Label {
        int id;
        const char16_t* text;
    } labels[] = {{2566, u"0000\uff5e0499"},
                  {2567, u"0500\uff5e0999"},
                  {2585, u"9500\uff5e9999"},
                  {2590, u"\u5185\u7dda\u96fb\u8a71\u5e33\u3092\u66f8\u8fbc\u3059\u308b"}};
    for (const Label& l : labels) {
        auto* box = FindControl<QCheckBox>(&dialog, l.id);
        ASSERT_NE(box, nullptr) << l.id;
        EXPECT_EQ(box->text(), QString::fromUtf16(l.text)) << l.id;
    }
    KeepScreenshot(&dialog, QStringLiteral("write_confirm"));

    // Ticked and unticked again: the flag must return to 0, so that the OK below finds nothing
    // ticked.
    ClickControl(&dialog, 2566);
    ClickControl(&dialog, 2566);
    EXPECT_FALSE(FindControl<QCheckBox>(&dialog, 2566)->isChecked());
    EXPECT_EQ(g_writeBlockFlags[0], 0);
    ClickControl(&dialog, IDOK);
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(fake.CallCount(), 1u);
    EXPECT_EQ(fake.Calls()[0].text, APP_WRITE_NOTHING_TICKED);

    ClickControl(&dialog, IDC_WRITE_EXTENSIONS);
    EXPECT_TRUE(FindControl<QCheckBox>(&dialog, IDC_WRITE_EXTENSIONS)->isChecked());
    ClickControl(&dialog, IDOK);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), IDOK);
    // Goes through the whole array, to catch a click that set a neighbouring block's flag too.
    for (int entry = 0; entry < WRITE_BLOCK_COUNT; ++entry) {
        EXPECT_EQ(g_writeBlockFlags[entry], entry == WRITE_BLOCK_EXTENSIONS ? 1 : 0) << entry;
    }
}

// The flags change at the click and not at OK, so Cancel does not take them back. Control 2570 is
// 4 after 2566, hence entry 4.
TEST_F(WriteConfirmDialogGuiTest, CancelKeepsWhatTheClicksSet) {
    CWriteConfirmDialog dialog;
    dialog.show();
    ClickControl(&dialog, 2570);
    ClickControl(&dialog, IDCANCEL);
    EXPECT_EQ(dialog.result(), IDCANCEL);
    EXPECT_EQ(g_writeBlockFlags[4], 1);
}

TEST(MessageDialogGuiTest, ShowsItsTextAsPlainTextCentredUnderTheErrorCaption) {
    CMessageDialog dialog;
    // The tags would make a label that detects its format show rich text. text() returns them
    // unchanged in either case, so the textFormat() check is the one that proves they are shown
    // literally.
    std::string text = std::string(APP_HOST_EMPTY) + "<b>x</b>";
    dialog.SetMessageText(text);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf16(u"\u30a8\u30e9\u30fc"));
    auto* label = FindControl<QLabel>(&dialog, IDC_MESSAGE_TEXT);
    EXPECT_EQ(label->text(), FromCp932(text));
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->alignment(), Qt::AlignCenter);
    KeepScreenshot(&dialog, QStringLiteral("message"));
    ClickControl(&dialog, IDOK);
    EXPECT_EQ(dialog.result(), IDOK);
}

}  // namespace
