// Small text pieces of the unit link that need no socket: case handling,
// numbers, the status and reply texts, the table of names the PC serves, the
// request-line and header-line rules, the password check.
#pragma once

#include <string>

class HttpHeaderRecord;

// ASCII upper / lower case copies; the trail byte of a Shift_JIS double-byte
// character is never changed.
std::string LinkUpper(const std::string& text);
std::string LinkLower(const std::string& text);
bool LinkEqualsNoCase(const std::string& a, const std::string& b);
bool LinkStartsWithNoCase(const std::string& text, const std::string& prefix);

// The leading decimal integer: optional blanks and sign, then digits; 0 when
// there are no digits. Clamped to the int range.
int LeadingInteger(const std::string& text);

// Blanks and tabs removed at both ends.
std::string TrimBlanks(const std::string& text);

// The code of a status line "protocol code reason": 1 with the code, or 0
// with -1 when the line is not well formed (a line without a reason phrase
// is refused).
int ParseStatusCode(const std::string& line, int& code);

// "200 OK", "401 Unauthorized", "403 Forbidden", "404 Not Found",
// "501 Not Implemented"; nullptr for any other code.
const char* StatusTextOf(int code);

// The reply header lines (each closed by CR LF) of a reply kind: for 2 and 3
// (a 200 reply) with the record's Content-Length (nothing after the blank
// without a record or with a negative length); for REPLY_ERROR with 0; for
// any other kind none.
std::string ReplyHeaderLines(int kind, const HttpHeaderRecord* header);

// How the PC serves a requested name.
enum ServedKind {
    SERVED_NONE = 0,   // not served at all: 404
    SERVED_FILE_LIST,  // "file_list.xml", the current transfer's list
    SERVED_AS_IS,      // "sys-tan.txt", "naisen.txt" from the working folder
    SERVED_DATA,       // served through a temporary copy
};

// Looks the name up in the fixed table, letter case ignored; `spelling`
// receives the table's own spelling (the file name on disk).
ServedKind LookUpServedName(const std::string& name, std::string& spelling);

// Splits a request line: `method` from its first word (1 GET, 2 POST, 3 HEAD,
// 0 other, case ignored), `rawPath` the text between the first and the
// second blank up to a "?". 0 when the line is not a request line.
int SplitRequestLine(const std::string& line, int& method, std::string& rawPath);

// 1 when the decoded "Authorization" value names the password: every ":"
// removed, then equal exactly (letter case counts); an empty value fails.
int AuthorizationNamesPassword(const std::string& text, const std::string& password);

// The header record's text field for a header name (the name in any case,
// followed by ":") in the given link state; nullptr when the state does not
// take that header.
std::string* HeaderFieldFor(HttpHeaderRecord& header, int state, const std::string& name);
