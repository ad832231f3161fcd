#include "EncodeStage.h"

#include <algorithm>

#include "StageThread.h"

namespace kovrane {

namespace {

// Frames held between the filter and the encoder: enough to ride out jitter
// between the threads, few enough that decoded 1080p pictures stay a few
// megabytes.
constexpr std::size_t kVideoFrameQueue = 4;
constexpr std::size_t kAudioFrameQueue = 16;
// Size splitting: the longest key-frame interval, and the one used until the
// first encoded frames tell how large frames come out.
constexpr double kMaxKeySeconds = 2.0;
constexpr double kFirstKeySeconds = 0.5;

}  // namespace

EncodeStage::EncodeStage(TaskContext& task, const EncodeStageSetup& setup)
    : task_(task),
      setup_(setup),
      isVideo_(setup.type == AVMEDIA_TYPE_VIDEO),
      encoder_(setup.type, isVideo_ ? setup.video->encoder : setup.audio->encoder, setup.label),
      frames_(isVideo_ ? kVideoFrameQueue : kAudioFrameQueue) {
    if (isVideo_ && !setup.video->gpuEncoder.empty()) {
        encoder_.tryGpu(setup.video->gpuEncoder, setup.video->gpuEncoderDevice);
    }
    stopId_ = task_.onStop([this] { frames_.abort(); });
    task_.muxQueue.addProducer();
}

EncodeStage::~EncodeStage() {
    join();
    task_.forgetStop(stopId_);
}

void EncodeStage::start() {
    thread_ = std::thread([this] {
        nameStageThread(isVideo_ ? "video-encode" : "sound-encode");
        task_.runStage("encoder", [this] { run(); });
        task_.endStream(setup_.outputIndex);
        task_.muxQueue.producerDone();
        // The writer finishes the files while the codec's threads end.
        encoder_.release();
    });
}

void EncodeStage::join() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

void EncodeStage::run() {
    const auto sink = [this](enginecommon::PacketPtr packet) {
        if (isVideo_) {
            bytesPerFrame_ = bytesPerFrame_ > 0 ? 0.9 * bytesPerFrame_ + 0.1 * packet->size
                                                : static_cast<double>(packet->size);
        }
        MuxPacket item{setup_.outputIndex, std::move(packet)};
        if (!task_.muxQueue.push(item)) {
            throw StopRequested();
        }
    };
    FilteredFrame item;
    while (frames_.pop(item)) {
        if (!task_.control.proceed()) {
            throw StopRequested();
        }
        if (!encoder_.isOpen()) {
            if (isVideo_) {
                VideoSettings settings = *setup_.video;
                const AVRational rate = item.frameRate;
                if (setup_.keyEveryBytes > 0 && rate.num > 0) {
                    const int most = std::max(1, static_cast<int>(kMaxKeySeconds * av_q2d(rate)));
                    settings.gopSize =
                        settings.gopSize > 0 ? std::min(settings.gopSize, most) : most;
                }
                encoder_.openVideo(*item.frame, rate, settings, setup_.threads,
                                   setup_.globalHeader);
            } else {
                encoder_.openAudio(*item.frame, *setup_.audio, 1, setup_.globalHeader);
            }
            task_.outputs.setReady(setup_.outputIndex, encoder_.context());
        }
        if (isVideo_ && setup_.keyEveryBytes > 0) {
            placeKeyFrame(item.frameRate);
        }
        encoder_.encode(std::move(item.frame), sink);
    }
    if (task_.control.stopped()) {
        throw StopRequested();
    }
    if (encoder_.isOpen()) {
        encoder_.encode(nullptr, sink);
    }
}

// Key frames often enough that the stretch between two of them stays well
// inside one part of a size split.
void EncodeStage::placeKeyFrame(AVRational frameRate) {
    const double fps = frameRate.num > 0 ? av_q2d(frameRate) : 25.0;
    int interval;
    if (bytesPerFrame_ > 0) {
        interval = static_cast<int>(setup_.keyEveryBytes / bytesPerFrame_);
        interval = std::min(interval, static_cast<int>(kMaxKeySeconds * fps));
    } else {
        interval = static_cast<int>(kFirstKeySeconds * fps);
    }
    if (framesSinceKey_ >= std::max(1, interval)) {
        encoder_.forceKeyFrame();
        framesSinceKey_ = 0;
    }
    ++framesSinceKey_;
}

}  // namespace kovrane
