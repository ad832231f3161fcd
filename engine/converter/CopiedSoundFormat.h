// The format a copied AAC sound declares packet by packet. Packets that
// carry their own header (ADTS, as transport streams carry AAC) may change
// the channel count or the sample rate between them, as a broadcast
// switching from stereo to 5.1 does. A container that keeps a track's sound
// format once, in its header (MP4, MOV, Matroska, FLV), writes the packets
// without their headers and labels all of them with the first format: what
// follows a change does not decode (other channels), or plays at the wrong
// speed (another rate). Such a copy is refused when the change is met; a
// transport stream keeps each packet's header and copies it as it is.
// Used by the reader thread of one task.
#pragma once

#include <string>

extern "C" {
#include <libavformat/avformat.h>
}

namespace kovrane {

class CopiedSoundFormat {
public:
    // Whether a copy of stream into format needs watching: AAC into a
    // container that keeps codec headers out of band.
    static bool needed(const AVStream* stream, const AVOutputFormat* format);

    // stream: the source's, named in the reason as source's stream.
    CopiedSoundFormat(const AVStream* stream, const AVOutputFormat* format, std::string source);

    // Throws StageError(BadJob) once the packets declare one format other
    // than the first one's for several packets in a row (an odd header is a
    // damaged packet, not a change). seconds: the packet's time in the
    // source, for the reason.
    void check(const AVPacket& packet, double seconds);

private:
    struct Format {
        int sampleRate = 0;
        int channels = 0;  // 0: named by the packet's own element, not its header
        bool operator==(const Format& o) const {
            return sampleRate == o.sampleRate && channels == o.channels;
        }
    };
    // The format an ADTS header declares; false when the packet has none.
    static bool headerFormat(const AVPacket& packet, Format* format);
    static std::string describe(const Format& format);

    int streamIndex_;
    std::string codec_;
    std::string container_;
    std::string source_;
    bool known_ = false;
    Format first_;
    Format next_;           // the other format the last packets declare
    int differing_ = 0;     // packets in a row in it
    double changedAt_ = 0;  // the first of them
};

}  // namespace kovrane
