// The engine libraries' raw video frame: a picture behind the media
// libraries' raw video frame interface, either holding an FFmpeg picture
// (decoded, filtered or allocated) or describing planes of memory someone
// else keeps (a crop view of another frame).
//
// Planes are described in the frame's plane order (PlaneGeometry of
// PixelFormats.h: YV12/YV16 keep V before U). Right and bottom cuts hide
// columns and lines: GetPlane answers the geometry of the cut size.
//
// Ownership: frames that an engine object hands out stay that object's and
// their Release does nothing; a Clone belongs to the caller and its Release
// deletes it (setDeletedByRelease). Used by one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "AVBased/rawframe.h"
#include "AvHandles.h"

namespace enginecommon {

class VideoFrame final : public AVBased::IRawVideoFrame, public AVBased::IMVCRawVideoFrame {
public:
    struct Plane {
        uint8_t* data = nullptr;
        int lineBytes = 0;
        int pitch = 0;
        int lines = 0;
    };

    // A top-down frame over an FFmpeg picture, which it keeps. pixelFormat
    // (AVBased::PixelFormat) must describe the picture's planes: its FFmpeg
    // format (FFmpegPixelFormatFor) or one of the same layout. Null when it
    // does not or has no layout. Never throws.
    static std::unique_ptr<VideoFrame> adopt(int pixelFormat, FramePtr picture);
    // A top-down frame with its own picture memory (contents undefined).
    // Null for a format without layout or a size FFmpeg refuses; throws
    // std::bad_alloc when memory runs out.
    static std::unique_ptr<VideoFrame> allocate(int pixelFormat, int width, int height);
    // A frame describing planes that someone else keeps; they must hold a
    // width x height picture of pixelFormat for as long as the frame lives.
    VideoFrame(int pixelFormat, int width, int height, bool topDown, std::vector<Plane> planes);
    ~VideoFrame();
    VideoFrame(const VideoFrame&) = delete;
    VideoFrame& operator=(const VideoFrame&) = delete;

    // Release deletes the frame when set (frames handed to a caller to keep).
    void setDeletedByRelease(bool deleted) { deletedByRelease_ = deleted; }
    // The whole picture, cuts ignored.
    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<Plane>& planes() const { return planes_; }
    // The FFmpeg picture the frame holds, or null for a frame over planes
    // of someone else.
    const AVFrame* picture() const { return picture_.get(); }
    // True when the frame has this pixel format and whole size.
    bool hasLayout(int pixelFormat, int width, int height) const;
    // Takes over the time stamp, values, flags, extra data and multi-view
    // value of source (not its picture or cuts).
    void copyAttributesFrom(AVBased::IRawVideoFrame* source);

    int GetPixelFormat() const override { return pixelFormat_; }
    void GetSize(int* width, int* height) const override;
    int GetTimeStamp() const override { return timeStamp_; }
    void SetTimeStamp(int timeStamp) override { timeStamp_ = timeStamp; }
    bool IsTopDown() const override { return topDown_; }
    bool IsPacked() const override { return planes_.size() == 1; }
    int GetPlaneCount() const override { return static_cast<int>(planes_.size()); }
    int GetBufferSize() const override;
    unsigned char* GetPlane(int index, int* lineBytes, int* pitch, int* lines) override;
    double GetRealValue() const override { return realValue_; }
    bool SetCut(int right, int bottom) override;
    void Release() override;
    int GetValueB() const override { return valueB_; }
    void SetValueB(int value) override { valueB_ = value; }
    int GetValuePair(int* second) const override;
    void SetValuePair(int first, int second) override;
    // Records ERR_NO_MEMORY in the thread's error object when memory runs
    // out; clears it on success.
    AVBased::IRawVideoFrame* Clone() override;
    bool GetFlagX() const override { return flagX_; }
    void SetFlagX(bool flag) override { flagX_ = flag; }
    bool GetFlagY() const override { return flagY_; }
    void SetFlagY(bool flag) override { flagY_ = flag; }
    bool GetFlagZ() const override { return flagZ_; }
    void SetFlagZ(bool flag) override { flagZ_ = flag; }
    void SetExtraData(const void* data, int length) override;
    void GetExtraData(void** data, int* length) override;
    void* QueryInterface(const char* name) override;

    bool SetMVCValue(int value) override;
    int GetMVCValue() const override { return mvcValue_; }

private:
    std::unique_ptr<VideoFrame> cloneFrame() const;

    int pixelFormat_;
    int width_;
    int height_;
    bool topDown_;
    std::vector<Plane> planes_;
    FramePtr picture_;  // the planes' memory, when the frame holds it
    bool deletedByRelease_ = false;
    int timeStamp_ = 0;
    double realValue_ = 0.0;
    int rightCut_ = 0;
    int bottomCut_ = 0;
    int valueB_ = 1;
    int pairFirst_ = 1;
    int pairSecond_ = 0;
    bool flagX_ = true;
    bool flagY_ = false;
    bool flagZ_ = false;
    std::vector<unsigned char> extraData_;
    int mvcValue_ = 0;
};

}  // namespace enginecommon
