/*
 * Builds the movie description of a timeline in one walk over its items. An item is split into
 * segments, whose lengths add up to the playing time and whose facts fill in the first video and
 * the first audio stream found; the two may come from different items. One cache serves the whole
 * walk, so segments that share a file share its facts. The result is assembled in a local and
 * swapped into the caller's movie at the end.
 */
#include "TimelineMovie.h"

#include <map>
#include <optional>

#include "BaseException.h"
#include "EngineError.h"
#include "SourceFacts.h"
#include "TimelineSegments.h"

namespace stelvor {
namespace {

using enginetimeline::Item;
using enginetimeline::Segment;

// Reads each media file once per description.
class FactsCache {
public:
    // Null means that nothing is known: the source has an importer name, or its file could not be
    // read. The pointer leads into the map, whose elements stay in place when others are added, so
    // it holds as long as the cache.
    const SourceFacts* of(const std::string& url, const std::string& importer) {
        if (!importer.empty()) {
            return nullptr;  // disc sources are not read here
        }
        auto found = facts_.find(url);
        if (found == facts_.end()) {
            std::optional<SourceFacts> facts;
            try {
                facts = probeSource(url);
            } catch (const CBaseException&) {
                // An unreadable source adds nothing to the description.
            }
            // A failed probe is stored as an empty entry, so the same file is not tried again for
            // a later segment.
            found = facts_.emplace(url, facts).first;
        }
        return found->second ? &*found->second : nullptr;
    }

private:
    std::map<std::string, std::optional<SourceFacts>> facts_;
};

int64_t itemLength(const Item& item, FactsCache& cache, SourceFacts* first) {
    const enginetimeline::SourceLength lengthOf = [&](const std::string& url,
                                                      const std::string& importer) {
        const SourceFacts* facts = cache.of(url, importer);
        return facts ? facts->durationMs : int64_t{-1};
    };
    std::vector<Segment> segments;
    try {
        segments = enginetimeline::resolveSegments(item, lengthOf);
    } catch (const enginecommon::EngineError&) {
        // An item that cannot be resolved takes no time and gives no stream facts, instead of
        // failing the whole description.
        return 0;
    }
    int64_t total = 0;
    // Facts the program handed over stand for the item's own source.
    const SourceFacts given = factsOf(item.sourceFormat);
    for (const Segment& segment : segments) {
        const SourceFacts* facts =
            item.hasSourceFormat ? &given : cache.of(segment.url, segment.importerName);
        if (facts != nullptr) {
            if (!first->hasVideo && facts->hasVideo) {
                first->hasVideo = true;
                first->width = facts->width;
                first->height = facts->height;
                first->frameRate = facts->frameRate;
                first->videoExtra = facts->videoExtra;
                first->pixelAspectNum = facts->pixelAspectNum;
                first->pixelAspectDen = facts->pixelAspectDen;
            }
            if (!first->hasAudio && facts->hasAudio) {
                first->hasAudio = true;
                first->sampleRate = facts->sampleRate;
                first->channels = facts->channels;
            }
        }
        int64_t length = segment.lengthMs;
        // A negative length means that the segment runs to the end of its source. A source of
        // 10000 ms trimmed at 2000 gives 8000, and a trim past the end gives 0. With the duration
        // unknown too, the clamp below counts the segment as 0.
        if (length < 0 && facts != nullptr && facts->durationMs >= 0) {
            length = std::max<int64_t>(facts->durationMs - segment.trimStartMs, 0);
        }
        total += std::max<int64_t>(length, 0);
    }
    return total;
}

}  // namespace

void describeTimeline(const enginetimeline::Timeline& timeline, const std::string& name,
                      AVBased::MovieInfo* movie) {
    FactsCache cache;
    SourceFacts first;
    int64_t totalMs = 0;
    for (const Item& item : timeline.items) {
        totalMs += itemLength(item, cache, &first);
    }
    const bool video = first.hasVideo &&
                       timeline.streamMode != AVBased::ISimpleEditTimeLine::STREAM_MODE_AUDIO_ONLY;
    const bool audio = first.hasAudio &&
                       timeline.streamMode != AVBased::ISimpleEditTimeLine::STREAM_MODE_VIDEO_ONLY;
    AVBased::MovieInfo made;
    made.name = AVBased::detail::DuplicateText(name.c_str());
    made.id = 0;
    made.streamCount = (video ? 1 : 0) + (audio ? 1 : 0);
    made.streams = made.streamCount ? new AVBased::StreamInfo[made.streamCount] : nullptr;
    uint32_t next = 0;
    if (video) {
        // Video comes first when both are present; without it, audio takes index 0.
        AVBased::StreamInfo& s = made.streams[next++];
        s.type = AVBased::STREAM_TYPE_VIDEO;
        s.id = kTimelineVideoStreamId;
        s.width = first.width;
        s.height = first.height;
        s.frameRate = first.frameRate;
        s.videoExtra = first.videoExtra;
        s.pixelAspectNum = first.pixelAspectNum;
        s.pixelAspectDen = first.pixelAspectDen;
        s.duration = totalMs / 1000.0;
    }
    if (audio) {
        AVBased::StreamInfo& s = made.streams[next++];
        s.type = AVBased::STREAM_TYPE_AUDIO;
        s.id = kTimelineAudioStreamId;
        s.sampleRate = first.sampleRate;
        s.channels = first.channels;
        s.duration = totalMs / 1000.0;
    }
    // The allocations are done by now, so running out of memory above leaves the caller's movie as
    // it was.
    movie->ClearMovieInfo();
    movie->Swap(made);
}

}  // namespace stelvor
