// Expected bytes written as readable text: a UTF-8 literal with the suffix
// _sjis is the CP932 byte string that the system stores and sends, e.g.
// "登録なし"_sjis. A literal that holds a character CP932 lacks (or bytes
// that are not UTF-8) stops the test program, so that no expected text
// turns silently into question marks.
#pragma once

#include <cstddef>
#include <string>

std::string operator""_sjis(const char* text, size_t size);
