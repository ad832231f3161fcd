// A lossless copy of a media file made through the main window's own job, as
// a user makes it: the file imported and selected (its subtitle box greyed,
// as for every media file of this product), the profile picked in the
// chooser, Convert pressed. The output, read back with ffprobe, holds every
// picture and sound stream of the file and, with MKV Lossless Copy, every
// subtitle stream, each with its own language, in the file's order.
#include <QAbstractButton>
#include <QComboBox>
#include <QtTest>
#include <memory>

#include "ConversionDialog.h"
#include "ConversionWait.h"
#include "DispatchFixtures.h"
#include "ImportFixtures.h"
#include "ImportTestRegistry.h"
#include "TaskItemTreeView.h"
#include "TestSupport.h"
#include "mymainwindow.h"

namespace {

constexpr int kDefaultProfile = 10001001;
constexpr int kMkvLosslessCopy = 10001703;
constexpr int kMp4LosslessCopy = 10001704;

// "type codec language" of each stream of path, in the file's order.
QStringList streamsOf(const QString& path) {
    QStringList streams;
    for (const DispatchFixtures::StreamFacts& s : DispatchFixtures::probeStreams(path)) {
        streams.append(QStringList({s.type, s.codec, s.language}).join(QLatin1Char(' ')));
    }
    return streams;
}

}  // namespace

class LosslessCopyTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void aMediaFileKeepsEveryStreamItsProfileCarries_data();
    void aMediaFileKeepsEveryStreamItsProfileCarries();

private:
    QString path(const QString& relative) const {
        return QString::fromStdString(m_folder->path()) + QLatin1Char('/') + relative;
    }
    TaskItemTreeView* view() const {
        return m_window->findChild<TaskItemTreeView*>(QStringLiteral("TaskTreeView"));
    }

    std::unique_ptr<TestSupport::TempDir> m_folder;
    std::unique_ptr<MyMainWindow> m_window;
    std::unique_ptr<BoxAnswerer> m_boxes;
};

void LosslessCopyTest::initTestCase() {
    m_folder = std::make_unique<TestSupport::TempDir>();
    m_boxes = std::make_unique<BoxAnswerer>();
    m_window = std::make_unique<MyMainWindow>(nullptr, nullptr);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void LosslessCopyTest::cleanup() {
    m_window->on_clearButton_clicked();
    QVERIFY(DispatchFixtures::useProfile(*m_window, kDefaultProfile));
    m_boxes->clear();
}

void LosslessCopyTest::cleanupTestCase() {
    m_window.reset();
    m_boxes.reset();
    m_folder.reset();
}

void LosslessCopyTest::aMediaFileKeepsEveryStreamItsProfileCarries_data() {
    QTest::addColumn<QString>("source");  // "tracks" or "subtitles"
    QTest::addColumn<int>("profile");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("streams");

    QTest::newRow("MKV, two sound tracks and a SubRip track")
        << "tracks" << kMkvLosslessCopy << "tracks.mkv"
        << QStringList({"video h264 ", "audio aac eng", "audio aac ger", "subtitle subrip fre"});
    QTest::newRow("MKV, two SubRip tracks")
        << "subtitles" << kMkvLosslessCopy << "subtitles.mkv"
        << QStringList(
               {"video h264 ", "audio aac eng", "subtitle subrip fre", "subtitle subrip spa"});
    QTest::newRow("MP4, which carries no subtitle")
        << "tracks" << kMp4LosslessCopy << "tracks.mp4"
        << QStringList({"video h264 und", "audio aac eng", "audio aac ger"});
}

void LosslessCopyTest::aMediaFileKeepsEveryStreamItsProfileCarries() {
    QFETCH(QString, source);
    QFETCH(int, profile);
    QFETCH(QString, output);
    QFETCH(QStringList, streams);

    const QString folder = path(QTest::currentDataTag());
    const QString file = folder + QStringLiteral("/src/") + source + QStringLiteral(".mkv");
    QVERIFY(source == QLatin1String("tracks") ? DispatchFixtures::copyTracksClip(file)
                                              : DispatchFixtures::copySubtitlesClip(file));
    m_window->importTaskList({file});
    QCOMPARE(view()->GetTaskCount(), 1);
    ImportFixtures::clickTask(view(), view()->GetTask(0));
    QTRY_VERIFY(m_window->selectedItem() == view()->GetTask(0));
    QVERIFY(DispatchFixtures::useProfile(*m_window, profile));
    // The subtitle box a media file's task leaves greyed.
    QVERIFY(!m_window->findChild<QComboBox*>(QStringLiteral("subtitleComboBox"))->isEnabled());
    ImportFixtures::selectOutputFolder(
        m_window->findChild<QComboBox*>(QStringLiteral("outputComboBox")), folder + "/out");

    m_window->findChild<QAbstractButton*>(QStringLiteral("converterButton"))->click();
    VERIFY_NOTHING_WRONG(
        ConversionWait::untilConfirmed(m_window->findChild<ConversionDialog*>(), 180000));
    QCOMPARE(DispatchFixtures::filesBelow(folder + "/out"), QStringList({output}));
    QCOMPARE(streamsOf(folder + "/out/" + output), streams);
    QCOMPARE(m_boxes->texts(), QString());
}

IMPORT_TEST(LosslessCopyTest)
#include "LosslessCopyTest.moc"
