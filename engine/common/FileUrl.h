// A file system path as FFmpeg's open calls must be given it. FFmpeg reads
// the text before a ":" as a protocol name, so a relative path such as
// "take:2.mp4" fails with "Protocol not found"; naming the file protocol
// ("file:take:2.mp4") opens every path as the file it is. Every path the
// engine hands to libavformat (inputs, outputs, read-backs, subtitle files
// of filters) goes through here.
#pragma once

#include <string>

namespace enginecommon {

// "file:" + path; "" stays "".
std::string FileUrl(const std::string& path);

}  // namespace enginecommon
