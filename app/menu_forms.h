// The logic of the two menus that the main dialog opens, each titled
// "メニュー選択": the phone-book menu and the call-history menu.
//
// Each menu owns one web editor server, made with the menu. Its first
// button starts the server and opens the browser on it at a fresh launch
// URL (a second press while the server runs opens one more browser window
// and does nothing else); the other two read and save files. When the
// browser cannot be started, or the program started for it ends with an
// error, the menu withdraws that launch URL, says so and shows a fresh one
// that the user may open by hand (once, and for longer than the browser's
// own). Closing a menu stops its server
// and waits, with the user interface's events still running, until no
// request is in progress, so that a message of a request is shown and
// answered before the menu goes. The phone-book menu also commits the
// edited phone book when it closes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/call_history_file_form.h"
#include "app/editor_server.h"
#include "platform/window_registry.h"

// The buttons of both menus (the call-history menu's IDC_HISTORY_* are the
// same controls), and IDCANCEL ("戻る").
constexpr int IDC_MENU_SERVER = 1077;
constexpr int IDC_MENU_READ = 1294;
constexpr int IDC_MENU_SAVE = 1295;
static_assert(IDC_MENU_SERVER == IDC_HISTORY_SHOW && IDC_MENU_READ == IDC_HISTORY_IMPORT &&
              IDC_MENU_SAVE == IDC_HISTORY_EXPORT);

// Posted to the menu's window when the program started to open the browser
// ended with an error; wParam the launch's number (see OpenBrowser),
// lParam 0. The menu's window hands it to OnBrowserLaunchFailed.
constexpr uint32_t WM_BROWSER_LAUNCH_FAILED = WM_USER + 1002;

// The server is not started while less physical memory than this is
// available.
constexpr uint64_t MENU_MIN_FREE_MEMORY = 12288000;
// The server's port, when this process may listen on it (else a port that
// the system chooses).
constexpr uint16_t EDITOR_SERVER_PORT = 80;
// The page folder beside the program, and the index pages of the menus.
constexpr const char* PAGE_FOLDER_NAME = "HTMLFiles/";
constexpr const char* PHONE_BOOK_INDEX_PAGE = "hoshu.html";
constexpr const char* CALL_HISTORY_INDEX_PAGE = "hoshu_icmhst.html";

// EDITOR_SERVER_PORT, or 0 (the system chooses a port) when the system
// refuses that port to this process.
uint16_t EditorServerPort();

// What both menus do with their server.
class MenuServerForm {
public:
    // The window that owns the menu's message boxes and the server's.
    virtual void SetOwner(WindowHandle owner) { m_owner = owner; }
    // The port to listen on in place of EditorServerPort (tests).
    void UsePort(uint16_t port) { m_port = port; }

    // Starts the browser on the running server at a fresh launch URL, good
    // for HTTP_LAUNCH_CODE_LIFETIME; 1. The launches of a menu are numbered
    // from 0. A launch that cannot be started is reported at once; a
    // started program that ends with an error is reported through
    // WM_BROWSER_LAUNCH_FAILED.
    int OpenBrowser();
    // The report of a browser that did not start: the launch's URL is
    // withdrawn, and a message, owned by the menu, shows a fresh launch URL
    // to open by hand, good for HTTP_SHOWN_LAUNCH_CODE_LIFETIME. Nothing once
    // the menu closed.
    void OnBrowserLaunchFailed(uintptr_t launch);
    // The folder of the program file, ending in "/".
    std::string GetProgramFolder() const;

    IEditorServer& Server() { return *m_server; }
    bool Closed() const { return m_closed; }

protected:
    MenuServerForm(std::unique_ptr<IEditorServer> server, const char* indexPage);
    ~MenuServerForm();
    MenuServerForm(const MenuServerForm&) = delete;
    MenuServerForm& operator=(const MenuServerForm&) = delete;

    // The first button: the memory check, the configuration and the start,
    // then the refresh of the editing copies of the phone book and the
    // browser; when the server runs already, only the browser. Nothing once
    // the menu closed.
    void StartServer();
    // Once: stops the server under ImageLock, running `underLock` before
    // the lock is left, then waits for the requests in progress.
    void CloseServer(const std::function<void()>& underLock);

private:
    void ShowError(const std::string& text) const;

    std::unique_ptr<IEditorServer> m_server;
    const char* m_indexPage;
    WindowHandle m_owner = NO_WINDOW;
    std::optional<uint16_t> m_port;
    bool m_closed = false;
    // The URL of each launch, by its number.
    std::vector<std::string> m_launchUrls;
};

class PhoneBookMenuForm final : public MenuServerForm {
public:
    explicit PhoneBookMenuForm(std::unique_ptr<IEditorServer> server = MakeEditorServer());

    // Runs the phone-book file dialog modally, without parent, in the mode
    // of g_fileDialogMode (set by the widget).
    void SetFileDialogRunner(std::function<void()> run) { m_runFileDialog = std::move(run); }

    // The control that is enabled and gets the focus: the server button.
    int OnInitDialog() const { return IDC_MENU_SERVER; }
    // "詳細設定".
    void StartEditingServer() { StartServer(); }
    // "ファイルデータ読込": the file dialog in reading mode.
    void ReadFileData();
    // "ファイルデータ保存": with the duplicate check on, the edited rows are
    // committed first, so that the file holds them; then the file dialog in
    // saving mode.
    void SaveFileData();
    // "戻る", Esc or the close box: stops the server and, with the duplicate
    // check on, commits the working copy into the phone book, both under
    // ImageLock; then waits for the requests in progress. Once.
    void OnCancel();

private:
    void RunFileDialog(int mode);

    std::function<void()> m_runFileDialog;
};

class CallHistoryMenuForm final : public MenuServerForm {
public:
    explicit CallHistoryMenuForm(std::unique_ptr<IEditorServer> server = MakeEditorServer());

    void SetOwner(WindowHandle owner) override;
    CallHistoryFileForm& Files() { return m_files; }

    // "内線着信履歴表示".
    void StartHistoryServer() { StartServer(); }
    // The CSV buttons; each answers the control that gets the focus.
    int ImportCallHistoryCsv() { return m_files.ImportCallHistoryCsv(); }
    int ExportCallHistoryCsv() { return m_files.ExportCallHistoryCsv(); }
    // Stops the server under ImageLock and waits for the requests in
    // progress; the phone book stays as it is. Once.
    void OnCancel() { CloseServer({}); }

private:
    CallHistoryFileForm m_files;
};
