// The places of a byte value among thirty-two bytes, a bit each (bit k for
// byte k), found sixteen bytes at a time where the machine can: a short
// text is looked over in a few steps with no branch per byte.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

constexpr size_t BYTE_BLOCK_SIZE = 32;

class ByteBlock {
public:
    // Reads BYTE_BLOCK_SIZE bytes from `bytes`.
    explicit ByteBlock(const void* bytes) {
#if defined(__SSE2__)
        m_low = _mm_loadu_si128(static_cast<const __m128i*>(bytes));
        m_high = _mm_loadu_si128(static_cast<const __m128i*>(bytes) + 1);
#else
        std::memcpy(m_bytes, bytes, sizeof m_bytes);
#endif
    }

    // The bytes that hold `value`.
    uint32_t Marks(uint8_t value) const {
#if defined(__SSE2__)
        const __m128i v = _mm_set1_epi8(static_cast<char>(value));
        const auto low = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(m_low, v)));
        const auto high = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(m_high, v)));
        return low | high << 16;
#else
        uint32_t marks = 0;
        for (size_t k = 0; k < sizeof m_bytes; ++k)
            if (m_bytes[k] == value) marks |= uint32_t(1) << k;
        return marks;
#endif
    }

private:
#if defined(__SSE2__)
    __m128i m_low;
    __m128i m_high;
#else
    uint8_t m_bytes[BYTE_BLOCK_SIZE];
#endif
};
