// The raw source of a media file: decoded pictures and audio of one chosen
// video and one chosen audio stream, with the streams switchable through
// IChangeTrack.
//
// Each source opens the file on its own, so several sources of one importer
// are independent. The video side and the audio side are read from their
// own threads (a player's); Seek and the track switches may come from a
// third. The two sides have their own locks, taken in the order video,
// audio; the packet reader has its own beneath them. A frame handed out
// stays valid until the next ReadFrame of the same kind, Seek, a track
// switch or Free.
//
// Times are source times: milliseconds (audio frames: 100 ns units) from
// the start of the file, the container's start time taken away. After a
// Seek, frames that end before the target are skipped, so the first frame
// delivered is the one shown at the target.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "AVBased/avbase_types.h"
#include "AVBased/avsource.h"
#include "DecodedAudioFrame.h"
#include "LiveSources.h"
#include "VideoFrame.h"
#include "PacketReader.h"
#include "PictureFilter.h"
#include "PictureMaker.h"
#include "SampleMaker.h"
#include "SourceChoice.h"
#include "StreamDecoder.h"

namespace stelvor {

class MediaFileSource : public AVBased::IAVSource, public AVBased::IChangeTrack {
public:
    // Opens the file at path for the choice (ids of the file's streams).
    // liveSources counts the sources of the importer that made it; the
    // source holds a count for its lifetime. Throws CBaseException (see
    // openMediaInput; ERR_NOT_FOUND for an id that is no stream of the
    // expected kind) and std::bad_alloc.
    MediaFileSource(const std::string& path, const SourceChoice& choice,
                    const LiveSources& liveSources);
    // The same over an input opened by the caller (a disc title, say).
    MediaFileSource(enginecommon::InputFormatPtr input, const SourceChoice& choice,
                    const LiveSources& liveSources);
    virtual ~MediaFileSource();
    MediaFileSource(const MediaFileSource&) = delete;
    MediaFileSource& operator=(const MediaFileSource&) = delete;

    void* GetInterface(const char* name) override;
    void Free() override;
    bool ReadFrame(AVBased::ReadFrameResult* result, int streamType, int streamId) override;
    bool Seek(uint32_t timeMs) override;

    bool SetAudioStreamID(int id) override;
    bool SetVideoStreamID(int id) override;
    bool SetSubtitleStreamID(int id) override;

protected:
    // Called with each decoded picture, before it is handed out, under the
    // video side's lock: a subclass may draw into it (its pts is in the
    // video stream's time base).
    virtual void decoratePicture(AVFrame& picture) { (void)picture; }
    // Called after the source was positioned anew (a seek or a switch),
    // under both sides' locks.
    virtual void repositioned() {}
    PacketReader& reader() { return reader_; }
    // The index of the stream with that id and type; throws ERR_NOT_FOUND.
    int streamIndexOf(int id, int type) const;

private:
    // One side of the source: the chosen stream of a kind and its decoder.
    struct Track {
        std::mutex mutex;
        int type = 0;
        int id = -1;
        std::unique_ptr<StreamDecoder> decoder;
        // The filter that flips and turns the chosen picture stream's
        // pictures upright as its display matrix asks; "" when they need
        // neither.
        std::string turn;
        // Source milliseconds of the next wanted frame after a Seek; -1 none.
        int64_t skipUntilMs = -1;
        // Source milliseconds of the last frame handed out; -1 none yet.
        int64_t lastMs = -1;
    };

    void select(Track& track, int id);
    void seekLocked(int64_t timeMs);
    int64_t currentPositionMs() const;
    enginecommon::FramePtr nextWanted(Track& track, int64_t* timeMs, int64_t* durationMs);
    void readVideo(AVBased::ReadFrameResult* result);
    void readAudio(AVBased::ReadFrameResult* result);
    bool switchTrack(Track& track, int id);

    PacketReader reader_;
    std::vector<int> ids_;   // by stream index
    int64_t startTime_ = 0;  // AV_TIME_BASE units
    Track video_;
    Track audio_;
    std::atomic<int> subtitleId_{-1};
    PictureMaker pictures_;
    enginecommon::PictureFilter turner_;  // pictures of a stream meant to be seen turned
    SampleMaker samples_;
    std::unique_ptr<enginecommon::VideoFrame> videoFrame_;
    std::unique_ptr<DecodedAudioFrame> audioFrame_;
    // Last, so that the source counts as gone only once all else is.
    LiveSources::Hold live_;
};

}  // namespace stelvor
