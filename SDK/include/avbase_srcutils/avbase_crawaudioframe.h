// The program's uncompressed audio block and compressed packet.
//
// CRawAudioFrame describes samples of one sample format, rate and channel
// count, in one interleaved plane or one plane per channel. A constructed
// frame only describes memory its creator fills in (through GetPlaneDesc)
// and keeps; a frame made by Clone owns copies of the samples. CCompressedFrame
// is a plain packet record whose bytes belong to whoever filled it.
//
// Ownership: Release deletes a frame or packet only when it was made with the
// heap flag (Clone always sets it); otherwise the creator deletes it.
//
// Threads: one thread at a time; nothing locks. The interface operations
// never throw; Clone records its failure in the thread's error object.
#pragma once

#include <cstdint>
#include <vector>

#include "AVBased/rawframe.h"

namespace AVBased {

// One plane of an audio frame: its first byte and its size in bytes.
struct AudioPlaneDesc {
    unsigned char* data = nullptr;
    int size = 0;
};

class CRawAudioFrame : public IRawAudioFrame {
public:
    // No sample memory is allocated; see SetFormat for the planes made.
    CRawAudioFrame(int sampleFormat, bool flag, bool interleaved, int sampleRate, int channels,
                   uint64_t channelLayout, bool heap);
    CRawAudioFrame(const CRawAudioFrame&) = delete;
    CRawAudioFrame& operator=(const CRawAudioFrame&) = delete;

    int GetSampleFormat() const override;
    int GetSampleRate() const override;
    int GetChannels() const override;
    uint64_t GetChannelLayout() const override;
    bool IsPacked() const override;
    bool GetFlag() const override;
    // 0 when the frame has no plane, its sample format has no sample size or
    // a single plane has no channel count.
    int GetSampleCount() const override;
    unsigned char* GetPlane(int index, int* size) override;
    int64_t GetTimeStamp() const override;
    void SetTimeStamp(int64_t timeStamp) override;
    void Release() override;
    IRawAudioFrame* Clone() override;
    virtual ~CRawAudioFrame();

    // The entry of plane index, writable. Throws ERR_BAD_INDEX for an index
    // outside the planes.
    AudioPlaneDesc* GetPlaneDesc(int index);
    // Stores rate and channels. The planes are rebuilt (empty entries: one
    // when interleaved or mono, else one per channel) when there are none
    // yet or a planar frame's channel count changes; the result tells
    // whether they were. The layout becomes channelLayout, or the default of
    // the channel count when that is 0 and the count changed. Same rate and
    // channels with layout 0 change nothing.
    bool SetFormat(int sampleRate, int channels, uint64_t channelLayout);

    // AVBased::DefaultChannelLayout: the usual speaker mask of a channel
    // count; 0 for counts without one.
    static uint64_t DefaultChannelLayout(int channels);
    // The number of speakers in a mask.
    static int CountChannels(uint64_t channelLayout);
    // Bytes of one sample of a sample format; 0 for formats without one.
    static int BytesPerSample(int sampleFormat);

private:
    IRawAudioFrame* cloneFrame() const;
    void freeOwnedPlanes();

    int sampleFormat_;
    bool flag_;
    bool heap_;
    std::vector<AudioPlaneDesc> planes_;
    int64_t timeStamp_ = 0;
    uint64_t channelLayout_ = 0;
    int sampleRate_ = 0;
    int channels_ = 0;
    bool interleaved_;
    bool ownsPlanes_ = false;
};

class CCompressedFrame : public ICompressedFrame {
public:
    explicit CCompressedFrame(bool heap) : heap_(heap) {}
    CCompressedFrame(const CCompressedFrame&) = delete;
    CCompressedFrame& operator=(const CCompressedFrame&) = delete;

    void Release() override;
    int64_t GetPts() const override { return pts_; }
    int64_t GetDts() const override { return dts_; }
    int64_t GetDuration() const override { return duration_; }
    int GetSize() const override { return size_; }
    const unsigned char* GetData() const override { return data_; }
    bool IsKeyFrame() const override { return keyFrame_; }
    bool SetTimes(int64_t pts, int64_t dts) override;
    virtual ~CCompressedFrame() = default;

    // The packet's bytes stay their owner's.
    void SetData(const unsigned char* data) { data_ = data; }
    void SetSize(int size) { size_ = size; }
    void SetDuration(int64_t duration) { duration_ = duration; }
    void SetKeyFrame(bool keyFrame) { keyFrame_ = keyFrame; }

private:
    bool heap_;
    bool keyFrame_ = false;
    int64_t pts_ = NO_TIME_STAMP;
    int64_t dts_ = NO_TIME_STAMP;
    const unsigned char* data_ = nullptr;
    int size_ = 0;
    int64_t duration_ = -1;
};

}  // namespace AVBased
