// The ASCII character classes that every layer tests text with. They take an
// int, so that a char (signed or not), a byte and a 16-bit key code are all
// tested alike; a byte from 0x80 up, or a negative char, is in no class.
#pragma once

// "0"-"9".
constexpr bool IsDigit(int c) { return c >= '0' && c <= '9'; }
