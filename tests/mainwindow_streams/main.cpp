// Runs the window suite in a private home. "--screenshot <folder>" instead
// shows the window with a selected MKV task and saves pictures of the screen
// into folder, one with the audio list open (run it under an X server, e.g.
// scripts/xserver-run.sh).
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "MainWindowStreamsTest.h"
#include "StreamMedia.h"
#include "TaskItemTreeView.h"
#include "WindowSandbox.h"
#include "mymainwindow.h"

namespace {

// The whole screen on an X server (pop-up lists included), else the window.
bool grabScreen(QWidget& window, const QString& target) {
    const QPixmap picture = QGuiApplication::platformName() == QStringLiteral("xcb")
                                ? window.screen()->grabWindow(0)
                                : window.grab();
    return picture.save(target);
}

int takeScreenshots(const QString& folder) {
    QTemporaryDir media;
    StreamMedia files;
    if (!files.make(media.path())) {
        return 1;
    }
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::MoviesLocation));
    MyMainWindow window(nullptr, nullptr);
    window.resize(1000, 680);
    window.show();
    window.importTaskList(QStringList{files.videoOnlyMkv, files.twoAudioMkv});
    window.findChild<TaskItemTreeView*>(QStringLiteral("TaskTreeView"))->SelectRow(1);
    window.findChild<QComboBox*>(QStringLiteral("subtitleComboBox"))->setCurrentIndex(1);
    QTest::qWait(1500);
    if (!grabScreen(window, folder + QStringLiteral("/streams_mkv.png"))) {
        return 1;
    }
    // The audio list open, with both tracks.
    window.findChild<QComboBox*>(QStringLiteral("audioComboBox"))->showPopup();
    QTest::qWait(800);
    return grabScreen(window, folder + QStringLiteral("/streams_mkv_audio_list.png")) ? 0 : 1;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (!inWindowSandbox()) {
        return runInWindowSandbox(argc, argv);
    }
    QApplication app(argc, argv);
    if (!prepareProgram()) {
        return 1;
    }
    if (argc == 3 && qstrcmp(argv[1], "--screenshot") == 0) {
        return takeScreenshots(QString::fromLocal8Bit(argv[2]));
    }
    MainWindowStreamsTest test;
    return QTest::qExec(&test, argc, argv);
}
