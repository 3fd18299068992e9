/*
 * Passes each VKT_ call to whichever cipher library is installed, and implements the default one
 * as a ChaCha20 stream cipher over libsodium. Creating a key stores it with two nonces and two
 * byte offsets under a handle; Apply then finds that entry and moves one direction's offset on by
 * the bytes it handled. Both ends stay in step only while pieces are processed in the order they
 * were sent.
 */
#include "platform/cipher.h"

#include <sodium.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

std::atomic<ICipherLibrary*> g_cipherLibrary{nullptr};

ICipherLibrary& Library() {
    ICipherLibrary* library = g_cipherLibrary.load();
    return library ? *library : StandInCipher();
}

constexpr uint64_t CHACHA_BLOCK = 64;
// The block counter is 32 bits: a direction ends after 2^32 blocks.
constexpr uint64_t STREAM_LIMIT = (uint64_t{1} << 32) * CHACHA_BLOCK;

}  // namespace

CipherKeyHandle VKT_KeyCreate(uint8_t* keyBlock) { return Library().KeyCreate(keyBlock); }
int VKT_KeyDestroy(CipherKeyHandle key) { return Library().KeyDestroy(key); }
int VKT_SendEncrypt(CipherKeyHandle key, size_t length, const uint8_t* input, uint8_t* output) {
    return Library().SendEncrypt(key, length, input, output);
}
int VKT_RecvDecrypt(CipherKeyHandle key, size_t length, const uint8_t* input, uint8_t* output) {
    return Library().RecvDecrypt(key, length, input, output);
}

ICipherLibrary* SetCipherLibrary(ICipherLibrary* library) {
    ICipherLibrary* previous = g_cipherLibrary.exchange(library);
    return previous == &StandInCipher() ? nullptr : previous;
}

ChaChaCipher& StandInCipher() {
    static ChaChaCipher cipher;
    return cipher;
}

// ---- ChaChaCipher -----------------------------------------------------------

CipherKeyHandle ChaChaCipher::KeyCreate(uint8_t* keyBlock) {
    // sodium_init answers 1 when it has already run, so only a negative result is a failure.
    if (!keyBlock || sodium_init() < 0) return NO_CIPHER_KEY;
    randombytes_buf(keyBlock, CIPHER_KEY_BLOCK_SIZE);
    return Add(keyBlock, false);
}

CipherKeyHandle ChaChaCipher::UnitKeyCreate(const uint8_t* keyBlock) {
    return keyBlock ? Add(keyBlock, true) : NO_CIPHER_KEY;
}

CipherKeyHandle ChaChaCipher::KeyCreateFrom(const uint8_t* keyBlock) {
    return keyBlock ? Add(keyBlock, false) : NO_CIPHER_KEY;
}

CipherKeyHandle ChaChaCipher::Add(const uint8_t* keyBlock, bool unitSide) {
    Key key;
    std::memcpy(key.key, keyBlock, 32);
    const uint8_t* toUnit = keyBlock + 32;
    const uint8_t* toTool = keyBlock + 44;
    // Each side's send nonce is the other side's receive nonce; otherwise neither could decipher
    // the other.
    std::memcpy(key.send.nonce, unitSide ? toTool : toUnit, 12);
    std::memcpy(key.receive.nonce, unitSide ? toUnit : toTool, 12);

    std::lock_guard lock(m_mutex);
    CipherKeyHandle handle = m_next++;
    if (m_next == NO_CIPHER_KEY) m_next = 1;
    m_keys[handle] = key;
    return handle;
}

int ChaChaCipher::KeyDestroy(CipherKeyHandle handle) {
    std::lock_guard lock(m_mutex);
    auto it = m_keys.find(handle);
    if (it == m_keys.end()) return CIPHER_REFUSED;
    // Erasing frees the entry without clearing it, so the key is wiped first.
    sodium_memzero(&it->second, sizeof it->second);
    m_keys.erase(it);
    return CIPHER_OK;
}

int ChaChaCipher::SendEncrypt(CipherKeyHandle key, size_t length, const uint8_t* input, uint8_t* output) {
    return Apply(key, true, length, input, output);
}

int ChaChaCipher::RecvDecrypt(CipherKeyHandle key, size_t length, const uint8_t* input, uint8_t* output) {
    return Apply(key, false, length, input, output);
}

int ChaChaCipher::Apply(CipherKeyHandle handle, bool sending, size_t length, const uint8_t* input, uint8_t* output) {
    // Held until the offset has moved, so that two threads cannot take the same key-stream bytes
    // of a direction.
    std::lock_guard lock(m_mutex);
    auto it = m_keys.find(handle);
    if (it == m_keys.end()) return CIPHER_REFUSED;
    if (length == 0) return CIPHER_OK;
    if (!input || !output) return CIPHER_REFUSED;
    Key& key = it->second;
    Direction& d = sending ? key.send : key.receive;
    // The first test keeps the subtraction from wrapping; a piece that does not fit is refused
    // whole, with the offset unmoved.
    if (d.offset > STREAM_LIMIT || length > STREAM_LIMIT - d.offset) return CIPHER_REFUSED;

    size_t done = 0;
    // A piece that starts inside a key-stream block: take that block whole
    // and use its tail.
    uint64_t skip = d.offset % CHACHA_BLOCK;
    // With offset 70 and length 100, skip is 6: 58 bytes use the tail of block 1, the offset
    // becomes 128, and the other 42 start at block 2.
    if (skip != 0) {
        // XORing zeros yields the key stream itself.
        uint8_t stream[CHACHA_BLOCK] = {};
        crypto_stream_chacha20_ietf_xor_ic(stream, stream, CHACHA_BLOCK, d.nonce,
                                           static_cast<uint32_t>(d.offset / CHACHA_BLOCK), key.key);
        size_t n = std::min<size_t>(length, CHACHA_BLOCK - skip);
        for (size_t i = 0; i < n; ++i) output[i] = input[i] ^ stream[skip + i];
        sodium_memzero(stream, sizeof stream);
        done = n;
        d.offset += n;
    }
    // Bytes left over mean the offset is now a multiple of 64, which the call below needs because
    // it starts at a whole block.
    if (done < length) {
        crypto_stream_chacha20_ietf_xor_ic(output + done, input + done, length - done, d.nonce,
                                           static_cast<uint32_t>(d.offset / CHACHA_BLOCK), key.key);
        d.offset += length - done;
    }
    return CIPHER_OK;
}
