// The file verbs of the console probe: the phone-book file dialog's reads
// and saves and the call-history CSV files, with PATH standing for the
// user's choice in the file dialog (the free space as the system tells it).
//
//   file-read    KIND PATH   a read of the phone-book file (1 speed dial,
//                            2 extension phone book), then the refresh of
//                            the editing copies
//   file-save    KIND PATH   a save of the phone-book file
//   history-read PATH        the call-history CSV import
//   history-save PATH        the call-history CSV export
//   history-row  ITEM        the CallHistoryCsv row of the item's slot
//
// The line of the file operations: "ok", then for every message shown, in
// order, a tab and its text, each byte outside printable ASCII as \xHH. A
// malformed verb answers "error: " and the reason.
#pragma once

#include <string>
#include <vector>

// True for the verbs above.
bool IsProbeFileVerb(const std::string& verb);

// fields[0] is the verb, the rest its fields as above.
std::string RunProbeFileVerb(const std::vector<std::string>& fields);
