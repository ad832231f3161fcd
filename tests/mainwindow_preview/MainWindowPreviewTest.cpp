// The main window's preview over the scripted player (the suite's second
// part, RealPlayerPreviewTest, plays through the player library): Play
// opens the selected task's source with the player's output format and
// plays it, Stop forgets the shown task, a double-click plays, the window's
// pause pauses a playing preview, and a task that goes or is replaced by
// another takes its open source with it. "--screenshot <folder>" instead
// saves pictures of the playing preview (PreviewScreenshots.h).
#include <QDir>
#include <QFrame>
#include <QMouseEvent>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include "FakePlayer.h"
#include "MessageBoxRecorder.h"
#include "MySliderWidget.h"
#include "PlayerView.h"
#include "PreviewFrame.h"
#include "PreviewScreenshots.h"
#include "RealPlayerPreviewTest.h"
#include "StreamMedia.h"
#include "TaskItemTreeView.h"
#include "VideoItem.h"
#include "WindowSandbox.h"
#include "mymainwindow.h"

namespace {

constexpr int kImportTimeoutMs = 30000;

}  // namespace

class MainWindowPreviewTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_media.isValid());
        QVERIFY(m_files.make(m_media.path()));
        QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::MoviesLocation));
        m_boxes = new MessageBoxRecorder(this);
        m_window = new MyMainWindow(nullptr, nullptr);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        m_pane = m_window->findChild<PreviewFrame*>(QStringLiteral("playerFrame"));
        QVERIFY(m_pane != nullptr);
        m_player = static_cast<FakePlayer*>(m_pane->GetPlayer());
        QVERIFY(m_player != nullptr);
    }

    void cleanupTestCase() {
        delete m_window;
        m_window = nullptr;
    }

    void init() {
        m_window->on_clearButton_clicked();
        m_window->importTaskList(QStringList{m_files.plainMp4, m_files.audioM4a});
        QTRY_COMPARE_WITH_TIMEOUT(m_window->taskItems().size(), 2, kImportTimeoutMs);
        m_boxes->clear();
    }

    void playOpensTheSelectedTasksSource() {
        auto* task = select(0);
        const int opens = m_player->opens.load();
        QVERIFY(play());
        QCOMPARE(m_player->opens.load(), opens + 1);
        const int expected[5] = {2, 44100, 3, 0, 3};
        QVERIFY(std::equal(expected, expected + 5, m_player->openArguments));
        QVERIFY(task->GetAVSource() != nullptr);
        QCOMPARE(m_player->GetAVSource(), task->GetAVSource());
        QCOMPARE(m_player->GetState(), int(AVBased::PLAYER_PLAYING));
        QCOMPARE(m_pane->GetCurPlayTask(), static_cast<TaskItem*>(task));
        QCOMPARE(m_window->shownItem(), static_cast<TaskItem*>(task));
        QVERIFY(task->IsPlaying());
        QCOMPARE(m_pane->GetView()->GetDisplayMode(), int(PlayerView::DISPLAY_VIDEO));

        QTRY_VERIFY(button("stopButton")->isEnabled());
        button("stopButton")->click();
        QCOMPARE(m_player->GetState(), int(AVBased::PLAYER_NO_SOURCE));
        QVERIFY(m_window->shownItem() == nullptr);
        QVERIFY(!task->IsPlaying());
    }

    void anAudioTaskShowsThePicture() {
        select(1);
        QVERIFY(play());
        QCOMPARE(m_pane->GetView()->GetDisplayMode(), int(PlayerView::DISPLAY_PICTURE));
        QCOMPARE(m_player->GetState(), int(AVBased::PLAYER_PLAYING));
    }

    // Playing another task lets go of the first one's source.
    void anotherTaskReplacesTheSource() {
        auto* first = select(0);
        QVERIFY(play());
        QVERIFY(first->GetAVSource() != nullptr);
        auto* second = select(1);
        QVERIFY(play());
        QVERIFY(first->GetAVSource() == nullptr);
        QVERIFY(!first->IsPlaying());
        QCOMPARE(m_player->GetAVSource(), second->GetAVSource());
        QCOMPARE(m_window->shownItem(), static_cast<TaskItem*>(second));
    }

    // Deleting the playing task closes the player before its source goes.
    void deletingThePlayingTaskReleasesItsSource() {
        select(0);
        QVERIFY(play());
        const int closes = m_player->closes.load();
        button("deleteButton")->click();
        QVERIFY(m_player->closes.load() > closes);
        QCOMPARE(m_player->GetState(), int(AVBased::PLAYER_NO_SOURCE));
        QVERIFY(m_pane->GetCurPlayTask() == nullptr);
        QCOMPARE(m_window->taskItems().size(), 1);
        QVERIFY(m_window->shownItem() == nullptr);
        // The remaining task plays.
        select(0);
        QVERIFY(play());
        QCOMPARE(m_player->GetState(), int(AVBased::PLAYER_PLAYING));
    }

    void aDoubleClickPlays() {
        auto* task = select(0);
        auto* view = m_window->findChild<TaskItemTreeView*>(QStringLiteral("TaskTreeView"));
        QVERIFY(QMetaObject::invokeMethod(view, "tasklistViewDoubleClicked"));
        QCOMPARE(m_player->GetState(), int(AVBased::PLAYER_PLAYING));
        QCOMPARE(m_pane->GetCurPlayTask(), static_cast<TaskItem*>(task));
    }

    // The options pause a playing preview and leave a stopped one alone.
    void theWindowPausesAPlayingPreview() {
        select(0);
        m_window->MainUiPlayerPause();
        QCOMPARE(m_pane->GetPaneState(), int(PreviewFrame::PANE_STOPPED));
        QVERIFY(play());
        m_window->MainUiPlayerPause();
        QCOMPARE(m_player->GetState(), int(AVBased::PLAYER_PAUSED));
        QCOMPARE(m_pane->GetPaneState(), int(PreviewFrame::PANE_PAUSED));
        m_window->MainUiPlayerPlay();
        QCOMPARE(m_player->GetState(), int(AVBased::PLAYER_PLAYING));
    }

    // A press on the window (its activation) hides the volume pop-up.
    void theWindowsActivationHidesTheVolumePopup() {
        auto* volume = m_window->findChild<QFrame*>(QStringLiteral("VPlayerToolFrame"))
                           ->findChild<QToolButton*>(QStringLiteral("btnVolume"));
        volume->click();
        QVERIFY(m_pane->volumePopup()->isVisible());
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        emit m_window->sig_active(&press);
        QVERIFY(!m_pane->volumePopup()->isVisible());
    }

    // Clearing the list stops the preview and forgets its tasks.
    void theListEmptiedStopsThePreview() {
        select(0);
        QVERIFY(play());
        m_window->on_clearButton_clicked();
        QCOMPARE(m_player->GetState(), int(AVBased::PLAYER_NO_SOURCE));
        QVERIFY(m_pane->GetCurPlayTask() == nullptr);
        QVERIFY(m_pane->GetSelectedTask() == nullptr);
    }

private:
    VideoItem* select(int row) {
        m_window->findChild<TaskItemTreeView*>(QStringLiteral("TaskTreeView"))->SelectRow(row);
        m_window->shouldSelectItem();
        return dynamic_cast<VideoItem*>(m_window->selectedItem());
    }
    QToolButton* button(const char* name) {
        return m_window->findChild<QToolButton*>(QLatin1String(name));
    }
    // Presses Play once it can be pressed; false when it never could.
    bool play() {
        QToolButton* play = button("playButton");
        if (!QTest::qWaitFor([&] { return play->isEnabled(); }, 5000)) {
            return false;
        }
        play->click();
        return true;
    }

    QTemporaryDir m_media;
    StreamMedia m_files;
    MessageBoxRecorder* m_boxes = nullptr;
    MyMainWindow* m_window = nullptr;
    PreviewFrame* m_pane = nullptr;
    FakePlayer* m_player = nullptr;
};

int main(int argc, char* argv[]) {
    if (!inWindowSandbox()) {
        return runInWindowSandbox(argc, argv);
    }
    QApplication app(argc, argv);
    if (!prepareProgram()) {
        return 1;
    }
    if (argc == 3 && qstrcmp(argv[1], "--screenshot") == 0) {
        return takePreviewScreenshots(QString::fromLocal8Bit(argv[2]));
    }
    // The window's calls against the scripted player first, then the
    // pictures of the player library.
    PlayerView::SetPlayerFactory(&FakePlayer::create);
    MainWindowPreviewTest wiring;
    int failures = QTest::qExec(&wiring, argc, argv);
    PlayerView::SetPlayerFactory(nullptr);
    RealPlayerPreviewTest pictures;
    failures += QTest::qExec(&pictures, argc, argv);
    return failures == 0 ? 0 : 1;
}

#include "MainWindowPreviewTest.moc"
