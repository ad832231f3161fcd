// The length a file's own header states, for the formats whose header
// libavformat sets aside once the data fall short of it, or gives every
// stream alike: a WAV file's data chunk size (its length is then measured
// from the bytes present) and an ASF (WMV, WMA) file's play duration
// (dropped when the file's size differs from the one its header gives,
// else copied into every stream as if each stream lasted it). A file cut
// short keeps the header it was written with, so the header's figure tells
// how much is missing; and which program wrote a Matroska file, which tells
// what its tags mean.
#pragma once

#include <cstdint>
#include <string>

namespace kovrane {

// Seconds the header of the file at path states, read from the file itself;
// formatName: libavformat's name of its format ("wav", "asf"). 0 for any
// other format, a header that states no length (a WAV data chunk written
// without its size, a broadcast ASF file) and a file that cannot be read.
// Any thread; reads at most the file's header.
double headerLength(const std::string& path, const std::string& formatName);

// Whether a RIFF chunk's size (a WAV's, an AVI's) is one that a writer
// streaming its output leaves where it does not know the length when it
// writes the header: nothing, or all bits of a signed or unsigned 32-bit
// size. Any other size is one the writer counted, however large: a long
// recording's.
bool unknownRiffSize(uint32_t size);

// The programs a Matroska file's segment information names: the library
// that muxed it ("Lavf59.27.100", "libebml v1.4.4 + libmatroska v1.7.1")
// and the application that wrote it ("mkvmerge v74.0.0 ('You Oughta Know')
// 64-bit"). Empty where the file names none or cannot be read.
struct MatroskaWriter {
    std::string muxingApp;
    std::string writingApp;
};
MatroskaWriter matroskaWriter(const std::string& path);

// The time scale of an MP4 or QuickTime file's movie header (the ticks a
// second its length is given in); 0 where it has none or cannot be read.
uint32_t movieTimeScale(const std::string& path);

}  // namespace kovrane
