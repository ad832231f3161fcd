// How many threads a picture decoder gets beside its encoder: enough to stay
// ahead of it, never more than the task's cores.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "Decoder.h"

using namespace kovrane;

namespace {

struct ThreadsCase {
    const char* what;
    AVCodecID codec;
    int width, height;  // the source's pictures
    const char* encoder;
    const char* preset;  // "" for the encoder's own
    int outWidth, outHeight;
    int budget;
    int expected;
};

class DecoderThreads : public ::testing::TestWithParam<ThreadsCase> {};

TEST_P(DecoderThreads, FollowsTheShareOfTheWork) {
    const ThreadsCase& c = GetParam();
    AVCodecParameters par{};
    par.codec_type = AVMEDIA_TYPE_VIDEO;
    par.codec_id = c.codec;
    par.width = c.width;
    par.height = c.height;
    VideoSettings output;
    output.encoder = c.encoder;
    output.width = c.outWidth;
    output.height = c.outHeight;
    if (*c.preset) {
        output.options = {{"preset", c.preset}};
    }
    EXPECT_EQ(Decoder::threadsFor(&par, c.budget, &output), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, DecoderThreads,
                         ::testing::Values(
                             // An H.264 source into x264 at the same size: the encoder does the
                             // most, the decoder keeps a thread in hand.
                             ThreadsCase{"h264 to x264, 8 cores", AV_CODEC_ID_H264, 1920, 1080,
                                         "libx264", "", 0, 0, 8, 3},
                             ThreadsCase{"h264 to x264, 16 cores", AV_CODEC_ID_H264, 1920, 1080,
                                         "libx264", "", 0, 0, 16, 6},
                             ThreadsCase{"h264 to x264, 2 cores", AV_CODEC_ID_H264, 1920, 1080,
                                         "libx264", "", 0, 0, 2, 1},
                             ThreadsCase{"DVD video to x264", AV_CODEC_ID_MPEG2VIDEO, 720, 576,
                                         "libx264", "", 0, 0, 8, 2},
                             // A costly source into a smaller or cheaper output: decoding is half
                             // the work or more and takes every core the task has.
                             ThreadsCase{"4K HEVC to 1080p x264", AV_CODEC_ID_HEVC, 3840, 2160,
                                         "libx264", "", 1920, 1080, 8, 8},
                             ThreadsCase{"h264 to mpeg4", AV_CODEC_ID_H264, 1920, 1080, "mpeg4", "",
                                         0, 0, 8, 8},
                             ThreadsCase{"h264 to x264 ultrafast", AV_CODEC_ID_H264, 1920, 1080,
                                         "libx264", "ultrafast", 0, 0, 8, 8},
                             ThreadsCase{"4K HEVC to 1080p x264, 4 cores", AV_CODEC_ID_HEVC, 3840,
                                         2160, "libx264", "", 1920, 1080, 4, 4},
                             // One side of the output size given: the other follows the source.
                             ThreadsCase{"h264 to 720p x264", AV_CODEC_ID_H264, 1920, 1080,
                                         "libx264", "", 1280, 0, 8, 6}),
                         [](const ::testing::TestParamInfo<ThreadsCase>& info) {
                             std::string name;
                             for (const char* p = info.param.what; *p; ++p) {
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             }
                             return name;
                         });

TEST(DecoderThreadsSound, SoundKeepsTheBudget) {
    AVCodecParameters par{};
    par.codec_type = AVMEDIA_TYPE_AUDIO;
    par.codec_id = AV_CODEC_ID_AAC;
    EXPECT_EQ(Decoder::threadsFor(&par, 3), 3);
    EXPECT_EQ(Decoder::threadsFor(&par, 0), 0);
}

}  // namespace
