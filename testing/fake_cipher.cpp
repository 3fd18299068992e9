/*
 * Hands out numbered keys and XORs data under those still live. One mutex guards the log, the live
 * keys and the counter, and an operation on a refused key is logged too.
 */
#include "testing/fake_cipher.h"

#include <algorithm>

CipherKeyHandle FakeCipher::KeyCreate(uint8_t* keyBlock) {
    std::lock_guard lock(m_mutex);
    CipherKeyHandle handle = m_next++;
    if (keyBlock) {
        // A predictable block: 0, 1, 2 and so on.
        for (size_t i = 0; i < CIPHER_KEY_BLOCK_SIZE; ++i) keyBlock[i] = static_cast<uint8_t>(i);
    }
    m_live.push_back(handle);
    m_calls.push_back(Call{KEY_CREATE, handle, CIPHER_KEY_BLOCK_SIZE});
    return handle;
}

int FakeCipher::KeyDestroy(CipherKeyHandle key) {
    std::lock_guard lock(m_mutex);
    m_calls.push_back(Call{KEY_DESTROY, key, 0});
    auto it = std::find(m_live.begin(), m_live.end(), key);
    // Destroying the same key twice ends here the second time.
    if (it == m_live.end()) return CIPHER_REFUSED;
    m_live.erase(it);
    return CIPHER_OK;
}

int FakeCipher::SendEncrypt(CipherKeyHandle key, size_t length, const uint8_t* input, uint8_t* output) {
    return Apply(SEND_ENCRYPT, key, length, input, output);
}

int FakeCipher::RecvDecrypt(CipherKeyHandle key, size_t length, const uint8_t* input, uint8_t* output) {
    return Apply(RECV_DECRYPT, key, length, input, output);
}

int FakeCipher::Apply(Operation operation, CipherKeyHandle key, size_t length, const uint8_t* input, uint8_t* output) {
    std::lock_guard lock(m_mutex);
    m_calls.push_back(Call{operation, key, length});
    // A refusal leaves the output untouched.
    if (std::find(m_live.begin(), m_live.end(), key) == m_live.end()) return CIPHER_REFUSED;
    // XOR with the same mask undoes itself: 0x41 becomes 0x1B, and 0x1B becomes 0x41 again.
    for (size_t i = 0; i < length; ++i) output[i] = input[i] ^ MASK;
    return CIPHER_OK;
}

std::vector<FakeCipher::Call> FakeCipher::Calls() const {
    std::lock_guard lock(m_mutex);
    return m_calls;
}

void FakeCipher::Clear() {
    std::lock_guard lock(m_mutex);
    // Live keys and the handle counter stay, so no handle is given out again.
    m_calls.clear();
}
