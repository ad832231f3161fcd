// SipHash-2-4, which seals the lines of the records of what runs made,
// gives the reference outputs its authors publish (key 00 01 ... 0f, the
// messages 00 01 ... of each length), across the ends of its 8-byte words.
#include <gtest/gtest.h>

#include "SipHash.h"

TEST(SipHash, GivesTheReferenceOutputs) {
    unsigned char key[TarvoBased::kSipHashKeyBytes];
    for (unsigned i = 0; i < sizeof key; ++i) {
        key[i] = static_cast<unsigned char>(i);
    }
    unsigned char message[16];
    for (unsigned i = 0; i < sizeof message; ++i) {
        message[i] = static_cast<unsigned char>(i);
    }
    struct Case {
        std::size_t length;
        uint64_t hash;
    };
    const Case cases[] = {
        {0, 0x726fdb47dd0e0e31ULL},
        {1, 0x74f839c593dc67fdULL},
        {8, 0x93f5f5799a932462ULL},
        {15, 0xa129ca6149be45e5ULL},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TarvoBased::sipHash24(key, message, c.length), c.hash) << c.length << " bytes";
    }
}
