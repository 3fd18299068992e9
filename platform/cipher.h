// The main unit's cipher library.
//
// Four functions, as the link calls them: a key handle is created with a
// 64-byte key block (sent to the main unit in the "CryptoKey" header), then
// every byte sent to the unit is enciphered and every byte received from it
// deciphered with that handle, in pieces of any length; the output of
// consecutive pieces equals that of one piece.
//
// The stand-in (ChaChaCipher): the key block K is the only key material.
// Bytes from the tool to the unit are XORed with the IETF ChaCha20 key stream
// of key K[0..31] and nonce K[32..43], bytes from the unit to the tool with
// the stream of key K[0..31] and nonce K[44..55]; each stream starts at block
// counter 0 with its direction's first byte and runs on for as long as the
// handle lives (byte i of a direction uses key-stream byte i). K[56..63] is
// random filler. The block comes from the system's random source.
//
// The implementation is process-wide and replaceable (the tests' fake is
// testing/fake_cipher.h). Unknown and destroyed handles are refused: the call
// answers CIPHER_REFUSED and leaves the output untouched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>

#include "platform/scoped_seam.h"

using CipherKeyHandle = uint32_t;

constexpr size_t CIPHER_KEY_BLOCK_SIZE = 64;
// Never a valid handle; what VKT_KeyCreate answers when it fails.
constexpr CipherKeyHandle NO_CIPHER_KEY = 0;
constexpr int CIPHER_OK = 0;
constexpr int CIPHER_REFUSED = -1;

class ICipherLibrary {
public:
    virtual ~ICipherLibrary() = default;
    virtual CipherKeyHandle KeyCreate(uint8_t* keyBlock) = 0;
    virtual int KeyDestroy(CipherKeyHandle key) = 0;
    virtual int SendEncrypt(CipherKeyHandle key, size_t length, const uint8_t* input, uint8_t* output) = 0;
    virtual int RecvDecrypt(CipherKeyHandle key, size_t length, const uint8_t* input, uint8_t* output) = 0;
};

// Through the installed library. Input and output may be the same buffer.
CipherKeyHandle VKT_KeyCreate(uint8_t* keyBlock);
int VKT_KeyDestroy(CipherKeyHandle key);
int VKT_SendEncrypt(CipherKeyHandle key, size_t length, const uint8_t* input, uint8_t* output);
int VKT_RecvDecrypt(CipherKeyHandle key, size_t length, const uint8_t* input, uint8_t* output);

// Installs a library (nullptr restores the stand-in) and returns the one
// installed before (nullptr for the stand-in).
ICipherLibrary* SetCipherLibrary(ICipherLibrary* library);

class ChaChaCipher : public ICipherLibrary {
public:
    CipherKeyHandle KeyCreate(uint8_t* keyBlock) override;
    int KeyDestroy(CipherKeyHandle key) override;
    int SendEncrypt(CipherKeyHandle key, size_t length, const uint8_t* input, uint8_t* output) override;
    int RecvDecrypt(CipherKeyHandle key, size_t length, const uint8_t* input, uint8_t* output) override;

    // What a simulated main unit uses: a handle made from a received key
    // block, with the directions swapped (its sends use nonce K[44..55], its
    // receives K[32..43]).
    CipherKeyHandle UnitKeyCreate(const uint8_t* keyBlock);
    // A tool-side handle from a known key block (tests).
    CipherKeyHandle KeyCreateFrom(const uint8_t* keyBlock);

private:
    struct Direction {
        uint8_t nonce[12];
        uint64_t offset = 0;
    };
    struct Key {
        uint8_t key[32];
        Direction send;
        Direction receive;
    };

    CipherKeyHandle Add(const uint8_t* keyBlock, bool unitSide);
    int Apply(CipherKeyHandle handle, bool sending, size_t length, const uint8_t* input, uint8_t* output);

    std::mutex m_mutex;
    std::map<CipherKeyHandle, Key> m_keys;
    CipherKeyHandle m_next = 1;
};

// The stand-in that is installed by default.
ChaChaCipher& StandInCipher();

// Installs a library for the lifetime of the object.
using ScopedCipherLibrary = ScopedSeam<ICipherLibrary*, SetCipherLibrary>;
