/*
 * Plays one DVD title through MediaFileSource, adding subtitles and the choice of an audio track
 * by position. SetSubtitleStreamID selects the subtitle stream and makes its BitmapSubtitles;
 * decoratePicture feeds that with the queued packets and draws on the picture, and repositioned
 * flushes it. These three share subtitles_ and subtitleIndex_, which subtitleMutex_ guards.
 */
#include "DVDTitleSource.h"

#include <cstring>

#include "AVBased/avsource.h"
#include "BaseException.h"
#include "EngineBoundary.h"
#include "TitleInput.h"

namespace stelvor {
namespace {

enginecommon::InputFormatPtr openTitle(const std::string& discPath, int title) {
    enginedvd::TitleSelection selection;
    selection.title = title;
    return engineCall(__LINE__, __FILE__,
                      [&] { return enginedvd::openTitleInput(discPath, selection); });
}

}  // namespace

DVDTitleSource::DVDTitleSource(const std::string& discPath, int title, const SourceChoice& choice,
                               std::vector<int> audioIds, const LiveSources& liveSources)
    : MediaFileSource(openTitle(discPath, title), choice, liveSources),
      audioIds_(std::move(audioIds)) {}

void* DVDTitleSource::GetInterface(const char* name) {
    if (name != nullptr && std::strcmp(name, AVBased::SOURCE_INTERFACE_DVD_CONTROL) == 0) {
        succeeded();
        return static_cast<AVBased::IDVDControl*>(this);
    }
    return MediaFileSource::GetInterface(name);
}

bool DVDTitleSource::SetSubtitleStreamID(int id) {
    return ENGINE_BOUNDARY(false, [&] {
        // Made before the lock is taken, so if this throws the current subtitles go on unchanged.
        // An id of -1 leaves index at -1 and the pointer null, which turns subtitles off.
        std::unique_ptr<enginecommon::BitmapSubtitles> subtitles;
        int index = -1;
        if (id != -1) {
            index =
                streamIndexOf(id & ~AVBased::STREAM_ID_FORCED_BIT, AVBased::STREAM_TYPE_SUBTITLE);
            const AVStream* stream = reader().stream(index);
            subtitles = std::make_unique<enginecommon::BitmapSubtitles>(
                stream->codecpar, stream->time_base, (id & AVBased::STREAM_ID_FORCED_BIT) != 0);
        }
        std::lock_guard<std::mutex> lock(subtitleMutex_);
        // The old stream is switched off before the new one is switched on; in the other order,
        // choosing the same stream again would leave it off.
        if (subtitleIndex_ >= 0) {
            reader().setWanted(subtitleIndex_, false);
        }
        subtitleIndex_ = index;
        subtitles_ = std::move(subtitles);
        if (index >= 0) {
            reader().setWanted(index, true);
        }
        succeeded();
        return true;
    });
}

bool DVDTitleSource::SetAudioTrack(int trackNumber) {
    // Counts in the order of audioIds_.
    if (trackNumber < 0 || trackNumber >= static_cast<int>(audioIds_.size())) {
        GetTarvoException()->Set(ERR_BAD_INDEX, "Bad index", __LINE__, __FILE__);
        return false;
    }
    return SetAudioStreamID(audioIds_[trackNumber]);
}

void DVDTitleSource::decoratePicture(AVFrame& picture) {
    std::lock_guard<std::mutex> lock(subtitleMutex_);
    if (!subtitles_) {
        return;
    }
    for (enginecommon::PacketPtr& packet : reader().takeQueued(subtitleIndex_)) {
        subtitles_->push(packet.get());
    }
    // The first video stream supplies the time base that turns the picture's time stamp into
    // seconds: at 1/90000, a stamp of 180000 is 2 s. A picture without a time stamp gets no
    // subtitle, though its packets have been pushed.
    const AVStream* video = reader().stream(0);
    for (unsigned i = 0; i < reader().input()->nb_streams; ++i) {
        if (reader().stream(static_cast<int>(i))->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            video = reader().stream(static_cast<int>(i));
            break;
        }
    }
    if (picture.best_effort_timestamp != AV_NOPTS_VALUE) {
        subtitles_->draw(&picture, picture.best_effort_timestamp * av_q2d(video->time_base));
    }
}

void DVDTitleSource::repositioned() {
    std::lock_guard<std::mutex> lock(subtitleMutex_);
    if (subtitles_) {
        subtitles_->flush();
    }
}

}  // namespace stelvor
