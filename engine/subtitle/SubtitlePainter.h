// The subtitle painter of CreateSubtitlePainter (AVBased/subtitle.h): draws
// a subtitle file onto pictures at their time stamps with the very filter
// the converter burns subtitles in with (libavfilter's "subtitles" over
// libass, SubtitleFilter of engine/common's EffectRegistry.h), so that a
// preview shows the subtitles as the output will have them.
//
// The file's times are those of the pictures' source (milliseconds, as the
// player stamps them). Fonts come from fontconfig; the AV manager's option
// "mkvFontConfigPath" names the configuration file every subtitle renderer
// of the process reads.
//
// Used by one thread at a time. Failures follow avbase_types.h.
#pragma once

#include <memory>
#include <string>

#include "AVBased/subtitle.h"
#include "PictureFilter.h"
#include "VideoFrame.h"

namespace capsolen {

class SubtitlePainter final : public AVBased::ISubtitlePainter {
public:
    void Release() override;
    // Reads the file at once (a trial picture goes through the filter), so a
    // file libass cannot read fails here: ERR_NOT_FOUND for a missing file,
    // ERR_BAD_FORMAT for one that holds no subtitles it can read. A failed
    // Load keeps the file loaded before.
    bool Load(const char* path) override;
    void Unload() override;
    // A frame of the painter's with the subtitles of frame's time on it (the
    // frame itself while nothing is loaded); valid until the next Overlay,
    // Load, Unload or Release.
    AVBased::IRawVideoFrame* Overlay(AVBased::IRawVideoFrame* frame) override;

private:
    std::string description_;  // empty while nothing is loaded
    // A new one per file: the filter reads its file when its graph is made.
    std::unique_ptr<enginecommon::PictureFilter> filter_;
    std::unique_ptr<enginecommon::VideoFrame> painted_;
};

}  // namespace capsolen
