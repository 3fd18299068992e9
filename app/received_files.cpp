#include "app/received_files.h"

#include <cstdint>
#include <cstring>

#include "phonebook/call_history_csv.h"
#include "phonebook/data_files.h"
#include "phonebook/file_reading.h"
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

// Appends the records of one command-data file, each without its leading
// white space and cut at its first NUL; a file that does not open is passed
// over.
bool CopyCommandDataRecords(BinaryFile& out, const std::string& path) {
    BinaryFile in;
    if (!in.OpenForReading(path)) return true;
    uint8_t chunk[COMMAND_DATA_RECORD];
    if (in.Read(chunk, sizeof chunk) < sizeof chunk) return true;
    bool written = true;
    for (;;) {
        size_t n = in.Read(chunk, sizeof chunk);
        if (n == 0) break;
        size_t from = 0;
        while (from < n && IsLeadingSpace(chunk[from])) ++from;
        size_t to = from;
        while (to < n && chunk[to] != '\0') ++to;
        written = out.Write(chunk + from, to - from) && written;
    }
    in.Close();
    return written;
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

bool WriteDataSetFile(const std::string& folder) {
    BinaryFile out;
    if (!out.Create(folder + DATA_SET_FILE)) return false;
    // The header record of now with blank fields, ending in LF and NUL.
    uint8_t header[USER_HEADER_RECORD_SIZE];
    BuildBlankUserHeaderRecord(header);
    header[USER_HEADER_RECORD_SIZE - 2] = '\n';
    header[USER_HEADER_RECORD_SIZE - 1] = '\0';
    bool written = out.Write(header, sizeof header);
    for (const char* name : kCommandDataFiles) written = CopyCommandDataRecords(out, folder + name) && written;
    return out.Close() && written;
}
