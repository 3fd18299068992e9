// The three buttons that read a user's file, pressed as a user presses
// them: the phone-book file dialog's speed-dial and extension buttons and
// the call-history menu's import, each answering the file dialog with a
// path. A fixture derives from it, with the fakes of the file operations.
#pragma once

#include <string>
#include <vector>

#include <cstdint>
#include <cstring>

#include "app/call_history_file_form.h"
#include "app/phone_book_file_form.h"
#include "phonebook/call_history.h"
#include "phonebook/data_files.h"
#include "phonebook/extension_directory.h"
#include "phonebook/speed_dial.h"
#include "tests/support/file_form_fakes.h"

enum class FileButton { SpeedDial, Extensions, History };

// Fills the store that the button reads into with what no file of the
// tests gives: every speed-dial entry, extension slot or call differs from
// any export's, so that a read that changes nothing shows.
inline void StoreWhatNoFileGives(FileButton button) {
    for (uint16_t n = 0; button == FileButton::SpeedDial && n < 10000; ++n) {
        SpeedDialRecord r;
        r.Clear();
        std::strcpy(r.Number(), "0999");
        std::strcpy(r.Usage(), "1");
        std::strcpy(r.Group(), "01");
        StoreSpeedDialEntry(n, r);
    }
    for (uint16_t position = 101; button == FileButton::Extensions && position <= 616; ++position) {
        ExtensionDirectoryEntry e;
        e.Clear();
        std::strcpy(e.Number(), "9");
        StoreExtensionDirectoryEntry(0, position, e);
    }
    if (button != FileButton::History) return;
    ClearCallHistory();
    CallHistoryRecord call;
    call.SetItemNumber(1);
    call.SetText(CallHistoryField::Date, "1999/01/01");
    StoreCallHistoryRecord(0, call);
}

struct FileButtons : FileFormFakes {
    PhoneBookFileForm phoneBookForm;
    CallHistoryFileForm historyForm;

    // Presses a phone-book button in the dialog opened for `mode`
    // (FILE_DIALOG_READ or FILE_DIALOG_SAVE) of a data-file kind.
    void Press(int mode, int kind) {
        g_fileDialogMode = mode;
        phoneBookForm.OnInitDialog();
        kind == DATA_FILE_SPEED_DIAL ? phoneBookForm.SelectSpeedDialFile() : phoneBookForm.SelectExtensionFile();
    }

    // Reads the file at `path` through the button; the texts of the
    // messages it showed.
    std::vector<std::string> ReadThrough(FileButton button, const std::string& path) {
        boxes.Clear();
        dialogs.Answer(path);
        if (button == FileButton::History)
            historyForm.ImportCallHistoryCsv();
        else
            Press(FILE_DIALOG_READ, button == FileButton::SpeedDial ? DATA_FILE_SPEED_DIAL : DATA_FILE_EXTENSIONS);
        std::vector<std::string> texts;
        for (const auto& call : boxes.Calls()) texts.push_back(call.text);
        return texts;
    }
};
