// XmlNesting: how deep the elements of an XML text nest, measured before
// TinyXML parses it. TinyXML descends one recursion per element level (and
// again when it deletes the tree), so a file nested tens of thousands of
// levels deep exhausts the stack of whatever thread reads it. Every reader of
// XML in the program and in the engine libraries checks its input here
// first and refuses a file nested deeper than kMaxXmlDepth.
//
// The count follows TinyXML's own reading: "<" followed by a letter, "_" or
// a byte of a multi-byte character opens an element, "</" closes one, "/>"
// ends an empty one; comments, CDATA sections, declarations and other "<!"
// or "<?" constructs open nothing; quoted attribute values may hold any
// character. Malformed text is counted the same way, so the depth found is
// never below the depth TinyXML would reach. Pure functions; any thread.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace xmlnesting {

// Far above any file this system writes or installs (profiles, timelines,
// configuration files nest fewer than ten levels), far below what a thread's
// stack takes.
constexpr int kMaxXmlDepth = 256;

// The deepest element nesting of size bytes at text, counted up to limit + 1
// (the count stops there).
int elementDepth(const char* text, std::size_t size, int limit = kMaxXmlDepth);

// True when text nests at most kMaxXmlDepth levels; otherwise false with
// the reason in *why (may be null), e.g. "the XML elements nest more than
// 256 levels deep".
bool withinDepth(const char* text, std::size_t size, std::string* why);

// Reads the open file from its start to its end, answers withinDepth for
// its content and puts the file back at its start, so that the caller's
// parser reads the same bytes. A read error is a false answer with its
// reason.
bool fileWithinDepth(std::FILE* file, std::string* why);

// Has document (a TiXmlDocument) load the file at path with encoding once
// its depth was checked, from the same open file. False when the file
// cannot be opened, nests too deep or does not parse, with the reason in
// *why (TinyXML's description and line for a parse error).
template <class Document, class Encoding>
bool loadFileWithinDepth(Document& document, const std::string& path, Encoding encoding,
                         std::string* why) {
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::string reason;
    const std::unique_ptr<std::FILE, Closer> file(std::fopen(path.c_str(), "rbe"));
    if (!file) {
        reason = std::strerror(errno);
    } else if (fileWithinDepth(file.get(), &reason)) {
        if (document.LoadFile(file.get(), encoding)) {
            return true;
        }
        reason = std::string(document.ErrorDesc() ? document.ErrorDesc() : "parse error") +
                 " at line " + std::to_string(document.ErrorRow());
    }
    if (why != nullptr) {
        *why = reason;
    }
    return false;
}

}  // namespace xmlnesting
