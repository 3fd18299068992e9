// CallHistoryCsv: the 16-column row of one incoming call, shared by the main
// unit's history file "naityaklog.txt" and the user's history CSV files.
//
// Columns, separated by "," without a "," after the last: item number,
// date, call time, ringing-end time, caller extension, caller name, caller
// kind, called party, answered flag, call-back caller, answerer, answerer
// kind, end-of-call time, talk time, telephone group, reason code. The
// record's eleven-byte field behind the talk time is not carried.
//
// A history CSV file is a header record line (the data files' layout), the
// header line, then one row per record from slot 0 up to the first empty
// slot; CR LF ends every line. The export writes a text column that begins
// with a double quote or holds a comma, a CR or an LF quoted, its quotes
// doubled, as a spreadsheet writes CSV, so that the import reads it back as
// it was; so too a text with a blank or a tab at its start or end in a
// column that is written without blanks around its value (the date, the
// times, the caller extension and the reason code), whose blanks the import
// takes as no part of it unquoted; every other column as it stands. The header record is written in
// its fixed layout whatever its fields hold, and read back so
// (phonebook/file_reading.h, HeaderRecordFields): export, import and export
// give the same bytes. The main unit's file "naityaklog.txt" is read
// without quoting (ReadCallHistoryCsvRow).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "phonebook/call_history.h"
#include "phonebook/file_reading.h"

// Characters of a line that the readers examine; the rest of a longer line
// is not read, and the line is read as its first characters (unlike a data
// file's line of 5,000 bytes or more, which is not read at all:
// phonebook/csv_readers.h).
constexpr size_t CALL_HISTORY_CSV_LINE_LIMIT = 4999;

// Characters of column 1 that give the item number: the import reads five,
// the history read from the main unit the whole column.
constexpr size_t CALL_HISTORY_IMPORT_ITEM_WIDTH = 5;
constexpr size_t CALL_HISTORY_ITEM_WHOLE_COLUMN = SIZE_MAX;

// Lines of a history CSV file that the import reads: the header record, the
// header line and 3,000 rows.
constexpr int CALL_HISTORY_CSV_IMPORT_LINES = 3002;

// Bytes of a history CSV file that the import reads at the most: those
// lines with every character examined and a CR LF each. Of a larger file
// (only a file picked by mistake is one) the rest is not read.
constexpr size_t CALL_HISTORY_CSV_READ_LIMIT = CALL_HISTORY_CSV_IMPORT_LINES * (CALL_HISTORY_CSV_LINE_LIMIT + 2);

struct CallHistoryCsvRow {
    CallHistoryRecord record;
    // The item number as read, without 16-bit wrap; only 1-3,000 store.
    int64_t item = 0;
    // Column 12 (the answerer kind) holds a text: the export writes one only
    // for a call that was answered.
    bool answererKindGiven = false;
};

// One row (without its line end) of the main unit's file read into a record
// of zeros, without quoting. Each of the first 15 commas closes a column; a
// column that no comma closes stays zero. Text columns are cut to their
// fields; the numeric columns (1, 7, 9, 12, 15) are decimal numbers after
// optional white space and sign (no digits: 0).
// Column 7 sets the kinds byte and column 9 the answer-and-group byte (its
// value times 128); columns 12 (times 16) and 15 are or-ed into them, each
// kept to 8 bits. Column 16 is the one or two characters after the 15th
// comma, up to the next comma: a comma is never part of a reason code.
CallHistoryCsvRow ReadCallHistoryCsvRow(std::string_view line, size_t itemWidth);

// Stores the row at slot item - 1; 0 (nothing stored) for an item number
// outside 1-3,000.
int StoreCallHistoryCsvRow(const CallHistoryCsvRow& row);

// The row of a record, without line end. Kinds are written as the first
// digit of their value (10-15 as "1"); the caller kind and the answered flag
// only when the date is not empty, the answerer kind only when answered, the
// group as two digits only when it is not 0; a text quoted as the head says.
std::string CallHistoryCsvRowText(const CallHistoryRecord& record);

// The whole export of the store: the header record of now and the user
// header fields, the header line with full-width slashes, the rows.
std::string CallHistoryCsvFileText();

// Reads at most CALL_HISTORY_CSV_IMPORT_LINES lines of a history CSV file in
// text mode, each cut to the CALL_HISTORY_CSV_LINE_LIMIT characters that are
// examined, from at most CALL_HISTORY_CSV_READ_LIMIT bytes of the file; false
// (and `lines` unchanged) when the file cannot be opened or read.
bool ReadCallHistoryCsvLines(const std::string& path, std::vector<std::string>& lines);

// The record of a row as its export carries it back: the values that the
// export does not write, or writes as another value, are dropped (the caller
// kind of a record without a date, the answerer kind of a call not answered,
// a kind of 10 to 15, and the bits of byte 47 that are neither the answered
// flag nor the group). A row without a date carries no answered flag, but
// the export writes the answerer kind of a call that was answered: such a
// row that gives an answerer kind is of an answered call, any other is not.
// Exporting the record and importing its row gives it back whole.
void DropValuesTheRowCannotCarry(CallHistoryCsvRow& row);

// Fills the store from the lines of a history CSV file (each without the
// CRs at its end, which belong to its line end): a first line that is a
// header record (BeginsHeaderRecord) gives the user header fields
// (HeaderRecordFields), every other line whose first column begins, after
// blanks, tabs and a sign, with a digit is a row (item number from the first five
// characters of column 1), stored without the values that its export would
// not carry back. A quoted column is its content, commas in it included
// (phonebook/file_reading.h); a row with a quoted column that spans lines is
// not read, and the lines it runs on over are read past, while after a
// quote that no later line closes the next line is read; the lines after an
// open column are looked ahead over once, whatever row opened it, so that
// the import stays linear in the file. Blanks, tabs and CRs around an
// unquoted column that the export writes without them (the item number,
// the date, the times, the caller extension, the kinds, the answered flag,
// the group and the reason code) are no part of its value, as a padding to
// a width or a line tool that added a column after a CR LF line's CR
// leaves them. The line's end
// closes a row's last column as a comma does (a spreadsheet drops the empty
// columns at a row's end), and the empty columns that a spreadsheet pads a
// row with after its sixteenth are none. The rows fill the slots from the
// first in the file's order, each keeping its item number, so that the
// export writes every one of them again: a gap of a deleted row is closed,
// and an export's rows come back into the slots they were written from. The
// store is emptied first, but only when at least one row stores: lines
// without one change nothing. Answers the number of rows stored; the
// report, when given, receives it too, the rows not read (an item number
// outside 1-3,000, a column over lines, told apart as a quote left open, a
// line with text after an empty first column, whose item number moved:
// IsRowWithoutKey),
// the rows read in part with the first column not taken as written (a text
// longer than its field, which is cut, a reason code of more than its two
// characters among them; a value that the export never writes in its
// column, which is read as the reader rules take it: an item number or an
// unquoted reason code of another character than digits, a kind of more
// than one digit, an answered flag other than "0" or "1", such as csvkit's
// "True", an empty caller kind or answered flag in a dated row, which the
// export always writes, or an answerer kind given or left out against the
// flag; or text in a column after the sixteenth), and the rows whose date (2026/11/08),
// times (09:13:17) or group (01) are not in the form the tool writes them,
// with the first such column: a spreadsheet that read the columns as dates,
// times and numbers may have rewritten them. All of these are stored.
int LoadCallHistoryCsvLines(const std::vector<std::string>& lines, FileReadReport* report = nullptr);

// What the refusals of a call-history file look at, from its lines as
// ReadCallHistoryCsvLines read them (each cut at its line limit; the text
// may be cut after the last one): the first line is its header record when
// it begins with one, and the lines that vote follow it, without the CRs at
// their ends.
CsvFileFound FoundInHistoryLines(const std::vector<std::string>& lines);

// The import of the lines of a file chosen as a call history (as
// ReadCallHistoryCsvLines read them): the refusals of CsvFileRefusal
// (phonebook/file_reading.h, judged on FoundInHistoryLines) answer their
// code and change nothing; any other file is loaded
// (LoadCallHistoryCsvLines) and answers 0.
int ImportCallHistoryCsvLines(const std::vector<std::string>& lines, FileReadReport& report);
