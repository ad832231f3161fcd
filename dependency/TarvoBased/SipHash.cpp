/*
 * Computes a 64-bit keyed hash: the key is split into two words that seed the four words of state,
 * the message is mixed in eight bytes at a time, and the state is then folded into one word. Words
 * are assembled by shifts, so the result does not depend on the machine's byte order.
 */
#include "SipHash.h"

namespace TarvoBased {
namespace {

uint64_t rotate(uint64_t x, int bits) {
    // bits must lie from 1 to 63: 0 would shift right by 64, which is undefined.
    return (x << bits) | (x >> (64 - bits));
}

uint64_t littleEndian(const unsigned char* bytes, std::size_t count) {
    uint64_t value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        value |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    }
    return value;
}

struct State {
    uint64_t v0, v1, v2, v3;

    void round() {
        v0 += v1;
        v1 = rotate(v1, 13);
        v1 ^= v0;
        v0 = rotate(v0, 32);
        v2 += v3;
        v3 = rotate(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = rotate(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = rotate(v1, 17);
        v1 ^= v2;
        v2 = rotate(v2, 32);
    }

    // A word of the message, through the two compression rounds.
    void compress(uint64_t word) {
        v3 ^= word;
        round();
        round();
        v0 ^= word;
    }
};

}  // namespace

uint64_t sipHash24(const unsigned char (&key)[kSipHashKeyBytes], const void* data,
                   std::size_t size) {
    const uint64_t k0 = littleEndian(key, 8);
    const uint64_t k1 = littleEndian(key + 8, 8);
    State state{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL,
                k0 ^ 0x6c7967656e657261ULL, k1 ^ 0x7465646279746573ULL};
    const auto* bytes = static_cast<const unsigned char*>(data);
    // For 19 bytes whole is 16: two words pass through the loop, and the last word holds the 3
    // bytes left with 19 in its top byte. A size that is a multiple of 8 still gets a last word,
    // holding the length alone.
    const std::size_t whole = size - size % 8;
    for (std::size_t at = 0; at < whole; at += 8) {
        state.compress(littleEndian(bytes + at, 8));
    }
    // The last word: what is left of the message, and its length's low byte
    // on top.
    state.compress(littleEndian(bytes + whole, size - whole) | (static_cast<uint64_t>(size) << 56));
    state.v2 ^= 0xff;
    for (int i = 0; i < 4; ++i) {
        state.round();
    }
    return state.v0 ^ state.v1 ^ state.v2 ^ state.v3;
}

}  // namespace TarvoBased
