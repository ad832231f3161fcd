// What the AV manager tells and hands out of pictures not meant to be seen
// as stored: a phone clip's stream is described at its upright size and
// its pictures come out upright (a mirrored one mirrored), quarter by
// quarter as the ffmpeg command line shows them; anamorphic sources
// (files, DVD titles) carry the shape of their pixels, which every preview
// and the output profile's fitting read.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "AVBased.h"
#include "AVBased/image.h"
#include "DiscFixtures.h"
#include "EngineHandles.h"
#include "ShapeFixtures.h"
#include "TestSupport.h"

namespace {

using EngineHandles::ImporterPtr;
using EngineHandles::SourcePtr;

struct ConverterRelease {
    void operator()(AVBased::IImageConverter* c) const {
        if (c) {
            c->Release();
        }
    }
};

const AVBased::StreamInfo* videoOf(const AVBased::MovieInfo* movie) {
    for (uint32_t i = 0; movie != nullptr && i < movie->streamCount; ++i) {
        if (movie->streams[i].type == AVBased::STREAM_TYPE_VIDEO) {
            return &movie->streams[i];
        }
    }
    return nullptr;
}

// The first picture of the source, as 32-bit pixels (blue, green, red,
// alpha) turned into the fixtures' RGB picture.
ShapeFixtures::Picture firstPicture(AVBased::IAVSource* source) {
    ShapeFixtures::Picture picture;
    AVBased::ReadFrameResult result;
    if (!source->ReadFrame(&result, AVBased::STREAM_TYPE_VIDEO, -1) || result.frame == nullptr) {
        ADD_FAILURE() << GetTarvoException()->GetMessage();
        return picture;
    }
    std::unique_ptr<AVBased::IImageConverter, ConverterRelease> converter(
        CreateImageConverter(AVBased::PIXEL_FORMAT_RGB32));
    AVBased::IRawVideoFrame* rgb = converter ? converter->Convert(result.frame) : nullptr;
    if (rgb == nullptr) {
        ADD_FAILURE() << "the picture cannot be converted";
        return picture;
    }
    int width = 0, height = 0, lineBytes = 0, pitch = 0, lines = 0;
    rgb->GetSize(&width, &height);
    const unsigned char* pixels = rgb->GetPlane(0, &lineBytes, &pitch, &lines);
    picture.width = width;
    picture.height = height;
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = pixels + (rgb->IsTopDown() ? y : height - 1 - y) * pitch;
        for (int x = 0; x < width; ++x) {
            picture.rgb.push_back(row[4 * x + 2]);
            picture.rgb.push_back(row[4 * x + 1]);
            picture.rgb.push_back(row[4 * x]);
        }
    }
    return picture;
}

std::string lsdvdReport(const std::string& disc) {
    std::string text;
    FILE* pipe = ::popen(("lsdvd -v '" + disc + "' 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) {
        return text;
    }
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        text.append(buffer, n);
    }
    ::pclose(pipe);
    return text;
}

}  // namespace

// Mirrored clips (a display matrix with a negative determinant) come out
// mirrored, alone or before a turn, never turned upside down instead.
TEST(PictureShape, TurnedClipsAreDescribedAndHandedOutUpright) {
    auto manager = EngineHandles::makeManager();
    struct Case {
        int degrees;
        bool mirrored;
        const char* layout;  // the quarters as shown (ShapeFixtures::showsQuarters)
    };
    const Case cases[] = {{90, false, "GWRB"}, {180, false, "WBGR"}, {270, false, "BRWG"},
                          {0, true, "GRWB"},   {90, true, "WGBR"},   {180, true, "BWRG"},
                          {270, true, "RBGW"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mirrored ? "mirrored " : "turned ") + std::to_string(c.degrees));
        const std::string& clip =
            c.mirrored ? ShapeFixtures::mirroredClip(c.degrees) : ShapeFixtures::turnedClip(c.degrees);
        ASSERT_FALSE(clip.empty());
        const ShapeFixtures::Picture shown = ShapeFixtures::shownPicture(clip, 0.0);
        ASSERT_TRUE(ShapeFixtures::showsQuarters(shown, c.layout));
        ImporterPtr importer(manager->CreateImporterByFile(clip.c_str()));
        ASSERT_NE(importer, nullptr) << GetTarvoException()->GetMessage();
        const AVBased::StreamInfo* video = videoOf(importer->GetMovieInfo(0));
        ASSERT_NE(video, nullptr);
        EXPECT_EQ(video->width, shown.width);
        EXPECT_EQ(video->height, shown.height);
        EXPECT_DOUBLE_EQ(video->PixelAspect(), 1.0);

        SourcePtr source(importer->CreateRawSource(0, video->id, -1));
        ASSERT_NE(source, nullptr) << GetTarvoException()->GetMessage();
        const ShapeFixtures::Picture picture = firstPicture(source.get());
        ASSERT_EQ(picture.width, shown.width);
        ASSERT_EQ(picture.height, shown.height);
        EXPECT_TRUE(ShapeFixtures::showsQuarters(picture, c.layout));
        for (int q = 0; q < 4; ++q) {
            EXPECT_TRUE(ShapeFixtures::alike(picture.quarter(q), shown.quarter(q)))
                << "quarter " << q;
        }
    }
}

TEST(PictureShape, AnamorphicSourcesTellTheShapeOfTheirPixels) {
    auto manager = EngineHandles::makeManager();
    for (const char* extension : {"mp4", "mkv"}) {
        SCOPED_TRACE(extension);
        const std::string& clip = ShapeFixtures::anamorphicClip(extension);
        ASSERT_FALSE(clip.empty());
        ImporterPtr importer(manager->CreateImporterByFile(clip.c_str()));
        ASSERT_NE(importer, nullptr);
        const AVBased::StreamInfo* video = videoOf(importer->GetMovieInfo(0));
        ASSERT_NE(video, nullptr);
        EXPECT_EQ(video->width, 320);
        EXPECT_EQ(video->height, 240);
        EXPECT_EQ(video->pixelAspectNum * 3, video->pixelAspectDen * 4);
        EXPECT_EQ(video->ShownWidth(), 426);
    }

    // DVD titles: the title set's 4:3 or 16:9 (as lsdvd reads it) over the
    // whole frame.
    struct Disc {
        std::string path;
        const char* lsdvdAspect;
        int num, den;
    };
    for (const Disc& disc : {Disc{DiscFixtures::wideDvdFolder(), "16/9", 32, 27},
                             Disc{DiscFixtures::dvdFolder(), "4/3", 10, 11}}) {
        SCOPED_TRACE(disc.path);
        ASSERT_FALSE(disc.path.empty());
        EXPECT_NE(lsdvdReport(disc.path).find(std::string("Aspect ratio: ") + disc.lsdvdAspect),
                  std::string::npos);
        ImporterPtr importer(manager->CreateImporter(AVBased::IMPORTER_DVD));
        ASSERT_TRUE(importer->OpenSource(disc.path.c_str())) << GetTarvoException()->GetMessage();
        const AVBased::StreamInfo* video = videoOf(importer->GetMovieInfo(0));
        ASSERT_NE(video, nullptr);
        EXPECT_EQ(video->pixelAspectNum, disc.num);
        EXPECT_EQ(video->pixelAspectDen, disc.den);
    }
}

// An edit timeline (a Blu-ray title is one) describes its picture as its
// first item's source is seen: upright, with the shape of its pixels.
TEST(PictureShape, TimelinesDescribeTheirItemsPictureAsSeen) {
    auto manager = EngineHandles::makeManager();
    TestSupport::TempDir dir;
    struct Case {
        std::string clip;
        int width, height;
        double pixelAspect;
    };
    const std::string& wide = ShapeFixtures::anamorphicClip("mp4");
    const std::string& turned = ShapeFixtures::turnedClip(90);
    ASSERT_FALSE(wide.empty() || turned.empty());
    const ShapeFixtures::Picture shown = ShapeFixtures::shownPicture(turned, 0.0);
    int n = 0;
    for (const Case& c :
         {Case{wide, 320, 240, 4.0 / 3}, Case{turned, shown.width, shown.height, 1}}) {
        SCOPED_TRACE(c.clip);
        ImporterPtr editor(manager->CreateImporter(AVBased::IMPORTER_SIMPLE_EDIT));
        ASSERT_NE(editor, nullptr);
        auto* timeline = static_cast<AVBased::ISimpleEditTimeLine*>(
            editor->GetInterface(AVBased::IMPORTER_INTERFACE_TIMELINE));
        ASSERT_NE(timeline, nullptr);
        AVBased::SEItemInfo item;
        item.url = c.clip.c_str();
        ASSERT_EQ(timeline->InsertItem2(-1, &item), 0);
        const std::string seix = dir.file("item" + std::to_string(n++) + ".seix");
        ASSERT_TRUE(timeline->SaveToFile(seix.c_str()));
        ImporterPtr importer(manager->CreateImporterByFile(seix.c_str()));
        ASSERT_NE(importer, nullptr) << GetTarvoException()->GetMessage();
        const AVBased::StreamInfo* video = videoOf(importer->GetMovieInfo(0));
        ASSERT_NE(video, nullptr);
        EXPECT_EQ(video->width, c.width);
        EXPECT_EQ(video->height, c.height);
        EXPECT_DOUBLE_EQ(video->PixelAspect(), c.pixelAspect);
    }
}
