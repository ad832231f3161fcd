// A source on a mount that stopped answering (FAT through FUSE, its daemon
// stopped, as a network share that is gone), imported while it answered:
// its conversion waits in the kernel for the source, the window goes on, the
// conversion window's Cancel returns at once, and a file elsewhere converts
// to its end next. Should the window wait on the mount, a limit releases the
// mount and the test fails.
#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QtTest>
#include <memory>

#include <unistd.h>

#include "ConversionDialog.h"
#include "ConversionWait.h"
#include "DispatchFixtures.h"
#include "FatFuseMount.h"
#include "ImportFixtures.h"
#include "ImportTestRegistry.h"
#include "TaskItemTreeView.h"
#include "TestSupport.h"
#include "mymainwindow.h"

class StoppedMountTest : public QObject {
    Q_OBJECT
private slots:
    void cancelReturnsWhileTheSourceWaits();

private:
    QString path(const QString& relative) const {
        return QString::fromStdString(m_folder.path()) + QLatin1Char('/') + relative;
    }

    TestSupport::TempDir m_folder;
};

void StoppedMountTest::cancelReturnsWhileTheSourceWaits() {
    TestSupport::FatFuseMount fat;
    if (!fat.unavailable().empty()) {
        QSKIP(fat.unavailable().c_str());
    }
    const QString gone = QString::fromStdString(fat.folder()) + QStringLiteral("/clip.mp4");
    QVERIFY2(DispatchFixtures::copyClip(2, gone), "ffmpeg could not make the media");
    QVERIFY(DispatchFixtures::copyClip(1, path("src/next.mp4")));
    const QString out = path("out");
    QVERIFY(QDir().mkpath(out));
    BoxAnswerer boxes;
    auto window = std::make_unique<MyMainWindow>(nullptr, nullptr);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    auto* list = window->findChild<TaskItemTreeView*>(QStringLiteral("TaskTreeView"));
    auto* dialog = window->findChild<ConversionDialog*>();
    auto* cancel = dialog->findChild<QAbstractButton*>(QStringLiteral("cancelButton"));
    const auto outputInto = [&] {
        ImportFixtures::selectOutputFolder(
            window->findChild<QComboBox*>(QStringLiteral("outputComboBox")), out);
    };
    window->importTaskList({gone});
    QCOMPARE(list->GetTaskCount(), 1);
    outputInto();

    fat.stopAnswering();
    QString shown;
    bool sourceWaited = false;
    bool hidden = false;
    QString next;
    bool windowWaited = false;
    {
        TestSupport::ReleaseAfter limit(fat, 120);
        window->on_converterButton_clicked();
        shown = ConversionWait::untilShown(dialog, 30000);
        // The task's read of its source and the window's look at whether
        // it is still there both wait on the mount.
        sourceWaited =
            QTest::qWaitFor([] { return TestSupport::fuseWaiters(::getpid()) > 1; }, 30000);
        if (shown.isEmpty()) {
            cancel->click();
            hidden = !dialog->isVisible();
            window->on_clearButton_clicked();
            window->importTaskList({path("src/next.mp4")});
            outputInto();
            window->on_converterButton_clicked();
            next = ConversionWait::untilShown(dialog, 30000);
            if (next.isEmpty()) {
                next = ConversionWait::untilCompleted(dialog, 90000);
                dialog->on_startButton_clicked();
            }
        }
        windowWaited = limit.fired();
    }
    fat.release();
    QVERIFY2(!windowWaited, "the window waited on the mount that stopped answering");
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
    QVERIFY2(sourceWaited, "the conversion and the window's look never waited on the source");
    QVERIFY2(hidden, "Cancel left the conversion window open");
    QVERIFY2(next.isEmpty(), qPrintable(next));
    QCOMPARE(DispatchFixtures::filesBelow(out), QStringList{QStringLiteral("next.mp4")});
    window.reset();
}

IMPORT_TEST(StoppedMountTest)
#include "StoppedMountTest.moc"
