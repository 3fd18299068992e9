// Checks on runs of bytes, for the tests that read the image.
#pragma once

#include <cstddef>
#include <cstdint>

// True when the n bytes from p all hold `value`.
inline bool AllBytesAre(const uint8_t* p, size_t n, uint8_t value) {
    for (size_t i = 0; i < n; ++i)
        if (p[i] != value) return false;
    return true;
}
