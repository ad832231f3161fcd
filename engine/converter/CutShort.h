// Whether a file's bytes end before its own structure says they do, as a
// download or a copy that did not finish leaves a file: the sizes a file
// states of itself (a Matroska segment's, or where the segment's size is
// unknown each of its elements', a cluster's among them; each top MP4 box's;
// each RIFF chunk's of an AVI or a WAV, but for the sizes streaming writers
// leave unknown) and the units formats that state no length are made of (a
// DVD's 2048-byte packs, a transport stream's packets and its sound's PES
// packets, whose length their header states; an Ogg page, and the packet
// its last page says goes on). A file that states nothing of the kind (a
// Matroska file streamed without sizes, a transport stream that ends on a
// whole packet) is not told cut: only what the bytes show is.
#pragma once

#include <string>

namespace kovrane {

struct CutShort {
    bool cut = false;
    // Where the file ends, in words: "inside its Matroska segment of 477769
    // bytes, of which the file holds 334421".
    std::string where;
};

// The file at path, of libavformat's format formatName ("matroska,webm",
// "mov,mp4,m4a,3gp,3g2,mj2", "avi", "wav", "mpeg", "mpegts", "ogg"); any
// other format, and a file that cannot be read, is not told cut. Reads the
// heads of the file's top elements, or its last megabyte.
CutShort cutShort(const std::string& path, const std::string& formatName);

// Whether the RIFF file at path (an AVI) states more bytes than it holds: a
// file cut short, which lost the index written at its end, so that only its
// stream headers still count its frames. False for a whole file, one whose
// writer left its sizes unknown, and one that cannot be read.
bool riffCutShort(const std::string& path);

}  // namespace kovrane
