// What a source owes, through a conversion from the main window over the
// real converter, on the rows convert_bench's suite converts too
// (LengthCases.h): the files added with the Add button's dialog, a profile
// picked in the window's profile library, the batch run in the conversion
// window. The clean sources finish on a re-encode (MP4 H.264), on MKV
// Lossless Copy and on Copy Streams (Same Format), their outputs read back
// as long as the source; the cut sources fail with MP4 H.264 and with MKV
// Lossless Copy, each row in the error state and its reason naming where
// the data stop, nothing of them left in the output folder.
#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "ConversionDialog.h"
#include "ConversionItem.h"
#include "ConversionItemModel.h"
#include "ConversionWait.h"
#include "DispatchFixtures.h"
#include "ImportFixtures.h"
#include "ImportTestRegistry.h"
#include "LengthCases.h"
#include "TaskItem.h"
#include "TaskItemTreeView.h"
#include "TestSupport.h"
#include "WindowBatch.h"
#include "mymainwindow.h"

namespace {

constexpr int kMp4Video = 10001001;        // "MP4 H.264 Video", a re-encode
constexpr int kSameFormatCopy = 10001702;  // "Copy Streams (Same Format)"
constexpr int kMkvCopy = 10001703;         // "MKV Lossless Copy"

// How a task of the window's batch ended, as the conversion window shows
// it: its row's state, the reason the converter gave (the row's tip after
// its first line, which says the kind of failure) and the file written.
struct Outcome {
    QString state;
    QString reason;
    QString output;
};

}  // namespace

class SourceLengthsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void sourcesEndAsTheyOwe_data();
    void sourcesEndAsTheyOwe();

private:
    QString path(const QString& relative) const {
        return QString::fromStdString(m_folder->path()) + QLatin1Char('/') + relative;
    }
    TaskItemTreeView* view() const {
        return m_window->findChild<TaskItemTreeView*>(QStringLiteral("TaskTreeView"));
    }
    ConversionDialog* conversion() const { return m_window->findChild<ConversionDialog*>(); }
    // Adds files with the Add button's dialog, converts them with profile
    // into the folder out and waits for the batch's end; each file's
    // outcome, in the order of files. "" when the batch completed with a
    // row for each file, else what went wrong.
    QString convert(const QStringList& files, int profile, const QString& out,
                    QList<Outcome>* outcomes);
    // What is wrong with the outcome of the source of row i of either table
    // ("" nothing): a clean one finished and read back as long as it must
    // be, a cut one failed naming where its data stop.
    QString cleanFault(int i, const Outcome& o) const;
    QString cutFault(int i, const Outcome& o) const;

    std::unique_ptr<TestSupport::TempDir> m_folder;
    std::unique_ptr<MyMainWindow> m_window;
    std::unique_ptr<BoxAnswerer> m_boxes;
    QStringList m_clean;  // the sources of LengthCases' rows, in their order
    QStringList m_cut;
};

IMPORT_TEST(SourceLengthsTest)

void SourceLengthsTest::initTestCase() {
    m_folder = std::make_unique<TestSupport::TempDir>();
    m_boxes = std::make_unique<BoxAnswerer>();
    QVERIFY(QDir().mkpath(path("clean")));
    QVERIFY(QDir().mkpath(path("cut")));
    std::string failed;
    for (const std::string& made :
         LengthCases::makeAll(LengthCases::cleanSources(), path("clean").toStdString(), &failed)) {
        m_clean.append(QString::fromStdString(made));
    }
    for (const std::string& made :
         LengthCases::makeAll(LengthCases::cutSources(), path("cut").toStdString(), &failed)) {
        m_cut.append(QString::fromStdString(made));
    }
    QVERIFY2(failed.empty(), failed.c_str());
    m_window = std::make_unique<MyMainWindow>(nullptr, nullptr);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void SourceLengthsTest::cleanup() {
    if (conversion() != nullptr && conversion()->isVisible()) {
        if (ConversionWait::startText(conversion()) == ConversionWait::completedText()) {
            conversion()->on_startButton_clicked();
        } else {
            conversion()->findChild<QAbstractButton*>(QStringLiteral("cancelButton"))->click();
        }
    }
    QTRY_VERIFY(conversion() == nullptr || !conversion()->isVisible());
    m_window->on_clearButton_clicked();
    m_boxes->clear();
}

void SourceLengthsTest::cleanupTestCase() {
    if (m_window) {
        QVERIFY(DispatchFixtures::useProfile(*m_window, kMp4Video));
    }
    m_window.reset();
    m_boxes.reset();
    m_folder.reset();
}

QString SourceLengthsTest::convert(const QStringList& files, int profile, const QString& out,
                                   QList<Outcome>* outcomes) {
    const QString wrong = WindowBatch::convertToTheEnd(*m_window, *m_boxes, files, profile, out);
    if (!wrong.isEmpty()) {
        return wrong;
    }
    // Each task's row, found by the output the task was to write.
    const auto* rows = qobject_cast<const ConversionItemModel*>(
        conversion()->findChild<QAbstractItemView*>(QStringLiteral("conversionTreeView"))->model());
    if (rows == nullptr || rows->rowCount() != files.size()) {
        return QStringLiteral("the batch does not have a row for each file: ") +
               ConversionWait::stateOf(conversion());
    }
    for (int t = 0; t < view()->GetTaskCount(); ++t) {
        const TaskItem* task = view()->GetTask(t);
        if (task->GetTaskFullPath() != files.at(t)) {
            return QStringLiteral("task %1 is of %2, not %3")
                .arg(t)
                .arg(task->GetTaskFullPath(), files.at(t));
        }
        int row = 0;
        while (row < rows->rowCount() &&
               rows->itemAt(row)->destination != task->GetWrittenOutputPath()) {
            ++row;
        }
        if (row == rows->rowCount()) {
            return QStringLiteral("no row writes %1: ").arg(task->GetWrittenOutputPath()) +
                   ConversionWait::stateOf(conversion());
        }
        const QString tip = rows->index(row, 1).data(Qt::ToolTipRole).toString();
        outcomes->append(Outcome{rows->index(row, 3).data().toString(),
                                 tip.mid(tip.indexOf(QLatin1Char('\n')) + 1),
                                 rows->itemAt(row)->outputPath()});
    }
    return QString();
}

QString SourceLengthsTest::cleanFault(int i, const Outcome& o) const {
    if (o.state != QLatin1String("Finished")) {
        return o.state + QStringLiteral(" / ") + o.reason;
    }
    return QString::fromStdString(
        LengthCases::outputProblem(LengthCases::cleanSources().at(i), o.output.toStdString()));
}

QString SourceLengthsTest::cutFault(int i, const Outcome& o) const {
    const std::string problem = LengthCases::reasonProblem(
        LengthCases::cutSources().at(i), m_cut.at(i).toStdString(), o.reason.toStdString());
    if (!o.state.startsWith(QLatin1String("Error")) || !problem.empty()) {
        return o.state + QStringLiteral(" / ") + QString::fromStdString(problem);
    }
    return QString();
}

void SourceLengthsTest::sourcesEndAsTheyOwe_data() {
    QTest::addColumn<bool>("cut");
    QTest::addColumn<int>("profile");
    QTest::newRow("clean, MP4 H.264 Video") << false << kMp4Video;
    QTest::newRow("clean, MKV Lossless Copy") << false << kMkvCopy;
    QTest::newRow("clean, Copy Streams (Same Format)") << false << kSameFormatCopy;
    QTest::newRow("cut, MP4 H.264 Video") << true << kMp4Video;
    QTest::newRow("cut, MKV Lossless Copy") << true << kMkvCopy;
}

void SourceLengthsTest::sourcesEndAsTheyOwe() {
    QFETCH(bool, cut);
    QFETCH(int, profile);
    const QStringList& sources = cut ? m_cut : m_clean;
    const QString out = path(QStringLiteral("%1%2").arg(cut ? "cut" : "clean").arg(profile));
    QList<Outcome> outcomes;
    const QString wrong = convert(sources, profile, out, &outcomes);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    ImportFixtures::keepScreen(
        QStringLiteral("source_lengths_%1_%2").arg(cut ? "cut" : "clean").arg(profile));
    // Every row judged, each one's fault told.
    QStringList faults;
    for (int i = 0; i < sources.size(); ++i) {
        const QString fault = cut ? cutFault(i, outcomes.at(i)) : cleanFault(i, outcomes.at(i));
        if (!fault.isEmpty()) {
            faults.append(QFileInfo(sources.at(i)).fileName() + QStringLiteral(": ") + fault);
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    // The finished tasks' outputs and nothing of the failed ones.
    QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden).size(), cut ? 0 : sources.size());
}

#include "SourceLengthsTest.moc"
