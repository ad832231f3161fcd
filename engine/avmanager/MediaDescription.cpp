/*
 * Translates an opened libavformat input into a MediaDescription. describeMedia counts the streams
 * it will list, refuses a file without one, and then fills the movie's names, its streams, the
 * container's tags and the chapters in turn. The helpers each derive one fact and fall back to a
 * neutral value where the file does not state it. Texts are copied rather than pointed to, because
 * MediaFileImporter closes the input as soon as the description is made.
 */
#include "MediaDescription.h"

#include <climits>
#include <cstring>
#include <memory>

#include "BaseException.h"
#include "CodecNames.h"
#include "PictureRate.h"
#include "PictureShape.h"
#include "StreamIds.h"

extern "C" {
#include <libavutil/mathematics.h>
}

namespace stelvor {
namespace {

using AVBased::StreamInfo;

const char* tagValue(const AVDictionary* tags, const char* key) {
    // Without flags the whole key must match, in upper or lower case. The answer points into the
    // dictionary and lives no longer than it.
    const AVDictionaryEntry* entry = av_dict_get(tags, key, nullptr, 0);
    return entry ? entry->value : nullptr;
}

int clampToInt(int64_t value) {
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

// A codec tag is only a four-character code when it reads as one; transport
// streams and AVI audio keep other numbers (stream types, format tags) there.
void fillFourCC(uint32_t tag, char fourcc[4]) {
    char bytes[4];
    for (int i = 0; i < 4; ++i) {
        // The first character sits in the lowest byte: 0x31637661 reads as "avc1". A tag of 0x1B
        // fails on its first byte, and since the characters are gathered in a local array, fourcc
        // then stays untouched.
        bytes[i] = static_cast<char>((tag >> (8 * i)) & 0xFF);
        if (bytes[i] < 0x20 || bytes[i] > 0x7E) {
            return;
        }
    }
    std::memcpy(fourcc, bytes, 4);
}

// Matroska files written by mkvmerge carry the bit rate as a statistics tag.
int64_t bitRateOf(const AVStream* stream) {
    if (stream->codecpar->bit_rate > 0) {
        return stream->codecpar->bit_rate;
    }
    for (const char* key : {"BPS", "BPS-eng"}) {
        if (const char* text = tagValue(stream->metadata, key)) {
            // Reads the leading digits and ignores what follows; a text without a number gives 0,
            // the same as an unknown rate.
            return std::strtoll(text, nullptr, 10);
        }
    }
    return 0;
}

uint64_t frameRateOf(const AVFormatContext* input, const AVStream* stream) {
    const AVRational rate = enginecommon::pictureRate(input, stream);
    // An unknown rate can come as 0/1 or 0/0; both end as 0 and never reach MakeFrameRate.
    if (rate.num <= 0 || rate.den <= 0) {
        return 0;
    }
    return AVBased::MakeFrameRate(static_cast<uint32_t>(rate.num), static_cast<uint32_t>(rate.den));
}

double durationOf(const AVStream* stream, const AVFormatContext* input) {
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
        // Seconds are ticks times the time base: 450000 ticks of 1/90000 give 5.0. The file's
        // duration below counts in AV_TIME_BASE units, so 5000000 gives 5.0 too.
        return static_cast<double>(stream->duration) * av_q2d(stream->time_base);
    }
    if (input->duration != AV_NOPTS_VALUE && input->duration > 0) {
        return static_cast<double>(input->duration) / AV_TIME_BASE;
    }
    return 0.0;
}

bool isInterlaced(const AVStream* stream) {
    switch (stream->codecpar->field_order) {
        case AV_FIELD_TT:
        case AV_FIELD_BB:
        case AV_FIELD_TB:
        // The mixed orders, where the fields are coded in one order and shown in the other, count
        // as interlaced too; progressive and unknown do not.
        case AV_FIELD_BT:
            return true;
        default:
            return false;
    }
}

bool isEncrypted(const AVStream* stream) {
    // Only the presence of the initialisation data counts; its content is not read.
    return av_stream_get_side_data(stream, AV_PKT_DATA_ENCRYPTION_INIT_INFO, nullptr) != nullptr;
}

void fillStream(const AVFormatContext* input, const AVStream* stream, int type, int id,
                StreamInfo* info) {
    const AVCodecParameters* par = stream->codecpar;
    const char* texts[3] = {tagValue(stream->metadata, "title"),
                            enginecommon::CodecNameForId(par->codec_id, par->codec_tag),
                            tagValue(stream->metadata, "language")};
    char* copies[3] = {};
    AVBased::detail::DuplicateTexts(texts, copies, 3);
    info->name = copies[0];
    info->codec = copies[1];
    info->language = copies[2];
    info->type = type;
    info->id = id;
    fillFourCC(par->codec_tag, info->fourcc);
    if (type == AVBased::STREAM_TYPE_SUBTITLE) {
        info->width = par->width;
        info->height = par->height;
    }
    if (type == AVBased::STREAM_TYPE_VIDEO) {
        // The picture as the sources hand it out: upright.
        const enginecommon::PictureShape shape = enginecommon::StreamShape(input, stream);
        info->width = shape.width;
        info->height = shape.height;
        info->pixelAspectNum = shape.pixelAspect.num;
        // An unknown aspect may come as 0/1; the denominator is cleared with it so that the record
        // says 0/0.
        info->pixelAspectDen = shape.pixelAspect.num > 0 ? shape.pixelAspect.den : 0;
    }
    if (type == AVBased::STREAM_TYPE_VIDEO) {
        info->frameRate = frameRateOf(input, stream);
    }
    if (type == AVBased::STREAM_TYPE_AUDIO) {
        info->sampleRate = par->sample_rate;
        info->channels = par->ch_layout.nb_channels;
    }
    // The rate is 64 bits wide and may come from a tag, so it is limited to the int range instead
    // of wrapping: 3000000000 becomes 2147483647.
    info->bitRate = clampToInt(bitRateOf(stream));
    info->duration = durationOf(stream, input);
}

std::string baseName(const std::string& path) {
    // "/films/a.mkv" gives "a.mkv"; a path without a slash is used whole.
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void fillTags(const AVDictionary* tags, AVBased::MovieInfo* movie) {
    const int count = av_dict_count(tags);
    if (count <= 0) {
        return;
    }
    std::unique_ptr<AVBased::MovieInfoPair[]> pairs(new AVBased::MovieInfoPair[count]);
    const AVDictionaryEntry* entry = nullptr;
    int filled = 0;
    // An empty key with AV_DICT_IGNORE_SUFFIX matches every entry, and passing the previous entry
    // continues after it. The test of filled keeps the writes inside the array.
    while (filled < count && (entry = av_dict_get(tags, "", entry, AV_DICT_IGNORE_SUFFIX))) {
        const char* texts[2] = {entry->key, entry->value};
        char* copies[2] = {};
        AVBased::detail::DuplicateTexts(texts, copies, 2);
        pairs[filled].first = copies[0];
        pairs[filled].second = copies[1];
        ++filled;
    }
    // The movie gets the array only once it is filled; until then the unique_ptr frees it if a
    // copy throws.
    movie->pairs = pairs.release();
    movie->pairCount = static_cast<uint32_t>(filled);
}

void fillChapters(const AVFormatContext* input, MediaDescription* description) {
    const AVRational ms = {1, 1000};
    // Chapters are counted from the file's start, as the source counts its frames. With a
    // start_time of 1400000 the offset is 1400 ms, and a chapter stamped 61400 ms begins at 60000.
    const int64_t startOffset =
        input->start_time != AV_NOPTS_VALUE ? av_rescale(input->start_time, 1000, AV_TIME_BASE) : 0;
    description->chapterNames.reserve(input->nb_chapters);
    description->chapters.reserve(input->nb_chapters);
    for (unsigned i = 0; i < input->nb_chapters; ++i) {
        const AVChapter* chapter = input->chapters[i];
        const char* title = tagValue(chapter->metadata, "title");
        description->chapterNames.push_back(title ? std::string(title)
                                                  : "Chapter " + std::to_string(i + 1));
        AVBased::ChapterInfo info;
        if (chapter->start != AV_NOPTS_VALUE) {
            info.startMs =
                clampToInt(av_rescale_q(chapter->start, chapter->time_base, ms) - startOffset);
        }
        // An end that is missing or not after the start is not taken over; endMs then keeps the
        // default of ChapterInfo.
        if (chapter->end != AV_NOPTS_VALUE && chapter->end > chapter->start) {
            info.endMs =
                clampToInt(av_rescale_q(chapter->end, chapter->time_base, ms) - startOffset);
        }
        description->chapters.push_back(info);
    }
    // The pointers are set once chapterNames has stopped growing. A reallocation would move the
    // strings, and c_str() of a short one, often stored inside the string object, would dangle.
    for (size_t i = 0; i < description->chapters.size(); ++i) {
        description->chapters[i].name = description->chapterNames[i].c_str();
    }
}

}  // namespace

void describeMedia(const AVFormatContext* input, const std::string& path,
                   MediaDescription* description) {
    // Indexed like input->streams, with the unlisted streams included.
    const std::vector<int> ids = streamIds(input);
    uint32_t listed = 0;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        // This test must agree with the one in the filling loop, since the array is allocated for
        // exactly this many streams.
        if (streamTypeOf(input->streams[i]) != AVBased::STREAM_TYPE_NONE) {
            ++listed;
        }
    }
    if (listed == 0) {
        TARVO_THROW(ERR_BAD_FORMAT,
                    ("\"" + path + "\" holds no video, audio or subtitle stream").c_str());
    }

    AVBased::MovieInfo& movie = description->movie;
    movie.ClearMovieInfo();
    const std::string name = baseName(path);
    const char* texts[2] = {name.c_str(), input->iformat->name};
    char* copies[2] = {};
    AVBased::detail::DuplicateTexts(texts, copies, 2);
    movie.name = copies[0];
    movie.secondText = copies[1];
    movie.id = 0;

    movie.streams = new StreamInfo[listed];
    movie.streamCount = listed;
    uint32_t position = 0;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream* stream = input->streams[i];
        const int type = streamTypeOf(stream);
        if (type == AVBased::STREAM_TYPE_NONE) {
            continue;
        }
        // position advances for listed streams only. For video, data, audio the records are 0 and
        // 1, while the audio still takes its id from ids[2].
        fillStream(input, stream, type, ids[i], &movie.streams[position++]);
        if (type == AVBased::STREAM_TYPE_VIDEO && isInterlaced(stream)) {
            // The flags belong to the whole movie: one interlaced video stream sets this one, and
            // one encrypted listed stream the next.
            movie.flags |= AVBased::MovieInfo::MOVIE_FLAG_INTERLACED;
        }
        if (isEncrypted(stream)) {
            movie.flags |= AVBased::MovieInfo::MOVIE_FLAG_ENCRYPTED;
        }
    }
    fillTags(input->metadata, &movie);
    fillChapters(input, description);
    description->hasExtendedInfo = std::strcmp(input->iformat->name, "mxf") == 0;
}

}  // namespace stelvor
