#include "phonebook/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <random>
#include <vector>

#include "phonebook/text_file.h"

namespace {

// The path that a chain of symbolic links at `path` ends in (the path itself
// when it is no link, also when nothing stands there); nothing for a chain
// that does not end.
std::optional<std::string> ResolveLinks(const std::string& path) {
    constexpr int MAX_LINKS = 40;
    std::string current = path;
    for (int hop = 0; hop < MAX_LINKS; ++hop) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        std::vector<char> target(size_t(info.st_size > 0 ? info.st_size : 256) + 1);
        const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
        if (n <= 0 || size_t(n) >= target.size()) return std::nullopt;
        const std::string next(target.data(), size_t(n));
        // A relative link is read from the folder that holds it.
        current = next.front() == '/' ? next : FolderOfPath(current) + next;
    }
    return std::nullopt;
}

// Gives the open file the owner and group of `like`, as far as the user may:
// only root gives another owner, and a user only a group of their own; false
// when the file keeps the user's group.
bool TakeOwnerAndGroup(int fd, const struct stat& like) {
    return ::fchown(fd, like.st_uid, like.st_gid) == 0 || ::fchown(fd, uid_t(-1), like.st_gid) == 0;
}

// The mode for a file that takes the place of one of `mode` with another
// group: the members of the new group may be others of the old file, and
// the members of the old group are others of the new one, so the group and
// others get only the rights that both had.
mode_t ModeUnderAnotherGroup(mode_t mode) {
    const mode_t both = mode & (mode >> 3) & 07;
    return (mode & ~mode_t(077)) | (both << 3) | both;
}

}  // namespace

std::string FolderOfPath(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOfPath(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ---- ReplacementFile -----------------------------------------------------------------

ReplacementFile::~ReplacementFile() {
    if (!m_path.empty()) std::remove(m_path.c_str());
}

bool ReplacementFile::Create(const std::string& chosen) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
    // A symbolic link stays a link: the file it leads to is replaced.
    std::optional<std::string> resolved = ResolveLinks(chosen);
    if (!resolved) return false;
    const std::string& target = *resolved;
    // A file that exists keeps its mode; one that may not be written, or that
    // is no regular file (a folder, a device, a pipe), is not replaced.
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && (!S_ISREG(existing.st_mode) || ::access(target.c_str(), W_OK) != 0)) return false;
    const std::string folder = FolderOfPath(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string path = folder + ".pbx-";
        for (int i = 0; i < 6; ++i) path += kLetters[pick(random)];
        // A new file gets the mode of a new file of the user's, as the umask
        // leaves it. In place of a file that exists it is made readable by
        // the user alone until it has that file's owner and group (as far as
        // the user may give them) and then its mode, so that no one reads it
        // who could not read the file it replaces; with a group other than
        // that file's, the mode gives its group and others no more than
        // either had.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0666);
        if (fd >= 0) {
            if (exists) {
                const mode_t mode = existing.st_mode & 07777;
                ::fchmod(fd, TakeOwnerAndGroup(fd, existing) ? mode : ModeUnderAnotherGroup(mode));
            }
            ::close(fd);
            m_target = target;
            m_path = path;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

bool ReplacementFile::Commit() {
    if (m_path.empty()) return false;
    // The new file's bytes reach the disk before it takes the old one's
    // place: otherwise a power cut soon after the save can leave an empty
    // file where the old one stood.
    int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    bool renamed = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    renamed = renamed && std::rename(m_path.c_str(), m_target.c_str()) == 0;
    if (!renamed) std::remove(m_path.c_str());
    m_path.clear();
    return renamed;
}

// ---- PutFileInPlace ------------------------------------------------------------------

bool PutFileInPlace(const std::string& finished, const std::string& target) {
    struct stat info {};
    if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
        // A rename replaces a link that appears meanwhile; it never follows it.
        if (std::rename(finished.c_str(), target.c_str()) == 0) return true;
        std::remove(finished.c_str());
        return false;
    }
    std::string bytes;
    ReplacementFile replacement;
    BinaryFile file;
    bool put = info.st_uid == ::geteuid() && ReadWholeFile(finished, bytes) && replacement.Create(target) &&
               file.Create(replacement.Path());
    put = put && file.Write(bytes.data(), bytes.size());
    put = file.Close() && put;
    put = put && replacement.Commit();
    std::remove(finished.c_str());
    return put;
}
