// Pictures not meant to be seen as stored, through the real main window
// over the real player, AV manager and converter: a 16:9 DVD title authored
// with dvdauthor and an MP4 with wide pixels keep the shape they are seen
// at in the preview pane, in both editor previews and in the converted
// file (the default profile's "original" size filled by Fit); a phone clip
// whose display matrix asks for a quarter turn is listed at its upright
// size and shows upright in the pane, in a snapshot, in the editor and in
// the converted file, its crop and its watermark placed on the upright
// picture; a clip whose matrix mirrors it before the turn shows mirrored
// everywhere, not upside down.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "AVBased/player.h"
#include "ConversionDialog.h"
#include "ConversionWait.h"
#include "DiscFixtures.h"
#include "ImageWatermarkPage.h"
#include "ImportFixtures.h"
#include "ImportTestRegistry.h"
#include "MyVideoEditorDialogClass.h"
#include "PlayerEditorOutputFrame.h"
#include "PlayerView.h"
#include "PreviewFrame.h"
#include "ShapeFixtures.h"
#include "SliderField.h"
#include "TaskItem.h"
#include "TaskItemTreeView.h"
#include "TestSupport.h"
#include "VideoEditorDialog.h"
#include "mymainwindow.h"

namespace {

constexpr int kPlayTimeoutMs = 20000;
constexpr double kWide = 16.0 / 9;

double shapeOf(const AVBased::RectF& r) {
    return r.bottom > r.top ? (r.right - r.left) / (r.bottom - r.top) : 0;
}

double shapeOf(const QRect& r) {
    return r.height() > 0 ? double(r.width()) / r.height() : 0;
}

ShapeFixtures::Rgb rgbOf(QRgb p) {
    return {qRed(p), qGreen(p), qBlue(p)};
}

// Where the picture is in a drawn preview: the box of every pixel of one of
// the picture's colours (the background, the output area and any
// letterboxing have none of them).
QRect pictureBox(const QImage& image, const std::vector<ShapeFixtures::Rgb>& colours) {
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const ShapeFixtures::Rgb p = rgbOf(image.pixel(x, y));
            for (const ShapeFixtures::Rgb& c : colours) {
                if (ShapeFixtures::alike(p, c, 40)) {
                    box |= QRect(x, y, 1, 1);
                    break;
                }
            }
        }
    }
    return box;
}

// The mean colour of the middle half of quarter q (0 top left .. 3 bottom
// right) of box in image.
ShapeFixtures::Rgb quarterOf(const QImage& image, const QRect& box, int q) {
    const int w = box.width() / 2;
    const int h = box.height() / 2;
    const QRect inner(box.left() + (q % 2) * w + w / 4, box.top() + (q / 2) * h + h / 4, w / 2,
                      h / 2);
    long r = 0, g = 0, b = 0, n = 0;
    for (int y = inner.top(); y <= inner.bottom(); ++y) {
        for (int x = inner.left(); x <= inner.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            r += qRed(p);
            g += qGreen(p);
            b += qBlue(p);
            ++n;
        }
    }
    n = std::max(n, 1L);
    return {int(r / n), int(g / n), int(b / n)};
}

// Whether the four quarters of box in image look like those of the picture
// the ffmpeg command line shows.
bool sameQuarters(const QImage& image, const QRect& box, const ShapeFixtures::Picture& shown) {
    for (int q = 0; q < 4; ++q) {
        if (!ShapeFixtures::alike(quarterOf(image, box, q), shown.quarter(q), 48)) {
            return false;
        }
    }
    return true;
}

}  // namespace

class PictureShapeRoadTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void wideDiscTitleKeepsItsShape();
    void fileWithWidePixelsKeepsItsShape();
    void turnedClipIsUprightEverywhere();
    void mirroredClipIsMirroredEverywhere();

private:
    QString path(const QString& relative) const {
        return QString::fromStdString(m_folder->path()) + QLatin1Char('/') + relative;
    }
    TaskItemTreeView* view() const {
        return m_window->findChild<TaskItemTreeView*>(QStringLiteral("TaskTreeView"));
    }
    PreviewFrame* pane() const {
        return m_window->findChild<PreviewFrame*>(QStringLiteral("playerFrame"));
    }
    VideoEditorDialog* editor() const { return m_window->findChild<VideoEditorDialog*>(); }
    ConversionDialog* dialog() const { return m_window->findChild<ConversionDialog*>(); }

    // Plays the selected task in the preview pane until a picture is drawn;
    // "" when one was, else what went wrong.
    [[nodiscard]] QString playInPane();
    // Opens the editor on the selected task and waits for both previews; ""
    // when they show, else what went wrong.
    [[nodiscard]] QString openEditor();
    // Pauses the pane and saves a snapshot (PNG) of what it shows; false
    // when no snapshot could be taken.
    [[nodiscard]] bool pauseAndSnapshot(QImage& snapshot);
    // Converts the checked tasks into folder with the default profile; ""
    // when the batch completed, else what went wrong.
    [[nodiscard]] QString convertInto(const QString& folder);
    // Imports clip, copied to "src/<name>", as the only task and selects
    // it: it is listed at the size of shown, the picture as the ffmpeg
    // command line shows it, whose quarters become the colours looked for.
    // Then plays it in the pane, which shows the quarters of shown, and
    // takes a snapshot, which is shown. A failed check ends the calling
    // test (QTest::currentTestFailed).
    void importAndExpectShown(const std::string& clip, const QString& name,
                              const ShapeFixtures::Picture& shown);
    // The preview pane, both editor previews and the converted file of the
    // selected task show the picture at shape (width / height); the file
    // is output.
    void expectShapeEverywhere(double shape, const QString& output);

    std::unique_ptr<TestSupport::TempDir> m_folder;
    std::unique_ptr<MyMainWindow> m_window;
    std::unique_ptr<BoxAnswerer> m_boxes;
    // The colours of the picture being looked at.
    std::vector<ShapeFixtures::Rgb> m_colours;
};

IMPORT_TEST(PictureShapeRoadTest)

void PictureShapeRoadTest::initTestCase() {
    m_folder = std::make_unique<TestSupport::TempDir>();
    m_boxes = std::make_unique<BoxAnswerer>();
    m_window = std::make_unique<MyMainWindow>(nullptr, nullptr);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    if (pane()->GetPlayer() == nullptr) {
        QSKIP("the player library is not beside the program");
    }
}

void PictureShapeRoadTest::cleanup() {
    if (editor()->isVisible()) {
        editor()->form()->btnCancel->click();
        QTRY_VERIFY(!editor()->isVisible());
    }
    m_window->MainUiPlayerClose();
    m_window->on_clearButton_clicked();
    m_boxes->clear();
}

void PictureShapeRoadTest::cleanupTestCase() {
    m_window.reset();
    m_boxes.reset();
    m_folder.reset();
}

QString PictureShapeRoadTest::playInPane() {
    auto* play = m_window->findChild<QToolButton*>(QStringLiteral("playButton"));
    if (!QTest::qWaitFor([&] { return play->isEnabled(); }, 5000)) {
        return QStringLiteral("Play could not be pressed");
    }
    play->click();
    if (!QTest::qWaitFor(
            [&] { return pane()->GetPlayer()->GetState() == int(AVBased::PLAYER_PLAYING); },
            kPlayTimeoutMs)) {
        return QStringLiteral("the pane did not play (state %1)")
            .arg(pane()->GetPlayer()->GetState());
    }
    if (!QTest::qWaitFor(
            [&] { return !pictureBox(pane()->GetView()->GetFrameImage(), m_colours).isEmpty(); },
            kPlayTimeoutMs)) {
        return QStringLiteral("the pane drew no picture of the clip's colours");
    }
    return QString();
}

QString PictureShapeRoadTest::openEditor() {
    m_window->MainUiPlayerClose();
    // As a person opens it: the selected task's edit button.
    auto* edit = m_window->findChild<QAbstractButton*>(QStringLiteral("editButton"));
    if (edit == nullptr || !QTest::qWaitFor([&] { return edit->isEnabled(); }, 5000)) {
        return QStringLiteral("Edit could not be pressed");
    }
    QTest::mouseClick(edit, Qt::LeftButton);
    if (!QTest::qWaitFor([&] { return editor()->isVisible(); }, 5000) ||
        !QTest::qWaitForWindowExposed(editor())) {
        return QStringLiteral("the editor did not show");
    }
    if (!QTest::qWaitFor(
            [&] { return editor()->GetPlayer()->GetState() == int(AVBased::PLAYER_PLAYING); },
            kPlayTimeoutMs)) {
        return QStringLiteral("the editor did not play (state %1)")
            .arg(editor()->GetPlayer()->GetState());
    }
    if (!QTest::qWaitFor(
            [&] {
                return !pictureBox(editor()->GetOutputFrame()->GetFrameImage(), m_colours)
                            .isEmpty();
            },
            kPlayTimeoutMs)) {
        return QStringLiteral("the editor's output preview drew no picture of the clip's colours");
    }
    return QString();
}

bool PictureShapeRoadTest::pauseAndSnapshot(QImage& snapshot) {
    QTemporaryDir snapshots;
    pane()->SetSnapshotPath(snapshots.path());
    pane()->SetSnapshotFormat(1);
    m_window->MainUiPlayerPause();
    auto* capture = m_window->findChild<QToolButton*>(QStringLiteral("captureButton"));
    if (!QTest::qWaitFor([&] { return capture->isEnabled(); }, 5000)) {
        return false;
    }
    capture->click();
    snapshot = QImage(pane()->lastSnapshotPath());
    return !snapshot.isNull();
}

void PictureShapeRoadTest::importAndExpectShown(const std::string& clip, const QString& name,
                                                const ShapeFixtures::Picture& shown) {
    m_colours = {shown.quarter(0), shown.quarter(1), shown.quarter(2), shown.quarter(3)};
    QVERIFY(ImportFixtures::copyTo(QString::fromStdString(clip), path("src/" + name)));
    m_window->importTaskList({path("src/" + name)});
    QTRY_COMPARE_WITH_TIMEOUT(view()->GetTaskCount(), 1, 30000);
    view()->SelectRow(0);
    m_window->shouldSelectItem();
    TaskItem* task = m_window->selectedItem();
    QVERIFY(task != nullptr);
    QCOMPARE(int(task->m_dSourceVideoWidth), shown.width);
    QCOMPARE(int(task->m_dSourceVideoHeight), shown.height);

    VERIFY_NOTHING_WRONG(playInPane());
    QTRY_VERIFY_WITH_TIMEOUT(
        sameQuarters(pane()->GetView()->GetFrameImage(),
                     pictureBox(pane()->GetView()->GetFrameImage(), m_colours), shown),
        kPlayTimeoutMs);
    QImage snapshot;
    QVERIFY(pauseAndSnapshot(snapshot));
    QCOMPARE(snapshot.size(), QSize(shown.width, shown.height));
    QVERIFY(sameQuarters(snapshot, snapshot.rect(), shown));
}

QString PictureShapeRoadTest::convertInto(const QString& folder) {
    QDir().mkpath(folder);
    ImportFixtures::selectOutputFolder(
        m_window->findChild<QComboBox*>(QStringLiteral("outputComboBox")), folder);
    m_window->on_converterButton_clicked();
    return ConversionWait::untilConfirmed(dialog(), 180000);
}

void PictureShapeRoadTest::expectShapeEverywhere(double shape, const QString& output) {
    VERIFY_NOTHING_WRONG(playInPane());
    const double paneShape = shapeOf(pane()->GetView()->GetDisplayRect());
    QVERIFY2(std::fabs(paneShape - shape) < 0.02, qPrintable(QString::number(paneShape)));
    const QRect drawn = pictureBox(pane()->GetView()->GetFrameImage(), m_colours);
    QVERIFY2(std::fabs(shapeOf(drawn) - shape) < 0.05, qPrintable(QString::number(shapeOf(drawn))));

    VERIFY_NOTHING_WRONG(openEditor());
    const double original = shapeOf(editor()->GetPlayerView()->GetDisplayRect());
    QVERIFY2(std::fabs(original - shape) < 0.02, qPrintable(QString::number(original)));
    // The output preview fills its area ("Original" size, Fit): the whole
    // picture, at its shape.
    QTest::qWait(300);
    const QRect edited = pictureBox(editor()->GetOutputFrame()->GetFrameImage(), m_colours);
    QVERIFY2(std::fabs(shapeOf(edited) - shape) < 0.05,
             qPrintable(QString::number(shapeOf(edited))));
    editor()->form()->btnCancel->click();
    QTRY_VERIFY(!editor()->isVisible());

    VERIFY_NOTHING_WRONG(convertInto(QFileInfo(output).path()));
    const ShapeFixtures::VideoFacts facts = ShapeFixtures::videoFacts(output.toStdString());
    QVERIFY2(facts.readable, qPrintable(output));
    QVERIFY2(std::fabs(facts.shownAspect() - shape) < 0.02,
             qPrintable(QStringLiteral("%1x%2, pixels %3")
                            .arg(facts.width)
                            .arg(facts.height)
                            .arg(facts.pixelAspect)));
}

void PictureShapeRoadTest::wideDiscTitleKeepsItsShape() {
    const int c = DiscFixtures::kWideColour;
    m_colours = {{(c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF}};
    const QString disc = QString::fromStdString(DiscFixtures::wideDvdFolder());
    QVERIFY2(!disc.isEmpty(), "the 16:9 disc could not be authored");
    ImportFixtures::answerFileDialog(disc, [this] { m_window->LoadDiscFolder(); });
    QTRY_COMPARE_WITH_TIMEOUT(view()->GetTaskCount(), 1, 30000);
    TaskItem* title = view()->GetTask(0)->Child(0);
    QVERIFY(title != nullptr);
    view()->SelectTask(title);
    m_window->shouldSelectItem();
    QCOMPARE(m_window->selectedItem(), title);
    expectShapeEverywhere(kWide, path("disc-out/Title01.mp4"));
}

void PictureShapeRoadTest::fileWithWidePixelsKeepsItsShape() {
    const int c = ShapeFixtures::kPlainColour;
    m_colours = {{(c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF}};
    const QString clip = QString::fromStdString(ShapeFixtures::anamorphicClip("mp4"));
    QVERIFY(!clip.isEmpty());
    QVERIFY(ImportFixtures::copyTo(clip, path("src/wide.mp4")));
    m_window->importTaskList({path("src/wide.mp4")});
    QTRY_COMPARE_WITH_TIMEOUT(view()->GetTaskCount(), 1, 30000);
    view()->SelectRow(0);
    m_window->shouldSelectItem();
    expectShapeEverywhere(kWide, path("file-out/wide.mp4"));
    if (QTest::currentTestFailed()) {
        return;
    }

    // A snapshot is saved as the picture is seen, with square pixels.
    VERIFY_NOTHING_WRONG(playInPane());
    QImage snapshot;
    QVERIFY(pauseAndSnapshot(snapshot));
    QCOMPARE(snapshot.size(), QSize(426, 240));

    // A quarter turn in the editor: the picture stands, its wide pixels
    // now tall, at 9:16 in the output preview.
    VERIFY_NOTHING_WRONG(openEditor());
    editor()->form()->tabWidget->setCurrentIndex(MyVideoEditorDialogClass::PAGE_EFFECT);
    editor()->form()->turnRightButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(
        std::fabs(shapeOf(pictureBox(editor()->GetOutputFrame()->GetFrameImage(), m_colours)) -
                  1 / kWide) < 0.05,
        kPlayTimeoutMs);
}

void PictureShapeRoadTest::turnedClipIsUprightEverywhere() {
    const std::string& clip = ShapeFixtures::turnedClip(90);
    QVERIFY(!clip.empty());
    const ShapeFixtures::Picture shown = ShapeFixtures::shownPicture(clip, 0.5);
    QVERIFY(!shown.empty());
    const double upright = double(shown.width) / shown.height;
    QVERIFY(upright < 1);
    // Listed upright; the pane, and a snapshot of what it shows.
    importAndExpectShown(clip, QStringLiteral("phone.mp4"), shown);
    if (QTest::currentTestFailed()) {
        return;
    }
    QVERIFY(std::fabs(shapeOf(pane()->GetView()->GetDisplayRect()) - upright) < 0.02);

    // The editor: both previews upright; the left half cut away leaves the
    // right half, and the watermark sits where the upright picture says.
    VERIFY_NOTHING_WRONG(openEditor());
    QVERIFY(std::fabs(shapeOf(editor()->GetPlayerView()->GetDisplayRect()) - upright) < 0.02);
    QTRY_VERIFY_WITH_TIMEOUT(
        sameQuarters(editor()->GetOutputFrame()->GetFrameImage(),
                     pictureBox(editor()->GetOutputFrame()->GetFrameImage(), m_colours), shown),
        kPlayTimeoutMs);
    MyVideoEditorDialogClass* ui = editor()->form();
    ui->tabWidget->setCurrentIndex(MyVideoEditorDialogClass::PAGE_CROP);
    // The left third cut away (the crop keeps a width of at least
    // sqrt(32 x height)): what is left is two thirds wide, the right
    // quarters in its middle.
    const int cropLeft = shown.width / 3;
    const int cropWidth = shown.width - cropLeft;
    ui->SimplespinBoxLeft->setValue(cropLeft);
    ui->SimplesCropSizeWidth->setValue(cropWidth);
    QCOMPARE(ui->SimplespinBoxLeft->value(), cropLeft);
    QCOMPARE(ui->SimplesCropSizeWidth->value(), cropWidth);
    const QString logo = path("logo.png");
    QImage red(16, 16, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(logo));
    ImageWatermarkPage* image = ui->imageWatermarkPage;
    ui->tabWidget->setCurrentIndex(MyVideoEditorDialogClass::PAGE_IMAGE_WATERMARK);
    image->findChild<QCheckBox*>(QStringLiteral("imgWatermarkEnableCheckBox"))->setChecked(true);
    QVERIFY(image->takeChosenFile(logo));
    // Near the bottom of the cropped picture, whose height is the upright
    // picture's.
    const int logoTop = shown.height - 40;
    image->leftField()->set(8);
    image->topField()->set(logoTop);
    image->widthField()->set(16);
    image->heightField()->set(16);
    ui->tabWidget->setCurrentIndex(MyVideoEditorDialogClass::PAGE_CROP);
    const auto croppedShown = [&] {
        const QImage drawn = editor()->GetOutputFrame()->GetFrameImage();
        const QRect box = pictureBox(drawn, m_colours);
        // In the middle, the right quarters: above and below.
        const QPoint above(box.center().x(), box.top() + box.height() / 4);
        const QPoint below(box.center().x(), box.top() + box.height() * 3 / 4);
        return std::fabs(shapeOf(box) - double(cropWidth) / shown.height) < 0.05 &&
               ShapeFixtures::alike(rgbOf(drawn.pixel(above)), shown.quarter(1), 48) &&
               ShapeFixtures::alike(rgbOf(drawn.pixel(below)), shown.quarter(3), 48);
    };
    QTRY_VERIFY_WITH_TIMEOUT(croppedShown(), kPlayTimeoutMs);
    ui->btnOK->click();
    QTRY_VERIFY(!editor()->isVisible());

    const QString output = path("phone-out/phone.mp4");
    VERIFY_NOTHING_WRONG(convertInto(QFileInfo(output).path()));
    const ShapeFixtures::VideoFacts facts = ShapeFixtures::videoFacts(output.toStdString());
    QVERIFY(!facts.turned);
    // The default profile's "original" size is the upright picture's; Fit
    // puts the cropped picture in its middle, at its own scale.
    QCOMPARE(facts.width, shown.width);
    QCOMPARE(facts.height, shown.height);
    const ShapeFixtures::Picture out = ShapeFixtures::shownPicture(output.toStdString(), 1.0);
    QVERIFY(!out.empty());
    const int bar = (shown.width - cropWidth) / 2;
    QVERIFY(ShapeFixtures::alike(out.mean(0, 0, bar - 4, out.height), {0, 0, 0}, 16));
    QVERIFY(ShapeFixtures::alike(out.mean(out.width / 2, out.height / 8, 8, 8), shown.quarter(1)));
    QVERIFY(
        ShapeFixtures::alike(out.mean(out.width / 2, out.height * 5 / 8, 8, 8), shown.quarter(3)));
    QVERIFY(ShapeFixtures::alike(out.mean(bar + 11, logoTop + 3, 10, 10), {255, 0, 0}, 60));
}

void PictureShapeRoadTest::mirroredClipIsMirroredEverywhere() {
    // Mirrored left to right, then a quarter turn clockwise: shown white,
    // green over blue, red.
    const std::string& clip = ShapeFixtures::mirroredClip(90);
    QVERIFY(!clip.empty());
    const ShapeFixtures::Picture shown = ShapeFixtures::shownPicture(clip, 0.5);
    QVERIFY(ShapeFixtures::showsQuarters(shown, "WGBR"));
    importAndExpectShown(clip, QStringLiteral("mirrored.mp4"), shown);
    if (QTest::currentTestFailed()) {
        return;
    }

    // Both editor previews.
    VERIFY_NOTHING_WRONG(openEditor());
    const std::function<QImage()> previews[] = {
        [this] { return editor()->GetPlayerView()->GetFrameImage(); },
        [this] { return editor()->GetOutputFrame()->GetFrameImage(); }};
    for (const std::function<QImage()>& drawn : previews) {
        QTRY_VERIFY_WITH_TIMEOUT(sameQuarters(drawn(), pictureBox(drawn(), m_colours), shown),
                                 kPlayTimeoutMs);
    }
    editor()->form()->btnCancel->click();
    QTRY_VERIFY(!editor()->isVisible());

    const QString output = path("mirrored-out/mirrored.mp4");
    VERIFY_NOTHING_WRONG(convertInto(QFileInfo(output).path()));
    const ShapeFixtures::VideoFacts facts = ShapeFixtures::videoFacts(output.toStdString());
    QVERIFY(!facts.turned);
    QCOMPARE(facts.width, shown.width);
    QCOMPARE(facts.height, shown.height);
    QVERIFY(ShapeFixtures::showsQuarters(ShapeFixtures::shownPicture(output.toStdString(), 1.0),
                                         "WGBR"));
}

#include "PictureShapeRoadTest.moc"
