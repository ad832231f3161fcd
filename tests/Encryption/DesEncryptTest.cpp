// The DES cipher against published test vectors, its padding and key rules,
// and the encryption objects' error reporting.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "BaseException.h"
#include "DesEncrypt.h"

namespace {

std::string hex(const std::string& text) {
    std::string bytes;
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        bytes += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
    }
    return bytes;
}

// The first 8 * blocks bytes of desCryptString's answer.
std::string blocks(const std::string& key, const std::string& data, bool encrypt, size_t count) {
    return desCryptString(key, data, encrypt).substr(0, 8 * count);
}

}  // namespace

TEST(DesEncrypt, KnownAnswers) {
    // FIPS 46-3 worked example, FIPS 81's "Now is t", and the triple-DES
    // example of NIST SP 800-67 (three keys, three blocks).
    struct Case {
        const char* key;
        const char* plain;
        const char* cipher;
    };
    const Case cases[] = {
        {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
        {"0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"},
        {"0123456789ABCDEF23456789ABCDEF01456789ABCDEF0123",
         "54686520717566636B2062726F776E20666F78206A756D70",
         "A826FD8CE53B855FCCE21C8112256FE668D5C05DD9B6B900"},
    };
    for (const Case& c : cases) {
        const std::string key = hex(c.key);
        const std::string plain = hex(c.plain);
        const std::string cipher = hex(c.cipher);
        const size_t count = plain.size() / 8;
        EXPECT_EQ(toHexString(blocks(key, plain, true, count)), toHexString(cipher)) << c.key;
        EXPECT_EQ(toHexString(blocks(key, cipher, false, count)), toHexString(plain)) << c.key;
    }
}

TEST(DesEncrypt, KeyScheduleFollowsTheStandard) {
    // Round keys 1 and 16 of the FIPS 46-3 worked example's key.
    int words = 0;
    std::unique_ptr<uint32_t[]> schedule(buildDesKeySchedule(hex("133457799BBCDFF1"), &words));
    ASSERT_EQ(words, 32);
    const auto roundKey = [&](int round) {
        return (uint64_t(schedule[2 * round]) << 24) | schedule[2 * round + 1];
    };
    EXPECT_EQ(roundKey(0), 0x1B02EFFC7072ull);
    EXPECT_EQ(roundKey(15), 0xCB3D8B0E17F5ull);

    std::unique_ptr<uint32_t[]> triple(buildDesKeySchedule(std::string(24, 'k'), &words));
    EXPECT_EQ(words, 96);
    std::unique_ptr<uint32_t[]> single(buildDesKeySchedule(std::string(23, 'k'), &words));
    EXPECT_EQ(words, 32);
}

TEST(DesEncrypt, PaddingAddsOneBlockOfZerosAtMost) {
    struct Case {
        size_t input;
        size_t output;
    };
    const Case cases[] = {{0, 8}, {1, 8}, {7, 8}, {8, 16}, {100, 104}, {104, 112}};
    for (const Case& c : cases) {
        const std::string data(c.input, 'x');
        const std::string cipher = desCryptString("password", data, true);
        EXPECT_EQ(cipher.size(), c.output) << c.input;
        const std::string plain = desCryptString("password", cipher, false);
        EXPECT_EQ(plain.size(), c.output + 8) << c.input;
        EXPECT_EQ(plain.substr(0, c.input), data);
        EXPECT_EQ(plain.substr(c.input, c.output - c.input), std::string(c.output - c.input, '\0'));
    }
    // The empty input is the encryption of one zero block.
    EXPECT_EQ(desCryptString("password", "", true),
              desCryptString("password", std::string(8, '\0'), true).substr(0, 8));
}

TEST(DesEncrypt, KeyLengthChoosesTheCipher) {
    const std::string data = "some text to encipher";
    // Shorter than 24 bytes: the first 8 bytes are the key.
    EXPECT_EQ(desCryptString("12345678abc", data, true),
              desCryptString("12345678xyz-longer-one", data, true));
    // 24 bytes: triple DES, so bytes after the eighth matter.
    EXPECT_NE(desCryptString("12345678abcdefghijklmnop", data, true),
              desCryptString("12345678abcdefghijklmnoz", data, true));
    // The lowest bit of each key byte is a parity bit, not key material.
    EXPECT_EQ(desCryptString("12345678abcdefghijklmnop", data, true),
              desCryptString("03254769`bcdefghijklmnoq", data, true));
    // Bytes after the 24th do not.
    EXPECT_EQ(desCryptString("12345678abcdefghijklmnop", data, true),
              desCryptString("12345678abcdefghijklmnop-ignored", data, true));
    // Triple DES with three equal keys is single DES.
    EXPECT_EQ(desCryptString("samekey!samekey!samekey!", data, true),
              desCryptString("samekey!", data, true));
    // A short key is padded with zero bytes.
    EXPECT_EQ(desCryptString("abc", data, true),
              desCryptString(std::string("abc\0\0\0\0\0", 8), data, true));
}

TEST(DesEncrypt, HexText) {
    EXPECT_EQ(toHexString(""), "0x");
    EXPECT_EQ(toHexString(std::string("\x00\xab\xff", 3)), "0x00abff");
}

TEST(DesEncrypt, ObjectsReportFailuresThroughTheErrorObject) {
    ReleaseTarvoException();
    DesEncrypt des;
    des.SetKey("password");
    EXPECT_FALSE(des.Encrypt(nullptr, 4));
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_UNEXPECTED);
    EXPECT_STREQ(GetTarvoException()->GetMessage(), "Unexpected error");

    GetTarvoException()->Set(5, "earlier", 1, "f");
    ASSERT_TRUE(des.Encrypt("hello", 5));
    EXPECT_EQ(GetTarvoException()->GetCode(), 5) << "success leaves the error object alone";
    const std::string cipher(static_cast<const char*>(des.GetOutput().data),
                             size_t(des.GetOutput().size));
    EXPECT_EQ(cipher.size(), 8u);
    ASSERT_TRUE(des.Decrypt(cipher.data(), int(cipher.size())));
    EXPECT_EQ(std::string(static_cast<const char*>(des.GetOutput().data), 5), "hello");
    ReleaseTarvoException();
}
