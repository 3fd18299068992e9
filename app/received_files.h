// What the transfers make of the files that the unit link leaves in the
// working folder: "data-set.txt" assembled after a phone-book read.
#pragma once

#include <string>

// Writes "data-set.txt" in the folder (ending in "/"): the header record of
// now with blank fields, then the records of the command-data files
// "dset-000.txt" ... "dset-800.txt", "dset-9000.txt" that stand in the
// folder. False when it cannot be written.
bool WriteDataSetFile(const std::string& folder);
