#include "PreviewScreenshots.h"

#include <QDir>
#include <QFrame>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include "PlayerView.h"
#include "PreviewFrame.h"
#include "TaskItemTreeView.h"
#include "mymainwindow.h"

namespace {

bool makeCountingClip(const QString& path) {
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(
        QStringLiteral("ffmpeg"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
         QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc=size=640x360:rate=30:duration=12"), QStringLiteral("-f"),
         QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("sine=frequency=440:duration=12"), QStringLiteral("-c:v"),
         QStringLiteral("libx264"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
         QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-shortest"), path});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
}

bool grabScreen(QWidget& window, const QString& target) {
    const QPixmap picture = QGuiApplication::platformName() == QStringLiteral("xcb")
                                ? window.screen()->grabWindow(0)
                                : window.grab();
    return picture.save(target);
}

}  // namespace

int takePreviewScreenshots(const QString& folder) {
    QTemporaryDir media;
    const QString clip = media.filePath(QStringLiteral("counting.mp4"));
    if (!makeCountingClip(clip)) {
        return 1;
    }
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::MoviesLocation));
    MyMainWindow window(nullptr, nullptr);
    window.resize(1100, 620);
    window.show();
    window.importTaskList(QStringList{clip});
    QTest::qWait(1000);
    window.findChild<TaskItemTreeView*>(QStringLiteral("TaskTreeView"))->SelectRow(0);
    window.shouldSelectItem();
    auto* pane = window.findChild<PreviewFrame*>(QStringLiteral("playerFrame"));
    pane->on_playButton_clicked();
    QTest::qWait(2500);
    bool saved = grabScreen(window, folder + QStringLiteral("/preview_playing.png"));
    pane->findChild<QFrame*>(QStringLiteral("VPlayerToolFrame"))
        ->findChild<QToolButton*>(QStringLiteral("btnVolume"))
        ->click();
    QTest::qWait(500);
    saved = grabScreen(window, folder + QStringLiteral("/preview_volume.png")) && saved;
    pane->hideVolumePopup();
    pane->GetView()->showFullWindows();
    QTest::qWait(1500);
    saved = grabScreen(window, folder + QStringLiteral("/preview_fullscreen.png")) && saved;
    pane->GetView()->showOrgWindows();
    QTest::qWait(800);
    saved = grabScreen(window, folder + QStringLiteral("/preview_back.png")) && saved;
    return saved ? 0 : 1;
}
