// The preview pane over the scripted player: the source request, play,
// pause, stop and seeking with their pane states, the automatic stop at the
// task's end, the position on the slider and label, removal of the shown
// task, snapshots in each format, the volume and the callbacks.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <vector>

#include "FakePlayer.h"
#include "MySliderWidget.h"
#include "PlayerSlider.h"
#include "PlayerTestRegistry.h"
#include "PlayerView.h"
#include "PreviewFrame.h"
#include "TaskItem.h"
#include "TestPictures.h"

namespace {

const QString kNoPosition = QStringLiteral("00:00:00:000/00:00:00:000");

// Closes each modal box that opens, remembering its text.
class BoxCloser : public QObject {
public:
    BoxCloser() {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts << box->text();
                box->accept();
            }
        });
        m_timer.start(20);
    }
    QStringList texts;

private:
    QTimer m_timer;
};

// A pane with a task of start seconds and duration seconds of a 64 x 48
// picture, selected and made current, whose source requests open the fake
// player as the main window does.
struct Pane {
    PreviewFrame pane;
    TaskItem task{nullptr};
    FakePlayer* player;
    TestFrame picture = makeQuadrantFrame(64, 48, 64 * 4 + 16, true);
    int requests = 0;

    Pane(double start, double duration) {
        player = static_cast<FakePlayer*>(pane.GetPlayer());
        task.SetStartTime(start);
        task.SetDuration(duration);
        task.SetTaskDstName(QStringLiteral("a"));
        task.m_dSourceVideoWidth = 64;
        task.m_dSourceVideoHeight = 48;
        player->setPicture(picture.frame.get());
        QObject::connect(&pane, &PreviewFrame::sendGetAvSouceSignal, &pane, [this] {
            ++requests;
            player->SetAVSource(FakePlayer::anySource());
            player->Open(2, 44100, 3, 0, 3);
        });
        pane.resize(400, 300);
        pane.show();
        pane.on_setNextItem(&task);
        pane.on_setPlayingItem(&task);
    }

    QToolButton* button(const char* name) {
        return pane.findChild<QToolButton*>(QLatin1String(name));
    }
    PlayerSlider* slider() { return pane.findChild<PlayerSlider*>(QStringLiteral("playerSlider")); }
    QString label() { return pane.findChild<QLabel*>(QStringLiteral("playTimeLabel"))->text(); }
    // Play, and the controls refreshed for the playing player.
    void play() {
        button("playButton")->click();
        QTRY_VERIFY(button("pauseButton")->isEnabled());
    }
    // A click on the slider at x, pressed and released.
    void clickSlider(int x) {
        sendMouse(slider(), QEvent::MouseButtonPress, QPoint(x, 5), Qt::LeftButton, Qt::LeftButton);
        sendMouse(slider(), QEvent::MouseButtonRelease, QPoint(x, 5), Qt::LeftButton, Qt::NoButton);
    }
};

}  // namespace

class PreviewFrameTest : public QObject {
    Q_OBJECT

private slots:
    void withoutTaskOnlyPlayStopAndCaptureShow() {
        PreviewFrame pane;
        pane.show();
        QCOMPARE(pane.findChild<QLabel*>(QStringLiteral("playTimeLabel"))->text(), kNoPosition);
        auto* play = pane.findChild<QToolButton*>(QStringLiteral("playButton"));
        auto* pause = pane.findChild<QToolButton*>(QStringLiteral("pauseButton"));
        auto* stop = pane.findChild<QToolButton*>(QStringLiteral("stopButton"));
        auto* capture = pane.findChild<QToolButton*>(QStringLiteral("captureButton"));
        QVERIFY(play->isVisible());
        QVERIFY(!pause->isVisible());
        QVERIFY(stop->isVisible() && !stop->isEnabled());
        QVERIFY(capture->isVisible() && !capture->isEnabled());
        QVERIFY(!pane.findChild<QSlider*>(QStringLiteral("playerSlider"))->isEnabled());
        TaskItem task(nullptr);
        play->setEnabled(false);
        pane.on_setNextItem(&task);
        QVERIFY(play->isEnabled());
    }

    // Play asks for the source, starts at the task's start and marks the
    // task; pause and stop follow with their states.
    void playPauseStop() {
        Pane p(12.5, 60);
        QSignalSpy plays(&p.pane, &PreviewFrame::sendPlaySignal);
        QSignalSpy stops(&p.pane, &PreviewFrame::sendStopSignal);
        p.button("playButton")->click();
        QCOMPARE(p.requests, 1);
        QCOMPARE(p.player->seeks, std::vector<uint32_t>{12500});
        QCOMPARE(p.player->GetState(), int(AVBased::PLAYER_PLAYING));
        QCOMPARE(p.pane.GetPaneState(), int(PreviewFrame::PANE_PLAYING));
        QVERIFY(p.task.IsPlaying());
        QCOMPARE(plays.count(), 1);
        QTRY_VERIFY(p.button("pauseButton")->isVisible());
        QVERIFY(!p.button("playButton")->isVisible());
        QVERIFY(p.slider()->isEnabled());

        p.button("pauseButton")->click();
        QCOMPARE(p.pane.GetPaneState(), int(PreviewFrame::PANE_PAUSED));
        QTRY_VERIFY(p.button("playButton")->isVisible());

        p.button("stopButton")->click();
        QCOMPARE(p.pane.GetPaneState(), int(PreviewFrame::PANE_STOPPED));
        QCOMPARE(p.player->GetState(), int(AVBased::PLAYER_NO_SOURCE));
        QVERIFY(!p.task.IsPlaying());
        QCOMPARE(p.pane.GetView()->GetDisplayMode(), int(PlayerView::DISPLAY_BLACK));
        QCOMPARE(stops.count(), 1);
        QCOMPARE(p.label(), kNoPosition);
    }

    // Seeking while paused leaves the pane positioned; the next play neither
    // asks for the source again nor goes back to the start.
    void seekWhilePausedKeepsThePlace() {
        Pane p(0, 100);
        p.play();
        p.button("pauseButton")->click();
        QVERIFY(p.slider()->isEnabled());
        const int width = p.slider()->width();
        p.clickSlider(width / 2);
        QCOMPARE(p.player->seeks.size(), size_t(2));
        const uint32_t target = p.player->seeks.back();
        QVERIFY2(qAbs(int(target) - 50000) < 1500, qPrintable(QString::number(target)));
        QCOMPARE(p.pane.GetPaneState(), int(PreviewFrame::PANE_POSITIONED));

        p.button("playButton")->click();
        QCOMPARE(p.requests, 1);
        QCOMPARE(p.player->seeks.size(), size_t(2));
        QCOMPARE(p.pane.GetPaneState(), int(PreviewFrame::PANE_PLAYING));
    }

    // While playing, a click on the slider seeks and playing goes on.
    void seekWhilePlayingPlaysOn() {
        Pane p(0, 100);
        p.button("playButton")->click();
        p.clickSlider(p.slider()->width() * 3 / 4);
        QVERIFY(qAbs(int(p.player->seeks.back()) - 75000) < 1500);
        QCOMPARE(p.player->GetState(), int(AVBased::PLAYER_PLAYING));
        QCOMPARE(p.pane.GetPaneState(), int(PreviewFrame::PANE_PLAYING));
    }

    // Whole seconds of start and duration bound the play: 10.7 s and
    // 60.9 s stop once the position reaches 70 000 ms.
    void stopsAtTheTasksEnd() {
        Pane p(10.7, 60.9);
        p.button("playButton")->click();
        p.player->position = 69900;
        QTest::qWait(500);
        QCOMPARE(p.pane.GetPaneState(), int(PreviewFrame::PANE_PLAYING));
        p.player->position = 70000;
        QTRY_COMPARE(p.pane.GetPaneState(), int(PreviewFrame::PANE_STOPPED));
    }

    void stopsAtTheEndOfMedia() {
        Pane p(0, 0);
        p.button("playButton")->click();
        p.player->position = 5000;
        QTest::qWait(500);
        QCOMPARE(p.pane.GetPaneState(), int(PreviewFrame::PANE_PLAYING));
        p.player->endOfMedia = true;
        QTRY_COMPARE(p.pane.GetPaneState(), int(PreviewFrame::PANE_STOPPED));
    }

    // The tracker's reports place the slider and write the label.
    void positionShowsOnSliderAndLabel() {
        Pane p(10, 100);
        p.button("playButton")->click();
        p.player->position = 10000 + 25000 + 123;
        QTRY_COMPARE(p.label(), QStringLiteral("00:00:25:123/00:01:40:000"));
        QTRY_COMPARE(p.slider()->value(), 2512);
    }

    void removingTheShownTaskClosesThePlayer() {
        Pane p(0, 100);
        p.button("playButton")->click();
        QCOMPARE(p.player->present(p.picture.frame.get()), 1);
        QVERIFY(!p.pane.GetView()->GetFrameImage().isNull());
        TaskItem parent(nullptr);
        p.pane.removeItem(&p.task, true);
        QCOMPARE(p.player->GetState(), int(AVBased::PLAYER_NO_SOURCE));
        QVERIFY(p.pane.GetCurPlayTask() == nullptr);
        QVERIFY(p.pane.GetSelectedTask() == nullptr);
        QVERIFY(p.pane.GetLastStartedTask() == nullptr);
        QVERIFY(!p.task.IsPlaying());
        QVERIFY(p.pane.GetView()->GetFrameImage().isNull());
        QCOMPARE(p.pane.GetView()->GetDisplayMode(), int(PlayerView::DISPLAY_BLACK));
        QCOMPARE(p.label(), kNoPosition);
    }

    void deletingTheShownTaskForgetsIt() {
        Pane p(0, 100);
        p.button("playButton")->click();
        p.pane.on_deleteCurTaskItem(&p.task);
        QCOMPARE(p.player->GetState(), int(AVBased::PLAYER_NO_SOURCE));
        QVERIFY(p.pane.GetCurPlayTask() == nullptr);
        QVERIFY(p.pane.GetSelectedTask() == nullptr);
        QVERIFY(p.pane.GetLastStartedTask() == nullptr);
    }

    // A snapshot in each format the options offer, named after the task
    // with the process-wide counter, holds the source's pixels.
    void snapshotInEachFormat_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("tolerance");
        QTest::newRow("TIFF") << 0 << QStringLiteral(".tiff") << 0;
        QTest::newRow("PNG") << 1 << QStringLiteral(".png") << 0;
        QTest::newRow("JPG") << 2 << QStringLiteral(".jpg") << 24;
        QTest::newRow("BMP") << 3 << QStringLiteral(".bmp") << 0;
    }

    void snapshotInEachFormat() {
        QFETCH(int, format);
        QFETCH(QString, suffix);
        QFETCH(int, tolerance);
        QTemporaryDir folder;
        Pane p(0, 100);
        p.pane.SetSnapshotFormat(format);
        p.pane.SetSnapshotPath(folder.path() + QLatin1Char('/'));
        p.play();
        QSignalSpy noises(&p.pane, &PreviewFrame::MakeNoise);
        p.button("captureButton")->click();
        QCOMPARE(noises.count(), 1);
        QCOMPARE(noises.first().at(0).toString(), QStringLiteral("capture"));
        const QString path = p.pane.lastSnapshotPath();
        QVERIFY(path.startsWith(folder.path() + QStringLiteral("/a_")));
        QVERIFY(!path.contains(QStringLiteral("//")));
        QVERIFY(path.endsWith(suffix));
        const QImage saved(path);
        QCOMPARE(saved.size(), QSize(64, 48));
        for (const QPoint& probe :
             {QPoint(10, 10), QPoint(50, 10), QPoint(10, 40), QPoint(50, 40)}) {
            QVERIFY2(near(saved.pixelColor(probe), quadrantColor(probe.x(), probe.y(), 64, 48),
                          tolerance),
                     qPrintable(saved.pixelColor(probe).name()));
        }
    }

    // The counter goes on across tasks and skips numbers whose file exists.
    void snapshotNamesCountOn() {
        QTemporaryDir folder;
        Pane p(0, 100);
        p.pane.SetSnapshotPath(folder.path());
        p.play();
        p.button("captureButton")->click();
        const QString first = p.pane.lastSnapshotPath();
        const int n = first.section(QLatin1Char('_'), -1).section(QLatin1Char('.'), 0, 0).toInt();
        QVERIFY(first.endsWith(QStringLiteral("/a_%1.jpg").arg(n)));
        for (int taken : {n + 1, n + 2}) {
            QFile file(folder.filePath(QStringLiteral("b_%1.jpg").arg(taken)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        p.task.SetTaskDstName(QStringLiteral("b"));
        p.button("captureButton")->click();
        QCOMPARE(p.pane.lastSnapshotPath(), folder.filePath(QStringLiteral("b_%1.jpg").arg(n + 3)));
    }

    // A snapshot that could not be written makes no sound and shows no
    // box; why goes to the run log.
    void failedSnapshotIsOnlyLogged() {
        QTemporaryDir folder;
        const QString blocker = folder.filePath(QStringLiteral("file"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        Pane p(0, 100);
        p.pane.SetSnapshotPath(blocker + QStringLiteral("/inside"));
        p.play();
        QSignalSpy noises(&p.pane, &PreviewFrame::MakeNoise);
        BoxCloser closer;
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(
                              QStringLiteral("the snapshot was not saved: the snapshot folder '%1' "
                                             "cannot be made$")
                                  .arg(QRegularExpression::escape(blocker + "/inside"))));
        // A box would run its own loop within the click, where the closer
        // takes it.
        p.button("captureButton")->click();
        QCOMPARE(noises.count(), 0);
        QCOMPARE(closer.texts, QStringList());
        QVERIFY(p.pane.lastSnapshotPath().isEmpty());
        QCOMPARE(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList{QStringLiteral("file")});
    }

    void volumeScalesTheSamples() {
        Pane p(0, 100);
        p.pane.volumePopup()->slider()->setValue(50);
        std::vector<int16_t> samples{1000, -2000, 30000, 0};
        p.player->playSamples(samples);
        QCOMPARE(samples, (std::vector<int16_t>{500, -1000, 15000, 0}));
    }

    // A view left without a driver: the video callback draws nothing and
    // does not fail.
    void callbackWithoutDriverDrawsNothing() {
        Pane p(0, 100);
        p.button("playButton")->click();
        QVERIFY(!p.pane.GetView()->buildIVideoDriver(-5, 0));
        QCOMPARE(p.player->present(p.picture.frame.get()), 0);
        QVERIFY(p.pane.GetView()->GetFrameImage().isNull());
    }

    // The video callback draws into the view's picture rectangle.
    void videoCallbackDrawsIntoTheView() {
        Pane p(0, 100);
        p.button("playButton")->click();
        QCOMPARE(p.player->present(p.picture.frame.get()), 1);
        const QImage shown = p.pane.GetView()->GetFrameImage();
        QCOMPARE(shown.size(), p.pane.GetView()->size());
        const AVBased::RectF area = p.pane.GetView()->GetDisplayRect();
        const QRect inside(int(area.left), int(area.top), int(area.right - area.left),
                           int(area.bottom - area.top));
        QVERIFY(inside.width() < shown.width());
        QCOMPARE(shown.pixelColor(inside.left() + 4, inside.top() + 4), QColor(255, 0, 0));
        QCOMPARE(shown.pixelColor(inside.right() - 4, inside.bottom() - 4), QColor(255, 255, 255));
        QCOMPARE(shown.pixelColor(1, shown.height() / 2), QColor(Qt::black));
    }

    // The shown task's subtitle file (what the conversion burns in) is
    // painted on the pictures of its times only; a task without one, or
    // with it switched off, shows the picture alone.
    void taskSubtitleIsPaintedOnThePicturesOfItsTimes() {
        QTemporaryDir folder;
        QFile srt(folder.filePath(QStringLiteral("a.srt")));
        QVERIFY(srt.open(QIODevice::WriteOnly));
        srt.write("1\n00:00:01,000 --> 00:00:03,000\nHELLO WORLD\n\n");
        srt.close();
        Pane p(0, 100);
        p.button("playButton")->click();
        // A black 320 x 240 picture (opaque).
        std::vector<unsigned char> black(320 * 240 * 4, 0);
        for (size_t i = 3; i < black.size(); i += 4) {
            black[i] = 0xFF;
        }
        AVBased::CRawVideoFrame frame(false, AVBased::PIXEL_FORMAT_RGB32, 320, 240, true);
        frame.GetPlaneDesc(0)->data = black.data();
        frame.GetPlaneDesc(0)->pitch = 320 * 4;
        const auto lightShown = [&](int timeMs) {
            frame.SetTimeStamp(timeMs);
            if (p.player->present(&frame) != 1) {
                return -1;
            }
            const QImage shown = p.pane.GetView()->GetFrameImage();
            int light = 0;
            for (int y = 0; y < shown.height(); ++y) {
                for (int x = 0; x < shown.width(); ++x) {
                    light += qGray(shown.pixel(x, y)) > 128 ? 1 : 0;
                }
            }
            return light;
        };
        QCOMPARE(lightShown(2000), 0);
        p.task.SetSubtitleEnabled(true);
        p.task.SetSubtitleFile(srt.fileName());
        p.pane.on_setPlayingItem(&p.task);
        p.button("playButton")->click();
        struct Case {
            int timeMs;
            bool text;
        };
        for (const Case& c :
             {Case{2000, true}, Case{500, false}, Case{1000, true}, Case{3500, false}}) {
            const int light = lightShown(c.timeMs);
            QVERIFY2(c.text ? light > 50 : light == 0, qPrintable(QString::number(c.timeMs)));
        }
        // The source untouched: the subtitle is painted on a copy.
        for (size_t i = 0; i < black.size(); ++i) {
            QCOMPARE(int(black[i]), i % 4 == 3 ? 0xFF : 0);
        }
        p.task.SetSubtitleEnabled(false);
        p.pane.on_setPlayingItem(&p.task);
        p.button("playButton")->click();
        QCOMPARE(lightShown(2000), 0);
        // A file that cannot be read paints nothing (not the last file).
        QVERIFY(p.pane.SetPreviewSubtitle(srt.fileName()));
        QVERIFY(!p.pane.SetPreviewSubtitle(folder.filePath(QStringLiteral("missing.srt"))));
        QCOMPARE(lightShown(2000), 0);
    }

    void volumePopupOpensAboveItsButtonAndHides() {
        Pane p(0, 100);
        p.pane.move(100, 400);
        // The pane's own, not the full-screen bar's of the same name.
        QToolButton* volume = p.pane.findChild<QFrame*>(QStringLiteral("VPlayerToolFrame"))
                                  ->findChild<QToolButton*>(QStringLiteral("btnVolume"));
        QTRY_VERIFY(volume->mapToGlobal(QPoint(0, 0)).y() > 400);
        MySliderWidget* popup = p.pane.volumePopup();
        volume->click();
        QVERIFY(popup->isVisible());
        // Its bottom-left corner on the button's top-left corner.
        QCOMPARE(popup->geometry().bottomLeft() + QPoint(0, 1), volume->mapToGlobal(QPoint(0, 0)));
        volume->click();
        QVERIFY(!popup->isVisible());
        volume->click();
        QVERIFY(popup->isVisible());
        // A press elsewhere in the program hides it.
        sendMouse(p.slider(), QEvent::MouseButtonPress, QPoint(1, 1), Qt::LeftButton,
                  Qt::LeftButton);
        QVERIFY(!popup->isVisible());
        QVERIFY(!volume->isChecked());
    }
};

PLAYER_TEST(PreviewFrameTest)
#include "PreviewFrameTest.moc"
