/*
 * Turns the scanned facts of a disc into plain records that refer to each other by raw pointers.
 * The constructor goes through the title sets in order and adds one set record and its movies for
 * each. Set records point into texts_, titles_ and chapterStarts_, so nothing in these may move or
 * vanish once it has been pointed at. Movies do not use these stores: their texts are duplicated
 * and their streams get an array of their own.
 */
#include "DVDRecords.h"

#include <algorithm>
#include <cstdio>

#include "CodecNames.h"
#include "sysutils_language.h"

extern "C" {
#include <libavcodec/codec_id.h>
#include <libavutil/rational.h>
}

namespace stelvor {
namespace {

// The texts are duplicated because the arguments may be temporaries, such as the string made from
// subtitleCodec. An empty language becomes null.
AVBased::StreamInfo stream(int type, int id, const std::string& codec, const std::string& language,
                           double duration) {
    AVBased::StreamInfo s;
    s.type = type;
    s.id = id;
    s.codec = AVBased::detail::DuplicateText(codec.c_str());
    s.language = language.empty() ? nullptr : AVBased::detail::DuplicateText(language.c_str());
    s.duration = duration;
    return s;
}

}  // namespace

// Pads to two digits and lets longer numbers grow: 3 gives "Title03", 120 gives "Title120". The 16
// bytes hold "Title", the ten digits of the largest int and the final zero.
std::string DVDRecords::titleName(int number) {
    char name[16];
    std::snprintf(name, sizeof name, "Title%02d", number);
    return name;
}

// Relies on texts_ being a deque, whose push_back leaves existing elements where they are. A
// vector would move the strings as it grows, and pointers to short texts, which usually lie inside
// the string object, would break.
const char* DVDRecords::keep(std::string text) {
    texts_.push_back(std::move(text));
    return texts_.back().c_str();
}

// A null title makes a movie with only a name and an id, which holds the place of a title that is
// not offered.
void DVDRecords::addMovie(const enginedvd::TitleFacts* title, int number,
                          const enginedvd::VideoFacts& video) {
    AVBased::MovieInfo movie;
    movie.name = AVBased::detail::DuplicateText(titleName(number).c_str());
    movie.id = number;
    if (title != nullptr) {
        std::vector<AVBased::StreamInfo> streams;
        AVBased::StreamInfo picture = stream(AVBased::STREAM_TYPE_VIDEO, enginedvd::kVideoStreamId,
                                             video.codec, "", title->duration);
        picture.width = video.width;
        picture.height = video.height;
        // The title set's display shape (4:3 or 16:9) over the whole frame,
        // as the MPEG-2 decoder reads it from the pictures (32:27 for a
        // 16:9 NTSC title).
        if (video.width > 0 && video.height > 0) {
            // Pixel shape is display shape times height over width. A 4:3 title of 720x576 gives
            // 4*576 : 3*720 = 2304 : 2160, reduced to 16:15. If a dimension is 0, the aspect keeps
            // its default.
            av_reduce(&picture.pixelAspectNum, &picture.pixelAspectDen,
                      int64_t(video.wide ? 16 : 4) * video.height,
                      int64_t(video.wide ? 9 : 3) * video.width, 1 << 16);
        }
        picture.frameRate = AVBased::MakeFrameRate(video.frameRateNum, video.frameRateDen);
        streams.push_back(std::move(picture));
        for (const enginedvd::AudioFacts& audio : title->audio) {
            AVBased::StreamInfo sound = stream(AVBased::STREAM_TYPE_AUDIO, audio.streamId,
                                               audio.codec, audio.language, title->duration);
            sound.sampleRate = audio.sampleRate;
            sound.channels = audio.channels;
            streams.push_back(std::move(sound));
        }
        const char* subtitleCodec = enginecommon::CodecNameForId(AV_CODEC_ID_DVD_SUBTITLE, 0);
        for (const enginedvd::SubtitleFacts& subtitle : title->subtitles) {
            streams.push_back(stream(AVBased::STREAM_TYPE_SUBTITLE, subtitle.streamId,
                                     subtitleCodec, subtitle.language, title->duration));
        }
        movie.streamCount = static_cast<uint32_t>(streams.size());
        // Never an empty array, as the video stream always comes first.
        movie.streams = new AVBased::StreamInfo[streams.size()];
        std::move(streams.begin(), streams.end(), movie.streams);
    }
    movies_.push_back(std::move(movie));
}

DVDRecords::DVDRecords(const enginedvd::DiscFacts& facts) {
    sets_.reserve(facts.titleSets.size());
    for (const enginedvd::TitleSetFacts& set : facts.titleSets) {
        AVBased::DVDTitleSet record;
        record.video.codec = keep(set.video.codec);
        // The cast keeps the fraction: 30000 over 1001 gives about 29.97, where integer division
        // would give 29.
        record.video.frameRate = set.video.frameRateNum / double(set.video.frameRateDen);
        record.video.width = static_cast<uint32_t>(set.video.width);
        record.video.height = static_cast<uint32_t>(set.video.height);
        if (!set.usable || !set.offered) {
            record.state = AVBased::DVDTitleSet::STATE_NOT_OFFERED;
            if (!set.problem().empty()) {
                record.problem = keep(set.problem());
            }
            record.titleCount = static_cast<int32_t>(set.declaredTitleNumbers.size());
            // Adds as many movies as titleCount says, as the other branch does too, so a set's
            // first movie position is the sum of the counts before it. With titles 1 and 2 in a
            // set not offered and title 3 in the next, title 3 is at position 2.
            for (int number : set.declaredTitleNumbers) {
                addMovie(nullptr, number, set.video);
            }
            sets_.push_back(record);
            continue;
        }
        // Being a deque, titles_ keeps this reference and the data pointers of earlier sets valid
        // while later sets are added.
        std::vector<AVBased::DVDTitle>& titles = titles_.emplace_back();
        titles.reserve(set.titles.size());
        // set.titles holds positions in facts.titles, not title numbers.
        for (int position : set.titles) {
            const enginedvd::TitleFacts& title = facts.titles[position];
            AVBased::DVDTitle t;
            t.duration = title.duration;
            std::vector<double>& starts = chapterStarts_.emplace_back();
            for (const enginedvd::ChapterFacts& chapter : title.chapters) {
                starts.push_back(chapter.start);
            }
            t.chapterCount = static_cast<int32_t>(starts.size());
            // Taken only after the last chapter is in, since a growing vector moves its data.
            t.chapterStarts = starts.data();
            // The record has room for a fixed number of streams, so the count is cut to it.
            // Streams beyond that are missing here but still appear in the title's movie, which
            // addMovie fills without a limit. Audio below is treated the same way.
            t.subtitleCount = static_cast<int32_t>(
                std::min<size_t>(title.subtitles.size(), AVBased::DVD_MAX_SUBTITLE_STREAMS));
            for (int i = 0; i < t.subtitleCount; ++i) {
                const enginedvd::SubtitleFacts& s = title.subtitles[i];
                // The record gets a label made from the language, while the movie's stream keeps
                // the language as scanned.
                t.subtitles[i].language =
                    s.language.empty() ? nullptr : keep(TarvoBased::language_label(s.language));
                t.subtitles[i].id = s.streamId;
            }
            t.audioCount = static_cast<int32_t>(
                std::min<size_t>(title.audio.size(), AVBased::DVD_MAX_AUDIO_STREAMS));
            for (int i = 0; i < t.audioCount; ++i) {
                const enginedvd::AudioFacts& a = title.audio[i];
                t.audios[i].description =
                    keep(TarvoBased::sound_track_label(a.language, a.codec, a.channels));
                t.audios[i].codec = keep(a.codec);
                t.audios[i].sampleRate = a.sampleRate;
                t.audios[i].channels = a.channels;
                t.audios[i].id = a.streamId;
            }
            titles.push_back(t);
            addMovie(&title, title.number, set.video);
        }
        record.titleCount = static_cast<int32_t>(titles.size());
        record.titles = titles.data();
        sets_.push_back(record);
    }
}

}  // namespace stelvor
