#include "phonebook/folder_gate.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <vector>

#include "phonebook/texts.h"
#include "platform/sjis.h"
#include "platform/text_format.h"

namespace {

// A chain of links longer than this does not end (the system's own bound).
constexpr int MAX_LINKS = 40;

FileStepSeam g_fileStepSeam = nullptr;

// The user, and root, whom the user has to trust in any case.
bool IsTrustedOwner(uid_t uid) { return uid == ::geteuid() || uid == 0; }

FoundFile FoundAs(const struct stat& info) {
    if (IsOwnRegularFile(info)) return FoundFile::OWN_FILE;
    return S_ISREG(info.st_mode) ? FoundFile::OTHER_USERS_FILE : FoundFile::NOT_A_FILE;
}

// The parts of a path between its slashes, empty ones dropped but for a
// last one (a path ending in "/" names a folder).
std::deque<std::string> PartsOf(const std::string& path) {
    std::deque<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t slash = path.find('/', start);
        const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!part.empty() || slash == std::string::npos) parts.push_back(part);
        if (slash == std::string::npos) return parts;
        start = slash + 1;
    }
}

// The text of the link that the descriptor (opened with O_PATH on the link
// itself) holds; "" when it cannot be read.
std::string LinkText(int link, size_t size) {
    std::vector<char> text(size + 2);
    const ssize_t n = ::readlinkat(link, "", text.data(), text.size());
    if (n <= 0 || size_t(n) >= text.size()) return {};
    return std::string(text.data(), size_t(n));
}

// The path of a folder's parent ("" stands for the root).
std::string ParentPath(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The walk of a way from an open folder: each part a folder to enter, a
// link of the user's own to follow, or, at the end of a way to a file, the
// file's name. Every folder entered is judged by the folder rule.
class Way {
public:
    Way(int start, const std::string& startPath) : m_current(::fcntl(start, F_DUPFD_CLOEXEC, 0)), m_path(startPath) {
        while (!m_path.empty() && m_path.back() == '/') m_path.pop_back();
    }

    // Walks `way`; `toFolder` when its last part is a folder to enter too.
    // True when the way ends: at a folder (`toFolder`), or at a name, in
    // `m_name`, which `m_last` (and `m_lastFound`) tells about.
    bool Walk(const std::string& way, bool toFolder) {
        if (!m_current.IsOpen()) return Fail(FolderFault::MISSING, m_path);
        std::deque<std::string> parts = PartsOf(way);
        m_atEnd = toFolder && way.find_first_not_of('/') == std::string::npos;
        if (!way.empty() && way.front() == '/' && !EnterRoot()) return false;
        int links = 0;
        while (!parts.empty()) {
            const std::string part = parts.front();
            parts.pop_front();
            if (part.empty() || part == ".") continue;
            if (part == "..") {
                m_atEnd = toFolder && parts.empty();
                if (!Enter("..", ParentPath(m_path))) return false;
                continue;
            }
            const std::string partPath = m_path + "/" + part;
            struct stat info {};
            if (::fstatat(m_current.Get(), part.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
                m_atEnd = toFolder && parts.empty();
                if (errno != ENOENT || !parts.empty() || toFolder) return Fail(FolderFault::MISSING, partPath);
                return EndAt(part, false, info);
            }
            if (S_ISLNK(info.st_mode)) {
                // The owner and the text are read through a descriptor of
                // the link itself, so that both are the same link's although
                // another one may take its name meanwhile.
                const OwnedDescriptor link(::openat(m_current.Get(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
                struct stat own {};
                if (!link.IsOpen() || ::fstat(link.Get(), &own) != 0 || !S_ISLNK(own.st_mode))
                    return Fail(FolderFault::UNREACHABLE, partPath);
                if (own.st_uid != ::geteuid()) return Fail(FolderFault::OTHER_USERS_LINK, partPath, own);
                const std::string text = LinkText(link.Get(), size_t(own.st_size));
                if (text.empty() || ++links > MAX_LINKS) return Fail(FolderFault::UNREACHABLE, partPath);
                const std::deque<std::string> more = PartsOf(text);
                parts.insert(parts.begin(), more.begin(), more.end());
                if (text.front() == '/' && !EnterRoot()) return false;
                continue;
            }
            if (parts.empty() && !toFolder) return EndAt(part, true, info);
            m_atEnd = toFolder && parts.empty();
            if (!Enter(part, partPath)) return false;
        }
        if (toFolder) return true;
        m_lastFound = FoundFile::NOT_A_FILE;  // the way ends at a folder
        return false;
    }

    OwnedDescriptor m_current;
    std::string m_path;  // "" for the root
    std::string m_name;
    FoundFile m_lastFound = FoundFile::UNREACHABLE;
    FolderRefusal m_refusal;

private:
    bool m_atEnd = false;  // whether the folder entered next is the way's last

    bool EnterRoot() {
        m_current.Reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        m_path.clear();
        return Judge("/");
    }

    // Enters a folder of the current one; one that became a link meanwhile
    // is not entered.
    bool Enter(const std::string& part, const std::string& partPath) {
        OwnedDescriptor next(::openat(m_current.Get(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.IsOpen()) return Fail(FolderFault::MISSING, partPath);
        m_current.Reset(next.Release());
        m_path = partPath;
        return Judge(partPath.empty() ? "/" : partPath);
    }

    bool Judge(const std::string& shown) {
        struct stat info {};
        if (!m_current.IsOpen() || ::fstat(m_current.Get(), &info) != 0) return Fail(FolderFault::MISSING, shown);
        const FolderFault fault = JudgeFolder(info);
        return fault == FolderFault::NONE || Fail(fault, shown, info);
    }

    bool EndAt(const std::string& part, bool exists, const struct stat& info) {
        m_name = part;
        m_lastFound = exists ? FoundAs(info) : FoundFile::MISSING;
        return true;
    }

    bool Fail(FolderFault fault, const std::string& path, const struct stat& info = {}) {
        m_refusal = FolderRefusal{fault, path.empty() ? "/" : path, info.st_uid, mode_t(info.st_mode & 07777), m_atEnd};
        m_lastFound = fault == FolderFault::OTHER_USERS_LINK ? FoundFile::OTHER_USERS_LINK
                      : fault == FolderFault::OTHER_OWNER || fault == FolderFault::WRITABLE ? FoundFile::REFUSED_FOLDER
                                                                                            : FoundFile::UNREACHABLE;
        return false;
    }
};

// The descriptor opened without waiting (O_NONBLOCK) kept only when it is a
// regular file (of the user's own when `own`, with no other hard link when
// `single`), then emptied when `empty` and made to wait again; else closed,
// and -1 with errno.
int KeepFile(int fd, bool own, bool single, bool empty) {
    if (fd < 0) return -1;
    struct stat info {};
    int error = 0;
    if (::fstat(fd, &info) != 0) {
        error = errno;
    } else if (!S_ISREG(info.st_mode)) {
        error = EINVAL;
    } else if (own && !IsOwnRegularFile(info)) {
        error = EPERM;
    } else if (single && info.st_nlink > 1) {
        error = EMLINK;
    } else if (empty && ::ftruncate(fd, 0) != 0) {
        error = errno;
    } else {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) error = errno;
    }
    if (error != 0) {
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

bool SameFileAsName(int file, int folder, const std::string& name) {
    struct stat made {
    }, standing{};
    return ::fstat(file, &made) == 0 && ::fstatat(folder, name.c_str(), &standing, AT_SYMLINK_NOFOLLOW) == 0 &&
           made.st_dev == standing.st_dev && made.st_ino == standing.st_ino;
}

}  // namespace

// ---- Folders -------------------------------------------------------------------------

FolderFault JudgeFolder(const struct stat& info) {
    if (!S_ISDIR(info.st_mode)) return FolderFault::MISSING;
    if (!IsTrustedOwner(info.st_uid)) return FolderFault::OTHER_OWNER;
    if ((info.st_mode & S_ISVTX) == 0 && (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) return FolderFault::WRITABLE;
    return FolderFault::NONE;
}

bool OpenFolder(const std::string& path, OwnedDescriptor& folder, FolderRefusal& refusal) {
    folder.Reset();
    refusal = FolderRefusal{};
    std::string absolute = path;
    if (absolute.empty() || absolute.front() != '/') {
        std::vector<char> cwd(4096);
        if (!::getcwd(cwd.data(), cwd.size())) {
            refusal = FolderRefusal{FolderFault::MISSING, path.empty() ? "." : path};
            return false;
        }
        absolute = std::string(cwd.data()) + "/" + path;
    }
    const OwnedDescriptor root(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    Way way(root.Get(), "");
    if (!way.Walk(absolute, true)) {
        refusal = way.m_refusal;
        return false;
    }
    // Open for reading, so that its entries can be listed, where it may be.
    const int readable = ::openat(way.m_current.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    folder.Reset(readable >= 0 ? readable : way.m_current.Release());
    return true;
}

bool IsSameFile(int a, int b) {
    struct stat first {
    }, second{};
    return ::fstat(a, &first) == 0 && ::fstat(b, &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

std::string OwnerText(uid_t uid) {
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    const std::string number = std::to_string(uid);
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return FillIn(FOLDER_OWNER_NAMED_FORMAT, {Utf8ToCp932(found->pw_name), number});
    return FillIn(FOLDER_OWNER_NUMBER_FORMAT, {number});
}

std::string FolderFaultText(const FolderRefusal& refusal) {
    switch (refusal.fault) {
        case FolderFault::NONE: return {};
        case FolderFault::MISSING: return FOLDER_FAULT_MISSING;
        case FolderFault::OTHER_USERS_LINK: return FOLDER_FAULT_OTHER_USERS_LINK;
        case FolderFault::UNREACHABLE: return FOLDER_FAULT_UNREACHABLE;
        case FolderFault::OTHER_OWNER: return FillIn(FOLDER_FAULT_OTHER_OWNER_FORMAT, {OwnerText(refusal.owner)});
        case FolderFault::WRITABLE:
            return (refusal.mode & S_IWOTH) != 0 ? FOLDER_FAULT_OTHERS_WRITABLE : FOLDER_FAULT_GROUP_WRITABLE;
        case FolderFault::MOVED: return FOLDER_FAULT_MOVED;
    }
    return {};
}

std::string FolderChmodRemedy(const FolderRefusal& refusal) {
    if (refusal.fault != FolderFault::WRITABLE || refusal.owner != ::geteuid()) return {};
    const bool group = (refusal.mode & S_IWGRP) != 0;
    const bool others = (refusal.mode & S_IWOTH) != 0;
    const char* bits = group && others ? "go-w" : others ? "o-w" : "g-w";
    return FillIn(FOLDER_CHMOD_REMEDY_FORMAT, {bits, Utf8ToCp932(refusal.path)});
}

// ---- Names of a folder ------------------------------------------------------------------

const char* FoundFileText(FoundFile found) {
    switch (found) {
        case FoundFile::OTHER_USERS_FILE: return FOUND_OTHER_USERS_FILE;
        case FoundFile::NOT_A_FILE: return FOUND_NOT_A_FILE;
        case FoundFile::OTHER_USERS_LINK: return FOUND_OTHER_USERS_LINK;
        case FoundFile::UNREACHABLE: return FOUND_UNREACHABLE;
        case FoundFile::MISSING:
        case FoundFile::OWN_FILE:
        case FoundFile::REFUSED_FOLDER: return nullptr;
    }
    return nullptr;
}

bool IsOwnRegularFile(const struct stat& info) { return S_ISREG(info.st_mode) && info.st_uid == ::geteuid(); }

bool MayRemoveEntry(int folder, const std::string& name) {
    struct stat holder {
    }, entry{};
    if (::fstat(folder, &holder) != 0 || ::fstatat(folder, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0)
        return true;  // nothing stands to be removed
    const uid_t user = ::geteuid();
    return user == 0 || (holder.st_mode & S_ISVTX) == 0 || entry.st_uid == user || holder.st_uid == user;
}

bool FollowOwnLinks(int folder, const std::string& folderPath, const std::string& name, FilePlace& place,
                    FoundFile& found, FolderRefusal* refusal) {
    Way way(folder, folderPath);
    const bool ended = way.Walk(name, false);
    found = way.m_lastFound;
    if (refusal) *refusal = way.m_refusal;
    if (!ended) return false;
    place.folder.Reset(way.m_current.Release());
    place.name = way.m_name;
    place.shownPath = way.m_path + "/" + way.m_name;
    return true;
}

FoundFile LookAtName(int folder, const std::string& name, FolderRefusal* refusal) {
    FilePlace place;
    FoundFile found;
    FollowOwnLinks(folder, ".", name, place, found, refusal);
    return found;
}

// ---- Files -----------------------------------------------------------------------------------

int OpenFileIn(int folder, const std::string& name, FileUse use, mode_t mode) {
    const char* const at = name.c_str();
    switch (use) {
        case FileUse::READ:
            return KeepFile(::openat(folder, at, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC), true, false, false);
        case FileUse::READ_CHOSEN:
            return KeepFile(::openat(folder, at, O_RDONLY | O_NONBLOCK | O_CLOEXEC), false, false, false);
        case FileUse::WRITE:
            // The file is emptied only once it is sure to be a regular file
            // of the user's own that no other name shares.
            AtFileStep(FileStep::BEFORE_WRITE, name);
            return KeepFile(::openat(folder, at, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode), true,
                            true, true);
        case FileUse::CREATE:
            AtFileStep(FileStep::BEFORE_WRITE, name);
            return KeepFile(::openat(folder, at, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode),
                            true, true, false);
    }
    errno = EINVAL;
    return -1;
}

bool RenameMadeFile(int file, int fromFolder, const std::string& name, int toFolder, const std::string& target) {
    AtFileStep(FileStep::BEFORE_RENAME, target);
    if (!SameFileAsName(file, fromFolder, name)) return false;
    return ::renameat(fromFolder, name.c_str(), toFolder, target.c_str()) == 0;
}

void RemoveMadeFile(int file, int folder, const std::string& name) {
    if (SameFileAsName(file, folder, name)) ::unlinkat(folder, name.c_str(), 0);
}

// ---- Steps that a test acts at ----------------------------------------------------------------

FileStepSeam SetFileStepSeam(FileStepSeam seam) {
    const FileStepSeam previous = g_fileStepSeam;
    g_fileStepSeam = seam;
    return previous;
}

void AtFileStep(FileStep step, const std::string& name) {
    if (g_fileStepSeam) g_fileStepSeam(step, name);
}
