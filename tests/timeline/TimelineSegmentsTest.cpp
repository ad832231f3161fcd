// Items whose source is another timeline (Blu-ray titles and chapters)
// play that timeline's clips cut to the item's trims.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineError.h"
#include "TarvoErrors.h"
#include "TestSupport.h"
#include "TimelineFile.h"
#include "TimelineSegments.h"

using namespace enginetimeline;

namespace {

Item clip(const std::string& url, int32_t start, int32_t end) {
    Item item;
    item.url = url;
    item.trimStartMs = start;
    item.trimEndMs = end;
    return item;
}

// A title of three clips: 10 s, 20 s (to its end, length known from the
// source facts) and 5 s.
std::string writeTitle(const TestSupport::TempDir& dir) {
    Timeline title;
    title.items.push_back(clip("/bd/00001.m2ts", 1000, 11000));
    Item second = clip("/bd/00002.m2ts", 0, -1);
    second.hasSourceFormat = true;
    second.sourceFormat.durationMs = 20000;
    title.items.push_back(second);
    title.items.push_back(clip("/bd/00003.m2ts", 500, 5500));
    const std::string path = dir.file("title.seix");
    saveTimelineFile(path, title);
    return path;
}

std::string describe(const std::vector<Segment>& segments) {
    std::string text;
    for (const Segment& s : segments) {
        text += s.url.substr(s.url.find_last_of('/') + 1) + " " + std::to_string(s.trimStartMs) +
                ".." + std::to_string(s.trimEndMs) + " (" + std::to_string(s.lengthMs) + ");";
    }
    return text;
}

int codeOf(const std::function<void()>& body) {
    try {
        body();
    } catch (const enginecommon::EngineError& error) {
        return error.code();
    }
    return 0;
}

}  // namespace

TEST(TimelineSegments, PlainItemIsItsOwnStretch) {
    const auto segments = resolveSegments(clip("/m/a.mp4", 200, 900), nullptr);
    EXPECT_EQ(describe(segments), "a.mp4 200..900 (700);");
    EXPECT_EQ(resolveSegments(clip("/m/a.mp4", 200, -1), nullptr)[0].lengthMs, -1);
}

TEST(TimelineSegments, NestedTimelineIsCutToTheItemsTrims) {
    TestSupport::TempDir dir;
    const std::string title = writeTitle(dir);
    struct Case {
        int32_t start;
        int32_t end;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {0, -1,
         "00001.m2ts 1000..11000 (10000);00002.m2ts 0..-1 (20000);00003.m2ts 500..5500 (5000);"},
        // From 4 s into the first clip to 3 s into the third.
        {4000, 33000,
         "00001.m2ts 5000..11000 (6000);00002.m2ts 0..-1 (20000);00003.m2ts 500..3500 (3000);"},
        // Inside the second clip only.
        {12000, 15000, "00002.m2ts 2000..5000 (3000);"},
        // Exactly the first clip.
        {0, 10000, "00001.m2ts 1000..11000 (10000);"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(describe(resolveSegments(clip(title, c.start, c.end), nullptr)), c.expected)
            << c.start << ".." << c.end;
    }
}

TEST(TimelineSegments, UnknownLengthsAreAskedForOrRefused) {
    TestSupport::TempDir dir;
    Timeline title;
    title.items.push_back(clip("/bd/00007.m2ts", 0, -1));
    title.items.push_back(clip("/bd/00008.m2ts", 0, 4000));
    const std::string path = dir.file("t.seix");
    saveTimelineFile(path, title);

    // Playing from the start needs no length.
    EXPECT_EQ(resolveSegments(clip(path, 0, -1), nullptr).size(), 2u);
    // Skipping into the second clip does.
    EXPECT_EQ(codeOf([&] { resolveSegments(clip(path, 9000, -1), nullptr); }), ERR_BAD_PARAM);
    std::vector<std::string> asked;
    const auto segments =
        resolveSegments(clip(path, 9000, -1), [&](const std::string& url, const std::string&) {
            asked.push_back(url);
            return int64_t{8000};
        });
    EXPECT_EQ(asked, std::vector<std::string>{"/bd/00007.m2ts"});
    EXPECT_EQ(describe(segments), "00008.m2ts 1000..4000 (3000);");
}

TEST(TimelineSegments, NestedTimelinesMustBePlainAndFinite) {
    TestSupport::TempDir dir;
    // A timeline naming itself.
    const std::string self = dir.file("self.seix");
    Timeline loop;
    loop.items.push_back(clip(self, 0, -1));
    saveTimelineFile(self, loop);
    EXPECT_EQ(codeOf([&] { resolveSegments(clip(self, 0, -1), nullptr); }), ERR_BAD_PARAM);

    // A nested item with its own edits.
    Timeline edited;
    edited.items.push_back(clip("/m/a.mp4", 0, 1000));
    edited.items[0].volume = 2.0;
    const std::string path = dir.file("edited.seix");
    saveTimelineFile(path, edited);
    EXPECT_EQ(codeOf([&] { resolveSegments(clip(path, 0, -1), nullptr); }), ERR_BAD_PARAM);

    // A missing nested file.
    EXPECT_EQ(codeOf([&] { resolveSegments(clip(dir.file("gone.seix"), 0, -1), nullptr); }),
              ERR_NOT_FOUND);
}
