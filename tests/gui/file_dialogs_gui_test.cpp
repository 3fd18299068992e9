#include <QApplication>
#include <QFileDialog>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <string>

#include "app/texts.h"
#include "app/widgets/phone_book_file_dialog.h"
#include "platform/app_globals.h"
#include "platform/disk_space.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "platform/qt/qt_file_dialog.h"
#include "platform/qt/qt_text.h"
#include "platform/wait_cursor.h"
#include "tests/gui/gui_support.h"
#include "tests/support/temp_folder.h"

namespace {

// Records what the dialog showed at the moment a message box was asked for.
class BoxWatchingDialog : public IMessageBox {
public:
    explicit BoxWatchingDialog(std::function<void()> look) : m_look(std::move(look)) {}
    int Show(WindowHandle owner, const std::string& text, const std::string&, uint32_t buttons, uint32_t) override {
        owners.push_back(owner);
        texts.push_back(text);
        m_look();
        return DefaultMessageBoxAnswer(buttons);
    }
    std::vector<WindowHandle> owners;
    std::vector<std::string> texts;

private:
    std::function<void()> m_look;
};

bool ButtonsEnabled(const QWidget* dialog) {
    bool all = true;
    for (int id : {IDC_SPEED_DIAL_FILE, IDC_EXTENSION_FILE, IDCANCEL})
        all = all && FindControl<QWidget>(dialog, id)->isEnabled();
    return all;
}

TEST(PhoneBookFileDialogGuiTest, ButtonsAndAScreenshot) {
    g_fileDialogMode = FILE_DIALOG_READ;
    CPhoneBookFileDialog dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), FromCp932(APP_FILE_DIALOG_CAPTION));
    struct Button {
        int id;
        const char16_t* text;
    } buttons[] = {{IDC_SPEED_DIAL_FILE, u"\u96fb\u8a71\u5e33\u30d5\u30a1\u30a4\u30eb"},
                   {IDC_EXTENSION_FILE, u"\u5185\u7dda\u96fb\u8a71\u5e33\u30d5\u30a1\u30a4\u30eb"},
                   {IDCANCEL, u"\u30ad\u30e3\u30f3\u30bb\u30eb"}};
    for (const Button& b : buttons) {
        auto* button = FindControl<QPushButton>(&dialog, b.id);
        ASSERT_NE(button, nullptr) << b.id;
        EXPECT_EQ(button->text(), QString::fromUtf16(b.text));
    }
    EXPECT_TRUE(dialog.Form().ReadMode());
    KeepScreenshot(&dialog, QStringLiteral("phone_book_file"));
    ClickControl(&dialog, IDCANCEL);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), IDCANCEL);
}

TEST(PhoneBookFileDialogGuiTest, AFailedSaveGivesTheButtonsTheCloseItemAndTheCursorBack) {
    g_fileDialogMode = FILE_DIALOG_SAVE;
    TempFolder folder;
    FakeFileDialog files;
    files.Answer(folder.File("no-such-folder/book.dat3"));
    ScopedFileDialog useFiles(&files);
    FakeDiskSpace disk(uint64_t(1) << 40);
    ScopedDiskSpace useDisk(&disk);
    FakeWaitCursor cursor;
    ScopedWaitCursor useCursor(&cursor);

    CPhoneBookFileDialog dialog;
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    FindControl<QWidget>(&dialog, IDCANCEL)->setFocus();
    bool enabledDuringBox = true;
    bool blockedDuringBox = false;
    bool closedDuringBox = true;
    BoxWatchingDialog boxes([&] {
        enabledDuringBox = ButtonsEnabled(&dialog);
        blockedDuringBox = dialog.CloseBlocked();
        dialog.close();
        closedDuringBox = !dialog.isVisible();
    });
    ScopedMessageBox useBoxes(&boxes);
    EXPECT_FALSE(dialog.Form().ReadMode());
    ClickControl(&dialog, IDC_SPEED_DIAL_FILE);

    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], APP_FILE_DATA_SAVE_FAILED);
    EXPECT_EQ(boxes.owners[0], dialog.Handle());
    // While the save ran: the buttons off, the dialog not to be closed.
    EXPECT_FALSE(enabledDuringBox);
    EXPECT_TRUE(blockedDuringBox);
    EXPECT_FALSE(closedDuringBox);
    // Afterwards all is back, the focus on the button that started it.
    EXPECT_TRUE(ButtonsEnabled(&dialog));
    EXPECT_FALSE(dialog.CloseBlocked());
    EXPECT_EQ(cursor.Calls(), (std::vector<bool>{true, false}));
    EXPECT_TRUE(FindControl<QWidget>(&dialog, IDC_SPEED_DIAL_FILE)->hasFocus());
    EXPECT_EQ(g_phoneBookFileKind, 1);
    EXPECT_TRUE(dialog.isVisible());
    dialog.close();
    EXPECT_FALSE(dialog.isVisible());
}

// Runs the Qt file dialog for the request; once it shows, `act` works on it.
std::optional<std::string> DriveFileDialog(const FileDialogRequest& request,
                                           const std::function<void(QFileDialog*)>& act) {
    bool acted = false;
    QTimer timer;
    ActOnModalWidget<QFileDialog>(timer, acted, act);
    QtFileDialog qt;
    std::optional<std::string> chosen = qt.Choose(request);
    EXPECT_TRUE(acted);
    return chosen;
}

TEST(QtFileDialogGuiTest, TheRequestSetsUpTheDialog) {
    TempFolder folder;
    FileDialogRequest open{FileDialogMode::Open, APP_FILE_OPEN_TITLE, APP_SPEED_DIAL_FILE_FILTER, "dat3"};
    std::optional<std::string> chosen = DriveFileDialog(open, [&](QFileDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), FromCp932(APP_FILE_OPEN_TITLE));
        EXPECT_EQ(dialog->nameFilters(),
                  (QStringList{FromCp932("dat3\xcc\xa7\xb2\xd9 (*.dat3)"), FromCp932("csv\xcc\xa7\xb2\xd9 (*.csv)")}));
        EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("dat3"));
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
        dialog->setDirectory(QString::fromStdString(folder.Path()));
        KeepScreenshot(dialog, QStringLiteral("file_open"));
        // A name that does not exist is handed back: the caller tells the user.
        dialog->selectFile(QStringLiteral("book"));
        static_cast<QDialog*>(dialog)->accept();  // the file dialog's own accept
    });
    EXPECT_EQ(chosen, folder.File("book.dat3"));

    FileDialogRequest save{FileDialogMode::Save, APP_FILE_SAVE_TITLE, APP_CSV_FILE_FILTER, "csv"};
    chosen = DriveFileDialog(save, [&](QFileDialog* dialog) {
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_FALSE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
        dialog->setDirectory(QString::fromStdString(folder.Path()));
        dialog->selectFile(QStringLiteral("history"));
        static_cast<QDialog*>(dialog)->accept();  // the file dialog's own accept
    });
    EXPECT_EQ(chosen, folder.File("history.csv"));

    chosen = DriveFileDialog(save, [](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_FALSE(chosen.has_value());
}

}  // namespace
