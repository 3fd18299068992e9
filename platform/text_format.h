// Messages put together from a format and the texts that go into it.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// The format with each "%s", in turn, replaced by the next of `parts`; a
// "%s" past the last part is left out. The format's other bytes, and the
// parts' bytes, are copied unchanged (a "%" in a part stays as it is).
std::string FillIn(std::string_view format, std::initializer_list<std::string_view> parts);
