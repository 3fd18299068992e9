// Received documents to transfer files.
//
// The main unit sends its speed-dial list, extension phone book and
// incoming-call history as XML documents whose element text holds CSV rows;
// the ".dat3" / ".dat4" phone-book files hold the same rows in the same kind
// of document. The converters turn such a document into the body of a
// transfer text file: the CSV header line of the kind, then the rows with CR
// LF line ends. The caller has already written the file's first line into
// the target and closes the target afterwards.
//
// The XML converters take the element texts that CXmlDocumentReader::
// FindElements gave ("systan", "naisen", "naityaklog") and use the first. The
// text converters read a ".dat3" / ".dat4" file that does not load as XML,
// in text mode, from the line after "<systan>" / "<naisen>".
//
// Each answers 1, or 0 when the target could not be written (or the source
// could not be read).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "phonebook/texts.h"

class BinaryFile;

// Line-end modes.
constexpr int XML_SOURCE_UNIT = 0;  // received from the main unit: rows separated by LF LF
constexpr int XML_SOURCE_FILE = 1;  // a ".dat3" / ".dat4" file: rows separated by LF

// The most of a ".dat3" / ".dat4" file that is read: well above the largest
// document the tool writes (10,000 rows, every name and reading escaped),
// so that a file of any size chosen by mistake costs no more.
constexpr uint64_t PHONE_BOOK_DOCUMENT_LIMIT = 4u << 20;

// The header lines (SPEED_DIAL_CSV_HEADER, EXTENSION_CSV_HEADER and
// CALL_HISTORY_CSV_HEADER, each ending in CR LF) are texts of the phone book.

// The bytes that the converters append, from the element texts or the
// source's text (read in text mode).
std::string SpeedDialCsvFromXml(const std::vector<std::string>& elements, int mode);
std::string ExtensionCsvFromXml(const std::vector<std::string>& elements, int mode);
std::string CallHistoryCsvFromXml(const std::vector<std::string>& elements, int mode);
std::string SpeedDialCsvFromText(const std::string& source);
std::string ExtensionCsvFromText(const std::string& source);

int WriteSpeedDialCsvFromXml(const std::vector<std::string>& elements, BinaryFile& target, int mode);
int WriteExtensionCsvFromXml(const std::vector<std::string>& elements, BinaryFile& target, int mode);
int WriteCallHistoryCsvFromXml(const std::vector<std::string>& elements, BinaryFile& target, int mode);
// The source is the path of the ".dat3" / ".dat4" file, of which at most
// PHONE_BOOK_DOCUMENT_LIMIT bytes are read; only the file mode exists.
int WriteSpeedDialCsvFromText(const std::string& sourcePath, BinaryFile& target);
int WriteExtensionCsvFromText(const std::string& sourcePath, BinaryFile& target);

// The text of the first element `tag` of a phone-book document that the
// reader loaded, as the document's own bytes give it: the content between
// "<tag>" and "</tag>" with the XML line-end handling, the five predefined
// entity references decoded and the ends trimmed as the reader trims. So a
// character that code page 932 holds under two codes keeps the code the file
// gives it. `readerText` is the reader's text of that element; it is
// answered as it is when the bytes say anything else (markup or a character
// reference in the content, another element found first).
std::string ElementTextAsWritten(const std::string& document, const std::string& tag, const std::string& readerText);

// Every occurrence of `from` in the text replaced by `to`, left to right.
std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to);
