/*
 * Checks the ChaCha20 stream cipher through its class and through the VKT_ functions. One key
 * block yields a separate stream for each direction, and a handle remembers how far each has run,
 * so both ends must process the same bytes in the same order. The tests compare the output with
 * libsodium, cut one stream into pieces, pair two handles made from one block, and use handles
 * that no longer exist.
 */
#include "platform/cipher.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <array>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Byte i is (i * 7 + 1) mod 256, so byte 32 is 225 and byte 44 is 53: the two nonces differ, and a
// mix-up of directions shows.
std::array<uint8_t, CIPHER_KEY_BLOCK_SIZE> KnownBlock() {
    std::array<uint8_t, CIPHER_KEY_BLOCK_SIZE> block;
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 7 + 1);
    return block;
}

std::vector<uint8_t> Clear(size_t n) {
    std::vector<uint8_t> data;
    data.reserve(n);
    for (size_t i = 0; i < n; ++i) data.push_back(static_cast<uint8_t>(i * 31 + 5));
    return data;
}

// The stand-in is IETF ChaCha20 over the key block's key and the direction's
// nonce: what any peer implements from that description.
TEST(PlatformCipherTest, StreamsAreChaCha20OfTheKeyBlock) {
    // 300 bytes span four 64-byte ChaCha20 blocks and part of a fifth, so the block counter has to
    // advance.
    auto block = KnownBlock();
    ChaChaCipher cipher;
    CipherKeyHandle pc = cipher.KeyCreateFrom(block.data());
    std::vector<uint8_t> data = Clear(300), toUnit = data, toTool = data;
    cipher.SendEncrypt(pc, toUnit.size(), toUnit.data(), toUnit.data());
    cipher.RecvDecrypt(pc, toTool.size(), toTool.data(), toTool.data());

    std::vector<uint8_t> expectUnit(300), expectTool(300);
    // Bytes 0 to 31 of the block are the key, 32 to 43 the nonce for sending, 44 to 55 the one for
    // receiving; both streams start at block counter 0.
    crypto_stream_chacha20_ietf_xor_ic(expectUnit.data(), data.data(), 300, block.data() + 32, 0, block.data());
    crypto_stream_chacha20_ietf_xor_ic(expectTool.data(), data.data(), 300, block.data() + 44, 0, block.data());
    EXPECT_EQ(toUnit, expectUnit);
    EXPECT_EQ(toTool, expectTool);
    EXPECT_NE(toUnit, data);
}

TEST(PlatformCipherTest, AnyChunkingOfOneStreamGivesTheSameOutput) {
    auto block = KnownBlock();
    std::vector<uint8_t> data = Clear(5000);
    ChaChaCipher cipher;
    CipherKeyHandle whole = cipher.KeyCreateFrom(block.data());
    std::vector<uint8_t> expect = data;
    cipher.SendEncrypt(whole, expect.size(), expect.data(), expect.data());

    std::mt19937 random(12345);
    for (int round = 0; round < 20; ++round) {
        // A new handle starts again at the beginning of the stream; reusing the last one would
        // continue after byte 5000.
        CipherKeyHandle pieces = cipher.KeyCreateFrom(block.data());
        std::vector<uint8_t> got(data.size());
        size_t at = 0;
        while (at < data.size()) {
            // Single bytes (line reads), odd sizes, whole blocks.
            size_t n = std::min<size_t>(data.size() - at, random() % 4 == 0 ? 1 : random() % 1100);
            // n can be 0, which must leave the stream where it is.
            cipher.SendEncrypt(pieces, n, data.data() + at, got.data() + at);  // out of place
            at += n;
        }
        EXPECT_EQ(got, expect) << "round " << round;
        cipher.KeyDestroy(pieces);
    }
}

TEST(PlatformCipherTest, ToolAndUnitHandlesDecipherEachOther) {
    uint8_t block[CIPHER_KEY_BLOCK_SIZE] = {};
    CipherKeyHandle pc = VKT_KeyCreate(block);
    ASSERT_NE(pc, NO_CIPHER_KEY);
    uint8_t zero[CIPHER_KEY_BLOCK_SIZE] = {};
    EXPECT_NE(std::memcmp(block, zero, sizeof block), 0);  // filled from the random source
    // The unit's handle has the directions swapped: its RecvDecrypt undoes what the tool's
    // SendEncrypt did.
    CipherKeyHandle unit = StandInCipher().UnitKeyCreate(block);

    // The handles live through all rounds, so the second request starts at stream byte 100 and the
    // third at 201.
    for (int exchange = 0; exchange < 3; ++exchange) {
        std::vector<uint8_t> request = Clear(100 + exchange), wire = request;
        VKT_SendEncrypt(pc, wire.size(), wire.data(), wire.data());
        StandInCipher().RecvDecrypt(unit, wire.size(), wire.data(), wire.data());
        EXPECT_EQ(wire, request);

        std::vector<uint8_t> reply = Clear(2000 + exchange), back = reply;
        StandInCipher().SendEncrypt(unit, back.size(), back.data(), back.data());
        VKT_RecvDecrypt(pc, back.size(), back.data(), back.data());
        EXPECT_EQ(back, reply);
    }
    EXPECT_EQ(VKT_KeyDestroy(pc), CIPHER_OK);
    StandInCipher().KeyDestroy(unit);

    // Two keys are never the same.
    uint8_t other[CIPHER_KEY_BLOCK_SIZE] = {};
    CipherKeyHandle second = VKT_KeyCreate(other);
    EXPECT_NE(std::memcmp(block, other, sizeof block), 0);
    VKT_KeyDestroy(second);
}

TEST(PlatformCipherTest, UnknownAndDestroyedHandlesAreRefused) {
    uint8_t block[CIPHER_KEY_BLOCK_SIZE];
    CipherKeyHandle key = VKT_KeyCreate(block);
    ASSERT_EQ(VKT_KeyDestroy(key), CIPHER_OK);
    // A destroyed handle, the null handle and a made-up one; refused calls leave the buffer
    // unchanged.
    for (CipherKeyHandle h : {key, NO_CIPHER_KEY, CipherKeyHandle{0xDEADBEEF}}) {
        uint8_t data[4] = {1, 2, 3, 4};
        EXPECT_EQ(VKT_SendEncrypt(h, 4, data, data), CIPHER_REFUSED);
        EXPECT_EQ(VKT_RecvDecrypt(h, 4, data, data), CIPHER_REFUSED);
        EXPECT_EQ(data[0], 1);
        EXPECT_EQ(data[3], 4);
        EXPECT_EQ(VKT_KeyDestroy(h), CIPHER_REFUSED);
    }
}

}  // namespace
