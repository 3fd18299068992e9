// A cipher library that records every call. Enciphering and deciphering XOR
// each byte with 0x5A, so that a test can see which bytes went through which
// call; handles are 1, 2, ... and a destroyed or unknown one is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/cipher.h"

class FakeCipher : public ICipherLibrary {
public:
    enum Operation { KEY_CREATE, KEY_DESTROY, SEND_ENCRYPT, RECV_DECRYPT };
    struct Call {
        Operation operation;
        CipherKeyHandle key;
        size_t length;
    };
    static constexpr uint8_t MASK = 0x5A;

    CipherKeyHandle KeyCreate(uint8_t* keyBlock) override;
    int KeyDestroy(CipherKeyHandle key) override;
    int SendEncrypt(CipherKeyHandle key, size_t length, const uint8_t* input, uint8_t* output) override;
    int RecvDecrypt(CipherKeyHandle key, size_t length, const uint8_t* input, uint8_t* output) override;

    std::vector<Call> Calls() const;
    void Clear();

private:
    int Apply(Operation operation, CipherKeyHandle key, size_t length, const uint8_t* input, uint8_t* output);

    mutable std::mutex m_mutex;
    std::vector<Call> m_calls;
    std::vector<CipherKeyHandle> m_live;
    CipherKeyHandle m_next = 1;
};
