// The length a file's own header states, for the formats whose header
// libavformat sets aside once the data fall short of it, or gives every
// stream alike: a WAV file's data chunk size (its length is then measured
// from the bytes present) and an ASF (WMV, WMA) file's play duration
// (dropped when the file's size differs from the one its header gives,
// else copied into every stream as if each stream lasted it). A file cut
// short keeps the header it was written with, so the header's figure tells
// how much is missing; and whether an AVI file was cut short.
#pragma once

#include <string>

namespace kovrane {

// Seconds the header of the file at path states, read from the file itself;
// formatName: libavformat's name of its format ("wav", "asf"). 0 for any
// other format, a header that states no length (a WAV data chunk written
// without its size, a broadcast ASF file) and a file that cannot be read.
// Any thread; reads at most the file's header.
double headerLength(const std::string& path, const std::string& formatName);

// Whether the RIFF file at path (an AVI) states more bytes than it holds: a
// file cut short, which lost the index written at its end, so that only its
// stream headers still count its frames. False for a whole file, one whose
// writer left its sizes uncounted, and one that cannot be read.
bool riffCutShort(const std::string& path);

}  // namespace kovrane
