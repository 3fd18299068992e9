// The CSV readers of the speed-dial and extension data files.
//
// The file's text after its header record lies at the start of g_dataRecords
// as one byte stream of `length` bytes; no byte after it counts. The readers
// walk it line by line, clean and check each row's columns and store it in
// g_phoneBook. An entry without a row in the file keeps its value. The
// caller has made sure that the file is of the reader's kind
// (phonebook/file_reading.h).
//
// Lines: an LF ends a line, with every CR before it (the tool's writers end
// every line with CR LF; editors may leave a lone LF, and a text-mode layer
// that writes a CR LF file again CR CR LF). A CR followed by anything else
// is data. The stream's last line is read though no line end follows it,
// without the CRs at its end, unless a read limit cut it (`cut`) or a CR
// stands inside it (a file whose lines end in CR alone): such a line is not
// read, and counted as a row not read when it is one. Every line is read,
// to the stream's end: a blank line, or a row that begins with blanks, is a
// line like any other. A line of CSV_LINE_LIMIT bytes or more is dropped
// whole, up to its line end, and counted as a row not read when it begins
// as a row (phonebook/file_reading.h, BeginsWithRowKey); unlike a
// call-history line, of which the first characters are read
// (phonebook/call_history_csv.h).
//
// Columns: the texts between commas. A column that begins with a double
// quote is quoted, as a spreadsheet writes CSV: its content is the column,
// a doubled quote inside standing for one (phonebook/file_reading.h). A row
// with a quoted column that holds a comma or a line end, which no entry can
// keep, is not read; the lines that such a column goes on over are read
// past when a later line closes it, and after a quote that no later line
// closes (one typed at a cell's start) the next line is read. How a line
// goes on with an open column does not depend on the row that opened it:
// the lines after an open column are looked ahead over once, however many
// rows leave one open, so that the reading stays linear in the file. The
// tool's own files hold no quotes.
//
// Values: blanks, tabs and CRs around a column that the tool writes without
// them (the key, the telephone number, the usage, the group, the
// outside-line group and the extension number) are no part of its value, as
// an editor, a padding to a width or a line tool that added a column after
// a CR LF line's CR leaves them; nor is a CR at the end of a reading, nor,
// in an extension row's last column, the blanks and tabs that run on past
// what a reading holds (a line padded to a width). A name and the blanks
// in a reading are taken as they stand.
//
// Rows: a line whose first column begins, after blanks, with a digit is a
// row; its key (number or position) is that column's digits, which end at
// the column's end as every column does at the line's. The first line is
// the CSV header line, which is skipped, unless it is a row (a file without
// its header line). Speed-dial rows are read whatever number the first one
// has, in any order, every one of them. The line's end closes the row's
// last column as a comma does: the columns that a row does not have (an
// editor or a spreadsheet drops the empty ones at a row's end) are empty,
// and take the forms that the readers give empty columns; so a row of six
// columns has the group its sixth column gives and no outside-line group.
// A row that holds its key alone, without the commas of its kind's row (a
// line of another separator), clears no entry.
//
// Each reader tells in the report, with the file's line number of the first
// (`firstLine` is the file's line number of the stream's first line):
// - rows not read, whose entry is left as it was: a dropped row; a row
//   whose key column holds anything but its digits, or more than four; a
//   line with text after an empty first column, a row whose key moved out
//   of its place (phonebook/file_reading.h, IsRowWithoutKey);
//   a telephone number that the entry cannot take as written (more than
//   24 characters, or a character that no number has: the store's answer),
//   for the entry would otherwise get the row's name beside its previous
//   number; an extension number of more than four number characters; a row
//   that gives text to an entry that does not exist (past the last entry of
//   the speed-dial list, 9999 or 989 in the setting of 990 entries; a
//   position without a slot) or that comes after the extension reader's
//   278 lines; a speed-dial row whose usage names an extension that already
//   has 30 entries (the store keeps the whole entry); a row whose number,
//   name and reading columns held text of which the rules made nothing (a
//   reading that begins with a byte that ends a reading), and a key alone:
//   neither is a row that clears its entry; a row with a quoted column that
//   holds a comma or a line end, told apart with the line of the first of
//   each, for the message to say the cause (a name typed with a comma, a
//   quote left open); the last line that a read limit cut;
// - rows read in part, stored but with a column not taken as written, and
//   the first such column: the reading (4) when it was cut at a byte that
//   ends a reading or the store kept the entry's previous one for a byte
//   0x80-0xA0; the extension number (2) when characters that no number has
//   were dropped from it; a usage (5) or a group (6) that holds another
//   character than a digit, a usage whose value no entry with a number has
//   (a "05" or an "8", stored as 1; a 0, of an entry whose usage was not
//   set, becomes 1 as a matter of course), a group of digits that no group
//   has (past 15, or of three digits or more, stored as 01; a 0 becomes 01),
//   and an outside-line group (7) other than one
//   digit of 0-6 (the store keeps 0 for any other), which the tool never
//   writes there ("True", "9x"); text in a column after the row's last one
//   (a memo that a user added), which is not taken, told at the column it
//   stands in;
// - for a speed-dial file whose keys were written without their leading
//   zeros (a key of fewer than four digits) or whose groups were written
//   with one digit (the tool writes "01"), the rows read whose telephone
//   number begins with a digit other than 0: a spreadsheet that read the
//   file's columns as numbers dropped their zeros. They are read as written.
//   The tool's own files give neither sign, whatever their numbers.
//
// A clearing row of an entry that the list does not have (past 989 in the
// setting of 990 entries, which the tool's own file of that setting writes
// for the entries 990-9999) loses nothing and is not counted.
// A column added after a row's last one changes nothing else: the
// outside-line group is the seventh column's (in the file as received from
// the main unit, the row's last character), an extension reading is its
// fourth column's.
// What the readers' rules do to a value as a matter of course is no loss:
// the usage and the group made into their forms, the name cleaned or cut,
// a trailing comma, an over-long reading cut to its 20 bytes, an extension
// name cut to the directory's 10 bytes.
//
// Choices of these readers where the rules leave them open:
// - A telephone number of more than 24 characters, and an extension number
//   of more than 4 number characters, refuse their row: neither is cut into
//   another number that could still be dialled.
// - A usage of more than 3 characters becomes "1" in a row with a telephone
//   number (as every usage that is not of 1 or 3 characters does); in a row
//   without one its first 3 characters go to the store. A group of more
//   than 2 characters is read as a number like any other group.
// - A speed-dial name of more than 20 bytes in the file as received from the
//   main unit is cut at the end of its last whole character within 20 bytes.
// - An extension reading of more than 20 bytes followed by a comma keeps
//   its first 20.
// - A usage of three characters of which one is not a digit (such as "0:1")
//   has the value its characters give, but names no extension: a usage
//   names an extension, and is counted under it, only when the three
//   characters that are stored are its digits (phonebook/speed_dial.h).
#pragma once

#include <cstdint>

struct FileReadReport;

// The longest line: a line of this many bytes without its line end is
// dropped.
constexpr unsigned CSV_LINE_LIMIT = 5000;

// Reads speed-dial rows through StoreSpeedDialEntry. Answers 0. `cut`: a
// read limit cut the stream's last line.
int ParseSpeedDialCsv(unsigned length, FileReadReport& report, int firstLine = 1, bool cut = false);

// Reads at most 278 lines of extension rows through
// StoreExtensionDirectoryEntry. Answers 0.
int ParseExtensionCsv(unsigned length, FileReadReport& report, int firstLine = 1, bool cut = false);
