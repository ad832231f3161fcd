// The picture or video file of a watermark layer, decoded with FFmpeg: a
// still picture (PNG, JPEG, BMP, ... with or without transparency) shows
// its one picture at every time; a video (or an animated picture) shows the
// picture due at the asked time of its own time line, its first picture
// before that and its last picture after its end.
//
// Pictures are asked for in rising times as frames go by; a time before
// the current picture, or one more than 5 s past it, seeks. A packet that
// cannot be decoded midway is skipped (the previous picture stays). Used
// by one thread at a time.
#pragma once

#include <cstdint>
#include <string>

#include "AvHandles.h"

namespace enginecomposite {

class LayerMedia {
public:
    // Opens path (UTF-8) and decodes its first picture. Throws
    // enginecommon::EngineError with a reason naming the file:
    // ERR_SYSTEM_CALL when it is missing or unreadable, ERR_BAD_PARAM for a
    // folder, ERR_BAD_FORMAT when it is no picture or video file that can
    // be decoded (a text file, a sound file, a damaged picture).
    explicit LayerMedia(const std::string& path);
    ~LayerMedia();
    LayerMedia(const LayerMedia&) = delete;
    LayerMedia& operator=(const LayerMedia&) = delete;

    // The picture shown at timeMs of the file's time line; never null.
    const AVFrame& pictureAt(int64_t timeMs);
    // Positions the file at timeMs for the next pictureAt.
    void seek(int64_t timeMs);
    // Changes whenever pictureAt hands out another picture.
    uint64_t version() const { return version_; }
    // True for a file of one picture.
    bool still() const { return still_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    enginecommon::FramePtr decodeNext();
    int64_t timeOf(const AVFrame& frame);
    void seekTo(int64_t timeMs);

    std::string path_;
    enginecommon::InputFormatPtr input_;
    enginecommon::CodecContextPtr decoder_;
    int stream_ = -1;
    enginecommon::FramePtr current_;
    int64_t currentMs_ = 0;
    int64_t firstMs_ = 0;  // time of the file's first picture
    enginecommon::FramePtr next_;  // decoded, not yet due
    int64_t nextMs_ = 0;
    int64_t guessMs_ = 0;  // time of a picture without time stamp
    bool ended_ = false;
    bool draining_ = false;
    bool still_ = false;
    bool seeked_ = false;
    long decoded_ = 0;  // pictures decoded since the last seek
    uint64_t version_ = 0;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace enginecomposite
