// Bit-field accessors over single bytes of the system-data image.
//
// A field is named by its bit positions, high bit first: bits 7-6 are the two
// highest bits. Every setter clears its field and then writes the value; the
// other bits of the byte are never touched. Every getter returns the field
// shifted down to bit 0.
#pragma once

#include <cstdint>

// Two-bit fields: values 1..3 are written; 0 and anything above 3 leave the
// field 0.
void SetBits76(uint8_t value, uint8_t* p);
void SetBits65(uint8_t value, uint8_t* p);
void SetBits54(uint8_t value, uint8_t* p);
void SetBits43(uint8_t value, uint8_t* p);
void SetBits32(uint8_t value, uint8_t* p);
void SetBits21(uint8_t value, uint8_t* p);
void SetBits10(uint8_t value, uint8_t* p);
uint8_t GetBits76(const uint8_t* p);
uint8_t GetBits65(const uint8_t* p);
uint8_t GetBits54(const uint8_t* p);
uint8_t GetBits43(const uint8_t* p);
uint8_t GetBits32(const uint8_t* p);
uint8_t GetBits21(const uint8_t* p);
uint8_t GetBits10(const uint8_t* p);

// Three-bit fields: values 1..7 are written; 0 and anything above 7 leave the
// field 0.
void SetBits75(uint8_t value, uint8_t* p);
void SetBits64(uint8_t value, uint8_t* p);
void SetBits20(uint8_t value, uint8_t* p);
uint8_t GetBits75(const uint8_t* p);
uint8_t GetBits64(const uint8_t* p);
uint8_t GetBits20(const uint8_t* p);

// Nibbles: both setters write the value's low four bits.
void SetHighNibble(uint8_t value, uint8_t* p);
void SetLowNibble(uint8_t value, uint8_t* p);
uint8_t GetHighNibble(const uint8_t* p);
uint8_t GetLowNibble(const uint8_t* p);

// Whole bytes and words; words are held least significant byte first.
void StoreByte(uint8_t value, uint8_t* p);
uint8_t LoadByte(const uint8_t* p);
void StoreWord(uint16_t value, uint8_t* p);
uint16_t LoadWord(const uint8_t* p);
void StoreDword(uint32_t value, uint8_t* p);
uint32_t LoadDword(const uint8_t* p);

// The whole byte as a one-hot choice: n = 1..8 writes the single bit n - 1;
// 0 and anything above 8 write 0.
void SetOneHot(uint8_t n, uint8_t* p);
// The 1-based position of the highest set bit (1 for 0x01 .. 8 for 0x80), 0
// for a zero byte: the inverse of SetOneHot.
uint8_t HighestSetBit(const uint8_t* p);
