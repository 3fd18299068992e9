// The names of the transfer files that the main unit sends and fetches, and
// of the blocks that the phone book is cut into when it is written back.
#pragma once

#include <string>

// The whole lists: speed dial, extension phone book and call history.
constexpr char SPEED_DIAL_TRANSFER_FILE[] = "sys-tan.txt";
constexpr char EXTENSION_TRANSFER_FILE[] = "naisen.txt";
constexpr char CALL_HISTORY_TRANSFER_FILE[] = "naityaklog.txt";

// The upload blocks: 20 speed-dial blocks of 500 rows, 4 extension blocks.
constexpr int SPEED_DIAL_BLOCK_ROWS = 500;
constexpr int SPEED_DIAL_BLOCK_COUNT = 20;
constexpr int EXTENSION_BLOCK_COUNT = 4;

// "sys-tan0000.txt" ... "sys-tan9500.txt" for index 0-19 (the number is the
// block's first row).
std::string SpeedDialBlockName(int index);
// "naisen101.txt", "naisen152.txt", "naisen242.txt", "naisen344.txt" for
// index 0-3.
std::string ExtensionBlockName(int index);
