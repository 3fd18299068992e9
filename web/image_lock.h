// The image lock: held by a web-editor worker while it handles a request and
// by the phone-book menu while it stops the server and commits, so that the
// requests and the menu's work on the image and the phone-book copies take
// turns. Recursive: a holder may take it again.
#pragma once

#include <mutex>

extern std::recursive_mutex ImageLock;
