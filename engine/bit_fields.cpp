/*
 * Packs and unpacks small values within image bytes, and whole words across several bytes. The
 * two- and three-bit accessors are thin wrappers that fix the position and width of the SetField
 * and GetField templates, so the range rule lives in one place. Setters read the byte, change
 * their own bits and write it back, so two fields sharing a byte can be set in either order.
 * Pointers are used without a null check.
 */
#include "engine/bit_fields.h"

namespace {

// A field of `width` bits whose lowest bit is `low`.
template <unsigned low, unsigned width>
void SetField(uint8_t value, uint8_t* p) {
    constexpr unsigned max = (1u << width) - 1;
    constexpr uint8_t mask = static_cast<uint8_t>(max << low);
    // Clearing comes first, so an out-of-range value leaves 0 rather than the old setting. With
    // low 5 and width 2 the mask is 0x60: writing 2 over 0xFF gives 0x9F, then 0xDF, while writing
    // 5 stops at 0x9F.
    uint8_t b = static_cast<uint8_t>(*p & ~mask);
    if (value >= 1 && value <= max) b = static_cast<uint8_t>(b | (value << low));
    *p = b;
}

template <unsigned low, unsigned width>
uint8_t GetField(const uint8_t* p) {
    return static_cast<uint8_t>((*p >> low) & ((1u << width) - 1));
}

}  // namespace

void SetBits76(uint8_t value, uint8_t* p) { SetField<6, 2>(value, p); }
void SetBits65(uint8_t value, uint8_t* p) { SetField<5, 2>(value, p); }
void SetBits54(uint8_t value, uint8_t* p) { SetField<4, 2>(value, p); }
void SetBits43(uint8_t value, uint8_t* p) { SetField<3, 2>(value, p); }
void SetBits32(uint8_t value, uint8_t* p) { SetField<2, 2>(value, p); }
void SetBits21(uint8_t value, uint8_t* p) { SetField<1, 2>(value, p); }
void SetBits10(uint8_t value, uint8_t* p) { SetField<0, 2>(value, p); }
uint8_t GetBits76(const uint8_t* p) { return GetField<6, 2>(p); }
uint8_t GetBits65(const uint8_t* p) { return GetField<5, 2>(p); }
uint8_t GetBits54(const uint8_t* p) { return GetField<4, 2>(p); }
uint8_t GetBits43(const uint8_t* p) { return GetField<3, 2>(p); }
uint8_t GetBits32(const uint8_t* p) { return GetField<2, 2>(p); }
uint8_t GetBits21(const uint8_t* p) { return GetField<1, 2>(p); }
uint8_t GetBits10(const uint8_t* p) { return GetField<0, 2>(p); }

void SetBits75(uint8_t value, uint8_t* p) { SetField<5, 3>(value, p); }
void SetBits64(uint8_t value, uint8_t* p) { SetField<4, 3>(value, p); }
void SetBits20(uint8_t value, uint8_t* p) { SetField<0, 3>(value, p); }
uint8_t GetBits75(const uint8_t* p) { return GetField<5, 3>(p); }
uint8_t GetBits64(const uint8_t* p) { return GetField<4, 3>(p); }
uint8_t GetBits20(const uint8_t* p) { return GetField<0, 3>(p); }

// Nibbles take the value's low four bits, so a value above 15 never spills
// into the other half.
void SetHighNibble(uint8_t value, uint8_t* p) { *p = static_cast<uint8_t>((*p & 0x0F) | ((value & 0x0F) << 4)); }
// Unlike SetField, an oversized value is cut down, not dropped: 0x1F stores 0xF.
void SetLowNibble(uint8_t value, uint8_t* p) { *p = static_cast<uint8_t>((*p & 0xF0) | (value & 0x0F)); }
uint8_t GetHighNibble(const uint8_t* p) { return static_cast<uint8_t>(*p >> 4); }
uint8_t GetLowNibble(const uint8_t* p) { return static_cast<uint8_t>(*p & 0x0F); }

void StoreByte(uint8_t value, uint8_t* p) { *p = value; }
uint8_t LoadByte(const uint8_t* p) { return *p; }

void StoreWord(uint16_t value, uint8_t* p) {
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
}

// Built from single bytes, so the result depends on neither the host's byte order nor the
// alignment of p: 0x34, 0x12 reads as 0x1234.
uint16_t LoadWord(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

void StoreDword(uint32_t value, uint8_t* p) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t LoadDword(const uint8_t* p) {
    uint32_t v = 0;
    // Runs from the most significant byte, p[3], down, so p[0] ends in the low eight bits.
    for (int i = 3; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

void SetOneHot(uint8_t n, uint8_t* p) { *p = (n >= 1 && n <= 8) ? static_cast<uint8_t>(1u << (n - 1)) : 0; }

uint8_t HighestSetBit(const uint8_t* p) {
    uint8_t position = 0;
    // Counts the shifts until nothing is left, so lower set bits do not matter: 0x14 takes five
    // and gives 5.
    for (unsigned b = *p; b != 0; b >>= 1) ++position;
    return position;
}
