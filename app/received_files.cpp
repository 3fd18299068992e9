#include "app/received_files.h"

#include <fcntl.h>

#include <cstdint>
#include <cstring>
#include <string_view>

#include "phonebook/call_history_csv.h"
#include "phonebook/data_files.h"
#include "phonebook/file_reading.h"
#include "phonebook/file_replacement.h"
#include "phonebook/text_file.h"
#include "phonebook/transfer_files.h"

namespace {

constexpr char DATA_SET_FILE[] = "data-set.txt";
// The command-data files copied into "data-set.txt", in this order.
constexpr const char* kCommandDataFiles[] = {
    "dset-000.txt", "dset-100.txt", "dset-200.txt", "dset-300.txt", "dset-400.txt",
    "dset-500.txt", "dset-600.txt", "dset-700.txt", "dset-800.txt", "dset-9000.txt",
};
// A command-data file is read in records of this many bytes, the first one
// (its header record) skipped.
constexpr size_t COMMAND_DATA_RECORD = 192;

bool IsLeadingSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Appends the records of one command-data file of the open folder, each
// without its leading white space and cut at its first NUL. A file that
// does not open as a regular file of the user's own (missing, another
// user's, a pipe, or behind another user's link) is passed over: no other
// user's bytes go into the file that the main unit is served.
void CopyCommandDataRecords(std::string& out, int folder, const char* name) {
    FilePlace place;
    FoundFile found;
    if (!FollowOwnLinks(folder, "", name, place, found) || found != FoundFile::OWN_FILE) return;
    const OwnedDescriptor in(OpenFileIn(place.folder.Get(), place.name, FileUse::READ));
    std::string content;
    if (!in.IsOpen() || !ReadToEnd(in.Get(), content) || content.size() < COMMAND_DATA_RECORD) return;
    for (size_t at = COMMAND_DATA_RECORD; at < content.size(); at += COMMAND_DATA_RECORD) {
        const std::string_view record = std::string_view(content).substr(at, COMMAND_DATA_RECORD);
        size_t from = 0;
        while (from < record.size() && IsLeadingSpace(uint8_t(record[from]))) ++from;
        size_t to = from;
        while (to < record.size() && record[to] != '\0') ++to;
        out.append(record.data() + from, to - from);
    }
}

}  // namespace

bool ReadCallHistoryFile(const std::string& path) {
    TextFile file;
    if (!file.OpenForReading(path)) return false;
    BlankUserHeaderFields();
    std::string line;
    if (file.ReadLine(line) && BeginsHeaderRecord(line)) TakeUserHeaderFieldsFromLine(line);
    file.ReadLine(line);  // the header line, whatever line 1 was
    for (int row = 0; row < HISTORY_READ_ROW_LIMIT && file.ReadLine(line); ++row) {
        StoreCallHistoryCsvRow(ReadCallHistoryCsvRow(line, CALL_HISTORY_ITEM_WHOLE_COLUMN));
    }
    file.Close();
    return true;
}

bool WriteDataSetFile(int folder) {
    // The header record of now with blank fields, ending in LF and NUL.
    uint8_t header[USER_HEADER_RECORD_SIZE];
    BuildBlankUserHeaderRecord(header);
    header[USER_HEADER_RECORD_SIZE - 2] = '\n';
    header[USER_HEADER_RECORD_SIZE - 1] = '\0';
    std::string bytes(reinterpret_cast<const char*>(header), sizeof header);
    for (const char* name : kCommandDataFiles) CopyCommandDataRecords(bytes, folder, name);
    // Made anew beside the old file and put in its place, readable by the
    // user alone: a file of another name that shares the old one's (a hard
    // link) is never written.
    ReplacementFile file;
    return file.Create(folder, ".", DATA_SET_FILE, 0600) && file.Write(bytes) && file.Commit();
}
