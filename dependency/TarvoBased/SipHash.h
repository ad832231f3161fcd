// SipHash-2-4 (Aumasson and Bernstein): a keyed hash of 64 bits, with which
// the records of what runs made seal their lines (RunRecords.h): without
// the key, a text cannot be given the hash it would have.
//
// Free function; any thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace TarvoBased {

constexpr std::size_t kSipHashKeyBytes = 16;

// The hash of size bytes at data under key.
uint64_t sipHash24(const unsigned char (&key)[kSipHashKeyBytes], const void* data,
                   std::size_t size);

}  // namespace TarvoBased
