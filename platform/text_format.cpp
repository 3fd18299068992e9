/*
 * Builds a message in one pass from left to right, so a "%s" inside an inserted part is copied as
 * text and never filled in.
 */
#include "platform/text_format.h"

std::string FillIn(std::string_view format, std::initializer_list<std::string_view> parts) {
    std::string text;
    auto part = parts.begin();
    size_t at = 0;
    for (;;) {
        const size_t mark = format.find("%s", at);
        text.append(format.substr(at, mark == std::string_view::npos ? std::string_view::npos : mark - at));
        if (mark == std::string_view::npos) return text;
        if (part != parts.end()) text.append(*part++);
        at = mark + 2;
    }
}
