/*
 * Copies length-prefixed fields out of two system-image tables, each copy bounded both by the
 * field's stored length byte and by its fixed size, so that an oversized length byte does not read
 * on into the next field.
 */
#include "engine/line_buffers.h"

#include "engine/system_image.h"

uint8_t CopyUpTo(uint8_t* destination, const uint8_t* source, uint8_t available, uint8_t limit) {
    uint8_t count = 0;
    while (available != 0 && limit != 0) {
        *destination++ = *source++;
        --available;
        --limit;
        ++count;
    }
    return count;
}

uint8_t CopyLineBufferField2(uint8_t* destination, uint8_t n) {
    if (n >= LINE_BUFFER_RECORDS) return 0;
    const uint8_t* record = records::LineBufferTable[n];
    // A length byte of 5 still copies 2 bytes: the limit reaches 0 while 3 are left over.
    return CopyUpTo(destination, record + 1, record[0], 2);
}

uint8_t CopyLineBufferField8(uint8_t* destination, uint8_t n) {
    if (n >= LINE_BUFFER_RECORDS) return 0;
    const uint8_t* record = records::LineBufferTable[n];
    return CopyUpTo(destination, record + 4, record[3], 8);
}

uint8_t CopyStatusField6(uint8_t* destination) {
    return CopyUpTo(destination, &AreaByte(UnitStatusBuffer, 4), AreaByte(UnitStatusBuffer, 3), 6);
}

uint8_t CopyStatusField2(uint8_t* destination) {
    return CopyUpTo(destination, &AreaByte(UnitStatusBuffer, 1), AreaByte(UnitStatusBuffer, 0), 2);
}
