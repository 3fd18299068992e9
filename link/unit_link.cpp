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
#include <vector>

#include "link/file_list.h"
#include "link/link_text.h"
#include "link/progress_messages.h"
#include "link/sockets.h"
#include "link/texts.h"
#include "phonebook/file_replacement.h"
#include "phonebook/text_file.h"
#include "phonebook/texts.h"
#include "platform/ascii.h"
#include "platform/message_box.h"
#include "platform/sjis.h"
#include "platform/text_format.h"

// ---- Files of the link -------------------------------------------------------------

bool ReadLinkFile(int folder, const std::string& name, std::string& data, size_t limit) {
    data.clear();
    if (name.empty()) return false;
    const OwnedDescriptor file(OpenFileIn(folder, name, FileUse::READ));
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
    std::string text = folder ? folder : "";
    // Find where the last character starts: a Shift_JIS lead byte and its
    // trail byte are one character, so a trail byte 0x5C is no backslash.
    size_t last = std::string::npos;
    for (size_t i = 0; i < text.size(); ++i) {
        last = i;
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (IsShiftJisLeadByte(c) && i + 1 < text.size()) ++i;
    }
    if (last != std::string::npos && last + 1 == text.size() && (text[last] == '\\' || text[last] == '/'))
        text.erase(last);
    // The folder is opened once, when it is set, and held: the transfers
    // work in the folder opened then. The same folder set again keeps it.
    if (text == m_workingFolder && m_workFolder.IsOpen()) return;
    m_tempFolder.Reset();
    m_workFolder.Reset();
    m_workingFolder = text;
    OpenFolder(FolderText(), m_workFolder, m_workingFolderRefusal);
}

std::string CUnitLink::GetWorkingFolder() const { return m_workingFolder; }

std::string CUnitLink::FolderText() const {
    // An empty working folder stands for the current directory, never for
    // the file system's root.
    return m_workingFolder.empty() ? std::string(".") : m_workingFolder;
}

std::string CUnitLink::FolderPath(const std::string& name) const { return FolderText() + "/" + name; }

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

bool CUnitLink::OpenWorkingFolder() {
    // The folder's path is judged afresh, every folder on it: it must still
    // pass, and still lead to the folder held since the folder was set. A
    // folder that could not be opened then is opened now.
    OwnedDescriptor now;
    if (!OpenFolder(FolderText(), now, m_workingFolderRefusal)) return false;
    if (!m_workFolder.IsOpen()) {
        m_workFolder.Reset(now.Release());
        return true;
    }
    if (IsSameFile(now.Get(), m_workFolder.Get())) return true;
    m_workingFolderRefusal = FolderRefusal{FolderFault::MOVED, FolderText()};
    return false;
}

CUnitLink::TempFolderCheck CUnitLink::OpenTempFolder() {
    m_tempFolder.Reset();
    m_tempFolderOwner = 0;
    if (!OpenWorkingFolder()) return WORKING_FOLDER_REFUSED;
    struct stat st {};
    const int work = m_workFolder.Get();
    if (::mkdirat(work, LINK_TEMP_FOLDER, 0700) != 0 && errno != EEXIST) return TEMP_FOLDER_NOT_MADE;
    OwnedDescriptor opened(::openat(work, LINK_TEMP_FOLDER, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!opened.IsOpen())
        return ::fstatat(work, LINK_TEMP_FOLDER, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)
                   ? TEMP_FOLDER_LINK
                   : TEMP_FOLDER_NOT_MADE;
    if (::fstat(opened.Get(), &st) != 0 || !S_ISDIR(st.st_mode)) return TEMP_FOLDER_NOT_MADE;
    m_tempFolderOwner = st.st_uid;
    if (st.st_uid != ::geteuid()) return TEMP_FOLDER_OTHER_OWNER;
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return TEMP_FOLDER_OPEN_TO_OTHERS;
    m_tempFolder.Reset(opened.Release());
    return TEMP_FOLDER_PRIVATE;
}

void CUnitLink::ShowTempFolderRefusal(TempFolderCheck check, WindowHandle owner) const {
    if (check == WORKING_FOLDER_REFUSED) {
        // The folder refused is the working folder itself, or one on its way.
        const FolderRefusal& refused = m_workingFolderRefusal;
        const bool itself = refused.fault == FolderFault::MOVED || refused.atEnd;
        const std::string way =
            itself ? std::string() : FillIn(LINK_FOLDER_ON_THE_WAY_FORMAT, {Utf8ToCp932(refused.path)});
        const std::string chmod = FolderChmodRemedy(refused);
        ShowLinkError(
            FillIn(LINK_WORKING_FOLDER_REFUSED_FORMAT, {Utf8ToCp932(FolderText()), way, FolderFaultText(refused),
                                                        chmod.empty() ? std::string(LINK_OWN_FOLDER_REMEDY) : chmod})
                .c_str(),
            owner);
        return;
    }
    const std::string reason = check == TEMP_FOLDER_LINK ? std::string(LINK_TEMP_FOLDER_IS_LINK)
                               : check == TEMP_FOLDER_OTHER_OWNER
                                   ? FillIn(LINK_TEMP_FOLDER_OTHER_OWNER_FORMAT, {OwnerText(m_tempFolderOwner)})
                               : check == TEMP_FOLDER_OPEN_TO_OTHERS ? std::string(LINK_TEMP_FOLDER_OPEN_TO_OTHERS)
                                                                     : std::string(LINK_TEMP_FOLDER_NOT_MADE);
    // In a folder with the sticky bit, another user's folder or link is not
    // the user's to remove.
    const bool removable = !m_workFolder.IsOpen() || MayRemoveEntry(m_workFolder.Get(), LINK_TEMP_FOLDER);
    ShowLinkError(
        FillIn(LINK_TEMP_FOLDER_REFUSED_FORMAT, {Utf8ToCp932(FolderPath(LINK_TEMP_FOLDER)), reason,
                                                 removable ? LINK_TEMP_FOLDER_REMOVE_REMEDY : LINK_OWN_FOLDER_REMEDY})
            .c_str(),
        owner);
}

void CUnitLink::ShowWorkingFileRefusal(const std::string& name, const char* reasonText, const FolderRefusal& onTheWay,
                                       WindowHandle owner) const {
    std::string reason = reasonText ? reasonText : "";
    std::string remedy;
    if (onTheWay.fault == FolderFault::OTHER_OWNER || onTheWay.fault == FolderFault::WRITABLE) {
        reason =
            FillIn(LINK_WORKING_FILE_THROUGH_FOLDER_FORMAT, {Utf8ToCp932(onTheWay.path), FolderFaultText(onTheWay)});
        remedy = FolderChmodRemedy(onTheWay);
    } else if (MayRemoveEntry(m_workFolder.Get(), name)) {
        remedy = LINK_WORKING_FILE_REMOVE_REMEDY;
    }
    if (remedy.empty()) remedy = LINK_OWN_FOLDER_REMEDY;
    ShowLinkError(FillIn(LINK_WORKING_FILE_REFUSED_FORMAT, {Utf8ToCp932(FolderPath(name)), reason, remedy}).c_str(),
                  owner);
}

bool CUnitLink::TellTakenName(const std::string& name, WindowHandle owner) const {
    FolderRefusal onTheWay;
    const FoundFile found = LookAtName(m_workFolder.Get(), name, &onTheWay);
    if (found == FoundFile::MISSING) return false;
    if (found == FoundFile::REFUSED_FOLDER)
        ShowWorkingFileRefusal(name, nullptr, onTheWay, owner);
    else
        ShowWorkingFileRefusal(name,
                               found == FoundFile::OTHER_USERS_LINK ? FOUND_OTHER_USERS_LINK : LINK_WORKING_FILE_TAKEN,
                               FolderRefusal{}, owner);
    return true;
}

bool CUnitLink::CheckTransferFolders(const std::list<std::string>& names, WindowHandle owner) {
    // In a folder too deep for its files the transfer could only fail
    // later, with a message that names no cause.
    if (!WorkingFolderFits()) {
        ShowLinkError(LINK_FOLDER_TOO_DEEP, owner);
        return false;
    }
    // The working folder must still be the one held, on a way that no one
    // else can change, and the temporary folder the user's own and private:
    // otherwise another user could plant or swap the documents that the
    // transfer writes and reads there.
    const TempFolderCheck folder = OpenTempFolder();
    if (folder != TEMP_FOLDER_PRIVATE) {
        ShowTempFolderRefusal(folder, owner);
        return false;
    }
    // A file that the transfer writes, or serves, under another user's name
    // would be theirs to feed or to read; a pipe would hold the transfer.
    for (const std::string& name : names) {
        FolderRefusal onTheWay;
        const FoundFile found = LookAtName(m_workFolder.Get(), name, &onTheWay);
        const char* reason = FoundFileText(found);
        if (reason || found == FoundFile::REFUSED_FOLDER) {
            ShowWorkingFileRefusal(name, reason, found == FoundFile::REFUSED_FOLDER ? onTheWay : FolderRefusal{},
                                   owner);
            return false;
        }
    }
    AtFileStep(FileStep::CHECKED, "");
    return true;
}

bool CUnitLink::PutInWorkingFolder(int file, const std::string& staging, const std::string& name) {
    // The file stays readable by the user alone, as the temporary folder
    // is, also where it is made anew through a link of the user's own.
    return PutFileInPlace(file, m_tempFolder.Get(), NameOfPath(staging), m_workFolder.Get(), name, 0600);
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
        const int fd = OpenFileIn(m_tempFolder.Get(), name, FileUse::CREATE, 0600);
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
    // Through the folder that was checked, never by the path.
    if (m_tempFolder.IsOpen()) ::unlinkat(m_tempFolder.Get(), path.substr(path.rfind('/') + 1).c_str(), 0);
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
