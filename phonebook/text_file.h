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
// folder the tool starts in may be a shared one, open to all as /tmp is).
// A symbolic link that stands where a file is to be created is followed
// only when it is the user's own, as the file dialog keeps a user's links,
// and so is every further link on its way; one that another user placed
// there is neither followed nor written through. A name that stands for
// something is opened for writing only as a regular file of the user's own
// that no other name shares, never a pipe or a device, and the open never
// waits for another process. Every folder and file goes through the gate of
// phonebook/folder_gate.h.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "phonebook/folder_gate.h"
#include "platform/owned_descriptor.h"

class BinaryFile {
public:
    BinaryFile() = default;
    ~BinaryFile();
    BinaryFile(const BinaryFile&) = delete;
    BinaryFile& operator=(const BinaryFile&) = delete;

    // Creates the file, replacing one that exists (see CreateForWriting).
    // False when it cannot be created.
    bool Create(const std::string& path);
    // The same for the name in an open folder (CreateForWritingAt).
    bool Create(int folder, const std::string& name);
    // Writes to a descriptor open for writing, which the file takes over and
    // closes; false (and the descriptor closed) when it cannot.
    bool Adopt(int fd);
    // Opens an existing file for reading. False when it cannot be opened or
    // is no regular file (a folder, a pipe, a device).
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

// ---- Files in folders that others may write to ------------------------------------

// The folder of a path, up to and including its last "/" ("" for a bare
// name), and the name after it. Paths are joined with "/".
std::string FolderOfPath(const std::string& path);
std::string NameOfPath(const std::string& path);

// Writes every byte at the descriptor's position; false on any failure.
bool WriteToDescriptor(int fd, const std::string& data);
// Reads from the descriptor's position to its end; false on a read error or
// when there are more than `limit` bytes.
bool ReadToEnd(int fd, std::string& data, size_t limit = SIZE_MAX);

// The descriptor's file whole, read from its start; false when it cannot be
// read or is larger than `limit`.
bool ReadBackFromDescriptor(int fd, std::string& data, size_t limit = SIZE_MAX);

// Opens the file at `path` for writing, made when it is missing (with the
// mode the umask leaves of 0666) and emptied when it is there. The folder
// of the path is opened through the gate (OpenFolder: every folder of the
// path judged); the name in it is taken as CreateForWritingAt takes it. The
// descriptor, or -1.
int CreateForWriting(const std::string& path);
// The same for a name of an open folder. Links of the user's own are
// followed (FollowOwnLinks); the open fails, and nothing is changed, when
// another user's link stands on the way (errno ELOOP), when the file is
// another user's (EPERM), no regular file (EINVAL) or has another hard link
// (EMLINK). A pipe is never waited on. The descriptor, or -1.
int CreateForWritingAt(int folder, const std::string& name);
