// The application object: prepares the process-wide state at start-up, runs
// the main dialog, and tears everything down when it closes.
//
// One object is current at a time: the program's g_mainApp, or the one a
// test builds. Everything reaches it through App().
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

class CUnitLink;
class CMainApp;

// The current directory at start-up; transfer text files are written there
// and temporary files in its sub-folder "qVU_K". It stays empty when the
// current directory is longer than WORKING_FOLDER_LIMIT bytes, and the
// transfers then use the program's own folder.
extern std::string g_workingFolder;
constexpr size_t WORKING_FOLDER_LIMIT = 260;

// What start-up and shut-down call outside the application object; the
// defaults are the socket layer's InitWinsock and CleanupWinsock, and a
// main dialog that does nothing (the program gives the real one).
struct AppServices {
    std::function<int()> startSockets;
    std::function<void()> stopSockets;
    // Builds the main dialog, makes it the main window, runs it modally and
    // destroys it.
    std::function<void(CMainApp&)> runMainDialog;
};

class CMainApp {
public:
    CMainApp();
    explicit CMainApp(AppServices services);
    virtual ~CMainApp();
    CMainApp(const CMainApp&) = delete;
    CMainApp& operator=(const CMainApp&) = delete;

    // Start-up: the working folder, the cold start, the sockets, the
    // duplicate check, the usage index and the duplicate count, then the main
    // dialog until it closes. Always false: no message loop follows, the
    // caller goes straight on to ExitInstance. A failed socket start ends it
    // at once, silently, before any window is shown.
    bool InitInstance();
    // Shut-down: deletes the unit link (when there is one) and stops the
    // sockets. The exit code: 0.
    int ExitInstance();
    // InitInstance, then ExitInstance; the exit code.
    int Run();

    // The one unit link; none until the main dialog creates it.
    std::unique_ptr<CUnitLink> m_unitLink;

private:
    AppServices m_services;
    CMainApp* m_previous;
};

// The current application object. There must be one.
CMainApp& App();
