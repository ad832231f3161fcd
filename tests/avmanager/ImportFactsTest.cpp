// The facts the AV manager reports about media files agree, field by field,
// with ffprobe's description of the same files.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <cmath>
#include <cstring>
#include <vector>

#include "CodecNames.h"
#include "EngineHandles.h"
#include "TestMedia.h"

namespace {

using EngineHandles::ImporterPtr;
using TestMedia::Fixture;

// Each fixture is opened through the manager, and in the parameterised test ffprobe describes the
// same path as JSON. The codec type decides which ffprobe streams count: a cover picture is called
// video there but is left out, like data streams, so that the remaining ones pair up by position
// with the movie's stream array. Small helpers turn JSON texts and null pointers into comparable
// values; streams, the interlaced flag and chapters are then checked in turn. The later tests use
// literal values instead of ffprobe.
int typeOf(const QJsonObject& stream) {
    const QString type = stream.value("codec_type").toString();
    if (type == "video") {
        const bool cover = stream.value("disposition").toObject().value("attached_pic").toInt();
        return cover ? AVBased::STREAM_TYPE_NONE : AVBased::STREAM_TYPE_VIDEO;
    }
    if (type == "audio") {
        return AVBased::STREAM_TYPE_AUDIO;
    }
    if (type == "subtitle") {
        return AVBased::STREAM_TYPE_SUBTITLE;
    }
    return AVBased::STREAM_TYPE_NONE;
}

// ffprobe writes numbers of the file as texts ("48000", "1.000000").
double number(const QJsonObject& object, const char* key) {
    // A missing key, or a value that is not a text, gives 0. Fields that ffprobe writes as real
    // JSON numbers, such as width and channels, are therefore read with toInt and not through
    // here.
    return object.value(key).toString().toDouble();
}

// A value of "N/A" counts as absent, so that callers take their fallback instead of comparing with
// 0.
bool has(const QJsonObject& object, const char* key) {
    return object.contains(key) && object.value(key).toString() != "N/A";
}

std::string text(const char* value) {
    return value ? value : "<null>";
}

// The rates are compared as fractions by cross-multiplying, without rounding: 50/2 and 25/1 agree
// because 50 * 1 equals 25 * 2. A rate of 0/0 from ffprobe ends the check early with nothing
// compared.
void expectRational(const QString& ffprobeRate, uint64_t engineRate) {
    const QStringList parts = ffprobeRate.split('/');
    ASSERT_EQ(parts.size(), 2);
    const long long num = parts[0].toLongLong();
    const long long den = parts[1].toLongLong();
    if (num <= 0 || den <= 0) {
        return;  // ffprobe knows no average rate
    }
    const long long engineNum = AVBased::FrameRateNumerator(engineRate);
    const long long engineDen = AVBased::FrameRateDenominator(engineRate);
    EXPECT_EQ(num * engineDen, engineNum * den)
        << "ffprobe " << ffprobeRate.toStdString() << ", engine " << engineNum << "/" << engineDen;
}

void compareStream(const QJsonObject& probed, int index, double formatDuration,
                   const AVBased::StreamInfo& stream) {
    SCOPED_TRACE("stream index " + std::to_string(index));
    EXPECT_EQ(stream.type, typeOf(probed));

    // The tag is a hexadecimal text with a 0x prefix, which base 16 accepts: "0x001b" gives 27.
    const uint32_t tag = probed.value("codec_tag").toString().toUInt(nullptr, 16);
    // The engine has codec names of its own, so ffprobe's name is translated before the
    // comparison. The tag goes along as a second input to that choice.
    const char* expectedCodec = enginecommon::CodecNameForFFmpegName(
        probed.value("codec_name").toString().toUtf8().constData(), tag);
    EXPECT_EQ(text(stream.codec), text(expectedCodec));

    // Ids are hexadecimal texts as well: "0x1011" is 4113. For a container without ids the engine
    // must report the stream's index in the file, which still counts streams that were left out of
    // the list.
    if (has(probed, "id")) {
        EXPECT_EQ(stream.id, probed.value("id").toString().toInt(nullptr, 16));
    } else {
        EXPECT_EQ(stream.id, index);
    }

    const QJsonObject tags = probed.value("tags").toObject();
    if (tags.contains("language")) {
        EXPECT_EQ(text(stream.language), tags.value("language").toString().toStdString());
    } else {
        // A stream without a language tag must give a null pointer, not an empty text.
        EXPECT_EQ(stream.language, nullptr);
    }

    // This is the slack for the duration check at the end. Video replaces it with the length of
    // one frame, denominator / numerator: 25/1 gives 0.04 s.
    double frameSeconds = 0.05;
    if (stream.type == AVBased::STREAM_TYPE_VIDEO) {
        EXPECT_EQ(stream.width, probed.value("width").toInt());
        EXPECT_EQ(stream.height, probed.value("height").toInt());
        expectRational(probed.value("avg_frame_rate").toString(), stream.frameRate);
        const uint32_t den = AVBased::FrameRateDenominator(stream.frameRate);
        ASSERT_NE(den, 0u);
        frameSeconds = static_cast<double>(den) / AVBased::FrameRateNumerator(stream.frameRate);
    }
    if (stream.type == AVBased::STREAM_TYPE_AUDIO) {
        EXPECT_EQ(stream.sampleRate, static_cast<int>(number(probed, "sample_rate")));
        EXPECT_EQ(stream.channels, probed.value("channels").toInt());
    }
    // Not every stream has a bit rate in ffprobe's output; where there is none, the engine's value
    // is not checked.
    if (has(probed, "bit_rate")) {
        EXPECT_EQ(stream.bitRate, static_cast<int>(number(probed, "bit_rate")));
    }
    // Where ffprobe gives no duration for the stream itself, the duration of the whole file is
    // expected.
    const double duration = has(probed, "duration") ? number(probed, "duration") : formatDuration;
    EXPECT_NEAR(stream.duration, duration, frameSeconds);
}

// ffprobe's chapter times include the start time of the file, while the engine counts from 0 in
// milliseconds. With a start time of 1.4 s, a chapter at 2.4 s must be reported at 1000 ms, give
// or take 1 ms for rounding.
void compareChapters(const QJsonArray& probed, double startTime, AVBased::IAVImporter* importer) {
    auto* chapters = static_cast<AVBased::IChapterInfoName*>(
        importer->GetInterface(AVBased::IMPORTER_INTERFACE_CHAPTERS));
    // The interface is required of every fixture, even one without chapters, which has to report a
    // count of 0.
    ASSERT_NE(chapters, nullptr);
    ASSERT_EQ(chapters->GetChapterCount(), probed.size());
    for (int i = 0; i < probed.size(); ++i) {
        SCOPED_TRACE("chapter " + std::to_string(i));
        const QJsonObject chapter = probed[i].toObject();
        const AVBased::ChapterInfo* info = chapters->GetChapter(i);
        ASSERT_NE(info, nullptr);
        EXPECT_NEAR(info->startMs, (number(chapter, "start_time") - startTime) * 1000.0, 1.0);
        EXPECT_NEAR(info->endMs, (number(chapter, "end_time") - startTime) * 1000.0, 1.0);
        EXPECT_EQ(text(info->name),
                  chapter.value("tags").toObject().value("title").toString().toStdString());
    }
    // The size is the first index past the end; for a file without chapters that is index 0.
    EXPECT_EQ(chapters->GetChapter(probed.size()), nullptr);
}

class ImportFacts : public ::testing::TestWithParam<Fixture> {};

TEST_P(ImportFacts, AgreeWithFfprobe) {
    const std::string path = TestMedia::path(GetParam());
    ASSERT_FALSE(path.empty());
    const QJsonObject probed = TestMedia::probe(path);
    ASSERT_FALSE(probed.isEmpty()) << "ffprobe failed on " << path;

    auto manager = EngineHandles::makeManager();
    ASSERT_NE(manager, nullptr);
    ImporterPtr importer(manager->CreateImporterByFile(path.c_str()));
    ASSERT_NE(importer, nullptr) << GetTarvoException()->GetMessage();
    ASSERT_EQ(importer->GetMovieCount(), 1);
    const AVBased::MovieInfo* movie = importer->GetMovieInfo(0);
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(importer->GetMovieInfo(1), nullptr);
    // The code is read straight after the failed call, before another call on the engine can set a
    // new one.
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_BAD_INDEX);

    const QJsonObject format = probed.value("format").toObject();
    const double formatDuration = number(format, "duration");
    const double startTime = number(format, "start_time");
    const QJsonArray streams = probed.value("streams").toArray();
    // These two lists run in parallel: entry i belongs to movie->streams[i]. If a file held video,
    // cover and audio, listed would have two entries and indexes would be 0 and 2.
    std::vector<QJsonObject> listed;
    std::vector<int> indexes;
    bool interlaced = false;
    for (const QJsonValue& value : streams) {
        const QJsonObject stream = value.toObject();
        if (typeOf(stream) == AVBased::STREAM_TYPE_NONE) {
            continue;
        }
        listed.push_back(stream);
        indexes.push_back(stream.value("index").toInt());
        const QString order = stream.value("field_order").toString();
        // One interlaced stream is enough to set this for the whole movie, as the engine's flag is
        // per movie. Any other order, or none, leaves it as it was.
        interlaced |= order == "tt" || order == "bb" || order == "tb" || order == "bt";
    }
    // This has to be an ASSERT, since the loop below indexes the engine's array by the length of
    // the list.
    ASSERT_EQ(movie->streamCount, listed.size());
    for (size_t i = 0; i < listed.size(); ++i) {
        // An ASSERT that fails inside compareStream leaves only that helper, so the remaining
        // streams are still compared.
        compareStream(listed[i], indexes[i], formatDuration, movie->streams[i]);
    }
    EXPECT_EQ((movie->flags & AVBased::MovieInfo::MOVIE_FLAG_INTERLACED) != 0, interlaced);
    compareChapters(probed.value("chapters").toArray(), startTime, importer.get());
}

// The enum value is the index into the names, so their order must follow the Fixture enum, and a
// new fixture needs an entry here as well as in the list below. gtest accepts only letters, digits
// and underscores in these names, and each must be unique.
std::string fixtureName(const ::testing::TestParamInfo<Fixture>& info) {
    static const char* const names[] = {
        "Mp4", "Mkv", "TransportStream", "Avi", "AudioOnly", "VariableRate", "Mxf", "Interlaced"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ImportFacts,
                         ::testing::Values(Fixture::Mp4, Fixture::Mkv, Fixture::TransportStream,
                                           Fixture::Avi, Fixture::AudioOnly, Fixture::VariableRate,
                                           Fixture::Mxf, Fixture::Interlaced),
                         fixtureName);

// Facts known from how the fixtures were made, so that agreement with
// ffprobe cannot hide a shared blind spot.
TEST(ImportKnownFacts, MatroskaTracksLanguagesSubtitlesAndChapters) {
    auto manager = EngineHandles::makeManager();
    ImporterPtr importer(manager->CreateImporterByFile(TestMedia::path(Fixture::Mkv).c_str()));
    ASSERT_NE(importer, nullptr) << GetTarvoException()->GetMessage();
    const AVBased::MovieInfo* movie = importer->GetMovieInfo(0);
    ASSERT_EQ(movie->streamCount, 4u);
    const int types[] = {AVBased::STREAM_TYPE_VIDEO, AVBased::STREAM_TYPE_AUDIO,
                         AVBased::STREAM_TYPE_AUDIO, AVBased::STREAM_TYPE_SUBTITLE};
    const char* codecs[] = {"h264", "aac", "aac", "subrip"};
    // The video track carries no language; text() lets its null stand in the same table as the
    // real codes.
    const char* languages[] = {nullptr, "eng", "fre", "ger"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(movie->streams[i].type, types[i]);
        EXPECT_EQ(movie->streams[i].id, i);
        EXPECT_EQ(text(movie->streams[i].codec), codecs[i]);
        EXPECT_EQ(text(movie->streams[i].language), text(languages[i]));
    }
    // The two AAC tracks differ in sample rate, so swapped tracks would show up here.
    EXPECT_EQ(movie->streams[1].sampleRate, 48000);
    EXPECT_EQ(movie->streams[2].sampleRate, 44100);
    EXPECT_EQ(movie->streams[0].frameRate, AVBased::MakeFrameRate(25, 1));

    auto* chapters = static_cast<AVBased::IChapterInfoName*>(
        importer->GetInterface(AVBased::IMPORTER_INTERFACE_CHAPTERS));
    ASSERT_NE(chapters, nullptr);
    ASSERT_EQ(chapters->GetChapterCount(), 3);
    const char* names[] = {"Opening", "Middle", "End"};
    for (int i = 0; i < 3; ++i) {
        // The chapters last one second each and follow without a gap: 0 to 1000, 1000 to 2000 and
        // 2000 to 3000 ms.
        EXPECT_EQ(chapters->GetChapter(i)->startMs, i * 1000);
        EXPECT_EQ(chapters->GetChapter(i)->endMs, (i + 1) * 1000);
        EXPECT_STREQ(chapters->GetChapter(i)->name, names[i]);
    }
    EXPECT_EQ(importer->GetInterface(AVBased::IMPORTER_INTERFACE_MOVIE_INFO_EXT), nullptr);
}

TEST(ImportKnownFacts, ContainerIdsOfTransportAndProgramStreams) {
    auto manager = EngineHandles::makeManager();
    ImporterPtr ts(
        manager->CreateImporterByFile(TestMedia::path(Fixture::TransportStream).c_str()));
    ASSERT_NE(ts, nullptr) << GetTarvoException()->GetMessage();
    const AVBased::MovieInfo* movie = ts->GetMovieInfo(0);
    ASSERT_EQ(movie->streamCount, 2u);
    EXPECT_EQ(movie->streams[0].id, 0x1011);
    EXPECT_EQ(movie->streams[1].id, 0x1100);
    EXPECT_EQ(text(movie->streams[0].codec), "mpeg2video");

    ImporterPtr ps(manager->CreateImporterByFile(TestMedia::path(Fixture::Interlaced).c_str()));
    ASSERT_NE(ps, nullptr) << GetTarvoException()->GetMessage();
    movie = ps->GetMovieInfo(0);
    ASSERT_GE(movie->streamCount, 1u);
    // The program stream reports its video under the same constant that selects the video of a DVD
    // title.
    EXPECT_EQ(movie->streams[0].id, AVBased::DVD_VIDEO_STREAM_ID);
    EXPECT_NE(movie->flags & AVBased::MovieInfo::MOVIE_FLAG_INTERLACED, 0);

    ImporterPtr mp4(manager->CreateImporterByFile(TestMedia::path(Fixture::Mp4).c_str()));
    ASSERT_NE(mp4, nullptr) << GetTarvoException()->GetMessage();
    EXPECT_EQ(mp4->GetMovieInfo(0)->streams[0].id, 1);  // MP4 track ids start at 1
    // This is the counterpart to the interlaced fixture above: the flag has to stay clear for
    // progressive video.
    EXPECT_EQ(mp4->GetMovieInfo(0)->flags & AVBased::MovieInfo::MOVIE_FLAG_INTERLACED, 0);
}

TEST(ImportKnownFacts, OnlyMxfOffersExtendedMovieInfo) {
    auto manager = EngineHandles::makeManager();
    for (Fixture fixture : {Fixture::Mxf, Fixture::Mp4, Fixture::Avi}) {
        ImporterPtr importer(manager->CreateImporterByFile(TestMedia::path(fixture).c_str()));
        ASSERT_NE(importer, nullptr) << GetTarvoException()->GetMessage();
        // Only null or not null matters here; the pointer is neither cast nor used.
        void* ext = importer->GetInterface(AVBased::IMPORTER_INTERFACE_MOVIE_INFO_EXT);
        EXPECT_EQ(ext != nullptr, fixture == Fixture::Mxf);
        // This is asked in every round, so the MXF importer too must refuse a name that is not
        // exactly right. As its request just before succeeded, the error code can only come from
        // this call.
        EXPECT_EQ(importer->GetInterface("imoviEinfoext"), nullptr);
        EXPECT_EQ(GetTarvoException()->GetCode(), ERR_NO_INTERFACE);
    }
}

TEST(ImportKnownFacts, AudioOnlyFileHasOneAudioStream) {
    auto manager = EngineHandles::makeManager();
    ImporterPtr importer(
        manager->CreateImporterByFile(TestMedia::path(Fixture::AudioOnly).c_str()));
    ASSERT_NE(importer, nullptr) << GetTarvoException()->GetMessage();
    const AVBased::MovieInfo* movie = importer->GetMovieInfo(0);
    ASSERT_EQ(movie->streamCount, 1u);
    EXPECT_EQ(movie->streams[0].type, AVBased::STREAM_TYPE_AUDIO);
    EXPECT_EQ(text(movie->streams[0].codec), "mp3");
    EXPECT_EQ(movie->streams[0].channels, 2);
    // MP3 stores sound in whole frames, so the length need not be exactly 2 s; 1.9 to 2.1 s
    // passes.
    EXPECT_NEAR(movie->streams[0].duration, 2.0, 0.1);
}

}  // namespace
