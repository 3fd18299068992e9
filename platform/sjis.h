// Conversions between Shift_JIS (code page 932, with the row-13 special
// characters and the extension characters of code page 932) and UTF-8,
// through iconv's "CP932" (0x5C stays a backslash, 0x7E a tilde).
//
// Invalid input never stops a conversion: a byte sequence that is not valid
// in the source becomes U+FFFD in UTF-8, and a character that CP932 cannot
// hold becomes "?", as the system's own conversions do.
#pragma once

#include <string>
#include <string_view>

std::string Cp932ToUtf8(std::string_view text);
std::string Utf8ToCp932(std::string_view text);
