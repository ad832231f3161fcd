// Sources the tools users have write (ToolSources.h), converted from the
// main window over the real converter, as convert_bench's suite converts
// them: each row the window takes on each of its routes. mkvmerge's
// remuxes, ffmpeg's cuts with edit lists, LAME's MP3s and streamed WAVs
// finish on MKV Lossless Copy and Copy Streams (Same Format), each output
// holding every sound packet of its source and its pictures from their key
// picture on, and on MP4 H.264, each picture once at the source's rate;
// the picture rows merged into one MP4 file show each row's pictures once,
// in order; the sources that lost the least their grounds cannot excuse
// (media files, a DVD's title and a Blu-ray's, each loaded as a user loads
// it) fail on a copy and on a re-encode, nothing of them left in the output
// folder.
#include <QDir>
#include <QFileInfo>
#include <QtTest>
#include <memory>
#include <vector>

#include "DispatchFixtures.h"
#include "ImportFixtures.h"
#include "ImportTestRegistry.h"
#include "LengthCases.h"
#include "TestSupport.h"
#include "ToolSources.h"
#include "WindowBatch.h"
#include "mymainwindow.h"

namespace {

constexpr int kMp4Video = 10001001;        // "MP4 H.264 Video", a re-encode
constexpr int kSameFormatCopy = 10001702;  // "Copy Streams (Same Format)"
constexpr int kMkvCopy = 10001703;         // "MKV Lossless Copy"

}  // namespace

class ToolSourcesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void copiesAndReEncodes_data();
    void copiesAndReEncodes();
    void mergedIntoOneFile();
    void sourcesShortOfWhatTheirGroundsOweFail_data();
    void sourcesShortOfWhatTheirGroundsOweFail();

private:
    QString path(const QString& relative) const {
        return QString::fromStdString(m_folder->path()) + QLatin1Char('/') + relative;
    }
    // The sources of rows, made in initTestCase.
    QStringList sourcesOf(const std::vector<ToolSources::Source>& rows) const {
        QStringList paths;
        for (const ToolSources::Source& s : rows) {
            paths.append(path(QStringLiteral("clean/") + QString::fromStdString(s.name)));
        }
        return paths;
    }

    std::unique_ptr<TestSupport::TempDir> m_folder;
    std::unique_ptr<MyMainWindow> m_window;
    std::unique_ptr<BoxAnswerer> m_boxes;
    QStringList m_cut;  // the cut sources, in their rows' order
};

IMPORT_TEST(ToolSourcesTest)

void ToolSourcesTest::initTestCase() {
    m_folder = std::make_unique<TestSupport::TempDir>();
    m_boxes = std::make_unique<BoxAnswerer>();
    QVERIFY(QDir().mkpath(path("clean")));
    QVERIFY(QDir().mkpath(path("cut")));
    std::string failed;
    LengthCases::makeAll(ToolSources::sources(), path("clean").toStdString(), &failed);
    for (const std::string& made :
         LengthCases::makeAll(ToolSources::cutSources(), path("cut").toStdString(), &failed)) {
        m_cut.append(QString::fromStdString(made));
    }
    QVERIFY2(failed.empty(), failed.c_str());
    m_window = std::make_unique<MyMainWindow>(nullptr, nullptr);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void ToolSourcesTest::cleanup() {
    QVERIFY(WindowBatch::closeAndClear(*m_window));
    m_boxes->clear();
}

void ToolSourcesTest::cleanupTestCase() {
    if (m_window) {
        QVERIFY(DispatchFixtures::useProfile(*m_window, kMp4Video));
    }
    m_window.reset();
    m_boxes.reset();
    m_folder.reset();
}

void ToolSourcesTest::copiesAndReEncodes_data() {
    QTest::addColumn<int>("profile");
    QTest::addColumn<bool>("copy");
    QTest::newRow("MKV Lossless Copy") << kMkvCopy << true;
    QTest::newRow("Copy Streams (Same Format)") << kSameFormatCopy << true;
    QTest::newRow("MP4 H.264 Video") << kMp4Video << false;
}

void ToolSourcesTest::copiesAndReEncodes() {
    QFETCH(int, profile);
    QFETCH(bool, copy);
    const std::vector<ToolSources::Source> rows =
        ToolSources::rowsOf(copy ? ToolSources::kCopy : ToolSources::kReEncode);
    const QStringList sources = sourcesOf(rows);
    const QString out = path(QStringLiteral("out%1").arg(profile));
    QList<WindowBatch::Outcome> outcomes;
    const QString wrong =
        WindowBatch::convert(*m_window, *m_boxes, sources, profile, out, false, &outcomes);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    ImportFixtures::keepScreen(QStringLiteral("tool_sources_%1").arg(profile));
    // Every row judged, each one's fault told.
    QStringList faults;
    for (int i = 0; i < sources.size(); ++i) {
        const WindowBatch::Outcome& o = outcomes.at(i);
        const std::string output = o.output.toStdString();
        const std::string problem =
            o.state != QLatin1String("Finished")
                ? (o.state + QStringLiteral(" / ") + o.reason).toStdString()
            : copy ? ToolSources::copyProblem(rows[i], sources.at(i).toStdString(), output)
                   : ToolSources::reEncodeProblem(rows[i], output);
        if (!problem.empty()) {
            faults.append(QString::fromStdString(rows[i].name + ": " + problem));
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void ToolSourcesTest::mergedIntoOneFile() {
    const std::vector<ToolSources::Source> rows = ToolSources::rowsOf(ToolSources::kMerge);
    QVERIFY(rows.size() > 1);
    const QStringList sources = sourcesOf(rows);
    QList<WindowBatch::Outcome> outcomes;
    const QString wrong = WindowBatch::convert(*m_window, *m_boxes, sources, kMp4Video,
                                               path(QStringLiteral("merged")), true, &outcomes);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    ImportFixtures::keepScreen(QStringLiteral("tool_sources_merged"));
    const WindowBatch::Outcome& o = outcomes.at(0);
    QVERIFY2(o.state == QLatin1String("Finished"), qPrintable(o.state + " / " + o.reason));
    const std::string problem = ToolSources::mergeProblem(rows, o.output.toStdString());
    QVERIFY2(problem.empty(), problem.c_str());
}

void ToolSourcesTest::sourcesShortOfWhatTheirGroundsOweFail_data() {
    QTest::addColumn<int>("profile");
    QTest::newRow("MP4 H.264 Video") << kMp4Video;
    QTest::newRow("MKV Lossless Copy") << kMkvCopy;
}

void ToolSourcesTest::sourcesShortOfWhatTheirGroundsOweFail() {
    QFETCH(int, profile);
    const std::vector<ToolSources::Cut>& rows = ToolSources::cutSources();
    const QString out = path(QStringLiteral("cut%1").arg(profile));
    // The media files in one batch; each disc's title in a batch of its own.
    QStringList files;
    for (int i = 0; i < m_cut.size(); ++i) {
        if (rows.at(i).kind == ToolSources::Cut::File) {
            files.append(m_cut.at(i));
        }
    }
    QList<WindowBatch::Outcome> ofFiles;
    const QString wrong =
        WindowBatch::convert(*m_window, *m_boxes, files, profile, out, false, &ofFiles);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    QList<WindowBatch::Outcome> outcomes;
    for (int i = 0; i < m_cut.size(); ++i) {
        if (rows.at(i).kind == ToolSources::Cut::File) {
            outcomes.append(ofFiles.takeFirst());
            continue;
        }
        // A folder of its own: the chapters of a Blu-ray title that are
        // there convert alone.
        QVERIFY(WindowBatch::closeAndClear(*m_window));
        WindowBatch::Outcome ofTitle;
        const QString untold = WindowBatch::convertTitle(
            *m_window, *m_boxes, m_cut.at(i), profile,
            out + QLatin1Char('-') + QString::fromStdString(rows.at(i).name), &ofTitle);
        QVERIFY2(untold.isEmpty(), qPrintable(untold));
        QVERIFY2(!ofTitle.output.isEmpty() && !QFileInfo::exists(ofTitle.output),
                 qPrintable(ofTitle.output));
        outcomes.append(ofTitle);
    }
    QStringList faults;
    for (int i = 0; i < m_cut.size(); ++i) {
        const WindowBatch::Outcome& o = outcomes.at(i);
        const std::string problem = ToolSources::reasonProblem(
            ToolSources::cutSources().at(i), m_cut.at(i).toStdString(), o.reason.toStdString());
        if (!o.state.startsWith(QLatin1String("Error")) || !problem.empty()) {
            faults.append(QFileInfo(m_cut.at(i)).fileName() + QStringLiteral(": ") + o.state +
                          QStringLiteral(" / ") + QString::fromStdString(problem));
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    // Nothing of the failed tasks is left.
    QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden).size(), 0);
}

#include "ToolSourcesTest.moc"
