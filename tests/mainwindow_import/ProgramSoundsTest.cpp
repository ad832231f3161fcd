// The program's sounds where a user hears them: files imported, the
// interface language switched from the Tools menu, a snapshot taken with the
// preview pane's button. Each plays its own synthesised file from the
// "sound" folder beside the program, a short audible PCM wave.
#include <QAction>
#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtEndian>
#include <QtTest>
#include <functional>
#include <memory>

#include "AVBased/player.h"
#include "ImportFixtures.h"
#include "ImportTestRegistry.h"
#include "PlayerView.h"
#include "PreviewFrame.h"
#include "TaskItemTreeView.h"
#include "TestSupport.h"
#include "mymainwindow.h"
#include "soundplayer.h"

namespace {

// Why the file at path is no short audible PCM wave; empty when it is one.
QString waveProblem(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QStringLiteral("cannot be read");
    }
    const QByteArray wav = file.readAll();
    // The checks accept only the plain layout: a 44-byte header with "data" at offset 36. A file
    // with another chunk before its samples is refused. Requiring more than 44 bytes also keeps
    // the fixed-offset reads below inside the buffer, since the lambdas check no bounds.
    if (wav.size() <= 44 || wav.left(4) != "RIFF" || wav.mid(8, 8) != "WAVEfmt " ||
        wav.mid(36, 4) != "data") {
        return QStringLiteral("no RIFF wave");
    }
    const auto u16 = [&](int at) { return qFromLittleEndian<quint16>(wav.constData() + at); };
    const auto u32 = [&](int at) { return qFromLittleEndian<quint32>(wav.constData() + at); };
    // Offset 20 holds the format tag (1 is PCM), 34 the bits per sample and 40 the byte count of
    // the samples, which must run exactly to the end of the file.
    if (u16(20) != 1 || u16(34) != 16 || int(u32(40)) != wav.size() - 44) {
        return QStringLiteral("no 16-bit PCM of its stated length");
    }
    // Bytes divided by sample rate, channels and 2 bytes a sample: 88200 bytes of mono at 44100 Hz
    // last 1 s. A rate or channel count of zero gives infinity, which the upper limit refuses.
    const double seconds = double(u32(40)) / (u32(24) * u16(22) * 2);
    if (seconds < 0.1 || seconds > 2.0) {
        return QStringLiteral("lasts %1 s").arg(seconds);
    }
    int peak = 0;
    // Samples of all channels are scanned alike, and an odd last byte is left out. Widening to int
    // before qAbs lets -32768 count as 32768.
    for (int at = 44; at + 1 < wav.size(); at += 2) {
        peak = qMax(peak, qAbs(int(qFromLittleEndian<qint16>(wav.constData() + at))));
    }
    return peak > 8000 ? QString() : QStringLiteral("too quiet (peak %1)").arg(peak);
}

}  // namespace

class ProgramSoundsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void eachActionPlaysItsSound_data();
    void eachActionPlaysItsSound();

private:
    QAction* languageAction(const QString& code) const {
        return ImportFixtures::toolsMenuEntry(m_window.get(), 0, code);
    }

    std::unique_ptr<TestSupport::TempDir> m_folder;
    std::unique_ptr<MyMainWindow> m_window;
    std::unique_ptr<BoxAnswerer> m_boxes;
    // Paths the sink has received since the list was last cleared, in playing order.
    QStringList m_played;
};

void ProgramSoundsTest::initTestCase() {
    m_folder = std::make_unique<TestSupport::TempDir>();
    m_boxes = std::make_unique<BoxAnswerer>();
    // Set before the window is built, so that sounds from its construction land here too. The
    // lambda holds this, so cleanupTestCase must replace it before the test object goes.
    setSoundSink([this](const QString& path) { m_played.append(path); });
    m_window = std::make_unique<MyMainWindow>(nullptr, nullptr);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    const QString clip = QString::fromStdString(m_folder->file("clip.mp4"));
    QVERIFY(ImportFixtures::copyMedia(ImportFixtures::Media::Mp4, clip));
}

void ProgramSoundsTest::cleanupTestCase() {
    // The window goes first, while the sink, the box answerer and the folder with its clip still
    // exist.
    m_window.reset();
    // Back to playing nothing, as the executable's main has it.
    setSoundSink([](const QString&) {});
    m_boxes.reset();
    m_folder.reset();
}

void ProgramSoundsTest::eachActionPlaysItsSound_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("sound");
    QTest::newRow("files imported") << "import"
                                    << "Import";
    QTest::newRow("language switched") << "language"
                                       << "Succeed";
    QTest::newRow("snapshot taken") << "snapshot"
                                    << "capture";
}

void ProgramSoundsTest::eachActionPlaysItsSound() {
    QFETCH(QString, action);
    QFETCH(QString, sound);
    const QString clip = QString::fromStdString(m_folder->file("clip.mp4"));
    auto* pane = m_window->findChild<PreviewFrame*>(QStringLiteral("playerFrame"));
    if (action == QLatin1String("snapshot")) {
        if (pane->GetPlayer() == nullptr) {
            QSKIP("the player library is not beside the program");
        }
        // A picture shown and paused in the pane.
        m_window->importTaskList({clip});
        // Row 0 is the clip just imported, because each data row ends by clearing the list.
        m_window->findChild<TaskItemTreeView*>(QStringLiteral("TaskTreeView"))->SelectRow(0);
        m_window->shouldSelectItem();
        auto* play = m_window->findChild<QToolButton*>(QStringLiteral("playButton"));
        QTRY_VERIFY(play->isEnabled());
        QTest::mouseClick(play, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!pane->GetView()->GetFrameImage().isNull(), 10000);
        m_window->MainUiPlayerPause();
    }
    // Importing the clip for the snapshot plays the import sound itself; left in the list, it
    // would fail the comparison with "capture".
    m_played.clear();
    if (action == QLatin1String("import")) {
        m_window->importTaskList({clip});
    } else if (action == QLatin1String("language")) {
        languageAction(QStringLiteral("zh_CN"))->trigger();
        // Switching back leaves the window in English for the snapshot row. Both switches may
        // play, and each recorded path is checked.
        languageAction(QStringLiteral("en_US"))->trigger();
    } else {
        QTemporaryDir snapshots;
        pane->SetSnapshotPath(snapshots.path());
        auto* capture = m_window->findChild<QToolButton*>(QStringLiteral("captureButton"));
        QTRY_VERIFY(capture->isEnabled());
        QTest::mouseClick(capture, Qt::LeftButton);
        QVERIFY(QFile::exists(pane->lastSnapshotPath()));
    }
    // With an empty list the loop below would check nothing and the row would pass.
    QVERIFY2(!m_played.isEmpty(), "nothing was played");
    for (const QString& path : m_played) {
        QCOMPARE(path, soundFilePath(sound));
        const QString problem = waveProblem(path);
        QVERIFY2(problem.isEmpty(), qPrintable(path + QStringLiteral(": ") + problem));
    }
    m_window->on_clearButton_clicked();
}

IMPORT_TEST(ProgramSoundsTest)
#include "ProgramSoundsTest.moc"
