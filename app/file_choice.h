// Choosing the file of a file operation, and the files it writes on the way.
//
// A read asks again until the chosen file exists and can be opened; a save
// writes its file under a unique name beside the chosen one and puts it in
// place only when the whole file was written, so that a failed save leaves
// an existing file as it was. Intermediate files are the operation's own,
// in the system's temporary folder. Paths are joined with "/".
#pragma once

#include <optional>
#include <string>

#include "phonebook/file_reading.h"
#include "platform/file_dialog.h"
#include "platform/window_registry.h"

// The request of an open or save dialog with the title, filter and default
// suffix of the operation.
FileDialogRequest OpenDialogRequest(const char* filter, const char* defaultSuffix);
FileDialogRequest SaveDialogRequest(const char* filter, const char* defaultSuffix);

// Runs the open dialog until an existing regular file that can be opened
// for reading is chosen; a chosen path that does not exist, or is no regular
// file or cannot be opened, is told in a box owned by `owner` and the dialog
// opens again. Nothing when the dialog was cancelled.
std::optional<std::string> ChooseFileToRead(const FileDialogRequest& request, WindowHandle owner);

// The folder of a path, up to and including its last "/" ("" for a bare
// name), and the name after it.
std::string FolderOfPath(const std::string& path);
std::string NameOfPath(const std::string& path);

// True when the name's extension is exactly ".csv" (lower case).
bool HasCsvExtension(const std::string& name);

// The message that a read of a phone-book or call-history file ends with:
// its text and its caption.
struct FileReadNotice {
    std::string text;
    const char* caption;
};

// The message of a read, from the reader's result (0, DATA_FILE_MISSING or
// one of the refusals of phonebook/file_reading.h) and its report: the
// failure; else, for a file of which rows were not read or read in part, or
// whose numbers may have lost their leading zeros, how many rows were read,
// how many of them in part (with the line and column of the first), how many
// of them have a telephone number without its zero (with the line of the
// first) and how many rows were not read (with the line of the first), under
// the caption of a warning when rows were read and of an error when none
// was; else `noRowsText` when no row was read. Nothing for a read that read
// every row of the file whole.
std::optional<FileReadNotice> FileReadMessage(int result, const FileReadReport& report, const char* noRowsText);

// Shows the message of a read, if any, in a box owned by `owner`.
void ShowFileReadMessage(WindowHandle owner, int result, const FileReadReport& report, const char* noRowsText);

// A new empty file of the operation's own in the system's temporary folder,
// removed when the object goes.
class ScratchFile {
public:
    ScratchFile() = default;
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    // False when no file could be made.
    bool Create();
    bool Exists() const { return !m_path.empty(); }
    const std::string& Path() const { return m_path; }
    // Removes it now.
    void Remove();

private:
    std::string m_path;
};

// The new content of a file, written under a unique name in the file's
// folder: Commit renames it over the file; otherwise it is removed when the
// object goes. A chosen path that is a symbolic link (or a chain of them)
// stands for the file it leads to: that file is replaced and the link stays.
class ReplacementFile {
public:
    ReplacementFile() = default;
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // Makes the new empty file beside the file that `chosen` leads to, with
    // that file's mode and group when it exists (when the user may not give
    // it that group, the group and others get only the rights that both had);
    // false when it cannot be made, or when the file may not be written or is
    // no regular file.
    bool Create(const std::string& chosen);
    const std::string& Path() const { return m_path; }
    // Flushes the file to disk and puts it in place of the target; false
    // (and the file removed, the target unchanged) when either fails.
    bool Commit();

private:
    std::string m_target;
    std::string m_path;
};
