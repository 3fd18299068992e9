/*
 * Runs a key's life through an installed fake cipher and checks the masked output and the call
 * record.
 */
#include "testing/fake_cipher.h"

#include <gtest/gtest.h>

namespace {

TEST(FakeCipherTest, RecordsCallsAndMasks) {
    FakeCipher fake;
    ScopedCipherLibrary use(&fake);
    uint8_t block[CIPHER_KEY_BLOCK_SIZE];
    CipherKeyHandle key = VKT_KeyCreate(block);
    uint8_t data[2] = {0x00, 0xFF};
    VKT_SendEncrypt(key, 2, data, data);
    EXPECT_EQ(data[0], FakeCipher::MASK);
    VKT_KeyDestroy(key);
    EXPECT_EQ(VKT_RecvDecrypt(key, 2, data, data), CIPHER_REFUSED);
    auto calls = fake.Calls();
    // The refused decrypt counts too: create, encrypt, destroy and decrypt make 4, with the
    // encrypt at index 1.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[1].operation, FakeCipher::SEND_ENCRYPT);
    EXPECT_EQ(calls[1].length, 2u);
}

}  // namespace
