/*
 * Describes audio samples as a list of planes, each a pointer and a byte size, and carries the
 * rate, channels and time stamp along with them. The constructor goes through SetFormat, which
 * makes empty plane entries for the creator to fill through GetPlaneDesc; sample counts are then
 * derived from the first plane's size. Such a frame never frees the samples, while Clone makes a
 * frame that owns a block per plane, and ownsPlanes_ tells the two apart. The compressed packet's
 * release and time setters are here too.
 */
#include "avbase_crawaudioframe.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "BaseException.h"

namespace AVBased {

namespace {

// Room added after each cloned plane, so that readers that look one sample
// pair past the end stay inside the block.
constexpr int CLONE_PLANE_SLACK = 2;

}  // namespace

CRawAudioFrame::CRawAudioFrame(int sampleFormat, bool flag, bool interleaved, int sampleRate,
                               int channels, uint64_t channelLayout, bool heap)
    : sampleFormat_(sampleFormat), flag_(flag), heap_(heap), interleaved_(interleaved) {
    // planes_ is still empty at this point, so this call builds the entries whatever the arguments
    // are.
    SetFormat(sampleRate, channels, channelLayout);
}

CRawAudioFrame::~CRawAudioFrame() {
    freeOwnedPlanes();
}

// Does nothing for a frame that only describes its creator's memory. Pointers are nulled after
// freeing, so a second call is harmless.
void CRawAudioFrame::freeOwnedPlanes() {
    if (!ownsPlanes_) {
        return;
    }
    for (AudioPlaneDesc& plane : planes_) {
        std::free(plane.data);
        plane.data = nullptr;
    }
}

uint64_t CRawAudioFrame::DefaultChannelLayout(int channels) {
    return AVBased::DefaultChannelLayout(channels);
}

int CRawAudioFrame::CountChannels(uint64_t channelLayout) {
    int count = 0;
    // Each turn clears the lowest set bit, so the loop runs once per speaker: 0x33 goes to 0x32,
    // 0x30, 0x20 and 0, giving 4.
    for (; channelLayout != 0; channelLayout &= channelLayout - 1) {
        ++count;
    }
    return count;
}

int CRawAudioFrame::BytesPerSample(int sampleFormat) {
    // Indexed by the sample format value, so the order must follow that numbering. The range check
    // takes its bound from the array's length.
    static const int sizes[] = {0, 1, 1, 2, 2, 4, 4, 4, 4, 4, 8};
    if (sampleFormat < 0 || sampleFormat >= static_cast<int>(sizeof sizes / sizeof sizes[0])) {
        return 0;
    }
    return sizes[sampleFormat];
}

bool CRawAudioFrame::SetFormat(int sampleRate, int channels, uint64_t channelLayout) {
    // The test for existing planes keeps a first call with zero rate and channels from returning
    // before any entry is made.
    if (sampleRate == sampleRate_ && channels == channels_ && channelLayout == 0 &&
        !planes_.empty()) {
        return false;
    }
    const bool channelsChanged = channels != channels_;
    // An interleaved frame has one plane for any channel count, so its entry, with data and size,
    // survives a channel change; a planar frame needs a new number of entries.
    const bool rebuild = (channelsChanged && !interleaved_) || planes_.empty();
    sampleRate_ = sampleRate;
    channels_ = channels;
    if (rebuild) {
        // Must come before assign, which overwrites the only pointers to the owned blocks. The new
        // entries will refer to the creator's memory, so ownership ends here.
        freeOwnedPlanes();
        ownsPlanes_ = false;
        const int count = (interleaved_ || channels <= 1) ? 1 : channels;
        planes_.assign(static_cast<size_t>(count), AudioPlaneDesc());
        channelLayout_ = channelLayout != 0 ? channelLayout : DefaultChannelLayout(channels);
        return true;
    }
    if (channelsChanged) {
        channelLayout_ = channelLayout != 0 ? channelLayout : DefaultChannelLayout(channels);
    } else if (channelLayout != 0) {
        channelLayout_ = channelLayout;
    }
    return false;
}

int CRawAudioFrame::GetSampleFormat() const {
    return sampleFormat_;
}

int CRawAudioFrame::GetSampleRate() const {
    return sampleRate_;
}

int CRawAudioFrame::GetChannels() const {
    return channels_;
}

uint64_t CRawAudioFrame::GetChannelLayout() const {
    return channelLayout_;
}

bool CRawAudioFrame::IsPacked() const {
    // Judged by the number of planes, so a planar mono frame also counts as packed.
    return planes_.size() == 1;
}

bool CRawAudioFrame::GetFlag() const {
    return flag_;
}

int CRawAudioFrame::GetSampleCount() const {
    const int sampleBytes = BytesPerSample(sampleFormat_);
    if (planes_.empty() || sampleBytes == 0) {
        return 0;
    }
    // A single plane holds the samples of all channels: 4096 bytes of 2-byte samples are 2048
    // samples, or 1024 per channel in stereo. With several planes, the first one alone gives the
    // count.
    const int samples = planes_[0].size / sampleBytes;
    if (planes_.size() == 1) {
        return channels_ > 0 ? samples / channels_ : 0;
    }
    return samples;
}

unsigned char* CRawAudioFrame::GetPlane(int index, int* size) {
    if (size == nullptr || index < 0 || index >= static_cast<int>(planes_.size())) {
        return nullptr;
    }
    *size = planes_[index].size;
    return planes_[index].data;
}

int64_t CRawAudioFrame::GetTimeStamp() const {
    return timeStamp_;
}

void CRawAudioFrame::SetTimeStamp(int64_t timeStamp) {
    timeStamp_ = timeStamp;
}

void CRawAudioFrame::Release() {
    if (heap_) {
        delete this;
    }
}

IRawAudioFrame* CRawAudioFrame::Clone() {
    return TARVO_BOUNDARY(static_cast<IRawAudioFrame*>(nullptr), [this] { return cloneFrame(); });
}

IRawAudioFrame* CRawAudioFrame::cloneFrame() const {
    std::unique_ptr<CRawAudioFrame> copy(new CRawAudioFrame(
        sampleFormat_, flag_, interleaved_, sampleRate_, channels_, channelLayout_, true));
    copy->timeStamp_ = timeStamp_;
    // The constructor replaces a zero layout with the default one; this restores the exact source
    // value.
    copy->channelLayout_ = channelLayout_;
    // From here on the copy frees whatever blocks it already holds.
    copy->planes_.assign(planes_.size(), AudioPlaneDesc());
    copy->ownsPlanes_ = true;
    for (size_t i = 0; i < planes_.size(); ++i) {
        const AudioPlaneDesc& plane = planes_[i];
        // A negative size counts as empty. Even then a block of the slack size is allocated, so
        // each cloned plane has a non-null pointer.
        const int size = plane.size > 0 ? plane.size : 0;
        auto* block =
            static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size) + CLONE_PLANE_SLACK));
        if (block == nullptr) {
            TARVO_THROW(ERR_NO_MEMORY, "No enough memory");
        }
        std::memset(block + size, 0, CLONE_PLANE_SLACK);
        if (plane.data != nullptr && size != 0) {
            std::memcpy(block, plane.data, static_cast<size_t>(size));
        } else {
            // A plane with a size but no data becomes zero bytes of that size.
            std::memset(block, 0, static_cast<size_t>(size));
        }
        copy->planes_[i].data = block;
        copy->planes_[i].size = size;
    }
    return copy.release();
}

AudioPlaneDesc* CRawAudioFrame::GetPlaneDesc(int index) {
    if (index < 0 || index >= static_cast<int>(planes_.size())) {
        TARVO_THROW(ERR_BAD_INDEX, "Bad index");
    }
    // Points into the plane list, so it is invalid once SetFormat rebuilds the planes.
    return &planes_[index];
}

void CCompressedFrame::Release() {
    if (heap_) {
        delete this;
    }
}

bool CCompressedFrame::SetTimes(int64_t pts, int64_t dts) {
    pts_ = pts;
    dts_ = dts;
    return true;
}

}  // namespace AVBased
