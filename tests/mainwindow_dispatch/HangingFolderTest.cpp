// A folder that no longer answers (a network share gone away; here every
// file call on it waits until the test lets it go) holds what a killed run
// left: the window starts, and a conversion into another folder runs to its
// end, while the start's sweep waits on that folder; the killed run's
// unfinished output in the other folder goes, and the one in the hanging
// folder goes once the folder answers again.

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "BlockedPath.h"
#include "ConversionDialog.h"
#include "ConversionWait.h"
#include "DispatchFixtures.h"
#include "ImportFixtures.h"
#include "ImportTestRegistry.h"
#include "TaskItemTreeView.h"
#include "TestSupport.h"
#include "mymainwindow.h"

namespace {

// Lets every blocked call through at the latest after its limit, so that a
// window that waits on the hanging folder fails its test instead of hanging
// it; fired() tells whether it had to.
class Watchdog {
public:
    explicit Watchdog(int limitSeconds)
        : thread_([this, limitSeconds] {
              const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
              while (!done_ && std::chrono::steady_clock::now() < end) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(50));
              }
              if (!done_) {
                  fired_ = true;
                  tarvo_test_release();
              }
          }) {}
    ~Watchdog() {
        done_ = true;
        thread_.join();
    }
    bool fired() const { return fired_; }

private:
    std::atomic<bool> done_{false};
    std::atomic<bool> fired_{false};
    std::thread thread_;
};

}  // namespace

class HangingFolderTest : public QObject {
    Q_OBJECT
private slots:
    void theWindowAndAConversionElsewhereGoOnWhileAFolderHangs();

private:
    QString path(const QString& relative) const {
        return QString::fromStdString(m_folder.path()) + QLatin1Char('/') + relative;
    }

    TestSupport::TempDir m_folder;
};

void HangingFolderTest::theWindowAndAConversionElsewhereGoOnWhileAFolderHangs() {
    const QString answering = path("answering");
    const QString hanging = path("hanging");
    QVERIFY(QDir().mkpath(answering));
    QVERIFY(QDir().mkpath(hanging));
    QVERIFY2(DispatchFixtures::copyClip(1, path("src/clip.mp4")), "ffmpeg could not make the media");
    const QString near = answering + QStringLiteral("/.old.mp4.Ab12Cd.part");
    const QString far = hanging + QStringLiteral("/.old.mp4.Ef34Gh.part");
    QVERIFY(DispatchFixtures::leftByAKilledRun({far, near}));
    const QString log = path("blocked.log");

    tarvo_test_block_path(QFile::encodeName(hanging).constData(), QFile::encodeName(log).constData());
    BoxAnswerer boxes;
    QString outcome;
    bool watchdogFired = false;
    {
        Watchdog watchdog(120);
        auto window = std::make_unique<MyMainWindow>(nullptr, nullptr);
        window->show();
        if (QTest::qWaitForWindowExposed(window.get())) {
            window->importTaskList({path("src/clip.mp4")});
            ImportFixtures::selectOutputFolder(
                window->findChild<QComboBox*>(QStringLiteral("outputComboBox")), answering);
            auto* dialog = window->findChild<ConversionDialog*>();
            window->on_converterButton_clicked();
            outcome = ConversionWait::untilShown(dialog, 30000);
            if (outcome.isEmpty()) {
                outcome = ConversionWait::untilCompleted(dialog, 90000);
                dialog->on_startButton_clicked();
            }
        } else {
            outcome = QStringLiteral("the window did not show");
        }
        watchdogFired = watchdog.fired();
        const bool nearGone = QTest::qWaitFor([&] { return !QFile::exists(near); }, 30000);
        // The start's sweep waits on the hanging folder meanwhile (nothing
        // here looks there while it hangs).
        const QString blocked = QString::fromStdString(TestSupport::readFile(log.toStdString()));
        tarvo_test_release();
        QVERIFY2(!watchdogFired, "the window or the conversion waited for the hanging folder");
        QVERIFY2(outcome.isEmpty(), qPrintable(outcome));
        QCOMPARE(DispatchFixtures::filesBelow(answering), QStringList{QStringLiteral("clip.mp4")});
        QVERIFY(nearGone);
        QVERIFY2(blocked.contains(far), qPrintable(blocked));
        // Once the folder answers, the start's sweep goes on there.
        QVERIFY(QTest::qWaitFor([&] { return !QFile::exists(far); }, 30000));
        window.reset();
    }
}

IMPORT_TEST(HangingFolderTest)
#include "HangingFolderTest.moc"
