/*
 * Encrypts and decrypts byte strings with DES or triple DES in ECB mode, and expands keys into
 * round key words. keyBytes brings a key to 8 or 24 bytes for both jobs, and that size selects the
 * cipher. desCryptString leaves the block work to OpenSSL; buildDesKeySchedule computes its words
 * separately and is not part of that path. DesEncrypt::Crypt checks a raw buffer, passes it to
 * desCryptString and keeps the result in m_output.
 */
#include "DesEncrypt.h"

#include <cstring>
#include <memory>
#include <stdexcept>

#include <openssl/evp.h>
#include <openssl/provider.h>

#include "BaseException.h"

namespace {

constexpr size_t kBlock = 8;
constexpr size_t kTripleKey = 24;

// ---- Key schedule (FIPS 46-3) -------------------------------------------------

const unsigned char kPermutedChoice1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
                                            10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
                                            63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
                                            14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
const unsigned char kPermutedChoice2[48] = {
    14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,  26, 8,  16, 7,  27, 20, 13, 2,
    41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
const unsigned char kLeftShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

// Bit n (1-based, bit 1 the highest of byte 0) of an 8-byte key.
int keyBit(const unsigned char* key, int n) {
    // For n = 10 this reads byte 1 and shifts by 6, which is the second highest bit of that byte.
    return (key[(n - 1) / 8] >> (7 - (n - 1) % 8)) & 1;
}

void scheduleOneKey(const unsigned char* key, uint32_t* words) {
    // C and D, the two 28-bit halves after permuted choice 1; bit 1 of each
    // half is its highest bit.
    uint32_t c = 0;
    uint32_t d = 0;
    for (int i = 0; i < 28; ++i) {
        c = (c << 1) | uint32_t(keyBit(key, kPermutedChoice1[i]));
        d = (d << 1) | uint32_t(keyBit(key, kPermutedChoice1[i + 28]));
    }
    const auto rotate = [](uint32_t half, int by) {
        // The mask drops what the shift pushes past bit 28: 0x8000000 rotated by 1 gives
        // 0x0000001.
        return ((half << by) | (half >> (28 - by))) & 0x0FFFFFFFu;
    };
    for (int round = 0; round < 16; ++round) {
        // The halves carry over from round to round, so the shifts add up; all 16 come to 28, a
        // full turn.
        c = rotate(c, kLeftShifts[round]);
        d = rotate(d, kLeftShifts[round]);
        const uint64_t cd = (uint64_t(c) << 28) | d;
        uint64_t roundKey = 0;
        for (int i = 0; i < 48; ++i) {
            // Bit 1 is the highest of the 56, hence the subtraction: the first entry, 14, shifts
            // by 42.
            roundKey = (roundKey << 1) | ((cd >> (56 - kPermutedChoice2[i])) & 1u);
        }
        // The 48 bits are stored as two words of 24, the upper half first.
        words[2 * round] = uint32_t(roundKey >> 24) & 0xFFFFFFu;
        words[2 * round + 1] = uint32_t(roundKey) & 0xFFFFFFu;
    }
}

// The key material: 8 bytes for single DES, 24 for triple DES.
std::string keyBytes(const std::string& key) {
    // A key of 24 bytes or more keeps its first 24. A shorter one keeps at most 8, so 23 bytes
    // still select single DES, and 5 bytes are filled up with three zero bytes.
    std::string bytes =
        key.size() >= kTripleKey ? key.substr(0, kTripleKey) : key.substr(0, kBlock);
    bytes.resize(bytes.size() <= kBlock ? kBlock : kTripleKey, '\0');
    return bytes;
}

// ---- The block operation ----------------------------------------------------------

// OpenSSL's ciphers in a library context of our own, so loading the legacy
// provider changes nothing for other users of OpenSSL in the process.
class CipherLibrary {
public:
    CipherLibrary() {
        m_context = OSSL_LIB_CTX_new();
        // Without a context both ciphers stay null, which desCryptString reports as not available.
        if (!m_context) {
            return;
        }
        // Triple DES comes from the default provider and single DES from the legacy one, so where
        // the legacy provider cannot be loaded only the single cipher is missing.
        m_default = OSSL_PROVIDER_load(m_context, "default");
        m_legacy = OSSL_PROVIDER_load(m_context, "legacy");
        m_des = EVP_CIPHER_fetch(m_context, "DES-ECB", nullptr);
        m_tripleDes = EVP_CIPHER_fetch(m_context, "DES-EDE3-ECB", nullptr);
    }
    ~CipherLibrary() {
        // Taken down in reverse: the ciphers before the providers they came from, the context
        // last.
        EVP_CIPHER_free(m_des);
        EVP_CIPHER_free(m_tripleDes);
        if (m_legacy) {
            OSSL_PROVIDER_unload(m_legacy);
        }
        if (m_default) {
            OSSL_PROVIDER_unload(m_default);
        }
        OSSL_LIB_CTX_free(m_context);
    }
    CipherLibrary(const CipherLibrary&) = delete;
    CipherLibrary& operator=(const CipherLibrary&) = delete;

    const EVP_CIPHER* cipher(bool triple) const { return triple ? m_tripleDes : m_des; }

    static const CipherLibrary& instance() {
        static const CipherLibrary library;
        return library;
    }

private:
    OSSL_LIB_CTX* m_context = nullptr;
    OSSL_PROVIDER* m_default = nullptr;
    OSSL_PROVIDER* m_legacy = nullptr;
    EVP_CIPHER* m_des = nullptr;
    EVP_CIPHER* m_tripleDes = nullptr;
};

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

[[noreturn]] void cipherFailure(const char* what) {
    TARVO_THROW(ERR_UNEXPECTED, what);
}

}  // namespace

uint32_t* buildDesKeySchedule(const std::string& key, int* wordCount) {
    const std::string bytes = keyBytes(key);
    const int keys = static_cast<int>(bytes.size() / kBlock);
    // 16 rounds of two words make 32 per key, so a 24-byte key gives 96. The caller owns the array
    // and frees it with delete[].
    auto* words = new uint32_t[size_t(keys) * 32];
    for (int i = 0; i < keys; ++i) {
        scheduleOneKey(reinterpret_cast<const unsigned char*>(bytes.data()) + i * kBlock,
                       words + i * 32);
    }
    if (wordCount) {
        *wordCount = keys * 32;
    }
    return words;
}

std::string desCryptString(std::string key, std::string data, bool encrypt) {
    const std::string material = keyBytes(key);
    const EVP_CIPHER* cipher = CipherLibrary::instance().cipher(material.size() == kTripleKey);
    if (!cipher) {
        cipherFailure("DES cipher not available");
    }
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> context(EVP_CIPHER_CTX_new());
    if (!context ||
        EVP_CipherInit_ex2(context.get(), cipher,
                           reinterpret_cast<const unsigned char*>(material.data()), nullptr,
                           encrypt ? 1 : 0, nullptr) != 1 ||
        EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1) {
        cipherFailure("DES cipher set-up failed");
    }
    // Adds at least one zero byte, in both directions: 5 bytes become 8, 8 become 16, and empty
    // data becomes one block.
    const size_t blocks = data.size() / kBlock + 1;
    data.resize(blocks * kBlock, '\0');
    // OpenSSL takes the length as an int.
    if (data.size() > size_t(INT32_MAX)) {
        throw std::length_error("desCryptString: input too long");
    }
    std::string result(data.size(), '\0');
    int written = 0;
    unsigned char* out = reinterpret_cast<unsigned char*>(&result[0]);
    if (EVP_CipherUpdate(context.get(), out, &written,
                         reinterpret_cast<const unsigned char*>(data.data()),
                         static_cast<int>(data.size())) != 1 ||
        size_t(written) != data.size()) {
        cipherFailure("DES cipher failed");
    }
    int tail = 0;
    // Whole blocks without padding all come out of the update call, so nothing may be left here.
    if (EVP_CipherFinal_ex(context.get(), out + written, &tail) != 1 || tail != 0) {
        cipherFailure("DES cipher failed");
    }
    return result;
}

std::string toHexString(std::string bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text = "0x";
    text.reserve(2 + bytes.size() * 2);
    // Unsigned, because a byte above 0x7F could otherwise be negative and index outside the
    // digits. 0xAF gives "af".
    for (unsigned char byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

void DesEncrypt::Crypt(const void* data, int length, bool encrypt) {
    TARVO_WRAP_FOREIGN([&] {
        // A null pointer is refused even with length 0, while a valid pointer with length 0 gives
        // one block.
        if (!data) {
            TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
        }
        if (length < 0) {
            TARVO_THROW(ERR_BAD_PARAM, "Bad param");
        }
        const std::string result = desCryptString(
            m_key, std::string(static_cast<const char*>(data), size_t(length)), encrypt);
        if (result.size() > size_t(INT32_MAX)) {
            TARVO_THROW(ERR_NO_MEMORY, "No enough memory");
        }
        // Touched only after the cipher has succeeded, so a failure there leaves the earlier
        // output in place.
        m_output.Realloc(static_cast<int>(result.size()));
        m_output.Zero();
        std::memcpy(m_output.data, result.data(), result.size());
    });
}
