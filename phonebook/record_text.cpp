#include "phonebook/record_text.h"

#include <cstring>

#include "platform/ascii.h"
#include "platform/sjis.h"

int ReadTextAsNumber(const char* text, size_t size) {
    int value = 0;
    for (size_t i = 0; i < size && IsDigit(text[i]); ++i) value = value * 10 + (text[i] - '0');
    return value;
}

bool IsDoubleByteAt(const uint8_t* p, size_t i, size_t size) {
    return i + 1 < size && IsShiftJisLeadByteWide(p[i]) && IsShiftJisTrailByte(p[i + 1]);
}

std::string RecordFieldText(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

size_t CleanNameText(uint8_t* p, size_t size) {
    size_t i = 0;
    while (i < size) {
        const uint8_t classes = TEXT_BYTE_CLASSES[p[i]];
        if (classes & TEXT_LEAD) {
            // The trail byte is part of the character, whatever its value; a
            // lead byte without one becomes a blank.
            if (i + 1 < size && (TEXT_BYTE_CLASSES[p[i + 1]] & TEXT_TRAIL)) {
                i += 2;
                continue;
            }
            p[i] = ' ';
        } else if (classes & TEXT_END) {
            break;
        } else if (classes & TEXT_UNSAFE) {
            p[i] = ' ';
        }
        ++i;
    }
    return i;
}

size_t DoubleByteSafeLength(const uint8_t* p, size_t size, size_t limit) {
    size_t i = 0;
    while (i < limit && i < size && p[i] != 0) {
        const size_t step = IsDoubleByteAt(p, i, size) ? 2 : 1;
        if (i + step > limit) break;
        i += step;
    }
    return i;
}
