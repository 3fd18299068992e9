#include "phonebook/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr int CTRL_Z = 0x1A;

// True when a symbolic link of the user's own stands at the path.
bool IsOwnLink(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode) && info.st_uid == ::geteuid();
}

// A file created for writing through CreateForWriting, as a stream.
std::FILE* CreateFile(const std::string& path) {
    const int fd = CreateForWriting(path);
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, "wb");
    if (!file) ::close(fd);
    return file;
}

// Opens a file for reading. A folder is no file: it is refused, although
// fopen opens it.
std::FILE* OpenExistingFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return nullptr;
    struct stat info {};
    if (::fstat(fileno(file), &info) != 0 || S_ISDIR(info.st_mode)) {
        std::fclose(file);
        return nullptr;
    }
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
    m_file = CreateFile(path);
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
    m_file = CreateFile(path);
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

int CreateForWriting(const std::string& path) {
    constexpr int flags = O_WRONLY | O_CREAT | O_CLOEXEC;
    int fd = ::open(path.c_str(), flags | O_TRUNC | O_NOFOLLOW, 0666);
    if (fd >= 0 || errno != ELOOP || !IsOwnLink(path)) return fd;
    // The user's own link is followed. The file is emptied only once it is
    // sure to be the one that the link still leads to: the link may have been
    // put in another's place between the look and the open.
    fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) return -1;
    struct stat opened {};
    struct stat now {};
    const bool same = IsOwnLink(path) && ::fstat(fd, &opened) == 0 && ::stat(path.c_str(), &now) == 0 &&
                      opened.st_dev == now.st_dev && opened.st_ino == now.st_ino;
    if (!same) {
        ::close(fd);
        errno = ELOOP;
        return -1;
    }
    if (S_ISREG(opened.st_mode) && ::ftruncate(fd, 0) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}
