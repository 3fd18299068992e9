#include "link/unit_link.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "link/file_list.h"
#include "link/link_text.h"
#include "link/progress_messages.h"
#include "link/sockets.h"
#include "link/texts.h"
#include "platform/message_box.h"
#include "platform/sjis.h"

// ---- Files of the link -------------------------------------------------------------

bool WriteLinkFile(const std::string& path, const std::string& data) {
    if (path.empty()) return false;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        done += size_t(n);
    }
    return ::close(fd) == 0;
}

bool ReadLinkFile(const std::string& path, std::string& data, size_t limit) {
    data.clear();
    if (path.empty()) return false;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || size_t(st.st_size) > limit) {
        ::close(fd);
        return false;
    }
    char buffer[8192];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        data.append(buffer, size_t(n));
        if (data.size() > limit) {
            ::close(fd);
            return false;
        }
    }
    ::close(fd);
    return true;
}

bool LinkFileExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::lstat(path.c_str(), &st) == 0;
}

void WipeText(std::string& text) {
    if (!text.empty()) sodium_memzero(text.data(), text.size());
    text.clear();
}

// ---- The object ----------------------------------------------------------------

CUnitLink::CUnitLink(WindowHandle creatorWindow) : m_creatorWindow(creatorWindow) {}

CUnitLink::~CUnitLink() {
    m_unitSocket.reset();
    m_clientSocket.reset();
    m_listenSocket.reset();
    DeleteHeader();
    ClearSecrets();
}

void CUnitLink::SetHost(const std::string& host, int port) {
    m_unitHost = host;
    m_connectPort = port;
}

void CUnitLink::SetPassword(const std::string& password) {
    WipeText(m_userPassword);
    m_userPassword = password;
}

void CUnitLink::SetWorkingFolder(const char* folder) {
    m_workingFolder = folder ? folder : "";
    // Find where the last character starts: a Shift_JIS lead byte and its
    // trail byte are one character, so a trail byte 0x5C is no backslash.
    size_t last = std::string::npos;
    for (size_t i = 0; i < m_workingFolder.size(); ++i) {
        last = i;
        unsigned char c = static_cast<unsigned char>(m_workingFolder[i]);
        if (IsShiftJisLeadByte(c) && i + 1 < m_workingFolder.size()) ++i;
    }
    if (last != std::string::npos && last + 1 == m_workingFolder.size() &&
        (m_workingFolder[last] == '\\' || m_workingFolder[last] == '/'))
        m_workingFolder.erase(last);
}

std::string CUnitLink::GetWorkingFolder() const { return m_workingFolder; }

std::string CUnitLink::FolderPath(const std::string& name) const {
    // An empty working folder stands for the current directory, never for
    // the file system's root.
    return (m_workingFolder.empty() ? std::string(".") : m_workingFolder) + "/" + name;
}

int CUnitLink::ScaledTimeout(int seconds) const {
    long scaled = std::lround(seconds * m_timeScale);
    return scaled < 1 ? 1 : int(scaled);
}

void CUnitLink::ShowLinkError(const char* text) const { ShowLinkError(text, m_progressWindow); }

void CUnitLink::ShowLinkError(const char* text, WindowHandle owner) const {
    ShowMessageBox(owner, text, ERROR_CAPTION, MB_OK, MB_ICONWARNING);
}

int CUnitLink::ConnectDevice() {
    if (!m_clientSocket) {
        m_clientSocket = std::make_unique<CLinkSocket>();
        m_listenSocket = std::make_unique<CLinkSocket>();
    }
    if (!m_clientSocket->Create(SOCKET_STREAM)) {
        ShowLinkError(LINK_SOCKET_NOT_CREATED);
        return 0;
    }
    if (m_connectPort < 0 || m_connectPort > 65535 ||
        !m_clientSocket->Connect(m_unitHost.c_str(), uint16_t(m_connectPort))) {
        ShowLinkError(LINK_CONNECT_FAILED);
        return 0;
    }
    m_clientSocket->SetNoDelay(1);
    m_ownAddress = m_clientSocket->GetLocalAddress();
    return 1;
}

int CUnitLink::ListenDevice() {
    if (!m_listenSocket) m_listenSocket = std::make_unique<CLinkSocket>();
    if (!m_listenSocket->Create(SOCKET_STREAM)) return 0;
    if (m_listenPort < 0 || m_listenPort > 65535 || !m_listenSocket->Listen(ListenParams{uint16_t(m_listenPort), 2})) {
        m_listenSocket->Close();
        return 0;
    }
    m_listenPortInUse = m_listenSocket->GetLocalPort();
    return 1;
}

void CUnitLink::SetProgressSegment(int start, int end, int range) {
    WindowHandle window = FindWindowByCaption(TRANSFER_PROGRESS_CAPTION);
    if (window == NO_WINDOW) return;
    PostWindowMessage(window, WM_PROGRESS_START, uintptr_t(start), 0);
    PostWindowMessage(window, WM_PROGRESS_END, uintptr_t(end), 0);
    PostWindowMessage(window, WM_PROGRESS_RANGE, uintptr_t(range), 0);
}

namespace {

// The name pattern of a temporary file in LINK_TEMP_FOLDER.
constexpr char TEMP_FILE_PATTERN[] = "/XXXXXX.tmp";

}  // namespace

bool CUnitLink::WorkingFolderFits() const {
    return FolderPath(LINK_TEMP_FOLDER).size() + std::strlen(TEMP_FILE_PATTERN) <= LINK_PATH_MAX;
}

std::string CUnitLink::MakeTempFileName() {
    // A path that does not fit the path buffers gives no name: a shortened
    // folder would be another folder, which the cleanup never looks at.
    const std::string folder = FolderPath(LINK_TEMP_FOLDER);
    std::string path = folder + TEMP_FILE_PATTERN;
    if (path.size() > LINK_PATH_MAX) return {};
    ::mkdir(folder.c_str(), 0700);  // an existing folder is fine
    int fd = ::mkostemps(path.data(), 4, O_CLOEXEC);
    if (fd < 0) return {};
    ::close(fd);
    m_madeTempFiles.push_back(path);
    return path;
}

void CUnitLink::RemoveMadeTempFiles() {
    for (const std::string& path : m_madeTempFiles) ::unlink(path.c_str());
    m_madeTempFiles.clear();
}

int CUnitLink::StatusClass() const {
    if (m_statusCode >= 100 && m_statusCode <= 599) return m_statusCode / 100;
    return -1;
}

void CUnitLink::ClearSecrets() {
    sodium_memzero(m_keyBlock, sizeof m_keyBlock);
    WipeText(m_userPassword);
    WipeText(m_unitPassword);
}

void CUnitLink::RemovePendingFile(const std::string& name) {
    const std::string lower = LinkLower(name);
    for (auto it = m_pendingFiles.begin(); it != m_pendingFiles.end(); ++it) {
        if (*it == lower) {
            m_pendingFiles.erase(it);
            return;
        }
    }
}

void CUnitLink::DeleteHeader() {
    // The unit's "Authorization" value is its password.
    if (m_header) WipeText(m_header->m_authorization);
    m_header.reset();
}

void CUnitLink::CloseSocket(const std::unique_ptr<CLinkSocket>& socket) {
    if (socket) socket->Close();
}
