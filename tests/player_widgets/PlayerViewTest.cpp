// The player view: the picture rectangle with the source's aspect ratio,
// the playback slots' refusals, the background picture, full-screen keys,
// and the painting of the pictures its driver hands over.
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "FakePlayer.h"
#include "PlayerTestRegistry.h"
#include "PlayerView.h"
#include "TestPictures.h"

namespace {

// What an owner's video callback does: the frame into the view's picture
// rectangle through the view's driver.
int drawIntoView(void* user, AVBased::IRawVideoFrame* frame) {
    auto* view = static_cast<PlayerView*>(user);
    AVBased::IVideoDriver* driver = view->GetVideoDriver();
    if (driver == nullptr || !driver->BeginFrame()) {
        return 0;
    }
    const AVBased::RectF target = view->GetDisplayRect();
    driver->DrawFrame(frame, 0, &target);
    return driver->EndFrame() ? 1 : 0;
}

// The view's player with a source open (stopped).
FakePlayer* openPlayer(PlayerView& view) {
    auto* player = static_cast<FakePlayer*>(view.GetPlayer());
    player->SetAVSource(FakePlayer::anySource());
    player->Open(2, 44100, 3, 0, 3);
    return player;
}

}  // namespace

Q_DECLARE_METATYPE(AVBased::RectF)

class PlayerViewTest : public QObject {
    Q_OBJECT

private slots:
    void pictureKeepsItsAspectRatio_data() {
        QTest::addColumn<double>("itemWidth");
        QTest::addColumn<double>("itemHeight");
        QTest::addColumn<AVBased::RectF>("widget");
        QTest::addColumn<AVBased::RectF>("expected");
        QTest::newRow("wide picture, square view")
            << 1280.0 << 720.0 << rectOf(0, 0, 400, 400) << rectOf(0, 87.5f, 400, 312.5f);
        QTest::newRow("tall picture, wide view")
            << 480.0 << 640.0 << rectOf(0, 0, 400, 300) << rectOf(87.5f, 0, 312.5f, 300);
        QTest::newRow("same ratio")
            << 640.0 << 480.0 << rectOf(0, 0, 400, 300) << rectOf(0, 0, 400, 300);
        QTest::newRow("no picture size")
            << 0.0 << 0.0 << rectOf(0, 0, 400, 300) << rectOf(0, 0, 400, 300);
    }

    void pictureKeepsItsAspectRatio() {
        QFETCH(double, itemWidth);
        QFETCH(double, itemHeight);
        QFETCH(AVBased::RectF, widget);
        QFETCH(AVBased::RectF, expected);
        const AVBased::RectF fitted = PlayerView::fitPicture(widget, itemWidth, itemHeight);
        QCOMPARE(fitted.left, expected.left);
        QCOMPARE(fitted.top, expected.top);
        QCOMPARE(fitted.right, expected.right);
        QCOMPARE(fitted.bottom, expected.bottom);
    }

    // The rectangle the owner draws into follows resizes once a source is
    // open; without one it is the whole view.
    void displayRectFollowsTheView() {
        PlayerView view;
        view.resize(400, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.SetPlayItemWidthAndHeight(1280, 720);
        QCOMPARE(view.GetDisplayRect().bottom, 400.0f);
        openPlayer(view);
        QVERIFY(view.Play());
        QCOMPARE(view.GetDisplayRect().top, 87.5f);
        QCOMPARE(view.GetDisplayRect().bottom, 312.5f);
        view.resize(800, 400);
        QVERIFY(qAbs(view.GetDisplayRect().left - (400 - 1280.0 * 200 / 720)) < 0.001);
        QCOMPARE(view.GetWidgetRect().right, 800.0f);
    }

    void audioOnlySourceShowsTheBackground() {
        PlayerView view;
        view.SetDisplayMode(PlayerView::DISPLAY_VIDEO);
        view.SetPlayItemWidthAndHeight(0, 0);
        QCOMPARE(view.GetDisplayMode(), int(PlayerView::DISPLAY_PICTURE));
    }

    // Each slot refuses the states in which it means nothing and leaves the
    // player alone.
    void playbackSlotsRefuseMeaninglessStates() {
        PlayerView view;
        FakePlayer* player = openPlayer(view);
        QVERIFY(view.Play());
        QCOMPARE(player->plays.load(), 1);
        QVERIFY(!view.Play());
        QCOMPARE(player->plays.load(), 1);
        QVERIFY(view.Pause());
        QVERIFY(!view.Pause());
        QCOMPARE(player->pauses.load(), 1);
        QVERIFY(view.Stop());
        QCOMPARE(player->GetState(), int(AVBased::PLAYER_NO_SOURCE));
        const int closes = player->closes.load();
        QVERIFY(!view.Stop());
        player->SetAVSource(FakePlayer::anySource());
        player->Open(2, 44100, 3, 0, 3);
        QCOMPARE(player->GetState(), int(AVBased::PLAYER_STOPPED));
        QVERIFY(!view.Stop());
        QCOMPARE(player->closes.load(), closes);
    }

    void backgroundImageKeepsTheOldPictureOnFailure() {
        QTemporaryDir folder;
        const QString good = folder.filePath(QStringLiteral("back.png"));
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QVERIFY(picture.save(good));
        const QString bad = folder.filePath(QStringLiteral("not_a_picture.png"));
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("text");
        file.close();

        PlayerView view;
        QVERIFY(view.setBackgroundImage(good));
        QVERIFY(!view.setBackgroundImage(bad));
        QVERIFY(!view.setBackgroundImage(folder.filePath(QStringLiteral("missing.png"))));
        QCOMPARE(view.backgroundImage(), good);
        view.setProperty("backgroundImage", bad);
        QCOMPARE(view.property("backgroundImage").toString(), good);
    }

    void keysAreIgnoredOutsideFullScreen() {
        PlayerView view;
        view.show();
        QSignalSpy toggles(&view, &PlayerView::changePlayState);
        QSignalSpy next(&view, &PlayerView::playNextItem);
        QTest::keyClick(&view, Qt::Key_Space);
        QTest::keyClick(&view, Qt::Key_Right);
        QCOMPARE(toggles.count(), 0);
        QCOMPARE(next.count(), 0);
    }

    // The picture the driver hands over is what the view paints while
    // playing; a paused view whose picture is of another size has the
    // player present it again.
    void paintsTheDriversPicture() {
        PlayerView view;
        view.resize(64, 48);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        FakePlayer* player = openPlayer(view);
        player->SetVideoCallback(&drawIntoView, &view);
        view.SetDisplayMode(PlayerView::DISPLAY_VIDEO);
        view.SetPlayItemWidthAndHeight(64, 48);
        QVERIFY(view.Play());
        TestFrame frame = makeQuadrantFrame(64, 48, 64 * 4 + 8, true);
        QCOMPARE(player->present(frame.frame.get()), 1);
        const QImage shown = view.grab().toImage();
        QCOMPARE(shown.pixelColor(16, 12), QColor(255, 0, 0));
        QCOMPARE(shown.pixelColor(48, 36), QColor(255, 255, 255));

        // Paused at another size: one refresh, not a repaint loop.
        player->setPicture(frame.frame.get());
        QVERIFY(view.Pause());
        view.resize(80, 60);
        QTRY_VERIFY(player->refreshes.load() >= 1);
        QTRY_COMPARE(view.GetFrameImage().size(), QSize(80, 60));
        const int refreshes = player->refreshes.load();
        view.repaint();
        QTest::qWait(50);
        QCOMPARE(player->refreshes.load(), refreshes);

        // Stopping closes the source and forgets the picture.
        QVERIFY(view.Stop());
        QVERIFY(view.GetFrameImage().isNull());
        player->SetVideoCallback(nullptr, nullptr);
    }

    void viewWithoutDriverKeepsWorking() {
        PlayerView view;
        QVERIFY(!view.buildIVideoDriver(AVBased::PIXEL_FORMAT_YUV420P, 0));
        QVERIFY(view.GetVideoDriver() == nullptr);
        view.resize(50, 50);
        view.show();
        openPlayer(view);
        QVERIFY(view.Play());
        QVERIFY(view.buildIVideoDriver(AVBased::PIXEL_FORMAT_RGB32, 0));
        QVERIFY(view.GetVideoDriver() != nullptr);
    }
};

PLAYER_TEST(PlayerViewTest)
#include "PlayerViewTest.moc"
