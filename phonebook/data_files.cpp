#include "phonebook/data_files.h"

#include <fcntl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <sys/stat.h>

#include "engine/numbering.h"
#include "engine/system_image.h"
#include "phonebook/csv_readers.h"
#include "phonebook/extension_directory.h"
#include "phonebook/phone_book_image.h"
#include "phonebook/record_text.h"
#include "phonebook/speed_dial.h"
#include "phonebook/text_file.h"
#include "phonebook/texts.h"
#include "platform/local_clock.h"
#include "platform/sjis.h"

std::string g_dataFolder;
std::string g_dataFileName;
int g_speedDialCsvHasLineGroup = 0;
uint32_t g_listCapacityCode = 0;

namespace {

// Speed-dial record columns.
constexpr size_t SDR_NUMBER = 0;
constexpr size_t SDR_PHONE = 4, SDR_PHONE_END = 28;
constexpr size_t SDR_NAME = 28, SDR_NAME_END = 48;
constexpr size_t SDR_READING = 49, SDR_READING_END = 69;
constexpr size_t SDR_USAGE = 70, SDR_USAGE_END = 73;
constexpr size_t SDR_GROUP = 74, SDR_GROUP_END = 76;

// Extension record columns.
constexpr size_t EXR_POSITION = 0, EXR_POSITION_END = 3;
constexpr size_t EXR_NUMBER = 3, EXR_NUMBER_END = 7;
constexpr size_t EXR_NAME = 8, EXR_NAME_END = 20;
constexpr size_t EXR_READING = 21, EXR_READING_END = 31;

// Header record columns of the six fields.
constexpr size_t HEADER_FIELD_COLUMN[USER_HEADER_FIELD_COUNT] = {13, 38, 63, 79, 88, 113};
constexpr size_t FIELD_4 = 3;
constexpr size_t FIELD_4_CHARS = 6;

// Copies a text into record columns [from, end): up to and including its NUL,
// never past `end`. Answers the number of text bytes copied (without the NUL).
size_t CopyIntoColumns(uint8_t* record, size_t from, size_t end, const char* text, size_t textSize) {
    const size_t n = TextLength(text, std::min(textSize, end - from));
    std::memcpy(record + from, text, n);
    if (from + n < end) record[from + n] = 0;
    return n;
}

// Writes `value` as `width` decimal digits with leading zeros.
void PutDecimalDigits(uint8_t* at, unsigned value, int width) {
    for (int i = width - 1; i >= 0; --i, value /= 10) at[i] = uint8_t('0' + value % 10);
}

// The decimal digits of a speed-dial row's number, counted up from 0 one
// row at a time: the rows come in the order of their numbers, so each
// number is the last one plus one, with no division.
class RowNumber {
public:
    static constexpr size_t WIDTH = SDR_PHONE - SDR_NUMBER;

    RowNumber() { std::memset(m_digits, '0', WIDTH); }

    const char* Digits() const { return m_digits; }
    void CountUp() {
        for (size_t k = WIDTH; k-- > 0 && ++m_digits[k] > '9';) m_digits[k] = '0';
    }

private:
    char m_digits[WIDTH];
};

// The bytes of a data file, gathered in one buffer that holds the longest
// file of its kind and written with one write: the file system takes a
// whole file in one write at much less cost than in pieces.
class RowWriter {
public:
    explicit RowWriter(size_t capacity) : m_buffer(std::make_unique_for_overwrite<char[]>(capacity)) {}

    // Writes what the buffer holds; false when the write failed.
    bool WriteTo(BinaryFile& file) const { return file.Write(m_buffer.get(), m_used); }

    void Append(const void* bytes, size_t n) {
        std::memcpy(m_buffer.get() + m_used, bytes, n);
        m_used += n;
    }
    void Append(char c) { m_buffer[m_used++] = c; }
    // Record columns [from, end) up to a NUL. The whole columns are copied,
    // which the room for a row allows, and only the text counts.
    void AppendColumns(const uint8_t* record, size_t from, size_t end) {
        std::memcpy(m_buffer.get() + m_used, record + from, end - from);
        m_used += TextLength(record + from, end - from);
    }
    // A text that starts a field of `Width` bytes: the whole field is
    // copied, which the room for a row allows, and only the text counts.
    template <size_t Width>
    void AppendField(std::string_view text) {
        std::memcpy(m_buffer.get() + m_used, text.data(), Width);
        m_used += text.size();
    }
    // Each text of the record's columns [From, End), [Rest...), after a
    // comma. The columns are template arguments, so that each copy has its
    // fixed size.
    template <size_t From, size_t End, size_t... Rest>
    void AppendCommaColumns(const uint8_t* record) {
        Append(',');
        AppendColumns(record, From, End);
        if constexpr (sizeof...(Rest) > 0) AppendCommaColumns<Rest...>(record);
    }

private:
    std::unique_ptr<char[]> m_buffer;
    size_t m_used = 0;
};

bool PathFits() { return g_dataFolder.size() + g_dataFileName.size() <= DATA_FILE_PATH_LIMIT; }

std::string DataFilePath() { return g_dataFolder + g_dataFileName; }

// Creates the folder named by the folder text (one level); errors are
// ignored, the file creation that follows tells.
void CreateDataFolder() {
    std::string folder = g_dataFolder;
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    if (!folder.empty()) ::mkdir(folder.c_str(), 0777);
}

// The longest row of each list: its columns, the commas between them and
// the line end.
constexpr size_t SPEED_DIAL_ROW_LIMIT = (SDR_PHONE - SDR_NUMBER) + (SDR_PHONE_END - SDR_PHONE) +
                                        (SDR_NAME_END - SDR_NAME) + (SDR_READING_END - SDR_READING) +
                                        (SDR_USAGE_END - SDR_USAGE) + (SDR_GROUP_END - SDR_GROUP) + 1 + 6 + 2;
constexpr size_t EXTENSION_ROW_LIMIT = (EXR_POSITION_END - EXR_POSITION) + (EXR_NUMBER_END - EXR_NUMBER) +
                                       (EXR_NAME_END - EXR_NAME) + (EXR_READING_END - EXR_READING) + 3 + 2;

// Writes the header record, the header line and the rows that `buildRow`
// (int i, RowWriter&) appends for i = 0, 1, ... up to 10,000 rows or until
// it answers false for a row it has not appended, each row of at most
// `rowLimit` bytes; false when the write failed. `rows` receives the number
// of rows.
template <typename RowBuilder>
bool WriteRows(BinaryFile& file, const uint8_t* headerRecord, const char* header, size_t rowLimit, RowBuilder buildRow,
               int& rows) {
    rows = 0;
    const size_t headerSize = std::strlen(header);
    RowWriter writer(USER_HEADER_RECORD_SIZE + headerSize + DATA_RECORD_LIST_LIMIT * rowLimit);
    writer.Append(headerRecord, USER_HEADER_RECORD_SIZE);
    writer.Append(header, headerSize);
    for (int i = 0; i < DATA_RECORD_LIST_LIMIT; ++i) {
        if (!buildRow(i, writer)) break;
        writer.Append('\r');
        writer.Append('\n');
        ++rows;
    }
    return writer.WriteTo(file);
}

// The row of speed-dial entry n, from the texts that LoadSpeedDialEntry gives
// for it, as the record of the list would hold them: each text up to its
// columns, the outside-line group's one character. `number` gives n's
// digits; `texts` is where the texts are read to, made once for all rows.
void SpeedDialRow(uint16_t n, const RowNumber& number, SpeedDialTexts& texts, RowWriter& row) {
    ReadSpeedDialTexts(n, texts);
    row.Append(number.Digits(), RowNumber::WIDTH);
    row.Append(',');
    row.AppendField<SDR_PHONE_END - SDR_PHONE>(std::string_view(texts.number, texts.numberLength));
    row.Append(',');
    row.AppendField<SDR_NAME_END - SDR_NAME>(texts.name);
    row.Append(',');
    row.AppendField<SDR_READING_END - SDR_READING>(texts.reading);
    row.Append(',');
    row.AppendField<SDR_USAGE_END - SDR_USAGE>(texts.usage);
    row.Append(',');
    row.AppendField<SDR_GROUP_END - SDR_GROUP>(texts.group);
    row.Append(',');
    row.Append(texts.lineGroup);
}

void ExtensionRow(const uint8_t* record, RowWriter& row) {
    size_t c = EXR_POSITION;
    while (c < EXR_POSITION_END && record[c] != ' ') ++c;
    row.Append(record + EXR_POSITION, c - EXR_POSITION);
    row.AppendCommaColumns<EXR_NUMBER, EXR_NUMBER_END, EXR_NAME, EXR_NAME_END, EXR_READING, EXR_READING_END>(record);
}

// The rows of the speed-dial numbers 0-9999, straight from the phone book.
bool WriteSpeedDialCsv(BinaryFile& file, const uint8_t* headerRecord, int& rows) {
    static_assert(DATA_RECORD_LIST_LIMIT == SPEED_DIAL_SLOTS_FOUR_DIGIT);
    RowNumber number;
    SpeedDialTexts texts;
    return WriteRows(
        file, headerRecord, SPEED_DIAL_CSV_HEADER, SPEED_DIAL_ROW_LIMIT,
        [&](int n, RowWriter& row) {
            SpeedDialRow(uint16_t(n), number, texts, row);
            number.CountUp();
            return true;
        },
        rows);
}

// The rows of the extension records, up to the first blank one.
bool WriteExtensionCsv(BinaryFile& file, const uint8_t* headerRecord, int& rows) {
    return WriteRows(
        file, headerRecord, EXTENSION_CSV_HEADER, EXTENSION_ROW_LIMIT,
        [](int i, RowWriter& row) {
            const uint8_t* record = DataRecordAt(i);
            if (record[0] == ' ') return false;
            ExtensionRow(record, row);
            return true;
        },
        rows);
}

// The directory positions in file order: the positions of the three port
// ranges, then 601-616.
int NextDirectoryPosition(int position) {
    const PositionIndex index = PositionNumberToIndex(position);
    if (index == 0) return position + 1;
    const int next = PositionIndexToNumber(PositionIndex(index + 1));
    return next != 0 ? next : FIRST_EXTRA_DIRECTORY_POSITION;
}

}  // namespace

void SetDataFileLocation(const std::string& folder, const std::string& fileName) {
    g_dataFolder = folder;
    g_dataFileName = fileName;
}

// ---- Records ----------------------------------------------------------------------

uint8_t* DataRecordAt(int index) { return records::g_dataRecords[size_t(index)]; }

void BlankDataRecordList() { std::memset(g_dataRecords, ' ', DATA_RECORD_LIST_LIMIT * DATA_RECORD_SIZE); }

int BuildExtensionRecords(int first) {
    BlankDataRecordList();
    ExtensionDirectoryEntry entry;
    int k = 0;
    for (int position = first; position <= LAST_EXTRA_DIRECTORY_POSITION && k < DATA_RECORD_LIST_LIMIT;
         position = NextDirectoryPosition(position)) {
        if (PositionToDirectorySlot(position) == NO_DIRECTORY_SLOT) continue;
        LoadExtensionDirectoryEntry(0, uint16_t(position), entry);
        uint8_t* record = DataRecordAt(k++);
        PutDecimalDigits(record + EXR_POSITION, unsigned(position), 3);
        CopyIntoColumns(record, EXR_NUMBER, EXR_NUMBER_END, entry.Number(), EXT_NUMBER_SIZE);
        CopyIntoColumns(record, EXR_NAME, EXR_NAME_END, entry.Name(), EXT_NAME_SIZE);
        CopyIntoColumns(record, EXR_READING, EXR_READING_END, entry.Reading(), EXT_READING_SIZE);
    }
    return 1;
}

// ---- The header record ---------------------------------------------------------------

void BuildUserHeaderRecord(uint8_t* record) {
    std::memset(record, ' ', USER_HEADER_RECORD_SIZE);
    LocalDateTime now = LocalNow();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d", now.year % 10000, now.month % 100, now.day % 100,
                  now.hour % 100, now.minute % 100);
    std::memcpy(record, stamp, 12);
    for (size_t comma : USER_HEADER_RECORD_COMMAS) record[comma] = ',';
    for (size_t f = 0; f < USER_HEADER_FIELD_COUNT; ++f) {
        size_t width = f == FIELD_4 ? FIELD_4_CHARS : USER_HEADER_FIELD_WIDTH[f];
        const uint8_t* field = UserHeaderFields + USER_HEADER_FIELD_OFFSET[f];
        for (size_t i = 0; i < width && field[i] != '\0'; ++i) record[HEADER_FIELD_COLUMN[f] + i] = field[i];
    }
    record[190] = '\r';
    record[191] = '\n';
}

void BuildBlankUserHeaderRecord(uint8_t* record) {
    BuildUserHeaderRecord(record);
    for (size_t f = 0; f < USER_HEADER_FIELD_COUNT; ++f) {
        size_t width = f == FIELD_4 ? FIELD_4_CHARS : USER_HEADER_FIELD_WIDTH[f];
        std::memset(record + HEADER_FIELD_COLUMN[f], ' ', width);
    }
}

void TakeUserHeaderFields(const uint8_t* record) {
    BlankUserHeaderFields();
    for (size_t f = 0; f < USER_HEADER_FIELD_COUNT; ++f) {
        size_t width = f == FIELD_4 ? FIELD_4_CHARS : USER_HEADER_FIELD_WIDTH[f];
        uint8_t* field = UserHeaderFields + USER_HEADER_FIELD_OFFSET[f];
        for (size_t i = 0; i < width; ++i) {
            uint8_t c = record[HEADER_FIELD_COLUMN[f] + i];
            field[i] = c == '\0' ? ' ' : c;
        }
    }
}

void TakeUserHeaderFieldsFromLine(const std::string& line) {
    uint8_t record[USER_HEADER_RECORD_SIZE];
    std::memset(record, ' ', sizeof record);
    std::memcpy(record, line.data(), std::min(line.size(), sizeof record));
    TakeUserHeaderFields(record);
}

// ---- Row limits ------------------------------------------------------------------------

int RefreshListCapacity(int list) {
    bool memory990 = IsSpeedDial990Layout();
    if (list == 0)
        g_listCapacityCode = memory990 ? 990 : 10000;
    else
        g_listCapacityCode = memory990 ? 10 : 20;
    return 1;
}

// ---- Export and import ---------------------------------------------------------------------

namespace {

// Writes the data file of the kind into the open file; false when a write
// failed.
bool WriteDataFileRows(int kind, BinaryFile& file) {
    // The whole file goes out in one write, past the file's own buffer.
    file.TurnOffBuffering();
    uint8_t header[USER_HEADER_RECORD_SIZE];
    BuildUserHeaderRecord(header);
    int rows = 0;
    if (kind == DATA_FILE_SPEED_DIAL) return WriteSpeedDialCsv(file, header, rows);
    BuildExtensionRecords(101);
    return WriteExtensionCsv(file, header, rows);
}

int WriteDataFile(int kind) {
    if (kind != DATA_FILE_SPEED_DIAL && kind != DATA_FILE_EXTENSIONS) return DATA_FILE_MISSING;
    if (!PathFits()) return DATA_FILE_MISSING;
    const std::string path = DataFilePath();
    BinaryFile file;
    if (!file.Create(path)) {
        CreateDataFolder();
        if (!file.Create(path)) return DATA_FILE_MISSING;
    }
    const bool written = WriteDataFileRows(kind, file);
    bool closed = file.Close();
    return written && closed ? 0 : DATA_FILE_WRITE_FAILED;
}

// Counts the rows of DataFileRest::CountRowsNotRead in bytes given piece by
// piece: of each line only its first bytes are looked at, up to the first
// that is neither a blank nor the column's opening quote; the rest of the
// line is passed over in one search for its LF.
class RowsPast {
public:
    // `line`: the file's line number of the line that the bytes go on; `inLine`
    // when they go on a line already begun (its rest is no row of its own).
    RowsPast(int line, bool inLine) : m_line(line), m_atStart(!inLine) {}

    void Add(std::string_view bytes) {
        const char* at = bytes.data();
        const char* const end = at + bytes.size();
        while (at < end) {
            if (m_atStart) {
                const char c = *at++;
                if (c == '\n') {
                    NextLine();
                } else if (IsColumnBlank(c) || (c == '"' && !m_quote)) {
                    m_quote = m_quote || c == '"';
                } else {
                    m_atStart = false;
                    if (IsDigit(c) && rows++ == 0) firstLine = m_line;
                }
                continue;
            }
            const void* lineEnd = std::memchr(at, '\n', size_t(end - at));
            if (lineEnd == nullptr) break;
            at = static_cast<const char*>(lineEnd) + 1;
            NextLine();
        }
    }

    int rows = 0;
    int firstLine = 0;

private:
    void NextLine() {
        ++m_line;
        m_atStart = true;
        m_quote = false;
    }

    int m_line;
    bool m_atStart;  // on the first bytes of a line, before any but blanks and one quote
    bool m_quote = false;
};

}  // namespace

namespace {

RestPieceSeam g_restPieceSeam = nullptr;

}  // namespace

RestPieceSeam SetRestPieceSeam(RestPieceSeam seam) {
    const RestPieceSeam previous = g_restPieceSeam;
    g_restPieceSeam = seam;
    return previous;
}

void DataFileRest::CountRowsNotRead(FileReadReport& report) {
    if (!m_file.IsOpen()) return;
    RowsPast past(m_line, m_inLine);
    past.Add(m_bytes);
    char chunk[1 << 16];
    for (size_t n; (n = m_file.Read(chunk, sizeof chunk)) > 0;) {
        past.Add(std::string_view(chunk, n));
        if (g_restPieceSeam != nullptr) g_restPieceSeam();
    }
    m_file.Close();
    m_bytes.clear();
    report.NoteNotStored(past.firstLine, past.rows);
}

int ExportDataFile(int kind) { return WriteDataFile(kind); }

int ExportDataFile(int kind, int fd) {
    if (kind != DATA_FILE_SPEED_DIAL && kind != DATA_FILE_EXTENSIONS) return DATA_FILE_MISSING;
    BinaryFile file;
    if (!file.Adopt(::fcntl(fd, F_DUPFD_CLOEXEC, 0))) return DATA_FILE_MISSING;
    const bool written = WriteDataFileRows(kind, file);
    return file.Close() && written ? 0 : DATA_FILE_WRITE_FAILED;
}

int ImportDataFile(int kind, FileReadReport* report) {
    DataFileRest rest;
    const int result = ImportDataFile(kind, report, rest);
    // Without a report the count would go nowhere: the rest is not read.
    if (report) rest.CountRowsNotRead(*report);
    return result;
}

int ImportDataFile(int kind, FileReadReport* given, DataFileRest& rest) {
    FileReadReport unused;
    FileReadReport& report = given ? *given : unused;
    report = FileReadReport();
    rest.m_file.Close();
    rest.m_bytes.clear();
    if (!PathFits()) return DATA_FILE_MISSING;
    BinaryFile& file = rest.m_file;
    if (!file.OpenForReading(DataFilePath())) return DATA_FILE_MISSING;
    // The header record and the stream are read in one piece into the
    // records that the lists use, and the stream then moves to their start.
    // The readers look at nothing after it, so the rest of the table is left
    // as it was.
    uint8_t* const table = DataRecordAt(0);
    constexpr size_t STREAM_LIMIT = DATA_RECORD_LIST_LIMIT * DATA_RECORD_SIZE;
    static_assert(USER_HEADER_RECORD_SIZE + STREAM_LIMIT <= sizeof g_dataRecords);
    const size_t got = file.Read(table, USER_HEADER_RECORD_SIZE + STREAM_LIMIT);
    const std::string_view read(reinterpret_cast<const char*>(table), got);
    // The stream after a header record may hold STREAM_LIMIT bytes; a file
    // without one has its first 192 bytes in the stream too.
    const DataFileFound found = FindInDataFile(read, STREAM_LIMIT);
    const size_t end = found.streamEnd;
    // What follows the stream, as far as it was read: the table's bytes
    // after it, or the file's next byte.
    std::string& after = rest.m_bytes;
    after = read.substr(end);
    if (after.empty()) {
        char more;
        if (file.Read(&more, 1) == 1) after.push_back(more);
    }
    const bool cut = !after.empty();

    // A file of another kind, one saved in another encoding, with another
    // separator or one whose lines end in CR alone, is not read at all, and
    // leaves the user header fields as they were too.
    if (const int refusal = CsvFileRefusal(kind, found.csv, report)) {
        file.Close();
        after.clear();
        return refusal;
    }

    const std::string_view stream = read.substr(found.streamStart, end - found.streamStart);
    // The rows that the cut leaves out: a line that it cuts (but for a cut
    // between its CR and its LF) is not read, nor are the rows after it,
    // which the rest counts.
    const bool cutInLine = cut && !stream.empty() && stream.back() != '\n';
    const bool lineWhole = cutInLine && stream.back() == '\r' && after.front() == '\n';
    if (cut) {
        // Only a cut file needs the line number after its stream.
        rest.m_line = found.firstLine + int(std::count(stream.begin(), stream.end(), '\n'));
        rest.m_inLine = cutInLine;
    } else {
        file.Close();
    }
    const unsigned length = unsigned(stream.size());
    std::memmove(table, stream.data(), length);

    if (kind == DATA_FILE_SPEED_DIAL)
        ParseSpeedDialCsv(length, report, found.firstLine, cutInLine && !lineWhole);
    else if (kind == DATA_FILE_EXTENSIONS)
        ParseExtensionCsv(length, report, found.firstLine, cutInLine && !lineWhole);
    if (found.hasHeader || found.fieldsBelow)
        TakeUserHeaderFieldsFromLine(found.headerLine);
    else
        BlankUserHeaderFields();
    return 0;
}
