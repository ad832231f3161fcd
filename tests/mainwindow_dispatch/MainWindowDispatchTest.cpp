// The real main window in this process, over the real AV manager and
// converter (the installed "MP4 H.264" default profile): checked tasks
// pressed into the conversion window run to their end with outputs of the
// right names and lengths; the options' file-exists rule renames, overwrites
// or skips with its notice; split parts, merged tasks, pause, cancel; the
// checks that end a dispatch never leave the Convert button dead.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QAbstractButton>
#include <QSignalSpy>
#include <QTreeView>
#include <QXmlStreamReader>
#include <QtTest>
#include <memory>

#include <unistd.h>

#include "ConversionDialog.h"
#include "ConversionItem.h"
#include "ConversionItemModel.h"
#include "ConversionWait.h"
#include "BlurayFixtures.h"
#include "DiscFixtures.h"
#include "DispatchFixtures.h"
#include "ImportFixtures.h"
#include "ImportTestRegistry.h"
#include "OptionDialog.h"
#include "RecordingFileManager.h"
#include "SteadyWait.h"
#include "TaskItem.h"
#include "TaskItemTreeView.h"
#include "TestSupport.h"
#include "VideoItem.h"
#include "avbase_url.h"
#include "mymainwindow.h"

using DispatchFixtures::copyClip;
using DispatchFixtures::copyGreyClip;
using DispatchFixtures::copySlowClip;
using DispatchFixtures::filesBelow;
using DispatchFixtures::mediaSeconds;
using DispatchFixtures::pictureAt;

namespace {

const char kUnavailable[] = "Output directory is unavailable, please select another folder.";
const char kUnwritable[] = "Output directory is unwritable, please select another folder.";
const char kOverwriteHeading[] =
    "The \"Overwrite\" is checked in the Options window. Now the following file(s) of the same "
    "name(s) will be overwritten:\n\"";
const char kSkipHeading[] =
    "The \"Skip\" is checked in the Options window. Now the following file(s) of the same name "
    "will be skipped:\n\"";
const char kNothingAdded[] =
    "You did not choose the item for conversion, please choose one item at least.Or something "
    "went wrong, resulting in the failure to add the conversion task.";
// How the free-disk-space warning begins.
const char kFreeSpaceWarning[] = "Warning: The free disc space on Drive";
// A file standing where an output would go.
const QByteArray kJunk = "not a video";

// One Effect element of a ".seix" item with its parameters.
struct Effect {
    QString name;
    QMap<QString, QString> parameters;
};

struct TimelineItem {
    QMap<QString, QString> attributes;
    QList<Effect> effects;
};

// The items of a ".seix" file, as its XML holds them.
QList<TimelineItem> readTimeline(const QString& path) {
    QList<TimelineItem> items;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return items;
    }
    QXmlStreamReader xml(&file);
    while (xml.readNextStartElement() || !xml.atEnd()) {
        if (!xml.isStartElement()) {
            continue;
        }
        if (xml.name() == QLatin1String("Item")) {
            TimelineItem item;
            for (const QXmlStreamAttribute& a : xml.attributes()) {
                item.attributes.insert(a.name().toString(), a.value().toString());
            }
            items.append(item);
        } else if (xml.name() == QLatin1String("Crop") && !items.isEmpty()) {
            for (const QXmlStreamAttribute& a : xml.attributes()) {
                items.last().attributes.insert("crop." + a.name().toString(), a.value().toString());
            }
        } else if (xml.name() == QLatin1String("Effect") && !items.isEmpty()) {
            items.last().effects.append({xml.attributes().value("name").toString(), {}});
        } else if (xml.name() == QLatin1String("Param") && !items.isEmpty() &&
                   !items.last().effects.isEmpty()) {
            items.last().effects.last().parameters.insert(
                xml.attributes().value("name").toString(),
                xml.attributes().value("value").toString());
        }
    }
    return items;
}

const Effect* findEffect(const TimelineItem& item, const QString& name) {
    for (const Effect& effect : item.effects) {
        if (effect.name == name) {
            return &effect;
        }
    }
    return nullptr;
}

}  // namespace

class MainWindowDispatchTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void batchOfThreeRunsToCompleted();
    void pressDuringADispatchStartsNothing();
    void splitSegmentsReachTheSelectedTaskOnly();
    void fileExistsRules_data();
    void fileExistsRules();
    void overwriteNoticeCancelledConvertsNothing();
    void namesAtTheFileSystemsLimitAreShortened_data();
    void namesAtTheFileSystemsLimitAreShortened();
    void splitByNumberMakesPartsInTheirFolder();
    void splitPartNamesKeepDotsOfTheFolders();
    void mergeIntoOneFile();
    void mergedBatchWhoseLastTaskIsSkipped();
    void skippedTaskKeepsOtherDestinationEntries();
    void timelineCarriesTheEdits();
    void pauseFreezesProgressAndResumeGoesOn();
    void cancelLeavesNoOutputs_data();
    void cancelLeavesNoOutputs();
    void outputFolderChecks_data();
    void outputFolderChecks();
    void nothingCheckedSaysSo();
    void openButtonShowsTheExpectedOutput();
    void renamedOutputReachesItsTask();
    void overwriteBesideTheSourceIsRefused();
    void noticesNameTheExistingOutput_data();
    void noticesNameTheExistingOutput();
    void splitPartsKeepAnExistingPart();
    void chosenSoundStreamIsConverted();
    void mergedItemsKeepTheirOwnVolumes();
    void unevenCropReachesTheTimeline();
    void nothingToOpenWithIsTold();
    void openButtonFindsACopiedDvdTitle();
    void openButtonFindsADiscTitleSavedBesideItsDisc();
    void watermarksReachTheOutput();
    void unshowableWatermarkFailsItsTaskOnly();

private:
    QString path(const QString& relative) const {
        return QString::fromStdString(m_folder->path()) + QLatin1Char('/') + relative;
    }
    TaskItemTreeView* view() const {
        return m_window->findChild<TaskItemTreeView*>(QStringLiteral("TaskTreeView"));
    }
    ConversionDialog* dialog() const { return m_window->findChild<ConversionDialog*>(); }
    QString startText() const {
        return dialog()->findChild<QAbstractButton*>(QStringLiteral("startButton"))->text();
    }
    double progressOf(int row) const {
        auto* list = dialog()->findChild<QTreeView*>(QStringLiteral("conversionTreeView"));
        return list->model()->data(list->model()->index(row, 2)).toDouble();
    }
    TaskItem* task(int row) const { return view()->GetTask(row); }
    void setOutputFolder(const QString& folder);
    void setRule(int rule) { m_window->findChild<OptionDialog*>()->setNameFileMode(rule); }
    void setMerge(bool merge) {
        m_window->findChild<QCheckBox*>(QStringLiteral("cbMerge"))->setChecked(merge);
    }
    // Imports the files; false unless each became one task.
    bool import(const QStringList& files);
    // Presses Convert and waits for the batch to complete; "" when it did,
    // else what went wrong (the batch cancelled).
    [[nodiscard]] QString convertToTheEnd();
    // Presses Convert and waits for the dispatch to end without a batch:
    // until that many message boxes were answered; "" when they were, else
    // what was seen.
    [[nodiscard]] QString convertAndWaitForBoxes(int boxes);
    // The texts of the boxes answered so far, the free-space warning left
    // out.
    QStringList boxTexts() const;
    bool freeSpaceWarned() const;

    std::unique_ptr<TestSupport::TempDir> m_folder;
    std::unique_ptr<MyMainWindow> m_window;
    std::unique_ptr<BoxAnswerer> m_boxes;
    int m_case = 0;
};

void MainWindowDispatchTest::initTestCase() {
    m_folder = std::make_unique<TestSupport::TempDir>();
    m_boxes = std::make_unique<BoxAnswerer>();
    QVERIFY2(copyClip(1, path("probe/probe.mp4")), "ffmpeg could not make the media");
    m_window = std::make_unique<MyMainWindow>(nullptr, nullptr);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QVERIFY(dialog() != nullptr);
}

void MainWindowDispatchTest::cleanup() {
    if (dialog()->isVisible()) {
        if (startText() == QLatin1String("Completed")) {
            dialog()->on_startButton_clicked();
        } else {
            dialog()->findChild<QAbstractButton*>(QStringLiteral("cancelButton"))->click();
        }
    }
    QTRY_VERIFY(!dialog()->isVisible());
    m_window->on_clearButton_clicked();
    setMerge(false);
    setRule(0);
    m_boxes->clear();
    ++m_case;
}

void MainWindowDispatchTest::cleanupTestCase() {
    setFileManager(nullptr);
    m_window.reset();
    m_boxes.reset();
    m_folder.reset();
}

void MainWindowDispatchTest::setOutputFolder(const QString& folder) {
    ImportFixtures::selectOutputFolder(
        m_window->findChild<QComboBox*>(QStringLiteral("outputComboBox")), folder);
}

bool MainWindowDispatchTest::import(const QStringList& files) {
    const int before = view()->GetTaskCount();
    m_window->importTaskList(files);
    return view()->GetTaskCount() == before + files.size();
}

QString MainWindowDispatchTest::convertToTheEnd() {
    m_window->on_converterButton_clicked();
    const QString shown = ConversionWait::untilShown(dialog(), 30000);
    if (!shown.isEmpty()) {
        return shown + QStringLiteral("; boxes: ") + boxTexts().join(QStringLiteral(" | "));
    }
    // On a disk with less than 500 MB free the free-space protection pauses
    // the batch and warns (the answerer closes the warning): the batch is
    // continued, as the user would, instead of waiting out the case's time.
    return ConversionWait::untilCompleted(dialog(), 180000, [&] {
        if (startText() == QLatin1String("Continue") && freeSpaceWarned()) {
            dialog()->on_startButton_clicked();
        }
    });
}

bool MainWindowDispatchTest::freeSpaceWarned() const {
    for (const BoxAnswerer::Seen& seen : m_boxes->seen()) {
        if (seen.text.startsWith(QLatin1String(kFreeSpaceWarning))) {
            return true;
        }
    }
    return false;
}

QString MainWindowDispatchTest::convertAndWaitForBoxes(int boxes) {
    m_window->on_converterButton_clicked();
    if (!QTest::qWaitFor([&] { return boxTexts().size() >= boxes; }, 30000)) {
        return QStringLiteral("%1 message boxes waited for, %2 seen within 30 s: ")
                   .arg(boxes)
                   .arg(boxTexts().size()) +
               boxTexts().join(QStringLiteral(" | "));
    }
    // Let the relay thread's answer arrive.
    QTest::qWait(200);
    return QString();
}

QStringList MainWindowDispatchTest::boxTexts() const {
    QStringList texts;
    for (const BoxAnswerer::Seen& seen : m_boxes->seen()) {
        // The free-space warning depends on the machine's disk, not on the
        // case.
        if (!seen.text.startsWith(QLatin1String(kFreeSpaceWarning))) {
            texts.append(seen.text);
        }
    }
    return texts;
}

void MainWindowDispatchTest::batchOfThreeRunsToCompleted() {
    const QString out = path("three/out");
    QVERIFY(copyClip(1, path("three/src/first.mp4")));
    QVERIFY(copyClip(2, path("three/src/second.mp4")));
    QVERIFY(copyClip(3, path("three/src/third.mp4")));
    QVERIFY(import(
        {path("three/src/first.mp4"), path("three/src/second.mp4"), path("three/src/third.mp4")}));
    setOutputFolder(out);

    // The button of the form, as the user presses it.
    auto* convert = m_window->findChild<QAbstractButton*>(QStringLiteral("converterButton"));
    QVERIFY(convert->isEnabled());
    QSignalSpy accepted(dialog(), &QDialog::accepted);
    convert->click();
    QTRY_VERIFY_WITH_TIMEOUT(dialog()->isVisible(), 30000);
    VERIFY_NOTHING_WRONG(ConversionWait::untilCompleted(dialog(), 180000));

    QCOMPARE(dialog()->taskCount(), 3);
    for (int row = 0; row < 3; ++row) {
        QCOMPARE(progressOf(row), 100.0);
    }
    QCOMPARE(filesBelow(out), QStringList({"first.mp4", "second.mp4", "third.mp4"}));
    const double expected[] = {1, 2, 3};
    const char* names[] = {"first.mp4", "second.mp4", "third.mp4"};
    for (int i = 0; i < 3; ++i) {
        const double seconds = mediaSeconds(out + "/" + names[i]);
        QVERIFY2(qAbs(seconds - expected[i]) < 0.15,
                 qPrintable(QStringLiteral("%1: %2 s").arg(names[i]).arg(seconds)));
    }
    QVERIFY(boxTexts().isEmpty());

    dialog()->on_startButton_clicked();
    QCOMPARE(accepted.count(), 1);
    QVERIFY(!dialog()->isVisible());

    // A second batch from the same list starts again: the first output
    // names are taken now, so the default rule renames.
    VERIFY_NOTHING_WRONG(convertToTheEnd());
    QCOMPARE(filesBelow(out), QStringList({"first(0).mp4", "first.mp4", "second(0).mp4",
                                           "second.mp4", "third(0).mp4", "third.mp4"}));
    QCOMPARE(task(0)->GetTaskDstName(), QString("first(0)"));
    dialog()->on_startButton_clicked();

    // The destination names are now the names written: into an empty
    // folder the next batch writes them as they are.
    const QString other = path("three/other");
    setOutputFolder(other);
    VERIFY_NOTHING_WRONG(convertToTheEnd());
    QCOMPARE(filesBelow(other), QStringList({"first(0).mp4", "second(0).mp4", "third(0).mp4"}));
    QCOMPARE(task(0)->GetTaskDstName(), QString("first(0)"));
}

void MainWindowDispatchTest::pressDuringADispatchStartsNothing() {
    const QString out = path("twice/out");
    QVERIFY(copyClip(1, path("twice/src/once.mp4")));
    QVERIFY(import({path("twice/src/once.mp4")}));
    setOutputFolder(out);
    auto* convert = m_window->findChild<QAbstractButton*>(QStringLiteral("converterButton"));
    // Pressed again before the first press's dispatch has run.
    convert->click();
    convert->click();
    QTRY_VERIFY_WITH_TIMEOUT(dialog()->isVisible(), 30000);
    VERIFY_NOTHING_WRONG(ConversionWait::untilCompleted(dialog(), 180000));
    QCOMPARE(dialog()->taskCount(), 1);
    QCOMPARE(filesBelow(out), QStringList({"once.mp4"}));
    dialog()->on_startButton_clicked();
    QTRY_VERIFY(!dialog()->isVisible());

    // The batch over, the button works again.
    VERIFY_NOTHING_WRONG(convertToTheEnd());
    QCOMPARE(filesBelow(out), QStringList({"once(0).mp4", "once.mp4"}));
}

void MainWindowDispatchTest::splitSegmentsReachTheSelectedTaskOnly() {
    const QStringList segments = {"00:00:00.000-00:00:00.500", "00:00:00.500-00:00:01.000"};
    // Nothing selected: nobody takes them.
    m_window->ParseSplitItem(segments);
    QVERIFY(copyClip(1, path("segments/src/a.mp4")));
    QVERIFY(copyClip(1, path("segments/src/b.mp4")));
    QVERIFY(import({path("segments/src/a.mp4"), path("segments/src/b.mp4")}));
    view()->SelectRow(1);
    QCOMPARE(m_window->shouldSelectItem(), task(1));
    m_window->ParseSplitItem(segments);
    QCOMPARE(task(1)->GetSplitSegments(), segments);
    QVERIFY(task(0)->GetSplitSegments().isEmpty());
    // An empty list keeps what the task had.
    m_window->ParseSplitItem({});
    QCOMPARE(task(1)->GetSplitSegments(), segments);
}

void MainWindowDispatchTest::fileExistsRules_data() {
    QTest::addColumn<int>("rule");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QStringList>("converted");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("firstDestination");

    QTest::newRow("rename, nothing in the way")
        << 0 << QStringList() << QStringList({"a.mp4", "b.mp4"}) << QString() << "a";
    QTest::newRow("rename around a taken name")
        << 0 << QStringList({"a.mp4"}) << QStringList({"a(0).mp4", "b.mp4"}) << QString() << "a(0)";
    QTest::newRow("rename counts on") << 0 << QStringList({"a.mp4", "a(0).mp4", "a(1).mp4"})
                                      << QStringList({"a(2).mp4", "b.mp4"}) << QString() << "a(2)";
    QTest::newRow("overwrite") << 1 << QStringList({"a.mp4"}) << QStringList({"a.mp4", "b.mp4"})
                               << QString(kOverwriteHeading) + "a.mp4\""
                               << "a";
    QTest::newRow("overwrite two")
        << 1 << QStringList({"a.mp4", "b.mp4"}) << QStringList({"a.mp4", "b.mp4"})
        << QString(kOverwriteHeading) + "a.mp4\"  ,  \"b.mp4\""
        << "a";
    QTest::newRow("skip") << 2 << QStringList({"a.mp4"}) << QStringList({"b.mp4"})
                          << QString(kSkipHeading) + "a.mp4\""
                          << "a";
}

void MainWindowDispatchTest::fileExistsRules() {
    QFETCH(int, rule);
    QFETCH(QStringList, taken);
    QFETCH(QStringList, converted);
    QFETCH(QString, notice);
    QFETCH(QString, firstDestination);

    const QString base = path(QStringLiteral("rules%1/").arg(m_case));
    const QString out = base + "out";
    QVERIFY(copyClip(1, base + "src/a.mp4"));
    QVERIFY(copyClip(2, base + "src/b.mp4"));
    QVERIFY(QDir().mkpath(out));
    for (const QString& name : taken) {
        QVERIFY(ImportFixtures::writeText(out + "/" + name, kJunk));
    }
    QVERIFY(import({base + "src/a.mp4", base + "src/b.mp4"}));
    setOutputFolder(out);
    setRule(rule);

    VERIFY_NOTHING_WRONG(convertToTheEnd());
    QCOMPARE(boxTexts(), notice.isEmpty() ? QStringList() : QStringList({notice}));
    QCOMPARE(task(0)->GetTaskDstName(), firstDestination);
    QStringList expectedFiles = converted;
    for (const QString& name : taken) {
        if (!expectedFiles.contains(name)) {
            expectedFiles.append(name);
        }
    }
    expectedFiles.sort();
    QCOMPARE(filesBelow(out), expectedFiles);
    for (const QString& name : converted) {
        const double expected = name.startsWith('a') ? 1 : 2;
        const double seconds = mediaSeconds(out + "/" + name);
        QVERIFY2(qAbs(seconds - expected) < 0.15,
                 qPrintable(QStringLiteral("%1: %2 s").arg(name).arg(seconds)));
    }
    for (const QString& name : taken) {
        if (!converted.contains(name)) {
            QCOMPARE(
                QByteArray::fromStdString(TestSupport::readFile((out + "/" + name).toStdString())),
                kJunk);
        }
    }
}

void MainWindowDispatchTest::namesAtTheFileSystemsLimitAreShortened_data() {
    QTest::addColumn<QString>("stem");  // of the source, whose name ends in ".ts"
    QTest::addColumn<bool>("split");
    QTest::addColumn<QStringList>("first");   // the outputs of a first batch
    QTest::addColumn<QStringList>("second");  // and of a second one beside them
    const int limit = int(::pathconf(m_folder->path().c_str(), _PC_NAME_MAX));
    QVERIFY(limit > 20);
    const QString name(limit - 3, QLatin1Char('s'));
    const QString cut = name.left(limit - 4);        // with ".mp4"
    const QString numbered = name.left(limit - 11);  // with "(0).mp4"
    QTest::newRow("a name of the limit's length")
        << name << false << QStringList({cut + ".mp4"})
        << QStringList({numbered + "(0).mp4", cut + ".mp4"});
    // Letters of two bytes: the cuts fall between letters.
    QString letters = QStringLiteral("xx");
    while (letters.toUtf8().size() + 2 <= limit - 3) {
        letters += QChar(0xE9);
    }
    const auto bytes = [&letters](int most) {
        return QString::fromUtf8(letters.toUtf8().left(most - (most % 2)));
    };
    QTest::newRow("two-byte letters")
        << letters << false << QStringList({bytes(limit - 4) + ".mp4"})
        << QStringList({bytes(limit - 11) + "(0).mp4", bytes(limit - 4) + ".mp4"});
    // Parts are named after the output with "_Part<n>", and a second batch
    // numbers the parts that exist after it: room is kept for both, so each
    // part keeps its own number.
    const QString parted = name.left(limit - 19);  // with "_Part1(0).mp4" and more
    const QString part = parted + "/" + parted + "_Part";
    QTest::newRow("split into parts")
        << name << true << QStringList({part + "1.mp4", part + "2.mp4"})
        << QStringList({part + "1(0).mp4", part + "1.mp4", part + "2(0).mp4", part + "2.mp4"});
}

// A legal source name at the file system's limit makes an output name that
// is longer (".ts" becomes ".mp4"): the window shortens it before its
// extension, on whole characters, leaving room for a part's number and for
// the number the Rename rule adds to a taken name (a part's as well).
void MainWindowDispatchTest::namesAtTheFileSystemsLimitAreShortened() {
    QFETCH(QString, stem);
    QFETCH(bool, split);
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    const QString base = path(QStringLiteral("long%1/").arg(m_case));
    const QString out = base + "out";
    const QString source = base + "src/" + stem + ".ts";
    QVERIFY(copyClip(2, source));
    QVERIFY(import({source}));
    setOutputFolder(out);
    // Each part is one second of the source.
    const double seconds = split ? 1 : 2;
    if (split) {
        task(0)->SetSplitEnabled(true);
        task(0)->SetSplitMode(0);
        task(0)->SetSplitCount(2);
        task(0)->SetSplitSegments({"0-1000", "1000-2000"});
    }
    VERIFY_NOTHING_WRONG(convertToTheEnd());
    QCOMPARE(filesBelow(out), first);
    QVERIFY(boxTexts().isEmpty());
    if (second.isEmpty()) {
        return;
    }
    dialog()->on_startButton_clicked();
    VERIFY_NOTHING_WRONG(convertToTheEnd());
    QCOMPARE(filesBelow(out), second);
    for (const QString& name : second) {
        QVERIFY2(qAbs(mediaSeconds(out + "/" + name) - seconds) < 0.15, qPrintable(name));
    }
}

void MainWindowDispatchTest::overwriteNoticeCancelledConvertsNothing() {
    const QString out = path("cancelled-notice/out");
    QVERIFY(copyClip(1, path("cancelled-notice/src/a.mp4")));
    QVERIFY(ImportFixtures::writeText(out + "/a.mp4", kJunk));
    QVERIFY(import({path("cancelled-notice/src/a.mp4")}));
    setOutputFolder(out);
    setRule(1);
    m_boxes->queue(QMessageBox::Cancel);
    VERIFY_NOTHING_WRONG(convertAndWaitForBoxes(1));
    QCOMPARE(boxTexts(), QStringList({QString(kOverwriteHeading) + "a.mp4\""}));
    QVERIFY(!dialog()->isVisible());
    QCOMPARE(dialog()->taskCount(), 0);
    QCOMPARE(filesBelow(out), QStringList({"a.mp4"}));

    // The stop ended the relay run: the next press converts.
    m_boxes->clear();
    VERIFY_NOTHING_WRONG(convertToTheEnd());
    QVERIFY2(qAbs(mediaSeconds(out + "/a.mp4") - 1) < 0.15, "a.mp4 was not overwritten");
}

void MainWindowDispatchTest::splitByNumberMakesPartsInTheirFolder() {
    const QString out = path("split/out");
    QVERIFY(copyClip(3, path("split/src/movie.mp4")));
    QVERIFY(import({path("split/src/movie.mp4")}));
    setOutputFolder(out);
    TaskItem* movie = task(0);
    movie->SetSplitEnabled(true);
    movie->SetSplitMode(0);
    movie->SetSplitCount(3);
    movie->SetSplitSegments({"0-1000", "1000-2000", "2000-3000"});

    VERIFY_NOTHING_WRONG(convertToTheEnd());
    QCOMPARE(dialog()->taskCount(), 3);
    QCOMPARE(filesBelow(out), QStringList({"movie/movie_Part1.mp4", "movie/movie_Part2.mp4",
                                           "movie/movie_Part3.mp4"}));
    for (int part = 1; part <= 3; ++part) {
        const double seconds =
            mediaSeconds(out + QStringLiteral("/movie/movie_Part%1.mp4").arg(part));
        QVERIFY2(qAbs(seconds - 1) < 0.15, qPrintable(QString::number(seconds)));
    }
}

void MainWindowDispatchTest::splitPartNamesKeepDotsOfTheFolders() {
    // A folder whose name holds the output's extension stays as it is; only
    // the file's final extension makes the part folder.
    const QString out = path("split.mp4files/out.mp4");
    QVERIFY(copyClip(2, path("split-dots/src/clip.v2.mp4")));
    QVERIFY(import({path("split-dots/src/clip.v2.mp4")}));
    setOutputFolder(out);
    TaskItem* clip = task(0);
    QTRY_COMPARE(clip->GetTaskDstName(), QString("clip.v2"));
    clip->SetSplitEnabled(true);
    clip->SetSplitMode(1);
    clip->SetSplitSegments({"0-1000", "1e+03-2e+03"});

    VERIFY_NOTHING_WRONG(convertToTheEnd());
    QCOMPARE(filesBelow(out),
             QStringList({"clip.v2/clip.v2_Part1.mp4", "clip.v2/clip.v2_Part2.mp4"}));
}

void MainWindowDispatchTest::mergeIntoOneFile() {
    const QString out = path("merge/out");
    QVERIFY(copyClip(1, path("merge/src/one.mp4")));
    QVERIFY(copyClip(2, path("merge/src/two.mp4")));
    QVERIFY(import({path("merge/src/one.mp4"), path("merge/src/two.mp4")}));
    setOutputFolder(out);
    setMerge(true);

    VERIFY_NOTHING_WRONG(convertToTheEnd());
    QCOMPARE(dialog()->taskCount(), 1);
    QCOMPARE(readTimeline(QString::fromUtf8(dialog()->timelineFilePath(0))).size(), 2);
    QCOMPARE(filesBelow(out), QStringList({"one.mp4"}));
    const double seconds = mediaSeconds(out + "/one.mp4");
    QVERIFY2(qAbs(seconds - 3) < 0.2, qPrintable(QString::number(seconds)));
}

void MainWindowDispatchTest::mergedBatchWhoseLastTaskIsSkipped() {
    // The last task's output exists and the rule skips it: the timeline of
    // the tasks before it must still be written, or the batch has nothing
    // to read.
    const QString out = path("merge-skip/out");
    QVERIFY(copyClip(1, path("merge-skip/src/one.mp4")));
    QVERIFY(copyClip(2, path("merge-skip/src/two.mp4")));
    QVERIFY(ImportFixtures::writeText(out + "/two.mp4", kJunk));
    QVERIFY(import({path("merge-skip/src/one.mp4"), path("merge-skip/src/two.mp4")}));
    setOutputFolder(out);
    setMerge(true);
    setRule(2);

    VERIFY_NOTHING_WRONG(convertToTheEnd());
    QCOMPARE(boxTexts(), QStringList({QString(kSkipHeading) + "two.mp4\""}));
    QCOMPARE(dialog()->taskCount(), 1);
    QCOMPARE(progressOf(0), 100.0);
    QCOMPARE(filesBelow(out), QStringList({"one.mp4", "two.mp4"}));
    const double seconds = mediaSeconds(out + "/one.mp4");
    QVERIFY2(qAbs(seconds - 1) < 0.15, qPrintable(QString::number(seconds)));
}

void MainWindowDispatchTest::skippedTaskKeepsOtherDestinationEntries() {
    // Two tasks under one destination name, each saved beside its source;
    // the second one's output exists and is skipped. Only its own entry
    // leaves the destination map.
    QVERIFY(copyClip(1, path("same/x/first.mp4")));
    QVERIFY(copyClip(2, path("same/y/second.mp4")));
    QVERIFY(ImportFixtures::writeText(path("same/y/same.mp4"), kJunk));
    QVERIFY(import({path("same/x/first.mp4"), path("same/y/second.mp4")}));
    TaskItem* first = task(0);
    first->SetTaskDstName("same");
    task(1)->SetTaskDstName("same");
    setOutputFolder(sameAsSourceText());
    setRule(2);

    VERIFY_NOTHING_WRONG(convertToTheEnd());
    // The notice names the output that is in the way.
    QCOMPARE(boxTexts(), QStringList({QString(kSkipHeading) + "same.mp4\""}));
    QCOMPARE(m_window->destinationMap().values("same"), QList<TaskItem*>({first}));
    QCOMPARE(filesBelow(path("same/x")), QStringList({"first.mp4", "same.mp4"}));
    QVERIFY2(qAbs(mediaSeconds(path("same/x/same.mp4")) - 1) < 0.15, "first not converted");
}

void MainWindowDispatchTest::timelineCarriesTheEdits() {
    const QString out = path("edits/out");
    QVERIFY(copyClip(2, path("edits/src/edited.mp4")));
    QVERIFY(import({path("edits/src/edited.mp4")}));
    setOutputFolder(out);
    TaskItem* edited = task(0);
    edited->SetTrimStart(500);
    edited->SetTrimEnd(1500);
    edited->SetMirror(true);
    edited->SetVerticalFlip(true);
    edited->SetRotate90Dir2(true);
    edited->SetBrightness(10);
    edited->Set3DType(0);
    edited->Set3DDepth(60);
    edited->SetAudioVolume(0.5);
    edited->SetSubtitleEnabled(true);
    edited->SetSubtitleFile(path("edits/removed.srt"));

    VERIFY_NOTHING_WRONG(convertToTheEnd());
    const QList<TimelineItem> items =
        readTimeline(QString::fromUtf8(dialog()->timelineFilePath(0)));
    QCOMPARE(items.size(), 1);
    const TimelineItem& item = items.first();
    QCOMPARE(item.attributes.value("trimStart"), QString("500"));
    QCOMPARE(item.attributes.value("trimEnd"), QString("1500"));
    QCOMPARE(item.attributes.value("volume").toDouble(), 0.5);
    QCOMPARE(item.attributes.value("subtitle"), QString());
    const Effect* reverse = findEffect(item, "reverse");
    QVERIFY(reverse != nullptr);
    QCOMPARE(reverse->parameters.value("mirror"), QString("1"));
    QCOMPARE(reverse->parameters.value("vertical"), QString("1"));
    const Effect* rotate = findEffect(item, "EffectNameRotate90X");
    QVERIFY(rotate != nullptr);
    QCOMPARE(rotate->parameters.value("Rotate90XDerection"), QString("2"));
    const Effect* colour = findEffect(item, "brightness_contrast");
    QVERIFY(colour != nullptr);
    QCOMPARE(colour->parameters.value("brightness"), QString("10"));
    QCOMPARE(colour->parameters.value("contrast"), QString("0"));
    QVERIFY(findEffect(item, "2D_3D_TransForm") == nullptr);

    const double seconds = mediaSeconds(out + "/edited.mp4");
    QVERIFY2(qAbs(seconds - 1) < 0.15, qPrintable(QString::number(seconds)));
}

void MainWindowDispatchTest::pauseFreezesProgressAndResumeGoesOn() {
    const QString out = path("pause/out");
    QVERIFY(copySlowClip(path("pause/src/slow.mp4")));
    QVERIFY(import({path("pause/src/slow.mp4")}));
    setOutputFolder(out);
    m_window->on_converterButton_clicked();
    QTRY_VERIFY_WITH_TIMEOUT(dialog()->isVisible(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(progressOf(0) > 0.0, 60000);
    if (startText() == QLatin1String("Completed")) {
        QSKIP("the task ended before it could be paused");
    }
    // The free-space protection's request, as the window receives it.
    emit m_window->sendPromptlySuspendTaskSignal();
    QCOMPARE(startText(), QString("Continue"));
    // What was in flight settles (the progress holds for a second), then
    // nothing may move.
    QVERIFY(SteadyWait::untilSteady([&] { return progressOf(0); }, 1000, 60000));
    const double paused = progressOf(0);
    QTest::qWait(1500);
    QCOMPARE(progressOf(0), paused);
    QVERIFY(paused < 100.0);

    dialog()->on_startButton_clicked();
    QCOMPARE(startText(), QString("Pause"));
    QTRY_VERIFY_WITH_TIMEOUT(progressOf(0) > paused, 60000);
    VERIFY_NOTHING_WRONG(ConversionWait::untilCompleted(dialog(), 180000));
    const double seconds = mediaSeconds(out + "/slow.mp4");
    QVERIFY2(qAbs(seconds - 8) < 0.15, qPrintable(QString::number(seconds)));
}

void MainWindowDispatchTest::cancelLeavesNoOutputs_data() {
    QTest::addColumn<bool>("split");
    QTest::newRow("whole outputs") << false;
    // The parts' folder, made for the batch, goes with the parts.
    QTest::newRow("parts of a split output") << true;
}

// Nothing of a cancelled batch stays in the output folder: no file, no
// folder it made. Its timelines go, but a file another program put at the
// name of one stays.
void MainWindowDispatchTest::cancelLeavesNoOutputs() {
    QFETCH(bool, split);
    const QString base = path(QStringLiteral("cancel%1/").arg(m_case));
    const QString out = base + "out";
    QVERIFY(copySlowClip(base + "src/slow.mp4"));
    QVERIFY(copyClip(1, base + "src/later.mp4"));
    QVERIFY(import({base + "src/slow.mp4", base + "src/later.mp4"}));
    setOutputFolder(out);
    if (split) {
        TaskItem* slow = task(0);
        slow->SetSplitEnabled(true);
        slow->SetSplitMode(0);
        slow->SetSplitCount(2);
        slow->SetSplitSegments({"0-4000", "4000-8000"});
    }
    dialog()->setMaxProcessCount(1);
    m_window->on_converterButton_clicked();
    QTRY_VERIFY_WITH_TIMEOUT(dialog()->isVisible(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(progressOf(0) > 0.0, 60000);
    if (startText() == QLatin1String("Completed")) {
        QSKIP("the batch ended before it could be cancelled");
    }
    const QString timeline = QString::fromUtf8(dialog()->timelineFilePath(0));
    QVERIFY(QFileInfo::exists(timeline));
    // Another program's file put at the second task's timeline name stays.
    const QString others = QString::fromUtf8(dialog()->timelineFilePath(dialog()->taskCount() - 1));
    QVERIFY(QFile::rename(others, others + QStringLiteral(".moved")));
    QVERIFY(ImportFixtures::writeText(others, kJunk));
    QSignalSpy rejected(dialog(), &QDialog::rejected);
    dialog()->findChild<QAbstractButton*>(QStringLiteral("cancelButton"))->click();
    QCOMPARE(rejected.count(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(filesBelow(out), QStringList(), 30000);
    const QDir::Filters everything =
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    QTRY_COMPARE_WITH_TIMEOUT(QDir(out).entryList(everything), QStringList(), 30000);
    QVERIFY(!QFileInfo::exists(timeline));
    QCOMPARE(TestSupport::readFile(others.toStdString()), kJunk.toStdString());
    dialog()->setMaxProcessCount(4);
}

void MainWindowDispatchTest::outputFolderChecks_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("message");
    // Below a file: nothing can be made there, by any user.
    QTest::newRow("cannot be made") << QStringLiteral("file/below") << QString(kUnavailable);
    // A folder no file can be created in, by any user.
    QTest::newRow("cannot be written") << QStringLiteral("/proc") << QString(kUnwritable);
}

void MainWindowDispatchTest::outputFolderChecks() {
    QFETCH(QString, folder);
    QFETCH(QString, message);
    const QString base = path(QStringLiteral("folders%1/").arg(m_case));
    QVERIFY(copyClip(1, base + "src/a.mp4"));
    QVERIFY(ImportFixtures::writeText(base + "file", kJunk));
    QVERIFY(import({base + "src/a.mp4"}));
    setOutputFolder(folder.startsWith('/') ? folder : base + folder);

    VERIFY_NOTHING_WRONG(convertAndWaitForBoxes(1));
    QCOMPARE(boxTexts(), QStringList({message}));
    QVERIFY(!dialog()->isVisible());
    QCOMPARE(dialog()->taskCount(), 0);

    // The Convert button still works: a usable folder converts.
    m_boxes->clear();
    setOutputFolder(base + "out");
    VERIFY_NOTHING_WRONG(convertToTheEnd());
    QCOMPARE(filesBelow(base + "out"), QStringList({"a.mp4"}));
}

void MainWindowDispatchTest::nothingCheckedSaysSo() {
    QVERIFY(copyClip(1, path("unchecked/src/a.mp4")));
    QVERIFY(import({path("unchecked/src/a.mp4")}));
    setOutputFolder(path("unchecked/out"));
    task(0)->SetChecked(false);
    VERIFY_NOTHING_WRONG(convertAndWaitForBoxes(1));
    QCOMPARE(m_boxes->seen().first().icon, QMessageBox::Critical);
    QCOMPARE(m_boxes->seen().first().detailedText, QString(kNothingAdded));
    QVERIFY(!dialog()->isVisible());

    m_boxes->clear();
    task(0)->SetChecked(true);
    VERIFY_NOTHING_WRONG(convertToTheEnd());
    QCOMPARE(filesBelow(path("unchecked/out")), QStringList({"a.mp4"}));
}

void MainWindowDispatchTest::openButtonShowsTheExpectedOutput() {
    RecordingFileManager files;
    setFileManager(&files);
    const QString out = path("open/out");
    QVERIFY(copyClip(1, path("open/src/shown.mp4")));
    QVERIFY(import({path("open/src/shown.mp4")}));
    setOutputFolder(out);
    view()->SelectRow(0);
    QVERIFY(m_window->selectedItem() == task(0));

    // Nothing converted yet: the folder opens.
    m_window->findChild<QAbstractButton*>(QStringLiteral("openButton"))->click();
    VERIFY_NOTHING_WRONG(convertToTheEnd());
    // The conversion window's button: the file is selected now.
    dialog()->findChild<QAbstractButton*>(QStringLiteral("viewLogButton"))->click();
    // Beside the source: the source's folder, where a file of the expected
    // name (the source itself here) is selected.
    setOutputFolder(sameAsSourceText());
    m_window->on_openButton_clicked();
    setFileManager(nullptr);

    QCOMPARE(files.shown.size(), 3);
    QCOMPARE(files.shown.at(0), qMakePair(out, QString()));
    QCOMPARE(files.shown.at(1), qMakePair(out, out + "/shown.mp4"));
    QCOMPARE(files.shown.at(2), qMakePair(path("open/src"), path("open/src/shown.mp4")));
}

void MainWindowDispatchTest::renamedOutputReachesItsTask() {
    QVERIFY(copyClip(1, path("renamed/src/my.clip.mp4")));
    QVERIFY(import({path("renamed/src/my.clip.mp4")}));
    setOutputFolder(path("renamed/out"));
    // The column follows the folder once the window has had its events.
    QTRY_COMPARE(task(0)->GetTaskDstName(), QString("my.clip"));
    VERIFY_NOTHING_WRONG(convertToTheEnd());
    QVERIFY(m_window->destinationMap().contains("my.clip"));

    // Same names in other folders or with other suffixes change nothing.
    m_window->slot_changeDestFileName("/a/my.clip.mp4", "/b/my.clip.avi");
    QCOMPARE(task(0)->GetTaskDstName(), QString("my.clip"));
    m_window->slot_changeDestFileName("/a/my.clip.mp4", "/a/my.clip(1).mp4");
    QCOMPARE(task(0)->GetTaskDstName(), QString("my.clip(1)"));
    // An unknown name: nothing.
    m_window->slot_changeDestFileName("/a/other.mp4", "/a/another.mp4");
    QCOMPARE(task(0)->GetTaskDstName(), QString("my.clip(1)"));
}

void MainWindowDispatchTest::overwriteBesideTheSourceIsRefused() {
    // Beside the source under the Overwrite rule, a.mp4 converts into
    // itself: refused before it starts, its source untouched, while b.mp4
    // (another destination name) converts.
    QVERIFY(copyClip(1, path("self/a.mp4")));
    QVERIFY(copyClip(2, path("self/b.mp4")));
    const QByteArray source =
        QByteArray::fromStdString(TestSupport::readFile(path("self/a.mp4").toStdString()));
    QVERIFY(import({path("self/a.mp4"), path("self/b.mp4")}));
    task(1)->SetTaskDstName("b2");
    setOutputFolder(sameAsSourceText());
    setRule(1);

    VERIFY_NOTHING_WRONG(convertToTheEnd());
    const QStringList boxes = boxTexts();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first().contains("would be overwritten by their own conversion") &&
                 boxes.first().endsWith("\n\"a.mp4\""),
             qPrintable(boxes.first()));
    QCOMPARE(dialog()->taskCount(), 1);
    QCOMPARE(filesBelow(path("self")), QStringList({"a.mp4", "b.mp4", "b2.mp4"}));
    QCOMPARE(QByteArray::fromStdString(TestSupport::readFile(path("self/a.mp4").toStdString())),
             source);
    QVERIFY2(qAbs(mediaSeconds(path("self/b2.mp4")) - 2) < 0.15, "b2.mp4 not converted");
    dialog()->on_startButton_clicked();

    // Alone, the refused task leaves no batch and no other message.
    m_window->on_clearButton_clicked();
    m_boxes->clear();
    QVERIFY(import({path("self/a.mp4")}));
    VERIFY_NOTHING_WRONG(convertAndWaitForBoxes(1));
    QVERIFY(!dialog()->isVisible());
    QCOMPARE(dialog()->taskCount(), 0);
    QCOMPARE(QByteArray::fromStdString(TestSupport::readFile(path("self/a.mp4").toStdString())),
             source);
}

void MainWindowDispatchTest::noticesNameTheExistingOutput_data() {
    QTest::addColumn<int>("rule");
    QTest::addColumn<QString>("heading");
    QTest::newRow("overwrite") << 1 << QString(kOverwriteHeading);
    QTest::newRow("skip") << 2 << QString(kSkipHeading);
}

void MainWindowDispatchTest::noticesNameTheExistingOutput() {
    QFETCH(int, rule);
    QFETCH(QString, heading);
    const QString base = path(QStringLiteral("named%1/").arg(m_case));
    QVERIFY(copyClip(1, base + "src/source.mp4"));
    QVERIFY(ImportFixtures::writeText(base + "out/renamed.mp4", kJunk));
    QVERIFY(import({base + "src/source.mp4"}));
    task(0)->SetTaskDstName("renamed");
    setOutputFolder(base + "out");
    setRule(rule);
    m_boxes->queue(QMessageBox::Cancel);
    VERIFY_NOTHING_WRONG(convertAndWaitForBoxes(1));
    QCOMPARE(boxTexts(), QStringList({heading + "renamed.mp4\""}));
}

void MainWindowDispatchTest::splitPartsKeepAnExistingPart() {
    const QString out = path("split-taken/out");
    QVERIFY(copyClip(2, path("split-taken/src/movie.mp4")));
    QVERIFY(ImportFixtures::writeText(out + "/movie/movie_Part1.mp4", kJunk));
    QVERIFY(import({path("split-taken/src/movie.mp4")}));
    setOutputFolder(out);
    TaskItem* movie = task(0);
    movie->SetSplitEnabled(true);
    movie->SetSplitMode(0);
    movie->SetSplitCount(2);
    movie->SetSplitSegments({"0-1000", "1000-2000"});

    VERIFY_NOTHING_WRONG(convertToTheEnd());
    QCOMPARE(filesBelow(out), QStringList({"movie/movie_Part1(0).mp4", "movie/movie_Part1.mp4",
                                           "movie/movie_Part2.mp4"}));
    QCOMPARE(QByteArray::fromStdString(
                 TestSupport::readFile((out + "/movie/movie_Part1.mp4").toStdString())),
             kJunk);
    for (const char* part : {"movie_Part1(0).mp4", "movie_Part2.mp4"}) {
        const double seconds = mediaSeconds(out + "/movie/" + part);
        QVERIFY2(qAbs(seconds - 1) < 0.15,
                 qPrintable(QStringLiteral("%1: %2").arg(part).arg(seconds)));
    }
}

void MainWindowDispatchTest::chosenSoundStreamIsConverted() {
    const QString out = path("tones/out");
    QVERIFY(DispatchFixtures::copyTwoToneClip(path("tones/src/tones.mp4")));
    QVERIFY(import({path("tones/src/tones.mp4")}));
    setOutputFolder(out);
    view()->SelectRow(0);
    auto* audio = m_window->findChild<QComboBox*>(QStringLiteral("audioComboBox"));
    QCOMPARE(audio->count(), 2);
    audio->setCurrentIndex(1);

    VERIFY_NOTHING_WRONG(convertToTheEnd());
    const QList<TimelineItem> items =
        readTimeline(QString::fromUtf8(dialog()->timelineFilePath(0)));
    QCOMPARE(items.size(), 1);
    auto* video = dynamic_cast<VideoItem*>(task(0));
    QVERIFY(video != nullptr && video->GetAudioStreamInfo() != nullptr);
    AVBased::CSourceURL locator(items.first().attributes.value("url").toStdString());
    QCOMPARE(locator.GetFirstAudioStreamId(), video->GetAudioStreamInfo()->id);
    // The second track's tone, not the first's.
    const double pitch = DispatchFixtures::toneFrequency(out + "/tones.mp4");
    QVERIFY2(qAbs(pitch - 1000) < 30, qPrintable(QString::number(pitch)));
}

void MainWindowDispatchTest::mergedItemsKeepTheirOwnVolumes() {
    const QString out = path("volumes/out");
    QVERIFY(copyClip(2, path("volumes/src/quiet.mp4")));
    QVERIFY(copyClip(2, path("volumes/src/loud.mp4")));
    const double level = DispatchFixtures::soundLevel(path("volumes/src/quiet.mp4"), 0.3, 1.2);
    QVERIFY(level > 0.01);
    QVERIFY(import({path("volumes/src/quiet.mp4"), path("volumes/src/loud.mp4")}));
    task(0)->SetAudioVolume(0.5);
    task(1)->SetAudioVolume(2.0);
    setOutputFolder(out);
    setMerge(true);

    VERIFY_NOTHING_WRONG(convertToTheEnd());
    const QList<TimelineItem> items =
        readTimeline(QString::fromUtf8(dialog()->timelineFilePath(0)));
    QCOMPARE(items.size(), 2);
    QCOMPARE(items.at(0).attributes.value("volume").toDouble(), 0.5);
    QCOMPARE(items.at(1).attributes.value("volume").toDouble(), 2.0);
    const QString merged = out + "/quiet.mp4";
    const double first = DispatchFixtures::soundLevel(merged, 0.3, 1.2);
    const double second = DispatchFixtures::soundLevel(merged, 2.3, 1.2);
    const QString levels =
        QStringLiteral("source %1, first %2, second %3").arg(level).arg(first).arg(second);
    // The output's channel layout may scale both stretches alike (a mono
    // source made stereo): their ratio is the volumes' ratio, 2.0 / 0.5;
    // and the first stretch is quieter than its source.
    QVERIFY2(first > 0.0 && qAbs(second / first - 4.0) < 0.5, qPrintable(levels));
    QVERIFY2(first < 0.6 * level, qPrintable(levels));
}

void MainWindowDispatchTest::unevenCropReachesTheTimeline() {
    // 160x120 pictures cropped to the rectangle from (10, 20) to (130, 110):
    // 10 off the left, 30 off the right, 20 off the top, 10 off the bottom.
    const QString out = path("crop/out");
    QVERIFY(copyClip(1, path("crop/src/cropped.mp4")));
    QVERIFY(import({path("crop/src/cropped.mp4")}));
    task(0)->SetCropRect(10, 20, 130, 110);
    setOutputFolder(out);

    VERIFY_NOTHING_WRONG(convertToTheEnd());
    const QList<TimelineItem> items =
        readTimeline(QString::fromUtf8(dialog()->timelineFilePath(0)));
    QCOMPARE(items.size(), 1);
    const QMap<QString, QString>& a = items.first().attributes;
    QCOMPARE(a.value("crop.left"), QString("10"));
    QCOMPARE(a.value("crop.right"), QString("30"));
    QCOMPARE(a.value("crop.top"), QString("20"));
    QCOMPARE(a.value("crop.bottom"), QString("10"));
    QVERIFY2(qAbs(mediaSeconds(out + "/cropped.mp4") - 1) < 0.15, "not converted");
}

// A DVD title copied with the "same format" profile is written as a ".VOB"
// file; the Open button afterwards selects that very file.
void MainWindowDispatchTest::openButtonFindsACopiedDvdTitle() {
    const QString disc = QString::fromStdString(DiscFixtures::dvdFolder());
    QVERIFY2(!disc.isEmpty(), "the test disc could not be authored");
    ImportFixtures::answerFileDialog(disc, [this] { m_window->LoadDiscFolder(); });
    QCOMPARE(view()->GetTaskCount(), 1);
    TaskItem* second = task(0)->Child(1);
    for (TaskItem* item : task(0)->GetDescendants()) {
        item->SetChecked(item == second);
    }
    const QString out = path("open-dvd/out");
    QVERIFY(QDir().mkpath(out));
    setOutputFolder(out);
    QVERIFY(DispatchFixtures::useProfile(*m_window, 10001702));
    VERIFY_NOTHING_WRONG(convertToTheEnd());
    QVERIFY(DispatchFixtures::useProfile(*m_window, 10001001));
    const QString written = out + QLatin1Char('/') + second->GetTaskDstName() + ".VOB";
    QVERIFY2(QFileInfo::exists(written), qPrintable(filesBelow(out).join(' ')));

    RecordingFileManager files;
    setFileManager(&files);
    QVERIFY(DispatchFixtures::useProfile(*m_window, 10001702));
    ImportFixtures::clickTask(view(), second);
    QTRY_VERIFY(m_window->selectedItem() == second);
    QTest::mouseClick(m_window->findChild<QAbstractButton*>(QStringLiteral("openButton")),
                      Qt::LeftButton);
    setFileManager(nullptr);
    QVERIFY(DispatchFixtures::useProfile(*m_window, 10001001));
    QCOMPARE(files.shown.size(), 1);
    QCOMPARE(files.shown.first(), qMakePair(out, written));
}

// With the outputs saved beside their sources, a disc's title is written
// beside its disc; the Open button afterwards selects that very file, for a
// DVD folder, a DVD image and a Blu-ray folder alike.
void MainWindowDispatchTest::openButtonFindsADiscTitleSavedBesideItsDisc() {
    const QString image = path("beside/image/dvd.iso");
    QVERIFY(QDir().mkpath(path("beside/image")));
    QVERIFY(QFile::copy(QString::fromStdString(DiscFixtures::dvdImage()), image));
    QVERIFY(DiscFixtures::copyDvdFolder(path("beside/folder/dvd").toStdString()));
    QVERIFY(QDir().mkpath(path("beside/bluray")));
    QVERIFY2(BlurayFixtures::toolsAvailable() &&
                 BlurayFixtures::copyDisc(BlurayFixtures::discFolder(),
                                          path("beside/bluray/disc").toStdString()),
             "the test Blu-ray disc could not be written");
    const struct {
        const char* name;
        QString disc;
        bool folder;
    } discs[] = {
        {"DVD folder", path("beside/folder/dvd"), true},
        {"DVD image", image, false},
        {"Blu-ray folder", path("beside/bluray/disc"), true},
    };
    setOutputFolder(sameAsSourceText());
    QVERIFY(DispatchFixtures::useProfile(*m_window, 10001702));
    for (const auto& disc : discs) {
        m_window->on_clearButton_clicked();
        ImportFixtures::answerFileDialog(disc.disc, [&] {
            if (disc.folder) {
                m_window->LoadDiscFolder();
            } else {
                m_window->LoadDiscFiles();
            }
        });
        QVERIFY2(view()->GetTaskCount() >= 1, disc.name);
        TaskItem* title = task(0)->Child(1);
        for (TaskItem* item : task(0)->GetDescendants()) {
            item->SetChecked(item == title);
        }
        const QString wrong = convertToTheEnd();
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(disc.name, wrong)));
        dialog()->on_startButton_clicked();
        QTRY_VERIFY(!dialog()->isVisible());
        const QFileInfo written(title->GetWrittenOutputPath());
        QVERIFY2(written.isFile(), disc.name);

        RecordingFileManager files;
        setFileManager(&files);
        ImportFixtures::clickTask(view(), title);
        QTRY_VERIFY(m_window->selectedItem() == title);
        QTest::mouseClick(m_window->findChild<QAbstractButton*>(QStringLiteral("openButton")),
                          Qt::LeftButton);
        setFileManager(nullptr);
        QCOMPARE(files.shown.size(), 1);
        QVERIFY2(
            files.shown.first() == qMakePair(written.absolutePath(), written.absoluteFilePath()),
            qPrintable(QStringLiteral("%1: shown %2 | %3 for %4")
                           .arg(disc.name, files.shown.first().first, files.shown.first().second,
                                written.absoluteFilePath())));
    }
    QVERIFY(DispatchFixtures::useProfile(*m_window, 10001001));
}

void MainWindowDispatchTest::nothingToOpenWithIsTold() {
    // A desktop without any opener: the output folder and the log folder
    // each say so instead of doing nothing visible. This build names no
    // help address: Help has nothing to open and does nothing.
    RecordingFileManager files;
    files.opens = false;
    setFileManager(&files);
    const QString out = path("no-opener/out");
    QVERIFY(QDir().mkpath(out));
    setOutputFolder(out);
    m_window->on_openButton_clicked();
    m_window->on_openLogAction_triggered();
    m_window->on_helpAction_triggered();
    setFileManager(nullptr);
    const QStringList texts = boxTexts();
    QCOMPARE(texts.size(), 2);
    QCOMPARE(texts.at(0),
             QString("No program on this computer could open \"%1\". Please open it yourself.")
                 .arg(out));
    QVERIFY2(texts.at(1).startsWith("No program on this computer could open \""),
             qPrintable(texts.at(1)));
    QCOMPARE(files.opened.size(), 1);
    QVERIFY(files.opened.first().isLocalFile());
    for (const BoxAnswerer::Seen& seen : m_boxes->seen()) {
        QCOMPARE(seen.icon, QMessageBox::Warning);
    }
}

IMPORT_TEST(MainWindowDispatchTest)
namespace {

bool nearColour(QRgb pixel, int r, int g, int b, int tolerance) {
    return qAbs(qRed(pixel) - r) <= tolerance && qAbs(qGreen(pixel) - g) <= tolerance &&
           qAbs(qBlue(pixel) - b) <= tolerance;
}

QString redPicture(const QString& path) {
    QImage red(64, 64, QImage::Format_RGB32);
    red.fill(Qt::red);
    return red.save(path) ? path : QString();
}

}  // namespace

void MainWindowDispatchTest::watermarksReachTheOutput() {
    // A grey 320x240 clip with a red 64x64 picture at left 40, top 10 and a
    // half-transparent white text at (20, 150): both in the output at their
    // places, the grey showing through the text, nothing else changed.
    const int logoLeft = 40, logoTop = 10, logoSize = 64;
    const QString out = path("watermarks/out");
    QVERIFY(copyGreyClip(1, path("watermarks/src/marked.mp4")));
    const QString logo = redPicture(path("watermarks/logo.png"));
    QVERIFY(!logo.isEmpty());
    QVERIFY(import({path("watermarks/src/marked.mp4")}));
    TaskItem* marked = task(0);
    marked->SetImageWatermarkEnabled(true);
    marked->SetImageWatermarkPath(logo);
    marked->SetImageWatermarkLeft(logoLeft);
    marked->SetImageWatermarkTop(logoTop);
    marked->SetImageWatermarkWidth(logoSize);
    marked->SetImageWatermarkHeight(logoSize);
    marked->SetTextWatermarkEnabled(true);
    marked->SetTextWatermarkText(QString::fromUtf8("Tarvo \xE4\xB8\xAD\xE6\x96\x87"));
    marked->SetTextWatermarkLeft(20);
    marked->SetTextWatermarkTop(150);
    marked->SetTextWatermarkFontSize(40);
    marked->SetTextWatermarkAlpha(128);
    marked->SetTextWatermarkRed(255);
    marked->SetTextWatermarkGreen(255);
    marked->SetTextWatermarkBlue(255);
    marked->SetTextWatermarkFontFamily(QStringLiteral("DejaVu Sans"));
    setOutputFolder(out);

    VERIFY_NOTHING_WRONG(convertToTheEnd());
    QImage picture = pictureAt(out + "/marked.mp4", 0.5);
    QVERIFY(!picture.isNull());
    // The profile's frame may differ from the source's: places scale with it.
    picture = picture.scaled(320, 240, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QString keep = qEnvironmentVariable("TARVO_SCREENSHOTS");
    if (!keep.isEmpty()) {
        picture.save(keep + QStringLiteral("/dispatch_watermarks_output.png"));
    }
    QVERIFY(nearColour(picture.pixel(100, 100), 128, 128, 128, 12));
    QVERIFY(nearColour(picture.pixel(250, 40), 128, 128, 128, 12));
    // The logo: the box of its red pixels is the picture's box.
    QRect red;
    // The text: white at half strength over the grey is about 191; white
    // at full strength would be 255.
    int half = 0;
    int full = 0;
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) {
            const QRgb p = picture.pixel(x, y);
            if (nearColour(p, 255, 0, 0, 60)) {
                red |= QRect(x, y, 1, 1);
            }
            const int low = qMin(qRed(p), qMin(qGreen(p), qBlue(p)));
            const int high = qMax(qRed(p), qMax(qGreen(p), qBlue(p)));
            if (low > 225) {
                ++full;
            } else if (low >= 170 && high <= 215 && high - low < 16) {
                QVERIFY2(x >= 16 && y >= 146 && y < 210,
                         qPrintable(QString("%1,%2").arg(x).arg(y)));
                ++half;
            }
        }
    }
    const QRect logoBox(logoLeft, logoTop, logoSize, logoSize);
    QVERIFY2(qAbs(red.left() - logoBox.left()) <= 2 && qAbs(red.top() - logoBox.top()) <= 2 &&
                 qAbs(red.right() - logoBox.right()) <= 2 &&
                 qAbs(red.bottom() - logoBox.bottom()) <= 2,
             qPrintable(QString("red from (%1, %2) to (%3, %4)")
                            .arg(red.left())
                            .arg(red.top())
                            .arg(red.right())
                            .arg(red.bottom())));
    QVERIFY2(half > 300 && full < 10, qPrintable(QString("%1 half, %2 full").arg(half).arg(full)));
}

void MainWindowDispatchTest::unshowableWatermarkFailsItsTaskOnly() {
    // A watermark file that is no picture fails its task at its start with
    // the file named, and leaves no output; the other task converts.
    const QString out = path("bad-watermark/out");
    QVERIFY(copyClip(1, path("bad-watermark/src/refused.mp4")));
    QVERIFY(copyClip(1, path("bad-watermark/src/plain.mp4")));
    const QString notPicture = path("bad-watermark/logo.png");
    QVERIFY(ImportFixtures::writeText(notPicture, "not a picture\n"));
    QVERIFY(import({path("bad-watermark/src/refused.mp4"), path("bad-watermark/src/plain.mp4")}));
    task(0)->SetImageWatermarkEnabled(true);
    task(0)->SetImageWatermarkPath(notPicture);
    setOutputFolder(out);

    VERIFY_NOTHING_WRONG(convertToTheEnd());
    auto* list = dialog()->findChild<QTreeView*>(QStringLiteral("conversionTreeView"));
    auto* model = qobject_cast<ConversionItemModel*>(list->model());
    QVERIFY(model != nullptr);
    QCOMPARE(model->items().size(), 2);
    QVERIFY(model->items().at(0)->failed());
    QVERIFY2(model->items().at(0)->failureDetail().contains(notPicture),
             qPrintable(model->items().at(0)->failureDetail()));
    QVERIFY(!model->items().at(1)->failed());
    QVERIFY(!QFileInfo::exists(out + "/refused.mp4"));
    QVERIFY(mediaSeconds(out + "/plain.mp4") > 0.8);
}

#include "MainWindowDispatchTest.moc"
