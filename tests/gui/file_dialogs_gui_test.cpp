#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTreeView>

#include <gtest/gtest-spi.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/phone_book_file_form.h"
#include "app/texts.h"
#include "app/widgets/phone_book_file_dialog.h"
#include "platform/disk_space.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "platform/qt/qt_file_dialog.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_translation.h"
#include "platform/wait_cursor.h"
#include "testing/fake_disk_space.h"
#include "testing/fake_file_dialog.h"
#include "testing/fake_wait_cursor.h"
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

// The dialog's name box.
QLineEdit* NameBox(QFileDialog* dialog) { return dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }

// Types the name into the name box over what it holds, as the user does.
void TypeFileName(QFileDialog* dialog, const QString& name) {
    QLineEdit* box = NameBox(dialog);
    ASSERT_NE(box, nullptr);
    box->selectAll();
    QTest::keyClicks(box, name);
}

// Runs the Qt file dialog for the request; once it is in front, `act` works
// on it and ends it. A dialog still open afterwards fails the test and is
// closed.
std::optional<std::string> DriveFileDialog(const FileDialogRequest& request,
                                           const std::function<void(QFileDialog*)>& act) {
    ActOnModalWidget<QFileDialog> actor([&](QFileDialog* dialog) {
        act(dialog);
        if (!dialog->isVisible()) return;
        const QLineEdit* box = NameBox(dialog);
        ADD_FAILURE() << "the file dialog took no file: its name box holds \""
                      << (box ? box->text().toStdString() : std::string("(no name box)")) << "\" in "
                      << dialog->directory().path().toStdString();
        dialog->reject();
    });
    QtFileDialog qt;
    std::optional<std::string> chosen = qt.Choose(request);
    EXPECT_TRUE(actor.Acted());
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
        // The user finds the focus in the name box, types and confirms. A
        // name that does not exist is handed back: the caller tells the user.
        ASSERT_EQ(QApplication::focusWidget(), NameBox(dialog));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("book"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    EXPECT_EQ(chosen, folder.File("book.dat3"));

    FileDialogRequest save{FileDialogMode::Save, APP_FILE_SAVE_TITLE, APP_CSV_FILE_FILTER, "csv"};
    chosen = DriveFileDialog(save, [&](QFileDialog* dialog) {
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_FALSE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
        dialog->setDirectory(QString::fromStdString(folder.Path()));
        TypeFileName(dialog, QStringLiteral("history"));
        static_cast<QDialog*>(dialog)->accept();  // the file dialog's own accept
    });
    EXPECT_EQ(chosen, folder.File("history.csv"));

    chosen = DriveFileDialog(save, [](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_FALSE(chosen.has_value());
}

// Once the dialog is in front, its name box holds the focus and selectFile()
// leaves it alone; the accept then finds it empty, opens the folder and keeps
// the dialog open. The driver fails the test and closes the dialog instead
// of waiting for it.
void AcceptAnEmptyName() {
    FileDialogRequest open{FileDialogMode::Open, APP_FILE_OPEN_TITLE, APP_SPEED_DIAL_FILE_FILTER, "dat3"};
    std::optional<std::string> chosen = DriveFileDialog(open, [](QFileDialog* dialog) {
        dialog->selectFile(QStringLiteral("book"));
        static_cast<QDialog*>(dialog)->accept();  // the file dialog's own accept
    });
    EXPECT_FALSE(chosen.has_value());
}

TEST(QtFileDialogGuiTest, ADialogLeftOpenByTheTestFailsItWithTheNameBoxInsteadOfHanging) {
    EXPECT_NONFATAL_FAILURE(AcceptAnEmptyName(), "the file dialog took no file: its name box holds \"\" in ");
}

// A name typed without its extension takes the extension of the file type
// the user picked, not that of the first type.
TEST(QtFileDialogGuiTest, ANameWithoutExtensionTakesThatOfThePickedFileType) {
    TempFolder folder;
    FileDialogRequest save{FileDialogMode::Save, APP_FILE_SAVE_TITLE, APP_SPEED_DIAL_FILE_FILTER, "dat3"};
    for (int type : {1, 0}) {
        std::optional<std::string> chosen = DriveFileDialog(save, [&](QFileDialog* dialog) {
            dialog->setDirectory(QString::fromStdString(folder.Path()));
            auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            ASSERT_NE(types, nullptr);
            // As the user picks it, with the keyboard.
            types->setFocus();
            QTest::keyClick(types, type == 1 ? Qt::Key_Down : Qt::Key_Up);
            EXPECT_EQ(dialog->selectedNameFilter(), types->itemText(type));
            TypeFileName(dialog, QStringLiteral("book"));
            static_cast<QDialog*>(dialog)->accept();  // the file dialog's own accept
        });
        EXPECT_EQ(chosen, folder.File(type == 1 ? "book.csv" : "book.dat3")) << type;
    }
}

// The labels and the buttons of a Qt file dialog, as the user reads them.
std::vector<QString> TextsOf(QFileDialog* dialog) {
    std::vector<QString> texts;
    for (const char* label : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
        auto* found = dialog->findChild<QLabel*>(QString::fromLatin1(label));
        texts.push_back(found ? found->text() : QStringLiteral("<none>"));
    }
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    for (QDialogButtonBox::StandardButton button :
         {dialog->acceptMode() == QFileDialog::AcceptOpen ? QDialogButtonBox::Open : QDialogButtonBox::Save,
          QDialogButtonBox::Cancel}) {
        QPushButton* found = buttons ? buttons->button(button) : nullptr;
        texts.push_back(found ? found->text() : QStringLiteral("<none>"));
    }
    return texts;
}

std::vector<QString> Utf16Texts(std::initializer_list<const char16_t*> texts) {
    std::vector<QString> converted;
    for (const char16_t* text : texts) converted.push_back(QString::fromUtf16(text));
    return converted;
}

TEST(QtFileDialogGuiTest, QtsJapaneseTranslationNamesTheLabelsAndButtons) {
    QtJapaneseTranslation translation;
    ASSERT_TRUE(translation.Loaded()) << translation.File().toStdString();
    struct Case {
        FileDialogMode mode;
        const char* screenshot;
        const char16_t* accept;
    } cases[] = {{FileDialogMode::Open, "file_open_japanese", u"開く(&O)"},   // 開く
                 {FileDialogMode::Save, "file_save_japanese", u"保存(&S)"}};  // 保存
    for (const Case& c : cases) {
        FileDialogRequest request{c.mode, APP_FILE_OPEN_TITLE, APP_SPEED_DIAL_FILE_FILTER, "dat3"};
        DriveFileDialog(request, [&](QFileDialog* dialog) {
            // アドレス: / ファイル名(&N): / ファイルの種類: / キャンセル
            EXPECT_EQ(TextsOf(dialog),
                      Utf16Texts({u"アドレス:", u"ファイル名(&N):", u"ファイルの種類:", c.accept, u"キャンセル"}));
            KeepScreenshot(dialog, QString::fromLatin1(c.screenshot));
            dialog->reject();
        });
    }
}

// The room that a view leaves for the text of a cell of the width: a margin
// on each side of the text and, beside an icon, on each side of the icon.
int TextRoom(const QAbstractItemView* view, int width, bool icon) {
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const QSize iconSize = view->iconSize().isValid()
                               ? view->iconSize()
                               : QSize(view->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, view), 0);
    return width - 2 * margin - (icon ? iconSize.width() + 2 * margin : 0);
}

// The texts of the row whose name is `name` among the view's rows, or none.
QStringList RowTexts(const QTreeView* view, const QString& name) {
    const QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
        if (model->index(row, 0, view->rootIndex()).data().toString() != name) continue;
        QStringList texts;
        for (int column = 0; column < model->columnCount(view->rootIndex()); ++column)
            texts << model->index(row, column, view->rootIndex()).data().toString();
        return texts;
    }
    return {};
}

// Opened on a folder, the dialog shows each column's texts whole, the size,
// kind and date of each file written as on a Japanese desktop, and its side
// bar's names whole; it fits on a screen of 1280 x 800.
TEST(QtFileDialogGuiTest, TheDetailsShowWholeAndInJapanese) {
    QtJapaneseTranslation translation;
    ASSERT_TRUE(translation.Loaded()) << translation.File().toStdString();
    TempFolder folder;
    const QString fileName = QStringLiteral("着信履歴_20261217.csv");
    QFile file(QString::fromStdString(folder.Path()) + QLatin1Char('/') + fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(160000, 'x'));
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2026, 12, 17), QTime(7, 9)), QFileDevice::FileModificationTime));
    file.close();
    std::filesystem::create_directory(folder.File("archive"));

    FileDialogRequest save{FileDialogMode::Save, APP_FILE_SAVE_TITLE, APP_CSV_FILE_FILTER, "csv"};
    DriveFileDialog(save, [&](QFileDialog* dialog) {
        dialog->setViewMode(QFileDialog::Detail);  // as the user may have left it otherwise
        dialog->setDirectory(QString::fromStdString(folder.Path()));
        auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        auto* sidebar = dialog->findChild<QListView*>(QStringLiteral("sidebar"));
        ASSERT_NE(view, nullptr);
        ASSERT_NE(sidebar, nullptr);
        // The file system model reads the folder in a thread of its own.
        QStringList fileTexts, folderTexts;
        ASSERT_TRUE(RunEventsUntil([&] {
            fileTexts = RowTexts(view, fileName);
            folderTexts = RowTexts(view, QStringLiteral("archive"));
            return fileTexts.size() == 4 && !fileTexts[3].isEmpty() && folderTexts.size() == 4;
        })) << fileTexts.join(QLatin1Char('|')).toStdString();
        const QString separator = QStringLiteral(" | ");
        EXPECT_EQ(fileTexts.join(separator).toStdString(),
                  (fileName + QStringLiteral(" | 156.25 KiB | CSV ファイル | 2026/12/17 07:09")).toStdString());
        EXPECT_EQ(folderTexts.mid(0, 3).join(separator).toStdString(),
                  QStringLiteral("archive |  | ファイル フォルダー").toStdString());
        KeepScreenshot(dialog, QStringLiteral("file_details_japanese"));
        // On a real X server, the whole screen as well: the dialog with its frame.
        if (QGuiApplication::platformName() == QStringLiteral("xcb"))
            KeepScreenshot(dialog->screen()->grabWindow(0), QStringLiteral("file_details_japanese_xcb"));

        const QFontMetrics metrics(view->font());
        const QHeaderView* header = view->header();
        for (int column = 0; column < 4; ++column) {
            SCOPED_TRACE(header->model()->headerData(column, Qt::Horizontal).toString().toStdString());
            EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column));
            for (const QStringList& texts : {fileTexts, folderTexts}) {
                EXPECT_LE(metrics.horizontalAdvance(texts[column]),
                          TextRoom(view, header->sectionSize(column), column == 0))
                    << texts[column].toStdString();
            }
        }
        // No column is cut off at the view's right edge.
        EXPECT_LE(header->sectionPosition(3) + header->sectionSize(3), view->viewport()->width());

        const QFontMetrics sidebarMetrics(sidebar->font());
        ASSERT_GT(sidebar->model()->rowCount(), 0);
        for (int row = 0; row < sidebar->model()->rowCount(); ++row) {
            const QString name = sidebar->model()->index(row, 0).data().toString();
            EXPECT_LE(sidebarMetrics.horizontalAdvance(name),
                      TextRoom(sidebar, sidebar->viewport()->width() - 2 * sidebar->spacing(), true))
                << name.toStdString();
        }
        EXPECT_LE(dialog->frameGeometry().width(), 1280);
        EXPECT_LE(dialog->frameGeometry().height(), 800);
        dialog->reject();
    });
}

// Without a readable translation nothing is installed: the dialog keeps
// Qt's English texts and works as before.
TEST(QtFileDialogGuiTest, WithoutTheTranslationTheDialogStaysEnglishAndWorks) {
    struct Case {
        const char* what;
        const char* content;  // of qtbase_ja.qm; nullptr: no such file
    } cases[] = {{"missing", nullptr}, {"empty", ""}, {"not a translation", "<TS version=\"2.1\"/>"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        if (c.content) TempFolder::WriteBytes(folder.File("qtbase_ja.qm"), c.content);
        QtJapaneseTranslation translation(QString::fromStdString(folder.Path()));
        EXPECT_FALSE(translation.Loaded());
        EXPECT_EQ(translation.File().toStdString(), folder.File("qtbase_ja.qm"));
        FileDialogRequest open{FileDialogMode::Open, APP_FILE_OPEN_TITLE, APP_SPEED_DIAL_FILE_FILTER, "dat3"};
        std::optional<std::string> chosen = DriveFileDialog(open, [&](QFileDialog* dialog) {
            EXPECT_EQ(TextsOf(dialog), (std::vector<QString>{QStringLiteral("Look in:"), QStringLiteral("File &name:"),
                                                             QStringLiteral("Files of type:"), QStringLiteral("&Open"),
                                                             QStringLiteral("Cancel")}));
            dialog->setDirectory(QString::fromStdString(folder.Path()));
            TypeFileName(dialog, QStringLiteral("book"));
            static_cast<QDialog*>(dialog)->accept();  // the file dialog's own accept
        });
        EXPECT_EQ(chosen, folder.File("book.dat3"));
    }
}

}  // namespace
