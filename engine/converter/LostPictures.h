// Where damage in a source left a picture stream without pictures. A
// decoder that refuses the packets of a damaged stretch gives no pictures
// for it, and a demuxer that loses its way in damaged data gives no packets;
// either way the next picture comes after a gap, which the output fills
// with the picture before it (a frame-rate filter repeats it, or it simply
// stays up). Such an output can hold the pictures its length takes while a
// long stretch of it is one frozen picture. The gaps of a decoded stream
// are noted as its frames come (StreamGaps, one per stream, used by the
// thread that decodes it); a gap in the pictures counts as pictures the
// source did not give when the decoder met damage across it or, past the
// first picture of a source met with damage, the sound has a gap there too
// (data lost, not a scene that holds still), and judgeLostPictures tells
// when too many are missing. Streams that merely begin after the range's
// start (after another stream of the file) and a source read without any
// damage whose pictures and sound pause together lose nothing.
#pragma once

#include <string>
#include <vector>

namespace kovrane {

class StreamGaps {
public:
    struct Gap {
        double from = 0;       // where the frame before ended
        double to = 0;         // where the next one starts
        double step = 0;       // how long the frame before lasted
        bool damaged = false;  // the decoder met damage across it
        bool leading = false;  // before the stream's first frame of the range
    };

    // rangeStart: where the converted range begins, in seconds of the
    // source from its first timestamp. least: the shortest gap noted, in
    // seconds; 0: half a frame.
    StreamGaps(double rangeStart, double least) : end_(rangeStart), least_(least) {}

    // A decoded frame of the range, in order: start seconds of the source
    // (from its first timestamp), lasting duration seconds (0: unknown);
    // damage: what the stream's decoder has counted as damage so far.
    void frame(double start, double duration, long damage);

    const std::vector<Gap>& gaps() const { return gaps_; }

private:
    double end_;  // where the frame before ended
    double least_;
    double duration_ = 0;  // how long it lasted; 0: unknown
    long damage_ = 0;      // the decoder's count when it came
    bool started_ = false;  // a frame came
    std::vector<Gap> gaps_;
};

// Throws StageError(SourceDamaged), as damage at the first lost stretch,
// when the given pictures (a picture stream's pictures of the range) fall
// more than a few per cent short of those the range holds, the pictures of
// its gaps lost to damage counted (each gap's length at the rate of the
// picture before it): the output's picture count would be met by repeats.
// sound: the gaps of the source's sound over the same range, telling of
// lost data past the first picture; null: none, or a source read without
// any damage, whose pauses are its own.
void judgeLostPictures(const std::string& source, long given, const StreamGaps& pictures,
                       const StreamGaps* sound);

}  // namespace kovrane
