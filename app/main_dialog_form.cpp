#include "app/main_dialog_form.h"

#include <memory>

#include "app/main_app.h"
#include "app/menu_dialogs.h"
#include "app/received_files.h"
#include "app/texts.h"
#include "engine/cold_start.h"
#include "engine/system_image.h"
#include "link/texts.h"
#include "link/transfer.h"
#include "link/unit_link.h"
#include "phonebook/data_files.h"
#include "phonebook/text_file.h"
#include "phonebook/phone_book_image.h"
#include "platform/message_box.h"
#include "platform/program_folder.h"
#include "platform/time_seam.h"

namespace {

// The working folder of the transfers: the folder the program started in,
// or the program's own folder without one.
std::string TransferFolder() { return g_workingFolder.empty() ? RunningProgramFolder() : g_workingFolder; }

// Wipes the typed password on every way out of an operation.
class PasswordHolder {
public:
    ~PasswordHolder() { WipeText(text); }
    std::string text;
};

// Wipes the link's copy of the password on every way out of a transfer,
// also on those that end before the link's own transfer runs.
class LinkSecretsScope {
public:
    explicit LinkSecretsScope(CUnitLink& link) : m_link(link) {}
    ~LinkSecretsScope() { m_link.ClearSecrets(); }
    LinkSecretsScope(const LinkSecretsScope&) = delete;
    LinkSecretsScope& operator=(const LinkSecretsScope&) = delete;

private:
    CUnitLink& m_link;
};

}  // namespace

MainDialogForm::MainDialogForm(IMainDialogView& view)
    : m_view(view),
      m_memoryChoice(g_speedDialMemoryMode[0]),
      m_unitPort(UNIT_LINK_PORT),
      m_listenPort(UNIT_LINK_PORT) {}

void MainDialogForm::SetLinkPorts(int unitPort, int listenPort) {
    m_unitPort = unitPort;
    m_listenPort = listenPort;
}

std::string MainDialogForm::VersionText() { return std::string(APP_MAIN_VERSION_TEXT) + APP_VERSION; }

std::string MainDialogForm::UnitVersionsText() {
    return std::string(APP_MAIN_UNIT_VERSIONS_LABEL) + APP_MAIN_UNIT_VERSIONS;
}

void MainDialogForm::OnInitDialog() {
    m_view.SetControlText(IDC_VERSION_TEXT, VersionText());
    m_view.SetControlText(IDC_UNIT_VERSIONS_TEXT, UnitVersionsText());
    if (!App().m_unitLink) App().m_unitLink = std::make_unique<CUnitLink>(m_view.Handle());
    // The working folder is opened once, at start-up, and held by the link.
    App().m_unitLink->SetWorkingFolder(TransferFolder().c_str());
    m_view.CheckRadio(g_duplicateCheck == 0 ? IDC_DUPLICATE_CHECK_OFF : IDC_DUPLICATE_CHECK_ON);
    m_view.CheckRadio(g_speedDialMemoryMode[0] == MEMORY_CHOICE_600 ? IDC_MEMORY_600 : IDC_MEMORY_990);
}

void MainDialogForm::OnClick(int id) {
    // The dialog's message map: button, handler.
    struct Handler {
        int id;
        void (MainDialogForm::*run)();
    };
    static constexpr Handler kHandlers[] = {
        {IDC_EXIT, &MainDialogForm::ConfirmExit},
        {IDC_DUPLICATE_CHECK_ON, &MainDialogForm::SelectDuplicateCheckOn},
        {IDC_DUPLICATE_CHECK_OFF, &MainDialogForm::SelectDuplicateCheckOff},
        {IDC_READ_PHONE_BOOK, &MainDialogForm::ReadPhoneBookFromUnit},
        {IDC_WRITE_PHONE_BOOK, &MainDialogForm::WritePhoneBookToUnit},
        {IDC_EDIT_PHONE_BOOK, &MainDialogForm::OpenPhoneBookEditor},
        {IDC_MEMORY_600, &MainDialogForm::SelectMemory600},
        {IDC_MEMORY_990, &MainDialogForm::SelectMemory990},
        {IDC_READ_HISTORY, &MainDialogForm::ReadCallHistoryFromUnit},
        {IDC_HISTORY_MENU, &MainDialogForm::OpenCallHistoryMenu},
    };
    for (const Handler& handler : kHandlers) {
        if (handler.id == id) {
            (this->*handler.run)();
            return;
        }
    }
}

void MainDialogForm::SelectDuplicateCheckOn() { g_duplicateCheck = 1; }
void MainDialogForm::SelectDuplicateCheckOff() { g_duplicateCheck = 0; }
void MainDialogForm::SelectMemory600() { m_memoryChoice = MEMORY_CHOICE_600; }
void MainDialogForm::SelectMemory990() { m_memoryChoice = MEMORY_CHOICE_990; }
void MainDialogForm::ConfirmExit() { RequestExit(IDOK); }

bool MainDialogForm::RequestExit(int result) {
    int answer = ShowMessageBox(m_view.Handle(), APP_EXIT_QUESTION, APP_EXIT_CAPTION, MB_YESNO, MB_ICONQUESTION);
    if (answer == IDNO) return false;
    m_view.EndDialog(result);
    return true;
}

// ---- The menus ----

void MainDialogForm::OpenPhoneBookEditor() {
    if (g_speedDialMemoryMode[0] != m_memoryChoice) {
        if (g_phoneBookLoaded != 0) {
            int answer = ShowMessageBox(m_view.Handle(), APP_MEMORY_CLEAR_QUESTION, APP_MEMORY_CLEAR_CAPTION, MB_YESNO,
                                        MB_ICONQUESTION);
            if (answer != IDYES) return;
            const uint8_t previous = g_speedDialMemoryMode[0];
            ClearPhoneBookImage();
            PhoneBookClearHook(previous);
        }
        g_speedDialMemoryMode[0] = static_cast<uint8_t>(m_memoryChoice);
    }
    MenuDialogs().RunPhoneBookMenu();
    m_view.ShowNormal();
}

void MainDialogForm::OpenCallHistoryMenu() {
    MenuDialogs().RunCallHistoryMenu();
    m_view.ShowNormal();
}

// ---- The transfer frame ----

void MainDialogForm::SetReceivedFileLocation(const char* name) {
    const std::string path = Link().ReceivedFilePath(name);
    SetDataFileLocation(FolderOfPath(path), NameOfPath(path));
}

CUnitLink& MainDialogForm::Link() {
    if (!App().m_unitLink) App().m_unitLink = std::make_unique<CUnitLink>(m_view.Handle());
    return *App().m_unitLink;
}

bool MainDialogForm::AskHostAndPassword(std::string& password) {
    if (m_view.RunHostDialog(Link(), m_unitPort) != IDOK) return false;
    return m_view.RunPasswordDialog(password) == IDOK;
}

bool MainDialogForm::Confirm(const char* text, const char* caption) const {
    return ShowMessageBox(m_view.Handle(), text, caption, MB_OKCANCEL, MB_ICONQUESTION) == IDOK;
}

void MainDialogForm::Tell(const char* text, const char* caption, uint32_t icon) const {
    ShowMessageBox(m_view.Handle(), text, caption, MB_OK, icon);
}

void MainDialogForm::ApplyMemoryChoice() {
    if (g_speedDialMemoryMode[0] != m_memoryChoice) g_speedDialMemoryMode[0] = static_cast<uint8_t>(m_memoryChoice);
}

void MainDialogForm::EnterBusyState() {
    for (int id : MAIN_OPERATION_BUTTONS) m_view.EnableControl(id, false);
    m_view.EnableCloseItem(false);
    // Lets the progress dialog paint before the link starts.
    for (int pass = 0; pass < BUSY_PUMP_PASSES; ++pass) PumpMessages();
}

void MainDialogForm::LeaveBusyState(int focus) {
    for (int id : MAIN_OPERATION_BUTTONS) m_view.EnableControl(id, true);
    m_view.EnableCloseItem(true);
    m_view.FocusControl(focus);
}

void MainDialogForm::EndFailedTransfer(int focus) {
    m_view.HideProgress(ProgressKind::Transfer);
    // A transfer refused before it connected has said why, and nothing
    // went out that could have failed.
    if (!Link().RefusedBeforeConnecting()) Tell(APP_TRANSFER_FAILED, ERROR_CAPTION, MB_ICONWARNING);
    m_view.CloseProgress(ProgressKind::Transfer);
    LeaveBusyState(focus);
}

void MainDialogForm::PrepareLink(std::string& password) {
    // Without a working folder the transfers use the program's own folder.
    // The link keeps the folder it opened when the same folder is set again.
    CUnitLink& link = Link();
    link.SetListenPort(m_listenPort);
    link.SetWorkingFolder(TransferFolder().c_str());
    link.SetPassword(password);
    WipeText(password);
}

// ---- The transfers ----

bool MainDialogForm::RunRead(const char* question, const char* caption, int mode, int button,
                             int (CUnitLink::*transfer)()) {
    PasswordHolder password;
    if (!AskHostAndPassword(password.text)) {
        m_view.ShowNormal();
        return false;
    }
    if (!Confirm(question, caption)) return false;
    ApplyMemoryChoice();
    m_view.OpenProgress(ProgressKind::Transfer, mode);
    EnterBusyState();
    m_view.SendTransferPosition(0);
    LinkSecretsScope secrets(Link());
    PrepareLink(password.text);
    if ((Link().*transfer)() != 0) {
        EndFailedTransfer(button);
        return false;
    }
    return true;
}

void MainDialogForm::EndTransfer(int button) {
    m_view.SendTransferPosition(100);
    m_view.CloseProgress(ProgressKind::Transfer);
    LeaveBusyState(button);
}

void MainDialogForm::ReadPhoneBookFromUnit() {
    if (!RunRead(APP_READ_QUESTION, APP_READ_QUESTION_CAPTION, PROGRESS_MODE_READ, IDC_READ_PHONE_BOOK,
                 &CUnitLink::ReadPhoneBook)) {
        return;
    }
    // "data-set.txt" goes into the folder that the link holds; one that
    // cannot be written is told after the loads, which go on.
    const bool dataSetWritten = WriteDataSetFile(Link().WorkingFolderDescriptor());
    // The received files are loaded as the link wrote them, through the
    // descriptors that it keeps, never by their names again: in a shared
    // folder another file could stand under a name by now.
    g_speedDialCsvHasLineGroup = 1;
    SetReceivedFileLocation(SPEED_DIAL_TRANSFER_FILE);
    const int speedDial = ImportDataFile(DATA_FILE_SPEED_DIAL);
    g_speedDialCsvHasLineGroup = 0;
    SetReceivedFileLocation(EXTENSION_TRANSFER_FILE);
    const int extensions = ImportDataFile(DATA_FILE_EXTENSIONS);
    SyncPhoneBookCopies(0);

    EndTransfer(IDC_READ_PHONE_BOOK);
    if (!dataSetWritten) Tell(APP_DATA_SET_NOT_WRITTEN, ERROR_CAPTION, MB_ICONWARNING);
    if (speedDial == DATA_FILE_MISSING || extensions == DATA_FILE_MISSING) {
        Tell(APP_FILE_MISSING, ERROR_CAPTION, MB_ICONWARNING);
    } else {
        Tell(APP_READ_DONE, APP_READ_DONE_CAPTION, MB_ICONINFORMATION);
    }
    // What was loaded is a phone book that a change of the memory setting
    // must not clear unasked.
    if (speedDial == 0 || extensions == 0) g_phoneBookLoaded = 1;
    m_view.ShowNormal();
}

void MainDialogForm::WritePhoneBookToUnit() {
    PasswordHolder password;
    if (!AskHostAndPassword(password.text)) {
        m_view.ShowNormal();
        return;
    }
    for (int& flag : g_writeBlockFlags) flag = 0;
    if (m_view.RunWriteConfirmDialog() == IDCANCEL) return;
    ApplyMemoryChoice();

    m_view.OpenProgress(ProgressKind::FileBuild, 0);
    m_view.EnableDialog(false);
    LinkSecretsScope secrets(Link());
    // Every block file is written, whatever the ticks; the upload offers
    // only the ticked ones. Nothing is offered unless all were written, and
    // nothing is written where the link refuses the folders or a file's
    // name (it has said why then).
    PrepareLink(password.text);
    const int built = Link().ExportUploadFiles();
    m_view.CloseProgress(ProgressKind::FileBuild);
    if (built != 1) {
        m_view.EnableDialog(true);
        if (built == 0) Tell(APP_FILE_DATA_SAVE_FAILED, ERROR_CAPTION, MB_ICONWARNING);
        return;
    }

    m_view.OpenProgress(ProgressKind::Transfer, PROGRESS_MODE_WRITE);
    EnterBusyState();
    const int result = Link().WritePhoneBook();
    m_view.EnableDialog(true);
    if (result != 0) {
        EndFailedTransfer(IDC_WRITE_PHONE_BOOK);
        return;
    }
    EndTransfer(IDC_WRITE_PHONE_BOOK);
    Tell(APP_WRITE_DONE, APP_WRITE_DONE_CAPTION, MB_ICONINFORMATION);
    m_view.ShowNormal();
}

void MainDialogForm::ReadCallHistoryFromUnit() {
    if (!RunRead(APP_HISTORY_QUESTION, APP_HISTORY_QUESTION_CAPTION, PROGRESS_MODE_HISTORY, IDC_READ_HISTORY,
                 &CUnitLink::ReadCallHistory)) {
        return;
    }
    const bool opened = ReadCallHistoryFile(Link().ReceivedFilePath(CALL_HISTORY_TRANSFER_FILE));
    EndTransfer(IDC_READ_HISTORY);
    if (opened) {
        Tell(APP_HISTORY_DONE, APP_HISTORY_DONE_CAPTION, MB_ICONINFORMATION);
    } else {
        Tell(APP_FILE_MISSING, ERROR_CAPTION, MB_ICONWARNING);
    }
    m_view.ShowNormal();
}
