// The transfer driver's process-wide values. The transfers themselves are
// CUnitLink::ReadPhoneBook, ReadCallHistory, WritePhoneBook and RunTransfer.
#pragma once

constexpr int WRITE_BLOCK_COUNT = 21;
// Entry of g_writeBlockFlags for the extension phone book.
constexpr int WRITE_BLOCK_EXTENSIONS = 20;

// 1 while a call-history read is under way: set by ReadCallHistory, tested
// and cleared by RunTransfer (which leaves it 0 on every way out).
extern int g_historyMode;

// Entries 0-19: the speed-dial blocks "sys-tan0000.txt" ... "sys-tan9500.txt";
// entry 20: the extension phone book. An entry counts when it is exactly 1.
extern int g_writeBlockFlags[WRITE_BLOCK_COUNT];
