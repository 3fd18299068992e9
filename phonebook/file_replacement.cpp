#include "phonebook/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

namespace {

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

// ---- ReplacementFile -----------------------------------------------------------------

ReplacementFile::~ReplacementFile() { Remove(); }

void ReplacementFile::Remove() {
    if (!m_name.empty() && m_file.IsOpen()) RemoveMadeFile(m_file.Get(), m_folder.Get(), m_name);
    m_file.Reset();
    m_name.clear();
}

bool ReplacementFile::Create(const std::string& chosen, mode_t newFileMode, FolderRefusal* refusal) {
    const std::string folderText = FolderOfPath(chosen).empty() ? std::string(".") : FolderOfPath(chosen);
    OwnedDescriptor folder;
    FolderRefusal found;
    const bool opened = OpenFolder(folderText, folder, found);
    if (refusal) *refusal = found;
    return opened && Create(folder.Get(), folderText, NameOfPath(chosen), newFileMode, refusal);
}

bool ReplacementFile::Create(int folder, const std::string& folderPath, const std::string& name, mode_t newFileMode,
                             FolderRefusal* refusal) {
    Remove();
    // A symbolic link of the user's own stays a link: the file it leads to
    // is replaced.
    FilePlace place;
    FoundFile& found = m_found;
    if (!FollowOwnLinks(folder, folderPath, name, place, found, refusal)) return false;
    // A file that exists keeps its mode; one that may not be written, or that
    // is no regular file (a folder, a device, a pipe), is not replaced.
    struct stat existing {};
    const bool exists = found != FoundFile::MISSING;
    if (exists && (found != FoundFile::OWN_FILE ||
                   ::fstatat(place.folder.Get(), place.name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) != 0 ||
                   !S_ISREG(existing.st_mode) || ::faccessat(place.folder.Get(), place.name.c_str(), W_OK, 0) != 0))
        return false;
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temp = ".pbx-";
        for (int i = 0; i < 6; ++i) temp += kLetters[pick(random)];
        // A new file gets the mode of a new file of the user's, as the umask
        // leaves it. In place of a file that exists it is made readable by
        // the user alone until it has that file's owner and group (as far as
        // the user may give them) and then its mode, so that no one reads it
        // who could not read the file it replaces; with a group other than
        // that file's, the mode gives its group and others no more than
        // either had.
        const int fd = OpenFileIn(place.folder.Get(), temp, FileUse::CREATE, exists ? 0600 : newFileMode);
        if (fd >= 0) {
            if (exists) {
                const mode_t mode = existing.st_mode & 07777;
                ::fchmod(fd, TakeOwnerAndGroup(fd, existing) ? mode : ModeUnderAnotherGroup(mode));
            }
            m_file.Reset(fd);
            m_folder.Reset(place.folder.Release());
            m_target = place.name;
            m_name = temp;
            m_path = FolderOfPath(place.shownPath) + temp;
            m_found = FoundFile::MISSING;
            AtFileStep(FileStep::CHECKED, m_target);
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

bool ReplacementFile::Write(const std::string& bytes) const {
    return m_file.IsOpen() && WriteToDescriptor(m_file.Get(), bytes);
}

bool ReplacementFile::Commit() {
    if (m_name.empty()) return false;
    // The new file's bytes reach the disk before it takes the old one's
    // place: otherwise a power cut soon after the save can leave an empty
    // file where the old one stood.
    const bool renamed =
        ::fsync(m_file.Get()) == 0 && RenameMadeFile(m_file.Get(), m_folder.Get(), m_name, m_folder.Get(), m_target);
    if (renamed) m_name.clear();
    Remove();
    if (!renamed) m_found = LookAtName(m_folder.Get(), m_target);
    return renamed;
}

// ---- PutFileInPlace ------------------------------------------------------------------

bool PutFileInPlace(int finished, int finishedFolder, const std::string& finishedName, int targetFolder,
                    const std::string& targetName, mode_t newFileMode) {
    struct stat info {};
    const bool standing = ::fstatat(targetFolder, targetName.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    if (!standing || !S_ISLNK(info.st_mode)) {
        // A rename replaces a link that appears meanwhile; it never follows
        // it. What is no regular file of the user's own stays.
        const bool put = (!standing || IsOwnRegularFile(info)) &&
                         RenameMadeFile(finished, finishedFolder, finishedName, targetFolder, targetName);
        if (!put) RemoveMadeFile(finished, finishedFolder, finishedName);
        return put;
    }
    std::string bytes;
    ReplacementFile replacement;
    const bool put = ReadBackFromDescriptor(finished, bytes) &&
                     replacement.Create(targetFolder, ".", targetName, newFileMode) && replacement.Write(bytes) &&
                     replacement.Commit();
    RemoveMadeFile(finished, finishedFolder, finishedName);
    return put;
}
