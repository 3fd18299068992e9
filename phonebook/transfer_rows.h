// Reading the rows of a transfer text file ("sys-tan.txt", "naisen.txt"):
// shared by the upload block splitters and the phone-book XML writers.
#pragma once

#include <string>
#include <vector>

// The rows of a transfer text file: its lines after the first two (the
// header record and the CSV header) whose first byte is a digit. A row keeps
// its CR and loses its LF; a last line without a line end is a row too.
std::vector<std::string> TransferFileRows(const std::string& content);

// The row with each CR replaced by `replacement`.
std::string ReplaceCarriageReturns(const std::string& row, const char* replacement);
