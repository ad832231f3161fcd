// Clips read as one source: timestamps that run on where two clips meet,
// streams chosen per clip, ranges of a title, the same packets from a disc
// folder and its image, and the faults that stop a chain.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "BlurayFixtures.h"
#include "ClipChain.h"
#include "EngineError.h"
#include "TarvoErrors.h"

namespace {

using namespace enginebluray;
namespace fx = BlurayFixtures;

constexpr double kFrame = 0.04;        // 25 fps
constexpr double kSoundFrame = 0.032;  // an AC-3 frame at 48 kHz
constexpr double kSlack = 0.002;

std::string clip(const std::string& disc, const char* id) {
    return disc + "/BDMV/STREAM/" + id + ".m2ts";
}

struct Packet {
    int64_t pts;
    int64_t dts;
    int size;
    bool key;
};

struct Reading {
    double start = 0;                       // the chain's start time
    std::map<int, std::vector<Packet>> by;  // stream id to its packets in order
    std::map<int, AVRational> timeBase;

    // Seconds from the start of the chain's time line.
    std::vector<double> times(int id) const {
        std::vector<double> t;
        for (const Packet& p : by.at(id)) {
            t.push_back(p.pts * av_q2d(timeBase.at(id)) - start);
        }
        return t;
    }
};

Reading readAll(ClipChain& chain, double from = -1) {
    Reading r;
    AVFormatContext* ctx = chain.context();
    r.start = ctx->start_time / static_cast<double>(AV_TIME_BASE);
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        r.by[ctx->streams[i]->id];
        r.timeBase[ctx->streams[i]->id] = ctx->streams[i]->time_base;
    }
    if (from >= 0) {
        EXPECT_GE(chain.seek(from), 0);
    }
    enginecommon::PacketPtr packet = enginecommon::makePacket();
    while (chain.read(packet.get()) == 0) {
        const int id = ctx->streams[packet->stream_index]->id;
        r.by[id].push_back(
            {packet->pts, packet->dts, packet->size, (packet->flags & AV_PKT_FLAG_KEY) != 0});
        av_packet_unref(packet.get());
    }
    return r;
}

ClipList titleOne(const std::string& disc) {
    ChainPart one{clip(disc, "00001"), 0.0, fx::kClip1Length};
    ChainPart two{clip(disc, "00002"), 0.0, fx::kClip2Length};
    return {one, two};
}

class ClipChainTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fx::toolsAvailable()) {
            GTEST_SKIP() << "ffmpeg, ffprobe or genisoimage missing";
        }
        disc_ = fx::discFolder();
        ASSERT_FALSE(disc_.empty());
    }
    std::string disc_;
};

TEST_F(ClipChainTest, TimestampsRunOnWhereTheClipsMeet) {
    ClipChain chain(titleOne(disc_), nullptr);
    EXPECT_NEAR(chain.length(), fx::kTitle1Length, 0.001);
    EXPECT_NEAR(chain.context()->duration / double(AV_TIME_BASE), fx::kTitle1Length, 0.01);
    const Reading r = readAll(chain);

    std::vector<double> video = r.times(fx::kVideoPid);
    std::sort(video.begin(), video.end());
    ASSERT_EQ(video.size(), static_cast<size_t>(fx::kTitle1Length / kFrame + 0.5));
    for (size_t i = 1; i < video.size(); ++i) {
        EXPECT_NEAR(video[i] - video[i - 1], kFrame, kSlack) << "picture " << i;
    }
    for (int id : {fx::kEnglishPid, fx::kFrenchPid}) {
        const std::vector<double> sound = r.times(id);
        ASSERT_GT(sound.size(), 200u);
        for (size_t i = 1; i < sound.size(); ++i) {
            EXPECT_NEAR(sound[i] - sound[i - 1], kSoundFrame, kSlack) << "sound " << i;
        }
        EXPECT_NEAR(sound.back() + kSoundFrame, fx::kTitle1Length, kSoundFrame);
    }
    // Decoding times never go back, so the packets can be copied as they are.
    for (const auto& [id, packets] : r.by) {
        for (size_t i = 1; i < packets.size(); ++i) {
            EXPECT_GT(packets[i].dts, packets[i - 1].dts) << "stream " << id << " packet " << i;
        }
    }
    // The subtitles of the first clip come along.
    EXPECT_FALSE(r.by.at(fx::kSubtitlePid).empty());
}

TEST_F(ClipChainTest, AnImageGivesTheFolderDiscsPackets) {
    const std::string image = fx::discImage();
    ASSERT_FALSE(image.empty());
    ClipChain fromFolder(titleOne(disc_), nullptr);
    ClipChain fromImage(titleOne(image), nullptr);
    const Reading a = readAll(fromFolder);
    const Reading b = readAll(fromImage);
    for (int id : {fx::kVideoPid, fx::kEnglishPid, fx::kFrenchPid, fx::kSubtitlePid}) {
        ASSERT_EQ(a.by.at(id).size(), b.by.at(id).size()) << id;
        for (size_t i = 0; i < a.by.at(id).size(); ++i) {
            EXPECT_EQ(a.by.at(id)[i].pts, b.by.at(id)[i].pts);
            EXPECT_EQ(a.by.at(id)[i].size, b.by.at(id)[i].size);
        }
    }
}

TEST_F(ClipChainTest, EachClipFeedsTheStreamItsPartNames) {
    // The second clip plays its French sound where the first played English
    // (as a title whose chosen language has another id in a later clip).
    ClipList parts = titleOne(disc_);
    parts[0].audioId = fx::kEnglishPid;
    parts[1].audioId = fx::kFrenchPid;
    ClipChain chain(parts, nullptr);
    const Reading r = readAll(chain);
    const auto after = [](const std::vector<double>& t, double at) {
        return std::count_if(t.begin(), t.end(), [at](double s) { return s > at; });
    };
    const double meeting = fx::kClip1Length + kSlack;
    EXPECT_GT(after(r.times(fx::kEnglishPid), meeting), 80);
    EXPECT_EQ(after(r.times(fx::kFrenchPid), meeting), 0);
    // The English stream went on without a gap.
    const std::vector<double> english = r.times(fx::kEnglishPid);
    for (size_t i = 1; i < english.size(); ++i) {
        EXPECT_NEAR(english[i] - english[i - 1], kSoundFrame, kSlack) << i;
    }
}

TEST_F(ClipChainTest, ARangeAcrossTheMeetingPointLastsItsLength) {
    // Chapters 2 and 3 of title 1: the second half of clip 1, the first
    // two seconds of clip 2. The first clip is read from its start, as a
    // file is (the reader seeks and trims the start itself); the rest is
    // the range's.
    ClipList parts = {{clip(disc_, "00001"), 2.0, fx::kClip1Length},
                      {clip(disc_, "00002"), 0.0, 2.0}};
    ClipChain chain(parts, nullptr);
    EXPECT_NEAR(chain.length(), 4.0, 0.001);
    EXPECT_NEAR(chain.context()->duration / double(AV_TIME_BASE), 6.0, 0.01);
    const Reading r = readAll(chain);
    std::vector<double> video = r.times(fx::kVideoPid);
    std::sort(video.begin(), video.end());
    ASSERT_FALSE(video.empty());
    // Every picture shown before the out, and after it only the few
    // decoded before it (the reader's user leaves them out, or decodes
    // the last pictures from them).
    const auto within =
        std::count_if(video.begin(), video.end(), [](double t) { return t < 6.0 - kFrame / 2; });
    EXPECT_EQ(within, static_cast<long>(6.0 / kFrame + 0.5));
    EXPECT_NEAR(video[within - 1] + kFrame, 6.0, kFrame / 2);
    EXPECT_LE(video.size() - static_cast<size_t>(within), 3u);
    EXPECT_LE(video.back(), 6.0 + 4 * kFrame + kSlack);
}

TEST_F(ClipChainTest, SeekingIntoALaterClipReadsFromThere) {
    ClipChain chain(titleOne(disc_), nullptr);
    const Reading r = readAll(chain, 5.0);
    std::vector<double> video = r.times(fx::kVideoPid);
    std::sort(video.begin(), video.end());
    ASSERT_FALSE(video.empty());
    EXPECT_GE(video.front(), fx::kClip1Length - kSlack) << "in the second clip";
    // A transport stream is sought by its timestamps, a frame or two apart.
    EXPECT_LE(video.front(), 5.0 + 3 * kFrame) << "near the point sought";
    EXPECT_NEAR(video.back() + kFrame, fx::kTitle1Length, kFrame / 2);
}

TEST_F(ClipChainTest, AMissingLaterClipStopsTheChainWithItsName) {
    const std::string broken = fx::missingClipDisc();
    ASSERT_FALSE(broken.empty());
    ClipChain chain(titleOne(broken), nullptr);
    enginecommon::PacketPtr packet = enginecommon::makePacket();
    try {
        while (chain.read(packet.get()) == 0) {
            av_packet_unref(packet.get());
        }
        ADD_FAILURE() << "the chain ended without the missing clip";
    } catch (const enginecommon::EngineError& e) {
        EXPECT_EQ(e.code(), ERR_NOT_FOUND);
        EXPECT_NE(std::string(e.what()).find("00002.m2ts"), std::string::npos) << e.what();
    }
}

TEST_F(ClipChainTest, ClipsOfProtectedDiscsAreNotRead) {
    for (const char* kind : {"AACS", "BD+"}) {
        const std::string disc = fx::encryptedDisc(kind);
        ASSERT_FALSE(disc.empty());
        try {
            ClipChain chain(titleOne(disc), nullptr);
            ADD_FAILURE() << kind << " clip opened";
        } catch (const enginecommon::EngineError& e) {
            EXPECT_EQ(e.code(), ERR_BAD_STATE);
            EXPECT_NE(std::string(e.what()).find(kind), std::string::npos) << e.what();
        }
    }
}

TEST_F(ClipChainTest, PartsThatPlayNothingAreRefused) {
    EXPECT_THROW(ClipChain({}, nullptr), enginecommon::EngineError);
    ClipList backwards = {{clip(disc_, "00001"), 3.0, 1.0}};
    EXPECT_THROW(ClipChain(backwards, nullptr), enginecommon::EngineError);
}

}  // namespace
