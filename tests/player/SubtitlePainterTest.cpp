// The subtitle painter: a subtitle file's text on the pictures of its time
// and on no others, in any pixel format, the files it refuses, and the AV
// manager's font option deciding which fonts it draws with.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "AVBased.h"
#include "EngineHandles.h"
#include "TestSupport.h"
#include "VideoFrame.h"

namespace {

using PainterPtr = std::unique_ptr<AVBased::ISubtitlePainter, EngineHandles::ReleaseObject>;

constexpr const char* kSubtitles =
    "1\n00:00:01,000 --> 00:00:02,000\nHELLO WORLD\n\n"
    "2\n00:00:03,000 --> 00:00:03,500\nAGAIN\n";

// A black picture of format at timeMs.
std::unique_ptr<enginecommon::VideoFrame> blackPicture(int format, int timeMs) {
    auto frame = enginecommon::VideoFrame::allocate(format, 320, 240);
    for (int i = 0; i < frame->GetPlaneCount(); ++i) {
        int lineBytes = 0;
        int pitch = 0;
        int lines = 0;
        unsigned char* plane = frame->GetPlane(i, &lineBytes, &pitch, &lines);
        // Black: no light, no colour difference (128) in YUV.
        const bool chroma = format == AVBased::PIXEL_FORMAT_YUV420P && i > 0;
        std::memset(plane, chroma ? 128 : 0, static_cast<size_t>(pitch) * lines);
    }
    if (format == AVBased::PIXEL_FORMAT_YUV420P) {
        int lineBytes = 0, pitch = 0, lines = 0;
        unsigned char* luma = frame->GetPlane(0, &lineBytes, &pitch, &lines);
        std::memset(luma, 16, static_cast<size_t>(pitch) * lines);
    }
    frame->SetTimeStamp(timeMs);
    return frame;
}

// Bright pixels (any component) in the bottom half / top half.
struct Light {
    int top = 0;
    int bottom = 0;
};

Light lightOf(AVBased::IRawVideoFrame* frame) {
    Light light;
    int lineBytes = 0;
    int pitch = 0;
    int lines = 0;
    const unsigned char* plane = frame->GetPlane(0, &lineBytes, &pitch, &lines);
    const int bytesPerPixel = frame->GetPixelFormat() == AVBased::PIXEL_FORMAT_RGB32 ? 4 : 1;
    for (int y = 0; y < lines; ++y) {
        for (int x = 0; x < lineBytes; x += bytesPerPixel) {
            if (plane[y * pitch + x] > 128) {
                (y < lines / 2 ? light.top : light.bottom) += 1;
            }
        }
    }
    return light;
}

}  // namespace

TEST(SubtitlePainter, TextShowsOnThePicturesOfItsTimeOnly) {
    TestSupport::TempDir folder;
    const std::string file = folder.write("movie.srt", kSubtitles);
    PainterPtr painter(CreateSubtitlePainter(0));
    ASSERT_NE(painter, nullptr);
    ASSERT_TRUE(painter->Load(file.c_str())) << GetTarvoException()->GetMessage();
    for (int format : {AVBased::PIXEL_FORMAT_RGB32, AVBased::PIXEL_FORMAT_YUV420P}) {
        struct Case {
            int timeMs;
            bool shows;
        };
        for (const Case& c :
             {Case{500, false}, Case{999, false}, Case{1000, true}, Case{1500, true},
              Case{2000, false}, Case{2500, false}, Case{3200, true}, Case{3600, false}}) {
            SCOPED_TRACE(std::to_string(format) + " at " + std::to_string(c.timeMs));
            auto picture = blackPicture(format, c.timeMs);
            AVBased::IRawVideoFrame* painted = painter->Overlay(picture.get());
            ASSERT_NE(painted, nullptr) << GetTarvoException()->GetMessage();
            EXPECT_EQ(painted->GetPixelFormat(), format);
            EXPECT_EQ(painted->GetTimeStamp(), c.timeMs);
            const Light light = lightOf(painted);
            EXPECT_EQ(light.top, 0);
            if (c.shows) {
                EXPECT_GT(light.bottom, 40);
            } else {
                EXPECT_EQ(light.bottom, 0);
            }
            // The picture handed in stays as it was.
            EXPECT_EQ(lightOf(picture.get()).bottom, 0);
        }
    }
    // Unloaded, pictures pass as they are.
    painter->Unload();
    auto picture = blackPicture(AVBased::PIXEL_FORMAT_RGB32, 1500);
    EXPECT_EQ(painter->Overlay(picture.get()), picture.get());
}

TEST(SubtitlePainter, RefusesFilesItCannotShowAndKeepsTheOneLoaded) {
    TestSupport::TempDir folder;
    const std::string good = folder.write("good.srt", kSubtitles);
    const std::string junk = folder.write("junk.srt", std::string("\x01\x02\xff\xfe junk", 9));
    PainterPtr painter(CreateSubtitlePainter(0));
    EXPECT_FALSE(painter->Load(nullptr));
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_BAD_POINTER);
    EXPECT_FALSE(painter->Load(folder.file("missing.srt").c_str()));
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_NOT_FOUND);
    EXPECT_FALSE(painter->Load(folder.path().c_str()));
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_NOT_FOUND);
    ASSERT_TRUE(painter->Load(good.c_str()));
    EXPECT_FALSE(painter->Load(junk.c_str()));
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_BAD_FORMAT);
    auto picture = blackPicture(AVBased::PIXEL_FORMAT_RGB32, 1500);
    EXPECT_GT(lightOf(painter->Overlay(picture.get())).bottom, 100);
    EXPECT_EQ(painter->Overlay(nullptr), nullptr);
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_BAD_POINTER);
}

TEST(SubtitlePainter, TheManagersFontOptionChoosesTheFonts) {
    TestSupport::TempDir folder;
    const std::string file = folder.write("movie.srt", kSubtitles);
    folder.mkdir("no-fonts");
    folder.mkdir("cache");
    // A configuration without a single font: text cannot be drawn.
    const std::string empty = folder.write(
        "empty.conf", "<?xml version=\"1.0\"?>\n<fontconfig><dir>" + folder.file("no-fonts") +
                          "</dir><cachedir>" + folder.file("cache") + "</cachedir></fontconfig>\n");
    // The system's configuration.
    const std::string system =
        folder.write("system.conf",
                     "<?xml version=\"1.0\"?>\n<fontconfig><include ignore_missing=\"yes\">"
                     "/etc/fonts/fonts.conf</include><cachedir>" +
                         folder.file("cache") + "</cachedir></fontconfig>\n");
    auto manager = EngineHandles::makeManager();
    struct Case {
        const std::string& conf;
        bool draws;
    };
    for (const Case& c : {Case{empty, false}, Case{system, true}}) {
        SCOPED_TRACE(c.conf);
        ASSERT_TRUE(manager->SetOption(AVBased::AVMANAGER_OPTION_FONT_CONFIG, c.conf.c_str()));
        PainterPtr painter(CreateSubtitlePainter(0));
        ASSERT_TRUE(painter->Load(file.c_str())) << GetTarvoException()->GetMessage();
        auto picture = blackPicture(AVBased::PIXEL_FORMAT_RGB32, 1500);
        const Light light = lightOf(painter->Overlay(picture.get()));
        if (c.draws) {
            EXPECT_GT(light.bottom, 40);
        } else {
            EXPECT_EQ(light.bottom, 0);
        }
    }
    // A file that does not exist is not handed on: the fonts stay usable.
    ASSERT_TRUE(
        manager->SetOption(AVBased::AVMANAGER_OPTION_FONT_CONFIG, "/nonexistent/fonts.conf"));
    EXPECT_STREQ(std::getenv("FONTCONFIG_FILE"), system.c_str());
    ::unsetenv("FONTCONFIG_FILE");
}
