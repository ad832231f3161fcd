// The "SimpleEditImporter" and its ISimpleEditTimeLine: every operation
// reaches the ".seix" file, refused calls change nothing, and the file
// opens again as an importer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AVBased.h"
#include "EngineHandles.h"
#include "TarvoErrors.h"
#include "TestSupport.h"
#include "TimelineFile.h"

using namespace EngineHandles;
using enginetimeline::Timeline;

namespace {

// A null from GetInterface passes through the cast, so a caller has to check the result before
// using it. The cast itself checks nothing; it is right only because the requested name belongs to
// this interface.
AVBased::ISimpleEditTimeLine* timelineOf(AVBased::IAVImporter* importer) {
    return static_cast<AVBased::ISimpleEditTimeLine*>(
        importer->GetInterface(AVBased::IMPORTER_INTERFACE_TIMELINE));
}

AVBased::SEItemInfo itemInfo(const char* url, int start, int end) {
    AVBased::SEItemInfo info;
    info.url = url;
    info.trimStart = start;
    info.trimEnd = end;
    return info;
}

// Makes a filter effect and attaches it; false when either step fails.
bool addEffect(AVBased::ISimpleEditTimeLine* t, int index, const char* name,
               std::vector<const char*> names, std::vector<const char*> values) {
    // The interface takes names and values as arrays ended by a null pointer. The vectors come in
    // by value, so the added terminators do not reach the caller.
    names.push_back(nullptr);
    values.push_back(nullptr);
    // With the terminator in place a size of 1 means an empty list, and then a null pointer is
    // passed instead of an array: {} gives size 1 and null, {"mirror", "vertical"} gives size 3
    // and the array.
    AVBased::SEEffectHandle effect =
        t->CreateFilterEffect(index, name, names.size() > 1 ? names.data() : nullptr,
                              values.size() > 1 ? values.data() : nullptr);
    // A null handle ends the expression before AddItemEffect, so the error set by the failed
    // creation is not replaced by one for the missing handle.
    return effect != nullptr && t->AddItemEffect(index, effect);
}

std::string savedText(AVBased::ISimpleEditTimeLine* t, const TestSupport::TempDir& dir,
                      const std::string& name) {
    const std::string path = dir.file(name);
    // EXPECT and not ASSERT, because a fatal GoogleTest assertion needs a function that returns
    // void. After a failed save the file is therefore read all the same.
    EXPECT_TRUE(t->SaveToFile(path.c_str())) << GetTarvoException()->GetMessage();
    return TestSupport::readFile(path);
}

}  // namespace

TEST(TimelineInterface, EveryOperationReachesTheSavedFile) {
    TestSupport::TempDir dir;
    // CreateOverlayEffect below is expected to accept this file although it holds no image, so the
    // picture's content is not judged when the overlay is made.
    const std::string logo = dir.write("logo.png", "not really a picture");
    auto manager = makeManager();
    ImporterPtr importer(manager->CreateImporter(AVBased::IMPORTER_SIMPLE_EDIT));
    ASSERT_NE(importer, nullptr) << GetTarvoException()->GetMessage();
    EXPECT_STREQ(importer->GetImporterInfo()->name, AVBased::IMPORTER_SIMPLE_EDIT);
    AVBased::ISimpleEditTimeLine* t = timelineOf(importer.get());
    ASSERT_NE(t, nullptr);
    // Spelt with a small "l" in "line", unlike the C++ type; the lookup is expected to refuse it
    // with ERR_NO_INTERFACE.
    EXPECT_EQ(importer->GetInterface("ISimpleEditTimeline"), nullptr);
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_NO_INTERFACE);

    // Has to come before the first insert: the next test shows it refused with ERR_BAD_STATE once
    // items exist.
    EXPECT_TRUE(t->Initialize());
    EXPECT_TRUE(t->SetStreamMode(AVBased::ISimpleEditTimeLine::STREAM_MODE_VIDEO_ONLY));
    EXPECT_TRUE(t->SetFrameRate(29.97));
    AVBased::SEItemInfo first = itemInfo("/media/a.mp4?movieid=0&vstreamid=1", 500, 4500);
    first.importerName = "DVDImporter";
    first.cropLeft = 2;
    first.cropTop = 4;
    first.cropRight = 6;
    first.cropBottom = 8;
    first.trimStartFeature = 11;
    first.trimEndFeature = 12;
    // Position -1 appends, and the return value is the index of the new item, so the two inserts
    // give 0 and then 1.
    EXPECT_EQ(t->InsertItem2(-1, &first), 0);
    AVBased::SEItemInfo second = itemInfo("/media/b.mkv", 0, -1);
    EXPECT_EQ(t->InsertItem2(-1, &second), 1);
    EXPECT_EQ(t->GetItemCount(), 2);
    // The failed lookup above left ERR_NO_INTERFACE, so a 0 here means that successful calls clear
    // an earlier error.
    EXPECT_EQ(GetTarvoException()->GetCode(), 0);

    AVBased::SEItemFormat format;
    format.durationMs = 10000;
    format.width = 320;
    format.height = 240;
    format.frameRate = AVBased::MakeFrameRate(25, 1);
    format.sampleRate = 44100;
    format.channels = 2;
    EXPECT_TRUE(t->SetItemSourceInfo(0, &format));
    EXPECT_TRUE(t->ReplaceItemAudio(1, "/music/song.mp3", 0, true));
    EXPECT_TRUE(t->SetItemAudioFade(1, 2000, 3000));
    EXPECT_TRUE(addEffect(t, 1, "brightness_contrast", {"brightness", "contrast", "saturation"},
                          {"25", "-10", "0"}));
    EXPECT_TRUE(addEffect(t, 1, "aged_film", {}, {}));
    EXPECT_TRUE(t->SetItemDeinterlace(1, true));
    EXPECT_TRUE(t->SetItemVolume(1, 1.5));
    EXPECT_TRUE(addEffect(t, 1, "reverse", {"mirror", "vertical"}, {"1", "0"}));
    EXPECT_TRUE(addEffect(t, 1, "EffectNameRotate90X", {"Rotate90XDerection"}, {"2"}));
    EXPECT_TRUE(addEffect(t, 1, "2D_3D_TransForm", {"2d_3d_depth", "2d_3d_type"}, {"40", "1"}));
    AVBased::OverlayItemInfo picture;
    picture.left = 10;
    picture.top = 20;
    picture.width = 64;
    picture.height = 32;
    AVBased::SEEffectHandle pictureOverlay =
        t->CreateOverlayEffect(1, logo.c_str(), nullptr, &picture);
    ASSERT_NE(pictureOverlay, nullptr) << GetTarvoException()->GetMessage();
    EXPECT_TRUE(t->AddItemOverlay(1, pictureOverlay));
    AVBased::OverlayItemInfo text;
    text.textLayer = 1;
    text.left = 5;
    const char* html =
        "<font size=\"20\" color=\"#FF00FF00\" face=\"Sans\" fontstyle=\"\">Hi</font>";
    // The marker url makes this a text layer. The text itself comes in html, which is required
    // here: the refusals in the next test cover a null.
    AVBased::SEEffectHandle textOverlay =
        t->CreateOverlayEffect(1, AVBased::HTML_TEXT_LAYER_URL, html, &text);
    ASSERT_NE(textOverlay, nullptr) << GetTarvoException()->GetMessage();
    EXPECT_TRUE(t->AddItemOverlay(1, textOverlay));
    EXPECT_TRUE(t->SetItemSubtitle(1, "/subtitles/b.ass"));

    const std::string path = dir.file("task.seix");
    ASSERT_TRUE(t->SaveToFile(path.c_str())) << GetTarvoException()->GetMessage();
    // Read back through the file layer and not through the importer, so the check does not lean on
    // the interface under test.
    const Timeline saved = enginetimeline::loadTimelineFile(path);

    Timeline expected;
    // The plain 1 also pins the number that STREAM_MODE_VIDEO_ONLY has in the file's model.
    expected.streamMode = 1;
    expected.frameRate = 29.97;
    enginetimeline::Item a;
    a.url = first.url;
    a.importerName = "DVDImporter";
    a.trimStartMs = 500;
    a.trimEndMs = 4500;
    a.crop = {2, 4, 6, 8};
    a.trimStartFeature = 11;
    a.trimEndFeature = 12;
    a.hasSourceFormat = true;
    a.sourceFormat = format;
    // The trims are not set here: the item was inserted with 0 and -1, so the match relies on
    // these being the defaults of a new Item.
    enginetimeline::Item b;
    b.url = "/media/b.mkv";
    b.audio = {"/music/song.mp3", 0, true};
    b.fadeInMs = 2000;
    b.fadeOutMs = 3000;
    // The list follows the order in which effects were attached; the calls for deinterlace and
    // volume in between leave no trace in it.
    b.effects = {
        {"brightness_contrast", {{"brightness", "25"}, {"contrast", "-10"}, {"saturation", "0"}}},
        {"aged_film", {}},
        {"reverse", {{"mirror", "1"}, {"vertical", "0"}}},
        {"EffectNameRotate90X", {{"Rotate90XDerection", "2"}}},
        {"2D_3D_TransForm", {{"2d_3d_depth", "40"}, {"2d_3d_type", "1"}}}};
    enginetimeline::Overlay placedPicture;
    placedPicture.url = logo;
    placedPicture.placement = picture;
    enginetimeline::Overlay placedText;
    placedText.url = AVBased::HTML_TEXT_LAYER_URL;
    placedText.html = html;
    placedText.placement = text;
    b.overlays = {placedPicture, placedText};
    b.deinterlace = true;
    b.volume = 1.5;
    b.subtitlePath = "/subtitles/b.ass";
    expected.items = {a, b};
    EXPECT_TRUE(saved == expected);

    // The file opens again as an importer holding the same settings.
    ImporterPtr reopened(manager->CreateImporterByFile(path.c_str()));
    ASSERT_NE(reopened, nullptr) << GetTarvoException()->GetMessage();
    AVBased::ISimpleEditTimeLine* again = timelineOf(reopened.get());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetItemCount(), 2);
    EXPECT_EQ(savedText(again, dir, "again.seix"), TestSupport::readFile(path));
    // It goes on taking edits like a new one.
    EXPECT_TRUE(addEffect(again, 0, "gray", {}, {}));
    // The effect was added in memory only, so the file from the earlier save still shows none; the
    // next save overwrites it, and then it shows one.
    EXPECT_EQ(enginetimeline::loadTimelineFile(dir.file("again.seix")).items[0].effects.size(), 0u);
    savedText(again, dir, "again.seix");
    EXPECT_EQ(enginetimeline::loadTimelineFile(dir.file("again.seix")).items[0].effects.size(), 1u);
}

TEST(TimelineInterface, RefusedCallsLeaveTheTimelineAsItWas) {
    TestSupport::TempDir dir;
    auto manager = makeManager();
    ImporterPtr importer(manager->CreateImporter(AVBased::IMPORTER_SIMPLE_EDIT));
    ImporterPtr other(manager->CreateImporter(AVBased::IMPORTER_SIMPLE_EDIT));
    AVBased::ISimpleEditTimeLine* t = timelineOf(importer.get());
    AVBased::ISimpleEditTimeLine* u = timelineOf(other.get());
    const AVBased::SEItemInfo good = itemInfo("/media/a.mp4", 0, 1000);
    ASSERT_EQ(t->InsertItem2(-1, &good), 0);
    ASSERT_EQ(t->InsertItem2(-1, &good), 1);
    // The other timeline gets the same item at the same index, so its handle can be refused only
    // for its origin and not for a missing item.
    ASSERT_EQ(u->InsertItem2(-1, &good), 0);
    const char* mirrorName[] = {"mirror", nullptr};
    const char* mirrorOn[] = {"1", nullptr};
    AVBased::SEEffectHandle forItem0 = t->CreateFilterEffect(0, "reverse", mirrorName, mirrorOn);
    AVBased::SEEffectHandle foreign = u->CreateFilterEffect(0, "gray", nullptr, nullptr);
    ASSERT_NE(forItem0, nullptr);
    ASSERT_NE(foreign, nullptr);
    // Taken after both handles were made, so creating them cannot account for a difference at the
    // end.
    const std::string before = savedText(t, dir, "before.seix");

    AVBased::OverlayItemInfo placement;
    const AVBased::SEItemInfo noUrl = itemInfo(nullptr, 0, -1);
    const AVBased::SEItemInfo emptyUrl = itemInfo("", 0, -1);
    const AVBased::SEItemInfo backwards = itemInfo("/media/a.mp4", 900, 100);
    const char* tooBright[] = {"200", nullptr};
    const char* brightness[] = {"brightness", nullptr};
    const char* twoNames[] = {"mirror", "vertical", nullptr};
    const char* oneValue[] = {"1", nullptr};
    // The call has to yield false when refused. InsertItem2 returns an index, so its result is
    // compared with -1, and the handle makers yield null, which counts as false.
    struct Refusal {
        const char* what;
        std::function<bool()> call;
        int code;
    };
    // The lambdas capture by reference and run only in the loop below, while the locals they use
    // still exist. Indexes are chosen against two items: 2 is the first index without an item, 3
    // is a position beyond the end.
    const std::vector<Refusal> refusals = {
        {"null record", [&] { return t->InsertItem2(-1, nullptr) != -1; }, ERR_BAD_PARAM},
        {"null url", [&] { return t->InsertItem2(-1, &noUrl) != -1; }, ERR_BAD_PARAM},
        {"empty url", [&] { return t->InsertItem2(-1, &emptyUrl) != -1; }, ERR_BAD_PARAM},
        {"position", [&] { return t->InsertItem2(3, &good) != -1; }, ERR_BAD_INDEX},
        {"trims", [&] { return t->InsertItem2(-1, &backwards) != -1; }, ERR_BAD_PARAM},
        {"stream mode", [&] { return t->SetStreamMode(3); }, ERR_BAD_PARAM},
        {"frame rate", [&] { return t->SetFrameRate(-25.0); }, ERR_BAD_PARAM},
        {"format index", [&] { return t->SetItemSourceInfo(2, nullptr); }, ERR_BAD_INDEX},
        {"format", [&] { return t->SetItemSourceInfo(0, nullptr); }, ERR_BAD_POINTER},
        {"audio path", [&] { return t->ReplaceItemAudio(0, nullptr, 0, false); }, ERR_BAD_POINTER},
        {"audio index", [&] { return t->ReplaceItemAudio(-1, "/a.mp3", 0, false); }, ERR_BAD_INDEX},
        {"fade", [&] { return t->SetItemAudioFade(0, -1, 0); }, ERR_BAD_PARAM},
        {"volume", [&] { return t->SetItemVolume(0, 4.5); }, ERR_BAD_PARAM},
        {"deinterlace index", [&] { return t->SetItemDeinterlace(7, true); }, ERR_BAD_INDEX},
        {"subtitle", [&] { return t->SetItemSubtitle(0, nullptr); }, ERR_BAD_POINTER},
        {"effect name", [&] { return t->CreateEffect(0, nullptr, nullptr, nullptr) != nullptr; },
         ERR_BAD_POINTER},
        {"misspelt effect",
         [&] { return t->CreateFilterEffect(0, "Reverse", mirrorName, mirrorOn) != nullptr; },
         ERR_NOT_FOUND},
        {"effect value",
         [&] { return t->CreateFilterEffect(0, "brightness_contrast", brightness, tooBright); },
         ERR_BAD_PARAM},
        {"uneven parameters",
         [&] { return t->CreateFilterEffect(0, "reverse", twoNames, oneValue) != nullptr; },
         ERR_BAD_PARAM},
        {"names without values",
         [&] { return t->CreateFilterEffect(0, "reverse", twoNames, nullptr) != nullptr; },
         ERR_BAD_PARAM},
        {"missing picture",
         [&] {
             // The temporary string lives until the end of this full expression, so the pointer
             // stays valid during the call.
             return t->CreateOverlayEffect(0, dir.file("gone.png").c_str(), nullptr, &placement);
         },
         ERR_NOT_FOUND},
        {"text without html",
         [&] {
             return t->CreateOverlayEffect(0, AVBased::HTML_TEXT_LAYER_URL, nullptr, &placement);
         },
         ERR_BAD_PARAM},
        {"text without placement",
         [&] { return t->CreateOverlayEffect(0, AVBased::HTML_TEXT_LAYER_URL, "x", nullptr); },
         ERR_BAD_POINTER},
        {"effect for another item", [&] { return t->AddItemEffect(1, forItem0); }, ERR_BAD_PARAM},
        {"effect as overlay", [&] { return t->AddItemOverlay(0, forItem0); }, ERR_BAD_PARAM},
        {"effect of another timeline", [&] { return t->AddItemEffect(0, foreign); }, ERR_BAD_PARAM},
        {"no handle", [&] { return t->AddItemEffect(0, nullptr); }, ERR_BAD_PARAM},
        {"reset flags", [&] { return importer->Reset(1); }, ERR_BAD_PARAM},
        {"initialize with items", [&] { return t->Initialize(); }, ERR_BAD_STATE},
    };
    for (const Refusal& refusal : refusals) {
        // Several refusals in a row expect the same code, so without the clear a call that sets no
        // error could pass on the code of the one before.
        GetTarvoException()->Clear();
        EXPECT_FALSE(refusal.call()) << refusal.what;
        EXPECT_EQ(GetTarvoException()->GetCode(), refusal.code) << refusal.what;
    }
    EXPECT_EQ(t->GetItemCount(), 2);
    EXPECT_EQ(savedText(t, dir, "after.seix"), before);

    // The handle refused above still attaches where it belongs, once.
    EXPECT_TRUE(t->AddItemEffect(0, forItem0));
    // A handle is used up by a successful attach, so the second attempt with the same one is
    // refused.
    EXPECT_FALSE(t->AddItemEffect(0, forItem0));
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_BAD_PARAM);
}

TEST(TimelineInterface, HandlesFollowTheirItemThroughInserts) {
    auto manager = makeManager();
    ImporterPtr importer(manager->CreateImporter(AVBased::IMPORTER_SIMPLE_EDIT));
    AVBased::ISimpleEditTimeLine* t = timelineOf(importer.get());
    const AVBased::SEItemInfo a = itemInfo("/media/a.mp4", 0, -1);
    const AVBased::SEItemInfo b = itemInfo("/media/b.mp4", 0, -1);
    ASSERT_EQ(t->InsertItem2(-1, &a), 0);
    AVBased::SEEffectHandle gray = t->CreateFilterEffect(0, "gray", nullptr, nullptr);
    ASSERT_EQ(t->InsertItem2(0, &b), 0);  // a moves to index 1
    // The handle is tied to the item and not to the index it was made with: index 0 is now b, so
    // it is refused there. The refusal does not use it up, as the next line shows.
    EXPECT_FALSE(t->AddItemEffect(0, gray));
    EXPECT_TRUE(t->AddItemEffect(1, gray));

    TestSupport::TempDir dir;
    savedText(t, dir, "t.seix");
    const Timeline saved = enginetimeline::loadTimelineFile(dir.file("t.seix"));
    ASSERT_EQ(saved.items.size(), 2u);
    EXPECT_EQ(saved.items[0].url, "/media/b.mp4");
    EXPECT_TRUE(saved.items[0].effects.empty());
    EXPECT_EQ(saved.items[1].effects.size(), 1u);
}

TEST(TimelineInterface, ResetEmptiesTheTimelineForTheNextTask) {
    TestSupport::TempDir dir;
    auto manager = makeManager();
    ImporterPtr importer(manager->CreateImporter(AVBased::IMPORTER_SIMPLE_EDIT));
    AVBased::ISimpleEditTimeLine* t = timelineOf(importer.get());
    // Saved before any edit, as the reference for what a reset timeline must look like.
    const std::string empty = savedText(t, dir, "empty.seix");
    const AVBased::SEItemInfo a = itemInfo("/media/a.mp4", 0, -1);
    ASSERT_EQ(t->InsertItem2(-1, &a), 0);
    // Reset must bring back these settings too; if it dropped only the items, the files would
    // differ.
    ASSERT_TRUE(t->SetStreamMode(2));
    ASSERT_TRUE(t->SetFrameRate(50.0));
    AVBased::SEEffectHandle pending = t->CreateFilterEffect(0, "invert", nullptr, nullptr);
    ASSERT_NE(pending, nullptr);

    ASSERT_TRUE(importer->Reset(0));
    EXPECT_EQ(t->GetItemCount(), 0);
    EXPECT_EQ(savedText(t, dir, "reset.seix"), empty);
    // With an item at index 0 again, the pending handle cannot be refused just because its index
    // is out of range.
    ASSERT_EQ(t->InsertItem2(-1, &a), 0);
    // A handle of the emptied timeline is refused, not followed.
    EXPECT_FALSE(t->AddItemEffect(0, pending));
    EXPECT_TRUE(enginetimeline::loadTimelineFile(dir.file("reset.seix")).items.empty());
}

TEST(TimelineInterface, MissingOrBrokenTimelineFilesOpenNoImporter) {
    TestSupport::TempDir dir;
    auto manager = makeManager();
    EXPECT_EQ(manager->CreateImporterByFile(dir.file("none.seix").c_str()), nullptr);
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_NOT_FOUND);
    // The root element is never closed, so the file exists but is not well-formed XML.
    const std::string broken = dir.write("broken.seix", "<SimpleEditTimeline version=\"1\">");
    EXPECT_EQ(manager->CreateImporterByFile(broken.c_str()), nullptr);
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_BAD_FORMAT);
    // The message must name the file, since the caller gets only null back.
    EXPECT_NE(std::string(GetTarvoException()->GetMessage()).find(broken), std::string::npos);
}
