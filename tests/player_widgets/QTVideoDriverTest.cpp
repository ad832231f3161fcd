// The program's Qt video driver: pictures of known pixels drawn through it
// land in its target with the right colours, rows read with their pitch,
// bottom-up frames upright, other pixel formats converted; nothing is drawn
// before the first display rectangle; a driver updates only its own target.
#include <QtTest>

#include "PlayerEditorOutputFrame.h"
#include "PlayerTestRegistry.h"
#include "PlayerView.h"
#include "TestPictures.h"
#include "avbase_qtvideodriver.h"

namespace {

// A target that keeps what the driver hands it.
class RecordingTarget : public AVBased::IQtFrameTarget {
public:
    void SetFrameImage(const QImage& image) override {
        picture = image.copy();
        ++images;
    }
    void RequestFrameRepaint() override { ++repaints; }

    QImage picture;
    int images = 0;
    int repaints = 0;
};

struct DriverDeleter {
    void operator()(AVBased::QTVideoDriver* driver) const { driver->Release(); }
};
using DriverPtr = std::unique_ptr<AVBased::QTVideoDriver, DriverDeleter>;

// Draws frame into target within one picture of driver.
bool drawOne(AVBased::IVideoDriver* driver, AVBased::IRawVideoFrame* frame,
             const AVBased::RectF& target) {
    if (!driver->BeginFrame()) {
        return false;
    }
    const bool drawn = driver->DrawFrame(frame, 0, &target);
    return driver->EndFrame() && drawn;
}

// The colour at the centre of each quadrant of area in picture.
void checkQuadrants(const QImage& picture, const QRect& area, int tolerance) {
    for (int qy = 0; qy < 2; ++qy) {
        for (int qx = 0; qx < 2; ++qx) {
            const int x = area.left() + area.width() * (2 * qx + 1) / 4;
            const int y = area.top() + area.height() * (2 * qy + 1) / 4;
            const QColor expected =
                quadrantColor(qx * area.width(), qy * area.height(), area.width(), area.height());
            const QColor got = picture.pixelColor(x, y);
            QVERIFY2(near(got, expected, tolerance),
                     qPrintable(QStringLiteral("(%1,%2) is %3, expected %4")
                                    .arg(x)
                                    .arg(y)
                                    .arg(got.name(), expected.name())));
        }
    }
}

}  // namespace

class QTVideoDriverTest : public QObject {
    Q_OBJECT

private slots:
    void nothingIsDrawnBeforeTheDisplayRect() {
        RecordingTarget target;
        DriverPtr driver(new AVBased::QTVideoDriver(&target));
        TestFrame frame = makeQuadrantFrame(8, 8, 32, true);
        const AVBased::RectF area = rectOf(0, 0, 8, 8);
        const AVBased::PointF from, to;
        const AVBased::ColorRGBA red{255, 0, 0, 255};
        QVERIFY(!driver->BeginFrame());
        QVERIFY(!driver->DrawFrame(frame.frame.get(), 0, &area));
        QVERIFY(!driver->DrawLine(&from, &to, &red, AVBased::IVideoDriver::LINE_SOLID, 1));
        QVERIFY(!driver->EndFrame());
        QCOMPARE(target.images, 0);
    }

    void pictureSizeFollowsTheDisplayRect_data() {
        QTest::addColumn<float>("width");
        QTest::addColumn<float>("height");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("fractions cut") << 640.7f << 360.2f << QSize(640, 360);
        QTest::newRow("too low") << 640.0f << 9.0f << QSize(10, 10);
        QTest::newRow("empty") << 0.0f << 0.0f << QSize(10, 10);
    }

    void pictureSizeFollowsTheDisplayRect() {
        QFETCH(float, width);
        QFETCH(float, height);
        QFETCH(QSize, expected);
        RecordingTarget target;
        DriverPtr driver(new AVBased::QTVideoDriver(&target));
        const AVBased::RectF rect = rectOf(0, 0, width, height);
        driver->SetDisplayRect(&rect);
        QVERIFY(driver->BeginFrame());
        QVERIFY(driver->EndFrame());
        QCOMPARE(target.picture.size(), expected);
        QCOMPARE(target.repaints, 1);
    }

    // A 32-bit frame whose rows are padded draws with its own colours, in
    // the target rectangle only (black around it), top-down or bottom-up.
    void knownFrameDrawsWithItsColours_data() {
        QTest::addColumn<bool>("topDown");
        QTest::newRow("top-down") << true;
        QTest::newRow("bottom-up") << false;
    }

    void knownFrameDrawsWithItsColours() {
        QFETCH(bool, topDown);
        RecordingTarget target;
        DriverPtr driver(new AVBased::QTVideoDriver(&target));
        const AVBased::RectF whole = rectOf(0, 0, 100, 60);
        driver->SetDisplayRect(&whole);
        // 40 bytes of padding after each row of 64 pixels.
        TestFrame frame = makeQuadrantFrame(64, 48, 64 * 4 + 40, topDown);
        QVERIFY(drawOne(driver.get(), frame.frame.get(), rectOf(10, 6, 74, 54)));
        QCOMPARE(target.picture.size(), QSize(100, 60));
        checkQuadrants(target.picture, QRect(10, 6, 64, 48), 0);
        QCOMPARE(target.picture.pixelColor(5, 30), QColor(Qt::black));
        QCOMPARE(target.picture.pixelColor(90, 30), QColor(Qt::black));
        // The last pixel of each row is the row's own, not the padding.
        QCOMPARE(target.picture.pixelColor(73, 10), QColor(0, 255, 0));
        QCOMPARE(target.picture.pixelColor(73, 50), QColor(255, 255, 255));
    }

    // Planar 4:2:0 pictures with padded rows are converted at the size they
    // are shown.
    void otherPixelFormatsAreConverted() {
        RecordingTarget target;
        DriverPtr driver(new AVBased::QTVideoDriver(&target));
        const AVBased::RectF whole = rectOf(0, 0, 80, 60);
        driver->SetDisplayRect(&whole);
        TestFrame frame = makeQuadrantYuvFrame(64, 48, 96);
        QVERIFY(drawOne(driver.get(), frame.frame.get(), rectOf(8, 6, 72, 54)));
        checkQuadrants(target.picture, QRect(8, 6, 64, 48), 12);
        // Twice at another size: the converter follows.
        QVERIFY(drawOne(driver.get(), frame.frame.get(), rectOf(0, 0, 80, 60)));
        checkQuadrants(target.picture, QRect(0, 0, 80, 60), 12);
    }

    void linesAndFillsAreDrawn() {
        RecordingTarget target;
        DriverPtr driver(new AVBased::QTVideoDriver(&target));
        const AVBased::RectF whole = rectOf(0, 0, 40, 40);
        driver->SetDisplayRect(&whole);
        QVERIFY(driver->BeginFrame());
        const AVBased::RectF box = rectOf(0, 0, 20, 20);
        const AVBased::ColorRGBA blue{0, 0, 255, 255};
        QVERIFY(driver->FillRect(&box, &blue));
        AVBased::PointF from{0, 30};
        AVBased::PointF to{40, 30};
        const AVBased::ColorRGBA green{0, 255, 0, 255};
        QVERIFY(driver->DrawLine(&from, &to, &green, AVBased::IVideoDriver::LINE_SOLID, 3));
        QVERIFY(driver->EndFrame());
        QCOMPARE(target.picture.pixelColor(10, 10), QColor(0, 0, 255));
        QCOMPARE(target.picture.pixelColor(20, 30), QColor(0, 255, 0));
        QCOMPARE(target.picture.pixelColor(30, 10), QColor(Qt::black));
    }

    // The view's driver hands the picture to the view; the editor frame's
    // driver to that frame only.
    void eachDriverUpdatesItsOwnWidget() {
        PlayerView view;
        PlayerEditorOutputFrame output;
        view.resize(64, 48);
        output.resize(64, 48);
        view.show();
        output.show();
        QVERIFY(QTest::qWaitForWindowExposed(&output));
        TestFrame frame = makeQuadrantFrame(64, 48, 64 * 4 + 12, true);
        QVERIFY(drawOne(output.GetVideoDriver(), frame.frame.get(), output.GetDisplayRect()));
        QVERIFY(!output.GetFrameImage().isNull());
        QVERIFY(view.GetFrameImage().isNull());
        checkQuadrants(output.GetFrameImage(), QRect(0, 0, 64, 48), 0);

        QVERIFY(drawOne(view.GetVideoDriver(), frame.frame.get(), view.GetDisplayRect()));
        checkQuadrants(view.GetFrameImage(), QRect(0, 0, 64, 48), 0);
    }
};

PLAYER_TEST(QTVideoDriverTest)
#include "QTVideoDriverTest.moc"
