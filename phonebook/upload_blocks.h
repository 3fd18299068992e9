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
// written into an open folder, each as CreateForWritingAt makes a file
// (phonebook/text_file.h): another user's link, another user's file, a pipe
// or a device under a block's name fails the cut.
//
// Both first remove the block files of their kind from an earlier run, so a
// shorter list never leaves stale blocks to be served. They answer 1, or 0
// when a block of an earlier run cannot be removed or a block cannot be
// written.
#pragma once

#include <string>

#include "phonebook/transfer_files.h"

// Cuts the bytes of "sys-tan.txt" into the speed-dial blocks of the folder.
int SplitSysTanFiles(int folder, const std::string& source);
// Cuts the bytes of "naisen.txt" into the extension blocks of the folder.
int SplitNaisenFiles(int folder, const std::string& source);
