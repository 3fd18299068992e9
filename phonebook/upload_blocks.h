// Upload block files: "sys-tan.txt" and "naisen.txt" of a folder cut into
// the pieces that the main unit fetches when the phone book is written back.
//
// Speed dial: "sys-tan0000.txt", "sys-tan0500.txt" ... "sys-tan9500.txt",
// 500 rows each (the last takes every row from 9,501 on). Extension phone
// book: "naisen101.txt" (rows 1-51), "naisen152.txt" (52-101),
// "naisen242.txt" (102-151), "naisen344.txt" (152 to the end). Each block is
// a small XML-shaped file with LF line ends; the rows are the source rows,
// unchanged but for their line end. Only rows are counted: the first two
// lines of the source and every line that does not begin with a digit are
// dropped. Blocks that the rows do not reach are not written.
//
// The source is the bytes of the file as they were written, never the file
// read again by its name, which could by then be another. The blocks are
// written into an open folder.
//
// Both first remove the block files of their kind from an earlier run, so a
// shorter list never leaves stale blocks to be served, and then make each
// block anew (O_EXCL), readable by the user alone: a name that something
// took since the removal (another user's file, pipe or hard link) fails the
// cut and stays as it is. They answer 1, or 0 when a block of an earlier run
// cannot be removed or a block cannot be made or written; `failed`, when
// given, then names the block that stood in the way (one of an earlier run
// that could not be removed, or a name that something took).
#pragma once

#include <string>

#include "phonebook/transfer_files.h"

// Cuts the bytes of "sys-tan.txt" into the speed-dial blocks of the folder.
int SplitSysTanFiles(int folder, const std::string& source, std::string* failed = nullptr);
// Cuts the bytes of "naisen.txt" into the extension blocks of the folder.
int SplitNaisenFiles(int folder, const std::string& source, std::string* failed = nullptr);
