// The file verbs of the console probe: the phone-book file dialog's reads
// and saves and the call-history CSV files, with PATH standing for the
// user's choice in the file dialog (the free space as the system tells it),
// and the CSV row of a call-history item. Their fields and answers are rows
// of tests/tools/console_probe_verbs.def.
#pragma once

#include <string>
#include <vector>

// fields[0] is file-read, file-save, history-read, history-save or
// history-row, the rest its fields.
std::string RunProbeFileVerb(const std::vector<std::string>& fields);
