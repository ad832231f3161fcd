#include "Encrypt.h"

#include "BaseException.h"

BaseEncrypt::~BaseEncrypt() = default;

bool BaseEncrypt::Encrypt(const void* data, int length) {
    return TARVO_BOUNDARY_VOID([&] { Crypt(data, length, true); });
}

bool BaseEncrypt::Decrypt(const void* data, int length) {
    return TARVO_BOUNDARY_VOID([&] { Crypt(data, length, false); });
}
