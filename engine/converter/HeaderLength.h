// The length a file's own header states, for the formats whose header
// libavformat sets aside once the data fall short of it: a WAV file's data
// chunk size (its length is then measured from the bytes present) and an
// ASF (WMV, WMA) file's play duration (dropped when the file's size differs
// from the one its header gives). A file cut short keeps the header it was
// written with, so the header's figure tells how much is missing.
#pragma once

#include <string>

namespace kovrane {

// Seconds the header of the file at path states, read from the file itself;
// formatName: libavformat's name of its format ("wav", "asf"). 0 for any
// other format, a header that states no length (a WAV data chunk written
// without its size, a broadcast ASF file) and a file that cannot be read.
// Any thread; reads at most the file's header.
double headerLength(const std::string& path, const std::string& formatName);

}  // namespace kovrane
