// What the transfers make of the files that the unit link leaves in the
// working folder: the call history read from "naityaklog.txt", and
// "data-set.txt" assembled after a phone-book read.
#pragma once

#include <string>

// Lines of "naityaklog.txt" read as rows, after its two first lines.
constexpr int HISTORY_READ_ROW_LIMIT = 3001;

// Reads the call-history file "naityaklog.txt" at `path` (the path by which
// the link gives the file it received, CUnitLink::ReceivedFilePath) into
// the call-history store and the user header fields: line 1 gives the fields when it begins
// with "2", line 2 is dropped, then at most HISTORY_READ_ROW_LIMIT rows, each
// stored at its item number - 1, the item number read from the whole first
// column (item numbers outside 1-3,000 store nothing). The store is not
// cleared first. False when the file cannot be opened; nothing has changed
// then.
bool ReadCallHistoryFile(const std::string& path);

// Writes "data-set.txt" in the open folder (the link's working folder), made
// anew and readable by the user alone: the header record of now with blank
// fields, then the records of the command-data files "dset-000.txt" ...
// "dset-800.txt", "dset-9000.txt" that stand in the folder as regular files
// of the user's own (others are passed over). False when it cannot be
// written.
bool WriteDataSetFile(int folder);
