// The main window's preview over the player library: a generated clip that
// is red for its first second and blue for its second plays in the pane
// (the pictures the view paints change from red to blue, the slider and the
// label follow), a snapshot holds the shown picture, and deleting the
// playing task closes the player and frees its source. The subtitles' font
// file is handed to the media libraries at start-up.
#include "RealPlayerPreviewTest.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QSlider>
#include <QStandardPaths>
#include <QToolButton>
#include <QtTest>

#include "AVBased/player.h"
#include "PlayerView.h"
#include "PreviewFrame.h"
#include "TaskItem.h"
#include "TaskItemTreeView.h"
#include "VideoItem.h"
#include "mymainwindow.h"

namespace {

constexpr int kImportTimeoutMs = 30000;
// A second of the clip, with room for a slow machine.
constexpr int kPictureTimeoutMs = 5000;

bool makeClip(const QString& path, const QString& picture) {
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(
        QStringLiteral("ffmpeg"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
         QStringLiteral("lavfi"), QStringLiteral("-i"),
         picture,
         QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("sine=frequency=440:duration=2"), QStringLiteral("-c:v"),
         QStringLiteral("libx264"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
         QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-shortest"), path});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) {
        qWarning("ffmpeg failed: %s", ffmpeg.readAll().constData());
        return false;
    }
    return true;
}

// The colour at the centre of the picture the view paints.
QColor shownColour(PreviewFrame* pane) {
    const QImage picture = pane->GetView()->GetFrameImage();
    return picture.isNull() ? QColor() : picture.pixelColor(picture.rect().center());
}

bool reddish(const QColor& c) {
    return c.isValid() && c.red() > 200 && c.green() < 60 && c.blue() < 60;
}

bool bluish(const QColor& c) {
    return c.isValid() && c.blue() > 200 && c.red() < 60 && c.green() < 60;
}

bool greenish(const QColor& c) {
    return c.isValid() && c.green() > 200 && c.red() < 60 && c.blue() < 60;
}

}  // namespace

void RealPlayerPreviewTest::initTestCase() {
    QVERIFY(m_media.isValid());
    m_clip = m_media.filePath(QStringLiteral("red then blue.mp4"));
    QVERIFY(makeClip(m_clip, QStringLiteral("color=c=red:s=160x120:r=25:d=1[a];"
                                            "color=c=blue:s=160x120:r=25:d=1[b];[a][b]concat")));
    m_greenClip = m_media.filePath(QStringLiteral("green.mp4"));
    QVERIFY(makeClip(m_greenClip, QStringLiteral("color=c=lime:s=160x120:r=25:d=2")));
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::MoviesLocation));
    m_window = new MyMainWindow(nullptr, nullptr);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    m_pane = m_window->findChild<PreviewFrame*>(QStringLiteral("playerFrame"));
    QVERIFY(m_pane != nullptr && m_pane->GetPlayer() != nullptr);
}

void RealPlayerPreviewTest::cleanupTestCase() {
    delete m_window;
    m_window = nullptr;
}

void RealPlayerPreviewTest::init() {
    m_window->on_clearButton_clicked();
    m_window->importTaskList(QStringList{m_clip});
    QTRY_COMPARE_WITH_TIMEOUT(m_window->taskItems().size(), 1, kImportTimeoutMs);
    m_window->findChild<TaskItemTreeView*>(QStringLiteral("TaskTreeView"))->SelectRow(0);
    m_window->shouldSelectItem();
    QVERIFY(m_window->selectedItem() != nullptr);
}

bool RealPlayerPreviewTest::play() {
    auto* button = m_window->findChild<QToolButton*>(QStringLiteral("playButton"));
    if (!QTest::qWaitFor([&] { return button->isEnabled(); }, 30000)) {
        return false;
    }
    button->click();
    return true;
}

void RealPlayerPreviewTest::theClipPlaysInThePane() {
    QVERIFY(play());
    QCOMPARE(m_pane->GetPlayer()->GetState(), int(AVBased::PLAYER_PLAYING));
    QTRY_VERIFY_WITH_TIMEOUT(reddish(shownColour(m_pane)), kPictureTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(bluish(shownColour(m_pane)), kPictureTimeoutMs);
    // The view paints what it was handed.
    const QImage painted = m_pane->GetView()->grab().toImage();
    QVERIFY(bluish(painted.pixelColor(painted.rect().center())));
    auto* slider = m_window->findChild<QSlider*>(QStringLiteral("playerSlider"));
    QVERIFY(slider->value() > slider->maximum() / 4);
    auto* label = m_window->findChild<QLabel*>(QStringLiteral("playTimeLabel"));
    QTRY_VERIFY2(label->text().startsWith(QStringLiteral("00:00:01:")), qPrintable(label->text()));
    QVERIFY(label->text().endsWith(QStringLiteral("/00:00:02:000")));
    // At its end the pane stops by itself.
    QTRY_COMPARE_WITH_TIMEOUT(m_pane->GetPaneState(), int(PreviewFrame::PANE_STOPPED),
                              kPictureTimeoutMs);
}

void RealPlayerPreviewTest::aSnapshotHoldsTheShownPicture() {
    QTemporaryDir folder;
    m_pane->SetSnapshotPath(folder.path());
    m_pane->SetSnapshotFormat(1);
    QVERIFY(play());
    QTRY_VERIFY_WITH_TIMEOUT(reddish(shownColour(m_pane)), kPictureTimeoutMs);
    m_window->MainUiPlayerPause();
    QCOMPARE(m_pane->GetPlayer()->GetState(), int(AVBased::PLAYER_PAUSED));
    const QColor shown = shownColour(m_pane);
    auto* capture = m_window->findChild<QToolButton*>(QStringLiteral("captureButton"));
    QTRY_VERIFY_WITH_TIMEOUT(capture->isEnabled(), 30000);
    capture->click();
    const QString path = m_pane->lastSnapshotPath();
    QVERIFY(path.endsWith(QStringLiteral(".png")));
    const QImage saved(path);
    QCOMPARE(saved.size(), QSize(160, 120));
    const QColor probe = saved.pixelColor(80, 60);
    QVERIFY2(reddish(probe) == reddish(shown) && bluish(probe) == bluish(shown),
             qPrintable(probe.name() + QLatin1Char(' ') + shown.name()));
}

void RealPlayerPreviewTest::deletingThePlayingTaskFreesItsSource() {
    QVERIFY(play());
    auto* task = dynamic_cast<VideoItem*>(m_window->selectedItem());
    QVERIFY(task != nullptr && task->GetAVSource() != nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(!m_pane->GetView()->GetFrameImage().isNull(), kPictureTimeoutMs);
    m_window->findChild<QToolButton*>(QStringLiteral("deleteButton"))->click();
    QCOMPARE(m_pane->GetPlayer()->GetState(), int(AVBased::PLAYER_NO_SOURCE));
    QVERIFY(m_pane->GetPlayer()->GetAVSource() == nullptr || m_window->taskItems().isEmpty());
    QVERIFY(m_pane->GetView()->GetFrameImage().isNull());
    QVERIFY(m_window->taskItems().isEmpty());
}

void RealPlayerPreviewTest::theFontFileReachesTheMediaLibraries() {
    QCOMPARE(QString::fromLocal8Bit(qgetenv("FONTCONFIG_FILE")),
             QCoreApplication::applicationDirPath() + QStringLiteral("/fonts.conf"));
}

// One clip playing, the other clicked in the list, the play/pause button
// pressed to pause and pressed again to play, or the clip paused first and
// the other clicked then: the clicked clip plays and shows its own
// pictures, never the paused one's. The pane shows Play or Pause in one
// place; a person presses what is shown there, soon or later after the
// pause, each way round, many times.
void RealPlayerPreviewTest::playAfterPauseFollowsTheSelectionEveryTime() {
    m_window->importTaskList(QStringList{m_greenClip});
    auto* view = m_window->findChild<TaskItemTreeView*>(QStringLiteral("TaskTreeView"));
    QTRY_COMPARE_WITH_TIMEOUT(view->GetTaskCount(), 2, kImportTimeoutMs);
    auto* play = m_window->findChild<QToolButton*>(QStringLiteral("playButton"));
    auto* pause = m_window->findChild<QToolButton*>(QStringLiteral("pauseButton"));
    const auto clickRow = [view](int row) {
        const QModelIndex index = view->GetTaskIndex(view->GetTask(row));
        const QModelIndex name = index.sibling(index.row(), TaskItem::COLUMN_NAME);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          view->visualRect(name).center());
    };
    // Whichever of the two the pane shows.
    const auto pressPlayOrPause = [play, pause] {
        QTest::mouseClick(play->isVisible() ? play : pause, Qt::LeftButton);
    };
    const auto shows = [this](int row) {
        const QColor c = shownColour(m_pane);
        return row == 0 ? reddish(c) || bluish(c) : greenish(c);
    };
    clickRow(0);
    QTRY_COMPARE(m_window->selectedItem(), view->GetTask(0));
    QVERIFY(this->play());
    QTRY_VERIFY_WITH_TIMEOUT(shows(0), kPictureTimeoutMs);
    // The pause lands anywhere in the pane's 200 ms rhythm.
    constexpr int kRounds = 24;
    constexpr int kPauseSteps[] = {0, 30, 60, 90, 120, 150, 180, 210};
    for (int round = 1; round <= kRounds; ++round) {
        const int row = round % 2;
        const bool selectFirst = round % 4 < 2;
        if (selectFirst) {
            clickRow(row);
            pressPlayOrPause();
        } else {
            pressPlayOrPause();
            clickRow(row);
        }
        QVERIFY2(m_pane->GetPlayer()->GetState() == AVBased::PLAYER_PAUSED,
                 qPrintable(QStringLiteral("round %1: the pane's button did not pause (state %2)")
                                .arg(round)
                                .arg(m_pane->GetPlayer()->GetState())));
        QTest::qWait(kPauseSteps[round % 8]);
        pressPlayOrPause();
        QTRY_VERIFY2_WITH_TIMEOUT(
            shows(row),
            qPrintable(QStringLiteral("round %1 (%2): the pane shows %3, not row %4's pictures; "
                                      "the player's state is %5")
                           .arg(round)
                           .arg(selectFirst ? "clicked, paused, played" : "paused, clicked, played")
                           .arg(shownColour(m_pane).name())
                           .arg(row)
                           .arg(m_pane->GetPlayer()->GetState())),
            kPictureTimeoutMs);
        QCOMPARE(m_pane->GetCurPlayTask(), view->GetTask(row));
    }
}
