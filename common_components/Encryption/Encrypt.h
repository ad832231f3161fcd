// BaseEncrypt: an encryption object with a key and the output of its last
// run. Derived classes supply the cipher (Crypt); DesEncrypt is the one of
// this library.
//
// One thread at a time.
#pragma once

#include <string>

#include "res_keeper.h"

class BaseEncrypt {
public:
    BaseEncrypt() = default;
    virtual ~BaseEncrypt();
    BaseEncrypt(const BaseEncrypt&) = delete;
    BaseEncrypt& operator=(const BaseEncrypt&) = delete;

    // Runs the cipher over length bytes at data, throwing CBaseException on
    // failure; the result goes to the output.
    virtual void Crypt(const void* data, int length, bool encrypt) = 0;

    // A copy of the raw key bytes.
    void SetKey(std::string key) { m_key = std::move(key); }
    // Interface boundaries over Crypt: true on success (the error object is
    // then left alone), false with the failure recorded in the calling
    // thread's error object.
    bool Encrypt(const void* data, int length);
    bool Decrypt(const void* data, int length);
    // The last result: its data pointer and byte count.
    const TarvoBased::res_keeper& GetOutput() const { return m_output; }

protected:
    std::string m_key;
    TarvoBased::res_keeper m_output;
};
