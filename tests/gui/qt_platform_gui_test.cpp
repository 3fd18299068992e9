#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <atomic>
#include <thread>

#include "app/file_choice.h"
#include "app/message_form.h"
#include "app/texts.h"
#include "app/widgets/message_dialog.h"
#include "phonebook/file_reading.h"
#include "platform/message_box.h"
#include "platform/qt/qt_text.h"
#include "platform/wait_cursor.h"
#include "tests/gui/gui_support.h"

namespace {

// Asks on another thread; once the user-interface thread has brought the
// modal widget of the given type in front, runs the action on it from the
// widget's own event loop, checking first that the asking thread waits.
// Gives the answer; 0 when no widget was shown, or the asking thread did not
// end, within 10 seconds.
template <typename Widget>
int AnswerFromAnotherThread(const std::function<int()>& ask, const std::function<void(Widget*)>& action) {
    std::atomic<int> answer{0};
    std::atomic<bool> asked{false};
    std::thread asker([&] {
        answer = ask();
        asked = true;
    });
    ActOnModalWidget<Widget> actor([&](Widget* found) {
        EXPECT_FALSE(asked) << "the asking thread waits for the answer";
        action(found);
    });
    EXPECT_TRUE(RunEventsUntil([&] { return actor.Acted() && asked; }));
    asker.join();
    return answer;
}

QPushButton* ButtonWithText(QMessageBox* box, const QString& text) {
    for (QAbstractButton* b : box->buttons()) {
        if (b->text() == text) return qobject_cast<QPushButton*>(b);
    }
    return nullptr;
}

TEST(QtMessageBoxGuiTest, AnotherThreadAsksWhileTheUserInterfaceRunsItsLoop) {
    std::string text = std::string(APP_HOST_EMPTY) + "<i>";
    int answer = AnswerFromAnotherThread<QMessageBox>(
        [&] {
            return ShowMessageBox(NO_WINDOW, text, MessageForm::Caption(), MB_YESNOCANCEL | MB_DEFBUTTON2,
                                  MB_ICONQUESTION);
        },
        [&](QMessageBox* box) {
            EXPECT_EQ(box->windowTitle(), QString::fromUtf16(u"\u30a8\u30e9\u30fc"));
            EXPECT_EQ(box->text(), FromCp932(text));
            EXPECT_EQ(box->textFormat(), Qt::PlainText);
            EXPECT_EQ(box->icon(), QMessageBox::Question);
            QPushButton* yes = ButtonWithText(box, QString::fromUtf16(u"\u306f\u3044"));
            QPushButton* no = ButtonWithText(box, QString::fromUtf16(u"\u3044\u3044\u3048"));
            QPushButton* cancel = ButtonWithText(box, QString::fromUtf16(u"\u30ad\u30e3\u30f3\u30bb\u30eb"));
            ASSERT_TRUE(yes && no && cancel);
            EXPECT_EQ(box->defaultButton(), no);
            EXPECT_EQ(box->escapeButton(), cancel);
            KeepScreenshot(box, QStringLiteral("message_box_yes_no_cancel"));
            QTest::mouseClick(no, Qt::LeftButton);
        });
    EXPECT_EQ(answer, IDNO);
}

bool IsJapaneseLetter(QChar c) {
    char16_t u = c.unicode();
    return (u >= 0x3041 && u <= 0x30ff) || (u >= 0x4e00 && u <= 0x9fff);
}

bool IsHiragana(QChar c) { return c.unicode() >= 0x3041 && c.unicode() <= 0x309f; }

// Whether a line break between two lines of Japanese letters parts two
// phrases: after the particle or ending (hiragana) of one, before the word
// (kanji or katakana) of the next, or before ください after the te-form.
bool BreaksBetweenPhrases(const QString& before, const QString& after) {
    return IsHiragana(before.back()) && (!IsHiragana(after.front()) || after.startsWith(u"ください"));
}

QLabel* TextLabel(QMessageBox* box) { return box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")); }

// Every line of the box's text fits its label, so that Qt breaks none of
// them further.
void ExpectEveryLineFitsTheLabel(QMessageBox* box) {
    QLabel* label = TextLabel(box);
    ASSERT_NE(label, nullptr);
    for (const QString& line : label->text().split(u'\n')) {
        EXPECT_LE(label->fontMetrics().horizontalAdvance(line), label->contentsRect().width()) << line.toStdString();
    }
}

TEST(QtMessageBoxGuiTest, ALongLineIsBrokenWhereAJapaneseReaderBreaksItAndTheBoxKeepsItsWidth) {
    // Rows read in part: a line whose parenthesis the box's width ends in.
    FileReadReport report;
    report.stored = 40;
    report.NoteInPart(12, 12);
    for (int i = 0; i < 11; ++i) report.NoteInPart(20 + i, 3);
    const std::string rowsInPart = FileReadMessage(0, report, APP_FILE_NO_SPEED_DIAL_ROWS).value().text;
    for (const std::string& text : {std::string(APP_FILE_NOT_SHIFT_JIS), rowsInPart}) {
        int answer = AnswerFromAnotherThread<QMessageBox>(
            [&] { return ShowMessageBox(NO_WINDOW, text, MessageForm::Caption(), MB_OK, MB_ICONWARNING); },
            [&](QMessageBox* box) {
                ExpectEveryLineFitsTheLabel(box);
                QString given = FromCp932(text);
                QString shown = TextLabel(box)->text();
                EXPECT_EQ(box->text(), shown);
                EXPECT_GT(shown.count(u'\n'), given.count(u'\n')) << shown.toStdString();
                // The words are those given: only blanks at a break are left off.
                EXPECT_EQ(QString(shown).remove(u'\n').remove(u' '), QString(given).remove(u'\n').remove(u' '));
                QStringList lines = shown.split(u'\n');
                for (qsizetype i = 0; i < lines.size(); ++i) {
                    // Each bracketed phrase, short beside the box, is whole on
                    // its line.
                    EXPECT_EQ(lines[i].count(u'（'), lines[i].count(u'）')) << lines[i].toStdString();
                    EXPECT_EQ(lines[i].count(u'「'), lines[i].count(u'」')) << lines[i].toStdString();
                    if (i == 0 || lines[i].isEmpty() || lines[i - 1].isEmpty()) continue;
                    if (IsJapaneseLetter(lines[i - 1].back()) && IsJapaneseLetter(lines[i].front())) {
                        EXPECT_TRUE(BreaksBetweenPhrases(lines[i - 1], lines[i]))
                            << lines[i - 1].toStdString() << " / " << lines[i].toStdString();
                    }
                }
                // No wider than QMessageBox makes the box of a long text.
                EXPECT_LE(box->width(), std::min(box->screen()->availableGeometry().width() / 2, 500));
                if (text == APP_FILE_NOT_SHIFT_JIS) KeepScreenshot(box, QStringLiteral("message_box_long_japanese"));
                QTest::keyClick(box, Qt::Key_Escape);
            });
        EXPECT_EQ(answer, IDOK);
    }
}

TEST(QtMessageBoxGuiTest, AnAddressStaysWholeOnItsLineUnlessWiderThanTwoThirdsOfTheScreen) {
    // At 9 points, wider than half the offscreen screen, and much wider than
    // all of it.
    const std::string address = "http://127.0.0.1:8080/" + std::string(48, 'a');
    const std::string overlong = "http://127.0.0.1:8080/" + std::string(200, 'b');
    for (const std::string& text : {APP_BROWSER_NOT_STARTED + address + "\n", APP_BROWSER_NOT_STARTED + overlong}) {
        int answer = AnswerFromAnotherThread<QMessageBox>(
            [&] { return ShowMessageBox(NO_WINDOW, text, MessageForm::Caption(), MB_OK, MB_ICONWARNING); },
            [&](QMessageBox* box) {
                ExpectEveryLineFitsTheLabel(box);
                if (text.find(address) != std::string::npos) {
                    EXPECT_TRUE(box->text().split(u'\n').contains(QString::fromStdString(address)))
                        << box->text().toStdString();
                    EXPECT_GT(box->width(), box->screen()->availableGeometry().width() / 2);
                }
                EXPECT_LE(box->width(), box->screen()->availableGeometry().width() * 2 / 3);
                QTest::keyClick(box, Qt::Key_Escape);
            });
        EXPECT_EQ(answer, IDOK);
    }
}

TEST(QtMessageBoxGuiTest, TheOwnersWidgetOwnsTheBoxAndEscAnswersOkWhenOkIsAlone) {
    CMessageDialog owner;
    owner.show();
    WindowHandle ownerWindow = owner.Handle();
    int answer = AnswerFromAnotherThread<QMessageBox>(
        [&] { return ShowMessageBox(ownerWindow, "t", "c", MB_OK, MB_ICONWARNING); },
        [&](QMessageBox* box) {
            EXPECT_EQ(box->parentWidget(), &owner);
            EXPECT_EQ(box->icon(), QMessageBox::Warning);
            QTest::keyClick(box, Qt::Key_Escape);
        });
    EXPECT_EQ(answer, IDOK);
    // A window whose native pointer is not a widget of this layer owns
    // nothing.
    int notAWidget = 0;
    WindowHandle plain = RegisterWindow("plain", {}, &notAWidget);
    answer = AnswerFromAnotherThread<QMessageBox>(
        [&] { return ShowMessageBox(plain, "t", "c", MB_OKCANCEL, MB_ICONWARNING); },
        [&](QMessageBox* box) {
            EXPECT_EQ(box->parentWidget(), nullptr);
            QTest::keyClick(box, Qt::Key_Escape);
        });
    EXPECT_EQ(answer, IDCANCEL);
    UnregisterWindow(plain);
}

TEST(QtMessageBoxGuiTest, TheErrorDialogOfAWorkerIsTheMessageDialog) {
    int answer = AnswerFromAnotherThread<CMessageDialog>(
        [] { return ShowMessageDialog(APP_WRITE_NOTHING_TICKED); },
        [](CMessageDialog* dialog) {
            EXPECT_EQ(FindControl<QLabel>(dialog, IDC_MESSAGE_TEXT)->text(), FromCp932(APP_WRITE_NOTHING_TICKED));
            KeepScreenshot(dialog, QStringLiteral("message_dialog_from_worker"));
            ClickControl(dialog, IDOK);
        });
    EXPECT_EQ(answer, IDOK);
}

TEST(QtWaitCursorGuiTest, WaitThenArrowFromAnyThread) {
    SetWaitCursor(1);
    SetWaitCursor(1);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    SetWaitCursor(0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    std::thread other([] { SetWaitCursor(1); });
    other.join();
    EXPECT_TRUE(RunEventsUntil([] { return QGuiApplication::overrideCursor() != nullptr; }));
    SetWaitCursor(0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
