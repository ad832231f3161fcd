// The image library's frames. A frame either holds its own picture (made by
// allocate or Clone; FFmpeg-allocated planes) or describes planes of memory
// someone else keeps (the crop/pan view).
//
// Ownership: frames a processing object hands out belong to that object, and
// their Release does nothing; a Clone belongs to the caller and its Release
// deletes it. One thread at a time.
#pragma once

#include <memory>
#include <vector>

#include "AVBased/rawframe.h"
#include "AvHandles.h"
#include "PictureRef.h"
#include "PixelFormatMap.h"

namespace medabri {

class ImageFrame : public AVBased::IRawVideoFrame, public AVBased::IMVCRawVideoFrame {
public:
    struct Plane {
        uint8_t* data = nullptr;
        int lineBytes = 0;
        int pitch = 0;
        int lines = 0;
    };

    // A top-down frame with its own planes. Throws ImageFailure.
    static std::unique_ptr<ImageFrame> allocate(const PixelFormatInfo& format, int width,
                                                int height);
    // A top-down frame over the planes of an FFmpeg frame of the format's
    // layout, which it keeps. Throws ImageFailure.
    static std::unique_ptr<ImageFrame> adopt(const PixelFormatInfo& format,
                                             enginecommon::FramePtr frame);
    // A frame describing planes (in the frame's plane order) that someone else
    // keeps; they must hold the picture.
    ImageFrame(const PixelFormatInfo& format, int width, int height, bool topDown,
               std::vector<Plane> planes);
    ImageFrame(const ImageFrame&) = delete;
    ImageFrame& operator=(const ImageFrame&) = delete;
    virtual ~ImageFrame() = default;

    // The whole picture for FFmpeg's calls (cuts ignored).
    PictureRef picture();
    // True when the frame has this format and size.
    bool hasLayout(const PixelFormatInfo& format, int width, int height) const;
    // Takes over the time stamp, flags, values, extra data and multi-view
    // value of source.
    void copyAttributesFrom(AVBased::IRawVideoFrame* source);

    int GetPixelFormat() const override;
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
    IRawVideoFrame* Clone() override;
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
    ImageFrame* cloneFrame() const;

    const PixelFormatInfo* format_;
    int width_;
    int height_;
    bool topDown_;
    std::vector<Plane> planes_;
    enginecommon::FramePtr owned_;  // the planes' memory, when the frame holds it
    bool heap_ = false;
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

}  // namespace medabri
