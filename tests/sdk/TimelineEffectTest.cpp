/*
 * Checks that the filter and overlay forms of effect creation both end in the general CreateEffect
 * call. A recording timeline overrides that call and keeps the raw pointers it receives, without
 * copying what they point to. The tests call the inherited forms, then cast the recorded pointers
 * back to the types they passed in. They read them while the arrays and the placement are still in
 * scope.
 */
#include <gtest/gtest.h>

#include "AVBased/avproc.h"
#include "AVBased/timeline.h"

using AVBased::ISimpleEditTimeLine;
using AVBased::OverlayItemInfo;
using AVBased::SEEffectHandle;

namespace {

// Records what reaches CreateEffect; every other operation is unused here.
class RecordingTimeline : public ISimpleEditTimeLine {
public:
    int index = -1;
    const char* name = nullptr;
    const void* parameters = nullptr;
    const void* values = nullptr;
    int handle = 0;

    SEEffectHandle CreateEffect(int itemIndex, const char* effectName, const void* params,
                                const void* vals) override {
        index = itemIndex;
        name = effectName;
        parameters = params;
        values = vals;
        // The address of a member serves as a recognisable handle, so a test can tell that the
        // form returns exactly what CreateEffect gave it.
        return &handle;
    }
    bool SaveToFile(const char*) override { return false; }
    int GetItemCount() override { return 0; }
    int InsertItem2(int, const AVBased::SEItemInfo*) override { return -1; }
    bool Initialize() override { return false; }
    bool SetStreamMode(int) override { return false; }
    bool SetFrameRate(double) override { return false; }
    bool SetItemSourceInfo(int, const AVBased::SEItemFormat*) override { return false; }
    bool ReplaceItemAudio(int, const char*, int, bool) override { return false; }
    bool SetItemAudioFade(int, int, int) override { return false; }
    bool AddItemEffect(int, SEEffectHandle) override { return false; }
    bool AddItemOverlay(int, SEEffectHandle) override { return false; }
    bool SetItemDeinterlace(int, bool) override { return false; }
    bool SetItemVolume(int, double) override { return false; }
    bool SetItemSubtitle(int, const char*) override { return false; }
    bool SetItemChangedCallBack(AVBased::IOnItemChangedCallBack*) override { return false; }
};

}  // namespace

TEST(TimelineEffects, FilterFormPassesTheTextArrays) {
    RecordingTimeline timeline;
    // The two arrays run in parallel: names[1], "vertical", belongs to values[1], "0". Each ends
    // with a null entry, which is why index 2 is checked for null below.
    const char* names[] = {"mirror", "vertical", nullptr};
    const char* values[] = {"1", "0", nullptr};
    SEEffectHandle effect = timeline.CreateFilterEffect(2, AVBased::AVPROC_REVERSE, names, values);
    EXPECT_EQ(effect, &timeline.handle);
    EXPECT_EQ(timeline.index, 2);
    EXPECT_STREQ(timeline.name, "reverse");
    auto passedNames = static_cast<const char* const*>(timeline.parameters);
    auto passedValues = static_cast<const char* const*>(timeline.values);
    EXPECT_STREQ(passedNames[1], "vertical");
    EXPECT_STREQ(passedValues[0], "1");
    EXPECT_EQ(passedValues[2], nullptr);
}

TEST(TimelineEffects, OverlayFormPassesTextAndPlacement) {
    RecordingTimeline timeline;
    OverlayItemInfo placement;
    placement.left = 12;
    placement.top = -3;
    const char* html = "<font size=\"32\">Hi</font>";
    // The layer URL travels in the place of the effect name, the text as parameters and the
    // placement as values.
    timeline.CreateOverlayEffect(0, AVBased::HTML_TEXT_LAYER_URL, html, &placement);
    EXPECT_EQ(timeline.index, 0);
    EXPECT_STREQ(timeline.name, "SimpleHTMLTextImporter://");
    EXPECT_STREQ(static_cast<const char*>(timeline.parameters), html);
    auto passed = static_cast<const OverlayItemInfo*>(timeline.values);
    // Stops the test on a wrong pointer, since the next lines read through it.
    ASSERT_EQ(passed, &placement);
    EXPECT_EQ(passed->left, 12);
    EXPECT_EQ(passed->top, -3);

    // Overwrites what the first call recorded. A null text must arrive as null, with the placement
    // still passed.
    timeline.CreateOverlayEffect(1, "/pictures/logo.png", nullptr, &placement);
    EXPECT_EQ(timeline.parameters, nullptr);
    EXPECT_EQ(timeline.values, &placement);
}
