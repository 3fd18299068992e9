#include "link/unit_link.h"

#include <dirent.h>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "link/file_list.h"
#include "link/link_text.h"
#include "link/progress_messages.h"
#include "link/sockets.h"
#include "link/texts.h"
#include "phonebook/file_replacement.h"
#include "phonebook/text_file.h"
#include "platform/ascii.h"
#include "platform/message_box.h"
#include "platform/sjis.h"

// ---- Files of the link -------------------------------------------------------------

bool ReadBackFromDescriptor(int fd, std::string& data, size_t limit) {
    data.clear();
    return ::lseek(fd, 0, SEEK_SET) == 0 && ReadToEnd(fd, data, limit);
}

bool ReadLinkFile(int folder, const std::string& name, std::string& data, size_t limit) {
    data.clear();
    if (name.empty()) return false;
    const OwnedDescriptor file(OpenOwnFileForReading(folder, name));
    struct stat st {};
    return file.IsOpen() && ::fstat(file.Get(), &st) == 0 && size_t(st.st_size) <= limit &&
           ReadToEnd(file.Get(), data, limit);
}

bool LinkFileExists(int folder, const std::string& name) {
    struct stat st {};
    return !name.empty() && ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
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
    // The folders of another working folder are opened afresh.
    m_tempFolder.Reset();
    m_workFolder.Reset();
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
    m_clientSocket->SetSendTimeout(ScaledTimeout(LINK_BODY_TIMEOUT));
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

bool IsLinkTempFileName(const std::string& name) {
    static_assert(sizeof LINK_TEMP_EXTENSION == sizeof LINK_DOCUMENT_EXTENSION);
    if (name.size() != LINK_TEMP_NAME_LETTERS + sizeof LINK_TEMP_EXTENSION - 1) return false;
    for (size_t i = 0; i < LINK_TEMP_NAME_LETTERS; ++i)
        if (!IsLetterOrDigit(name[i])) return false;
    const std::string extension = name.substr(LINK_TEMP_NAME_LETTERS);
    return extension == LINK_TEMP_EXTENSION || extension == LINK_DOCUMENT_EXTENSION;
}

bool CUnitLink::WorkingFolderFits() const {
    return FolderPath(LINK_TEMP_FOLDER).size() + 1 + LINK_TEMP_NAME_LETTERS + std::strlen(LINK_TEMP_EXTENSION) <=
           LINK_PATH_MAX;
}

CUnitLink::TempFolderCheck CUnitLink::OpenTempFolder() {
    m_tempFolder.Reset();
    m_workFolder.Reset();
    // The working folder is taken as the system finds it; its files are
    // reached through it from here on. Others that may write in it must
    // not be able to rename or replace the user's files there: only the
    // sticky bit (as /tmp has it) keeps them from that.
    OwnedDescriptor work(
        ::open(m_workingFolder.empty() ? "." : m_workingFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat st {};
    if (!work.IsOpen() || ::fstat(work.Get(), &st) != 0) return TEMP_FOLDER_NOT_MADE;
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (st.st_mode & S_ISVTX) == 0) return WORKING_FOLDER_OPEN_TO_OTHERS;
    if (::mkdirat(work.Get(), LINK_TEMP_FOLDER, 0700) != 0 && errno != EEXIST) return TEMP_FOLDER_NOT_MADE;
    OwnedDescriptor opened(::openat(work.Get(), LINK_TEMP_FOLDER, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!opened.IsOpen())
        return ::fstatat(work.Get(), LINK_TEMP_FOLDER, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)
                   ? TEMP_FOLDER_LINK
                   : TEMP_FOLDER_NOT_MADE;
    if (::fstat(opened.Get(), &st) != 0 || !S_ISDIR(st.st_mode)) return TEMP_FOLDER_NOT_MADE;
    if (st.st_uid != ::geteuid()) return TEMP_FOLDER_OTHER_OWNER;
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return TEMP_FOLDER_OPEN_TO_OTHERS;
    m_workFolder.Reset(work.Release());
    m_tempFolder.Reset(opened.Release());
    return TEMP_FOLDER_PRIVATE;
}

namespace {

// The mode that a newly created file gets: 0666 less the process's umask.
// The kernel tells the umask without changing it; only where it does not is
// the umask read by setting it and putting it back.
mode_t NewFileMode() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.compare(0, 6, "Umask:") == 0) return 0666 & ~mode_t(std::stoul(line.substr(6), nullptr, 8));
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// A message of one of the refusal formats, each with the path it names
// (a UTF-8 path of the system, shown in CP932) and, where the format has a
// second %s, the reason.
std::string RefusalText(const char* format, const std::string& path, const char* reason = "") {
    const std::string shown = Utf8ToCp932(path);
    std::vector<char> text(std::strlen(format) + shown.size() + std::strlen(reason) + 1);
    std::snprintf(text.data(), text.size(), format, shown.c_str(), reason);
    return text.data();
}

}  // namespace

void CUnitLink::ShowTempFolderRefusal(TempFolderCheck check, WindowHandle owner) const {
    if (check == WORKING_FOLDER_OPEN_TO_OTHERS) {
        const std::string folder = m_workingFolder.empty() ? std::string(".") : m_workingFolder;
        ShowLinkError(RefusalText(LINK_WORKING_FOLDER_OPEN_FORMAT, folder).c_str(), owner);
        return;
    }
    const char* reason = check == TEMP_FOLDER_LINK             ? LINK_TEMP_FOLDER_IS_LINK
                         : check == TEMP_FOLDER_OTHER_OWNER    ? LINK_TEMP_FOLDER_OTHER_OWNER
                         : check == TEMP_FOLDER_OPEN_TO_OTHERS ? LINK_TEMP_FOLDER_OPEN_TO_OTHERS
                                                               : LINK_TEMP_FOLDER_NOT_MADE;
    ShowLinkError(RefusalText(LINK_TEMP_FOLDER_REFUSED_FORMAT, FolderPath(LINK_TEMP_FOLDER), reason).c_str(), owner);
}

bool CUnitLink::CheckTransferFolders(const std::list<std::string>& names, WindowHandle owner) {
    // In a folder too deep for its files the transfer could only fail
    // later, with a message that names no cause.
    if (!WorkingFolderFits()) {
        ShowLinkError(LINK_FOLDER_TOO_DEEP, owner);
        return false;
    }
    // The temporary folder must be the user's own and private, in a
    // working folder where no one else can swap it: otherwise another user
    // could plant or swap the documents that the transfer writes and reads
    // there.
    const TempFolderCheck folder = OpenTempFolder();
    if (folder != TEMP_FOLDER_PRIVATE) {
        ShowTempFolderRefusal(folder, owner);
        return false;
    }
    // A file that the transfer writes, or serves, under another user's name
    // would be theirs to feed or to read; a pipe would hold the transfer.
    for (const std::string& name : names) {
        const FoundFile found = LookAtName(m_workFolder.Get(), name);
        const char* reason = found == FoundFile::OTHER_USERS_FILE   ? LINK_WORKING_FILE_OTHER_USERS
                             : found == FoundFile::NOT_A_FILE       ? LINK_WORKING_FILE_NOT_A_FILE
                             : found == FoundFile::OTHER_USERS_LINK ? LINK_WORKING_FILE_OTHER_USERS_LINK
                             : found == FoundFile::UNREACHABLE      ? LINK_WORKING_FILE_UNREACHABLE
                                                                    : nullptr;
        if (reason) {
            ShowLinkError(RefusalText(LINK_WORKING_FILE_REFUSED_FORMAT, FolderPath(name), reason).c_str(), owner);
            return false;
        }
    }
    return true;
}

bool CUnitLink::PutInWorkingFolder(int file, const std::string& staging, const std::string& name) {
    const std::string stagingName = NameOfPath(staging);
    // The temporary file is its owner's alone; the file in place is made
    // like every other file that the tool writes.
    if (::fchmod(file, NewFileMode()) != 0) {
        RemoveTempFile(staging);
        return false;
    }
    return PutFileInPlace(m_tempFolder.Get(), stagingName, m_workFolder.Get(), name);
}

std::string CUnitLink::ReceivedFilePath(const std::string& name) const {
    for (const auto& [received, file] : m_receivedFiles)
        if (received == name && file->IsOpen()) return "/proc/self/fd/" + std::to_string(file->Get());
    return {};
}

int CUnitLink::MakeTempFile(const char* extension, std::string& path) {
    path.clear();
    if (!WorkingFolderFits()) return -1;
    if (!m_tempFolder.IsOpen() && OpenTempFolder() != TEMP_FOLDER_PRIVATE) return -1;
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name;
        for (size_t i = 0; i < LINK_TEMP_NAME_LETTERS; ++i)
            name += kLetters[randombytes_uniform(uint32_t(sizeof kLetters - 1))];
        name += extension;
        const int fd =
            ::openat(m_tempFolder.Get(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            path = FolderPath(LINK_TEMP_FOLDER) + "/" + name;
            m_madeTempFiles.push_back(path);
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

std::string CUnitLink::MakeTempFileName() {
    std::string path;
    const OwnedDescriptor file(MakeTempFile(LINK_TEMP_EXTENSION, path));
    return path;
}

void CUnitLink::SweepTempFolder() {
    if (!m_tempFolder.IsOpen()) return;
    const int listed = ::fcntl(m_tempFolder.Get(), F_DUPFD_CLOEXEC, 0);
    DIR* dir = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!dir) {
        if (listed >= 0) ::close(listed);
        return;
    }
    ::rewinddir(dir);
    // A folder of such a name stays: unlinkat removes no folder.
    while (dirent* entry = ::readdir(dir))
        if (IsLinkTempFileName(entry->d_name)) ::unlinkat(m_tempFolder.Get(), entry->d_name, 0);
    ::closedir(dir);
}

void CUnitLink::RemoveTempFile(const std::string& path) const {
    // Through the folder that was checked, when it is open.
    if (m_tempFolder.IsOpen())
        ::unlinkat(m_tempFolder.Get(), path.substr(path.rfind('/') + 1).c_str(), 0);
    else
        ::unlink(path.c_str());
}

void CUnitLink::RemoveMadeTempFiles() {
    for (const std::string& path : m_madeTempFiles) RemoveTempFile(path);
    m_madeTempFiles.clear();
}

int CUnitLink::SendFailed(const CLinkSocket& socket, const char* otherwise) const {
    if (socket.TimedOutSending())
        ShowLinkError(LINK_TIMED_OUT);
    else if (otherwise)
        ShowLinkError(otherwise);
    return 0;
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
