// Names shared by several subsystems: the image lock, the working folder, the
// duplicate-check switch, the progress messages and the progress captions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/texts.h"

// Held by a web-editor worker while it handles a request and by the
// phone-book menu while it stops the server and commits. Recursive, as a
// critical section is.
extern std::recursive_mutex ImageLock;

// The current directory at start-up; transfer text files are written there
// and temporary files in its sub-folder "qVU_K". It stays empty when the
// current directory is longer than WORKING_FOLDER_LIMIT bytes, and the
// transfers then use the program's own folder.
extern std::string g_workingFolder;
constexpr size_t WORKING_FOLDER_LIMIT = 260;

// 1: posted speed-dial rows go through the staged store with the duplicate
// search, and the editing copies are committed. 0: straight into the phone
// book. 1 at start-up.
extern int g_duplicateCheck;

// 1 once a phone book has been loaded (read from the main unit, applied from
// a posted form, or read from a file), else 0; 0 at start-up.
extern int g_phoneBookLoaded;

// How the phone-book file dialog is opened: FILE_DIALOG_READ or
// FILE_DIALOG_SAVE, set by the menu before it runs the dialog.
constexpr int FILE_DIALOG_READ = 0;
constexpr int FILE_DIALOG_SAVE = 1;
extern int g_fileDialogMode;

// The kind of the phone-book file last chosen in that dialog: 1 speed-dial
// list, 2 extension phone book (the data-file kinds); 0 before any choice.
extern int g_phoneBookFileKind;

// The folder of the file last chosen there, ending in "/".
extern std::string g_chosenFileFolder;

// Progress messages posted to a progress window.
constexpr uint32_t WM_USER = 0x0400;
constexpr uint32_t WM_PROGRESS_POS = WM_USER + 100;
constexpr uint32_t WM_PROGRESS_START = WM_USER + 101;
constexpr uint32_t WM_PROGRESS_END = WM_USER + 102;
constexpr uint32_t WM_PROGRESS_RANGE = WM_USER + 103;
constexpr uint32_t WM_PROGRESS_COUNT = WM_USER + 104;

// The captions by which the progress windows are found,
// TRANSFER_PROGRESS_CAPTION and FILE_PROGRESS_CAPTION, are texts of the
// platform layer (platform/texts.h).
