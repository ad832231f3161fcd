#include "TimelinePlan.h"

#include <cmath>
#include <limits>

#include "AVBased/avimporter.h"
#include "AVBased/profile.h"
#include "AVBased/timeline.h"
#include "ConvertFailure.h"
#include "EffectRegistry.h"
#include "EngineError.h"
#include "NumberText.h"
#include "Reader.h"
#include "SourceLocator.h"
#include "TimelineFile.h"
#include "TimelineSegments.h"

namespace kovrane {

namespace {

using enginetimeline::Item;
using enginetimeline::Timeline;

void append(std::string& chain, const std::string& filter) {
    if (filter.empty() || filter == "null") {
        return;
    }
    chain += (chain.empty() ? "" : ",") + filter;
}

std::string subtitleFilters(const std::string& path, double sourceStart) {
    const std::string burn = enginecommon::SubtitleFilter(path);
    if (burn.empty() || std::fabs(sourceStart) < 1e-9) {
        return burn;
    }
    // The subtitle file is timed by the source; the pictures here start at
    // sourceStart.
    const std::string shift = enginecommon::NumberText(sourceStart);
    return "setpts=PTS+" + shift + "/TB," + burn + ",setpts=PTS-" + shift + "/TB";
}

StageError timelineError(const enginecommon::EngineError& e) {
    return StageError(FailureKind::BadJob, e.what());
}

// Whether an item does anything but play a stretch of its source.
bool hasEdits(const Item& item) {
    return item.crop.any() || !item.effects.empty() || !item.overlays.empty() ||
           !item.audio.path.empty() || item.fadeInMs != 0 || item.fadeOutMs != 0 ||
           item.deinterlace || item.volume != 1.0 || !item.subtitlePath.empty();
}

std::function<std::string(double)> fadeFilters(const Item& item) {
    const int in = item.fadeInMs;
    const int out = item.fadeOutMs;
    if (in <= 0 && out <= 0) {
        return {};
    }
    return [in, out](double seconds) {
        if (seconds <= 0) {
            // Without a length only the fade-in can be placed.
            return enginecommon::AudioFadeFilter(in, 0, std::numeric_limits<int32_t>::max());
        }
        return enginecommon::AudioFadeFilter(in, out, std::llround(seconds * 1000.0));
    };
}

// The length of a source in ms as its file declares it, for nested
// timelines whose trims need it; -1 when unknown.
int64_t declaredLengthMs(const std::string& url, const std::string& importer) {
    if (!importer.empty()) {
        return -1;
    }
    try {
        const LocatedSource source = locateSource(url);
        Reader reader(source.path, nullptr);
        std::vector<int> all;
        for (unsigned i = 0; i < reader.context()->nb_streams; ++i) {
            all.push_back(static_cast<int>(i));
        }
        const StreamLengths& lengths = reader.lengths();
        const double seconds = lengths.longest(all) > 0 ? lengths.longest(all) : lengths.estimate();
        return seconds > 0 ? std::llround(seconds * 1000.0) : -1;
    } catch (const StageError&) {
        return -1;
    }
}

// The profile as the timeline's stream mode narrows it.
ProfileSnapshot profileForMode(const ProfileSnapshot& profile, int mode) {
    ProfileSnapshot p = profile;
    if (mode == AVBased::ISimpleEditTimeLine::STREAM_MODE_AUDIO_ONLY) {
        p.streamKind = AVBased::PROFILE_STREAMS_AUDIO_ONLY;
    } else if (mode == AVBased::ISimpleEditTimeLine::STREAM_MODE_VIDEO_ONLY) {
        p.streamKind = AVBased::PROFILE_STREAMS_VIDEO_ONLY;
    }
    return p;
}

// The range of the item's source a single-item job converts: the item's
// trims, narrowed by the task's own range (which counts from the item's
// start).
TaskRange itemRange(const enginetimeline::Segment& seg, const TaskRange& task) {
    TaskRange r;
    r.start = seg.trimStartMs / 1000.0 + std::max(0.0, task.start);
    const double end = seg.trimEndMs >= 0 ? seg.trimEndMs / 1000.0 : -1.0;
    double taskEnd = task.length > 0 ? r.start + task.length : -1.0;
    double last = end < 0 ? taskEnd : taskEnd < 0 ? end : std::min(end, taskEnd);
    if (last >= 0 && last <= r.start) {
        throw StageError(FailureKind::BadJob, "The task's time range lies outside its item");
    }
    r.length = last < 0 ? -1.0 : last - r.start;
    return r;
}

void refuseUnknownImporters(const std::vector<enginetimeline::Segment>& segments) {
    for (const auto& seg : segments) {
        if (!seg.importerName.empty() && seg.importerName != AVBased::IMPORTER_DVD) {
            throw StageError(FailureKind::BadJob,
                             "Unknown importer \"" + seg.importerName + "\" in the timeline");
        }
    }
}

// The sound streams a locator that merges its tracks joins to its first.
std::vector<StreamChoice> joinedSound(const LocatedSource& source) {
    std::vector<StreamChoice> joined;
    const LocatedStream* first = source.first(TrackKind::Audio);
    if (!source.mergeTracks || !first || first->id < 0) {
        return joined;
    }
    for (const LocatedStream& s : source.streams) {
        if (s.kind == TrackKind::Audio && s.id >= 0 && &s != first) {
            joined.push_back(StreamChoice::libraryId(s.id));
        }
    }
    return joined;
}

// A stretch as the job reads it: a range of one source, or the clips of
// a Blu-ray title read as one chain.
struct Stretch {
    enginetimeline::Segment segment;  // for a chain: its first clip, trims on the chain
    enginebluray::ClipList clips;
};

enginebluray::ChainPart chainPart(const enginetimeline::Segment& seg) {
    const LocatedSource source = locateSource(seg.url);
    enginebluray::ChainPart part;
    part.path = source.path;
    part.in = seg.trimStartMs / 1000.0;
    part.out = seg.trimEndMs >= 0 ? seg.trimEndMs / 1000.0 : -1.0;
    const auto id = [&](TrackKind kind) {
        const LocatedStream* s = source.first(kind);
        return s != nullptr && s->id >= 0 ? s->id : -1;
    };
    part.videoId = id(TrackKind::Video);
    part.audioId = id(TrackKind::Audio);
    part.subtitleId = id(TrackKind::Subtitle);
    return part;
}

// The stretches of an item: the clips of one Blu-ray title (consecutive
// stretches of one nested timeline, each a clip file) become one chain, so
// that the title reads as one source whose timestamps run on where clips
// meet; every other stretch stays as it is.
std::vector<Stretch> joinClips(const std::vector<enginetimeline::Segment>& segments) {
    std::vector<Stretch> stretches;
    for (std::size_t i = 0; i < segments.size();) {
        const enginetimeline::Segment& first = segments[i];
        std::size_t end = i + 1;
        const auto clipOfTitle = [&](const enginetimeline::Segment& seg) {
            return !first.timeline.empty() && seg.timeline == first.timeline &&
                   seg.importerName.empty() && isBlurayClip(locateSource(seg.url).path);
        };
        if (clipOfTitle(first)) {
            while (end < segments.size() && clipOfTitle(segments[end])) {
                ++end;
            }
        }
        // A title's single clip is a chain too when the play list says where
        // it ends: the clip's data must then reach that far.
        if (end - i == 1 && !(clipOfTitle(first) && first.trimEndMs >= 0)) {
            stretches.push_back({first, {}});
            i = end;
            continue;
        }
        Stretch chain;
        chain.segment = first;
        int64_t total = 0;
        for (std::size_t k = i; k < end; ++k) {
            chain.clips.push_back(chainPart(segments[k]));
            total = total >= 0 && segments[k].lengthMs >= 0 ? total + segments[k].lengthMs : -1;
        }
        chain.segment.lengthMs = total;
        chain.segment.trimEndMs = total >= 0 ? first.trimStartMs + static_cast<int32_t>(total) : -1;
        stretches.push_back(std::move(chain));
        i = end;
    }
    return stretches;
}

// A Blu-ray title's own timeline: several items, each an unedited clip, or
// one such clip with the out its play list gives. It plays as one item whose
// clips are one chain.
bool isTitleTimeline(const Timeline& timeline) {
    if (timeline.items.empty() ||
        (timeline.items.size() == 1 && timeline.items.front().trimEndMs < 0)) {
        return false;
    }
    for (const Item& item : timeline.items) {
        if (hasEdits(item) || !item.importerName.empty() ||
            enginetimeline::isTimelinePath(item.url) ||
            !isBlurayClip(locateSource(item.url).path)) {
            return false;
        }
    }
    return true;
}

// The source of a stretch: a DVD title for the DVD importer's locators, a
// chain for a Blu-ray title's clips.
LocatedSource locateStretch(const Stretch& stretch) {
    if (stretch.segment.importerName == AVBased::IMPORTER_DVD) {
        return locateDiscTitle(stretch.segment.url);
    }
    LocatedSource source = locateSource(stretch.segment.url);
    source.clips = stretch.clips;
    return source;
}

}  // namespace

ItemPictures itemPictures(const Item& item, double sourceStart, bool stereoByProfile) {
    ItemPictures pictures;
    std::string& chain = pictures.filters;
    try {
        append(chain, enginecommon::CropFilter(item.crop.left, item.crop.top, item.crop.right,
                                               item.crop.bottom));
        append(chain, enginecommon::DeinterlaceFilter(item.deinterlace));
        bool stereo = false;
        for (const enginetimeline::Effect& effect : item.effects) {
            if (enginecommon::IsStereoEffect(effect.name)) {
                if (stereoByProfile) {
                    // The 3D profile renders the picture in 3D itself.
                    continue;
                }
                if (stereo) {
                    throw StageError(FailureKind::BadJob, "An item takes one 3D effect at most");
                }
                stereo = true;
            }
            append(chain, enginecommon::EffectFilter(effect.name, effect.parameters));
        }
    } catch (const enginecommon::EngineError& e) {
        throw timelineError(e);
    }
    for (const enginetimeline::Overlay& overlay : item.overlays) {
        pictures.watermarks.layers.push_back({overlay.url, overlay.html, overlay.placement});
    }
    pictures.watermarks.clockStart = sourceStart;
    const std::string subtitles = subtitleFilters(item.subtitlePath, sourceStart);
    if (pictures.watermarks.empty()) {
        append(chain, subtitles);
    } else {
        pictures.watermarks.after = subtitles;
    }
    return pictures;
}

ConvertJob planTimelineJob(const std::string& timelinePath, const std::string& destination,
                           const ProfileSnapshot& profile, const TaskRange& range, int threads) {
    checkProfileSupported(profile);
    Timeline timeline;
    try {
        timeline = enginetimeline::loadTimelineFile(timelinePath);
    } catch (const enginecommon::EngineError& e) {
        throw StageError(FailureKind::SourceUnreadable,
                         std::string("Cannot read the edit timeline: ") + e.what());
    }
    const std::string reason = enginetimeline::notRenderableReason(timeline);
    if (!reason.empty()) {
        throw StageError(FailureKind::BadJob, reason);
    }
    if (timeline.items.empty()) {
        throw StageError(FailureKind::BadJob,
                         "The edit timeline \"" + timelinePath + "\" holds no item");
    }
    std::vector<std::vector<Stretch>> segments;
    try {
        const bool title = isTitleTimeline(timeline);
        if (title) {
            std::vector<enginetimeline::Segment> clips;
            for (const Item& item : timeline.items) {
                for (enginetimeline::Segment& seg :
                     enginetimeline::resolveSegments(item, declaredLengthMs)) {
                    seg.timeline = timelinePath;
                    clips.push_back(std::move(seg));
                }
            }
            segments.push_back(joinClips(clips));
            timeline.items.resize(1);
        } else {
            for (const Item& item : timeline.items) {
                const std::vector<enginetimeline::Segment> resolved =
                    enginetimeline::resolveSegments(item, declaredLengthMs);
                refuseUnknownImporters(resolved);
                segments.push_back(joinClips(resolved));
            }
        }
    } catch (const enginecommon::EngineError& e) {
        throw timelineError(e);
    }
    ProfileSnapshot p = profileForMode(profile, timeline.streamMode);
    if (timeline.frameRate > 0) {
        p.frameRate = timeline.frameRate;
    }
    const bool single = timeline.items.size() == 1 && segments.front().size() == 1;
    const Item& first = timeline.items.front();

    if (isRemuxProfile(p)) {
        if (!single || hasEdits(first)) {
            throw StageError(FailureKind::BadJob,
                             "A stream copy can take only one stretch of one source, unedited");
        }
        const Stretch& stretch = segments.front().front();
        return planSourceJob(locateStretch(stretch), destination, p,
                             itemRange(stretch.segment, range), threads);
    }

    if (single && first.audio.path.empty()) {
        const Stretch& stretch = segments.front().front();
        const TaskRange r = itemRange(stretch.segment, range);
        ConvertJob job = planSourceJob(locateStretch(stretch), destination, p, r, threads);
        ItemPictures pictures = itemPictures(first, r.start, !p.stereo.empty());
        job.video.preFilters = pictures.filters;
        job.video.watermarks = std::move(pictures.watermarks);
        try {
            job.audio.extraFilters = enginecommon::VolumeFilter(first.volume);
        } catch (const enginecommon::EngineError& e) {
            throw timelineError(e);
        }
        job.audio.lengthFilters = fadeFilters(first);
        return job;
    }

    if (range.start > 0 || range.length > 0) {
        throw StageError(FailureKind::BadJob,
                         "A time range cannot be set on a task of several stretches");
    }
    ConvertJob job;
    job.inputPath = timelinePath;
    job.outputPath = destination;
    job.maxBytesPerFile = p.maxBytesPerFile;
    job.threadBudget = threads;
    const bool video = p.streamKind != AVBased::PROFILE_STREAMS_AUDIO_ONLY && p.hasVideo;
    const bool audio = p.streamKind != AVBased::PROFILE_STREAMS_VIDEO_ONLY && p.hasAudio;
    job.videoMode = video ? StreamMode::Encode : StreamMode::Off;
    job.audioMode = audio ? StreamMode::Encode : StreamMode::Off;
    if (video) {
        job.video = profileVideo(p);
    }
    if (audio) {
        job.audio = profileAudio(p);
    }
    for (std::size_t i = 0; i < timeline.items.size(); ++i) {
        const Item& item = timeline.items[i];
        if (!item.audio.path.empty() && segments[i].size() > 1) {
            throw StageError(FailureKind::BadJob, "Item " + std::to_string(i) +
                                                      ": the sound of a title made of several "
                                                      "clips cannot be replaced yet");
        }
        std::string volume;
        try {
            volume = enginecommon::VolumeFilter(item.volume);
        } catch (const enginecommon::EngineError& e) {
            throw timelineError(e);
        }
        const ItemPictures pictures =
            itemPictures(item, item.trimStartMs / 1000.0, !p.stereo.empty());
        for (const Stretch& stretch : segments[i]) {
            const enginetimeline::Segment& seg = stretch.segment;
            const LocatedSource source = locateStretch(stretch);
            Segment s;
            s.inputPath = source.path;
            s.inputTitle = source.discTitle;
            s.inputClips = source.clips;
            s.videoStream = streamChoice(source.first(TrackKind::Video));
            s.audioStream = streamChoice(source.first(TrackKind::Audio));
            s.audioJoined = joinedSound(source);
            s.startTime = seg.trimStartMs / 1000.0;
            s.length = seg.trimEndMs >= 0 ? (seg.trimEndMs - seg.trimStartMs) / 1000.0 : -1.0;
            s.videoFilters = pictures.filters;
            s.watermarks = pictures.watermarks;
            s.audioFilters = volume;
            s.audioLengthFilters = fadeFilters(item);
            s.audioPath = item.audio.path;
            s.audioLoop = item.audio.loop;
            s.group = static_cast<int>(i);
            job.segments.push_back(std::move(s));
        }
    }
    return job;
}

}  // namespace kovrane
