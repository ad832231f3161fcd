// A decoded picture handed out by the engine's sources behind the media
// libraries' raw video frame interface.
//
// The frame holds a reference to FFmpeg's picture (an AVFrame whose pixel
// format has a media-library equivalent) and describes its planes with the
// layout rules of PixelFormats.h; the picture memory stays FFmpeg's and is
// freed with the frame. Frames a source hands out are the source's
// (Release does nothing); frames made by Clone have their own picture and
// are deleted by Release. Used by one thread at a time.
#pragma once

#include <vector>

#include "AVBased/rawframe.h"
#include "AvHandles.h"
#include "PixelFormats.h"

namespace stelvor {

class DecodedVideoFrame final : public AVBased::IRawVideoFrame, public AVBased::IMVCRawVideoFrame {
public:
    // picture: a decoded picture whose FFmpeg format is the one of
    // pixelFormat (AVBased::PixelFormat). heap: Release deletes the frame.
    // Throws CBaseException ERR_BAD_PARAM for a pixel format without layout.
    DecodedVideoFrame(enginecommon::FramePtr picture, int pixelFormat, bool heap);
    ~DecodedVideoFrame();
    DecodedVideoFrame(const DecodedVideoFrame&) = delete;
    DecodedVideoFrame& operator=(const DecodedVideoFrame&) = delete;

    int GetPixelFormat() const override { return pixelFormat_; }
    void GetSize(int* width, int* height) const override;
    int GetTimeStamp() const override { return timeStamp_; }
    void SetTimeStamp(int timeStamp) override { timeStamp_ = timeStamp; }
    bool IsTopDown() const override { return true; }
    bool IsPacked() const override { return packed_; }
    int GetPlaneCount() const override { return planeCount_; }
    int GetBufferSize() const override;
    unsigned char* GetPlane(int index, int* lineBytes, int* pitch, int* lines) override;
    double GetRealValue() const override { return realValue_; }
    bool SetCut(int right, int bottom) override;
    void Release() override;
    int GetValueB() const override { return valueB_; }
    void SetValueB(int value) override { valueB_ = value; }
    int GetValuePair(int* second) const override;
    void SetValuePair(int first, int second) override;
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
    enginecommon::FramePtr picture_;
    int pixelFormat_;
    bool heap_;
    int width_;
    int height_;
    int planeCount_ = 0;
    bool packed_ = false;
    enginecommon::PlaneLayout planes_[enginecommon::kMaxPlanes];
    int timeStamp_ = 0;
    double realValue_ = 0.0;
    int cutRight_ = 0;
    int cutBottom_ = 0;
    int valueB_ = 1;
    int pairFirst_ = 1;
    int pairSecond_ = 0;
    bool flagX_ = true;
    bool flagY_ = false;
    bool flagZ_ = false;
    std::vector<unsigned char> extraData_;
    int mvcValue_ = 0;
};

}  // namespace stelvor
