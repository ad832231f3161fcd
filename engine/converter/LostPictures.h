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

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "StreamLengths.h"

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
    // Whether a frame came; where the first one started and where the
    // frames ended (the latest end of any).
    bool started() const { return started_; }
    double first() const { return first_; }
    double end() const { return end_; }

private:
    double end_;  // where the frame before ended
    double first_ = 0;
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

// Where a picture stream's pictures lie in the source: how many it gave,
// from where (the first one's start) to where (the latest end of any), in
// seconds of the source from its first timestamp.
struct PictureSpan {
    long given = 0;
    double first = 0;
    double end = 0;
};

// Throws StageError(SourceDamaged), as damage where the pictures stop, when
// pictures whose stream declares its own length stop short of the end it
// owes within the range (owed: its declaration, its end the range's where
// that comes first) by more than its grounds allow (endAllowance, of a
// picture's display time as they came, for the range from `from`): a
// demuxer that loses its way in damaged data may give no further pictures
// while the sound goes on, and a file may hold fewer pictures than its
// track states; the output would lack them (or show the last one frozen in
// their place).
void judgeDeclaredPicturesEnd(const std::string& source, const PictureSpan& pictures,
                              const DeclaredLength& owed, double from);

// Throws StageError(SourceDamaged), as damage where the sound stops, when a
// sound stream that declares its own length, read to soundEnd (seconds of
// the source), stops short of the end it owes within the range (owed, as
// for the pictures) by more than its grounds allow for frames of
// frameSeconds: the output would lack the rest.
void judgeDeclaredSoundEnd(const std::string& source, double soundEnd, const DeclaredLength& owed,
                           double frameSeconds, double from);

// Throws as judgeDeclaredPicturesEnd for pictures whose stream declares no
// length of its own, which may be shorter than the sound: they owe owedEnd
// (the range's end, as far as the sound goes) only where the sound, the
// gaps of the source's sound over the range, lacks most of the stretch
// after them too (data lost, not a shorter stream), and only by more than
// tolerance seconds and a few per cent of their pictures.
void judgePicturesEnd(const std::string& source, const PictureSpan& pictures, double owedEnd,
                      const StreamGaps& sound, double tolerance);

// A stretch with no picture between two pictures of a stream.
struct PictureHole {
    double from = 0;  // where the picture before it ends
    double to = 0;    // where the next one begins
};

// The holes of a copied picture stream worth decoding across to tell
// damage from a pause (HoleProbe.h): pictures (their start and length, in
// seconds of the source, in any order; a length of 0 taken as the usual
// step between them) more than half a picture apart where the sound's gaps
// (null: no sound) lack most of the stretch too, or two pictures or more
// apart however the sound goes on; the `most` longest.
std::vector<PictureHole> copiedHoles(std::vector<std::pair<double, double>> pictures,
                                     const StreamGaps* sound, std::size_t most);

}  // namespace kovrane
