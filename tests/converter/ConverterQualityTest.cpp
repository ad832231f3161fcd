// Codecs with a quantiser scale instead of a rate factor (MPEG-4 Part 2,
// MPEG-1/2, MJPEG, WMV, Sorenson Spark, H.263): a profile's quality gives the
// bit rate the ffmpeg command line gives for the same -q:v, for every such
// codec the installed library offers.
#include <gtest/gtest.h>

#include <dirent.h>
#include <ostream>
#include <string>
#include <vector>

#include "AVBased/avbase_types.h"
#include "ConverterKit.h"
#include "MediaProbe.h"
#include "TestClips.h"
#include "TestSupport.h"

using namespace ConverterKit;

namespace {

struct QuantiserCase {
    const char* codec;    // the library's codec name
    const char* encoder;  // the ffmpeg command line's encoder
};

void PrintTo(const QuantiserCase& c, std::ostream* os) {
    *os << c.codec;
}

class ConverterQuantiserQuality : public ::testing::TestWithParam<QuantiserCase> {};

std::vector<std::string> commaList(const std::string& text) {
    std::vector<std::string> items;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = text.find(',', start);
        const std::size_t end = comma == std::string::npos ? text.size() : comma;
        if (end > start) {
            items.push_back(text.substr(start, end - start));
        }
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    return items;
}

// The id of an installed profile that offers codec for its video (a
// profile that re-encodes; copies and 3D renderings aside); 0 for none.
int profileOffering(const std::string& codec) {
    DIR* dir = opendir((binFolder() + "/profile").c_str());
    if (!dir) {
        return 0;
    }
    int found = 0;
    while (const dirent* entry = readdir(dir)) {
        const int id = std::atoi(entry->d_name);
        ProfilePtr profile = id > 0 ? installedProfile(id) : nullptr;
        if (!profile || !profile->GetVideo() || !profile->GetVideoCodecChoices() ||
            profile->GetFormat()->GetProfileType() != AVBased::PROFILE_TYPE_NORMAL) {
            continue;
        }
        for (const std::string& offered : commaList(profile->GetVideoCodecChoices()->GetValues())) {
            if (offered == codec && (found == 0 || id < found)) {
                found = id;
            }
        }
    }
    closedir(dir);
    return found;
}

}  // namespace

TEST_P(ConverterQuantiserQuality, GivesTheBitRateOfTheSameQuantiserOnTheCommandLine) {
    const QuantiserCase& c = GetParam();
    ASSERT_FALSE(TestClips::clip().empty());
    const int id = profileOffering(c.codec);
    ASSERT_NE(id, 0) << "no installed profile offers " << c.codec;
    TestSupport::TempDir out;
    // The quality codes and "automatic" (-1) with the quantisers they stand for.
    for (const auto& quality : {std::pair<int, int>{-1, 5}, std::pair<int, int>{1, 3}}) {
        ProfilePtr profile = installedProfile(id);
        ASSERT_TRUE(profile);
        AVBased::IProfileVideo* video = profile->GetVideo();
        video->SetCodec(c.codec);
        video->SetWidth(352);  // a size every one of these codecs takes
        video->SetHeight(288);
        video->SetFrameRate(25);
        video->SetBitrate(quality.first);
        profile->GetFormat()->SetStreamKind(AVBased::PROFILE_STREAMS_VIDEO_ONLY);
        const std::string extension = profile->GetFormat()->GetExtension();
        const std::string ours = out.file("ours" + std::to_string(quality.second) + extension);
        const std::string theirs = out.file("ffmpeg" + std::to_string(quality.second) + extension);

        AppLog log;
        ConverterPtr converter = makeConverter();
        const int task =
            converter->AddTask(TestClips::clip().c_str(), ours.c_str(), profile.get(), 0, nullptr);
        ASSERT_GE(task, 0);
        ASSERT_TRUE(runToEnd(*converter));
        ASSERT_EQ(converter->GetTaskInfo(task)->state.load(), AVBased::CONVERT_TASK_FINISHED)
            << c.codec << " in profile " << id << "\n"
            << log.text();
        ASSERT_TRUE(MediaProbe::ffmpeg("-i " + TestClips::clip() + " -an -c:v " + c.encoder +
                                       " -q:v " + std::to_string(quality.second) +
                                       " -s 352x288 -r 25 " + theirs));
        const double ratio =
            static_cast<double>(MediaProbe::fileSize(ours)) / MediaProbe::fileSize(theirs);
        EXPECT_GT(ratio, 0.8) << c.codec << " at q " << quality.second;
        EXPECT_LT(ratio, 1.25) << c.codec << " at q " << quality.second;
    }
}

INSTANTIATE_TEST_SUITE_P(
    LibraryCodecs, ConverterQuantiserQuality,
    ::testing::Values(QuantiserCase{"mpeg4", "mpeg4"}, QuantiserCase{"mpeg2video", "mpeg2video"},
                      QuantiserCase{"mpeg1video", "mpeg1video"}, QuantiserCase{"mjpeg", "mjpeg"},
                      QuantiserCase{"wmv2", "wmv2"}, QuantiserCase{"flv1", "flv"},
                      QuantiserCase{"h263", "h263"}),
    [](const ::testing::TestParamInfo<QuantiserCase>& info) { return info.param.codec; });
