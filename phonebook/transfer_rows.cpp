/*
 * Cuts transfer text into its data rows in one pass, and swaps the CR a row still carries for the
 * caller's text.
 */
#include "phonebook/transfer_rows.h"

#include "platform/ascii.h"

std::vector<std::string> TransferFileRows(const std::string& content) {
    std::vector<std::string> rows;
    size_t at = 0;
    int line = 0;
    while (at < content.size()) {
        size_t end = content.find('\n', at);
        size_t stop = end == std::string::npos ? content.size() : end;
        // Blank lines count towards the two skipped, and "stop > at" keeps an empty line from
        // being tested by its LF.
        if (line >= 2 && stop > at && IsDigit(content[at])) {
            rows.emplace_back(content, at, stop - at);
        }
        ++line;
        at = end == std::string::npos ? content.size() : end + 1;
    }
    return rows;
}

std::string ReplaceCarriageReturns(const std::string& row, const char* replacement) {
    std::string result;
    for (char c : row) {
        if (c == '\r') {
            result += replacement;
        } else {
            result += c;
        }
    }
    return result;
}
