#include "JobPlan.h"

#include "AVBased/avbase_types.h"
#include "AVBased/avproc.h"
#include "AVBased/profile.h"
#include "ConvertFailure.h"
#include "EffectRegistry.h"
#include "EngineError.h"
#include "ProfileSettings.h"

namespace kovrane {

namespace {

TrackKind kindOfType(int type) {
    return type == AVBased::STREAM_TYPE_VIDEO   ? TrackKind::Video
           : type == AVBased::STREAM_TYPE_AUDIO ? TrackKind::Audio
                                                : TrackKind::Subtitle;
}

bool wantsVideo(const ProfileSnapshot& p) {
    return p.streamKind != AVBased::PROFILE_STREAMS_AUDIO_ONLY && (p.hasVideo || isRemuxProfile(p));
}

bool wantsAudio(const ProfileSnapshot& p) {
    return p.streamKind != AVBased::PROFILE_STREAMS_VIDEO_ONLY && (p.hasAudio || isRemuxProfile(p));
}

bool wantsSubtitles(const ProfileSnapshot& p) {
    return p.streamKind == AVBased::PROFILE_STREAMS_AUDIO_VIDEO_SUBTITLE;
}

// A subtitle stream the task chose (the locator names it) goes out with the
// picture whatever the profile's stream kind, except from a profile without
// pictures.
bool takesChosenSubtitles(const ProfileSnapshot& p) {
    return p.streamKind != AVBased::PROFILE_STREAMS_AUDIO_ONLY;
}

// Copied where the container holds the stream, else converted into its
// text format (the container decides, see SubtitleRoute.h).
SubtitleSettings subtitleSettings() {
    SubtitleSettings s;
    s.copyWhenHeld = true;
    return s;
}

// One output track: its settings for a re-encoded track come from the
// track's own values where it has them, else from the profile's.
ExtraTrack trackFromProfile(const TrackProfile& t, const ProfileSnapshot& p) {
    ExtraTrack track;
    track.kind = kindOfType(t.type);
    track.stream = StreamChoice::libraryId(t.sourceId);
    track.mode = t.copy ? StreamMode::Copy : StreamMode::Encode;
    if (t.copy) {
        return track;
    }
    if (track.kind == TrackKind::Video) {
        double fps = p.frameRate;
        if (t.rateNumerator > 0 && t.rateDenominator > 0) {
            fps = double(t.rateNumerator) / t.rateDenominator;
        }
        // Video bit rates of tracks are bit/s, or the quality codes.
        const int bitrate = t.bitRate > 3   ? t.bitRate / 1000
                            : t.bitRate > 0 ? t.bitRate
                                            : p.videoBitrate;
        track.video =
            videoSettings(t.codec.empty() ? p.videoCodec : t.codec, t.width > 0 ? t.width : p.width,
                          t.height > 0 ? t.height : p.height, fps, bitrate, p.keepAspect);
        applyDeviceLimits(track.video, p.device);
    } else if (track.kind == TrackKind::Audio) {
        track.audio = audioSettings(t.codec.empty() ? p.audioCodec : t.codec,
                                    t.bitRate > 0 ? t.bitRate : p.audioBitrate,
                                    t.sampleRate > 0 ? t.sampleRate : p.sampleRate,
                                    t.channels > 0 ? t.channels : p.channels);
    } else {
        track.subtitle = subtitleSettings();
    }
    return track;
}

// Moves the first track of each kind into the job's main slots and keeps
// the others as further tracks.
void placeTracks(ConvertJob& job, std::vector<ExtraTrack> tracks) {
    job.videoMode = job.audioMode = job.subtitleMode = StreamMode::Off;
    bool video = false, audio = false, subtitle = false;
    for (ExtraTrack& t : tracks) {
        if (t.kind == TrackKind::Video && !video) {
            video = true;
            job.videoStream = t.stream;
            job.videoMode = t.mode;
            job.video = t.video;
        } else if (t.kind == TrackKind::Audio && !audio) {
            audio = true;
            job.audioStream = t.stream;
            job.audioMode = t.mode;
            job.audio = t.audio;
        } else if (t.kind == TrackKind::Subtitle && !subtitle) {
            subtitle = true;
            job.subtitleStream = t.stream;
            job.subtitleMode = t.mode;
            job.subtitle = t.subtitle;
        } else {
            job.extraTracks.push_back(t);
        }
    }
}

// Whether the locator leaves the subtitles open: it names none of them. A
// subtitle it names, or its none-entry, is the task's choice (its subtitle
// box); a DVD title's locator names its subpicture whenever one is chosen,
// so without one the title has none.
bool subtitlesLeftOpen(const LocatedSource& source) {
    return source.first(TrackKind::Subtitle) == nullptr && source.discTitle == 0;
}

// Whether the locator says that no stream of the kind goes out.
bool namesNone(const LocatedSource& source, TrackKind kind) {
    const LocatedStream* first = source.first(kind);
    return first != nullptr && first->id < 0;
}

// The tracks the locator names, each with the profile's settings of its kind.
std::vector<ExtraTrack> tracksFromLocator(const LocatedSource& source, const ProfileSnapshot& p) {
    const bool remux = isRemuxProfile(p);
    std::vector<ExtraTrack> tracks;
    const auto add = [&](TrackKind kind, bool wanted) {
        const LocatedStream* first = source.first(kind);
        if (kind == TrackKind::Subtitle && !wanted && takesChosenSubtitles(p) && first &&
            first->id >= 0) {
            wanted = true;  // only the streams the locator names
        }
        if (kind == TrackKind::Subtitle && first == nullptr && !subtitlesLeftOpen(source)) {
            wanted = false;  // a DVD title without a subpicture chosen
        }
        if (!wanted) {
            return;
        }
        const bool named = first != nullptr;
        for (const LocatedStream& s : source.streams) {
            if (s.kind != kind || s.id < 0) {
                continue;  // a none-entry: no stream of this kind
            }
            ExtraTrack t;
            t.kind = kind;
            t.stream = StreamChoice::libraryId(s.id);
            // A subtitle copy the container cannot hold is converted into
            // its text format: no picture or sound is re-encoded for that.
            t.mode = (remux || s.copy) && kind != TrackKind::Subtitle ? StreamMode::Copy
                                                                      : StreamMode::Encode;
            tracks.push_back(t);
        }
        if (!named && !remux) {
            ExtraTrack t;  // the source's best stream of the kind, if any
            t.kind = kind;
            t.mode = StreamMode::Encode;
            tracks.push_back(t);
        }
    };
    add(TrackKind::Video, wantsVideo(p));
    add(TrackKind::Audio, wantsAudio(p));
    add(TrackKind::Subtitle, wantsSubtitles(p));
    for (ExtraTrack& t : tracks) {
        if (t.mode != StreamMode::Encode) {
            continue;
        }
        if (t.kind == TrackKind::Video) {
            t.video = profileVideo(p);
        } else if (t.kind == TrackKind::Audio) {
            t.audio = profileAudio(p);
        } else {
            t.subtitle = subtitleSettings();
        }
    }
    return tracks;
}

// Whether a copy carries every subtitle stream of the source. A media file's
// all go whatever subtitle its locator names: the window names the subtitle
// box's choice, which a media file's greyed box leaves at none (a subtitle
// named leads and the others follow). A disc's title or stream file carries
// only the subtitle its box chose, unless its locator leaves them open.
bool carriesEverySubtitle(const LocatedSource& source) {
    return source.isMediaFile() || subtitlesLeftOpen(source);
}

// A copy carries every stream of the kinds its profile takes: the pictures
// and sound the locator names lead their kind and the source's others follow
// (none where the locator names a none-entry of the kind), and the subtitle
// streams as carriesEverySubtitle says.
void placeEveryStream(ConvertJob& job, const LocatedSource& source, const ProfileSnapshot& p) {
    job.everyVideo = wantsVideo(p) && !namesNone(source, TrackKind::Video);
    job.everyAudio = wantsAudio(p) && !namesNone(source, TrackKind::Audio);
    job.everySubtitle = wantsSubtitles(p) && carriesEverySubtitle(source);
    if (job.everySubtitle) {
        job.subtitle = subtitleSettings();
    }
}

// Option "merge" = "1": every sound track the tracks name becomes one track
// in the place of the first. A joined track is re-encoded, with the settings
// of the first of its tracks that the profile re-encodes, else with the
// profile's own. The further tracks' streams go to joined.
std::vector<ExtraTrack> joinSoundTracks(std::vector<ExtraTrack> tracks, const ProfileSnapshot& p,
                                        std::vector<StreamChoice>& joined) {
    std::vector<ExtraTrack> kept;
    std::size_t first = tracks.size();
    const ExtraTrack* encoded = nullptr;
    for (const ExtraTrack& t : tracks) {
        if (t.kind == TrackKind::Audio && !encoded && t.mode == StreamMode::Encode) {
            encoded = &t;
        }
    }
    for (const ExtraTrack& t : tracks) {
        if (t.kind != TrackKind::Audio) {
            kept.push_back(t);
        } else if (first == tracks.size()) {
            first = kept.size();
            kept.push_back(t);
        } else {
            joined.push_back(t.stream);
        }
    }
    if (joined.empty()) {
        return kept;
    }
    if (isRemuxProfile(p)) {
        throw StageError(FailureKind::BadJob, "The profile \"" + p.name +
                                                  "\" copies streams as they are; several "
                                                  "sound tracks become one only by re-encoding");
    }
    ExtraTrack& track = kept[first];
    track.mode = StreamMode::Encode;
    track.audio = encoded ? encoded->audio : profileAudio(p);
    return kept;
}

}  // namespace

bool isRemuxProfile(const ProfileSnapshot& profile) {
    return profile.type == AVBased::PROFILE_TYPE_REMUX ||
           profile.type == AVBased::PROFILE_TYPE_NO_EDIT;
}

void checkProfileSupported(const ProfileSnapshot& p) {
    if (p.type == AVBased::PROFILE_TYPE_VFW) {
        throw StageError(FailureKind::BadJob,
                         "The profile \"" + p.name +
                             "\" uses a Video-for-Windows codec, which does not exist here");
    }
    if (p.streamKind == AVBased::PROFILE_STREAMS_SUBTITLE_ONLY) {
        throw StageError(FailureKind::BadJob, "The profile \"" + p.name +
                                                  "\" writes subtitles only, which this "
                                                  "converter cannot do yet");
    }
}

VideoSettings profileVideo(const ProfileSnapshot& p) {
    VideoSettings v =
        videoSettings(p.videoCodec, p.width, p.height, p.frameRate, p.videoBitrate, p.keepAspect);
    applyDeviceLimits(v, p.device);
    if (!p.stereo.empty()) {
        // The 3D rendering of a 3D profile comes last, on the picture of
        // the output's size: halved views keep that size.
        try {
            v.extraFilters = enginecommon::EffectFilter(AVBased::AVPROC_3D_RENDER, p.stereo);
        } catch (const enginecommon::EngineError& e) {
            throw StageError(FailureKind::BadJob, "The profile \"" + p.name + "\": " + e.what());
        }
        if (v.extraFilters == "null") {
            v.extraFilters.clear();
        }
    }
    return v;
}

AudioSettings profileAudio(const ProfileSnapshot& p) {
    return audioSettings(p.audioCodec, p.audioBitrate, p.sampleRate, p.channels);
}

ConvertJob planSourceJob(const LocatedSource& source, const std::string& destination,
                         const ProfileSnapshot& profile, const TaskRange& range, int threads) {
    checkProfileSupported(profile);
    ConvertJob job;
    job.inputPath = source.path;
    job.inputTitle = source.discTitle;
    job.inputClips = source.clips;
    job.outputPath = destination;
    job.startTime = range.start;
    job.length = range.length;
    job.maxBytesPerFile = profile.maxBytesPerFile;
    job.threadBudget = threads;
    std::vector<ExtraTrack> tracks;
    if (!profile.tracks.empty() && !isRemuxProfile(profile)) {
        for (const TrackProfile& t : profile.tracks) {
            if (t.type == AVBased::STREAM_TYPE_VIDEO || t.type == AVBased::STREAM_TYPE_AUDIO ||
                t.type == AVBased::STREAM_TYPE_SUBTITLE) {
                tracks.push_back(trackFromProfile(t, profile));
            }
        }
    } else {
        tracks = tracksFromLocator(source, profile);
    }
    std::vector<StreamChoice> joined;
    if (source.mergeTracks) {
        tracks = joinSoundTracks(std::move(tracks), profile, joined);
    }
    placeTracks(job, std::move(tracks));
    job.audioJoined = std::move(joined);
    if (isRemuxProfile(profile)) {
        placeEveryStream(job, source, profile);
    }
    // A subtitle the locator names, where the profile writes no subtitle
    // stream, is drawn into the re-encoded pictures.
    const LocatedStream* subtitle = source.first(TrackKind::Subtitle);
    if (subtitle != nullptr && subtitle->id >= 0 && !wantsSubtitles(profile) &&
        profile.tracks.empty() && job.videoMode == StreamMode::Encode) {
        job.burnSubtitleStream = StreamChoice::libraryId(subtitle->id);
        job.burnForcedOnly = subtitle->forced;
    }
    return job;
}

}  // namespace kovrane
