/*
 * Pins down how CSourceURL turns stream selections into text and back, and how streams and movies
 * are looked up. Setters build a state that GetURL writes as path, movie id, streams, then
 * options; the constructor parses such text, and the round-trip tests feed one into the other. A
 * stream id shares its number with a copy bit, which parsing splits off, and a forced bit, which
 * remains in the id. The log tests open the shared logger, act, and close it before reading the
 * file. The lookups run against hand-built movies and a stub importer.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AVBased/avimporter.h"
#include "TarvoRuntime.h"
#include "TestSupport.h"
#include "avbase_url.h"

using AVBased::CSourceURL;

namespace {

// One row: the calls run on a fresh URL with path "p", and expected is the whole text afterwards.
struct WriteCase {
    const char* name;
    std::function<void(CSourceURL&)> calls;
    const char* expected;
};

}  // namespace

TEST(SourceUrl, WritesTheTextOfTheCallsMade) {
    const std::vector<WriteCase> cases = {
        {"audio before video",
         [](CSourceURL& u) {
             // Streams are written in the order they were added, so audio comes before video here.
             u.SetMovieId(0);
             u.SetAudioStreamId(2);
             u.SetVideoStreamId(1);
         },
         "p?movieid=0&astreamid=2&vstreamid=1"},
        {"negative id and forced subtitle",
         [](CSourceURL& u) {
             u.SetMovieId(0);
             u.SetVideoStreamId(1);
             u.SetAudioStreamId(-2);
             u.SetSubtitleStreamId(1073741827);
         },
         "p?movieid=0&vstreamid=1&astreamid=-2&subtitleid=1073741827"},
        {"copy bit and merge",
         [](CSourceURL& u) {
             u.SetMovieId(0);
             u.AddStream(1, 1, false);
             // A copied stream is written with the copy bit in its id: 536870912 + 2 = 536870914.
             // The third stream has no copy flag and is written as plain 3.
             u.AddStream(2, 2, true);
             u.AddStream(3, 2, false);
             u.SetMerge(true);
         },
         "p?movieid=0&vstreamid=1&astreamid=536870914&astreamid=3&merge=1"},
        {"movie alone", [](CSourceURL& u) { u.SetMovieId(5); }, "p?movieid=5&"},
        {"movie and option",
         [](CSourceURL& u) {
             // With no stream in between, the "&" after the movie id is still written and the
             // option brings its own, hence "&&". The parser skips the empty piece.
             u.SetMovieId(5);
             u.SetAngle(2);
         },
         "p?movieid=5&&angle=2"},
        {"type 0 dropped",
         [](CSourceURL& u) {
             // A stream of type 0 never enters the list, so only the video id is written.
             u.AddStream(7, 0, false);
             u.SetVideoStreamId(4);
         },
         "p?vstreamid=4"},
        {"nothing", [](CSourceURL&) {}, "p"},
        {"options sorted by key",
         [](CSourceURL& u) {
             // Options come out sorted by key, not in call order. A merge of false is written as 0
             // rather than left out.
             u.SetMerge(false);
             u.SetAngle(3);
         },
         "p?angle=3&merge=0"},
        {"empty option value left out",
         [](CSourceURL& u) {
             // Asking for a missing option must not add it to the text, and neither must setting
             // one with an empty key.
             EXPECT_EQ(u.GetOption("lang"), "");
             u.SetOption("", "x");
             u.SetVideoStreamId(9);
         },
         "p?vstreamid=9"},
        {"other stream types not written",
         [](CSourceURL& u) {
             // A type without a query key is still held in the list and counted, but GetURL leaves
             // it out.
             u.AddStream(4, 7, false);
             EXPECT_EQ(u.GetStreamCount(), 1);
         },
         "p"},
        {"movie removed again",
         [](CSourceURL& u) {
             u.SetMovieId(3);
             // NONE takes the movie id out of the text; 0 would be written as a real id.
             u.SetMovieId(CSourceURL::NONE);
         },
         "p"},
    };
    for (const WriteCase& c : cases) {
        CSourceURL url("p");
        c.calls(url);
        EXPECT_STREQ(url.GetURL(), c.expected) << c.name;
    }
}

TEST(SourceUrl, ParsesSchemePathStreamsAndOptions) {
    // 536870914 is the copy bit 536870912 plus id 2, so the entry reads as id 2 with copy set. A
    // negative video id is read as -1. The rewritten text therefore differs from the input, and
    // foo moves behind the streams.
    CSourceURL url("x://p?movieid=2&astreamid=536870914&foo=bar&vstreamid=-5");
    EXPECT_EQ(url.GetScheme(), "x");
    EXPECT_EQ(url.GetPath(), "p");
    EXPECT_EQ(url.GetMovieId(), 2);
    ASSERT_EQ(url.GetStreamCount(), 2);
    AVBased::SourceStreamEntry* audio = url.GetStreamEntry(0, AVBased::STREAM_TYPE_AUDIO);
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->id, 2);
    EXPECT_TRUE(audio->copy);
    EXPECT_EQ(url.GetFirstVideoStreamId(), -1);
    EXPECT_EQ(url.GetOption("foo"), "bar");
    EXPECT_STREQ(url.GetURL(), "x://p?movieid=2&astreamid=536870914&vstreamid=-1&foo=bar");
}

TEST(SourceUrl, PlainTextIsAllPath) {
    const std::string text = "/media/clips/holiday 2019.mkv";
    // Without "://" or "?" the whole text is the path, and the space is written back as it was.
    CSourceURL url(text);
    EXPECT_EQ(url.GetScheme(), "");
    EXPECT_EQ(url.GetPath(), text);
    EXPECT_EQ(url.GetMovieId(), CSourceURL::NONE);
    EXPECT_EQ(url.GetStreamCount(), 0);
    EXPECT_EQ(url.GetAngle(), CSourceURL::NONE);
    EXPECT_EQ(url.GetURL(), text);
}

TEST(SourceUrl, QueryPiecesOfOtherShapesAreIgnored) {
    // Only pieces with one key and one value count. "a=", "b=c=d", "=g" and "h" are dropped,
    // "e==f" still reads as e with value f, and a movie id that is not a number becomes 0.
    CSourceURL url("p?a=&b=c=d&&e==f&movieid=abc&=g&h");
    EXPECT_EQ(url.GetMovieId(), 0);
    EXPECT_EQ(url.GetOption("e"), "f");
    EXPECT_EQ(url.GetOption("a"), "");
    EXPECT_EQ(url.GetOption("b"), "");
    EXPECT_STREQ(url.GetURL(), "p?movieid=0&&e=f");
}

TEST(SourceUrl, CopyAndForcedBits) {
    // 1073741827 is 2^30 + 3. The forced bit stays in the id and does not switch the copy flag on.
    CSourceURL forced("p?subtitleid=1073741827");
    EXPECT_EQ(forced.GetFirstSubtitleStreamId(), 1073741827);
    ASSERT_NE(forced.GetStreamEntry(0, 3), nullptr);
    EXPECT_FALSE(forced.GetStreamEntry(0, 3)->copy);
    EXPECT_STREQ(forced.GetURL(), "p?subtitleid=1073741827");

    // 1610612739 = 536870912 + 1073741827: the copy bit moves into the flag, the forced bit stays,
    // and writing puts both back together.
    CSourceURL both("p?subtitleid=1610612739");
    EXPECT_EQ(both.GetFirstSubtitleStreamId(), 1073741827);
    ASSERT_NE(both.GetStreamEntry(0, 3), nullptr);
    EXPECT_TRUE(both.GetStreamEntry(0, 3)->copy);
    EXPECT_STREQ(both.GetURL(), "p?subtitleid=1610612739");

    // An id that itself carries the copy bit comes back as a copied stream.
    CSourceURL added("p");
    added.AddStream(0x1100 | AVBased::STREAM_ID_COPY_BIT, 2, false);
    CSourceURL reread(added.GetURL());
    EXPECT_EQ(reread.GetFirstAudioStreamId(), 0x1100);
    ASSERT_NE(reread.GetStreamEntry(0, 2), nullptr);
    EXPECT_TRUE(reread.GetStreamEntry(0, 2)->copy);
}

TEST(SourceUrl, RepeatedItems) {
    // For the movie id and options the last value wins, while repeated stream items pile up in
    // order.
    CSourceURL url("p?angle=1&astreamid=3&angle=4&astreamid=5&movieid=1&movieid=7");
    EXPECT_EQ(url.GetAngle(), 4);
    EXPECT_EQ(url.GetMovieId(), 7);
    int type = -1;
    EXPECT_EQ(url.GetStream(0, &type), 3);
    EXPECT_EQ(type, 2);
    EXPECT_EQ(url.GetStream(1, &type), 5);
    // An index outside the list gives NONE and also resets type to 0, so no stale type is left
    // behind.
    EXPECT_EQ(url.GetStream(5, &type), CSourceURL::NONE);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(url.GetStream(-1, &type), CSourceURL::NONE);
    EXPECT_EQ(url.GetFirstAudioStreamId(), 3);
    EXPECT_EQ(url.GetFirstVideoStreamId(), CSourceURL::NONE);
    // Type 0 matches any stream; another type makes the index count only streams of that type.
    ASSERT_NE(url.GetStreamEntry(1, 0), nullptr);
    EXPECT_EQ(url.GetStreamEntry(1, 0)->id, 5);
    EXPECT_EQ(url.GetStreamEntry(2, 0), nullptr);
    EXPECT_EQ(url.GetStreamEntry(0, 1), nullptr);
}

TEST(SourceUrl, SettersKeepCopyFlagAndResetKeepsPath) {
    CSourceURL url("bd://disc?vstreamid=536875025&merge=1");
    // 536875025 is the copy bit plus 0x1011. The setter replaces the id of the existing entry and
    // keeps its flag, so the text becomes 536870912 + 0x1012 = 536875026.
    url.SetVideoStreamId(0x1012);
    EXPECT_EQ(url.GetFirstVideoStreamId(), 0x1012);
    EXPECT_TRUE(url.IsMerge());
    EXPECT_STREQ(url.GetURL(), "bd://disc?vstreamid=536875026&merge=1");
    // Drops streams and options but keeps scheme and path, so the object can be filled again for
    // the same source.
    url.Reset();
    EXPECT_FALSE(url.IsMerge());
    EXPECT_STREQ(url.GetURL(), "bd://disc");
}

TEST(SourceUrl, RoundTripKeepsEverything) {
    CSourceURL url("file://clips/a.ts");
    url.SetMovieId(3);
    url.AddStream(0x1011, 1, true);
    url.AddStream(0x1100, 2, false);
    url.AddStream(0x1101, 2, true);
    url.AddStream(0x1200 | AVBased::STREAM_ID_FORCED_BIT, 3, false);
    // Options keep negative values through parsing, unlike the stream id of -5 tested above.
    url.SetAngle(-7);
    url.SetOption("lang", "de");
    const std::string text = url.GetURL();

    CSourceURL back(text);
    EXPECT_EQ(back.GetScheme(), "file");
    EXPECT_EQ(back.GetPath(), "clips/a.ts");
    EXPECT_EQ(back.GetMovieId(), 3);
    ASSERT_EQ(back.GetStreamCount(), 4);
    // Index i covers streams of all types, so this also checks that their order survived.
    for (int i = 0; i < 4; ++i) {
        AVBased::SourceStreamEntry* a = url.GetStreamEntry(i, 0);
        AVBased::SourceStreamEntry* b = back.GetStreamEntry(i, 0);
        ASSERT_NE(a, nullptr) << i;
        ASSERT_NE(b, nullptr) << i;
        EXPECT_EQ(a->id, b->id) << i;
        EXPECT_EQ(a->type, b->type) << i;
        EXPECT_EQ(a->copy, b->copy) << i;
    }
    EXPECT_EQ(back.GetAngle(), -7);
    EXPECT_EQ(back.GetOption("lang"), "de");
    EXPECT_EQ(back.GetURL(), text);
}

// File names on this system may hold "?", "%" and "://"; the written text
// must bring them back unchanged.
TEST(SourceUrl, PathsWithQueryCharactersRoundTrip) {
    const std::vector<std::string> paths = {
        "/home/u/what?.mkv",       "/home/u/100%.mp4",   "/home/u/odd%3F.mp4",
        "/home/u/http://clip.mp4", "/home/u/a?b=c&d.ts", "plain.avi",
    };
    for (const std::string& path : paths) {
        // FromPath takes the text as a bare path, whereas the constructor would parse it and cut
        // it at "?".
        CSourceURL url = CSourceURL::FromPath(path);
        EXPECT_EQ(url.GetPath(), path);
        url.SetMovieId(1);
        url.SetAudioStreamId(2);
        CSourceURL back(url.GetURL());
        EXPECT_EQ(back.GetScheme(), "") << path;
        EXPECT_EQ(back.GetPath(), path) << url.GetURL();
        EXPECT_EQ(back.GetMovieId(), 1) << path;
        EXPECT_EQ(back.GetFirstAudioStreamId(), 2) << path;
    }
    // With a scheme, only "%" and "?" need escaping.
    CSourceURL withPath(std::string("dvd://") + "/d/a://b%?c");
    // The first "://" ends the scheme and later ones belong to the path. "?c" is split off as the
    // query, and a lone "%" stays as it is.
    EXPECT_EQ(withPath.GetPath(), "/d/a://b%");
    EXPECT_STREQ(CSourceURL::FromPath("a%b?c").GetURL(), "a%25b%3Fc");
}

TEST(SourceUrl, DiscardedStreamIsLogged) {
    TestSupport::TempDir dir;
    const std::string log = dir.file("sdk.log");
    ITarvoLogger* logger = GetTarvoLogger();
    ASSERT_TRUE(logger->OpenLog(log.c_str(), 0));
    logger->Configure(0, 1);
    CSourceURL url("p");
    // Type 0 is refused even with copy set; the log line is the only trace the caller gets.
    url.AddStream(7, 0, true);
    logger->CloseLog();
    EXPECT_EQ(url.GetStreamCount(), 0);
    EXPECT_NE(TestSupport::readFile(log).find("discard error stream id =7"), std::string::npos);
}

TEST(SourceUrl, SdkLogCutsLongLines) {
    TestSupport::TempDir dir;
    const std::string log = dir.file("sdk.log");
    ITarvoLogger* logger = GetTarvoLogger();
    ASSERT_TRUE(logger->OpenLog(log.c_str(), 0));
    logger->Configure(0, 1);
    // Far longer than one log message can hold. Exactly 1023 characters survive, so the text after
    // them is lost, while the file name and line number are still written in full.
    const std::string longText(5000, 'z');
    WriteSdkLog(2, "here.cpp", 12, "%s|end", longText.c_str());
    logger->CloseLog();
    const std::string content = TestSupport::readFile(log);
    EXPECT_NE(content.find("here.cpp:12"), std::string::npos);
    EXPECT_NE(content.find(std::string(1023, 'z')), std::string::npos);
    EXPECT_EQ(content.find(std::string(1024, 'z')), std::string::npos);
    EXPECT_EQ(content.find("|end"), std::string::npos);
}

namespace {

// An importer that answers a fixed list of movies (null entries included).
class ListImporter : public AVBased::IAVImporter {
public:
    // Holds the pointers without owning them; the movies must outlive the importer.
    explicit ListImporter(std::vector<const AVBased::MovieInfo*> movies) : movies_(movies) {}
    void* GetInterface(const char*) override { return nullptr; }
    // Does nothing, since the tests keep the importer on the stack.
    void Free() override {}
    const AVBased::ImporterInfo* GetImporterInfo() override { return &info_; }
    bool OpenSource(const char*) override { return false; }
    bool Reset(int) override { return false; }
    bool PrepareRawSource() override { return false; }
    int GetMovieCount() override { return static_cast<int>(movies_.size()); }
    // at() throws on a bad index, so a lookup that ran past the count would fail the test instead
    // of reading stray memory.
    const AVBased::MovieInfo* GetMovieInfo(int index) override { return movies_.at(index); }
    bool SupportsMultipleSources() override { return false; }
    AVBased::IAVSource* CreateRawSource(int, int, int) override { return nullptr; }

private:
    std::vector<const AVBased::MovieInfo*> movies_;
    AVBased::ImporterInfo info_;
};

// Pair i becomes streams[i], which the position checks depend on. The old array pointer is simply
// overwritten, so call it once on a fresh movie.
void addStreams(AVBased::MovieInfo& movie, std::vector<std::pair<int, int>> typeAndId) {
    movie.streamCount = static_cast<uint32_t>(typeAndId.size());
    movie.streams = new AVBased::StreamInfo[typeAndId.size()];
    for (size_t i = 0; i < typeAndId.size(); ++i) {
        movie.streams[i].type = typeAndId[i].first;
        movie.streams[i].id = typeAndId[i].second;
    }
}

}  // namespace

TEST(SourceUrlLookups, StreamsByTypeAndId) {
    AVBased::MovieInfo movie;
    addStreams(movie, {{2, 0x1100}, {1, 0x1011}, {2, 0x1101}, {3, 0x1200}});
    // 99 is a marker: position is written only when a stream is found, and then holds the index
    // among all streams, not among those of the type. Type 3 is therefore found at 3.
    unsigned position = 99;
    EXPECT_EQ(AVBased::FindFirstStreamIdByType(&movie, &position, 2), 0x1100);
    EXPECT_EQ(position, 0u);
    EXPECT_EQ(AVBased::FindFirstStreamIdByType(&movie, &position, 3), 0x1200);
    EXPECT_EQ(position, 3u);
    EXPECT_EQ(AVBased::FindFirstStreamIdByType(&movie, nullptr, 1), 0x1011);
    position = 99;
    EXPECT_EQ(AVBased::FindFirstStreamIdByType(&movie, &position, 5), -1);
    EXPECT_EQ(position, 99u);
    EXPECT_EQ(AVBased::FindFirstStreamIdByType(nullptr, &position, 1), -1);

    // The result points into the movie's own array rather than at a copy, so it is valid only as
    // long as the movie is.
    EXPECT_EQ(AVBased::FindStreamInfoById(&movie, 0x1101), &movie.streams[2]);
    EXPECT_EQ(AVBased::FindStreamInfoById(&movie, 0x9999), nullptr);
    EXPECT_EQ(AVBased::FindStreamInfoById(nullptr, 0x1101), nullptr);
}

TEST(SourceUrlLookups, MoviesById) {
    AVBased::MovieInfo first;
    first.id = 4;
    AVBased::MovieInfo second;
    second.id = 9;
    // The null entry comes first on purpose: lookups must step over it. An id of -1 asks for the
    // first movie there is, which is then the one at index 1.
    ListImporter importer({nullptr, &first, &second});
    EXPECT_EQ(AVBased::FindMovieInfoById(&importer, 9), &second);
    EXPECT_EQ(AVBased::FindMovieInfoById(&importer, -1), &first);
    EXPECT_EQ(AVBased::FindMovieInfoById(&importer, 5), nullptr);
    EXPECT_EQ(AVBased::FindMovieInfoById(nullptr, -1), nullptr);
    ListImporter empty({});
    EXPECT_EQ(AVBased::FindMovieInfoById(&empty, -1), nullptr);
}
