/*
 * Carries a menu's web server from its configuration and start, through browser launches and their
 * failure reports, to a two-stage shutdown. Both menus share that path and differ in the index
 * page and in what closing runs under the lock. Each refresh or commit of the phone-book copies
 * here holds ImageLock. Once a menu is closed, a later start, failure report or close does
 * nothing.
 */
#include "app/menu_forms.h"

#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>

#include "app/phone_book_file_form.h"
#include "app/texts.h"
#include "phonebook/phone_book_image.h"
#include "platform/browser_launcher.h"
#include "platform/loopback_port.h"
#include "platform/memory_status.h"
#include "platform/message_box.h"
#include "platform/program_folder.h"
#include "platform/time_seam.h"
#include "web/http_server.h"
#include "web/image_lock.h"

namespace {

// The pause between two looks at the waiting thread; the user interface's
// events run during it.
constexpr uint32_t kWaitPollMs = 10;

// Blocks until the server has no request in progress, while the user
// interface keeps running its events: a request may be showing a message
// that must be answered before it can end.
void WaitForRequests(IEditorServer& server) {
    std::atomic<bool> done{false};
    std::thread waiter;
    try {
        waiter = std::thread([&] {
            server.WaitForWorkers();
            done = true;
        });
    } catch (const std::system_error&) {
        server.WaitForWorkers();
        return;
    }
    while (!done) Sleep(kWaitPollMs);
    // Reached only after the flag is set, so the join is short; destroying a thread still joinable
    // would end the program.
    waiter.join();
}

}  // namespace

uint16_t EditorServerPort() { return LoopbackPortRefused(EDITOR_SERVER_PORT) ? 0 : EDITOR_SERVER_PORT; }

MenuServerForm::MenuServerForm(std::unique_ptr<IEditorServer> server, const char* indexPage)
    : m_server(std::move(server)), m_indexPage(indexPage) {}

MenuServerForm::~MenuServerForm() = default;

void MenuServerForm::ShowError(const std::string& text) const {
    ShowMessageBox(m_owner, text, ERROR_CAPTION, MB_OK, MB_ICONWARNING);
}

void MenuServerForm::StartServer() {
    if (m_closed) return;
    if (!m_server->IsRunning()) {
        const std::optional<uint64_t> available = AvailablePhysicalMemory();
        if (available && *available < MENU_MIN_FREE_MEMORY) {
            ShowError(APP_SERVER_MEMORY_SHORT);
            return;
        }
        // The port is optional, so UsePort(0) counts as a choice and is not replaced by
        // EditorServerPort().
        m_server->SetPort(m_port ? *m_port : EditorServerPort());
        m_server->SetDocumentRoot(GetProgramFolder() + PAGE_FOLDER_NAME);
        m_server->SetOwnerWindow(m_owner);
        m_server->SetIndexPage(m_indexPage);
        if (!m_server->Start()) {
            m_server->Stop();
            ShowError(APP_SERVER_START_FAILED);
            return;
        }
        // The lock ends with this block, before the browser is opened.
        std::lock_guard lock(ImageLock);
        SyncPhoneBookCopies(0);
    }
    OpenBrowser();
}

int MenuServerForm::OpenBrowser() {
    const std::string url = m_server->DrawLaunchUrl(HTTP_LAUNCH_CODE_LIFETIME);
    if (url.empty()) return 1;
    // The size before the push is the new URL's index: after two launches it is 2, and the third
    // URL lands in slot 2.
    const uintptr_t launch = m_launchUrls.size();
    m_launchUrls.push_back(url);
    // The report goes through the menu's window: the program may end long
    // after this, on another thread, when the menu is gone.
    const WindowHandle owner = m_owner;
    if (!OpenBrowserAt(url, [owner, launch] { PostWindowMessage(owner, WM_BROWSER_LAUNCH_FAILED, launch, 0); }))
        OnBrowserLaunchFailed(launch);
    return 1;
}

void MenuServerForm::OnBrowserLaunchFailed(uintptr_t launch) {
    if (m_closed) return;
    // The failed launch's URL may still stand in the process list.
    if (launch < m_launchUrls.size()) {
        m_server->WithdrawLaunchUrl(m_launchUrls[launch]);
        // The slot is emptied, not erased, so that the numbers of later launches still match their
        // URLs.
        m_launchUrls[launch].clear();
    }
    const std::string url = m_server->DrawLaunchUrl(HTTP_SHOWN_LAUNCH_CODE_LIFETIME);
    if (url.empty()) return;
    ShowError(APP_BROWSER_NOT_STARTED + url + "\n");
}

std::string MenuServerForm::GetProgramFolder() const { return RunningProgramFolder(); }

void MenuServerForm::CloseServer(const std::function<void()>& underLock) {
    if (m_closed) return;
    // Set before the wait below, during which events still run: a launch failure arriving then is
    // ignored.
    m_closed = true;
    {
        std::lock_guard lock(ImageLock);
        m_server->Stop();
        if (underLock) underLock();
    }
    // Waits with ImageLock released, because a request in progress that needs the lock could
    // otherwise never finish.
    WaitForRequests(*m_server);
}

PhoneBookMenuForm::PhoneBookMenuForm(std::unique_ptr<IEditorServer> server)
    : MenuServerForm(std::move(server), PHONE_BOOK_INDEX_PAGE) {}

void PhoneBookMenuForm::RunFileDialog(int mode) {
    // The mode is stored first because the runner takes no argument and the dialog reads it from
    // this global.
    g_fileDialogMode = mode;
    if (m_runFileDialog) m_runFileDialog();
}

void PhoneBookMenuForm::ReadFileData() { RunFileDialog(FILE_DIALOG_READ); }

void PhoneBookMenuForm::SaveFileData() {
    if (g_duplicateCheck == 1) {
        // Held for the commit only, not while the modal file dialog is open.
        std::lock_guard lock(ImageLock);
        SyncPhoneBookCopies(1);
    }
    RunFileDialog(FILE_DIALOG_SAVE);
}

void PhoneBookMenuForm::OnCancel() {
    CloseServer([] {
        if (g_duplicateCheck == 1) SyncPhoneBookCopies(1);
    });
}

CallHistoryMenuForm::CallHistoryMenuForm(std::unique_ptr<IEditorServer> server)
    : MenuServerForm(std::move(server), CALL_HISTORY_INDEX_PAGE) {}

void CallHistoryMenuForm::SetOwner(WindowHandle owner) {
    MenuServerForm::SetOwner(owner);
    // The file form keeps its own owner, so both must be set together.
    m_files.SetOwner(owner);
}
