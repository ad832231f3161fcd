// The engine's one table of codec names.
#include <gtest/gtest.h>

#include <string>

#include "CodecNames.h"

namespace {

using namespace enginecommon;

// Turns a null name into a text that no codec has, so expected and actual names compare by content
// and a null matches only another null.
std::string text(const char* value) {
    return value ? value : "<null>";
}

// The first character goes into the lowest byte: "WVC1" becomes 0x31435657. The step through
// unsigned char keeps a character above 127 from spreading its sign into the higher bytes.
constexpr uint32_t fourCC(const char code[5]) {
    return static_cast<uint32_t>(static_cast<unsigned char>(code[0])) |
           static_cast<uint32_t>(static_cast<unsigned char>(code[1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(code[2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(code[3])) << 24;
}

// The tag decides only in some rows: vc1 becomes wvc1 with the tag WVC1, but stays vc1 with WMV3
// or with no tag.
TEST(CodecNames, NamesTheProgramCompares) {
    struct Case {
        const char* ffmpegName;
        uint32_t tag;
        const char* expected;
    };
    const Case cases[] = {
        {"vc1", 0, "vc1"},
        {"vc1", fourCC("WVC1"), "wvc1"},
        {"vc1", fourCC("WMV3"), "vc1"},
        {"wmv3", fourCC("WMV3"), "wmv3"},
        {"wmapro", 0, "wmav3"},
        {"wmav2", 0, "wmav2"},
        {"pcm_bluray", 0, "lpcm"},
        {"pcm_dvd", 0, "lpcm"},
        {"pcm_s16le", 0, "pcm_s16le"},
        {"hdmv_pgs_subtitle", 0, "pgssub"},
        {"aac", 0, "aac"},
        {"ac3", 0, "ac3"},
        {"h264", fourCC("avc1"), "h264"},
        {"mpeg2video", 0, "mpeg2video"},
        {"dvd_subtitle", 0, "dvd_subtitle"},
        {"no_such_codec", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ffmpegName);
        EXPECT_EQ(text(CodecNameForFFmpegName(c.ffmpegName, c.tag)), text(c.expected));
    }
    EXPECT_EQ(CodecNameForId(0, 0), nullptr);
}

TEST(CodecNames, NamesLeadBackToTheirCodec) {
    for (const char* name : {"vc1", "wvc1", "wmv3", "wmav3", "lpcm", "pgssub", "aac", "ac3", "h264",
                             "mpeg2video", "mp3", "flac", "dvd_subtitle"}) {
        SCOPED_TRACE(name);
        const int id = CodecIdForName(name);
        ASSERT_NE(id, 0);
        // wvc1 is the one name that needs its tag on the way back; without it the codec's name
        // would be vc1.
        EXPECT_EQ(text(CodecNameForId(id, name == std::string("wvc1") ? fourCC("WVC1") : 0)), name);
    }
    // An alias works in one direction only: it leads to the codec of pcm_s16le, so it is not among
    // the names checked for their return.
    EXPECT_EQ(CodecIdForName("Linear-PCM"), CodecIdForName("pcm_s16le"));
    EXPECT_EQ(CodecIdForName("AAC"), 0);  // names compare exactly
    EXPECT_EQ(CodecIdForName(nullptr), 0);
}

// Goes from the program's names to FFmpeg's encoders. Several names may share one encoder, as
// Linear-PCM and pcm_s16le do, and a null means that there is none to use.
TEST(CodecNames, EncodersForProfiles) {
    struct Case {
        const char* name;
        const char* encoder;
    };
    const Case cases[] = {
        {"h264", "libx264"},
        {"aac", "aac"},
        {"mp3", "libmp3lame"},
        {"ac3", "ac3"},
        {"mpeg4", "mpeg4"},
        {"mpeg2video", "mpeg2video"},
        {"Linear-PCM", "pcm_s16le"},
        {"pcm_s16le", "pcm_s16le"},
        {"lpcm", "pcm_bluray"},
        {"wmav2", "wmav2"},
        {"wmv2", "wmv2"},
        // Codecs this FFmpeg build can only decode.
        {"vc1", nullptr},
        {"wvc1", nullptr},
        {"wmv3", nullptr},
        {"wmav3", nullptr},
        {"pgssub", nullptr},
        {"no_such_codec", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text(EncoderNameForCodecName(c.name)), text(c.encoder));
    }
}

}  // namespace
