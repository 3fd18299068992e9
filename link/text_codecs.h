// The small text codecs of the link: Base64 for the password of the
// "Authorization" header, URL decoding for the path of a request line.
// Free functions without state; each returns a new text.
#pragma once

#include <cstdint>
#include <string>

// Base64 with the standard alphabet, "=" padding and no line breaks. The
// input ends at its first zero byte.
std::string Base64Encode(const char* text);

// Decodes groups of four characters from the start and ends at the first "="
// in any place of a group; a final group of two or three characters without
// "=" still gives one or two bytes, a single character left over gives none.
// White space is not skipped. The result may hold zero bytes.
std::string Base64Decode(const char* text);

// "+" becomes a blank and "%" with two hexadecimal digits becomes that byte;
// a "%" without two hexadecimal digits after it stays as it is. Every other
// byte (Shift_JIS double-byte characters included) is copied unchanged.
std::string UrlDecode(const char* text);

// The Base64 character of a 6-bit value; "=" for 64 or more.
char Base64Char(unsigned value);
// The value of a Base64 character: 0-63 for the alphabet, 64 for "=", 255
// for any other byte.
uint8_t Base64Value(unsigned char c);
