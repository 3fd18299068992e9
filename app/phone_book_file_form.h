// The phone-book file dialog's logic: loading the speed-dial list or the
// extension phone book from a user file, or saving it to one.
//
// Speed-dial files are ".dat3" and extension files ".dat4" XML documents,
// or CSV files of the data-file layouts (a name ending exactly in ".csv").
// A document is read through an intermediate data file in the system's
// temporary folder: the document's USER line, then the rows that the
// converters take from it. A save writes the transfer text file of the kind
// there first: a CSV file is a copy of it, a document is made from it.
// Nothing but the chosen file is written in the chosen folder (or in the
// folder of the file that a chosen link leads to), and a failed save leaves
// it as it was.
//
// The phone book, the user header fields and the copies are touched only
// under ImageLock, never held across a dialog or a message box, nor while
// the rest of a file past the part that is read is read to count its rows.
#pragma once

#include <cstdint>
#include <string>

#include "app/busy_state.h"
#include "platform/window_registry.h"

// How the dialog is opened: FILE_DIALOG_READ or FILE_DIALOG_SAVE, set by the
// menu before it runs the dialog.
constexpr int FILE_DIALOG_READ = 0;
constexpr int FILE_DIALOG_SAVE = 1;
extern int g_fileDialogMode;

// The kind of the phone-book file last chosen in the dialog: 1 speed-dial
// list, 2 extension phone book (the data-file kinds); 0 before any choice.
extern int g_phoneBookFileKind;

// The folder of the file last chosen there, ending in "/".
extern std::string g_chosenFileFolder;

// Buttons of the dialog (and IDCANCEL).
constexpr int IDC_SPEED_DIAL_FILE = 2554;
constexpr int IDC_EXTENSION_FILE = 2555;

// The free bytes that a save of the kind needs, after RefreshListCapacity
// of its list: 12,000 for the speed-dial list, 4,000 for the extension
// phone book (2,000 in the 990-memory setting).
uint64_t PhoneBookSaveBytesNeeded(int kind);

class PhoneBookFileForm {
public:
    // The window that owns the form's message boxes.
    void SetOwner(WindowHandle owner) { m_owner = owner; }
    BusyState& Busy() { return m_busy; }

    // Takes the mode from g_fileDialogMode: FILE_DIALOG_READ reads, any
    // other value saves.
    void OnInitDialog();
    bool ReadMode() const { return m_readMode; }

    // The buttons: the kind into g_phoneBookFileKind, then a read followed by
    // the refresh of the editing copies (also when the read was cancelled or
    // failed), or a save. Answer the control that gets the focus.
    int SelectSpeedDialFile();
    int SelectExtensionFile();

    // Of the kind in g_phoneBookFileKind; all feedback is by message boxes.
    void ReadPhoneBookFile();
    void SavePhoneBookFile();

private:
    int SelectFile(int kind, int button);
    // The steps of a read of a document into the data file at `dataPath`;
    // false after they told the failure.
    // Turns the document's rows into the data file at `dataPath`; false
    // (after its message) when the document cannot be read. `lineOffset`
    // receives what turns a line number of the data file into the
    // document's line of the same row.
    bool ConvertDocument(const std::string& path, const std::string& dataPath, int kind, int& lineOffset);
    // The bytes of the file to save at `path` of the kind: the data file, or
    // the document made from it; false when they cannot be made.
    bool SavedFileBytes(const std::string& path, int kind, std::string& bytes);
    void ShowError(const char* text) const;

    WindowHandle m_owner = NO_WINDOW;
    BusyState m_busy;
    bool m_readMode = true;
};
