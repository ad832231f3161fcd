// What a source owes, through a conversion from the main window over the
// real converter, on the rows convert_bench's suite converts too
// (LengthCases.h): the files added with the Add button's dialog, a profile
// picked in the window's profile library, the batch run in the conversion
// window. The clean sources finish on a re-encode (MP4 H.264), on MKV
// Lossless Copy and on Copy Streams (Same Format), their outputs read back
// as long as the source; the cut sources fail with MP4 H.264 and with MKV
// Lossless Copy, each row in the error state and its reason naming where
// the data stop, nothing of them left in the output folder.
#include <QDir>
#include <QFileInfo>
#include <QtTest>
#include <memory>

#include "DispatchFixtures.h"
#include "ImportFixtures.h"
#include "ImportTestRegistry.h"
#include "LengthCases.h"
#include "TestSupport.h"
#include "WindowBatch.h"
#include "mymainwindow.h"

namespace {

constexpr int kMp4Video = 10001001;        // "MP4 H.264 Video", a re-encode
constexpr int kSameFormatCopy = 10001702;  // "Copy Streams (Same Format)"
constexpr int kMkvCopy = 10001703;         // "MKV Lossless Copy"

using WindowBatch::Outcome;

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
    QVERIFY(WindowBatch::closeAndClear(*m_window));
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
    const QString wrong =
        WindowBatch::convert(*m_window, *m_boxes, sources, profile, out, false, &outcomes);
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
