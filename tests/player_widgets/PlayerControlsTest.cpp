// The seek slider, the volume pop-up and the full-screen control bar.
#include <QSignalSpy>
#include <QSlider>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest>

#include "FakePlayer.h"
#include "MyPlayerCtrWidget.h"
#include "MySliderWidget.h"
#include "PlayerSlider.h"
#include "PlayerTestRegistry.h"
#include "PlayerTimeTracker.h"
#include "TaskItem.h"

class PlayerControlsTest : public QObject {
    Q_OBJECT

private slots:
    // A click far from the handle jumps there; one near it is the slider's
    // own business.
    void sliderClickJumpsWhenFar_data() {
        QTest::addColumn<int>("handle");
        QTest::addColumn<int>("clickX");
        QTest::addColumn<int>("expected");
        QTest::newRow("left end, handle in the middle") << 5000 << 0 << 0;
        QTest::newRow("right part") << 0 << 750 << 7500;
        // The slider's own handling moves by a page step at most.
        QTest::newRow("within the jump distance") << 5000 << 520 << -1;
    }

    void sliderClickJumpsWhenFar() {
        QFETCH(int, handle);
        QFETCH(int, clickX);
        QFETCH(int, expected);
        PlayerSlider slider;
        slider.resize(1000, 20);
        slider.show();
        slider.setValue(handle);
        QSignalSpy begins(&slider, &PlayerSlider::signal_mousePress_begin);
        QSignalSpy ends(&slider, &PlayerSlider::signal_mousePress_end);
        sendMouse(&slider, QEvent::MouseButtonPress, QPoint(clickX, 10), Qt::LeftButton,
                  Qt::LeftButton);
        if (expected >= 0) {
            QCOMPARE(slider.value(), expected);
        } else {
            QVERIFY(qAbs(slider.sliderPosition() - handle) <= slider.pageStep());
        }
        QCOMPARE(begins.count(), 1);
        QCOMPARE(ends.count(), 1);
        QSignalSpy releaseBegins(&slider, &PlayerSlider::signal_mouseRelease_begin);
        QSignalSpy releaseEnds(&slider, &PlayerSlider::signal_mouseRelease_end);
        sendMouse(&slider, QEvent::MouseButtonRelease, QPoint(clickX, 10), Qt::LeftButton,
                  Qt::NoButton);
        QCOMPARE(releaseBegins.count(), 1);
        QCOMPARE(releaseEnds.count(), 1);
    }

    void rightPressOnlyEndsAndWheelDoesNothing() {
        PlayerSlider slider;
        slider.resize(1000, 20);
        slider.show();
        slider.setValue(5000);
        QSignalSpy begins(&slider, &PlayerSlider::signal_mousePress_begin);
        QSignalSpy ends(&slider, &PlayerSlider::signal_mousePress_end);
        sendMouse(&slider, QEvent::MouseButtonPress, QPoint(0, 10), Qt::RightButton,
                  Qt::RightButton);
        QCOMPARE(begins.count(), 0);
        QCOMPARE(ends.count(), 1);
        QCOMPARE(slider.value(), 5000);
        QWheelEvent wheel(QPointF(500, 10), QPointF(slider.mapToGlobal(QPoint(500, 10))), QPoint(),
                          QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&slider, &wheel);
        QCOMPARE(slider.value(), 5000);
    }

    void disabledSliderDoesNotSeek() {
        PlayerSlider slider;
        slider.resize(1000, 20);
        slider.setEnabled(false);
        QSignalSpy begins(&slider, &PlayerSlider::signal_mousePress_begin);
        QSignalSpy releaseBegins(&slider, &PlayerSlider::signal_mouseRelease_begin);
        sendMouse(&slider, QEvent::MouseButtonPress, QPoint(900, 10), Qt::LeftButton,
                  Qt::LeftButton);
        sendMouse(&slider, QEvent::MouseButtonRelease, QPoint(900, 10), Qt::LeftButton,
                  Qt::NoButton);
        QCOMPARE(begins.count(), 0);
        QCOMPARE(releaseBegins.count(), 0);
        QCOMPARE(slider.value(), 0);
    }

    void popupMuteRestoresTheVolume() {
        MySliderWidget popup(nullptr);
        popup.show();
        QCOMPARE(popup.slider()->maximum(), 100);
        QCOMPARE(popup.volume(), 100);
        // At 0 from the start of the run the saved volume is the full one.
        popup.slider()->setValue(0);
        popup.muteButton()->click();
        QCOMPARE(popup.volume(), 100);
        QVERIFY(!popup.muteButton()->isChecked());

        popup.slider()->setValue(60);
        popup.muteButton()->click();
        QCOMPARE(popup.volume(), 0);
        QCOMPARE(popup.slider()->value(), 0);
        QVERIFY(popup.muteButton()->isChecked());
        popup.muteButton()->click();
        QCOMPARE(popup.volume(), 60);
        QCOMPARE(popup.slider()->value(), 60);
        QVERIFY(!popup.muteButton()->isChecked());

        // Touching the slider after a mute unmarks the button.
        popup.muteButton()->click();
        QVERIFY(popup.muteButton()->isChecked());
        QTest::keyClick(popup.slider(), Qt::Key_Up);
        QVERIFY(!popup.muteButton()->isChecked());
        QCOMPARE(popup.volume(), 1);
    }

    // The bar's play button by the player's state: playing asks for a
    // pause, paused or without a source for play, stopped for nothing.
    void barPlayButtonFollowsThePlayer_data() {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("plays");
        QTest::addColumn<int>("pauses");
        QTest::newRow("playing") << int(AVBased::PLAYER_PLAYING) << 0 << 1;
        QTest::newRow("paused") << int(AVBased::PLAYER_PAUSED) << 1 << 0;
        QTest::newRow("no source") << int(AVBased::PLAYER_NO_SOURCE) << 1 << 0;
        QTest::newRow("stopped") << int(AVBased::PLAYER_STOPPED) << 0 << 0;
    }

    void barPlayButtonFollowsThePlayer() {
        QFETCH(int, state);
        QFETCH(int, plays);
        QFETCH(int, pauses);
        FakePlayer player;
        player.state = state;
        MyPlayerCtrWidget bar(nullptr);
        bar.setPlayer(&player);
        QSignalSpy playClicks(&bar, &MyPlayerCtrWidget::btnPlayClicked);
        QSignalSpy pauseClicks(&bar, &MyPlayerCtrWidget::btnPauseClicked);
        bar.findChild<QToolButton*>(QStringLiteral("btnPlay"))->click();
        QCOMPARE(playClicks.count(), plays);
        QCOMPARE(pauseClicks.count(), pauses);
    }

    // Setting the task again and again keeps one timer connection: each
    // change of position is reported once; without a task nothing ticks.
    void barTrackerReportsEachChangeOnce() {
        FakePlayer player;
        MyPlayerCtrWidget bar(nullptr);
        bar.setPlayer(&player);
        TaskItem task(nullptr);
        task.SetStartTime(10.0);
        task.SetDuration(100.0);
        bar.setPlayingItem(&task);
        bar.setPlayingItem(&task);
        bar.setPlayingItem(&task);
        QSignalSpy reports(bar.tracker(), &PlayerTimeTracker::sig_playTimeChange);
        player.position = 60000;
        QTRY_COMPARE(reports.count(), 1);
        QTest::qWait(150);
        QCOMPARE(reports.count(), 1);
        auto* slider = bar.findChild<QSlider*>(QStringLiteral("playSlider"));
        QCOMPARE(slider->value(), slider->maximum() / 2);

        bar.setPlayingItem(nullptr);
        QVERIFY(!bar.tracker()->isRunning());
        player.position = 70000;
        QTest::qWait(150);
        QCOMPARE(reports.count(), 1);
    }

    void barVolumeButtonMutesAndRestores() {
        MyPlayerCtrWidget bar(nullptr);
        auto* volume = bar.findChild<QToolButton*>(QStringLiteral("btnVolume"));
        bar.GetVolumeSlider()->setValue(250);
        QCOMPARE(bar.volume(), 250);
        volume->click();
        QCOMPARE(bar.volume(), 0);
        QCOMPARE(bar.GetVolumeSlider()->value(), 0);
        volume->click();
        QCOMPARE(bar.volume(), 250);
        QCOMPARE(bar.GetVolumeSlider()->value(), 250);
    }
};

PLAYER_TEST(PlayerControlsTest)
#include "PlayerControlsTest.moc"
