// Files inside a disc image opened in place through callbacks of our own:
// a clip reads as the same streams as the folder's copy of it; a member that
// holds no media, or no such member, is refused with the reason; the owner
// of a custom input lives exactly as long as the input, also when FFmpeg
// cannot open it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "BlurayFixtures.h"
#include "CustomInput.h"
#include "DiscFileInput.h"
#include "EngineError.h"
#include "TarvoErrors.h"

namespace {

namespace fx = BlurayFixtures;

// Stream ids and codecs of an opened input, after its stream information.
std::vector<std::pair<int, AVCodecID>> streamsOf(AVFormatContext* ctx) {
    std::vector<std::pair<int, AVCodecID>> streams;
    if (avformat_find_stream_info(ctx, nullptr) < 0) {
        return streams;
    }
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        streams.emplace_back(ctx->streams[i]->id, ctx->streams[i]->codecpar->codec_id);
    }
    return streams;
}

TEST(ImageMember, AClipReadsAsTheFolderCopyOfIt) {
    if (!fx::toolsAvailable()) {
        GTEST_SKIP() << "ffmpeg, ffprobe or genisoimage missing";
    }
    const std::string folder = fx::discFolder();
    const std::string image = fx::discImage();
    ASSERT_FALSE(folder.empty());
    ASSERT_FALSE(image.empty());
    AVFormatContext* raw = nullptr;
    const std::string plain = folder + "/BDMV/STREAM/00001.m2ts";
    ASSERT_EQ(avformat_open_input(&raw, plain.c_str(), nullptr, nullptr), 0);
    const enginecommon::InputFormatPtr fromFolder(raw);

    // A plain file is not an image member: the caller opens it as usual.
    EXPECT_EQ(enginebluray::openImageMember(plain), nullptr);
    enginecommon::InputFormatPtr fromImage =
        enginebluray::openImageMember(image + "/BDMV/STREAM/00001.m2ts");
    ASSERT_NE(fromImage, nullptr);
    const auto streams = streamsOf(fromImage.get());
    EXPECT_FALSE(streams.empty());
    EXPECT_EQ(streams, streamsOf(fromFolder.get()));
}

TEST(ImageMember, MembersThatCannotBeReadAreRefused) {
    if (!fx::toolsAvailable()) {
        GTEST_SKIP() << "ffmpeg, ffprobe or genisoimage missing";
    }
    const std::string image = fx::discImage();
    ASSERT_FALSE(image.empty());
    struct Case {
        const char* member;
        int code;
        const char* says;
    };
    const Case cases[] = {
        {"/BDMV/index.bdmv", ERR_BAD_FORMAT, "holds no media that can be read"},
        {"/BDMV/STREAM/00099.m2ts", ERR_NOT_FOUND, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        try {
            enginebluray::openImageMember(image + c.member);
            ADD_FAILURE() << "opened";
        } catch (const enginecommon::EngineError& e) {
            EXPECT_EQ(e.code(), c.code);
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

// A source in memory that counts its owners' ends.
class MemoryOwner : public enginecommon::CustomIoOwner {
public:
    MemoryOwner(std::vector<uint8_t> bytes, int* ends) : bytes_(std::move(bytes)), ends_(ends) {}
    ~MemoryOwner() override { ++*ends_; }

    static int read(void* opaque, uint8_t* buffer, int size) {
        auto* self = static_cast<MemoryOwner*>(opaque);
        const std::size_t left = self->bytes_.size() - self->at_;
        const int n = static_cast<int>(std::min<std::size_t>(left, size));
        if (n == 0) {
            return AVERROR_EOF;
        }
        std::memcpy(buffer, self->bytes_.data() + self->at_, n);
        self->at_ += n;
        return n;
    }

private:
    std::vector<uint8_t> bytes_;
    std::size_t at_ = 0;
    int* ends_;
};

// A WAV file of 100 ms of 8 kHz 16-bit mono silence.
std::vector<uint8_t> tinyWav() {
    const uint8_t header[44] = {
        'R',  'I',  'F', 'F', 0x64, 0x06, 0,   0,                 // 36 + the data's size
        'W',  'A',  'V', 'E', 'f',  'm',  't', ' ', 16, 0, 0, 0,  // the format block's size
        1,    0,    1,   0,                                       // PCM, one channel
        0x40, 0x1f, 0,   0,                                       // 8000 Hz
        0x80, 0x3e, 0,   0,                                       // 16000 bytes a second
        2,    0,    16,  0,                                       // two bytes a frame, 16 bits
        'd',  'a',  't', 'a', 0x40, 0x06, 0,   0,                 // 1600 bytes of samples
    };
    std::vector<uint8_t> bytes(header, header + sizeof header);
    bytes.resize(bytes.size() + 1600, 0);
    return bytes;
}

TEST(CustomInput, TheOwnerEndsWithTheInputOrAtOnceWhenTheOpenFails) {
    const AVInputFormat* wav = av_find_input_format("wav");
    ASSERT_NE(wav, nullptr);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool opens;
    };
    const Case cases[] = {
        {"a WAV file", tinyWav(), true},
        {"no WAV file", std::vector<uint8_t>(64, 0x5a), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int ends = 0;
        int error = 0;
        enginecommon::InputFormatPtr input = enginecommon::openCustomInput(
            std::make_unique<MemoryOwner>(c.bytes, &ends), {4096, MemoryOwner::read, nullptr},
            c.name, wav, nullptr, &error);
        EXPECT_EQ(input != nullptr, c.opens);
        if (!c.opens) {
            EXPECT_LT(error, 0);
            EXPECT_EQ(ends, 1);
            continue;
        }
        EXPECT_EQ(ends, 0);
        const auto streams = streamsOf(input.get());
        ASSERT_EQ(streams.size(), 1u);
        EXPECT_EQ(streams[0].second, AV_CODEC_ID_PCM_S16LE);
        input.reset();
        EXPECT_EQ(ends, 1);
    }
}

}  // namespace
