// The raw source of an edit timeline (CreateRawSource(0, 0, 0) of a
// "SimpleEditImporter"): the pictures and sound of its items one after
// another, each item's stretches (nested timelines resolved) cut to their
// trims, on one clock: times are milliseconds of the timeline (audio
// frames: 100 ns units), the first item starting at 0.
//
// It plays the sources as they are: item edits (crop, effects, volume,
// ...) are the converter's and the editor's work, not the preview's of a
// plain timeline (a Blu-ray title or chapter). The stream mode is kept:
// no video for an audio-only timeline, no sound for a video-only one.
//
// Each stretch's media file is opened when a side of the source first
// reaches it and closed once both sides have left it. When it opens one,
// the source tells the timeline's item-changed callback, passing itself:
// its IChangeTrack switches the streams of the stretch opened last (ids of
// that file), so the callback can choose the streams of each clip.
//
// Threads: the video side and the audio side are read from their own
// threads; Seek, the track switches and Free may come from a third. Each
// side has its own lock; the table of open stretches has one beneath them.
// The callback runs on a reading thread (or the seeking one) with that
// side's lock held and may switch tracks of this source.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "AVBased/avsource.h"
#include "AVBased/timeline.h"
#include "LiveSources.h"
#include "Timeline.h"
#include "TimelineSegments.h"

namespace stelvor {

class ImporterRegistry;
class MediaFileImporter;

class TimelineSource final : public AVBased::IAVSource, public AVBased::IChangeTrack {
public:
    using CallbackSlot = std::shared_ptr<std::atomic<AVBased::IOnItemChangedCallBack*>>;

    // Resolves the stretches of every item of timeline (reading lengths of
    // media files where nested trims need them). owner is handed to the
    // callback; registry only lends itself to the stretch importers, which
    // this source owns. Throws CBaseException (ERR_BAD_PARAM, ERR_NOT_FOUND,
    // ERR_BAD_FORMAT as resolveSegments) and std::bad_alloc.
    TimelineSource(const enginetimeline::Timeline& timeline, AVBased::ISimpleEditTimeLine* owner,
                   CallbackSlot callback, ImporterRegistry& registry,
                   const LiveSources& liveSources);
    ~TimelineSource();
    TimelineSource(const TimelineSource&) = delete;
    TimelineSource& operator=(const TimelineSource&) = delete;

    void* GetInterface(const char* name) override;
    void Free() override;
    // streamId -1 or the timeline's stream id (TimelineMovie.h). False with
    // ERR_END_OF_DATA after the last item; with the stretch's error when its
    // file cannot be opened (the callback is told with a null source).
    bool ReadFrame(AVBased::ReadFrameResult* result, int streamType, int streamId) override;
    // Positions both sides at timeMs of the timeline; at or after its end
    // both sides are at the end.
    bool Seek(uint32_t timeMs) override;

    bool SetAudioStreamID(int id) override;
    bool SetVideoStreamID(int id) override;
    bool SetSubtitleStreamID(int id) override;

private:
    struct Stretch {
        int itemIndex = 0;
        enginetimeline::Segment segment;
    };
    struct Opened {
        std::unique_ptr<MediaFileImporter> importer;
        AVBased::IAVSource* source = nullptr;  // made by importer, freed first
        int users = 0;
    };
    struct Side {
        std::mutex mutex;
        int type = 0;
        int stretch = 0;       // the stretch the side reads
        bool holding = false;  // the side holds its stretch opened
    };

    int64_t lengthOf(int stretch);
    int64_t offsetOf(int stretch);
    AVBased::IAVSource* acquire(int stretch, int64_t seekMs);
    void release(int stretch);
    void close(Opened& opened);
    void advance(Side& side);
    void read(Side& side, AVBased::ReadFrameResult* result);
    bool switchTrack(int kind, int id);

    AVBased::ISimpleEditTimeLine* owner_;
    CallbackSlot callback_;
    ImporterRegistry& registry_;
    int streamMode_;
    std::vector<Stretch> stretches_;
    Side video_;
    Side audio_;
    // Guards opened_, lengths and the stretch opened last.
    std::mutex tableMutex_;
    std::map<int, Opened> opened_;
    std::vector<int64_t> lengths_;  // by stretch, -1 until known
    int newest_ = -1;
    // Last, so that the source counts as gone only once all else is.
    LiveSources::Hold live_;
};

}  // namespace stelvor
