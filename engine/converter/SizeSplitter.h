// Output split by size: "<name>_Part1.<ext>", "<name>_Part2.<ext>", ... each
// at most maxBytes. Cuts fall on key frames of the anchor stream (the video,
// else the first stream), so every part plays on its own and starts at time
// zero. Packets are held back one key-frame interval at a time; the interval
// goes into the current part when it fits, else it starts the next part.
// An interval is complete once every other picture and sound stream has
// reached its end or ended (endStream), however far the streams' encoders
// run apart, and its packets go out in the order of their decoding times:
// the parts depend on the packets alone, never on which stage ran first.
// A single interval larger than the limit cannot be split and fails the task
// (SplitImpossible) rather than breaking the promise. When everything fits
// into one part, the file keeps the plain final name.
// Used by the writer thread only.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "OutputTarget.h"

namespace kovrane {

class SizeSplitter : public OutputTarget {
public:
    // types: media type of every output stream; anchor: index of the stream
    // whose key frames are the cut points.
    SizeSplitter(const std::string& finalPath, const AVOutputFormat* format, int64_t maxBytes,
                 std::vector<AVMediaType> types, int anchor);
    ~SizeSplitter() override;

    void open(const std::vector<OutputStreamParams>& streams) override;
    void write(int stream, enginecommon::PacketPtr packet) override;
    void endStream(int stream) override;
    void finish() override;
    int64_t bytesWritten() const override;
    std::vector<TemporaryOutput*> files() override;
    void commit(const ReplaceableFiles& replaceable) override;
    std::vector<std::string> finalPaths() const override;
    std::string writtenPath() const override { return finalPath_; }
    // A part is given the packets of its stretch alone: one after the
    // sound's end holds none of it.
    std::vector<std::vector<bool>> streamsGiven() const override { return given_; }

    // Upper estimate of a file holding payload bytes in packets packets.
    int64_t estimate(int64_t payload, int64_t packets) const;

private:
    struct Held {
        int stream;
        enginecommon::PacketPtr packet;
        double time;   // presentation time, seconds
        double order;  // decoding time, seconds
        int segment;  // anchor packets: their key-frame interval
    };

    bool segmentComplete(std::size_t k) const;
    void flushSegments(bool final);
    void writeSegment(std::vector<Held>& segment, double start);
    std::vector<Held> interleaved(std::vector<Held>& segment) const;
    void startPart(double origin);
    void endPart();
    // Notes the parts, finished, as a series taking the names of
    // finalPath_'s parts (TarvoBased::noteSeries), so that a kill before
    // each has its name leaves them, told, to the next sweep; false, logged,
    // when they cannot be noted.
    bool noteSeries() const;
    // Takes the parts committed back (TemporaryOutput::takeBack); false
    // when one could not go back.
    static bool takeBack(const std::vector<TemporaryOutput*>& committed);

    std::string finalPath_;
    const AVOutputFormat* format_;
    int64_t limit_;
    std::vector<AVMediaType> types_;
    int anchor_;
    bool anchorAllKeys_;
    std::vector<OutputStreamParams> streams_;

    std::deque<Held> held_;
    std::vector<double> cuts_;    // start times of the anchor's key-frame intervals
    std::vector<double> latest_;  // per stream: latest time seen
    std::vector<bool> ended_;     // per stream: its last packet came
    int64_t heldBytes_ = 0;
    bool heldTooMuch_ = false;
    std::size_t nextSegment_ = 0;

    std::vector<std::unique_ptr<TemporaryOutput>> files_;
    std::unique_ptr<Writer> writer_;
    double partOrigin_ = 0;
    int64_t partPayload_ = 0;
    int64_t partPackets_ = 0;
    int partSegments_ = 0;
    int64_t closedBytes_ = 0;
    std::vector<std::vector<bool>> given_;  // per part: the streams it was given packets of
};

}  // namespace kovrane
