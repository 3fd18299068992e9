// How the console probe writes bytes on its answer lines.
#pragma once

#include <string>

// The backslash as \\, bytes outside printable ASCII (0x20-0x7E) as \xHH
// (upper-case hex), everything else as it is.
std::string ProbeEscape(const std::string& bytes);
