/*
 * Holds the one definition of each shared global, with its start-up value.
 */
#include "platform/app_globals.h"

std::recursive_mutex ImageLock;
std::string g_workingFolder;
int g_duplicateCheck = 1;
int g_phoneBookLoaded = 0;
int g_fileDialogMode = FILE_DIALOG_READ;
int g_phoneBookFileKind = 0;
std::string g_chosenFileFolder;
