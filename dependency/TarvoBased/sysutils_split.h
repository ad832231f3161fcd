// Cutting texts into pieces: at delimiter characters, as a command line, and
// as a delimited list of hexadecimal fields.
//
// All functions are reentrant and may be called from any thread. They record
// nothing in the thread's error object; only the memory exhaustion of the
// standard containers can throw, and decode_hex_fields throws for a null text.
#pragma once

#include <string>
#include <vector>

namespace TarvoBased {

// The non-empty pieces of text between any characters of delimiters, in text
// order. Both texts end at their first zero character. An empty delimiter set
// gives the whole text as one piece (none for an empty text).
std::vector<std::string> split_string(const std::string& text, const std::string& delimiters);
std::vector<std::wstring> split_wstring(const std::wstring& text, const std::wstring& delimiters);

// Replaces arguments by the arguments of line: spaces separate them; an
// argument that starts with a double quote runs to a quote followed by a space
// or the end (and may be empty); a backslash makes a following backslash or
// quote plain and is kept before any other character. Returns the number of
// arguments.
int parse_command_line(const std::string& line, std::vector<std::string>& arguments);

// Replaces result by the bytes of the hexadecimal fields of text between the
// delimiter characters; each field is decoded as hex_to_bytes does, so a field
// of odd length adds nothing. Returns the length of result. A null text throws
// CBaseException ERR_BAD_POINTER "Bad pointer".
int decode_hex_fields(std::string& result, const char* text, std::string delimiters);

}  // namespace TarvoBased
