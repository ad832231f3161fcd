// DES and triple DES over byte strings (FIPS 46-3; triple DES as TDEA keying
// option 1, encrypt-decrypt-encrypt with three keys), in ECB mode with zero
// padding, and DesEncrypt, the encryption object that uses them.
//
// Keys: a key shorter than 24 bytes gives single DES with its first 8 bytes
// (a shorter key is padded with zero bytes); 24 bytes or more give triple
// DES with bytes 0-7, 8-15 and 16-23 as K1, K2 and K3. The block operation
// is OpenSSL's; single DES lives in OpenSSL's legacy provider, which these
// functions load into a library context of their own.
//
// Reentrant: any thread may call the functions; a DesEncrypt belongs to one
// thread at a time.
#pragma once

#include <cstdint>
#include <string>

#include "Encrypt.h"

class DesEncrypt : public BaseEncrypt {
public:
    // desCryptString of the length bytes at data with the key; the result
    // replaces the output. Throws CBaseException: ERR_STD_EXCEPTION with the
    // text of a standard exception, ERR_UNEXPECTED "Unexpected error" for
    // anything else (a null data pointer included).
    void Crypt(const void* data, int length, bool encrypt) override;
};

// The FIPS 46-3 round keys of key (one DES key, or three for triple DES):
// 16 rounds of two words per DES key, so 32 or 96 words, the count written to
// *wordCount (when not null). Each round key's 48 bits are kept as two
// 24-bit halves, bits 1-24 in the first word and 25-48 in the second, the
// first bit of each half in bit 23. The caller frees the array with delete[].
uint32_t* buildDesKeySchedule(const std::string& key, int* wordCount);

// data followed by 8 zero bytes, cut into data.size() / 8 + 1 blocks of 8
// bytes, each enciphered (or deciphered) alone: the result is always one
// block longer than the whole blocks of data. Deciphering an enciphered text
// gives the text with its zero padding, then the deciphering of a zero
// block. Throws CBaseException ERR_UNEXPECTED when the cipher is not
// available.
std::string desCryptString(std::string key, std::string data, bool encrypt);

// "0x" followed by two lower-case hexadecimal digits per byte.
std::string toHexString(std::string bytes);
