#include "XmlNesting.h"

#include <cerrno>
#include <cstring>
#include <vector>

namespace xmlnesting {

namespace {

bool startsWith(const char* at, const char* end, const char* prefix) {
    const std::size_t length = std::strlen(prefix);
    return static_cast<std::size_t>(end - at) >= length && std::memcmp(at, prefix, length) == 0;
}

// Past the first occurrence of terminator from at, or end.
const char* skipPast(const char* at, const char* end, const char* terminator) {
    const std::size_t length = std::strlen(terminator);
    for (; at < end; ++at) {
        if (static_cast<std::size_t>(end - at) >= length &&
            std::memcmp(at, terminator, length) == 0) {
            return at + length;
        }
    }
    return end;
}

// TinyXML takes every byte from 127 up for a letter.
bool opensElement(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x7f;
}

// "<?xml" in any case: a declaration, whose quoted values may hold ">".
bool startsWithDeclaration(const char* at, const char* end) {
    static const char kOpening[] = "<?xml";
    if (end - at < 5) {
        return false;
    }
    for (int i = 0; i < 5; ++i) {
        const char c = at[i];
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != kOpening[i]) {
            return false;
        }
    }
    return true;
}

// The first ">" from at that lies outside a quoted value, or end.
const char* tagEnd(const char* at, const char* end) {
    char quote = 0;
    for (; at < end; ++at) {
        if (quote != 0) {
            if (*at == quote) {
                quote = 0;
            }
        } else if (*at == '"' || *at == '\'') {
            quote = *at;
        } else if (*at == '>') {
            break;
        }
    }
    return at;
}

}  // namespace

int elementDepth(const char* text, std::size_t size, int limit) {
    if (text == nullptr) {
        return 0;
    }
    const char* at = text;
    const char* const end = text + size;
    int depth = 0;
    int deepest = 0;
    while (at < end) {
        at = static_cast<const char*>(std::memchr(at, '<', static_cast<std::size_t>(end - at)));
        if (at == nullptr) {
            break;
        }
        if (startsWith(at, end, "<!--")) {
            at = skipPast(at + 4, end, "-->");
        } else if (depth > 0 && startsWith(at, end, "<![CDATA[")) {
            // Only inside an element; elsewhere it is an unknown node.
            at = skipPast(at + 9, end, "]]>");
        } else if (startsWithDeclaration(at, end)) {
            const char* close = tagEnd(at + 5, end);
            at = close < end ? close + 1 : end;
        } else if (startsWith(at, end, "</")) {
            at = skipPast(at + 2, end, ">");
            if (depth > 0) {
                --depth;
            }
        } else if (at + 1 < end && opensElement(static_cast<unsigned char>(at[1]))) {
            const char* close = tagEnd(at + 1, end);
            const bool empty = close < end && close[-1] == '/';
            if (!empty) {
                ++depth;
                if (depth > deepest) {
                    deepest = depth;
                    if (deepest > limit) {
                        return deepest;
                    }
                }
            }
            at = close < end ? close + 1 : end;
        } else {
            // "<?...>", "<!DOCTYPE ...>" and anything else TinyXML reads as
            // an unknown node up to its ">".
            at = skipPast(at + 1, end, ">");
        }
    }
    return deepest;
}

bool withinDepth(const char* text, std::size_t size, std::string* why) {
    if (elementDepth(text, size, kMaxXmlDepth) <= kMaxXmlDepth) {
        return true;
    }
    if (why != nullptr) {
        *why = "the XML elements nest more than " + std::to_string(kMaxXmlDepth) + " levels deep";
    }
    return false;
}

bool fileWithinDepth(std::FILE* file, std::string* why) {
    if (file == nullptr) {
        if (why != nullptr) {
            *why = "no file";
        }
        return false;
    }
    std::vector<char> content;
    std::rewind(file);
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        content.insert(content.end(), buffer, buffer + got);
    }
    const bool readError = std::ferror(file) != 0;
    const int error = errno;
    std::rewind(file);
    if (readError) {
        if (why != nullptr) {
            *why = std::string("the file cannot be read: ") + std::strerror(error);
        }
        return false;
    }
    return withinDepth(content.data(), content.size(), why);
}

}  // namespace xmlnesting
