#include "PropertiesDialogTest.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "AVBased/avbase_types.h"
#include "PropertiesDialog.h"
#include "VideoItem.h"

namespace {

AVBased::StreamInfo stream(int type, int id, const char* codec) {
    AVBased::StreamInfo s;
    s.type = type;
    s.id = id;
    s.codec = AVBased::detail::DuplicateText(codec);
    return s;
}

AVBased::StreamInfo video(int id, int width, int height, uint32_t num, uint32_t den, int bits) {
    AVBased::StreamInfo s = stream(AVBased::STREAM_TYPE_VIDEO, id, "h264");
    s.width = width;
    s.height = height;
    s.frameRate = AVBased::MakeFrameRate(num, den);
    s.bitRate = bits;
    return s;
}

AVBased::StreamInfo audio(int id, const char* codec, int rate, int channels, int bits) {
    AVBased::StreamInfo s = stream(AVBased::STREAM_TYPE_AUDIO, id, codec);
    s.sampleRate = rate;
    s.channels = channels;
    s.bitRate = bits;
    return s;
}

void setMovie(VideoItem& item, unsigned index, int id,
              const std::vector<AVBased::StreamInfo>& streams) {
    AVBased::MovieInfo movie;
    movie.id = id;
    movie.streamCount = static_cast<uint32_t>(streams.size());
    movie.streams = new AVBased::StreamInfo[streams.size()];
    for (size_t i = 0; i < streams.size(); ++i) {
        movie.streams[i] = streams[i];
    }
    item.SetMovie(index, &movie);
}

// Movie 0x1100: a video and two audio streams; movie 0x1200: a video and
// one audio stream. Audio 0x1101 of the first movie is chosen.
std::unique_ptr<VideoItem> twoMovies() {
    auto item = std::make_unique<VideoItem>(nullptr);
    item->SetTaskFullPath(QStringLiteral("/media/film.m2ts"));
    item->SetDuration(3725.9);
    item->SetMovieCount(2);
    setMovie(*item, 0, 0x1100,
             {video(0x1011, 1920, 1080, 30000, 1001, 1500000),
              audio(0x1100, "ac3", 48000, 6, 448000), audio(0x1101, "aac", 44100, 2, 128000)});
    setMovie(*item, 1, 0x1200,
             {audio(0x1201, "mp3", 32000, 1, 64000), video(0x1211, 720, 576, 25, 1, 0)});
    item->SetCurrentAudio(1);
    return item;
}

template <typename T>
T* child(QObject* parent, const char* name) {
    return parent->findChild<T*>(QLatin1String(name));
}

QString field(PropertiesDialog& dialog, const char* name) {
    return child<QLineEdit>(&dialog, name)->text();
}

void choose(PropertiesDialog& dialog, const char* combo, int index) {
    auto* box = child<QComboBox>(&dialog, combo);
    box->setCurrentIndex(index);
    emit box->activated(index);
}

void press(PropertiesDialog& dialog, QDialogButtonBox::StandardButton which) {
    child<QDialogButtonBox>(&dialog, "buttonBox")->button(which)->click();
}

}  // namespace

void PropertiesDialogTest::fieldTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("100 Mbit/s") << PropertiesDialog::videoBitRateText(100000000) << "100000kbps";
    QTest::newRow("above 100 Mbit/s") << PropertiesDialog::videoBitRateText(100000001) << "100mbps";
    QTest::newRow("1.5 Mbit/s") << PropertiesDialog::videoBitRateText(1500000) << "1500kbps";
    QTest::newRow("no rate known") << PropertiesDialog::videoBitRateText(0) << "0kbps";
    QTest::newRow("below a kbit") << PropertiesDialog::videoBitRateText(999) << "0kbps";
    QTest::newRow("negative") << PropertiesDialog::videoBitRateText(-1) << "0kbps";
    QTest::newRow("NTSC") << PropertiesDialog::frameRateText(30000, 1001) << "29.97";
    QTest::newRow("PAL") << PropertiesDialog::frameRateText(25, 1) << "25";
    QTest::newRow("no denominator") << PropertiesDialog::frameRateText(25, 0) << "N/A";
    QTest::newRow("hours") << PropertiesDialog::durationText(3725.9) << "01:02:05";
    QTest::newRow("zero") << PropertiesDialog::durationText(0) << "00:00:00";
    QTest::newRow("under a second") << PropertiesDialog::durationText(0.98) << "00:00:00";
}

void PropertiesDialogTest::fieldTexts() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
}

void PropertiesDialogTest::showsTheTasksChoice() {
    std::unique_ptr<VideoItem> item = twoMovies();
    PropertiesDialog dialog(nullptr);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Properties"));
    dialog.setTaskItem(item.get());
    QCOMPARE(field(dialog, "leFileName"), QStringLiteral("/media/film.m2ts"));
    auto* movies = child<QComboBox>(&dialog, "cbbMovieID");
    QCOMPARE(movies->count(), 2);
    QCOMPARE(movies->itemText(0), QStringLiteral("0x1100"));
    QCOMPARE(movies->itemText(1), QStringLiteral("0x1200"));
    QCOMPARE(movies->currentIndex(), 0);
    QCOMPARE(child<QComboBox>(&dialog, "cbbvStreamID")->currentText(), QStringLiteral("0x1011"));
    QCOMPARE(child<QComboBox>(&dialog, "cbbaStreamID")->count(), 2);
    QCOMPARE(child<QComboBox>(&dialog, "cbbaStreamID")->currentText(), QStringLiteral("0x1101"));
    QCOMPARE(field(dialog, "levFormat"), QStringLiteral("h264"));
    QCOMPARE(field(dialog, "levResolution"), QStringLiteral("1920x1080"));
    QCOMPARE(field(dialog, "levFrameRate"), QStringLiteral("29.97"));
    QCOMPARE(field(dialog, "levBitRate"), QStringLiteral("1500kbps"));
    QCOMPARE(field(dialog, "levDuration"), QStringLiteral("01:02:05"));
    QCOMPARE(field(dialog, "leaFormat"), QStringLiteral("aac"));
    QCOMPARE(field(dialog, "leaSampleRate"), QStringLiteral("44100Hz"));
    QCOMPARE(field(dialog, "leaChannels"), QStringLiteral("2"));
    QCOMPARE(field(dialog, "leaBitRate"), QStringLiteral("128000bps"));
    QCOMPARE(field(dialog, "leaDuration"), QStringLiteral("01:02:05"));
    QVERIFY(child<QLineEdit>(&dialog, "leaFormat")->isReadOnly());
    QVERIFY(!dialog.isSelectionChanged());
}

void PropertiesDialogTest::choosingEntriesKeepsTheOthers() {
    std::unique_ptr<VideoItem> item = twoMovies();
    PropertiesDialog dialog(nullptr);
    dialog.setTaskItem(item.get());
    choose(dialog, "cbbaStreamID", 0);
    QCOMPARE(field(dialog, "leaFormat"), QStringLiteral("ac3"));
    QCOMPARE(field(dialog, "leaChannels"), QStringLiteral("6"));
    // The second movie has one audio stream: the first movie's second one
    // is no stream there, its first is taken.
    choose(dialog, "cbbaStreamID", 1);
    choose(dialog, "cbbMovieID", 1);
    QCOMPARE(child<QComboBox>(&dialog, "cbbaStreamID")->currentText(), QStringLiteral("0x1201"));
    QCOMPARE(field(dialog, "leaFormat"), QStringLiteral("mp3"));
    QCOMPARE(field(dialog, "levResolution"), QStringLiteral("720x576"));
    QCOMPARE(field(dialog, "levFrameRate"), QStringLiteral("25"));
    QCOMPARE(field(dialog, "levBitRate"), QStringLiteral("0kbps"));
    choose(dialog, "cbbvStreamID", 0);
    QCOMPARE(child<QComboBox>(&dialog, "cbbMovieID")->currentIndex(), 1);
    QVERIFY(dialog.isSelectionChanged());
}

void PropertiesDialogTest::okWritesTheChoice() {
    std::unique_ptr<VideoItem> item = twoMovies();
    item->SetCurrentSubtitle(0);
    PropertiesDialog dialog(nullptr);
    dialog.setTaskItem(item.get());
    dialog.show();
    choose(dialog, "cbbMovieID", 1);
    press(dialog, QDialogButtonBox::Ok);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(item->GetCurrentMovie(), 1);
    QCOMPARE(item->GetCurrentAudio(), 0);
    QCOMPARE(item->GetCurrentVideo(), 0);
    QCOMPARE(item->GetCurrentSubtitle(), -1);
    QCOMPARE(item->GetAudioStreamInfo()->id, 0x1201);
    // Closed: the dialog forgot the task.
    QVERIFY(dialog.taskItem() == nullptr);
    QVERIFY(field(dialog, "leFileName").isEmpty());
}

void PropertiesDialogTest::cancelAsksOnlyAfterAChange_data() {
    QTest::addColumn<bool>("escape");  // Escape on the focused list, else Cancel
    QTest::addColumn<bool>("change");
    QTest::addColumn<int>("answer");  // QMessageBox::StandardButton
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("audio");  // the task's audio choice afterwards
    for (const bool escape : {false, true}) {
        const char* how = escape ? "Escape" : "Cancel";
        QTest::addRow("%s, no change", how)
            << escape << false << int(QMessageBox::Save) << false << 1;
        QTest::addRow("%s, change, Save", how)
            << escape << true << int(QMessageBox::Save) << true << 0;
        QTest::addRow("%s, change, Cancel", how)
            << escape << true << int(QMessageBox::Cancel) << true << 1;
    }
}

void PropertiesDialogTest::cancelAsksOnlyAfterAChange() {
    QFETCH(bool, escape);
    QFETCH(bool, change);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(int, audio);
    std::unique_ptr<VideoItem> item = twoMovies();
    PropertiesDialog dialog(nullptr);
    dialog.setTaskItem(item.get());
    dialog.show();
    if (change) {
        choose(dialog, "cbbaStreamID", 0);
    }
    QString question;
    QTimer answerer;
    connect(&answerer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box != nullptr && box->isVisible()) {
            question = box->text();
            QCOMPARE(box->defaultButton(), box->button(QMessageBox::Save));
            box->button(QMessageBox::StandardButton(answer))->click();
        }
    });
    answerer.start(20);
    if (escape) {
        // The key goes to the list that has the focus, which passes it on.
        auto* audioList = child<QComboBox>(&dialog, "cbbaStreamID");
        audioList->setFocus();
        QTest::keyClick(audioList, Qt::Key_Escape);
    } else {
        press(dialog, QDialogButtonBox::Cancel);
    }
    QCOMPARE(question.isEmpty(), !asked);
    if (asked) {
        QCOMPARE(question, QStringLiteral("Do you want to save your changes?"));
    }
    QVERIFY(!dialog.isVisible());
    QCOMPARE(item->GetCurrentAudio(), audio);
    QVERIFY(dialog.taskItem() == nullptr);
}

void PropertiesDialogTest::ratesNotToldReadAsZero() {
    auto item = std::make_unique<VideoItem>(nullptr);
    item->SetTaskFullPath(QStringLiteral("/media/clip.mkv"));
    item->SetMovieCount(1);
    setMovie(*item, 0, 0, {video(0x0, 320, 240, 25, 1, 0), audio(0x1, "opus", 48000, 2, 0)});
    PropertiesDialog dialog(nullptr);
    dialog.setTaskItem(item.get());
    QCOMPARE(field(dialog, "levBitRate"), QStringLiteral("0kbps"));
    QCOMPARE(field(dialog, "leaBitRate"), QStringLiteral("0bps"));
}

// The form keeps its size, with texts short or long.
void PropertiesDialogTest::formKeepsItsSize() {
    std::unique_ptr<VideoItem> item = twoMovies();
    item->SetTaskFullPath(QStringLiteral("/media/") + QString(300, QLatin1Char('x')) +
                          QStringLiteral(".m2ts"));
    PropertiesDialog dialog(nullptr);
    auto* form = child<QWidget>(&dialog, "PropertiesDialogClass");
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(form->size(), QSize(975, 550));
    dialog.setTaskItem(item.get());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCOMPARE(form->size(), QSize(975, 550));
    press(dialog, QDialogButtonBox::Ok);
}

void PropertiesDialogTest::withoutATaskEverythingIsEmpty() {
    std::unique_ptr<VideoItem> item = twoMovies();
    PropertiesDialog dialog(nullptr);
    dialog.setTaskItem(item.get());
    dialog.setTaskItem(nullptr);
    dialog.show();
    QVERIFY(field(dialog, "leFileName").isEmpty());
    QCOMPARE(child<QComboBox>(&dialog, "cbbMovieID")->count(), 0);
    choose(dialog, "cbbaStreamID", 0);
    press(dialog, QDialogButtonBox::Ok);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(item->GetCurrentMovie(), 0);
    QCOMPARE(item->GetCurrentAudio(), 1);
}
