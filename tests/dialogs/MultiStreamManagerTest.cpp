#include "MultiStreamManagerTest.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "AVBased/avbase_types.h"
#include "AVBased/profile.h"
#include "EngineHandles.h"
#include "QCMultiStreamInfo.h"
#include "QCMultiStreamManager.h"

namespace {

using EngineHandles::ProfilePtr;

// Installed profiles: multi-track MKV with subtitles, multi-track MP4, and
// an ordinary MP4.
const char kMkvMultiTrack[] = "10001901";
const char kMp4MultiTrack[] = "10001902";
const char kPlainMp4[] = "10001001";

ProfilePtr installed(const char* id) {
    ProfilePtr profile(CreateProfile());
    const QString path = QCoreApplication::applicationDirPath() +
                         QStringLiteral("/profile/%1.xml").arg(QString::fromLatin1(id));
    if (profile == nullptr || !profile->Load(path.toLocal8Bit().constData())) {
        qFatal("cannot load %s", qPrintable(path));
    }
    return profile;
}

// A multi-track profile whose "lossless" option is value.
ProfilePtr lossless(int value, const char* id = kMkvMultiTrack) {
    ProfilePtr profile = installed(id);
    if (profile->GetOptions() == nullptr) {
        profile->CreateOptions(2);
    }
    profile->GetOptions()->SetInt(AVBased::PROFILE_OPTION_LOSSLESS, value);
    return profile;
}

std::unique_ptr<QCMultiStreamInfo> record(int type, const char* codec,
                                          int source = QCMultiStreamInfo::SOURCE_MEDIA_FILE,
                                          const char* language = nullptr) {
    AVBased::StreamInfo stream;
    stream.type = type;
    stream.id = 7;
    stream.codec = AVBased::detail::DuplicateText(codec);
    stream.language = AVBased::detail::DuplicateText(language);
    auto made = std::make_unique<QCMultiStreamInfo>(&stream);
    made->SetSourceType(source);
    return made;
}

struct Verdict {
    bool mustEncode;
    bool choice;
};

Verdict verdictOf(QCMultiStreamManager& manager, const QCMultiStreamInfo* info) {
    return {manager.IsMustEncode(info), manager.IsEncodeChoice(info)};
}

}  // namespace

void MultiStreamManagerTest::anUnboundManagerChangesNothing() {
    QCMultiStreamManager manager;
    QVERIFY(manager.GetProfile() == nullptr);
    QVERIFY(manager.IsCopySupported());
    QVERIFY(manager.IsSubtitleRule());
    auto video = record(AVBased::STREAM_TYPE_VIDEO, "h264");
    video->SetEnabled(false);
    manager.FillStreamInfo(video.get());
    QVERIFY(!video->IsEnabled());
    QVERIFY(video->videoCodec.isEmpty());
    QVERIFY(!manager.IsVideoTrackSupported());
    QVERIFY(!manager.IsAudioTrackSupported());
    QVERIFY(!manager.IsSubtitleTrackSupported());
    // Copying is allowed until a profile says otherwise.
    const Verdict v = verdictOf(manager, video.get());
    QVERIFY(!v.mustEncode);
    QVERIFY(v.choice);
    manager.SetProfile(nullptr);
    QVERIFY(manager.GetProfile() == nullptr);
}

void MultiStreamManagerTest::multiTrackProfileWithoutOptionsForcesEncoding() {
    // The installed multi-track profiles have no "lossless" option.
    ProfilePtr profile = installed(kMkvMultiTrack);
    QVERIFY(profile->GetOptions() == nullptr);
    QCMultiStreamManager manager;
    manager.SetProfile(profile.get());
    QVERIFY(!manager.IsCopySupported());
    QVERIFY(!manager.IsSubtitleRule());
    for (int type :
         {AVBased::STREAM_TYPE_VIDEO, AVBased::STREAM_TYPE_AUDIO, AVBased::STREAM_TYPE_SUBTITLE}) {
        auto info = record(type, "h264");
        const Verdict v = verdictOf(manager, info.get());
        QVERIFY(v.mustEncode);
        QVERIFY(!v.choice);
        info->SetEnabled(false);
        manager.FillStreamInfo(info.get());
        QVERIFY(info->IsEnabled());
        QVERIFY(info->IsEncode());
    }
}

void MultiStreamManagerTest::losslessBitsDecideCopyOrEncode() {
    const struct {
        int lossless;
        int type;
        const char* codec;
        bool mustEncode;
        bool choice;
    } cases[] = {
        {0, AVBased::STREAM_TYPE_VIDEO, "h264", true, false},
        {0, AVBased::STREAM_TYPE_AUDIO, "aac", true, false},
        {1, AVBased::STREAM_TYPE_VIDEO, "vc1", false, true},
        {1 | 8, AVBased::STREAM_TYPE_VIDEO, "vc1", true, true},
        {1 | 8, AVBased::STREAM_TYPE_VIDEO, "VC1", false, true},
        {1 | 8, AVBased::STREAM_TYPE_VIDEO, "h264", false, true},
        {1 | 8, AVBased::STREAM_TYPE_VIDEO, nullptr, false, true},
        {1, AVBased::STREAM_TYPE_AUDIO, "lpcm", true, true},
        {1, AVBased::STREAM_TYPE_AUDIO, "ac3", false, true},
        {1 | 4, AVBased::STREAM_TYPE_AUDIO, "ac3", true, true},
        {1, AVBased::STREAM_TYPE_SUBTITLE, "pgssub", false, true},
        {1 | 2, AVBased::STREAM_TYPE_SUBTITLE, "subrip", true, true},
        {1 | 2, AVBased::STREAM_TYPE_SUBTITLE, "pgssub", true, false},
    };
    for (const auto& c : cases) {
        ProfilePtr profile = lossless(c.lossless);
        QCMultiStreamManager manager;
        manager.SetProfile(profile.get());
        QCOMPARE(manager.IsCopySupported(), (c.lossless & 1) != 0);
        QCOMPARE(manager.IsSubtitleRule(), (c.lossless & 2) != 0);
        auto info = record(c.type, c.codec);
        const Verdict v = verdictOf(manager, info.get());
        const QByteArray what = QByteArray::number(c.lossless) + " " + QByteArray::number(c.type) +
                                " " + (c.codec ? c.codec : "null");
        QVERIFY2(v.mustEncode == c.mustEncode, what.constData());
        QVERIFY2(v.choice == c.choice, what.constData());
        // Filling takes the verdict as the record's encode flag.
        manager.FillStreamInfo(info.get());
        if (c.type != AVBased::STREAM_TYPE_SUBTITLE) {
            QVERIFY2(info->IsEncode() == c.mustEncode, what.constData());
        }
    }
    // A stream of no type leaves the verdict as it was.
    ProfilePtr profile = lossless(1 | 4);
    QCMultiStreamManager manager;
    manager.SetProfile(profile.get());
    auto audio = record(AVBased::STREAM_TYPE_AUDIO, "ac3");
    QVERIFY(manager.IsMustEncode(audio.get()));
    auto none = record(AVBased::STREAM_TYPE_NONE, "ac3");
    QVERIFY(!manager.IsMustEncode(none.get()));
    QVERIFY(manager.IsEncodeChoice(none.get()));
}

void MultiStreamManagerTest::pictureSubtitlesUnderTheSubtitleRule() {
    ProfilePtr profile = lossless(3);
    QCMultiStreamManager manager;
    manager.SetProfile(profile.get());
    // Blu-ray: re-encoded, no choice offered.
    auto disc =
        record(AVBased::STREAM_TYPE_SUBTITLE, "pgssub", QCMultiStreamInfo::SOURCE_BLURAY, "eng");
    manager.FillStreamInfo(disc.get());
    QVERIFY(disc->IsEncode());
    QVERIFY(!manager.IsEncodeChoice(disc.get()));
    QCOMPARE(disc->subtitleText, QStringLiteral("eng"));
    // Media file: copied, although the verdict asks for re-encoding.
    auto file = record(AVBased::STREAM_TYPE_SUBTITLE, "pgssub",
                       QCMultiStreamInfo::SOURCE_MEDIA_FILE, "ger");
    manager.FillStreamInfo(file.get());
    QVERIFY(!file->IsEncode());
    QVERIFY(manager.IsMustEncode(file.get()));
    QVERIFY(!manager.IsEncodeChoice(file.get()));
    QCOMPARE(file->subtitleText, QStringLiteral("ger"));
    // Without copying, every subtitle is re-encoded.
    ProfilePtr noCopy = lossless(2);
    manager.SetProfile(noCopy.get());
    auto dvd = record(AVBased::STREAM_TYPE_SUBTITLE, "dvdsub", QCMultiStreamInfo::SOURCE_DVD);
    manager.FillStreamInfo(dvd.get());
    QVERIFY(dvd->IsEncode());
    QVERIFY(dvd->subtitleText.isEmpty());
    QVERIFY(dvd->IsComplete() == false);
}

void MultiStreamManagerTest::otherProfilesKeepTheCapabilityFlags() {
    ProfilePtr multi = lossless(3);
    ProfilePtr plain = installed(kPlainMp4);
    QCMultiStreamManager manager;
    manager.SetProfile(multi.get());
    QVERIFY(manager.IsCopySupported());
    QVERIFY(manager.IsSubtitleRule());
    manager.SetProfile(plain.get());
    QCOMPARE(manager.GetProfile(), plain.get());
    QVERIFY(manager.IsCopySupported());
    QVERIFY(manager.IsSubtitleRule());
    QVERIFY(!manager.IsVideoTrackSupported());
    ProfilePtr none = lossless(0);
    manager.SetProfile(none.get());
    QVERIFY(!manager.IsCopySupported());
    manager.SetProfile(plain.get());
    QVERIFY(!manager.IsCopySupported());
    QVERIFY(!manager.IsSubtitleRule());
}

void MultiStreamManagerTest::trackKindsFollowTheStreamKind() {
    const struct {
        int kind;
        bool video, audio, subtitle;
    } cases[] = {
        {0, true, true, false},    {1, false, true, false}, {2, true, false, false},
        {3, true, true, true},     {4, false, false, true}, {5, false, false, false},
        {-1, false, false, false},
    };
    ProfilePtr profile = installed(kMp4MultiTrack);
    profile->GetFormat()->SetStreamKind(3);
    QCMultiStreamManager manager;
    manager.SetProfile(profile.get());
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("kind.xml"));
    for (const auto& c : cases) {
        // The profile object takes only the kinds it knows; a profile file
        // may hold any number, which the manager must refuse.
        QVERIFY(profile->Save(path.toLocal8Bit().constData()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray xml = file.readAll();
        file.close();
        xml.replace(QByteArray("StreamKind=\"3\""),
                    "StreamKind=\"" + QByteArray::number(c.kind) + '"');
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(xml);
        file.close();
        ProfilePtr stored(CreateProfile());
        QVERIFY(stored->Load(path.toLocal8Bit().constData()));
        QCOMPARE(stored->GetFormat()->GetStreamKind(), c.kind);
        manager.SetProfile(stored.get());
        QCOMPARE(manager.IsVideoTrackSupported(), c.video);
        QCOMPARE(manager.IsAudioTrackSupported(), c.audio);
        QCOMPARE(manager.IsSubtitleTrackSupported(), c.subtitle);
        manager.SetProfile(profile.get());
    }
    profile->GetFormat()->SetStreamKind(3);
    profile->GetFormat()->SetProfileType(AVBased::PROFILE_TYPE_NORMAL);
    QVERIFY(!manager.IsVideoTrackSupported());
    QVERIFY(!manager.IsSubtitleTrackSupported());
}

void MultiStreamManagerTest::fillTextsFromTheProfile() {
    ProfilePtr profile = lossless(1);
    AVBased::IProfileVideo* video = profile->GetVideo();
    AVBased::IProfileAudio* audio = profile->GetAudio();
    QVERIFY(video != nullptr && audio != nullptr);
    video->SetWidth(1920);
    video->SetHeight(1080);
    video->SetBitrate(8000);
    audio->SetBitrate(192000);
    audio->SetSampleRate(48000);
    audio->SetChannels(6);
    QCMultiStreamManager manager;
    manager.SetProfile(profile.get());

    const struct {
        double fps;
        const char* text;
    } rates[] = {{25.0, "25"}, {29.97, "29.97"}, {23.976, "23.976"}, {0.0, "0"}};
    for (const auto& rate : rates) {
        video->SetFrameRate(rate.fps);
        auto info = record(AVBased::STREAM_TYPE_VIDEO, "h264");
        manager.FillStreamInfo(info.get());
        QCOMPARE(info->videoFrameRate, QString::fromLatin1(rate.text));
        QCOMPARE(info->videoCodec, QStringLiteral("h264"));
        QCOMPARE(info->videoSize, QStringLiteral("1920*1080"));
        QCOMPARE(info->videoBitrate, QStringLiteral("8000"));
        QVERIFY(info->IsComplete());
        QVERIFY(!info->IsEncode());
        QVERIFY(info->audioCodec.isEmpty());
    }
    auto sound = record(AVBased::STREAM_TYPE_AUDIO, "ac3");
    manager.FillStreamInfo(sound.get());
    QCOMPARE(sound->audioCodec, QStringLiteral("aac"));
    QCOMPARE(sound->audioBitrate, QStringLiteral("192000"));
    QCOMPARE(sound->audioSampleRate, QStringLiteral("48000"));
    QCOMPARE(sound->audioChannels, QStringLiteral("6"));
    QVERIFY(sound->IsComplete());
    QVERIFY(sound->videoCodec.isEmpty());

    // A profile without video settings still enables and judges a video
    // record, but leaves its texts.
    profile->GetFormat()->SetStreamKind(AVBased::PROFILE_STREAMS_AUDIO_ONLY);
    QVERIFY(profile->GetVideo() == nullptr);
    auto kept = record(AVBased::STREAM_TYPE_VIDEO, "h264");
    kept->videoCodec = QStringLiteral("mine");
    kept->SetEnabled(false);
    kept->SetEncode(true);
    manager.FillStreamInfo(kept.get());
    QVERIFY(kept->IsEnabled());
    QVERIFY(!kept->IsEncode());
    QCOMPARE(kept->videoCodec, QStringLiteral("mine"));
    QVERIFY(kept->videoSize.isEmpty());
}

void MultiStreamManagerTest::recordsCopyTheirDescription() {
    AVBased::StreamInfo stream;
    stream.type = AVBased::STREAM_TYPE_AUDIO;
    stream.codec = AVBased::detail::DuplicateText("ac3");
    stream.name = AVBased::detail::DuplicateText("Director");
    stream.fourcc[0] = 'a';
    stream.fourcc[1] = '\0';
    stream.fourcc[2] = 'c';
    stream.fourcc[3] = 'd';
    stream.bitRate = 448000;
    stream.duration = 12.5;
    stream.flags = 5;
    QCMultiStreamInfo info(&stream);
    const AVBased::StreamInfo* copy = info.GetStreamInfo();
    QVERIFY(copy != &stream);
    QVERIFY(copy->codec != stream.codec);
    QCOMPARE(QByteArray(copy->codec), QByteArray("ac3"));
    QCOMPARE(QByteArray(copy->name), QByteArray("Director"));
    QVERIFY(copy->language == nullptr);
    QCOMPARE(copy->fourcc[0], 'a');
    QCOMPARE(copy->fourcc[1], '\0');
    QCOMPARE(copy->fourcc[2], '\0');
    QCOMPARE(copy->fourcc[3], '\0');
    QCOMPARE(copy->bitRate, 448000);
    QCOMPARE(copy->duration, 12.5);
    QCOMPARE(copy->flags, 5);
    QCOMPARE(info.GetStreamType(), static_cast<int>(AVBased::STREAM_TYPE_AUDIO));
    QCOMPARE(info.GetSourceType(), static_cast<int>(QCMultiStreamInfo::SOURCE_UNSET));
    QVERIFY(info.IsEnabled());
    QVERIFY(!info.IsEncode());
}
