// GPU decoding and encoding as the AV manager's options ask for them: the
// converter made from the manager tries what the user switched on and the
// probe found, and where the device or the encoder does not open (no GPU
// exists on a test machine, so the capability is made up) the task is
// converted in software all the same, with the reason in the log.
#include <gtest/gtest.h>

#include <string>

#include "AVBased.h"
#include "ConverterKit.h"
#include "EngineHandles.h"
#include "FakeGpu.h"
#include "MediaProbe.h"
#include "TestSupport.h"
#include "TimelineKit.h"

using namespace ConverterKit;

namespace {

struct GpuCase {
    int supported;       // what the probe answers; -1: this machine as it is
    int enabled;         // "gpuenabled"
    const char* choice;  // the task's log line of what it tries; "" none
    const char* reason;  // why it fell back to software; "" nothing tried
};

const GpuCase kCases[] = {
    {2, 1, "GPU decoding through VA-API, GPU encoding off",
     "GPU decoding through VA-API is not available"},
    {4, 1, "GPU decoding through CUDA, GPU encoding off",
     "GPU decoding through CUDA is not available"},
    {6, 2, "GPU decoding off, GPU encoding with h264_vaapi",
     "GPU encoding with h264_vaapi is not available (the VA-API device does not open"},
    {4, 4, "GPU decoding off, GPU encoding with h264_nvenc",
     "GPU encoding with h264_nvenc does not open"},
    {6, 7, "GPU decoding through VA-API, GPU encoding with h264_vaapi",
     "GPU encoding with h264_vaapi is not available"},
    // Switched on where nothing was found, or found and switched off: the
    // work stays in software without trying.
    {0, 7, "", ""},
    {6, 0, "", ""},
};

}  // namespace

TEST(ConverterGpu, FallsBackToSoftwareWithTheReasonLogged) {
    TestSupport::TempDir dir;
    const std::string clip = dir.file("clip.mp4");
    ASSERT_TRUE(MediaProbe::makeClip(clip, 1, 320, 240, 25));
    ProfilePtr profile = installedProfile(10001001);
    ASSERT_TRUE(profile);
    int n = 0;
    for (const GpuCase& c : kCases) {
        SCOPED_TRACE("supported " + std::to_string(c.supported) + ", enabled " +
                     std::to_string(c.enabled));
        FakeGpu gpu(c.supported);
        AppLog log;
        EngineHandles::ManagerPtr manager = EngineHandles::makeManager();
        ASSERT_TRUE(manager->SetOption(AVBased::AVMANAGER_OPTION_GPU_ENABLED,
                                       std::to_string(c.enabled).c_str()));
        ConverterPtr converter(CreateAVConverter(manager.get()));
        const std::string output = dir.file("out" + std::to_string(++n) + ".mp4");
        const int id = converter->AddTask(clip.c_str(), output.c_str(), profile.get(), 0, nullptr);
        ASSERT_GE(id, 0);
        ASSERT_TRUE(runToEnd(*converter));
        EXPECT_EQ(AVBased::CONVERT_TASK_FINISHED, converter->GetTaskInfo(id)->state.load())
            << log.text();
        const MediaProbe::FileFacts facts = MediaProbe::probe(output);
        ASSERT_NE(nullptr, facts.first("video"));
        EXPECT_EQ("h264", facts.first("video")->codec);
        const std::string text = log.text();
        if (*c.choice != '\0') {
            EXPECT_NE(std::string::npos, text.find(c.choice)) << text;
            EXPECT_NE(std::string::npos, text.find(c.reason)) << text;
        } else {
            EXPECT_EQ(std::string::npos, text.find("GPU ")) << text;
        }
    }
}

// Items of an edit timeline one after another go the same way.
TEST(ConverterGpu, MergedItemsFallBackToSoftwareToo) {
    TestSupport::TempDir dir;
    const std::string clip = dir.file("clip.mp4");
    ASSERT_TRUE(MediaProbe::makeClip(clip, 1, 320, 240, 25));
    enginetimeline::Timeline timeline;
    timeline.items = {TimelineKit::item(clip), TimelineKit::item(clip)};
    const std::string seix = TimelineKit::save(timeline, dir.path());
    ProfilePtr profile = installedProfile(10001001);
    ASSERT_TRUE(profile);
    FakeGpu gpu(2);
    AppLog log;
    EngineHandles::ManagerPtr manager = EngineHandles::makeManager();
    ASSERT_TRUE(manager->SetOption(AVBased::AVMANAGER_OPTION_GPU_ENABLED, "3"));
    ConverterPtr converter(CreateAVConverter(manager.get()));
    const std::string output = dir.file("merged.mp4");
    const int id = converter->AddTask(seix.c_str(), output.c_str(), profile.get(), 0,
                                      AVBased::IMPORTER_SIMPLE_EDIT);
    ASSERT_GE(id, 0);
    ASSERT_TRUE(runToEnd(*converter));
    const std::string text = log.text();
    EXPECT_EQ(AVBased::CONVERT_TASK_FINISHED, converter->GetTaskInfo(id)->state.load()) << text;
    EXPECT_NEAR(2.0, MediaProbe::probe(output).duration, 0.2);
    EXPECT_NE(std::string::npos, text.find("GPU encoding with h264_vaapi is not available"))
        << text;
    // Each item's decoder tried the device.
    std::size_t tries = 0;
    for (std::size_t at = text.find("GPU decoding through VA-API is not available");
         at != std::string::npos;
         at = text.find("GPU decoding through VA-API is not available", at + 1)) {
        ++tries;
    }
    EXPECT_EQ(2u, tries) << text;
}
