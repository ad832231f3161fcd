// Names of the hidden files and folders an output is made under before it
// takes its final name (".<name>.<random>.part", ".<name>.partial-<pid>"):
// they must fit the folder's limit on a name's length whenever the final
// name does, so the final name's stem is shortened in them where needed.
// A final name beyond that limit is refused before any work
// (overlongNameReason).
#pragma once

#include <cstddef>
#include <string>

namespace enginecommon {

// The longest name the file system of folder takes, in bytes (255 when it
// does not say).
std::size_t nameLimit(const std::string& folder);

// name cut to at most room bytes, never inside a UTF-8 character.
std::string fitName(const std::string& name, std::size_t room);

// "" when the last name of path fits the limit of its folder's file
// system; else the reason it cannot be made, naming the name, its length
// and the limit.
std::string overlongNameReason(const std::string& path);

// "." + name + tail, name shortened (fitName) so that the whole fits the
// limit of folder; tail is kept whole.
std::string hiddenName(const std::string& folder, const std::string& name,
                       const std::string& tail);

}  // namespace enginecommon
