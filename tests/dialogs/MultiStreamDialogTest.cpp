#include "MultiStreamDialogTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTranslator>
#include <QtTest>

#include "AVBased/avbase_types.h"
#include "AVBased/profile.h"
#include "EngineHandles.h"
#include "MessageBoxRecorder.h"
#include "MyWidgetTitleBar.h"
#include "QCMultiStream.h"
#include "QCMultiStreamFrames.h"
#include "QCMultiStreamInfo.h"
#include "QCMultiStreamManager.h"
#include "TaskItem.h"

namespace {

using EngineHandles::ProfilePtr;

// The installed multi-track Matroska profile (video, audio and subtitle
// tracks; no "lossless" option: every stream is re-encoded).
ProfilePtr multiTrack(int streamKind = AVBased::PROFILE_STREAMS_AUDIO_VIDEO_SUBTITLE,
                      int lossless = -1) {
    ProfilePtr profile(CreateProfile());
    const QString path = QCoreApplication::applicationDirPath() + "/profile/10001901.xml";
    if (profile == nullptr || !profile->Load(path.toLocal8Bit().constData())) {
        qFatal("cannot load %s", qPrintable(path));
    }
    profile->GetFormat()->SetStreamKind(streamKind);
    if (lossless >= 0) {
        profile->CreateOptions(2);
        profile->GetOptions()->SetInt(AVBased::PROFILE_OPTION_LOSSLESS, lossless);
    }
    return profile;
}

// The installed multi-track profile written anew into folder with a blank
// before one choice of each list, as a hand-edited profile may have it.
ProfilePtr multiTrackWithBlanks(const QString& folder) {
    QFile installed(QCoreApplication::applicationDirPath() + "/profile/10001901.xml");
    if (!installed.open(QIODevice::ReadOnly)) {
        qFatal("cannot read %s", qPrintable(installed.fileName()));
    }
    QString text = QString::fromUtf8(installed.readAll());
    const struct {
        const char* from;
        const char* to;
    } blanks[] = {
        {"64000,96000,", "64000, 96000,"},
        {"aac,ac3,", "aac, ac3,"},
        {"\"1,2,6\"", "\"1,2, 6\""},
        {",25,", ", 25,"},
        {"32000,44100,48000", "32000,44100, 48000"},
        {",640*360", ", 640*360"},
        {",800\"", ", 800\""},
        {"h264,hevc", "h264, hevc"},
    };
    for (const auto& blank : blanks) {
        if (!text.contains(QLatin1String(blank.from))) {
            qFatal("the profile holds no %s", blank.from);
        }
        text.replace(QLatin1String(blank.from), QLatin1String(blank.to));
    }
    const QString path = folder + QStringLiteral("/blanks.xml");
    QFile written(path);
    if (!written.open(QIODevice::WriteOnly) || written.write(text.toUtf8()) < 0) {
        qFatal("cannot write %s", qPrintable(path));
    }
    written.close();
    ProfilePtr profile(CreateProfile());
    if (profile == nullptr || !profile->Load(path.toLocal8Bit().constData())) {
        qFatal("cannot load %s", qPrintable(path));
    }
    return profile;
}

QCMultiStreamInfo* record(int type, int id, const char* codec, const char* language) {
    AVBased::StreamInfo stream;
    stream.type = type;
    stream.id = id;
    stream.codec = AVBased::detail::DuplicateText(codec);
    stream.language = AVBased::detail::DuplicateText(language);
    stream.width = type == AVBased::STREAM_TYPE_VIDEO ? 160 : 0;
    stream.height = type == AVBased::STREAM_TYPE_VIDEO ? 120 : 0;
    stream.channels = type == AVBased::STREAM_TYPE_AUDIO ? 2 : 0;
    auto* made = new QCMultiStreamInfo(&stream);
    made->SetSourceType(QCMultiStreamInfo::SOURCE_MEDIA_FILE);
    return made;
}

// A media-file task with a video, two audio tracks and a subtitle track,
// filled from the profile the manager is bound to.
struct Fixture {
    explicit Fixture(ProfilePtr bound) : profile(std::move(bound)) {
        manager.SetProfile(profile.get());
        task.AddStreamInfo(record(AVBased::STREAM_TYPE_VIDEO, 0, "h264", nullptr));
        task.AddStreamInfo(record(AVBased::STREAM_TYPE_AUDIO, 1, "aac", "eng"));
        task.AddStreamInfo(record(AVBased::STREAM_TYPE_AUDIO, 2, "ac3", "ger"));
        task.AddStreamInfo(record(AVBased::STREAM_TYPE_SUBTITLE, 3, "subrip", "fre"));
        task.SetMultiStream(true);
        task.SetMergeTracksAvailable(true);
        for (QCMultiStreamInfo* info : task.GetStreamInfoList()) {
            manager.FillStreamInfo(info);
        }
    }
    QCMultiStreamInfo* at(int i) const { return task.GetStreamInfoList().at(i); }
    void open() {
        dialog.SetTaskItem(&task, &manager);
        dialog.show();
    }

    ProfilePtr profile;
    QCMultiStreamManager manager;
    TaskItem task{nullptr};
    QCMultiStream dialog{nullptr};
};

template <typename T>
T* child(QObject* parent, const char* name) {
    return parent->findChild<T*>(QLatin1String(name));
}

void press(QCMultiStream& dialog, QDialogButtonBox::StandardButton which) {
    child<QDialogButtonBox>(&dialog, "buttonBox")->button(which)->click();
}

template <typename Row>
QList<Row*> rows(QCMultiStream& dialog) {
    return dialog.findChildren<Row*>();
}

// The title the window's own title bar shows.
QString titleBarText(QCMultiStream& dialog) {
    const auto* title = dialog.titleBar()->findChild<QLabel*>(QStringLiteral("title"));
    return title != nullptr ? title->text() : QStringLiteral("(no title label)");
}

// A picture of the window for a person to look at, when TARVO_SCREENSHOTS
// names a folder.
void keepPicture(QWidget* window, const QString& name) {
    const QString folder = qEnvironmentVariable("TARVO_SCREENSHOTS");
    if (folder.isEmpty()) {
        return;
    }
    QDir().mkpath(folder);
    window->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

bool hasChinese(const QString& text) {
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    return han.match(text).hasMatch();
}

}  // namespace

void MultiStreamDialogTest::init() {
    m_boxes = new MessageBoxRecorder(this);
}

void MultiStreamDialogTest::cleanup() {
    delete m_boxes;
    m_boxes = nullptr;
}

void MultiStreamDialogTest::pagesFollowTheTrackKinds_data() {
    QTest::addColumn<int>("streamKind");
    QTest::addColumn<int>("page");
    QTest::addColumn<QList<bool>>("buttons");  // video, audio, subtitles shown
    QTest::addColumn<int>("subtitleRows");
    QTest::newRow("all three") << 3 << 0 << QList<bool>{true, true, true} << 1;
    QTest::newRow("video and audio") << 0 << 0 << QList<bool>{true, true, false} << 0;
    QTest::newRow("audio only") << 1 << 1 << QList<bool>{false, true, false} << 0;
}

void MultiStreamDialogTest::pagesFollowTheTrackKinds() {
    QFETCH(int, streamKind);
    QFETCH(int, page);
    QFETCH(QList<bool>, buttons);
    QFETCH(int, subtitleRows);
    Fixture f(multiTrack(streamKind));
    f.at(0)->SetEnabled(false);
    f.open();
    QCOMPARE(child<QStackedWidget>(&f.dialog, "TabWidgetMultiStream")->currentIndex(), page);
    QList<bool> shown;
    for (const char* name : {"btnVideoTruck", "btnAudioTruck", "btnSubtitleTruck"}) {
        shown.append(child<QToolButton>(&f.dialog, name)->isVisible());
    }
    QCOMPARE(shown, buttons);
    QCOMPARE(rows<QCMultiStreamFrameVideo>(f.dialog).size(), 1);
    QCOMPARE(rows<QCMultiStreamFrameAudio>(f.dialog).size(), 2);
    QCOMPARE(rows<QCMultiStreamFrameSubtitle>(f.dialog).size(), subtitleRows);
    // "Apply to All" belongs to the MXF variant only.
    f.dialog.HideApplyToAllButton();
    QVERIFY(!child<QToolButton>(&f.dialog, "btnApplyToAll")->isVisible());
    press(f.dialog, QDialogButtonBox::Ok);
    // Saving a video row enables its record; a kind the profile does not
    // take is out of reach and its records stay as they were.
    QCOMPARE(f.at(0)->IsEnabled(), streamKind != AVBased::PROFILE_STREAMS_AUDIO_ONLY);
    QCOMPARE(rows<QCMultiStreamFrameVideo>(f.dialog).size(), 0);
    QVERIFY(f.dialog.GetTaskItem() == nullptr);
}

void MultiStreamDialogTest::rowsShowTheirStreams() {
    Fixture f(multiTrack());
    f.open();
    QCOMPARE(child<QLabel>(rows<QCMultiStreamFrameVideo>(f.dialog).at(0), "labelVideoStreamName")
                 ->text(),
             QStringLiteral("Video  h264  160x120"));
    const QList<QCMultiStreamFrameAudio*> audio = rows<QCMultiStreamFrameAudio>(f.dialog);
    // The streams' language text as written.
    QCOMPARE(child<QLabel>(audio.at(0), "labelAudioStreamName")->text(),
             QStringLiteral("Audio  aac  2 Channles  eng"));
    QCOMPARE(child<QLabel>(audio.at(1), "labelAudioStreamName")->text(),
             QStringLiteral("Audio  ac3  2 Channles  ger"));
    QVERIFY(child<QLabel>(audio.at(1), "labelAudioStreamName")->toolTip().isEmpty());
    auto* subtitle = rows<QCMultiStreamFrameSubtitle>(f.dialog).at(0);
    QCOMPARE(child<QLabel>(subtitle, "labelSubtitleStreamName")->text(),
             QStringLiteral("Subtitles-fre"));
    QCOMPARE(child<QComboBox>(subtitle, "cmbSubtitleCodec")->currentText(),
             QStringLiteral("DVD Subtitle"));
    QCOMPARE(titleBarText(f.dialog), QStringLiteral("Multi-task Settings"));
    // Rows of a former opening do not stay.
    f.open();
    QCOMPARE(rows<QCMultiStreamFrameAudio>(f.dialog).size(), 2);
}

// The window opens with its form at the form's size; the window's contents
// margins (-3, 0, -3, 5) bring the form to 2 pixels of its sides (inside
// the frame's 5-pixel content margins) and keep 5 pixels below it.
void MultiStreamDialogTest::formSitsInTheWindowsMargins() {
    Fixture f(multiTrack());
    f.open();
    QVERIFY(QTest::qWaitForWindowExposed(&f.dialog));
    const QRect form = f.dialog.contentWidget()->geometry();
    QCOMPARE(form.size(), QSize(632, 444));
    QCOMPARE(form.left(), 2);
    QCOMPARE(f.dialog.width() - 1 - form.right(), 2);
    QCOMPARE(f.dialog.height() - 1 - form.bottom(), 5);
    press(f.dialog, QDialogButtonBox::Cancel);
}

void MultiStreamDialogTest::okSavesCancelKeeps() {
    Fixture f(multiTrack());
    f.open();
    auto* german = rows<QCMultiStreamFrameAudio>(f.dialog).at(1);
    child<QCheckBox>(german, "cbAudioEnable")->click();
    child<QComboBox>(german, "cmbAudioBitrate")->setCurrentText(QStringLiteral("256000"));
    child<QCheckBox>(rows<QCMultiStreamFrameSubtitle>(f.dialog).at(0), "cbSubtitleEnable")->click();
    press(f.dialog, QDialogButtonBox::Cancel);
    QVERIFY(!f.dialog.isVisible());
    QVERIFY(f.at(2)->IsEnabled() && f.at(3)->IsEnabled());
    QCOMPARE(f.at(2)->audioBitrate, QStringLiteral("128000"));

    f.open();
    german = rows<QCMultiStreamFrameAudio>(f.dialog).at(1);
    child<QCheckBox>(german, "cbAudioEnable")->click();
    QVERIFY(!child<QFrame>(german, "frameParmeAudio")->isEnabled());
    child<QComboBox>(german, "cmbAudioBitrate")->setCurrentText(QStringLiteral("256000"));
    child<QCheckBox>(rows<QCMultiStreamFrameSubtitle>(f.dialog).at(0), "cbSubtitleEnable")->click();
    press(f.dialog, QDialogButtonBox::Ok);
    QVERIFY(f.at(1)->IsEnabled());
    QVERIFY(!f.at(2)->IsEnabled());
    QVERIFY(!f.at(3)->IsEnabled());
    QCOMPARE(f.at(2)->audioBitrate, QStringLiteral("256000"));
    // The next opening shows what was saved.
    f.open();
    german = rows<QCMultiStreamFrameAudio>(f.dialog).at(1);
    QVERIFY(!child<QCheckBox>(german, "cbAudioEnable")->isChecked());
    QCOMPARE(child<QComboBox>(german, "cmbAudioBitrate")->currentText(), QString("256000"));
}

void MultiStreamDialogTest::mergeChoiceIsSavedOnAnyPage() {
    Fixture f(multiTrack());
    f.open();
    auto* merge = child<QCheckBox>(&f.dialog, "cbMergeAudioStream");
    QVERIFY(!merge->isChecked());
    merge->setChecked(true);
    // OK while the video page is on view.
    QCOMPARE(child<QStackedWidget>(&f.dialog, "TabWidgetMultiStream")->currentIndex(), 0);
    press(f.dialog, QDialogButtonBox::Ok);
    QVERIFY(f.task.IsMergeTracks());
    f.open();
    QVERIFY(child<QCheckBox>(&f.dialog, "cbMergeAudioStream")->isChecked());
    press(f.dialog, QDialogButtonBox::Cancel);
    // A task that cannot merge shows no box and keeps its flag.
    f.task.SetMergeTracksAvailable(false);
    f.task.SetMergeTracks(false);
    f.open();
    child<QToolButton>(&f.dialog, "btnAudioTruck")->click();
    QVERIFY(child<QCheckBox>(&f.dialog, "cbMergeAudioStream")->isHidden());
    press(f.dialog, QDialogButtonBox::Ok);
    QVERIFY(!f.task.IsMergeTracks());
}

void MultiStreamDialogTest::comboValuesFindTheirEntriesAgain() {
    Fixture f(multiTrack());
    // As the profile fills them: the source's size and rate, automatic
    // bit rate, stereo.
    QCOMPARE(f.at(0)->videoSize, QStringLiteral("0*0"));
    QCOMPARE(f.at(0)->videoFrameRate, QStringLiteral("0"));
    QCOMPARE(f.at(0)->videoBitrate, QStringLiteral("-1"));
    f.at(2)->audioChannels = QStringLiteral("6");
    f.open();
    auto* video = rows<QCMultiStreamFrameVideo>(f.dialog).at(0);
    auto* size = child<QComboBox>(video, "cmbVideoSize");
    auto* rate = child<QComboBox>(video, "cmbVideoFrameRate");
    auto* bitrate = child<QComboBox>(video, "cmbVideoBitrate");
    QCOMPARE(size->currentText(), QStringLiteral("original"));
    QCOMPARE(rate->currentText(), QStringLiteral("original"));
    QCOMPARE(bitrate->currentText(), QStringLiteral("auto"));
    QCOMPARE(bitrate->itemText(bitrate->findData("1")), QStringLiteral("high quality"));
    auto* channels =
        child<QComboBox>(rows<QCMultiStreamFrameAudio>(f.dialog).at(1), "cmbAudioChannels");
    QCOMPARE(channels->currentText(), QStringLiteral("5.1 Channels"));
    QCOMPARE(channels->itemText(0), QStringLiteral("Mono"));

    size->setCurrentText(QStringLiteral("auto"));
    rate->setCurrentText(QStringLiteral("25"));
    bitrate->setCurrentText(QStringLiteral("low quality"));
    channels->setCurrentText(QStringLiteral("Stereo"));
    press(f.dialog, QDialogButtonBox::Ok);
    QCOMPARE(f.at(0)->videoSize, QStringLiteral("-1*-1"));
    QCOMPARE(f.at(0)->videoFrameRate, QStringLiteral("25"));
    QCOMPARE(f.at(0)->videoBitrate, QStringLiteral("3"));
    QCOMPARE(f.at(2)->audioChannels, QStringLiteral("2"));
    // Saved words come back as the same entries, not the defaults.
    f.open();
    video = rows<QCMultiStreamFrameVideo>(f.dialog).at(0);
    QCOMPARE(child<QComboBox>(video, "cmbVideoSize")->currentText(), QStringLiteral("auto"));
    QCOMPARE(child<QComboBox>(video, "cmbVideoBitrate")->currentText(),
             QStringLiteral("low quality"));
    press(f.dialog, QDialogButtonBox::Ok);
    QCOMPARE(f.at(0)->videoSize, QStringLiteral("-1*-1"));
}

// Choices with a blank before them: the video size, frame rate and bit
// rate are stored trimmed, every other choice as the profile writes it;
// the blank keeps a code from being shown by its word.
void MultiStreamDialogTest::blanksAreTrimmedOnlyInTheVideoSettings() {
    QTemporaryDir folder;
    Fixture f(multiTrackWithBlanks(folder.path()));
    f.open();
    auto* video = rows<QCMultiStreamFrameVideo>(f.dialog).at(0);
    auto* english = rows<QCMultiStreamFrameAudio>(f.dialog).at(0);
    const struct {
        QWidget* row;
        const char* box;
        const char* shown;
    } chosen[] = {
        {video, "cmbVideoCodec", " hevc"},   {video, "cmbVideoSize", " 640*360"},
        {video, "cmbVideoFrameRate", " 25"}, {video, "cmbVideoBitrate", " 800"},
        {english, "cmbAudioCodec", " ac3"},  {english, "cmbAudioSampleRate", " 48000"},
        {english, "cmbAudioChannels", " 6"}, {english, "cmbAudioBitrate", " 96000"},
    };
    for (const auto& c : chosen) {
        auto* box = child<QComboBox>(c.row, c.box);
        const int index = box->findText(QLatin1String(c.shown));
        QVERIFY2(index >= 0, c.box);
        box->setCurrentIndex(index);
    }
    press(f.dialog, QDialogButtonBox::Ok);
    QCOMPARE(f.at(0)->videoCodec, QStringLiteral(" hevc"));
    QCOMPARE(f.at(0)->videoSize, QStringLiteral("640*360"));
    QCOMPARE(f.at(0)->videoFrameRate, QStringLiteral("25"));
    QCOMPARE(f.at(0)->videoBitrate, QStringLiteral("800"));
    QCOMPARE(f.at(1)->audioCodec, QStringLiteral(" ac3"));
    QCOMPARE(f.at(1)->audioSampleRate, QStringLiteral(" 48000"));
    QCOMPARE(f.at(1)->audioChannels, QStringLiteral(" 6"));
    QCOMPARE(f.at(1)->audioBitrate, QStringLiteral(" 96000"));
    // Opened again, each box finds the entry it stored.
    f.open();
    video = rows<QCMultiStreamFrameVideo>(f.dialog).at(0);
    english = rows<QCMultiStreamFrameAudio>(f.dialog).at(0);
    for (const char* box :
         {"cmbVideoCodec", "cmbVideoSize", "cmbVideoFrameRate", "cmbVideoBitrate"}) {
        QVERIFY2(child<QComboBox>(video, box)->currentText().startsWith(QLatin1Char(' ')), box);
    }
    for (const char* box :
         {"cmbAudioCodec", "cmbAudioSampleRate", "cmbAudioChannels", "cmbAudioBitrate"}) {
        QVERIFY2(child<QComboBox>(english, box)->currentText().startsWith(QLatin1Char(' ')), box);
    }
    press(f.dialog, QDialogButtonBox::Cancel);
}

void MultiStreamDialogTest::aValueTheProfileDoesNotOfferTakesTheDefault() {
    Fixture f(multiTrack());
    f.at(1)->audioSampleRate = QStringLiteral("22050");
    f.at(1)->audioCodec = QStringLiteral("vorbis");
    f.open();
    auto* english = rows<QCMultiStreamFrameAudio>(f.dialog).at(0);
    // The profile's defaults: 44100 Hz and AAC.
    QCOMPARE(child<QComboBox>(english, "cmbAudioSampleRate")->currentText(), QString("44100"));
    QCOMPARE(child<QComboBox>(english, "cmbAudioCodec")->currentText(), QString("aac"));
    press(f.dialog, QDialogButtonBox::Ok);
    QCOMPARE(f.at(1)->audioSampleRate, QStringLiteral("44100"));
    QCOMPARE(f.at(1)->audioCodec, QStringLiteral("aac"));
}

void MultiStreamDialogTest::encodeBoxesFollowTheVerdict() {
    {
        // Without copying every stream is re-encoded and no choice is shown.
        Fixture f(multiTrack());
        f.open();
        auto* encode =
            child<QCheckBox>(rows<QCMultiStreamFrameAudio>(f.dialog).at(0), "cbAudioEncode");
        QVERIFY(encode->isChecked());
        QVERIFY(encode->isHidden());
        QVERIFY(child<QFrame>(rows<QCMultiStreamFrameAudio>(f.dialog).at(0), "frameParmeAudio")
                    ->isEnabled());
        QVERIFY(child<QCheckBox>(rows<QCMultiStreamFrameVideo>(f.dialog).at(0), "cbVideoEncode")
                    ->isHidden());
    }
    // Copying allowed: copied by default, the user may re-encode.
    Fixture f(multiTrack(AVBased::PROFILE_STREAMS_AUDIO_VIDEO_SUBTITLE, 1));
    QVERIFY(!f.at(1)->IsEncode());
    f.open();
    auto* row = rows<QCMultiStreamFrameAudio>(f.dialog).at(0);
    auto* encode = child<QCheckBox>(row, "cbAudioEncode");
    QVERIFY(!encode->isHidden());
    QVERIFY(!encode->isChecked());
    QVERIFY(!child<QFrame>(row, "frameParmeAudio")->isEnabled());
    encode->click();
    QVERIFY(child<QFrame>(row, "frameParmeAudio")->isEnabled());
    press(f.dialog, QDialogButtonBox::Ok);
    QVERIFY(f.at(1)->IsEncode());
    QVERIFY(!f.at(2)->IsEncode());
}

void MultiStreamDialogTest::checkAllAndUncheckAll() {
    Fixture f(multiTrack());
    f.open();
    child<QToolButton>(&f.dialog, "btnAudioUncheckAll")->click();
    child<QToolButton>(&f.dialog, "btnSubtitleUncheckAll")->click();
    for (auto* row : rows<QCMultiStreamFrameAudio>(f.dialog)) {
        QVERIFY(!child<QCheckBox>(row, "cbAudioEnable")->isChecked());
        QVERIFY(!child<QCheckBox>(row, "cbAudioEncode")->isEnabled());
    }
    // Nothing is saved before OK.
    QVERIFY(f.at(1)->IsEnabled());
    child<QToolButton>(&f.dialog, "btnAudioCheckAll")->click();
    press(f.dialog, QDialogButtonBox::Ok);
    QVERIFY(f.at(1)->IsEnabled() && f.at(2)->IsEnabled());
    QVERIFY(!f.at(3)->IsEnabled());
}

void MultiStreamDialogTest::applyToAllSavesAndTellsTheWindow() {
    Fixture f(multiTrack());
    // The MXF variant: no subtitle page, even for a profile that takes
    // subtitle tracks.
    f.dialog.HideSubtitlePage();
    f.open();
    QVERIFY(!child<QToolButton>(&f.dialog, "btnSubtitleTruck")->isVisible());
    QSignalSpy applied(&f.dialog, &QCMultiStream::SigApplyToAll);
    child<QCheckBox>(rows<QCMultiStreamFrameAudio>(f.dialog).at(1), "cbAudioEnable")->click();
    child<QToolButton>(&f.dialog, "btnApplyToAll")->click();
    QCOMPARE(m_boxes->texts().size(), 1);
    QCOMPARE(applied.size(), 1);
    // Saved, and the window stays open with its rows.
    QVERIFY(!f.at(2)->IsEnabled());
    QVERIFY(f.dialog.isVisible());
    QCOMPARE(rows<QCMultiStreamFrameAudio>(f.dialog).size(), 2);
    press(f.dialog, QDialogButtonBox::Cancel);
    QVERIFY(!f.at(2)->IsEnabled());
}

// In Chinese the rows' labels are translated, while the window's title and
// the words of the combo boxes stand as they are in every language; the
// form's own title becomes the window's system title.
void MultiStreamDialogTest::wordsStandInEveryLanguage() {
    Fixture f(multiTrack());
    f.at(2)->audioChannels = QStringLiteral("6");
    f.open();
    keepPicture(&f.dialog, QStringLiteral("multistream_video_en"));
    child<QToolButton>(&f.dialog, "btnAudioTruck")->click();
    keepPicture(&f.dialog, QStringLiteral("multistream_audio_en"));
    child<QToolButton>(&f.dialog, "btnVideoTruck")->click();
    QTranslator chinese;
    QVERIFY(chinese.load(QStringLiteral("Language_zh_CN"),
                         QCoreApplication::applicationDirPath() + QStringLiteral("/languages")));
    QCoreApplication::installTranslator(&chinese);
    auto* merge = child<QCheckBox>(&f.dialog, "cbMergeAudioStream");
    QTRY_VERIFY(hasChinese(merge->text()));
    auto* video = rows<QCMultiStreamFrameVideo>(f.dialog).at(0);
    QTRY_VERIFY(hasChinese(child<QLabel>(video, "label_3")->text()));
    const QList<QCMultiStreamFrameAudio*> audio = rows<QCMultiStreamFrameAudio>(f.dialog);
    QVERIFY(hasChinese(child<QLabel>(audio.at(0), "labelAudioStreamName")->text()));

    QCOMPARE(titleBarText(f.dialog), QStringLiteral("Multi-task Settings"));
    QVERIFY2(hasChinese(f.dialog.windowTitle()), qPrintable(f.dialog.windowTitle()));
    QCOMPARE(child<QComboBox>(video, "cmbVideoSize")->currentText(), QStringLiteral("original"));
    QCOMPARE(child<QComboBox>(video, "cmbVideoFrameRate")->currentText(),
             QStringLiteral("original"));
    auto* bitrate = child<QComboBox>(video, "cmbVideoBitrate");
    QCOMPARE(bitrate->currentText(), QStringLiteral("auto"));
    QCOMPARE(bitrate->itemText(bitrate->findData("1")), QStringLiteral("high quality"));
    auto* channels = child<QComboBox>(audio.at(1), "cmbAudioChannels");
    QCOMPARE(channels->currentText(), QStringLiteral("5.1 Channels"));
    QCOMPARE(channels->itemText(0), QStringLiteral("Mono"));
    keepPicture(&f.dialog, QStringLiteral("multistream_video_zh"));
    child<QToolButton>(&f.dialog, "btnAudioTruck")->click();
    keepPicture(&f.dialog, QStringLiteral("multistream_audio_zh"));
    // The stream's language text as written, in Chinese as well.
    QVERIFY(child<QLabel>(audio.at(0), "labelAudioStreamName")->text().endsWith(" eng"));
    // A new opening in Chinese fills the boxes with the same words, and
    // they are saved as their codes.
    press(f.dialog, QDialogButtonBox::Cancel);
    f.open();
    video = rows<QCMultiStreamFrameVideo>(f.dialog).at(0);
    QCOMPARE(child<QComboBox>(video, "cmbVideoSize")->currentText(), QStringLiteral("original"));
    bitrate = child<QComboBox>(video, "cmbVideoBitrate");
    bitrate->setCurrentText(QStringLiteral("medium quality"));
    press(f.dialog, QDialogButtonBox::Ok);
    QCOMPARE(f.at(0)->videoBitrate, QStringLiteral("2"));
    QCOMPARE(f.at(0)->videoSize, QStringLiteral("0*0"));
    QCoreApplication::removeTranslator(&chinese);
}
