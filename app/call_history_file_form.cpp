#include "app/call_history_file_form.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/file_choice.h"
#include "app/texts.h"
#include "phonebook/call_history_csv.h"
#include "phonebook/data_files.h"
#include "phonebook/file_reading.h"
#include "phonebook/text_file.h"
#include "platform/message_box.h"
#include "web/image_lock.h"

int CallHistoryFileForm::ImportCallHistoryCsv() {
    std::optional<std::string> path = ChooseFileToRead(OpenDialogRequest(APP_CSV_FILE_FILTER, "csv"), m_owner);
    if (!path) return IDC_HISTORY_IMPORT;

    BusyScope busy(m_busy);
    std::vector<std::string> lines;
    FileReadReport report;
    int result = DATA_FILE_MISSING;
    if (ReadCallHistoryCsvLines(*path, lines)) {
        std::lock_guard lock(ImageLock);
        result = ImportCallHistoryCsvLines(lines, report);
    }
    busy.Leave();
    // A file without a call-history row (another kind of file, one saved in
    // UTF-8, one without rows) leaves the store as it was, and says so; so
    // does a file of which rows were not stored as it wrote them.
    ShowFileReadMessage(m_owner, result, report, APP_FILE_NO_HISTORY_ROWS);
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
    // The file is written through the descriptor that made it, in a folder
    // that no one else can change; a failure is told.
    SaveChosenFile(m_owner, *path, text);
    return IDC_HISTORY_EXPORT;
}
