// The phone-book data files: the speed-dial list and the extension phone
// book as Shift_JIS text with CR LF line ends. A data file is one
// UserHeaderRecord line (date and time of writing and the six user header
// fields), one CSV header line and one CSV row per entry. The same formats
// are the transfer files "sys-tan.txt" / "naisen.txt" and the user's CSV
// files.
//
// The speed-dial list is written straight from the phone book, one row per
// entry from the texts its load gives; the extension phone book goes through
// the record table g_dataRecords (one DataRecord per entry, then one row per
// record). Reading lays the file's bytes after the header record into the
// same table as one text stream for the CSV readers. Nothing reads the table
// after an export or an import.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/cold_start.h"
#include "engine/system_image.h"
#include "phonebook/file_reading.h"
#include "phonebook/text_file.h"
#include "phonebook/transfer_files.h"

// Kinds of data file.
constexpr int DATA_FILE_SPEED_DIAL = FILE_KIND_SPEED_DIAL;
constexpr int DATA_FILE_EXTENSIONS = FILE_KIND_EXTENSIONS;

// No file could be created (export) or opened (import).
constexpr int DATA_FILE_MISSING = 30;
// The file was created but a write or the close failed: the file on disk is
// not complete.
constexpr int DATA_FILE_WRITE_FAILED = 31;
// The file read is another kind's file (by its CSV header line or the shape
// of its rows, phonebook/file_reading.h): nothing was read from it.
constexpr int DATA_FILE_OTHER_KIND = FILE_READ_OTHER_KIND;
// The file read is saved in UTF-8, not in Shift_JIS: nothing was read from
// it.
constexpr int DATA_FILE_NOT_SHIFT_JIS = FILE_READ_NOT_SHIFT_JIS;
// The file read has no LF and a CR alone ends its lines: nothing was read
// from it.
constexpr int DATA_FILE_CR_LINE_ENDS = FILE_READ_CR_LINE_ENDS;

// The transfer files' names: phonebook/transfer_files.h.

// The longest path (folder text and file name together) that is used.
constexpr size_t DATA_FILE_PATH_LIMIT = 260;

// ---- Location and reading mode ------------------------------------------------------

// The folder of the next data file, ending with the path separator, and the
// file name within it. Callers set both right before each export or import.
extern std::string g_dataFolder;
extern std::string g_dataFileName;

// Sets both in one call.
void SetDataFileLocation(const std::string& folder, const std::string& fileName);

// 1 only while the speed-dial file as received from the main unit is read,
// else 0.
extern int g_speedDialCsvHasLineGroup;

// ---- Records ----------------------------------------------------------------------

constexpr size_t DATA_RECORD_SIZE = records::g_dataRecords.Size();
constexpr int DATA_RECORD_LIST_LIMIT = 10000;  // records the phone-book lists use

// Record i of g_dataRecords (0..72999).
uint8_t* DataRecordAt(int index);

// Sets the first 10,000 records to blanks.
void BlankDataRecordList();

// Blanks the list and fills one record per directory position from first
// (101) to 616; 1.
int BuildExtensionRecords(int first);

// ---- The header record ---------------------------------------------------------------

// The record's size and its commas: USER_HEADER_RECORD_SIZE and
// USER_HEADER_RECORD_COMMAS (phonebook/file_reading.h).

// The six user header fields: width and offset inside UserHeaderFields.
constexpr size_t USER_HEADER_FIELD_COUNT = 6;
constexpr size_t USER_HEADER_FIELD_WIDTH[USER_HEADER_FIELD_COUNT] = {24, 24, 16, 8, 24, 72};
constexpr size_t USER_HEADER_FIELD_OFFSET[USER_HEADER_FIELD_COUNT] = {0, 24, 48, 64, 72, 96};

// BlankUserHeaderFields, which sets the six fields to blanks, is one of the
// steps of the cold start (engine/cold_start.h).

// The header record of a file written now: YYYYMMDDhhmm of the local clock,
// then the six fields at their columns, "," where the layout has one, four
// blanks and CR LF. A field text ends at a NUL; the rest of its columns are
// blanks. Field 4 gives only its first 6 characters, then two blanks.
void BuildUserHeaderRecord(uint8_t* record);
// The same with the six fields blank, whatever they hold.
void BuildBlankUserHeaderRecord(uint8_t* record);

// Takes the six fields from a header record (field 4: its first 6
// characters); NUL bytes become blanks.
void TakeUserHeaderFields(const uint8_t* record);

// The same from a line of any length (without its line end): a column past
// the line's end gives a blank.
void TakeUserHeaderFieldsFromLine(const std::string& line);

// ---- Row limits ------------------------------------------------------------------------

// The row limit of the list last given to RefreshListCapacity.
extern uint32_t g_listCapacityCode;

// List 0 (speed dial): 10000, or 990 in the 990-memory setting; any other
// list (extension phone book): 20, or 10. Answers 1.
int RefreshListCapacity(int list);

// ---- Export and import ---------------------------------------------------------------------

// Writes the data file of a kind at the data-file location from g_phoneBook.
// 0 when it was written whole; DATA_FILE_MISSING when no file could be
// created (a missing folder is created, one level, and the file tried once
// more); DATA_FILE_WRITE_FAILED when a write or the close failed.
int ExportDataFile(int kind);
// The same into the open file of the descriptor, at its position (a file
// made through the gate, or one in memory): 0, DATA_FILE_MISSING for no
// such kind or descriptor, or DATA_FILE_WRITE_FAILED.
int ExportDataFile(int kind, int fd);

// Reads the data file of a kind at the data-file location into g_phoneBook
// and the user header fields. 0 when the file was opened and read, whatever
// it held; DATA_FILE_MISSING when it cannot be opened, or one of the
// refusals of CsvFileRefusal (phonebook/file_reading.h: another kind's file,
// one saved in UTF-16 or UTF-8, one separated by tabs or semicolons, one
// whose lines a CR alone ends, one whose rows cannot be the kind's): in
// these cases nothing changed. The report, when given, receives how many
// rows were read, read in part and not read, so that a caller can say so.
//
// The header record and the stream after it are found as FindInDataFile
// (phonebook/file_reading.h) finds them; the header record's fields are
// taken by their columns, a column past the line's end giving blanks. Of a
// file longer than the stream can hold, the line that the stream's end cuts
// is not read, and the rows after it are counted as rows not read.
int ImportDataFile(int kind, FileReadReport* report = nullptr);

// The part of a data file that its import did not read: the bytes past the
// stream's cut, whose rows are only counted. The file stays open in it
// until they are; counting reads the file to its end and touches neither
// the phone book nor the record table, so that it need not hold ImageLock.
class DataFileRest {
public:
    // Reads the rest of the file to its end and adds the rows there to the
    // report as rows not read, with the file's line number of the first:
    // the lines after the cut whose first column (quoted or not) begins,
    // after blanks, with a digit; the rest of the line that the cut falls
    // in is no row of its own. Nothing for a file that the import read
    // whole, or for a second call.
    void CountRowsNotRead(FileReadReport& report);

private:
    friend int ImportDataFile(int kind, FileReadReport* report, DataFileRest& rest);

    BinaryFile m_file;
    std::string m_bytes;    // bytes past the cut that the import had read already
    int m_line = 0;         // the file's line number of the first of them
    bool m_inLine = false;  // whether they go on the line that the cut falls in
};

// A test's look into the count of a rest: called after each piece of the
// file that CountRowsNotRead has read (none is, by default). Answers the
// one it replaces.
using RestPieceSeam = void (*)();
RestPieceSeam SetRestPieceSeam(RestPieceSeam seam);

// The same import, which leaves the rows past the cut to `rest` to count
// (ImportDataFile above counts them at once when it has a report): a caller
// that imports under ImageLock counts them after it lets the lock go, as a
// file chosen by mistake may be of any size.
int ImportDataFile(int kind, FileReadReport* report, DataFileRest& rest);
