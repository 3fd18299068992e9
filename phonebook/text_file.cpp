#include "phonebook/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <vector>

namespace {

constexpr int CTRL_Z = 0x1A;

// A descriptor open for writing as a stream; the descriptor is closed when
// it cannot be one.
std::FILE* WritingStream(int fd) {
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, "wb");
    if (!file) ::close(fd);
    return file;
}

// Clears O_NONBLOCK, with which a file is opened so that a pipe never
// holds the open, for the reads and writes that follow.
bool MakeBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

// Opens a file for reading. Only a regular file is one: a folder, which
// fopen opens, and a pipe or a device, whose reads could wait for good, are
// refused.
std::FILE* OpenExistingFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info {};
    std::FILE* file = nullptr;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && MakeBlocking(fd)) file = ::fdopen(fd, "rb");
    if (!file) ::close(fd);
    return file;
}

bool CloseFile(std::FILE*& file, bool failed) {
    if (!file) return !failed;
    bool closed = std::fclose(file) == 0;
    file = nullptr;
    return closed && !failed;
}

}  // namespace

// ---- BinaryFile -------------------------------------------------------------------

BinaryFile::~BinaryFile() { Close(); }

bool BinaryFile::Create(const std::string& path) {
    Close();
    m_failed = false;
    m_bytesRead = 0;
    m_file = WritingStream(CreateForWriting(path));
    return m_file != nullptr;
}

bool BinaryFile::Create(int folder, const std::string& name) {
    Close();
    m_failed = false;
    m_bytesRead = 0;
    m_file = WritingStream(CreateForWritingAt(folder, name));
    return m_file != nullptr;
}

bool BinaryFile::Adopt(int fd) {
    Close();
    m_failed = false;
    m_bytesRead = 0;
    m_file = WritingStream(fd);
    return m_file != nullptr;
}

bool BinaryFile::OpenForReading(const std::string& path) {
    Close();
    m_failed = false;
    m_bytesRead = 0;
    m_file = OpenExistingFile(path);
    return m_file != nullptr;
}

bool BinaryFile::Write(const void* data, size_t n) {
    if (!m_file) return false;
    if (n != 0 && std::fwrite(data, 1, n, m_file) != n) m_failed = true;
    return !m_failed;
}

void BinaryFile::TurnOffBuffering() {
    if (m_file) std::setvbuf(m_file, nullptr, _IONBF, 0);
}

size_t BinaryFile::Read(void* data, size_t n) {
    if (!m_file || n == 0) return 0;
    if (uint64_t(n) > m_readLimit - m_bytesRead) n = size_t(m_readLimit - m_bytesRead);
    if (n == 0) return 0;
    size_t got = std::fread(data, 1, n, m_file);
    if (got < n && std::ferror(m_file)) m_failed = true;
    m_bytesRead += got;
    return got;
}

bool BinaryFile::Rewind() {
    if (!m_file) return false;
    m_bytesRead = 0;
    return std::fseek(m_file, 0, SEEK_SET) == 0;
}

bool BinaryFile::Close() { return CloseFile(m_file, m_failed); }

// ---- TextFile ---------------------------------------------------------------------

TextFile::~TextFile() { Close(); }

bool TextFile::Create(const std::string& path) {
    Close();
    m_failed = m_ended = false;
    m_bytesRead = 0;
    m_file = WritingStream(CreateForWriting(path));
    return m_file != nullptr;
}

bool TextFile::OpenForReading(const std::string& path) {
    Close();
    m_failed = m_ended = false;
    m_bytesRead = 0;
    m_file = OpenExistingFile(path);
    return m_file != nullptr;
}

bool TextFile::Write(const char* data, size_t n) {
    if (!m_file) return false;
    size_t start = 0;
    for (size_t i = 0; i <= n && !m_failed; ++i) {
        if (i < n && data[i] != '\n') continue;
        size_t run = i - start;
        if (run != 0 && std::fwrite(data + start, 1, run, m_file) != run) m_failed = true;
        if (i < n && !m_failed && std::fwrite("\r\n", 1, 2, m_file) != 2) m_failed = true;
        start = i + 1;
    }
    return !m_failed;
}

int TextFile::RawByte() {
    if (m_bytesRead >= m_readLimit) return EOF;
    int c = std::getc(m_file);
    if (c != EOF) ++m_bytesRead;
    return c;
}

int TextFile::NextByte() {
    if (!m_file || m_ended) return EOF;
    int c = RawByte();
    if (c == EOF) {
        if (std::ferror(m_file)) m_failed = true;
        m_ended = true;
        return EOF;
    }
    if (c == CTRL_Z) {
        m_ended = true;
        return EOF;
    }
    if (c == '\r') {
        int next = RawByte();
        if (next == '\n') return '\n';
        if (next != EOF) {
            std::ungetc(next, m_file);
            --m_bytesRead;
        }
    }
    return c;
}

size_t TextFile::Read(char* data, size_t n) {
    size_t got = 0;
    while (got < n) {
        int c = NextByte();
        if (c == EOF) break;
        data[got++] = char(c);
    }
    return got;
}

bool TextFile::ReadLine(std::string& line) { return ReadLine(line, SIZE_MAX); }

bool TextFile::ReadLine(std::string& line, size_t keep) {
    line.clear();
    bool any = false;
    for (;;) {
        int c = NextByte();
        if (c == EOF) return any;
        any = true;
        if (c == '\n') return true;
        if (line.size() < keep) line.push_back(char(c));
    }
}

bool TextFile::Close() { return CloseFile(m_file, m_failed); }

// ---- Whole files ------------------------------------------------------------------

namespace {

// The one rule of the whole-file readers: once the file is open, `content`
// is replaced by what the file gives.
template <typename File>
bool ReadWholeInto(File& file, const std::string& path, std::string& content) {
    if (!file.OpenForReading(path)) return false;
    content.clear();
    char buffer[65536];
    size_t got;
    while ((got = file.Read(buffer, sizeof buffer)) != 0) content.append(buffer, got);
    return file.Close();
}

}  // namespace

bool ReadTextFile(const std::string& path, std::string& content, uint64_t limit) {
    TextFile file;
    file.LimitReading(limit);
    return ReadWholeInto(file, path, content);
}

bool WriteTextFile(const std::string& path, const std::string& content) {
    TextFile file;
    if (!file.Create(path)) return false;
    file.Write(content);
    return file.Close();
}

bool ReadWholeFile(const std::string& path, std::string& content, uint64_t limit) {
    BinaryFile file;
    file.LimitReading(limit);
    return ReadWholeInto(file, path, content);
}

// ---- Files in folders that others may write to ------------------------------------

std::string FolderOfPath(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOfPath(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsOwnRegularFile(const struct stat& info) { return S_ISREG(info.st_mode) && info.st_uid == ::geteuid(); }

namespace {

// A chain of links longer than this does not end (the system's own bound).
constexpr int MAX_LINKS = 40;

FoundFile FoundAs(const struct stat& info) {
    if (IsOwnRegularFile(info)) return FoundFile::OWN_FILE;
    return S_ISREG(info.st_mode) ? FoundFile::OTHER_USERS_FILE : FoundFile::NOT_A_FILE;
}

// The parts of a path between its slashes, empty ones dropped but for a
// last one (a path ending in "/" names a folder).
std::vector<std::string> PartsOf(const std::string& path) {
    std::vector<std::string> parts;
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

}  // namespace

bool FollowOwnLinks(int folder, const std::string& folderPath, const std::string& name, FilePlace& place,
                    FoundFile& found) {
    found = FoundFile::UNREACHABLE;
    OwnedDescriptor current(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    if (!current.IsOpen()) return false;
    std::string currentPath = folderPath;
    while (!currentPath.empty() && currentPath.back() == '/') currentPath.pop_back();
    std::deque<std::string> parts{name};
    int links = 0;
    while (!parts.empty()) {
        const std::string part = parts.front();
        parts.pop_front();
        if (part.empty() || part == ".") {
            if (parts.empty()) break;  // the way ends at a folder
            continue;
        }
        struct stat info {};
        if (::fstatat(current.Get(), part.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT || !parts.empty()) return false;
            found = FoundFile::MISSING;
            place.folder.Reset(current.Release());
            place.name = part;
            place.shownPath = currentPath + "/" + part;
            return true;
        }
        if (S_ISLNK(info.st_mode)) {
            // The owner and the text are read through a descriptor of the
            // link itself, so that both are the same link's although
            // another one may take its name meanwhile.
            const OwnedDescriptor link(::openat(current.Get(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
            struct stat own {};
            if (!link.IsOpen() || ::fstat(link.Get(), &own) != 0 || !S_ISLNK(own.st_mode)) return false;
            if (own.st_uid != ::geteuid()) {
                found = FoundFile::OTHER_USERS_LINK;
                return false;
            }
            const std::string text = LinkText(link.Get(), size_t(own.st_size));
            if (text.empty() || ++links > MAX_LINKS) return false;
            const std::vector<std::string> way = PartsOf(text);
            parts.insert(parts.begin(), way.begin(), way.end());
            if (text.front() == '/') {
                current.Reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
                currentPath.clear();
                if (!current.IsOpen()) return false;
            }
            continue;
        }
        if (parts.empty()) {
            found = FoundAs(info);
            place.folder.Reset(current.Release());
            place.name = part;
            place.shownPath = currentPath + "/" + part;
            return true;
        }
        // A folder on the way; one that became a link meanwhile is not
        // entered.
        OwnedDescriptor next(::openat(current.Get(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.IsOpen()) return false;
        current.Reset(next.Release());
        currentPath += "/" + part;
    }
    found = FoundFile::NOT_A_FILE;
    return false;
}

FoundFile LookAtName(int folder, const std::string& name) {
    FilePlace place;
    FoundFile found;
    FollowOwnLinks(folder, ".", name, place, found);
    return found;
}

namespace {

// A descriptor opened without waiting (O_NONBLOCK) kept only when it is a
// regular file of the user's own, then emptied when `empty` and made to
// wait again; else closed, and -1 with errno EPERM for another user's file,
// EINVAL for what is no regular file, or the failure's own.
int KeepOwnRegularFile(int fd, bool empty) {
    if (fd < 0) return -1;
    struct stat info {};
    int error = 0;
    if (::fstat(fd, &info) != 0)
        error = errno;
    else if (!IsOwnRegularFile(info))
        error = S_ISREG(info.st_mode) ? EPERM : EINVAL;
    else if ((empty && ::ftruncate(fd, 0) != 0) || !MakeBlocking(fd))
        error = errno;
    if (error != 0) {
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

}  // namespace

int OpenOwnFileForReading(int folder, const std::string& name) {
    return KeepOwnRegularFile(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC), false);
}

bool WriteToDescriptor(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

bool ReadToEnd(int fd, std::string& data, size_t limit) {
    data.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        if (size_t(n) > limit - data.size()) return false;
        data.append(buffer, size_t(n));
    }
}

int CreateForWriting(const std::string& path) {
    const std::string folderText = FolderOfPath(path);
    const OwnedDescriptor folder(
        ::open(folderText.empty() ? "." : folderText.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.IsOpen()) return -1;
    return CreateForWritingAt(folder.Get(), NameOfPath(path));
}

int CreateForWritingAt(int folder, const std::string& name) {
    FilePlace place;
    FoundFile found;
    if (!FollowOwnLinks(folder, ".", name, place, found)) {
        errno = found == FoundFile::OTHER_USERS_LINK ? ELOOP : found == FoundFile::NOT_A_FILE ? EINVAL : ENOENT;
        return -1;
    }
    if (found == FoundFile::OTHER_USERS_FILE || found == FoundFile::NOT_A_FILE) {
        errno = found == FoundFile::OTHER_USERS_FILE ? EPERM : EINVAL;
        return -1;
    }
    // The look above spares a device the open; the open itself decides: it
    // takes no link that took the name meanwhile, never waits for a pipe's
    // other end, and the file is emptied only once it is sure to be a
    // regular file of the user's own.
    return KeepOwnRegularFile(::openat(place.folder.Get(), place.name.c_str(),
                                       O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666),
                              true);
}
