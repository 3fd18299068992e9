// The texts of web/texts.def as constants of the program's character set.
#pragma once

#define TEXT(name, text) inline constexpr char name[] = text;
#include "web/texts.def"
#undef TEXT
