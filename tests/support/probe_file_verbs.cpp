/*
 * Drives the application's file forms without a user: a fake file dialog answers with the given
 * path and a fake message box collects what is shown. The fields are checked before a form is
 * made, so a malformed request answers with an error text and runs nothing. The row verb uses no
 * form and formats a stored record directly.
 */
#include "tests/support/probe_file_verbs.h"

#include <cstdlib>
#include <functional>

#include "app/call_history_file_form.h"
#include "app/phone_book_file_form.h"
#include "phonebook/call_history.h"
#include "phonebook/call_history_csv.h"
#include "phonebook/data_files.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "testing/fake_file_dialog.h"
#include "testing/fake_message_box.h"
#include "tests/support/probe_text.h"

namespace {

// Runs an operation with the path as the file dialog's answer; "ok" and the
// messages it showed.
std::string RunWithChoice(const std::string& path, const std::function<void()>& operation) {
    // Each fake is declared before the scope object that holds its address, and so is destroyed
    // after it.
    FakeFileDialog dialog;
    dialog.Answer(path);
    ScopedFileDialog useDialog(&dialog);
    FakeMessageBox boxes;
    ScopedMessageBox useBoxes(&boxes);
    operation();
    std::string line = "ok";
    for (const FakeMessageBox::Call& call : boxes.Calls()) {
        line += '\t';
        line += ProbeEscape(call.text);
    }
    return line;
}

// Leaves `kind` as it was when the text is neither 1 nor 2.
bool ParseKind(const std::string& text, int& kind) {
    if (text != "1" && text != "2") return false;
    kind = text == "1" ? DATA_FILE_SPEED_DIAL : DATA_FILE_EXTENSIONS;
    return true;
}

}  // namespace

std::string RunProbeFileVerb(const std::vector<std::string>& fields) {
    const std::string& verb = fields[0];
    if (verb == "file-read" || verb == "file-save") {
        int kind = 0;
        if (fields.size() != 3) return "error: " + verb + " needs KIND and PATH";
        if (!ParseKind(fields[1], kind)) return "error: KIND is 1 or 2";
        // Capturing by reference holds because RunWithChoice calls the operation before it
        // returns.
        return RunWithChoice(fields[2], [&] {
            g_fileDialogMode = verb == "file-read" ? FILE_DIALOG_READ : FILE_DIALOG_SAVE;
            PhoneBookFileForm form;
            form.OnInitDialog();
            kind == DATA_FILE_SPEED_DIAL ? form.SelectSpeedDialFile() : form.SelectExtensionFile();
        });
    }
    if (verb == "history-read" || verb == "history-save") {
        if (fields.size() != 2) return "error: " + verb + " needs PATH";
        return RunWithChoice(fields[1], [&] {
            CallHistoryFileForm form;
            verb == "history-read" ? form.ImportCallHistoryCsv() : form.ExportCallHistoryCsv();
        });
    }
    // Whatever verb is left is taken as history-row, so callers must pass none but the known
    // verbs.
    if (fields.size() != 2) return "error: history-row needs ITEM";
    char* end = nullptr;
    long item = std::strtol(fields[1].c_str(), &end, 10);
    // `end` stops at the first character that is no digit, which refuses "12x".
    if (fields[1].empty() || *end != '\0' || item < 1 || item > CALL_HISTORY_SLOTS) {
        return "error: ITEM is a number 1-3000";
    }
    CallHistoryRecord record;
    // Items count from 1 and slots from 0: item 1 loads slot 0.
    LoadCallHistoryRecord(uint16_t(item - 1), record);
    return ProbeEscape(CallHistoryCsvRowText(record));
}
