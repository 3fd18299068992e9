// File access for the phone-book files.
//
// BinaryFile reads and writes bytes unchanged: every file that the tool
// writes for the main unit or as a phone-book file goes through it, since
// each of those formats fixes its own line ends.
//
// TextFile turns line ends on the way: a written LF becomes CR LF, and when
// reading CR LF becomes LF and a Ctrl-Z (0x1A) ends the file. It is used
// only where a file is defined as read or written in text mode.
//
// Both report every failure: a failed write or close makes the file failed,
// and Close answers false for a file that failed at any point.
//
// The files are made in folders that others may write to as well (the
// folder the tool starts in may be a shared one). A symbolic link that
// stands where a file is to be created is followed only when it is the
// user's own, as the file dialog keeps a user's links; one that another
// user placed there is neither followed nor written through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

class BinaryFile {
public:
    BinaryFile() = default;
    ~BinaryFile();
    BinaryFile(const BinaryFile&) = delete;
    BinaryFile& operator=(const BinaryFile&) = delete;

    // Creates the file, replacing one that exists (see CreateForWriting).
    // False when it cannot be created.
    bool Create(const std::string& path);
    // Opens an existing file for reading. False when it cannot be opened.
    bool OpenForReading(const std::string& path);

    bool IsOpen() const { return m_file != nullptr; }
    bool Failed() const { return m_failed; }

    // Writes all n bytes; false (and the file failed) when they could not be.
    bool Write(const void* data, size_t n);
    // From here on each Write goes to the file at once as one write, with no
    // buffer between: for a writer that gathers its bytes in large pieces of
    // its own, whose pieces would otherwise be split at the buffer's edge.
    void TurnOffBuffering();
    // Reads up to n bytes and answers how many were read; 0 at the end.
    size_t Read(void* data, size_t n);
    // The file ends, for the reads that follow, once `bytes` bytes of it
    // have been read since it was opened or rewound.
    void LimitReading(uint64_t bytes) { m_readLimit = bytes; }
    // Moves to the start of the file.
    bool Rewind();
    // Closes the file; false when the close or any earlier write failed.
    bool Close();

private:
    std::FILE* m_file = nullptr;
    bool m_failed = false;
    uint64_t m_readLimit = UINT64_MAX;
    uint64_t m_bytesRead = 0;
};

class TextFile {
public:
    TextFile() = default;
    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    bool Create(const std::string& path);
    bool OpenForReading(const std::string& path);

    bool IsOpen() const { return m_file != nullptr; }
    bool Failed() const { return m_failed; }

    // Writes n bytes, each LF as CR LF.
    bool Write(const char* data, size_t n);
    bool Write(const std::string& text) { return Write(text.data(), text.size()); }
    // Reads up to n bytes with CR LF as LF; 0 at the end of the file or at a
    // Ctrl-Z.
    size_t Read(char* data, size_t n);
    // Reads one line without its LF (a line ended by CR LF loses both).
    // False at the end of the file when nothing was read.
    bool ReadLine(std::string& line);
    // The same, keeping only the line's first `keep` bytes: the rest of the
    // line is read past, not held.
    bool ReadLine(std::string& line, size_t keep);
    // The file ends, for the reads that follow, once `bytes` bytes of it
    // have been read (counted before CR LF becomes LF).
    void LimitReading(uint64_t bytes) { m_readLimit = bytes; }
    bool Close();

private:
    int NextByte();
    // One byte of the file within the read limit; EOF past it.
    int RawByte();

    std::FILE* m_file = nullptr;
    bool m_failed = false;
    bool m_ended = false;
    uint64_t m_readLimit = UINT64_MAX;
    uint64_t m_bytesRead = 0;
};

// The two whole-file readers replace `content` with what they read once the
// file is open; a file that cannot be opened leaves it as it was.

// The whole content of a file read in text mode, or of its first `limit`
// bytes; false when it cannot be opened or read.
bool ReadTextFile(const std::string& path, std::string& content, uint64_t limit = UINT64_MAX);

// The whole file's bytes unchanged, or its first `limit` bytes; false when it
// cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& content, uint64_t limit = UINT64_MAX);
// Writes a file in text mode; false when any part of it failed.
bool WriteTextFile(const std::string& path, const std::string& content);

// Opens the file at `path` for writing, made when it is missing (with the
// mode the umask leaves of 0666) and emptied when it is there. A symbolic
// link at the path is followed when it is the user's own; the open fails
// (errno ELOOP) when another user's link stands there, and that link and
// what it leads to stay as they are. The descriptor, or -1.
int CreateForWriting(const std::string& path);
