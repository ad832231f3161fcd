// The relay thread orders one batch's adding and hand-over: the adding runs
// in the GUI thread on its start, the end of adding or a stop request ends
// the run with the matching signal, the first request wins and a request
// left over never ends the next batch. The font-cache thread runs the
// library's update and survives a missing library or export.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

#include "AddConverterTaskThread.h"
#include "UpdateFontCacheThread.h"

namespace {

constexpr int kQuietMs = 300;

// Stands in for the main window: runs the "adding" in the GUI thread when
// the relay starts and then asks for the end of adding or a stop.
class Window : public QObject {
    Q_OBJECT
public:
    enum Answer { EndOfAdding, Stop, Both, Nothing };

    explicit Window(Internal::AddConverterTaskThread* relay) {
        connect(relay, &Internal::AddConverterTaskThread::singal_started, this, &Window::add);
        connect(relay, &Internal::AddConverterTaskThread::singal_autostoped, this,
                [this] { events << QStringLiteral("autostoped"); });
        connect(relay, &Internal::AddConverterTaskThread::singal_stoped, this,
                [this] { events << QStringLiteral("stoped"); });
        connect(this, &Window::sendAddConverterTaskOver, relay,
                &Internal::AddConverterTaskThread::on_reciveCanStopedSignal);
        connect(this, &Window::stopAddConverterTaskSignal, relay,
                &Internal::AddConverterTaskThread::on_reciveStopSingal);
    }

    Answer answer = EndOfAdding;
    QStringList events;
    bool addedInGuiThread = false;

signals:
    void sendAddConverterTaskOver();
    void stopAddConverterTaskSignal();

private slots:
    void add() {
        events << QStringLiteral("started");
        addedInGuiThread = QThread::currentThread() == qApp->thread();
        if (answer == EndOfAdding || answer == Both) {
            emit sendAddConverterTaskOver();
        }
        if (answer == Stop || answer == Both) {
            emit stopAddConverterTaskSignal();
        }
    }
};

}  // namespace

class WorkerThreadsTest : public QObject {
    Q_OBJECT

private slots:
    void theEndOfAddingHandsTheBatchOver() {
        Internal::AddConverterTaskThread relay;
        QCOMPARE(relay.thread(), static_cast<QThread*>(&relay));
        Window window(&relay);
        relay.start();
        QTRY_VERIFY(relay.isFinished());
        QCoreApplication::processEvents();
        QCOMPARE(window.events, (QStringList{"started", "autostoped"}));
        QVERIFY(window.addedInGuiThread);
    }

    void aStopWhileAddingEndsTheRunWithStop() {
        Internal::AddConverterTaskThread relay;
        Window window(&relay);
        window.answer = Window::Stop;
        relay.start();
        QTRY_VERIFY(relay.isFinished());
        QCoreApplication::processEvents();
        QCOMPARE(window.events, (QStringList{"started", "stoped"}));
    }

    void theFirstRequestWinsAndNoneIsLeftForTheNextBatch() {
        Internal::AddConverterTaskThread relay;
        Window window(&relay);
        window.answer = Window::Both;
        relay.start();
        QTRY_VERIFY(relay.isFinished());
        QTest::qWait(kQuietMs);
        QCOMPARE(window.events, (QStringList{"started", "autostoped"}));

        // A request between two batches, with no run going.
        emit window.stopAddConverterTaskSignal();
        QTest::qWait(kQuietMs);

        // The same relay for the next batch: it waits for this batch's own
        // request, whatever was left behind.
        window.events.clear();
        window.answer = Window::Nothing;
        relay.start();
        QTRY_COMPARE(window.events, QStringList{"started"});
        QTest::qWait(kQuietMs);
        QVERIFY(relay.isRunning());
        QCOMPARE(window.events, QStringList{"started"});
        emit window.sendAddConverterTaskOver();
        QTRY_VERIFY(relay.isFinished());
        QCoreApplication::processEvents();
        QCOMPARE(window.events, (QStringList{"started", "autostoped"}));

        // And once more, stopped.
        window.events.clear();
        window.answer = Window::Stop;
        relay.start();
        QTRY_VERIFY(relay.isFinished());
        QCoreApplication::processEvents();
        QCOMPARE(window.events, (QStringList{"started", "stoped"}));
    }

    void theFontCacheThreadRunsTheLibrarysUpdate() {
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("fonts")));
        QVERIFY(QFile::copy(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"),
                            folder.filePath(QStringLiteral("fonts/Sample.ttf"))));
        const QString conf = folder.filePath(QStringLiteral("fonts.conf"));
        QFile file(conf);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("<?xml version=\"1.0\"?>\n<fontconfig><dir>%1</dir>"
                                  "<cachedir>%2</cachedir></fontconfig>\n")
                       .arg(folder.filePath(QStringLiteral("fonts")),
                            folder.filePath(QStringLiteral("cache")))
                       .toUtf8());
        file.close();

        QCThread::UpdateFontCacheThread thread(conf, QStringLiteral(NARVEL_LIBRARY));
        thread.start();
        QVERIFY(thread.wait(60000));
        QVERIFY(thread.succeeded());
        QVERIFY(!QDir(folder.filePath(QStringLiteral("cache")))
                     .entryList(QStringList{QStringLiteral("*.cache-*")}, QDir::Files)
                     .isEmpty());
    }

    void theFontCacheThreadSurvivesAMissingLibraryOrExport() {
        const QStringList libraries{QStringLiteral("/nonexistent/libnarvel.so"),
                                    QStringLiteral(DORVIX_LIBRARY)};
        for (const QString& library : libraries) {
            QCThread::UpdateFontCacheThread thread(QStringLiteral("/nonexistent/fonts.conf"),
                                                   library);
            thread.start();
            QVERIFY(thread.wait(10000));
            QVERIFY(!thread.succeeded());
        }
    }
};

QTEST_GUILESS_MAIN(WorkerThreadsTest)
#include "WorkerThreadsTest.moc"
