// What the program must leave in place is told to the user, not only named
// in its log. Run under the file system shim (an entry of its own, the shim
// preloaded): the output folder answers as FAT or exFAT do, keeping no mark
// that tells a file from a later one that took its inode. A conversion run
// that was killed left its unfinished output there; the next conversion into
// that folder leaves it in place (nothing proves it is still that run's),
// and the conversion window says so, naming it, once. So it does, on a
// folder that keeps marks, for the unfinished output of a run killed the
// instant it made it, before it noted what it made; and for the finished
// part of a series split by size whose run was killed as its parts took
// their names, with the parts not at their names.
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QtTest>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

#include "AbandonedEntries.h"
#include "ChildProcess.h"
#include "ConversionDialog.h"
#include "NotedMaking.h"
#include "ConversionWait.h"
#include "DispatchFixtures.h"
#include "ImportFixtures.h"
#include "ImportTestRegistry.h"
#include "TaskItemTreeView.h"
#include "TestSupport.h"
#include "mymainwindow.h"

class LeftBehindTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void whatIsLeftWhereNoMarkExistsIsShownInTheConversionWindow();
    void whatARunKilledAsItMadeItLeftIsShownInTheConversionWindow();
    void theFinishedPartOfAKilledSeriesIsShownInTheConversionWindow();

private:
    QString path(const QString& relative) const {
        return QString::fromStdString(m_folder->path()) + QLatin1Char('/') + relative;
    }
    ConversionDialog* conversion() const { return m_window->findChild<ConversionDialog*>(); }
    // Converts the tasks of the list into folder to the end of the batch,
    // leaving the conversion window open; "" when it completed.
    QString convertInto(const QString& folder);
    // Converts a clip into out, where partial was left by a killed run:
    // partial stays, and the conversion window names it, once, with each
    // of alsoShown.
    void convertedBesideALeftOutput(const QString& out, const QString& partial,
                                    const QString& screen, const QStringList& alsoShown = {});

    std::unique_ptr<TestSupport::TempDir> m_folder;
    std::unique_ptr<MyMainWindow> m_window;
    std::unique_ptr<BoxAnswerer> m_boxes;
};

IMPORT_TEST(LeftBehindTest)

void LeftBehindTest::initTestCase() {
    if (!qEnvironmentVariable("LD_PRELOAD").contains(QStringLiteral(FS_SHIM_PRELOAD))) {
        QSKIP("runs under the file system shim only (its own CTest entry preloads it)");
    }
    m_folder = std::make_unique<TestSupport::TempDir>();
    m_boxes = std::make_unique<BoxAnswerer>();
    m_window = std::make_unique<MyMainWindow>(nullptr, nullptr);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void LeftBehindTest::cleanupTestCase() {
    m_window.reset();
    m_boxes.reset();
    m_folder.reset();
    qunsetenv("FS_SHIM_NO_MARKS");
}

QString LeftBehindTest::convertInto(const QString& folder) {
    ImportFixtures::selectOutputFolder(
        m_window->findChild<QComboBox*>(QStringLiteral("outputComboBox")), folder);
    m_window->on_converterButton_clicked();
    QString wrong = ConversionWait::untilShown(conversion(), 30000);
    return wrong.isEmpty() ? ConversionWait::untilCompleted(conversion(), 120000) : wrong;
}

void LeftBehindTest::convertedBesideALeftOutput(const QString& out, const QString& partial,
                                                const QString& screen,
                                                const QStringList& alsoShown) {
    QVERIFY(DispatchFixtures::copyClip(1, path("src/clip.mp4")));
    m_window->importTaskList({path("src/clip.mp4")});
    QCOMPARE(m_window->findChild<TaskItemTreeView*>()->GetTaskCount(), 1);

    VERIFY_NOTHING_WRONG(convertInto(out));
    QVERIFY2(QFileInfo::exists(partial), "the killed run's unfinished output was removed");
    const auto* told = conversion()->findChild<QLabel*>(QStringLiteral("leftBehindLabel"));
    QVERIFY(told != nullptr);
    QVERIFY2(told->isVisible(), "the conversion window does not say what was left");
    QVERIFY2(told->text().contains(QStringLiteral("\"%1\"").arg(partial)),
             qPrintable(told->text()));
    for (const QString& shown : alsoShown) {
        QVERIFY2(told->text().contains(shown), qPrintable(told->text()));
    }
    ImportFixtures::keepScreen(screen);
    conversion()->on_startButton_clicked();
    QTRY_VERIFY(!conversion()->isVisible());

    // Told once: the next batch into the folder shows nothing left.
    VERIFY_NOTHING_WRONG(convertInto(out));
    QVERIFY2(told->isHidden(), qPrintable(told->text()));
    conversion()->on_startButton_clicked();
    QTRY_VERIFY(!conversion()->isVisible());
    m_window->on_clearButton_clicked();
}

void LeftBehindTest::whatIsLeftWhereNoMarkExistsIsShownInTheConversionWindow() {
    const QString out = path("fat");
    QVERIFY(QDir().mkpath(out));
    qputenv("FS_SHIM_NO_MARKS", QFile::encodeName(out));
    const QString partial = out + QStringLiteral("/.clip.mp4.Ab12Cd.part");
    QVERIFY(DispatchFixtures::leftByAKilledRun({partial}));
    convertedBesideALeftOutput(out, partial, QStringLiteral("conversion_left_behind"));
}

void LeftBehindTest::whatARunKilledAsItMadeItLeftIsShownInTheConversionWindow() {
    const QString out = path("marked");
    QVERIFY(QDir().mkpath(out));
    const QString partial = out + QStringLiteral("/.clip.mp4.Ef34Gh.part");
    QVERIFY(DispatchFixtures::leftByAKilledRun({partial}, true));
    convertedBesideALeftOutput(out, partial, QStringLiteral("conversion_left_as_made"));
}

void LeftBehindTest::theFinishedPartOfAKilledSeriesIsShownInTheConversionWindow() {
    const QString out = path(QStringLiteral("series"));
    QVERIFY(QDir().mkpath(out));
    const QString kept = out + QStringLiteral("/.movie_Part2.mp4.Ij56Kl.part");
    const QString missing = out + QStringLiteral("/movie_Part2.mp4");
    // Two finished parts noted as a series, the first renamed to its name,
    // then the kill: as a commit killed between its parts' renames.
    TestSupport::ChildProcess child([&] {
        std::vector<TarvoBased::SeriesPart> parts;
        for (int n = 1; n <= 2; ++n) {
            const std::string part = QFile::encodeName(out).toStdString() + "/.movie_Part" +
                                     std::to_string(n) + ".mp4.Ij56Kl.part";
            const TarvoBased::NotedWork made = TarvoBased::makeNoted(
                TarvoBased::Making::File, "output", 0644, [&part](int) { return part; });
            if (made.fd < 0 || !made.noted || ::write(made.fd, "finished", 8) != 8) {
                return 1;
            }
            parts.push_back({made.fd, QFile::encodeName(out).toStdString() + "/movie_Part" +
                                          std::to_string(n) + ".mp4"});
        }
        if (!TarvoBased::noteSeries(QFile::encodeName(out).toStdString() + "/movie.mp4", parts) ||
            ::rename((QFile::encodeName(out).toStdString() + "/.movie_Part1.mp4.Ij56Kl.part").c_str(),
                     parts.front().name.c_str()) != 0) {
            return 1;
        }
        ::raise(SIGKILL);
        return 2;
    });
    QVERIFY(child.wait(60000) && child.killedBy(SIGKILL));
    convertedBesideALeftOutput(out, kept, QStringLiteral("conversion_left_series_part"),
                               {QStringLiteral("\"%1\"").arg(missing)});
    QVERIFY(QFileInfo::exists(out + QStringLiteral("/movie_Part1.mp4")));
}

#include "LeftBehindTest.moc"
