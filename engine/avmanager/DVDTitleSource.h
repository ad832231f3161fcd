// The raw source of a DVD title: its program stream (engine/dvd's
// TitleInput) decoded as a media file's is, with the audio track switched
// and a subpicture stream drawn into the pictures through IDVDControl.
//
// Threads as MediaFileSource: the video and audio sides read from their own
// threads; the switches may come from a third. The subpictures have their
// own lock, taken inside the video side's.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "BitmapSubtitles.h"
#include "MediaFileSource.h"

namespace stelvor {

class DVDTitleSource final : public MediaFileSource, public AVBased::IDVDControl {
public:
    // Opens title of the disc at discPath with the choice's video and audio
    // (stream ids of the title). audioIds are the ids of the title's audio
    // tracks, by track number. Throws CBaseException (what openTitleInput
    // throws, as its code and reason; ERR_NOT_FOUND for an id the title
    // lacks) and std::bad_alloc.
    DVDTitleSource(const std::string& discPath, int title, const SourceChoice& choice,
                   std::vector<int> audioIds, const LiveSources& liveSources);

    void* GetInterface(const char* name) override;

    bool SetSubtitleStreamID(int id) override;
    bool SetAudioTrack(int trackNumber) override;

protected:
    void decoratePicture(AVFrame& picture) override;
    void repositioned() override;

private:
    std::vector<int> audioIds_;
    std::mutex subtitleMutex_;
    int subtitleIndex_ = -1;  // the drawn subpicture stream's index, -1 none
    std::unique_ptr<enginecommon::BitmapSubtitles> subtitles_;
};

}  // namespace stelvor
