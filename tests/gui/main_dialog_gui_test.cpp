// The main dialog as the user sees it: its controls, the three ways out
// (button, Esc, close box) with both answers, and a whole session against
// the simulated main unit with the dialogs typed into: the phone book read,
// an entry edited in the browser and saved to a file, the call history read,
// the phone book written back; and whose windows the dialogs, the boxes and
// the progress dialogs are, so that each stands in front of its owner.
#include <QFileDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <thread>

#include "app/main_app.h"
#include "app/main_dialog_form.h"
#include "app/widgets/host_address_dialog.h"
#include "app/widgets/main_dialog.h"
#include "app/widgets/menu_dialogs.h"
#include "app/widgets/message_dialog.h"
#include "app/widgets/password_dialog.h"
#include "app/widgets/phone_book_file_dialog.h"
#include "app/widgets/write_confirm_dialog.h"
#include "app/write_confirm_form.h"
#include "engine/system_image.h"
#include "link/transfer.h"
#include "link/unit_link.h"
#include "phonebook/call_history.h"
#include "phonebook/phone_book_image.h"
#include "phonebook/speed_dial.h"
#include "platform/browser_launcher.h"
#include "platform/disk_space.h"
#include "platform/file_dialog.h"
#include "platform/local_clock.h"
#include "platform/memory_status.h"
#include "platform/message_box.h"
#include "platform/qt/qt_file_dialog.h"
#include "platform/qt/qt_message_box.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/qt_text.h"
#include "testing/fake_browser_launcher.h"
#include "testing/fake_disk_space.h"
#include "testing/fake_file_dialog.h"
#include "testing/fake_memory_status.h"
#include "testing/fake_message_box.h"
#include "tests/gui/gui_support.h"
#include "tests/support/http_exchange.h"
#include "tests/support/image_fixture.h"
#include "tests/support/reserved_port.h"
#include "tests/support/simulated_unit.h"
#include "tests/support/sjis_literal.h"
#include "tests/support/temp_folder.h"

namespace {

QString Utf16(const char16_t* text) { return QString::fromUtf16(text); }

QString TextOf(const QWidget* dialog, int id) {
    if (auto* label = FindControl<QLabel>(dialog, id)) return label->text();
    if (auto* button = FindControl<QAbstractButton>(dialog, id)) return button->text();
    return QStringLiteral("<none>");
}

// The link's pauses advance a virtual clock and let Qt run its events
// once, so that a whole transfer takes no real waiting and the windows stay
// painted.
class PumpingClockSeam : public ITimeSeam {
public:
    void Sleep(uint32_t milliseconds) override {
        m_now += milliseconds;
        QtPumpPass();
    }
    void PumpMessages() override { QtPumpPass(); }
    uint64_t Now() const { return m_now.load(); }

private:
    std::atomic<uint64_t> m_now{0};
};

// Acts on every modal widget that shows, by its type, from a timer (each
// modal widget runs its own event loop meanwhile).
class ModalWatch {
public:
    ModalWatch() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal->property(kActed).toBool() || !m_action) return;
            modal->setProperty(kActed, true);
            m_action(modal);
        });
        m_timer.start(10);
    }
    void OnModal(std::function<void(QWidget*)> action) { m_action = std::move(action); }

private:
    static constexpr const char* kActed = "actedOnByTheTest";
    QTimer m_timer;
    std::function<void(QWidget*)> m_action;
};

// A main unit that answers a phone-book read with one extension and one
// speed-dial entry (0000: 0312345678), on the seam's clock.
SimulatedUnitConfig PhoneBookUnit(const PumpingClockSeam& seam) {
    SimulatedUnitConfig config;
    config.connectBackPort = [] { return App().m_unitLink->ListenPortInUse(); };
    config.clock = [&seam] { return seam.Now(); };
    config.documents["naisen.txt"] =
        "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<root>\r\n<naisen>\n101,101,,,\n\n</naisen>\r\n</root>\r\n";
    config.documents["sys-tan.txt"] =
        "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<root>\r\n<systan>\n"
        "0000,0312345678,,,0,01,0,\n\n</systan>\r\n</root>\r\n";
    return config;
}

// Types the simulated unit's address into the host dialog, or its password
// into the password dialog, and confirms; false for any other widget.
bool AnswerHostOrPassword(QWidget* modal) {
    if (auto* host = dynamic_cast<CHostAddressDialog*>(modal)) {
        FindControl<QLineEdit>(host, IDC_HOST_EDIT)->setText(QStringLiteral("127.0.0.1"));
        KeepScreenshot(host, QStringLiteral("host_typed_into"));
        ClickControl(host, IDOK);
        return true;
    }
    if (auto* password = dynamic_cast<CPasswordDialog*>(modal)) {
        QTest::keyClicks(FindControl<QLineEdit>(password, IDC_PASSWORD_EDIT), QStringLiteral("1234"));
        ClickControl(password, IDOK);
        return true;
    }
    return false;
}

class MainDialogGuiTest : public ImageTest {
protected:
    FakeMessageBox boxes;
    ScopedMessageBox boxScope{&boxes};
};

}  // namespace

TEST_F(MainDialogGuiTest, ScreenshotShowsTheButtonsTheNoticeAndTheVersions) {
    CMainApp app;
    CMainDialog dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), Utf16(u"短縮設定/内線着信履歴用プログラム（qV/K）"));
    struct Case {
        int id;
        const char16_t* text;
    } cases[] = {
        {IDC_READ_PHONE_BOOK, u"電話帳データの読込"},
        {IDC_WRITE_PHONE_BOOK, u"電話帳データの書込"},
        {IDC_EDIT_PHONE_BOOK, u"電話帳データの編集"},
        {IDC_READ_HISTORY, u"内線着信履歴の読込"},
        {IDC_HISTORY_MENU, u"内線着信履歴の\n表示・ファイル操作"},
        {IDC_EXIT, u"終了"},
        {IDC_VERSION_TEXT, u"バージョン： \tVer 5.2.0.1"},
        {IDC_UNIT_VERSIONS_TEXT, u"対応主装置版数：「1-X」～「5-X」"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextOf(&dialog, c.id), Utf16(c.text)) << c.id;
        if (c.id != IDC_VERSION_TEXT && c.id != IDC_UNIT_VERSIONS_TEXT) {
            EXPECT_TRUE(FindControl<QWidget>(&dialog, c.id)->isVisible()) << c.id;
        }
    }
    for (int id : {IDC_DUPLICATE_CHECK_OFF, IDC_DUPLICATE_CHECK_ON, IDC_MEMORY_600, IDC_MEMORY_990}) {
        auto* radio = FindControl<QRadioButton>(&dialog, id);
        ASSERT_NE(radio, nullptr) << id;
        EXPECT_FALSE(radio->isVisible()) << id;
    }
    EXPECT_TRUE(FindControl<QRadioButton>(&dialog, IDC_DUPLICATE_CHECK_ON)->isChecked());
    EXPECT_TRUE(FindControl<QRadioButton>(&dialog, IDC_MEMORY_600)->isChecked());
    ASSERT_NE(app.m_unitLink, nullptr);
    EXPECT_EQ(app.m_unitLink->m_creatorWindow, dialog.Handle());
    KeepScreenshot(&dialog, QStringLiteral("main_dialog_") + QGuiApplication::platformName());
}

TEST_F(MainDialogGuiTest, EveryWayOutAsksAndOnlyYesEndsTheProgram) {
    struct Case {
        const char* what;
        std::function<void(CMainDialog&)> act;
        int result;
    } cases[] = {
        {"exit button", [](CMainDialog& d) { ClickControl(&d, IDC_EXIT); }, IDOK},
        {"Enter on the exit button",
         [](CMainDialog& d) {
             FindControl<QWidget>(&d, IDC_EXIT)->setFocus();
             QTest::keyClick(FindControl<QWidget>(&d, IDC_EXIT), Qt::Key_Return);
         },
         IDOK},
        {"Esc", [](CMainDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }, IDCANCEL},
        {"close box", [](CMainDialog& d) { d.close(); }, IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.Clear();
        int stops = 0, result = 0;
        CMainApp app(AppServices{{},
                                 [&] { ++stops; },
                                 [&](CMainApp&) {
                                     CMainDialog dialog;
                                     QTimer::singleShot(0, &dialog, [&] {
                                         boxes.Answer(IDNO);
                                         c.act(dialog);
                                         EXPECT_TRUE(dialog.isVisible());
                                         EXPECT_EQ(boxes.CallCount(), 1u);
                                         boxes.Answer(IDYES);
                                         c.act(dialog);
                                     });
                                     result = dialog.DoModal();
                                 }});
        EXPECT_EQ(app.Run(), 0);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(boxes.CallCount(), 2u);
        EXPECT_EQ(stops, 1);
        EXPECT_EQ(app.m_unitLink, nullptr);
    }
}

TEST_F(MainDialogGuiTest, AfterAMenuTheDialogIsShownNormallyEvenWhenItWasMinimised) {
    CMainApp app;
    CMainDialog dialog;
    dialog.show();
    for (int button : {IDC_EDIT_PHONE_BOOK, IDC_HISTORY_MENU}) {
        dialog.showMinimized();
        ASSERT_TRUE(dialog.isMinimized());
        dialog.Form().OnClick(button);  // no menus installed: nothing opens
        EXPECT_FALSE(dialog.isMinimized()) << button;
        EXPECT_TRUE(dialog.isVisible()) << button;
    }
}

TEST_F(MainDialogGuiTest, WhileBusyNeitherEscNorTheCloseBoxAsks) {
    CMainApp app;
    CMainDialog dialog;
    dialog.show();
    dialog.EnableCloseItem(false);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    dialog.close();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(boxes.CallCount(), 0u);
    dialog.EnableCloseItem(true);
    dialog.close();
    EXPECT_EQ(boxes.CallCount(), 1u);
}

TEST_F(MainDialogGuiTest, EndToEndEditSaveReadTheHistoryAndWriteBackWithTheDialogsTypedInto) {
    TempFolder folder;
    // The editor's side: its pages, its port, the browser it opens, the
    // memory it needs, and the ".dat3" that the file dialog is answered.
    EditorPageFolder pages;
    ReservedPort editorPort;
    ASSERT_NE(editorPort.Port(), 0);
    FakeBrowserLauncher browser;
    ScopedBrowserLauncher useBrowser(&browser);
    FakeMemoryStatus memory(uint64_t(1) << 32);
    ScopedMemoryStatus useMemory(&memory);
    FakeDiskSpace disk(uint64_t(1) << 40);
    ScopedDiskSpace useDisk(&disk);
    const std::string savedBook = pages.folder.File("book.dat3");
    FakeFileDialog files;
    files.Answer(savedBook);
    ScopedFileDialog useFiles(&files);
    QtMenuDialogs menus;
    ScopedMenuDialogs useMenus(&menus);
    // Speed-dial entry 0005 as the browser's page posts it.
    const std::string editedEntry =
        "m070_0005n1=0455551234&m070_0005n2=E2E&m070_0005n3=abc&m070_0005n4=1&m070_0005n5=01&m070_0005n6=1";
    std::string editReply;
    bool menuClosed = false;

    PumpingClockSeam seam;
    ScopedTimeSeam seamScope(&seam);
    ScopedLocalClock clock(LocalDateTime{2024, 1, 2, 13, 4, 0});
    SimulatedUnitConfig config = PhoneBookUnit(seam);
    SimulatedUnitConfig historyConfig = config;
    historyConfig.documents = {{"naityaklog.txt",
                                "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<root>\r\n"
                                "<naityaklog>\n1,20240101,1200,1201,101,A,1,B,1,,C,1,1202,60,1,0,"
                                "\n\n</naityaklog>\r\n</root>\r\n"}};
    SimulatedUnitConfig writeConfig = config;
    writeConfig.documents.clear();
    std::vector<std::pair<std::string, std::string>> received;
    SimulatedUnit unit(config);
    const int port = unit.Start();
    ASSERT_GT(port, 0);

    ModalWatch watch;
    bool progressShot = false;
    int typedInto = 0;
    CMainApp app(AppServices{
        {}, {}, [&](CMainApp&) {
            g_workingFolder = folder.Path();
            CMainDialog dialog;
            dialog.Form().SetLinkPorts(port, 0);
            watch.OnModal([&](QWidget* modal) {
                if (AnswerHostOrPassword(modal)) {
                    ++typedInto;
                } else if (auto* menu = dynamic_cast<CPhoneBookMenuDialog*>(modal)) {
                    // Out of the watch's own timer, so that the file dialog
                    // that this opens is seen by it.
                    QTimer::singleShot(0, menu, [&, menu] {
                        menu->Form().UsePort(uint16_t(editorPort.Port()));
                        ClickControl(menu, IDC_MENU_SERVER);
                        ASSERT_EQ(browser.Urls().size(), 1u);
                        EXPECT_EQ(UrlPort(browser.Urls()[0]), editorPort.Port());
                        editReply =
                            HttpPostForm(OpenEditorSession(browser.Urls()[0]), "16tansyuku_1.html", editedEntry);
                        KeepScreenshot(menu, QStringLiteral("end_to_end_phone_book_menu"));
                        ClickControl(menu, IDC_MENU_SAVE);
                        ClickControl(menu, IDCANCEL);
                        menuClosed = !menu->isVisible();
                    });
                } else if (auto* fileDialog = dynamic_cast<CPhoneBookFileDialog*>(modal)) {
                    EXPECT_FALSE(fileDialog->Form().ReadMode());
                    ClickControl(fileDialog, IDC_SPEED_DIAL_FILE);
                    KeepScreenshot(fileDialog, QStringLiteral("end_to_end_phone_book_file"));
                    ClickControl(fileDialog, IDCANCEL);
                } else if (auto* confirm = dynamic_cast<CWriteConfirmDialog*>(modal)) {
                    ClickControl(confirm, ControlOfWriteBlock(0));
                    ClickControl(confirm, ControlOfWriteBlock(WRITE_BLOCK_EXTENSIONS));
                    KeepScreenshot(confirm, QStringLiteral("end_to_end_write_confirm"));
                    ClickControl(confirm, IDOK);
                }
            });
            QTimer shots;
            QObject::connect(&shots, &QTimer::timeout, [&] {
                ProgressDialog* progress = dialog.Progress(ProgressKind::Transfer);
                if (progressShot || !progress || !progress->isVisible()) return;
                progressShot = true;
                EXPECT_FALSE(FindControl<QWidget>(&dialog, IDC_READ_PHONE_BOOK)->isEnabled());
                EXPECT_FALSE(dialog.CloseItemEnabled());
                KeepScreenshot(progress, QStringLiteral("end_to_end_read_progress"));
                KeepScreenshot(&dialog, QStringLiteral("end_to_end_main_busy"));
            });
            shots.start(5);
            QTimer::singleShot(0, &dialog, [&] {
                ClickControl(&dialog, IDC_READ_PHONE_BOOK);
                EXPECT_TRUE(FindControl<QWidget>(&dialog, IDC_READ_PHONE_BOOK)->isEnabled());
                EXPECT_TRUE(FindControl<QWidget>(&dialog, IDC_READ_PHONE_BOOK)->hasFocus() || !dialog.isActiveWindow());
                EXPECT_EQ(dialog.Progress(ProgressKind::Transfer), nullptr);

                // The editor menu: the server started, one entry posted to
                // the browser's address, a ".dat3" saved, the menu closed.
                ClickControl(&dialog, IDC_EDIT_PHONE_BOOK);
                EXPECT_TRUE(menuClosed);
                if (!browser.Urls().empty()) {
                    EXPECT_TRUE(HttpGet(browser.Urls()[0]).empty());
                }

                // A session of its own for each further button; what the
                // unit fetched.
                auto session = [&](const SimulatedUnitConfig& sessionConfig, int button) {
                    SimulatedUnit sessionUnit(sessionConfig);
                    const int sessionPort = sessionUnit.Start();
                    EXPECT_GT(sessionPort, 0);
                    dialog.Form().SetLinkPorts(sessionPort, 0);
                    ClickControl(&dialog, button);
                    EXPECT_TRUE(sessionUnit.Wait());
                    EXPECT_EQ(sessionUnit.Problem(), "");
                    EXPECT_TRUE(dialog.isEnabled());
                    EXPECT_TRUE(FindControl<QWidget>(&dialog, button)->isEnabled());
                    return sessionUnit.Received();
                };
                session(historyConfig, IDC_READ_HISTORY);
                // The phone book written back with two blocks ticked.
                received = session(writeConfig, IDC_WRITE_PHONE_BOOK);
                ClickControl(&dialog, IDC_EXIT);
            });
            EXPECT_EQ(dialog.DoModal(), IDOK);
        }});
    EXPECT_EQ(app.Run(), 0);
    ASSERT_TRUE(unit.Wait());
    EXPECT_EQ(unit.Problem(), "");
    EXPECT_EQ(typedInto, 6);
    EXPECT_TRUE(progressShot);
    ASSERT_EQ(boxes.CallCount(), 6u);
    EXPECT_EQ(boxes.Calls()[4].text, "\n電話帳データの書込が正常に終了しました。\n"_sjis);
    std::set<std::string> names;
    for (const auto& [name, body] : received) {
        names.insert(name);
        std::vector<uint8_t> bytes = TempFolder::ReadBytes(folder.File(name));
        EXPECT_EQ(body, std::string(bytes.begin(), bytes.end())) << name;
    }
    EXPECT_EQ(names, (std::set<std::string>{"sys-tan0000.txt", "naisen101.txt", "naisen152.txt", "naisen242.txt",
                                            "naisen344.txt"}));
    // The edit made in the browser: in the saved file and sent to the unit.
    EXPECT_EQ(editReply.rfind("HTTP/1.0 200", 0), 0u) << editReply;
    ASSERT_EQ(files.Requests().size(), 1u);
    EXPECT_EQ(files.Requests()[0].mode, FileDialogMode::Save);
    EXPECT_EQ(files.Requests()[0].defaultSuffix, "dat3");
    const std::vector<uint8_t> saved = TempFolder::ReadBytes(savedBook);
    EXPECT_NE(std::string(saved.begin(), saved.end()).find("0455551234"), std::string::npos);
    for (const auto& [name, body] : received) {
        if (name == "sys-tan0000.txt") {
            EXPECT_NE(body.find("0005,0455551234,E2E,"), std::string::npos) << body;
        }
    }
    EXPECT_EQ(boxes.Calls()[3].text, "\n内線着信履歴データの読込が正常に終了しました。\n"_sjis);
    EXPECT_STREQ(g_callHistory[0].Text(CallHistoryField::Date), "20240101");
    EXPECT_EQ(boxes.Calls()[1].text, "\n電話帳データの読込が正常に終了しました。\n"_sjis);
    g_speedDialMemoryMode[0] = 1;
    SpeedDialRecord record;
    LoadSpeedDialEntry(0, record);
    EXPECT_STREQ(record.Number(), "0312345678");
    EXPECT_EQ(g_phoneBookLoaded, 1);
}

// ---- Whose windows the dialogs are ----

namespace {

// What an application's window is, for the owner checks.
std::string KindOf(const QWidget* widget) {
    if (!widget) return "none";
    if (dynamic_cast<const CMainDialog*>(widget)) return "main dialog";
    if (dynamic_cast<const CHostAddressDialog*>(widget)) return "host";
    if (dynamic_cast<const CPasswordDialog*>(widget)) return "password";
    if (dynamic_cast<const CWriteConfirmDialog*>(widget)) return "write-confirm";
    if (dynamic_cast<const CPhoneBookMenuDialog*>(widget)) return "phone-book menu";
    if (dynamic_cast<const CCallHistoryMenuDialog*>(widget)) return "call-history menu";
    if (dynamic_cast<const CPhoneBookFileDialog*>(widget)) return "phone-book file";
    if (dynamic_cast<const CMessageDialog*>(widget)) return "message dialog";
    if (qobject_cast<const QFileDialog*>(widget)) return "file dialog";
    if (qobject_cast<const QMessageBox*>(widget)) return "message box";
    return "other";
}

// Closes each modal window the way that opens the next: the host and the
// password typed, Cancel to the read's question and to the write-confirm
// dialog, the read buttons of the menus and of the file dialog each tried
// once before Cancel, the file dialogs cancelled, OK to a message.
void AnswerForTheOwnerCheck(QWidget* modal) {
    if (AnswerHostOrPassword(modal)) return;
    if (auto* menu = dynamic_cast<MenuDialog*>(modal)) {
        ClickControl(menu, IDC_MENU_READ);
        ClickControl(menu, IDCANCEL);
    } else if (auto* files = dynamic_cast<CPhoneBookFileDialog*>(modal)) {
        ClickControl(files, IDC_SPEED_DIAL_FILE);
        ClickControl(files, IDCANCEL);
    } else if (auto* chooser = qobject_cast<QFileDialog*>(modal)) {
        chooser->reject();
    } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        // Cancel where the box has it, else its first button (OK; Yes to
        // the exit question).
        (box->escapeButton() ? box->escapeButton() : box->defaultButton())->click();
    } else {
        ClickControl(modal, FindControl<QWidget>(modal, IDCANCEL) ? IDCANCEL : IDOK);
    }
}

}  // namespace

// Every dialog and box is a window of the dialog that opens it, so that it
// stands in front of that one and is raised with it; the boxes and dialogs
// that name no owner (the error dialog of the web editor's workers, a box
// without owner, the file dialogs) belong to the modal dialog in front.
TEST_F(MainDialogGuiTest, EveryDialogAndBoxIsAWindowOfTheDialogThatOpensIt) {
    QtMessageBox qtBoxes;
    UseMessageDialog(qtBoxes);
    ScopedMessageBox useQtBoxes(&qtBoxes);
    QtFileDialog qtFiles;
    ScopedFileDialog useQtFiles(&qtFiles);
    QtMenuDialogs menus;
    ScopedMenuDialogs useMenus(&menus);

    std::vector<std::string> shown;
    ModalWatch watch;
    watch.OnModal([&](QWidget* modal) {
        if (dynamic_cast<CMainDialog*>(modal)) return;  // between the others
        const QWidget* owner = modal->parentWidget();
        shown.push_back(KindOf(modal) + " <- " + KindOf(owner));
        // The window system sees it as the owner's window.
        const QWindow* window = modal->windowHandle();
        EXPECT_TRUE(window && owner && window->transientParent() == owner->windowHandle()) << shown.back();
        // Out of the watch's own timer, so that a dialog that this opens is
        // seen too.
        QTimer::singleShot(0, modal, [modal] { AnswerForTheOwnerCheck(modal); });
    });
    CMainApp app(AppServices{
        {}, {}, [&](CMainApp&) {
            CMainDialog dialog;
            QTimer::singleShot(0, &dialog, [&] {
                for (int button : {IDC_READ_PHONE_BOOK, IDC_WRITE_PHONE_BOOK, IDC_EDIT_PHONE_BOOK, IDC_HISTORY_MENU}) {
                    ClickControl(&dialog, button);
                }
                std::atomic<bool> answered{false};
                std::thread worker([&] {
                    ShowMessageDialog("from a worker");
                    answered = true;
                });
                EXPECT_TRUE(RunEventsUntil([&] { return answered.load(); }));
                worker.join();
                ShowMessageBox(NO_WINDOW, "no owner", ERROR_CAPTION, MB_OK, MB_ICONWARNING);
                ClickControl(&dialog, IDC_EXIT);
            });
            EXPECT_EQ(dialog.DoModal(), IDOK);
        }});
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(shown, (std::vector<std::string>{
                         // the read, cancelled at its question
                         "host <- main dialog", "password <- main dialog", "message box <- main dialog",
                         // the write, cancelled in the write-confirm dialog
                         "host <- main dialog", "password <- main dialog", "write-confirm <- main dialog",
                         // the menus and their file dialogs
                         "phone-book menu <- main dialog", "phone-book file <- phone-book menu",
                         "file dialog <- phone-book file", "call-history menu <- main dialog",
                         "file dialog <- call-history menu",
                         // the worker's error dialog, the box without owner, the exit question
                         "message dialog <- main dialog", "message box <- main dialog", "message box <- main dialog"}));
}

TEST_F(MainDialogGuiTest, TheProgressDialogsStayEnabledWhileTheWriteDisablesTheMainDialog) {
    CMainApp app;
    CMainDialog dialog;
    dialog.show();
    // In the order of a write: the file build, the dialog disabled, then the
    // transfer, then the dialog enabled again.
    dialog.OpenProgress(ProgressKind::FileBuild, 0);
    dialog.EnableDialog(false);
    ProgressDialog* files = dialog.Progress(ProgressKind::FileBuild);
    EXPECT_EQ(files->parentWidget(), &dialog);
    EXPECT_TRUE(files->isEnabled());
    dialog.CloseProgress(ProgressKind::FileBuild);
    dialog.OpenProgress(ProgressKind::Transfer, PROGRESS_MODE_WRITE);
    ProgressDialog* transfer = dialog.Progress(ProgressKind::Transfer);
    EXPECT_EQ(transfer->parentWidget(), &dialog);
    EXPECT_TRUE(transfer->isEnabled());
    EXPECT_FALSE(FindControl<QWidget>(&dialog, IDC_READ_PHONE_BOOK)->isEnabled());
    dialog.EnableDialog(true);
    EXPECT_TRUE(transfer->isEnabled());
    EXPECT_TRUE(FindControl<QWidget>(&dialog, IDC_READ_PHONE_BOOK)->isEnabled());
    dialog.CloseProgress(ProgressKind::Transfer);
}

namespace {

// The client windows of the display from the bottom to the top, as the
// window manager stacks them (its _NET_CLIENT_LIST_STACKING, read with
// xprop); empty when no window manager keeps the list.
std::vector<WId> StackedClients() {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    if (!xprop.waitForFinished(10000)) return {};
    // "_NET_CLIENT_LIST_STACKING(WINDOW): window id # 0x200006, 0x20000d"
    const QString answer = QString::fromLatin1(xprop.readAllStandardOutput());
    const qsizetype hash = answer.indexOf(QLatin1Char('#'));
    std::vector<WId> clients;
    if (hash < 0) return clients;
    for (const QString& id : answer.mid(hash + 1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const WId window = id.trimmed().toULongLong(&ok, 0);
        if (ok) clients.push_back(window);
    }
    return clients;
}

// How long the window system may take to show or activate a window.
constexpr int kWindowWaitMs = 30000;

testing::AssertionResult StackedAbove(const QWidget* upper, const QWidget* lower) {
    const std::vector<WId> clients = StackedClients();
    auto at = [&](const QWidget* widget) { return std::find(clients.begin(), clients.end(), widget->winId()); };
    if (at(upper) != clients.end() && at(lower) != clients.end() && at(upper) > at(lower)) {
        return testing::AssertionSuccess();
    }
    auto hex = [](WId window) { return "0x" + QString::number(window, 16).toStdString(); };
    testing::AssertionResult failure = testing::AssertionFailure();
    failure << "stacked from the bottom:";
    for (WId client : clients) failure << " " << hex(client);
    return failure << "; upper " << hex(upper->winId()) << ", lower " << hex(lower->winId());
}

}  // namespace

// The progress dialog of a read is a window of the main dialog. On the xcb
// platform (the test MainDialogGuiTest.ProgressInFrontUnderXvfbWithAWindowManager
// runs it under openbox) the window manager stacks it above the main dialog,
// and keeps it there when the main dialog is raised, as a click on it does.
TEST_F(MainDialogGuiTest, TheProgressOfAReadStandsInFrontOfTheMainDialogAndIsRaisedWithIt) {
    TempFolder folder;
    PumpingClockSeam seam;
    ScopedTimeSeam seamScope(&seam);
    SimulatedUnit unit(PhoneBookUnit(seam));
    const int port = unit.Start();
    ASSERT_GT(port, 0);
    const bool windowManager = QGuiApplication::platformName() == QStringLiteral("xcb");

    ModalWatch watch;
    watch.OnModal([](QWidget* modal) { AnswerHostOrPassword(modal); });
    bool looked = false;
    auto runDialog = [&](CMainApp&) {
        g_workingFolder = folder.Path();
        CMainDialog dialog;
        dialog.Form().SetLinkPorts(port, 0);
        // Runs in the link's pump passes while the read goes on.
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            ProgressDialog* progress = dialog.Progress(ProgressKind::Transfer);
            if (looked || !progress || !progress->isVisible()) return;
            looked = true;
            EXPECT_EQ(progress->parentWidget(), &dialog);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(progress, kWindowWaitMs));
            EXPECT_EQ(progress->windowHandle()->transientParent(), dialog.windowHandle());
            if (!windowManager) return;
            EXPECT_TRUE(StackedAbove(progress, &dialog));
            // The window manager gives the new window the focus; once it
            // has, the main dialog's activation below is a change to wait for.
            ASSERT_TRUE(QTest::qWaitForWindowActive(progress, kWindowWaitMs));
            dialog.raise();
            dialog.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog, kWindowWaitMs));
            EXPECT_TRUE(StackedAbove(progress, &dialog));
            KeepScreenshot(dialog.screen()->grabWindow(0), QStringLiteral("read_progress_in_front_xcb"));
        });
        look.start(5);
        QTimer::singleShot(0, &dialog, [&] {
            ClickControl(&dialog, IDC_READ_PHONE_BOOK);
            ClickControl(&dialog, IDC_EXIT);
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
    };
    CMainApp app(AppServices{{}, {}, runDialog});
    EXPECT_EQ(app.Run(), 0);
    ASSERT_TRUE(unit.Wait());
    EXPECT_EQ(unit.Problem(), "");
    EXPECT_TRUE(looked);
    ASSERT_GE(boxes.CallCount(), 2u);
    EXPECT_EQ(boxes.Calls()[1].text, "\n電話帳データの読込が正常に終了しました。\n"_sjis);
}
