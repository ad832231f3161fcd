#include "TitleInput.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "CustomInput.h"
#include "DiscReader.h"
#include "DvdScan.h"
#include "EngineError.h"
#include "TarvoErrors.h"
#include "TitleDamage.h"
#include "TitleStream.h"
#include "sysutils_language.h"

extern "C" {
#include <libavutil/avstring.h>
}

namespace enginedvd {
namespace {

constexpr int kIoBufferSize = 32 * kSectorSize;
// How far to read looking for streams the demuxer did not meet at once
// (subtitles that start late in the title).
constexpr int64_t kMaxReadAhead = 48 * 1024 * 1024;

class TitleInputOwner final : public enginecommon::CustomIoOwner {
public:
    TitleInputOwner(const DiscLocation& location) : reader(location) {}

    DiscReader reader;
    std::unique_ptr<TitleStream> stream;
    bool errorLogged = false;
};

int readPacket(void* opaque, uint8_t* buffer, int size) {
    auto* owner = static_cast<TitleInputOwner*>(opaque);
    const int read = owner->stream->read(buffer, size);
    if (read > 0) {
        return read;
    }
    if (read < 0) {
        if (!owner->errorLogged) {
            owner->errorLogged = true;
            logDiscLine(4, owner->stream->error());
        }
        return AVERROR(EACCES);
    }
    return AVERROR_EOF;
}

int64_t seekStream(void* opaque, int64_t offset, int whence) {
    auto* owner = static_cast<TitleInputOwner*>(opaque);
    TitleStream& stream = *owner->stream;
    switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE:
            return stream.size();
        case SEEK_SET:
            break;
        case SEEK_CUR:
            offset += stream.position();
            break;
        case SEEK_END:
            offset += stream.size();
            break;
        default:
            return AVERROR(EINVAL);
    }
    return stream.seek(offset) ? offset : AVERROR(EINVAL);
}

uint8_t clip(double value) {
    return static_cast<uint8_t>(std::clamp(value, 0.0, 255.0) + 0.5);
}

bool hasStream(const AVFormatContext* input, int id) {
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        if (input->streams[i]->id == id) {
            return true;
        }
    }
    return false;
}

// Reads on until every stream in ids has appeared or the limit is reached,
// then returns to the start. Streams that never appear stay absent.
void findLateStreams(AVFormatContext* input, const std::set<int>& ids) {
    const auto missing = [&] {
        return std::any_of(ids.begin(), ids.end(), [&](int id) { return !hasStream(input, id); });
    };
    if (!missing()) {
        return;
    }
    enginecommon::PacketPtr packet = enginecommon::makePacket();
    while (missing() && avio_tell(input->pb) < kMaxReadAhead) {
        if (av_read_frame(input, packet.get()) < 0) {
            break;
        }
        av_packet_unref(packet.get());
    }
    av_seek_frame(input, -1, 0, AVSEEK_FLAG_BYTE);
}

void setupSubpictures(AVFormatContext* input, const TitleFacts& title, const VideoFacts& video) {
    // Subpictures are drawn on the full picture of the disc's standard,
    // whatever size the video itself has.
    const std::string setup =
        subpictureSetup(title.palette, 720, video.frameRateDen == 1 ? 576 : 480);
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        AVCodecParameters* par = input->streams[i]->codecpar;
        if (par->codec_id != AV_CODEC_ID_DVD_SUBTITLE) {
            continue;
        }
        av_freep(&par->extradata);
        par->extradata_size = 0;
        par->extradata =
            static_cast<uint8_t*>(av_mallocz(setup.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        if (par->extradata == nullptr) {
            throw std::bad_alloc();
        }
        std::copy(setup.begin(), setup.end(), par->extradata);
        par->extradata_size = static_cast<int>(setup.size());
    }
}

// Why a disc does not give title number: the title set holding it cannot
// be read, or it has no such title.
std::string missingTitle(const DiscFacts& facts, const std::string& discPath, int number) {
    for (const TitleSetFacts& set : facts.titleSets) {
        const std::vector<int>& numbers = set.declaredTitleNumbers;
        if (!set.problem().empty() &&
            std::find(numbers.begin(), numbers.end(), number) != numbers.end()) {
            return "Title " + std::to_string(number) + " of \"" + discPath +
                   "\" cannot be read: " + set.problem();
        }
    }
    return "\"" + discPath + "\" has no title " + std::to_string(number);
}

// The languages the title's information gives its sound and subpicture
// streams, as ISO 639-2 codes (the disc's own code when it is not known),
// so that outputs keep them.
void tagLanguages(AVFormatContext* input, const TitleFacts& title) {
    const auto tag = [input](int id, const std::string& code) {
        if (code.empty()) {
            return;
        }
        const std::string three = TarvoBased::language_code3(code);
        for (unsigned i = 0; i < input->nb_streams; ++i) {
            if (input->streams[i]->id == id) {
                av_dict_set(&input->streams[i]->metadata, "language",
                            (three.empty() ? code : three).c_str(), 0);
            }
        }
    };
    for (const AudioFacts& audio : title.audio) {
        tag(audio.streamId, audio.language);
    }
    for (const SubtitleFacts& subtitle : title.subtitles) {
        tag(subtitle.streamId, subtitle.language);
    }
}

}  // namespace

std::string subpictureSetup(const uint32_t palette[16], int width, int height) {
    std::string text =
        "size: " + std::to_string(width) + "x" + std::to_string(height) + "\npalette: ";
    for (int i = 0; i < 16; ++i) {
        const double y = (palette[i] >> 16) & 0xff;
        const double cr = ((palette[i] >> 8) & 0xff) - 128.0;
        const double cb = (palette[i] & 0xff) - 128.0;
        // ITU-R BT.601, studio range.
        const double luma = 1.164 * (y - 16);
        char entry[16];
        std::snprintf(entry, sizeof entry, "%02x%02x%02x", clip(luma + 1.596 * cr),
                      clip(luma - 0.813 * cr - 0.391 * cb), clip(luma + 2.018 * cb));
        text += (i > 0 ? ", " : "") + std::string(entry);
    }
    return text + "\n";
}

enginecommon::InputFormatPtr openTitleInput(const std::string& discPath, const TitleSelection& sel,
                                            const AVIOInterruptCB* interrupt,
                                            std::vector<ChapterStart>* starts) {
    auto owner = std::make_unique<TitleInputOwner>(locateDisc(discPath));
    const DiscFacts facts = scanDisc(owner->reader);
    const TitleFacts* title = facts.title(sel.title);
    if (title == nullptr) {
        throw enginecommon::EngineError(ERR_NOT_FOUND, missingTitle(facts, discPath, sel.title));
    }
    const std::vector<CellFacts> cells =
        titleCells(*title, sel.firstChapter, sel.lastChapter, sel.angle);
    owner->stream =
        std::make_unique<TitleStream>(owner->reader.openTitleVobs(title->titleSet), cells);
    const int lastChapter = sel.lastChapter > 0 ? sel.lastChapter : int(title->chapters.size());
    for (int c = sel.firstChapter; starts != nullptr && c <= lastChapter; ++c) {
        const std::vector<CellFacts> first = titleCells(*title, c, c, sel.angle);
        uint32_t ticks = 0;
        if (!first.empty() && owner->stream->cellStartTime(first.front(), &ticks)) {
            starts->push_back(ChapterStart{c, title->chapters[c - 1].start, ticks / 90000.0});
        }
    }
    const std::string name = discPath + " (title " + std::to_string(sel.title) + ")";
    // The input owns the owner from here on: its reader and title stream
    // live as long.
    const TitleStream& stream = *owner->stream;
    const DiscReader& reader = owner->reader;
    int error = 0;
    enginecommon::InputFormatPtr input =
        enginecommon::openCustomInput(std::move(owner), {kIoBufferSize, readPacket, seekStream},
                                      name, av_find_input_format("mpeg"), interrupt, &error);
    if (!input) {
        throw enginecommon::EngineError(ERR_BAD_FORMAT,
                                        "Title " + std::to_string(sel.title) + " of \"" + discPath +
                                            "\" cannot be read as an MPEG program stream");
    }
    if (avformat_find_stream_info(input.get(), nullptr) < 0 || !stream.error().empty()) {
        if (!stream.error().empty()) {
            throw enginecommon::EngineError(ERR_BAD_STATE, stream.error());
        }
        refuseDamagedTitle(reader, title->titleSet, sel.title, stream);
        throw enginecommon::EngineError(ERR_BAD_FORMAT, "The streams of title " +
                                                            std::to_string(sel.title) + " of \"" +
                                                            discPath + "\" cannot be read");
    }
    std::set<int> declared{kVideoStreamId};
    for (const AudioFacts& audio : title->audio) {
        declared.insert(audio.streamId);
    }
    for (const SubtitleFacts& subtitle : title->subtitles) {
        declared.insert(subtitle.streamId);
    }
    findLateStreams(input.get(), declared);
    if (!stream.error().empty()) {
        throw enginecommon::EngineError(ERR_BAD_STATE, stream.error());
    }
    // Every title has pictures: without them its data is damaged or cannot
    // be read.
    if (!hasStream(input.get(), kVideoStreamId)) {
        refuseDamagedTitle(reader, title->titleSet, sel.title, stream);
    }
    setupSubpictures(input.get(), *title, facts.titleSet(title->titleSet)->video);
    tagLanguages(input.get(), *title);
    double length = 0;
    for (int c = sel.firstChapter; c <= lastChapter; ++c) {
        length += title->chapters[c - 1].length;
    }
    input->duration = static_cast<int64_t>(length * AV_TIME_BASE);
    return input;
}

}  // namespace enginedvd
