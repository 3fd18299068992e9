#include "app/file_choice.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <vector>

#include "app/texts.h"
#include "phonebook/data_files.h"
#include "phonebook/text_file.h"
#include "platform/message_box.h"

namespace {

// A path that names something that exists (a file or a folder).
bool PathExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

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

// Only a regular file is read: a folder, a device or a pipe chosen by
// mistake is refused at once (a pipe would not even open until something
// wrote to it).
bool CanBeRead(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    BinaryFile file;
    return file.OpenForReading(path);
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

FileDialogRequest Request(FileDialogMode mode, const char* title, const char* filter, const char* suffix) {
    FileDialogRequest request;
    request.mode = mode;
    request.title = title;
    request.filter = filter;
    request.defaultSuffix = suffix;
    return request;
}

}  // namespace

FileDialogRequest OpenDialogRequest(const char* filter, const char* defaultSuffix) {
    return Request(FileDialogMode::Open, APP_FILE_OPEN_TITLE, filter, defaultSuffix);
}

FileDialogRequest SaveDialogRequest(const char* filter, const char* defaultSuffix) {
    return Request(FileDialogMode::Save, APP_FILE_SAVE_TITLE, filter, defaultSuffix);
}

std::optional<std::string> ChooseFileToRead(const FileDialogRequest& request, WindowHandle owner) {
    for (;;) {
        std::optional<std::string> path = ChooseFile(request);
        if (!path) return std::nullopt;
        if (!PathExists(*path)) {
            ShowMessageBox(owner, APP_FILE_NOT_FOUND, APP_FILE_NOT_FOUND_CAPTION, MB_OK, MB_ICONWARNING);
        } else if (!CanBeRead(*path)) {
            ShowMessageBox(owner, APP_FILE_NOT_READABLE, APP_FILE_NOT_READABLE_CAPTION, MB_OK, MB_ICONWARNING);
        } else {
            return path;
        }
    }
}

std::string FolderOfPath(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOfPath(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool HasCsvExtension(const std::string& name) {
    size_t dot = name.rfind('.');
    return dot != std::string::npos && name.compare(dot, std::string::npos, ".csv") == 0;
}

namespace {

const char* KindName(int kind) {
    return kind == FILE_KIND_SPEED_DIAL ? APP_KIND_SPEED_DIAL
           : kind == FILE_KIND_EXTENSIONS ? APP_KIND_EXTENSIONS
                                          : APP_KIND_CALL_HISTORY;
}

// Appends a line made of a format and its values.
template <typename... Values>
void AppendLine(std::string& text, const char* format, Values... values) {
    char line[1024];
    std::snprintf(line, sizeof line, format, values...);
    text += line;
}

}  // namespace

std::optional<FileReadNotice> FileReadMessage(int result, const FileReadReport& report, const char* noRowsText) {
    const auto error = [](std::string text) { return FileReadNotice{std::move(text), ERROR_CAPTION}; };
    std::string text;
    switch (result) {
        case 0: break;
        case FILE_READ_NOT_SHIFT_JIS: return error(APP_FILE_NOT_SHIFT_JIS);
        case FILE_READ_UTF16: return error(APP_FILE_UTF16);
        case FILE_READ_CR_LINE_ENDS: return error(APP_FILE_CR_LINE_ENDS);
        case FILE_READ_DOCUMENT_BROKEN: return error(APP_FILE_DATA_READ_FAILED);
        case FILE_READ_OTHER_SEPARATOR:
            AppendLine(text, APP_FILE_OTHER_SEPARATOR_FORMAT,
                       report.separator == '\t' ? APP_FILE_SEPARATOR_TAB : APP_FILE_SEPARATOR_SEMICOLON);
            return error(text);
        case FILE_READ_ROWS_OF_OTHER_SHAPE:
            if (report.kind == FILE_KIND_UNKNOWN)
                AppendLine(text, APP_FILE_ROWS_OF_NO_KIND_FORMAT, KindName(report.readAs));
            else
                AppendLine(text, APP_FILE_ROWS_SHAPED_AS_FORMAT, KindName(report.readAs), KindName(report.kind));
            return error(text);
        case FILE_READ_OTHER_KIND:
            return error(report.kind == FILE_KIND_SPEED_DIAL   ? APP_FILE_HOLDS_SPEED_DIAL
                         : report.kind == FILE_KIND_EXTENSIONS ? APP_FILE_HOLDS_EXTENSIONS
                                                               : APP_FILE_HOLDS_HISTORY);
        default: return error(APP_FILE_MISSING);
    }
    if (report.notStored > 0 || report.inPart > 0 || report.zerosLost > 0) {
        text = "\n";
        if (report.stored > 0) AppendLine(text, APP_FILE_ROWS_READ_FORMAT, report.stored);
        if (report.inPart > 0)
            AppendLine(text, APP_FILE_ROWS_IN_PART_FORMAT, report.inPart, report.firstInPartLine,
                       report.firstInPartColumn);
        if (report.zerosLost > 0)
            AppendLine(text, APP_FILE_ZEROS_LOST_FORMAT, report.zerosLost, report.firstZerosLostLine);
        if (report.notStored > 0) AppendLine(text, APP_FILE_ROWS_NOT_READ_FORMAT, report.notStored, report.firstLine);
        return FileReadNotice{text, report.stored > 0 ? APP_FILE_READ_WARNING_CAPTION : ERROR_CAPTION};
    }
    if (report.stored == 0) return error(noRowsText);
    return std::nullopt;
}

void ShowFileReadMessage(WindowHandle owner, int result, const FileReadReport& report, const char* noRowsText) {
    if (const auto notice = FileReadMessage(result, report, noRowsText))
        ShowMessageBox(owner, notice->text.c_str(), notice->caption, MB_OK, MB_ICONWARNING);
}

// ---- ScratchFile ---------------------------------------------------------------------

ScratchFile::~ScratchFile() { Remove(); }

bool ScratchFile::Create() {
    Remove();
    std::error_code error;
    std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) folder = "/tmp";
    std::string pattern = (folder / "pbx-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) return false;
    ::close(fd);
    m_path = name.data();
    return true;
}

void ScratchFile::Remove() {
    if (m_path.empty()) return;
    std::remove(m_path.c_str());
    m_path.clear();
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
