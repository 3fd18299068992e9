#include "app/call_history_file_form.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/file_choice.h"
#include "app/texts.h"
#include "phonebook/call_history_csv.h"
#include "phonebook/text_file.h"
#include "platform/message_box.h"
#include "web/image_lock.h"

int CallHistoryFileForm::ImportCallHistoryCsv() {
    std::optional<std::string> path = ChooseFileToRead(OpenDialogRequest(APP_CSV_FILE_FILTER, "csv"), m_owner);
    if (!path) return IDC_HISTORY_IMPORT;

    BusyScope busy(m_busy);
    std::vector<std::string> lines;
    const bool read = ReadCallHistoryCsvLines(*path, lines);
    // A phone-book data file is not read: its numbered rows are no calls.
    const int phoneBookKind = read ? PhoneBookKindOfLines(lines) : 0;
    int stored = 0;
    if (read && phoneBookKind == 0) {
        std::lock_guard lock(ImageLock);
        stored = LoadCallHistoryCsvLines(lines);
    }
    busy.Leave();
    // A file without a call-history row (another kind of file, or one whose
    // lines do not end in CR LF) leaves the store as it was, and says so.
    const char* failure = !read                ? APP_FILE_MISSING
                          : phoneBookKind != 0 ? FileHoldsKindText(phoneBookKind)
                          : stored == 0        ? APP_FILE_NO_HISTORY_ROWS
                                               : nullptr;
    if (failure) ShowMessageBox(m_owner, failure, ERROR_CAPTION, MB_OK, MB_ICONWARNING);
    return IDC_HISTORY_IMPORT;
}

int CallHistoryFileForm::ExportCallHistoryCsv() {
    std::optional<std::string> path = ChooseFile(SaveDialogRequest(APP_CSV_FILE_FILTER, "csv"));
    if (!path) return IDC_HISTORY_EXPORT;

    BusyScope busy(m_busy);
    std::string text;
    {
        std::lock_guard lock(ImageLock);
        text = CallHistoryCsvFileText();
    }
    ReplacementFile target;
    BinaryFile file;
    bool saved = target.Create(*path) && file.Create(target.Path());
    saved = saved && file.Write(text.data(), text.size());
    saved = file.Close() && saved && target.Commit();
    if (!saved) ShowMessageBox(m_owner, APP_FILE_DATA_SAVE_FAILED, ERROR_CAPTION, MB_OK, MB_ICONWARNING);
    return IDC_HISTORY_EXPORT;
}
