/*
 * Reads and writes files either byte for byte or as text, where a line ends in CR LF on disk and
 * in a plain newline in memory. Both stream classes get a descriptor from the gate functions, wrap
 * it with fdopen, and share a sticky failure flag that write and read errors set and Close
 * reports. A read limit counts bytes taken from disk, and reaching it looks like the end of the
 * file. The whole-file helpers run on these classes; the descriptor functions at the end work
 * without a stream and choose the place a new file may be written to.
 */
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

// Opens a file that the user chose for reading, through the gate: only a
// regular file is one, whoever's it is; a folder, which fopen opens, and a
// pipe or a device, whose reads could wait for good, are refused.
std::FILE* OpenExistingFile(const std::string& path) {
    const int fd = OpenFileIn(AT_FDCWD, path, FileUse::READ_CHOSEN);
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, "rb");
    if (!file) ::close(fd);
    return file;
}

// fclose writes out what is still buffered, so a full disk may show up only here; success
// therefore needs both a clean fclose and no earlier failure. The pointer is cleared either way,
// and a second close just repeats the verdict of the failure flag.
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
    // Closing comes before the flag is reset, and its result is dropped: a caller who needs the
    // verdict on an earlier file must call Close first.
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

// Takes over the descriptor in every case: it is closed with the stream, or at once when no stream
// can be made of it.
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
    // setvbuf is valid only between opening the stream and the first operation on it, so this must
    // be called before any Write or Read.
    if (m_file) std::setvbuf(m_file, nullptr, _IONBF, 0);
}

size_t BinaryFile::Read(void* data, size_t n) {
    if (!m_file || n == 0) return 0;
    // Cuts the request to what the limit leaves: with a limit of 10 and 8 bytes read, a request
    // for 5 becomes 2. The cut also keeps m_bytesRead from passing the limit, which the unsigned
    // subtraction relies on.
    if (uint64_t(n) > m_readLimit - m_bytesRead) n = size_t(m_readLimit - m_bytesRead);
    if (n == 0) return 0;
    size_t got = std::fread(data, 1, n, m_file);
    if (got < n && std::ferror(m_file)) m_failed = true;
    m_bytesRead += got;
    return got;
}

bool BinaryFile::Rewind() {
    if (!m_file) return false;
    // The limit counts from the start of the file again; an earlier failure stays recorded.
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
    // Runs one step past the data so that the text after the last newline is written too. For
    // "a\nb", i = 1 writes "a" and CR LF, and i = 3 writes "b" with no line end.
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
    // Ctrl-Z ends the text as the end of the file does; m_ended keeps later calls from returning
    // the bytes behind it.
    if (c == CTRL_Z) {
        m_ended = true;
        return EOF;
    }
    if (c == '\r') {
        int next = RawByte();
        if (next == '\n') return '\n';
        if (next != EOF) {
            // A CR without LF is handed out as it is. The byte after it goes back to the stream
            // and is uncounted, since the next call reads and counts it again.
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

// Characters beyond `keep` are read but dropped, so the next call starts at the next line:
// "abcdef" with keep 3 gives "abc". A last line without a newline still counts as a line; false
// means that nothing was left.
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
    // Set before the file is opened, as opening resets the byte count but not the limit. Both
    // bytes of a CR LF count: with limit 3, "a\r\nb" gives "a\n" and the result is still true.
    file.LimitReading(limit);
    return ReadWholeInto(file, path, content);
}

bool WriteTextFile(const std::string& path, const std::string& content) {
    TextFile file;
    if (!file.Create(path)) return false;
    // The result can be ignored here because a failed write stays in the flag that Close reports.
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
    // The slash stays with the folder, so "/a" gives "/" and not an empty text, which stands for a
    // path without a folder.
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOfPath(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool WriteToDescriptor(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // write may take only part of the data, hence the loop; a result of 0 counts as failure,
        // or the loop might never end.
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

bool ReadBackFromDescriptor(int fd, std::string& data, size_t limit) {
    data.clear();
    return ::lseek(fd, 0, SEEK_SET) == 0 && ReadToEnd(fd, data, limit);
}

bool ReadToEnd(int fd, std::string& data, size_t limit) {
    data.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        // Unlike the stream readers, a file over the limit is a failure, not a shortened text:
        // with limit 10, ten bytes succeed and eleven fail. On failure `data` keeps the pieces
        // appended so far.
        if (size_t(n) > limit - data.size()) return false;
        data.append(buffer, size_t(n));
    }
}

int CreateForWriting(const std::string& path) {
    const std::string folderText = FolderOfPath(path);
    OwnedDescriptor folder;
    FolderRefusal refusal;
    if (!OpenFolder(folderText.empty() ? "." : folderText, folder, refusal)) {
        errno = EACCES;
        return -1;
    }
    return CreateForWritingAt(folder.Get(), NameOfPath(path));
}

int CreateForWritingAt(int folder, const std::string& name) {
    FilePlace place;
    FoundFile found;
    if (!FollowOwnLinks(folder, ".", name, place, found)) {
        // Callers see only -1 and errno, so each refusal is turned into the nearest system error.
        errno = found == FoundFile::OTHER_USERS_LINK ? ELOOP : found == FoundFile::NOT_A_FILE ? EINVAL : ENOENT;
        return -1;
    }
    if (found == FoundFile::OTHER_USERS_FILE || found == FoundFile::NOT_A_FILE) {
        errno = found == FoundFile::OTHER_USERS_FILE ? EPERM : EINVAL;
        return -1;
    }
    // The look above spares a device the open; the open itself decides
    // (OpenFileIn): it takes no link that took the name meanwhile, never
    // waits for a pipe's other end, and empties only a regular file of the
    // user's own that no other name shares.
    return OpenFileIn(place.folder.Get(), place.name, FileUse::WRITE, 0666);
}
