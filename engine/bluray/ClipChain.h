// Several clips of a Blu-ray title (or of a range of its chapters) read as
// one source: each clip cut to its in and out, one after another, on one
// time line whose timestamps run on without gap or jump where two clips
// meet. Everything after the reader treats the chain like one media file.
//
//   clip 1 [in, out) ──▶ clip 2 [in, out) ──▶ ... (each opened when reached)
//        └─ timestamps of clip k moved to follow clip k-1 ─┘
//
// The chain's streams are those of its first clip: its inputs' description
// (context()) is the first clip's own, with the durations the chain's. A
// later clip's stream continues the first clip's stream of the same id, or
// the stream its part names for the chosen video, sound and subtitles
// (ChainPart); other streams of later clips are left out. A clip's time
// line, which its part's in and out count in, begins where its clip
// information says its pictures start. Packets shown past a clip's out are
// dropped, but for the last clip's pictures decoded before it (as a file's
// data holds them: the reader's user leaves out what shows after its
// range); so are those before the in of a later clip (its pictures from
// its first key frame there, its sound from a little before, to meet the
// clip before). A packet whose decoding time would not follow its stream's
// previous one (sound overlapping the meeting point) is dropped, so that
// stream copies stay valid.
//
// A clip whose data ends before the out its part names by more than its
// last frame and the play list's tick (a stream file cut short, a clip
// that lost its last pictures) ends the chain there: shortClip() then says
// which clip, how far its data went and how far it should have played.
//
// One thread uses a chain at a time.
#pragma once

#include <string>
#include <vector>

#include "AvHandles.h"
#include "ChainPart.h"

namespace enginebluray {

// How far short of what it must play a clip (or any source's stream, as the
// converter judges their lengths) may end at most, as a share of it: one
// that lost a fifth is not complete, however long its frames.
constexpr double kMostLost = 0.2;

class ClipChain {
public:
    // Opens the first clip (and reads the length of any clip without an
    // out). interrupt (may be null) is installed in every clip's input.
    // Throws enginecommon::EngineError: ERR_BAD_PARAM for no parts or an
    // in past an out; what openDiscFile throws for a clip.
    ClipChain(ClipList parts, const AVIOInterruptCB* interrupt);
    ~ClipChain();
    ClipChain(const ClipChain&) = delete;
    ClipChain& operator=(const ClipChain&) = delete;

    // The description of the chain's streams, valid while the chain lives.
    // Its time line is the first clip's, its start time where that clip's
    // pictures start: the chain starts at the first part's in and lasts
    // length().
    AVFormatContext* context() const { return first_.get(); }
    double length() const { return length_; }
    // Whether every part names its out, so that length() is what the disc's
    // play list says rather than what the clip files measure.
    bool lengthDeclared() const { return lengthDeclared_; }

    struct Shortfall {
        std::string path;  // the clip file
        double reach = 0;  // seconds of the clip its data reaches
        double out = 0;    // seconds of the clip it should play to
    };
    // The clip that ended the chain early; null while none did.
    const Shortfall* shortClip() const { return shortClip_.path.empty() ? nullptr : &shortClip_; }
    // The clip being read, for messages.
    const std::string& currentPath() const;

    // As av_read_frame: 0 with the next packet of the chain (stream_index
    // and timestamps of context()), AVERROR_EOF after the last clip, another
    // negative code for a read error of the current clip (the next call reads
    // on). A later clip that cannot be opened ends the chain with
    // AVERROR_INVALIDDATA.
    int read(AVPacket* packet);
    // As avformat_seek_file to the last key frame at or before seconds of
    // the chain's time line (counted from context()'s start time).
    int seek(double seconds);
    // Every clip's demuxer drops the streams (of context()) not listed.
    void keepOnly(const std::vector<int>& indexes);

    // The input's end of data, for read errors: the current clip's.
    bool atEnd() const;

private:
    struct Part {
        ChainPart spec;
        double base = 0;    // where it starts on the chain's time line
        double length = 0;  // seconds it plays
        bool outGiven = false;  // spec.out came with the part, not from the file
    };
    struct StreamState {
        int64_t lastDts;
        bool past = false;     // past the current clip's out
        bool started = false;  // a key frame was passed on (video of later clips)
    };

    AVFormatContext* input() const;
    // Makes part index the current clip, positioned at clipSeconds of it
    // (its start when 0); avformat_seek_file's result.
    int enterPart(std::size_t index, double clipSeconds);
    void mapStreams();
    void applyDiscard();
    bool clipDone() const;
    bool advance();
    // At the end of the current clip's data: false (and shortClip() set)
    // when the data stopped before the part's out by more than their last
    // frame and the play list's tick.
    bool clipComplete();

    std::vector<Part> parts_;
    AVIOInterruptCB interrupt_{nullptr, nullptr};
    enginecommon::InputFormatPtr first_;
    enginecommon::InputFormatPtr other_;  // the current clip when it is not the first
    std::size_t current_ = 0;
    double firstStart_ = 0;    // seconds of the first clip's start time
    double currentStart_ = 0;  // the same of the current clip
    double length_ = 0;
    bool lengthDeclared_ = true;
    double clipReach_ = -1;  // seconds of the current clip its packets reached; -1 none yet
    double clipFrame_ = 0;   // seconds of the longest frame of the current clip read
    Shortfall shortClip_;
    std::vector<int> map_;  // current clip's stream index to the chain's, -1 dropped
    std::vector<StreamState> states_;
    std::vector<int> kept_;  // empty: all
};

// Opens a clip file, plain or inside an image, and reads its stream
// information. Throws EngineError: ERR_NOT_FOUND when it is missing,
// ERR_BAD_FORMAT when it holds no media that can be read, ERR_BAD_STATE for
// a file of a protected disc.
enginecommon::InputFormatPtr openDiscFile(const std::string& path,
                                          const AVIOInterruptCB* interrupt = nullptr);

}  // namespace enginebluray
