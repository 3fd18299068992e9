// The standard dialogs that choose a file: one to open an existing file and
// one to name a file to save, which asks before it replaces one.
//
// The implementation is process-wide and replaceable: the user interface
// installs the one that shows a real dialog; until then every dialog is
// cancelled. The tests install testing/fake_file_dialog.h.
//
// Titles and filters are Shift_JIS; chosen paths are the file system's own
// bytes, ready to be opened.
#pragma once

#include <optional>
#include <string>

#include "platform/scoped_seam.h"

enum class FileDialogMode { Open, Save };

struct FileDialogRequest {
    FileDialogMode mode = FileDialogMode::Open;
    std::string title;
    // Filters in the form "name (*.ext);;name (*.ext)".
    std::string filter;
    // Added, without its dot, to a name typed without an extension.
    std::string defaultSuffix;
};

class IFileDialog {
public:
    virtual ~IFileDialog() = default;
    // The chosen path, or nothing when the dialog was cancelled. The open
    // dialog also accepts a name that does not exist: the caller checks it.
    virtual std::optional<std::string> Choose(const FileDialogRequest& request) = 0;
};

// Runs the dialog through the installed implementation.
std::optional<std::string> ChooseFile(const FileDialogRequest& request);

// Installs an implementation (nullptr restores the default, which cancels)
// and returns the one installed before (nullptr for the default).
IFileDialog* SetFileDialog(IFileDialog* implementation);

using ScopedFileDialog = ScopedSeam<IFileDialog*, SetFileDialog>;
