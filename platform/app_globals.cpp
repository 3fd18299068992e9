#include "platform/app_globals.h"

std::recursive_mutex ImageLock;
std::string g_workingFolder;
int g_duplicateCheck = 1;
int g_phoneBookLoaded = 0;
