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
#include "phonebook/file_replacement.h"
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

// Saves the bytes as the file that the user chose, through a
// ReplacementFile (its folder judged by the folder rule, written through the
// descriptor that made it, put in place whole). True when saved; otherwise
// false after the box, owned by `owner`, that tells why: a refused folder
// with what was found there and what to do, any other failure with
// "ファイルデータ保存エラー発生".
bool SaveChosenFile(WindowHandle owner, const std::string& path, const std::string& bytes);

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
// failure, with what to do where the file can be mended; else, for a file
// of which rows were not read or read in part, whose numbers may have lost
// their leading zeros, or whose dates, times or groups a spreadsheet may
// have rewritten, how many rows were read, how many of them in part (with
// the line and column of the first), how many of them have a telephone
// number without its zero (with the line of the first), how many have a
// value rewritten (with the line and column of the first) and how many rows
// were not read (with the line of the first), under the caption of a
// warning when rows were read and of an error when none was; else
// `noRowsText` when no row was read. Nothing for a read that read every row
// of the file whole.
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
