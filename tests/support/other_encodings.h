// Shift_JIS text saved in the other encodings that the file readers refuse:
// as nkf or iconv converts it to another Japanese encoding or to UTF-16, and
// as an editor that read it as a single-byte encoding saves it in UTF-8.
#pragma once

#include <string>

// The text converted from CP932 into the iconv encoding `to`, its shift
// state closed at the end (ISO-2022-JP's escape back to ASCII).
std::string ConvertedFromCp932(const std::string& text, const char* to);

// EUC-JP with NEC's and IBM's characters, as iconv writes it.
std::string AsEucJp(const std::string& text);

// ISO-2022-JP-3, which writes NEC's and IBM's characters too, as nkf does.
std::string AsIso2022Jp(const std::string& text);

// Read as Latin-1 (ISO-8859-1) and saved in UTF-8: each byte from 0x80 up
// becomes the UTF-8 of the character U+0080-U+00FF of its value.
std::string AsUtf8OfLatin1(const std::string& text);

// Read as Windows-1252 and saved in UTF-8: the bytes that Windows-1252 has
// no character for (0x81, 0x8D, 0x8F, 0x90, 0x9D) as the control characters
// of their numbers, as Windows reads them.
std::string AsUtf8OfWindows1252(const std::string& text);
