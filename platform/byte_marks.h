// The places of a byte value among 16, 32 or 64 bytes, a bit each (bit k
// for byte k), found sixteen bytes at a time where the machine can: a short
// text is looked over in a few steps with no branch per byte. And the one
// answer to whether the tool looks at many bytes at once.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

// ---- The fast ways of looking at bytes ------------------------------------
//
// Two fast ways look at many bytes in one step: blocks of sixteen bytes by
// SSE2 (BLOCK_SEARCH, PBX_BLOCK_SEARCH for the preprocessor) and words of
// eight bytes where the machine stores the first byte lowest (WORD_SEARCH).
// Every place that takes one has its plain way, byte by byte, beside it; a
// build with PBX_PLAIN_WAYS defined (the CMake option of that name) takes
// neither, so that the plain ways run in its tests.

#if defined(__SSE2__) && !defined(PBX_PLAIN_WAYS)
#define PBX_BLOCK_SEARCH 1
#include <emmintrin.h>
#else
#define PBX_BLOCK_SEARCH 0
#endif

#if defined(PBX_PLAIN_WAYS)
constexpr bool PLAIN_WAYS_BUILT = true;
#else
constexpr bool PLAIN_WAYS_BUILT = false;
#endif

constexpr bool BLOCK_SEARCH = PBX_BLOCK_SEARCH != 0;
constexpr bool WORD_SEARCH = !PLAIN_WAYS_BUILT && std::endian::native == std::endian::little;

// ---- The marks of a byte value ----------------------------------------------

// `Width` bytes (16, 32 or 64) read once, and the places in them of each
// byte value asked for: the marks of a line's commas and of its line ends
// come from one read. By SSE2 where BLOCK_SEARCH, else byte by byte.
template <size_t Width>
class ByteMarks {
    static_assert(Width == 16 || Width == 32 || Width == 64);

public:
    // One bit per byte.
    using Bits = std::conditional_t<Width <= 32, uint32_t, uint64_t>;

    // Reads `Width` bytes from `bytes`.
    explicit ByteMarks(const void* bytes) {
#if PBX_BLOCK_SEARCH
        const auto* chunks = static_cast<const __m128i*>(bytes);
        m_chunks[0] = _mm_loadu_si128(chunks);
        if constexpr (CHUNKS > 1) m_chunks[1] = _mm_loadu_si128(chunks + 1);
        if constexpr (CHUNKS > 2) {
            m_chunks[2] = _mm_loadu_si128(chunks + 2);
            m_chunks[3] = _mm_loadu_si128(chunks + 3);
        }
#else
        std::memcpy(m_bytes, bytes, Width);
#endif
    }

    // The bytes that hold `value`.
    // Written out chunk by chunk, with no loop: a caller that looks at a
    // few blocks inlines the whole look.
    Bits Marks(uint8_t value) const {
#if PBX_BLOCK_SEARCH
        const __m128i v = _mm_set1_epi8(static_cast<char>(value));
        auto chunk = [&](size_t k) {
            return Bits(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(m_chunks[k], v)))) << (16 * k);
        };
        Bits marks = chunk(0);
        if constexpr (CHUNKS > 1) marks |= chunk(1);
        if constexpr (CHUNKS > 2) marks |= chunk(2) | chunk(3);
        return marks;
#else
        Bits marks = 0;
        for (size_t k = 0; k < Width; ++k)
            if (m_bytes[k] == value) marks |= Bits(1) << k;
        return marks;
#endif
    }

private:
#if PBX_BLOCK_SEARCH
    static constexpr size_t CHUNKS = Width / 16;
    __m128i m_chunks[CHUNKS];
#else
    uint8_t m_bytes[Width];
#endif
};

// The block that a terminal line's text is looked at in.
constexpr size_t BYTE_BLOCK_SIZE = 32;
using ByteBlock = ByteMarks<BYTE_BLOCK_SIZE>;
