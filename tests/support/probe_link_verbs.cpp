/*
 * Checks the fields of a link verb, runs one transfer together with the steps that the main dialog
 * puts around it, and answers the result and the shown messages on one tab-separated line. All
 * fields are checked before a fake, a seam or a global is set, so a refused request changes
 * nothing. A phone-book read loads both received files afterwards; a write first builds the upload
 * files and contacts the unit only when they were built.
 */
#include "tests/support/probe_link_verbs.h"

#include <cstdio>
#include <cstdlib>

#include "app/main_app.h"
#include "app/texts.h"
#include "link/texts.h"
#include "link/transfer.h"
#include "link/unit_link.h"
#include "phonebook/data_files.h"
#include "phonebook/phone_book_image.h"
#include "phonebook/text_file.h"
#include "phonebook/transfer_files.h"
#include "platform/message_box.h"
#include "platform/time_seam.h"
#include "testing/fake_message_box.h"
#include "tests/support/probe_text.h"
#include "tests/support/scaled_time_seam.h"

namespace {

// Takes 0 to 65535 and leaves `port` untouched otherwise; the end pointer refuses trailing text
// such as "80x".
bool ParsePort(const std::string& text, int& port) {
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < 0 || value > 65535) return false;
    port = int(value);
    return true;
}

std::string Error(const std::string& reason) { return "error\t" + reason; }

}  // namespace

bool IsProbeLinkVerb(const std::string& verb) {
    return verb == "link-read" || verb == "link-history" || verb == "link-write";
}

std::string RunProbeLinkVerb(const std::vector<std::string>& fields) {
    if (fields.empty() || !IsProbeLinkVerb(fields[0])) return Error("not a link verb");
    const std::string& verb = fields[0];
    // The count includes the verb itself, hence the 1 taken off in the message; link-write has the
    // block ticks as its extra field.
    const size_t expected = verb == "link-write" ? 8 : 7;
    if (fields.size() != expected) return Error(verb + " takes " + std::to_string(expected - 1) + " fields");
    int unitPort = 0;
    int listenPort = 0;
    double scale = 1;
    if (!ParsePort(fields[2], unitPort) || !ParsePort(fields[3], listenPort)) return Error("bad port");
    if (!ParseTimeScale(fields[6], scale)) return Error("bad scale");
    const std::string& folder = fields[5];
    int blocks[WRITE_BLOCK_COUNT] = {};
    if (verb == "link-write") {
        const std::string& ticks = fields[7];
        // The length is checked first, so the loop below can index every tick.
        if (ticks.size() != WRITE_BLOCK_COUNT || ticks.find_first_not_of("01") != std::string::npos)
            return Error("BLOCKS is 21 characters 0 or 1");
        for (int i = 0; i < WRITE_BLOCK_COUNT; ++i) blocks[i] = ticks[size_t(i)] == '1' ? 1 : 0;
    }

    FakeMessageBox boxes;
    ScopedMessageBox boxScope(&boxes);
    ScaledTimeSeam seam(scale);
    ScopedTimeSeam seamScope(&seam);
    // A window under the transfer caption exists for the whole transfer, in place of the progress
    // dialog.
    ScopedWindow progress(TRANSFER_PROGRESS_CAPTION);

    g_workingFolder = folder;
    CUnitLink link(NO_WINDOW);
    link.SetHost(fields[1], unitPort);
    link.SetListenPort(listenPort);
    link.SetTimeScale(scale);
    link.SetWorkingFolder(folder.c_str());

    // Remains -1 when the upload files could not be built and no transfer ran.
    int result = -1;
    if (verb == "link-read") {
        link.SetPassword(fields[4]);
        result = link.ReadPhoneBook();
        // Files are loaded only after a result of 0, so a failed read leaves the phone book
        // without a partial import.
        if (result == 0) {
            // The main dialog's load of the received files, as the link
            // wrote them.
            const auto load = [&](const char* name, int kind) {
                const std::string path = link.ReceivedFilePath(name);
                SetDataFileLocation(FolderOfPath(path), NameOfPath(path));
                ImportDataFile(kind);
            };
            // Raised for the speed-dial file alone and lowered again before the extension file is
            // read.
            g_speedDialCsvHasLineGroup = 1;
            load(SPEED_DIAL_TRANSFER_FILE, DATA_FILE_SPEED_DIAL);
            g_speedDialCsvHasLineGroup = 0;
            load(EXTENSION_TRANSFER_FILE, DATA_FILE_EXTENSIONS);
            SyncPhoneBookCopies(0);
        }
    } else if (verb == "link-history") {
        link.SetPassword(fields[4]);
        result = link.ReadCallHistory();
    } else {
        // The main dialog's export and cut before a write, and its stop
        // where they fail: a refusal has told why, any other failure is
        // told as the dialog tells it; nothing is offered to the unit.
        const int built = link.ExportUploadFiles();
        // A 0 is told here and a 1 goes on to the write; any other value adds no message of its
        // own.
        if (built == 0) ShowMessageBox(NO_WINDOW, APP_FILE_DATA_SAVE_FAILED, ERROR_CAPTION, MB_OK, MB_ICONWARNING);
        if (built == 1) {
            for (int i = 0; i < WRITE_BLOCK_COUNT; ++i) g_writeBlockFlags[i] = blocks[i];
            link.SetPassword(fields[4]);
            result = link.WritePhoneBook();
            // The flags are global, so they are cleared after the write whatever its result, and a
            // later transfer in this process starts with none set.
            for (int& flag : g_writeBlockFlags) flag = 0;
        }
    }

    std::string line = std::to_string(result);
    for (const FakeMessageBox::Call& call : boxes.Calls()) {
        line += '\t';
        // Escaping turns a tab or line break inside a message into \x09 or \x0A, so a raw tab on
        // the line separates fields.
        line += ProbeEscape(call.text);
    }
    return line;
}
