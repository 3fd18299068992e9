/*
 * Gives the process its single ImageLock object, which the header only declares.
 */
#include "web/image_lock.h"

std::recursive_mutex ImageLock;
