// The speed-dial and extension CSV readers over the record table, as an
// import lays a file into it. The first byte chooses: bit 0 the extension
// reader (else speed dial), bit 1 the received-file mode of the speed-dial
// reader (g_speedDialCsvHasLineGroup), bit 2 the 990-memory layout, bit 3
// the rows' start line that a document gives where it has none, bit 4 a
// stream whose last line a read limit cut. The rest is the stream, which
// the refusals of a CSV file and of a document look at first.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "engine/system_image.h"
#include "phonebook/csv_readers.h"
#include "phonebook/data_files.h"
#include "phonebook/file_reading.h"
#include "phonebook/phone_book_image.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnsureStartState();
    if (size == 0) return 0;
    const uint8_t choice = data[0];
    const size_t length = std::min(size - 1, sizeof g_dataRecords);
    std::memcpy(g_dataRecords, data + 1, length);
    if (choice & 4) g_speedDialMemoryMode[0] = SPEED_DIAL_MEMORY_990;
    FileReadReport report;
    // The refusals look at the same bytes first, as an import does: as a
    // CSV file's text and as a document's.
    const std::string_view text(reinterpret_cast<const char*>(data + 1), length);
    const int kind = (choice & 1) ? FILE_KIND_EXTENSIONS : FILE_KIND_SPEED_DIAL;
    CsvFileRefusal(kind, FindInDataFile(text).csv, report);
    DocumentFound document = FindInDocument(text, true);
    if (document.rowsStart.empty()) document.rowsStart = (choice & 8) ? "<systan>" : "<naisen>";
    document.userLine = true;
    DocumentRefusal(kind, document, report);
    DocumentLineOffset(kind, text, text);
    report = FileReadReport();
    if (choice & 1) {
        ParseExtensionCsv(unsigned(length), report);
    } else {
        g_speedDialCsvHasLineGroup = (choice & 2) ? 1 : 0;
        ParseSpeedDialCsv(unsigned(length), report, 1, (choice & 16) != 0);
    }
    RestoreImageBytes(g_dataRecords, length);
    RestoreStartState({g_phoneBook});
    return 0;
}
