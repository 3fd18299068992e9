/*
 * Joins two characters into each packed byte; a zero byte does not end the loop, so the later
 * pairs are still packed.
 */
#include "tests/support/speed_dial_packing.h"

#include "phonebook/phone_book_image.h"

void PackSpeedDialNumber(char* text, uint8_t* packed) {
    for (size_t i = 0; i < SD_NUMBER_CHARS; i += 2) {
        const uint8_t b = static_cast<uint8_t>(NumberCharToNibble(text[i]) | NumberCharToHighNibble(text[i + 1]));
        packed[i / 2] = b;
        if (b == 0) text[i] = '\0';
    }
}
