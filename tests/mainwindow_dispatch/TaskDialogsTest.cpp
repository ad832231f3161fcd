// The windows that work on the selected task, driven through the real main
// window and converter as a user drives them: the split dialog's three ways
// of cutting a clip, the multi-stream dialog with a multi-track profile
// (a media file's chosen streams converted with their language), the
// properties dialog against what ffprobe reads from the same file, and a
// dialog open on a task whose file vanishes: it closes with the task.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QtTest>
#include <memory>

#include "AVBased/profile.h"
#include "ConversionDialog.h"
#include "ConversionWait.h"
#include "DispatchFixtures.h"
#include "ImportFixtures.h"
#include "ImportTestRegistry.h"
#include "PropertiesDialog.h"
#include "QCMultiStream.h"
#include "QCMultiStreamFrames.h"
#include "SplitDialogClass.h"
#include "TaskItem.h"
#include "TaskItemTreeView.h"
#include "TestSupport.h"
#include "mymainwindow.h"

using DispatchFixtures::filesBelow;
using DispatchFixtures::mediaSeconds;
using DispatchFixtures::probeStreams;
using DispatchFixtures::StreamFacts;

namespace {

constexpr int kDefaultProfile = 10001001;
constexpr int kMultiTrackMkv = 10001901;
constexpr double kTolerance = 0.25;

template <typename T>
T* child(QObject* parent, const char* name) {
    return parent->findChild<T*>(QLatin1String(name));
}

void clickOk(QWidget* window) {
    child<QDialogButtonBox>(window, "buttonBox")->button(QDialogButtonBox::Ok)->click();
}

}  // namespace

class TaskDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void splitByCountAndByTimeFromTheDialog();
    void splitBySizeKeepsEveryPartUnderTheSize();
    void aRemuxProfileCannotSplit();
    void multiTrackConvertsTheChosenStreamsOfAFile();
    void propertiesShowWhatFfprobeReads();
    void aDialogOnAVanishedFileClosesWithItsTask_data();
    void aDialogOnAVanishedFileClosesWithItsTask();

private:
    QString path(const QString& relative) const {
        return QString::fromStdString(m_folder->path()) + QLatin1Char('/') + relative;
    }
    TaskItemTreeView* view() const {
        return m_window->findChild<TaskItemTreeView*>(QStringLiteral("TaskTreeView"));
    }
    ConversionDialog* conversion() const { return m_window->findChild<ConversionDialog*>(); }
    SplitDialogClass* split() const { return m_window->findChild<SplitDialogClass*>(); }
    bool useProfile(int id);
    // Imports file as the only task and selects it.
    bool importAndSelect(const QString& file);
    void setOutputFolder(const QString& folder);
    // Presses Convert, waits for the batch to complete and confirms it.
    [[nodiscard]] QString convertToTheEnd();
    // Opens the split dialog from the split button; false when it did not
    // open.
    bool openSplit();

    std::unique_ptr<TestSupport::TempDir> m_folder;
    std::unique_ptr<MyMainWindow> m_window;
    std::unique_ptr<BoxAnswerer> m_boxes;
};

void TaskDialogsTest::initTestCase() {
    m_folder = std::make_unique<TestSupport::TempDir>();
    m_boxes = std::make_unique<BoxAnswerer>();
    m_window = std::make_unique<MyMainWindow>(nullptr, nullptr);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QVERIFY(useProfile(kDefaultProfile));
}

void TaskDialogsTest::cleanup() {
    for (QWidget* window : {static_cast<QWidget*>(split()),
                            static_cast<QWidget*>(m_window->findChild<QCMultiStream*>()),
                            static_cast<QWidget*>(m_window->findChild<PropertiesDialog*>())}) {
        if (window->isVisible()) {
            child<QDialogButtonBox>(window, "buttonBox")->button(QDialogButtonBox::Cancel)->click();
        }
    }
    m_window->on_clearButton_clicked();
    QVERIFY(useProfile(kDefaultProfile));
    m_boxes->clear();
}

void TaskDialogsTest::cleanupTestCase() {
    m_window.reset();
    m_boxes.reset();
    m_folder.reset();
}

bool TaskDialogsTest::useProfile(int id) {
    return DispatchFixtures::useProfile(*m_window, id);
}

bool TaskDialogsTest::importAndSelect(const QString& file) {
    m_window->importTaskList({file});
    if (view()->GetTaskCount() != 1) {
        return false;
    }
    view()->SelectRow(0);
    return m_window->shouldSelectItem() == view()->GetTask(0);
}

void TaskDialogsTest::setOutputFolder(const QString& folder) {
    auto* output = m_window->findChild<QComboBox*>(QStringLiteral("outputComboBox"));
    output->insertItem(0, folder);
    output->setCurrentIndex(0);
}

QString TaskDialogsTest::convertToTheEnd() {
    m_window->on_converterButton_clicked();
    return ConversionWait::untilConfirmed(conversion(), 180000);
}

bool TaskDialogsTest::openSplit() {
    auto* button = m_window->findChild<QAbstractButton*>(QStringLiteral("splitButton"));
    if (!button->isEnabled()) {
        return false;
    }
    button->click();
    return split()->isVisible() && split()->isModal();
}

void TaskDialogsTest::splitByCountAndByTimeFromTheDialog() {
    const QString out = path("split/out");
    QVERIFY(DispatchFixtures::copyClip(9, path("split/src/nine.mp4")));
    QVERIFY(importAndSelect(path("split/src/nine.mp4")));
    setOutputFolder(out);
    TaskItem* task = view()->GetTask(0);

    // Three parts of about 3 s each.
    QVERIFY(openSplit());
    child<QCheckBox>(split(), "splitCheckBox")->click();
    child<QRadioButton>(split(), "radioButtonnumber")->click();
    child<QSpinBox>(split(), "numberSpinBox")->setValue(3);
    clickOk(split());
    QVERIFY(!split()->isVisible());
    QVERIFY(task->IsSplitEnabled());
    QCOMPARE(task->GetSplitMode(), 0);
    QCOMPARE(task->GetSplitCount(), 3);
    QCOMPARE(task->GetSplitSegments().size(), 3);
    VERIFY_NOTHING_WRONG(convertToTheEnd());
    QCOMPARE(filesBelow(out),
             QStringList({"nine/nine_Part1.mp4", "nine/nine_Part2.mp4", "nine/nine_Part3.mp4"}));
    for (int part = 1; part <= 3; ++part) {
        const double seconds =
            mediaSeconds(out + QStringLiteral("/nine/nine_Part%1.mp4").arg(part));
        QVERIFY2(qAbs(seconds - 3) < kTolerance, qPrintable(QString::number(seconds)));
    }

    // Parts of 4 s: 4, 4 and the 1 s left. The dialog opens on the task's
    // choice.
    QVERIFY(openSplit());
    QVERIFY(child<QCheckBox>(split(), "splitCheckBox")->isChecked());
    QCOMPARE(child<QSpinBox>(split(), "numberSpinBox")->value(), 3);
    child<QRadioButton>(split(), "radioButtontime")->click();
    QVERIFY(child<QTimeEdit>(split(), "timeEdit")->isEnabled());
    QVERIFY(!child<QSpinBox>(split(), "numberSpinBox")->isEnabled());
    child<QTimeEdit>(split(), "timeEdit")->setTime(QTime(0, 0, 4));
    clickOk(split());
    QCOMPARE(task->GetSplitMode(), 1);
    QCOMPARE(task->GetSplitTime(), QTime(0, 0, 4));
    const QString second = path("split/second");
    setOutputFolder(second);
    VERIFY_NOTHING_WRONG(convertToTheEnd());
    QCOMPARE(filesBelow(second),
             QStringList({"nine/nine_Part1.mp4", "nine/nine_Part2.mp4", "nine/nine_Part3.mp4"}));
    const double expected[] = {4, 4, 1};
    for (int part = 1; part <= 3; ++part) {
        const double seconds =
            mediaSeconds(second + QStringLiteral("/nine/nine_Part%1.mp4").arg(part));
        QVERIFY2(qAbs(seconds - expected[part - 1]) < kTolerance,
                 qPrintable(QStringLiteral("part %1: %2 s").arg(part).arg(seconds)));
    }

    // Switched off: the segments go and the next batch makes one file.
    QVERIFY(openSplit());
    child<QCheckBox>(split(), "splitCheckBox")->click();
    QVERIFY(!child<QRadioButton>(split(), "radioButtontime")->isEnabled());
    clickOk(split());
    QVERIFY(!task->IsSplitEnabled());
    QVERIFY(task->GetSplitSegments().isEmpty());
    const QString whole = path("split/whole");
    setOutputFolder(whole);
    VERIFY_NOTHING_WRONG(convertToTheEnd());
    QCOMPARE(filesBelow(whole), QStringList({"nine.mp4"}));
    QVERIFY(m_boxes->seen().isEmpty());
}

void TaskDialogsTest::splitBySizeKeepsEveryPartUnderTheSize() {
    const QString out = path("size/out");
    QVERIFY(DispatchFixtures::copyNoisyClip(6, path("size/src/noise.mp4")));
    QVERIFY(importAndSelect(path("size/src/noise.mp4")));
    setOutputFolder(out);
    // The dialog takes no size below 20 MB; a smaller size set on the task
    // shows the conversion's cut on an output of a few megabytes (noise at
    // 3 Mbit/s).
    TaskItem* task = view()->GetTask(0);
    task->SetSplitEnabled(true);
    task->SetSplitMode(2);
    task->SetSplitSize(1);
    AVBased::IProfileVideo* video = m_window->currentProfile()->GetVideo();
    const int bitrate = video->GetBitrate();
    video->SetBitrate(3000);
    // The profile is the window's own: it gets its rate back on every way
    // out, a failed conversion included.
    const QString converted = convertToTheEnd();
    video->SetBitrate(bitrate);
    VERIFY_NOTHING_WRONG(converted);
    const QStringList parts = filesBelow(out);
    QVERIFY2(parts.size() >= 2, qPrintable(parts.join(' ')));
    double total = 0;
    for (const QString& part : parts) {
        QVERIFY2(part.contains(QLatin1String("_Part")), qPrintable(part));
        const qint64 bytes = QFileInfo(out + QLatin1Char('/') + part).size();
        QVERIFY2(bytes > 0 && bytes <= 1024 * 1024,
                 qPrintable(QStringLiteral("%1: %2 bytes").arg(part).arg(bytes)));
        total += mediaSeconds(out + QLatin1Char('/') + part);
    }
    QVERIFY2(qAbs(total - 6) < 0.5, qPrintable(QString::number(total)));
}

void TaskDialogsTest::aRemuxProfileCannotSplit() {
    QVERIFY(DispatchFixtures::copyClip(1, path("remux/src/one.mp4")));
    QVERIFY(importAndSelect(path("remux/src/one.mp4")));
    QVERIFY(useProfile(10001702));
    m_window->findChild<QAbstractButton*>(QStringLiteral("splitButton"))->click();
    QTRY_COMPARE(m_boxes->seen().size(), 1);
    QCOMPARE(m_boxes->seen().at(0).text,
             QString("Split feature is not applicable to Remux formats.To enable Split feature, "
                     "please choose other output formats."));
    QVERIFY(!split()->isVisible());
}

// This product (no MXF flag) gives a media file no per-stream records: the
// multi-stream dialog lists none of its tracks, and a multi-track profile
// converts the streams chosen for the task, with their language.
void TaskDialogsTest::multiTrackConvertsTheChosenStreamsOfAFile() {
    QVERIFY(DispatchFixtures::copyTracksClip(path("tracks/src/tracks.mkv")));
    QVERIFY(importAndSelect(path("tracks/src/tracks.mkv")));
    QVERIFY(useProfile(kMultiTrackMkv));
    const QString out = path("tracks/chosen");
    setOutputFolder(out);

    auto* window = m_window->findChild<QCMultiStream*>();
    m_window->findChild<QAbstractButton*>(QStringLiteral("profileSettingsButton"))->click();
    QVERIFY(window->isVisible());
    QCOMPARE(window->findChildren<QCMultiStreamFrameVideo*>().size(), 0);
    QCOMPARE(window->findChildren<QCMultiStreamFrameAudio*>().size(), 0);
    QCOMPARE(window->findChildren<QCMultiStreamFrameSubtitle*>().size(), 0);
    clickOk(window);
    QVERIFY(!window->isVisible());
    VERIFY_NOTHING_WRONG(convertToTheEnd());
    const QList<StreamFacts> streams = probeStreams(out + QStringLiteral("/tracks.mkv"));
    QCOMPARE(streams.size(), 2);
    QCOMPARE(streams.at(0).type, QString("video"));
    QCOMPARE(streams.at(0).codec, QString("h264"));
    QCOMPARE(streams.at(1).type, QString("audio"));
    QCOMPARE(streams.at(1).language, QString("eng"));
    QVERIFY(m_boxes->seen().isEmpty());
}

void TaskDialogsTest::propertiesShowWhatFfprobeReads() {
    const QString file = path("facts/src/facts.mp4");
    QVERIFY(DispatchFixtures::copyClip(2, file));
    QVERIFY(importAndSelect(file));
    const QList<StreamFacts> streams = probeStreams(file);
    QCOMPARE(streams.size(), 2);
    const StreamFacts& video = streams.at(0);
    const StreamFacts& audio = streams.at(1);
    QVERIFY(video.bitRate > 0 && audio.bitRate > 0);

    auto* properties = m_window->findChild<PropertiesDialog*>();
    m_window->findChild<QAbstractButton*>(QStringLiteral("propertiesButton"))->click();
    QVERIFY(properties->isVisible());
    const auto text = [&](const char* name) { return child<QLineEdit>(properties, name)->text(); };
    QCOMPARE(text("leFileName"), file);
    QCOMPARE(text("levFormat"), video.codec);
    QCOMPARE(text("levResolution"), QStringLiteral("%1x%2").arg(video.width).arg(video.height));
    const QStringList rate = video.frameRate.split('/');
    QCOMPARE(text("levFrameRate"), QString::number(rate.at(0).toDouble() / rate.at(1).toDouble()));
    QCOMPARE(text("levBitRate"), QStringLiteral("%1kbps").arg(video.bitRate / 1000));
    QCOMPARE(text("levDuration"), QString("00:00:02"));
    QCOMPARE(text("leaFormat"), audio.codec);
    QCOMPARE(text("leaSampleRate"), QStringLiteral("%1Hz").arg(audio.sampleRate));
    QCOMPARE(text("leaChannels"), QString::number(audio.channels));
    QCOMPARE(text("leaBitRate"), QStringLiteral("%1bps").arg(audio.bitRate));
    QCOMPARE(child<QComboBox>(properties, "cbbvStreamID")->count(), 1);
    QCOMPARE(child<QComboBox>(properties, "cbbaStreamID")->count(), 1);
    clickOk(properties);
    QVERIFY(!properties->isVisible());
    QVERIFY(m_boxes->seen().isEmpty());
}

void TaskDialogsTest::aDialogOnAVanishedFileClosesWithItsTask_data() {
    QTest::addColumn<int>("profile");
    QTest::addColumn<QString>("button");
    QTest::newRow("properties") << kDefaultProfile << QStringLiteral("propertiesButton");
    QTest::newRow("multi-track") << kMultiTrackMkv << QStringLiteral("profileSettingsButton");
}

// The file of the task a dialog shows is moved away while the dialog is
// open: the task leaves the list and the dialog closes, holding nothing of
// it (an OK would write into the freed task).
void TaskDialogsTest::aDialogOnAVanishedFileClosesWithItsTask() {
    QFETCH(int, profile);
    QFETCH(QString, button);
    const QString file = path(QStringLiteral("vanish/%1/tracks.mkv").arg(QTest::currentDataTag()));
    QVERIFY(DispatchFixtures::copyTracksClip(file));
    QVERIFY(importAndSelect(file));
    QVERIFY(useProfile(profile));
    QWidget* window = profile == kDefaultProfile
                          ? static_cast<QWidget*>(m_window->findChild<PropertiesDialog*>())
                          : static_cast<QWidget*>(m_window->findChild<QCMultiStream*>());
    m_window->findChild<QAbstractButton*>(button)->click();
    QVERIFY(window->isVisible());

    QVERIFY(QFile::rename(file, file + QStringLiteral(".moved")));
    QTRY_COMPARE_WITH_TIMEOUT(view()->GetTaskCount(), 0, 20000);
    QVERIFY(m_window->taskItems().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 5000);
    QCOMPARE(m_boxes->texts(), QStringLiteral("The source file \"tracks.mkv\" doesn't exist."));
}

IMPORT_TEST(TaskDialogsTest)
#include "TaskDialogsTest.moc"
