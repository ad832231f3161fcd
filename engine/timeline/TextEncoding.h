// Keeping arbitrary bytes in an XML file: file names on Linux need not be
// UTF-8, and TinyXML refuses to read back a document that holds bytes that
// are not. Thread-safe, never throws (except std::bad_alloc).
#pragma once

#include <string>

namespace enginetimeline {

// True when text is well-formed UTF-8 (no overlong forms, no surrogates).
bool isValidUtf8(const std::string& text);
// Two upper-case hexadecimal digits per byte.
std::string hexFromBytes(const std::string& bytes);
// The bytes of hexFromBytes text; false for anything else.
bool bytesFromHex(const std::string& hex, std::string* bytes);

}  // namespace enginetimeline
