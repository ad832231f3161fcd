#include "sysutils_split.h"

#include "BaseException.h"
#include "sysutils_text.h"

namespace TarvoBased {

namespace {

template <class Char>
std::vector<std::basic_string<Char>> splitAtAny(const std::basic_string<Char>& text,
                                                const std::basic_string<Char>& delimiters) {
    // Both texts count only up to their first zero character.
    const std::basic_string<Char> set(delimiters.c_str());
    std::vector<std::basic_string<Char>> pieces;
    std::basic_string<Char> piece;
    for (const Char* c = text.c_str(); *c; ++c) {
        if (set.find(*c) != std::basic_string<Char>::npos) {
            if (!piece.empty()) {
                pieces.push_back(piece);
                piece.clear();
            }
        } else {
            piece += *c;
        }
    }
    if (!piece.empty()) {
        pieces.push_back(piece);
    }
    return pieces;
}

enum class ParseState { Normal, Quoted, Escape };

}  // namespace

std::vector<std::string> split_string(const std::string& text, const std::string& delimiters) {
    return splitAtAny(text, delimiters);
}

std::vector<std::wstring> split_wstring(const std::wstring& text, const std::wstring& delimiters) {
    return splitAtAny(text, delimiters);
}

int parse_command_line(const std::string& line, std::vector<std::string>& arguments) {
    arguments.clear();
    std::string current;
    ParseState state = ParseState::Normal;
    ParseState remembered = ParseState::Normal;
    for (const char* c = line.c_str(); *c; ++c) {
        switch (state) {
            case ParseState::Normal:
                if (*c == '\\') {
                    state = ParseState::Escape;
                    remembered = ParseState::Normal;
                } else if (*c == ' ') {
                    if (!current.empty()) {
                        arguments.push_back(current);
                        current.clear();
                    }
                } else if (*c == '"' && current.empty()) {
                    state = ParseState::Quoted;
                    remembered = ParseState::Quoted;
                } else {
                    current += *c;
                }
                break;
            case ParseState::Quoted:
                if (*c == '\\') {
                    state = ParseState::Escape;
                    remembered = ParseState::Quoted;
                } else if (*c == '"' && (c[1] == ' ' || c[1] == '\0')) {
                    // A closing quote ends the argument even when it is empty.
                    arguments.push_back(current);
                    current.clear();
                    state = ParseState::Normal;
                    remembered = ParseState::Normal;
                } else {
                    current += *c;
                }
                break;
            case ParseState::Escape:
                if (*c != '\\' && *c != '"') {
                    current += '\\';
                }
                current += *c;
                state = remembered;
                break;
        }
    }
    if (!current.empty()) {
        arguments.push_back(current);
    }
    return static_cast<int>(arguments.size());
}

int decode_hex_fields(std::string& result, const char* text, std::string delimiters) {
    if (!text) {
        TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
    }
    result.clear();
    for (std::string& field : split_string(text, delimiters)) {
        std::string bytes;
        if (hex_to_bytes(field, bytes) > 0) {
            result += bytes;
        }
    }
    return static_cast<int>(result.size());
}

}  // namespace TarvoBased
