// Muxing into one output file. The file is the temporary file the caller
// created (see OutputFiles.h), written through the descriptor it was made
// with, never opened again by name; errors name the final path the user
// knows.
// Owned and used by the pipeline's writer thread.
#pragma once

#include <string>
#include <vector>

#include <memory>

#include "AvHandles.h"
#include "ConvertFailure.h"
#include "DescriptorIo.h"

namespace kovrane {

// One output stream as the muxer needs it.
struct OutputStreamParams {
    const AVCodecParameters* codecpar = nullptr;  // borrowed; read during open()
    AVRational timeBase{0, 1};                    // of the packets that will come
    std::string language;                         // the stream's language tag; "" none
    std::vector<uint8_t> displayMatrix;           // a copied picture's turn; empty: none
};

class Writer {
public:
    // The muxer for format name, or the one the final path's extension names
    // when name is "". Throws StageError(BadJob) when FFmpeg knows neither.
    static const AVOutputFormat* findFormat(const std::string& name, const std::string& finalPath);
    // Whether the format wants codec headers out of band (encoder flag).
    static bool wantsGlobalHeader(const AVOutputFormat* format);
    // Whether the format can hold streams of codec id, as far as it tells.
    static bool canHold(const AVOutputFormat* format, AVCodecID id);
    // Whether the format keeps a copied picture stream's display matrix (the
    // flip and turn it is meant to be shown with). Of this FFmpeg's muxers
    // only the MP4/QuickTime family writes one (into the track header).
    static bool carriesTurn(const AVOutputFormat* format);

    // fd: open for writing on the file to write (already created, and the
    // caller's: it stays open until this object is gone); path: its name,
    // which the muxer keeps; finalPath: for messages.
    Writer(int fd, const std::string& path, const std::string& finalPath,
           const AVOutputFormat* format);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Adds the streams and writes the header; MP4/MOV get their index moved to
    // the front at the end (+faststart). Throws StageError: the kind of
    // outputError() for I/O, BadJob when the muxer refuses the streams.
    void open(const std::vector<OutputStreamParams>& streams);

    // Writes packet to output stream index; packet->time_base must be set.
    // The packet's data is taken (the packet is left blank). A decoding time
    // that does not move past the stream's last one (program streams repeat
    // the time of a sound frame now and then) is moved one tick past it, as
    // far as the container asks for strictly rising times. Throws
    // outputError() on a write failure (a full disk is DiskFull), and a
    // StageError of the source's data (StageError::inDecoding) when the
    // container refuses what the packet holds as invalid (damaged data of a
    // copied stream).
    void write(int stream, AVPacket* packet);

    // Writes the trailer, flushes, closes and syncs the file to the disk.
    // Throws outputError() when any of it fails.
    void finish();

    // Bytes in the file so far.
    int64_t bytes() const;
    const std::string& path() const { return path_; }
    const std::string& finalPath() const { return finalPath_; }

private:
    void keepDtsRising(int stream, AVPacket* packet);
    StageError refusedData(int stream, int averror) const;

    int fd_;
    std::string path_;
    std::string finalPath_;
    enginecommon::OutputFormatPtr ctx_;
    std::unique_ptr<DescriptorOutput> io_;  // freed before ctx_
    std::vector<int64_t> lastDts_;  // per stream, in its time base
    bool headerWritten_ = false;
    int64_t finalBytes_ = -1;
};

}  // namespace kovrane
