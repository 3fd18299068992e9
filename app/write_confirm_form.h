// The write-confirm dialog's logic: which blocks of the phone book a write
// sends, kept in g_writeBlockFlags (link/transfer.h).
#pragma once

#include <string>

#include "app/dialog_outcome.h"
#include "link/transfer.h"
#include "phonebook/transfer_files.h"

// The entries of g_writeBlockFlags that the check boxes stand for: the
// speed-dial blocks 0 to WRITE_SPEED_DIAL_BLOCKS - 1, then the extension
// phone book at WRITE_EXTENSION_ENTRY.
constexpr int WRITE_EXTENSION_ENTRY = WRITE_BLOCK_EXTENSIONS;
constexpr int WRITE_SPEED_DIAL_BLOCKS = WRITE_BLOCK_EXTENSIONS;

// Check boxes: the speed-dial blocks 0000-0499 ... 9500-9999 are 2566-2585,
// the extension phone book 2590.
constexpr int IDC_WRITE_FIRST_BLOCK = 2566;
constexpr int IDC_WRITE_EXTENSIONS = 2590;
// Speed-dial numbers in one block.
constexpr int WRITE_BLOCK_SIZE = SPEED_DIAL_BLOCK_ROWS;

// The entry of g_writeBlockFlags that a check box stands for; -1 for any
// other control.
int WriteBlockOfControl(int controlId);
// The check box of an entry.
int ControlOfWriteBlock(int entry);
// The label of a speed-dial block's check box (entries 0-19): its first and
// last number joined by a full-width tilde (U+FF5E), as in "0000-0499".
std::string WriteBlockLabel(int entry);

class WriteConfirmForm {
public:
    // A click on a check box toggles its entry; other controls do nothing.
    void OnClick(int controlId);
    // The entry becomes 1 when it was 0, else 0.
    static void ToggleWriteBlock(int entry);
    // Closes with OK when an entry is 1; otherwise stays open with a message.
    DialogOutcome OnOK() const;
    // Closes with Cancel; the entries keep what the clicks set.
    DialogOutcome OnCancel() const;
    // True when the entry counts for the write (it is exactly 1).
    static bool IsSelected(int entry);
};
