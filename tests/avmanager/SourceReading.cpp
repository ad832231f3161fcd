#include "SourceReading.h"

#include <gtest/gtest.h>

namespace SourceReading {

AudioRead readAudio(AVBased::IAVSource* source, double seconds) {
    AudioRead read;
    while (read.sampleRate == 0 || read.samples.size() < seconds * read.sampleRate) {
        AVBased::ReadFrameResult result;
        if (!source->ReadFrame(&result, AVBased::STREAM_TYPE_AUDIO, -1)) {
            ADD_FAILURE() << "audio ended early: " << GetTarvoException()->GetMessage();
            break;
        }
        EXPECT_EQ(result.status, AVBased::ReadFrameResult::STATUS_DELIVERED);
        EXPECT_EQ(result.frame, nullptr);
        AVBased::IRawAudioFrame* frame = result.audioFrame;
        if (frame == nullptr) {
            ADD_FAILURE() << "no audio frame";
            break;
        }
        if (read.sampleRate == 0) {
            read.sampleRate = frame->GetSampleRate();
            read.channels = frame->GetChannels();
            read.sampleFormat = frame->GetSampleFormat();
            read.firstTimeStamp = frame->GetTimeStamp();
        }
        int size = 0;
        const auto* data = reinterpret_cast<const int16_t*>(frame->GetPlane(0, &size));
        EXPECT_TRUE(frame->IsPacked());
        EXPECT_EQ(size, frame->GetSampleCount() * frame->GetChannels() * 2);
        for (int i = 0; i < frame->GetSampleCount(); ++i) {
            read.samples.push_back(data[i * frame->GetChannels()]);
        }
    }
    return read;
}

double frequencyOf(const AudioRead& read) {
    constexpr int kThreshold = 1000;
    int changes = 0;
    int sign = 0;
    for (int16_t sample : read.samples) {
        const int now = sample > kThreshold ? 1 : sample < -kThreshold ? -1 : 0;
        if (now != 0 && sign != 0 && now != sign) {
            ++changes;
        }
        if (now != 0) {
            sign = now;
        }
    }
    return changes / 2.0 / (static_cast<double>(read.samples.size()) / read.sampleRate);
}

}  // namespace SourceReading
