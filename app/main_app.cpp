#include "app/main_app.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/cold_start.h"
#include "link/sockets.h"
#include "link/unit_link.h"
#include "phonebook/speed_dial.h"
#include "phonebook/phone_book_image.h"

std::string g_workingFolder;

namespace {

CMainApp* g_currentApp = nullptr;

AppServices WithDefaults(AppServices services) {
    if (!services.startSockets) services.startSockets = InitWinsock;
    if (!services.stopSockets) services.stopSockets = CleanupWinsock;
    if (!services.runMainDialog) services.runMainDialog = [](CMainApp&) {};
    return services;
}

// The whole current directory; empty when it cannot be read.
std::string CurrentDirectory() {
    std::vector<char> buffer(4096);
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size())) return buffer.data();
        if (errno != ERANGE || buffer.size() > (1u << 20)) return {};
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace

CMainApp::CMainApp() : CMainApp(AppServices{}) {}

CMainApp::CMainApp(AppServices services) : m_services(WithDefaults(std::move(services))), m_previous(g_currentApp) {
    g_currentApp = this;
}

CMainApp::~CMainApp() {
    if (g_currentApp == this) g_currentApp = m_previous;
}

bool CMainApp::InitInstance() {
    // A current directory too long for the working folder is not cut into
    // another folder: the working folder stays empty.
    g_workingFolder = CurrentDirectory();
    if (g_workingFolder.size() > WORKING_FOLDER_LIMIT) g_workingFolder.clear();
    ColdStartImage();
    m_unitLink.reset();
    if (m_services.startSockets() != 0) return false;
    // ImageLock (web/image_lock.h) is a process-wide recursive mutex:
    // nothing to create.
    g_duplicateCheck = 1;
    ResetExtensionUsageIndex();
    g_duplicateCount = 0;
    m_services.runMainDialog(*this);
    return false;
}

int CMainApp::ExitInstance() {
    m_unitLink.reset();
    m_services.stopSockets();
    return 0;
}

int CMainApp::Run() {
    InitInstance();
    return ExitInstance();
}

CMainApp& App() {
    if (!g_currentApp) {
        std::fputs("pbxbook: no application object\n", stderr);
        std::abort();
    }
    return *g_currentApp;
}
