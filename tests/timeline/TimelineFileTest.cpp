// The ".seix" file: every setting survives a save and a load, texts keep
// every byte, unreadable files say why, failed saves leave no file behind.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "EngineError.h"
#include "TarvoErrors.h"
#include "TestSupport.h"
#include "TimelineFile.h"
#include "TimelineSamples.h"

using enginecommon::EngineError;
using namespace enginetimeline;

namespace {

// Each call writes to the same name, so a later call replaces the file of an earlier one. The name
// matters to callers: the first test reads "round.seix" again after the call to compare its bytes.
Timeline roundTrip(const Timeline& timeline, const TestSupport::TempDir& dir) {
    const std::string path = dir.file("round.seix");
    saveTimelineFile(path, timeline);
    return loadTimelineFile(path);
}

// The code and message of the failure of body; code 0 when it succeeds.
template <class Body>
std::pair<int, std::string> failureOf(Body&& body) {
    // Only EngineError is turned into a result; an exception of another type leaves the function
    // and fails the test in GoogleTest.
    try {
        body();
    } catch (const EngineError& error) {
        return {error.code(), error.what()};
    }
    // Callers compare with a specific error code, so a body that succeeds against expectation
    // shows up as 0 instead.
    return {0, ""};
}

// Lists one level only, in the order readdir gives, which is not sorted. A folder that cannot be
// opened yields an empty list, just like an empty one.
std::vector<std::string> folderEntries(const std::string& path) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(path.c_str());
    // With a null dir the condition is null at once, so the loop body never runs and readdir is
    // not called on a null stream.
    while (dirent* entry = dir ? ::readdir(dir) : nullptr) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    if (dir) {
        ::closedir(dir);
    }
    return names;
}

}  // namespace

TEST(TimelineFile, EverySettingSurvivesSaveAndLoad) {
    TestSupport::TempDir dir;
    const Timeline original = TimelineSamples::everySetting();
    const Timeline loaded = roundTrip(original, dir);
    EXPECT_TRUE(loaded == original);
    ASSERT_EQ(loaded.items.size(), 2u);
    // Spot checks that the comparison itself looks at the values.
    EXPECT_EQ(loaded.items[0].effects[2].parameters[0].second, "1");
    EXPECT_EQ(loaded.items[0].overlays[1].placement.endTimeMs, 4000);
    // Compared without tolerance: 30000 / 1001 is 29.97002997... and has no finite decimal form,
    // so the file must carry enough digits to read back the identical double.
    EXPECT_EQ(loaded.frameRate, 30000.0 / 1001.0);

    // A second save of the loaded timeline writes the same file.
    const std::string first = TestSupport::readFile(dir.file("round.seix"));
    saveTimelineFile(dir.file("again.seix"), loaded);
    EXPECT_EQ(TestSupport::readFile(dir.file("again.seix")), first);
}

TEST(TimelineFile, EachSettingChangeIsSeenAfterReload) {
    // Every field changed on its own must come back changed: a field the
    // file forgets would read back as the sample's value.
    TestSupport::TempDir dir;
    const Timeline base = TimelineSamples::everySetting();
    // Each entry pairs a name for the failure message with a lambda that captures nothing and so
    // converts to a plain function pointer. The changed values must still pass the checks made on
    // saving, because a refused save would throw instead of reaching the comparison.
    const std::vector<std::pair<const char*, void (*)(Timeline&)>> changes = {
        {"streamMode", [](Timeline& t) { t.streamMode = 2; }},
        {"frameRate", [](Timeline& t) { t.frameRate = 0.1 + 0.2; }},
        {"url", [](Timeline& t) { t.items[0].url = "other.mkv"; }},
        {"importer", [](Timeline& t) { t.items[0].importerName = ""; }},
        {"trimStart", [](Timeline& t) { t.items[0].trimStartMs = 0; }},
        {"trimEnd", [](Timeline& t) { t.items[0].trimEndMs = INT32_MAX; }},
        {"crop", [](Timeline& t) { t.items[0].crop.bottom = 1; }},
        {"features", [](Timeline& t) { t.items[0].trimEndFeature = -5; }},
        {"no source format", [](Timeline& t) { t.items[0].hasSourceFormat = false; }},
        {"duration", [](Timeline& t) { t.items[0].sourceFormat.durationMs = UINT32_MAX; }},
        {"rate", [](Timeline& t) { t.items[0].sourceFormat.frameRate = UINT64_MAX; }},
        {"audio loop", [](Timeline& t) { t.items[0].audio.loop = false; }},
        {"audio reserved", [](Timeline& t) { t.items[0].audio.reserved = -1; }},
        {"no audio", [](Timeline& t) { t.items[0].audio = AudioReplacement(); }},
        {"fade", [](Timeline& t) { t.items[0].fadeOutMs = 0; }},
        {"effect order",
         [](Timeline& t) { std::swap(t.items[0].effects[2], t.items[0].effects[3]); }},
        {"parameter order",
         [](Timeline& t) {
             // The first effect has brightness, contrast and saturation, so swapping the ends
             // gives saturation, contrast, brightness: the same pairs in another order, which must
             // count as a different timeline.
             auto& p = t.items[0].effects[0].parameters;
             std::swap(p[0], p[2]);
         }},
        {"overlay left", [](Timeline& t) { t.items[0].overlays[0].placement.left = INT16_MIN; }},
        {"overlay size", [](Timeline& t) { t.items[0].overlays[0].placement.width = 1; }},
        {"overlay transparency",
         [](Timeline& t) { t.items[0].overlays[0].placement.transparency = 35; }},
        {"overlay reserved", [](Timeline& t) { t.items[0].overlays[0].placement.reserved3 = 4; }},
        {"overlay placement", [](Timeline& t) { t.items[0].overlays[0].placement.placement = 1; }},
        {"deinterlace", [](Timeline& t) { t.items[0].deinterlace = false; }},
        {"volume", [](Timeline& t) { t.items[0].volume = 1.0 / 3.0; }},
        {"subtitle", [](Timeline& t) { t.items[0].subtitlePath.clear(); }},
        {"no items", [](Timeline& t) { t.items.clear(); }},
    };
    for (const auto& [name, change] : changes) {
        // A fresh copy for each entry keeps changes from adding up, so a failure points at one
        // setting.
        Timeline changed = base;
        change(changed);
        // Guards the next check: if the comparison ignored this field, or the new value equalled
        // the sample's, the reload would match without proving anything.
        ASSERT_FALSE(changed == base) << name;
        EXPECT_TRUE(roundTrip(changed, dir) == changed) << name;
    }
}

TEST(TimelineFile, TextsKeepEveryByte) {
    TestSupport::TempDir dir;
    const std::vector<std::string> texts = {
        "  leading and  double  spaces  ",
        "line\nbreaks\r\nand\ttabs",
        "quotes \" and ' and <tags> & ampersands",
        "&#x41; &amp; entity look-alikes &#x",
        "\xE4\xB8\xAD\xE6\x96\x87 \xC3\xBC",  // UTF-8 text
        "\xFF\xFE not UTF-8 \xC3",            // a Linux file name of other bytes
        "\x01 control",
    };
    for (const std::string& text : texts) {
        Timeline timeline = TimelineSamples::everySetting();
        Item& item = timeline.items[0];
        item.url = text;
        item.audio.path = text;
        item.subtitlePath = text;
        // overlays[0] is the sample's picture, so it carries the text in its url. overlays[1] is
        // the text layer, which keeps its marker url and takes the text as html.
        item.overlays[0].url = text;
        item.overlays[1].html = text;
        const Timeline loaded = roundTrip(timeline, dir);
        ASSERT_EQ(loaded.items.size(), 2u);
        EXPECT_EQ(loaded.items[0].url, text);
        EXPECT_EQ(loaded.items[0].audio.path, text);
        EXPECT_EQ(loaded.items[0].subtitlePath, text);
        EXPECT_EQ(loaded.items[0].overlays[0].url, text);
        EXPECT_EQ(loaded.items[0].overlays[1].html, text);
    }
}

// Builds the long input for the nesting case: "<Effect>" has 8 characters, so 50000 copies make
// 400000. The count must not be negative, since it is multiplied with an unsigned size for the
// reserve.
std::string repeat(const std::string& text, int times) {
    std::string result;
    result.reserve(text.size() * times);
    for (int i = 0; i < times; ++i) {
        result += text;
    }
    return result;
}

TEST(TimelineFile, UnreadableFilesSayWhy) {
    TestSupport::TempDir dir;
    const std::string head = "<?xml version=\"1.0\" ?>\n";
    // Has no closing bracket, so a case can go on with more attributes or with ">" and child
    // elements.
    const std::string item = "<Item url=\"a.mp4\" trimStart=\"0\" trimEnd=\"-1\"";
    // Each pair holds the file's content and a fragment that the error message must contain, which
    // ties a refusal to its own cause and not merely to the shared code.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"not xml at all", "unreadable"},
        {head + "<Profile version=\"1\"/>", "root element"},
        {head + "<SimpleEditTimeline/>", "version 0"},
        {head + "<SimpleEditTimeline version=\"2\"/>", "version 2"},
        {head + "<SimpleEditTimeline version=\"1\" frameRate=\"29,97\"/>", "frameRate"},
        {head + "<SimpleEditTimeline version=\"1\" streamMode=\"3\"/>", "Stream mode"},
        {head + "<SimpleEditTimeline version=\"1\"><Item/></SimpleEditTimeline>", "locator"},
        {head + "<SimpleEditTimeline version=\"1\">" +
             "<Item url=\"a.mp4\" trimStart=\"500\" trimEnd=\"200\"/></SimpleEditTimeline>",
         "Trim end"},
        {head + "<SimpleEditTimeline version=\"1\">" + item +
             " deinterlace=\"2\"/></SimpleEditTimeline>",
         "deinterlace"},
        {head + "<SimpleEditTimeline version=\"1\">" + item +
             "><Effect name=\"sparkles\"/></Item></SimpleEditTimeline>",
         "sparkles"},
        {head + "<SimpleEditTimeline version=\"1\">" + item +
             "><Effect name=\"reverse\"><Param name=\"mirror\" value=\"yes\"/></Effect>"
             "</Item></SimpleEditTimeline>",
         "mirror"},
        {head + "<SimpleEditTimeline version=\"1\">" + item +
             "><AudioReplace loop=\"1\"/></Item></SimpleEditTimeline>",
         "AudioReplace"},
        {head + "<SimpleEditTimeline version=\"1\">" + item +
             " urlHex=\"zz\"/></SimpleEditTimeline>",
         "urlHex"},
        // Fifty thousand levels would exhaust the task thread's stack in
        // TinyXML: refused before parsing.
        {head + "<SimpleEditTimeline version=\"1\">" + item + ">" + repeat("<Effect>", 50000),
         "nest more than 256 levels deep"},
    };
    for (const auto& [content, reason] : cases) {
        const std::string path = dir.write("bad.seix", content);
        const auto [code, message] = failureOf([&] { loadTimelineFile(path); });
        EXPECT_EQ(code, ERR_BAD_FORMAT) << content;
        EXPECT_NE(message.find("is unreadable"), std::string::npos) << message;
        EXPECT_NE(message.find(reason), std::string::npos) << message;
    }
}

TEST(TimelineFile, MissingFileAndFolderAreNotTimelines) {
    TestSupport::TempDir dir;
    EXPECT_EQ(failureOf([&] { loadTimelineFile(dir.file("none.seix")); }).first, ERR_NOT_FOUND);
    // The folder exists, so the failure is one of format and not of a missing path.
    EXPECT_EQ(failureOf([&] { loadTimelineFile(dir.mkdir("folder.seix")); }).first, ERR_BAD_FORMAT);
}

TEST(TimelineFile, FailedSavesLeaveNothingHalfWritten) {
    TestSupport::TempDir dir;
    const Timeline timeline = TimelineSamples::everySetting();

    // No folder to write into.
    const auto [code, message] =
        failureOf([&] { saveTimelineFile(dir.file("missing/t.seix"), timeline); });
    // The subfolder "missing" is never created, so the system refuses to create a file in it.
    EXPECT_EQ(code, ERR_SYSTEM_CALL);
    EXPECT_NE(message.find("file_create error, filename = " + dir.file("missing/t.seix")),
              std::string::npos)
        << message;

    // The final name is taken by a folder: the rename fails and the
    // temporary file goes again.
    const std::string blocked = dir.mkdir("blocked.seix");
    // A file inside makes the folder one that rmdir refuses to remove, so it cannot quietly make
    // way for the new file.
    dir.write("blocked.seix/keep", "x");
    EXPECT_EQ(failureOf([&] { saveTimelineFile(blocked, timeline); }).first, ERR_SYSTEM_CALL);
    // Lists the top level only, so "keep" inside the folder does not show. The exact list also
    // catches a temporary file under whatever name, and it has to be checked before "earlier.seix"
    // is added.
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"blocked.seix"});

    // An invalid timeline writes nothing, and an earlier file stays as it was.
    const std::string earlier = dir.file("earlier.seix");
    saveTimelineFile(earlier, timeline);
    const std::string before = TestSupport::readFile(earlier);
    Timeline invalid = timeline;
    invalid.items[0].volume = -1.0;
    EXPECT_EQ(failureOf([&] { saveTimelineFile(earlier, invalid); }).first, ERR_BAD_PARAM);
    EXPECT_EQ(TestSupport::readFile(earlier), before);
}

TEST(TimelineFile, TimelinePathsAreKnownByTheirExtension) {
    EXPECT_TRUE(isTimelinePath("/tmp/a.seix"));
    EXPECT_TRUE(isTimelinePath("/tmp/A.SEIX"));
    // Only the last extension counts: the ".tmp" before it does no harm here, and ".seix" followed
    // by ".mp4" below is not enough.
    EXPECT_TRUE(isTimelinePath("x.tmp.seix"));
    EXPECT_FALSE(isTimelinePath("/tmp/a.seix.mp4"));
    // The match must come at the end of the path, not in the name of a folder.
    EXPECT_FALSE(isTimelinePath("/tmp/.seix/clip.mp4"));
    EXPECT_FALSE(isTimelinePath("seix"));
}
