// The editor's watermark pages in the real main window, over the real
// player, AV manager and converter: a picture and a Chinese text set on the
// pages show in the output preview and, after OK, in the converted file at
// the same places; dragging the marked box on the output preview moves the
// watermark by the pointer's distance times the preview's scale, clamped at
// the picture's edge; a task whose watermark file cannot be drawn is named
// in the run log and keeps its other edits.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>
#include <cmath>
#include <functional>
#include <memory>

#include "AVBased/player.h"
#include "ColorListEditor.h"
#include "ConversionDialog.h"
#include "ConversionWait.h"
#include "EditorFixtures.h"
#include "ImageWatermarkPage.h"
#include "ImportFixtures.h"
#include "ImportTestRegistry.h"
#include "MyVideoEditorDialogClass.h"
#include "PlayerEditorOutputFrame.h"
#include "PreviewGeometry.h"
#include "SliderField.h"
#include "TaskItem.h"
#include "TaskItemTreeView.h"
#include "TestSupport.h"
#include "TextWatermarkPage.h"
#include "VideoEditorDialog.h"
#include "mymainwindow.h"

namespace {

using EditorFixtures::probe;
using EditorFixtures::psnr;

// The logo: 64 x 64 of pure red, at left 30, top 10 of the picture.
constexpr int kLogoLeft = 30;
constexpr int kLogoTop = 10;
constexpr int kLogo = 64;
// The text: green, where the gradient never is (its blue is always 110).
const char* const kText = "\xE6\xB0\xB4\xE5\x8D\xB0 Tarvo";  // "水印 Tarvo"
constexpr int kTextLeft = 40;
constexpr int kTextTop = 150;

bool isRed(QRgb p) {
    return qRed(p) > 200 && qGreen(p) < 70 && qBlue(p) < 70;
}

bool isTextGreen(QRgb p) {
    return qGreen(p) > 170 && qRed(p) < 90 && qBlue(p) < 70;
}

// Pixels of picture (kWidth x kHeight after scaling) inside box that test
// says yes to.
int countIn(const QImage& picture, const QRect& box, const std::function<bool(QRgb)>& test) {
    int count = 0;
    const QRect inside = box.intersected(picture.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            count += test(picture.pixel(x, y)) ? 1 : 0;
        }
    }
    return count;
}

// The picture part of image, a frame of output shape aspect showing the
// clip as Fit or Stretch place it, at the clip's size.
QImage pictureOf(const QImage& image, double aspect, bool stretch) {
    const PreviewGeometry::OutputLayout layout =
        PreviewGeometry::LayoutOutput(image.width(), image.height(), aspect, stretch,
                                      EditorFixtures::kWidth, EditorFixtures::kHeight);
    const AVBased::RectF& t = layout.target;
    return image.copy(QRect(int(t.left), int(t.top), int(t.right - t.left), int(t.bottom - t.top)))
        .scaled(EditorFixtures::kWidth, EditorFixtures::kHeight, Qt::IgnoreAspectRatio,
                Qt::SmoothTransformation);
}

void sendMouse(QWidget* widget, QEvent::Type type, QPoint p, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
    QMouseEvent event(type, p, widget->mapToGlobal(p), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

}  // namespace

class EditorWatermarkTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void previewAndOutputShowBothWatermarks();
    void dragOnThePreviewMovesTheWatermark();
    void undrawableFileIsLoggedAndOtherEditsKept();

private:
    QString path(const QString& relative) const {
        return QString::fromStdString(m_folder->path()) + QLatin1Char('/') + relative;
    }
    TaskItemTreeView* view() const {
        return m_window->findChild<TaskItemTreeView*>(QStringLiteral("TaskTreeView"));
    }
    ConversionDialog* dialog() const { return m_window->findChild<ConversionDialog*>(); }
    VideoEditorDialog* editor() const { return m_window->findChild<VideoEditorDialog*>(); }
    MyVideoEditorDialogClass* form() const { return editor()->form(); }
    bool stretch() const { return form()->OutputModecomboBox->currentIndex() == 1; }
    // Imports a copy of the clip named name, lets prepare change the task,
    // and opens the editor on it; "" when it plays there, else what went
    // wrong.
    [[nodiscard]] QString openEditorOn(const QString& name, const std::function<void(TaskItem*)>& prepare = {});
    // The output preview's picture, scaled back to the clip's size. Frames
    // made before a change may still be queued on a busy machine: callers
    // wait for what the change shows.
    QImage previewPicture();
    // Turns both watermarks on through the pages' controls; false when the
    // logo was refused.
    [[nodiscard]] bool setBothWatermarks();

    std::unique_ptr<TestSupport::TempDir> m_folder;
    std::unique_ptr<MyMainWindow> m_window;
    std::unique_ptr<BoxAnswerer> m_boxes;
    QString m_clip;
    QString m_logo;
};

void EditorWatermarkTest::initTestCase() {
    m_folder = std::make_unique<TestSupport::TempDir>();
    m_boxes = std::make_unique<BoxAnswerer>();
    m_clip = path("gradient.mp4");
    QVERIFY2(EditorFixtures::makeGradientClip(m_clip), "ffmpeg could not make the clip");
    m_logo = path("logo.png");
    QImage red(kLogo, kLogo, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(m_logo));
    m_window = std::make_unique<MyMainWindow>(nullptr, nullptr);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QVERIFY(editor() != nullptr);
}

void EditorWatermarkTest::cleanupTestCase() {
    m_window.reset();
    m_boxes.reset();
    m_folder.reset();
}

void EditorWatermarkTest::cleanup() {
    // A case that failed half-way leaves the editor closed for the next.
    if (editor()->isVisible()) {
        editor()->form()->btnCancel->click();
        QTRY_VERIFY(!editor()->isVisible());
    }
}

QString EditorWatermarkTest::openEditorOn(const QString& name,
                                          const std::function<void(TaskItem*)>& prepare) {
    m_window->on_clearButton_clicked();
    const QString copy = path(QStringLiteral("src/%1.mp4").arg(name));
    if (!ImportFixtures::copyTo(m_clip, copy)) {
        return QStringLiteral("could not copy ") + m_clip;
    }
    m_window->importTaskList({copy});
    if (!QTest::qWaitFor([&] { return view()->GetTaskCount() == 1; }, 30000)) {
        return copy + QStringLiteral(" was not imported within 30 s: ") + m_boxes->texts();
    }
    if (prepare) {
        prepare(view()->GetTask(0));
    }
    view()->SelectRow(0);
    m_window->shouldSelectItem();
    m_window->on_editButton_clicked();
    if (!QTest::qWaitFor([&] { return editor()->isVisible(); }, 30000) ||
        !QTest::qWaitForWindowExposed(editor())) {
        return QStringLiteral("the editor did not show within 30 s");
    }
    if (!QTest::qWaitFor(
            [&] { return editor()->GetPlayer()->GetState() == int(AVBased::PLAYER_PLAYING); },
            10000)) {
        return QStringLiteral("the editor's player did not play within 10 s (state %1)")
            .arg(editor()->GetPlayer()->GetState());
    }
    return QString();
}

QImage EditorWatermarkTest::previewPicture() {
    PlayerEditorOutputFrame* frame = editor()->GetOutputFrame();
    if (!QTest::qWaitFor([frame] { return !frame->GetFrameImage().isNull(); }, 10000)) {
        return QImage();
    }
    return pictureOf(frame->GetFrameImage(), editor()->GetOutputAspect(), stretch());
}

bool EditorWatermarkTest::setBothWatermarks() {
    ImageWatermarkPage* image = form()->imageWatermarkPage;
    form()->tabWidget->setCurrentIndex(MyVideoEditorDialogClass::PAGE_IMAGE_WATERMARK);
    image->findChild<QCheckBox*>(QStringLiteral("imgWatermarkEnableCheckBox"))->setChecked(true);
    if (!image->takeChosenFile(m_logo)) {
        return false;
    }
    image->leftField()->set(kLogoLeft);
    image->topField()->set(kLogoTop);
    image->widthField()->set(kLogo);
    image->heightField()->set(kLogo);

    TextWatermarkPage* text = form()->textWatermarkPage;
    form()->tabWidget->setCurrentIndex(MyVideoEditorDialogClass::PAGE_TEXT_WATERMARK);
    text->findChild<QCheckBox*>(QStringLiteral("textWatermarkCheckBox"))->setChecked(true);
    text->findChild<QLineEdit*>(QStringLiteral("textWatermarkTextLineEdit"))
        ->setText(QString::fromUtf8(kText));
    auto* size = text->findChild<QComboBox*>(QStringLiteral("textWatermarkSizeComboBox"));
    size->setCurrentIndex(size->findText(QStringLiteral("36")));
    text->findChild<QSlider*>(QStringLiteral("textWatermarkAlphaSlider"))->setValue(100);
    text->findChild<ColorListEditor*>(QStringLiteral("textWatermarkColorComboBox"))
        ->setColor(QColor(0, 255, 0));
    text->leftField()->set(kTextLeft);
    text->topField()->set(kTextTop);
    return true;
}

// Both watermarks in the preview and, after OK, in the converted file: the
// logo red at its place and not at (100, 100), the text's green only around
// its place, the two pictures alike.
void EditorWatermarkTest::previewAndOutputShowBothWatermarks() {
    VERIFY_NOTHING_WRONG(openEditorOn(QStringLiteral("marked")));
    QVERIFY(setBothWatermarks());
    const bool stretched = stretch();
    // Inside the logo, three pixels in from its edges (scaling blends them).
    const QRect logo(kLogoLeft + 3, kLogoTop + 3, kLogo - 6, kLogo - 6);
    const QRect textBand(kTextLeft, kTextTop, EditorFixtures::kWidth - kTextLeft, 60);
    const auto bothShown = [&](const QImage& picture) {
        return countIn(picture, logo, isRed) == logo.width() * logo.height() &&
               countIn(picture, textBand, isTextGreen) > 40;
    };
    QTRY_VERIFY_WITH_TIMEOUT(bothShown(previewPicture()), 20000);
    QTest::qWait(300);
    const QImage preview = previewPicture();
    const TextWatermarkSettings text = editor()->GetTextWaterMark();
    QCOMPARE(text.text, QString::fromUtf8(kText));
    QCOMPARE(text.alpha, 250);

    editor()->form()->btnOK->click();
    QTRY_VERIFY(!editor()->isVisible());
    TaskItem* task = view()->GetTask(0);
    QVERIFY(task->IsImageWatermarkEnabled());
    QCOMPARE(task->GetImageWatermarkLeft(), kLogoLeft);
    QCOMPARE(task->GetTextWatermarkText(), QString::fromUtf8(kText));
    const QString out = path(QStringLiteral("marked-out"));
    auto* output = m_window->findChild<QComboBox*>(QStringLiteral("outputComboBox"));
    output->insertItem(0, out);
    output->setCurrentIndex(0);
    m_window->on_converterButton_clicked();
    VERIFY_NOTHING_WRONG(ConversionWait::untilConfirmed(dialog(), 180000));
    const QString still = path(QStringLiteral("marked.png"));
    QVERIFY(ImportFixtures::runFfmpeg(
        {"-ss", "2", "-i", out + QStringLiteral("/marked.mp4"), "-frames:v", "1", still}));
    const QImage frame(still);
    QVERIFY(!frame.isNull());
    const QImage converted = pictureOf(frame, double(frame.height()) / frame.width(), stretched);

    const QString keep = qEnvironmentVariable("TARVO_SCREENSHOTS");
    if (!keep.isEmpty()) {
        preview.save(keep + QStringLiteral("/editor_watermarks_preview.png"));
        converted.save(keep + QStringLiteral("/editor_watermarks_output.png"));
    }
    const QRect logoArea = logo.adjusted(-6, -6, 6, 6);
    for (const QImage* picture : {&preview, &converted}) {
        const char* which = picture == &preview ? "preview" : "output";
        QVERIFY2(countIn(*picture, logo, isRed) == logo.width() * logo.height(), which);
        QVERIFY2(!isRed(picture->pixel(100, 100)), which);
        QVERIFY2(countIn(*picture, textBand, isTextGreen) > 40, which);
        // Outside the logo and the text band nothing is red or text green.
        int stray = 0;
        for (int y = 0; y < picture->height(); ++y) {
            for (int x = 0; x < picture->width(); ++x) {
                const QPoint p(x, y);
                const QRgb c = picture->pixel(p);
                if (!logoArea.contains(p) && !textBand.contains(p) &&
                    (isRed(c) || isTextGreen(c))) {
                    ++stray;
                }
            }
        }
        QVERIFY2(stray == 0, qPrintable(QStringLiteral("%1: %2 stray").arg(which).arg(stray)));
    }
    const double db =
        psnr(probe(preview, 0.75, true, 320, 240), probe(converted, 0.75, true, 320, 240));
    QVERIFY2(db >= 30, qPrintable(QStringLiteral("%1 dB").arg(db, 0, 'f', 1)));
}

// The image watermark's box dragged on the output preview: the page's left
// moves by the pointer's distance times the preview's scale, never below 0;
// the preview then shows the logo at its new place.
void EditorWatermarkTest::dragOnThePreviewMovesTheWatermark() {
    VERIFY_NOTHING_WRONG(openEditorOn(QStringLiteral("dragged")));
    QVERIFY(setBothWatermarks());
    form()->tabWidget->setCurrentIndex(MyVideoEditorDialogClass::PAGE_IMAGE_WATERMARK);
    PlayerEditorOutputFrame* frame = editor()->GetOutputFrame();
    QVERIFY(frame->GetImageWatermarkMarker());
    QVERIFY(!frame->GetTextWatermarkMarker());
    // The scale of a 320-pixel picture shown in the frame.
    const QImage shown = frame->GetFrameImage();
    const PreviewGeometry::OutputLayout layout =
        PreviewGeometry::LayoutOutput(shown.width(), shown.height(), editor()->GetOutputAspect(),
                                      stretch(), EditorFixtures::kWidth, EditorFixtures::kHeight);
    const double scale = EditorFixtures::kWidth / double(layout.target.right - layout.target.left);
    // The pipeline tells the frame where the marked box lies: where the logo
    // is drawn (the text's box until frames with the image tab came).
    const auto logoMarked = [&] {
        const QRect box = frame->GetWatermarkRect();
        return std::abs(box.left() - int(layout.target.left + kLogoLeft / scale)) <= 1 &&
               std::abs(box.width() - int(kLogo / scale)) <= 1;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(logoMarked(),
                              qPrintable(QStringLiteral("box at %1, %2 wide, scale %3")
                                             .arg(frame->GetWatermarkRect().left())
                                             .arg(frame->GetWatermarkRect().width())
                                             .arg(scale)),
                              20000);
    const double ratio = frame->GetHorizontalRatio();
    QVERIFY2(std::fabs(ratio - scale) < 0.02, qPrintable(QString::number(ratio)));

    struct Case {
        const char* name;
        int dx;
        int expected;  // -1: the distance times the ratio
    };
    const Case cases[] = {{"right by 50", 50, -1}, {"far left", -400, 0}};
    for (const Case& c : cases) {
        ImageWatermarkPage* page = form()->imageWatermarkPage;
        const int before = page->leftField()->value();
        const QRect at = frame->GetWatermarkRect();
        const QPoint grab = at.center();
        sendMouse(frame, QEvent::MouseMove, grab, Qt::NoButton, Qt::NoButton);
        QCOMPARE(frame->cursor().shape(), Qt::PointingHandCursor);
        sendMouse(frame, QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
        const QPoint to = grab + QPoint(c.dx, 0);
        sendMouse(frame, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        sendMouse(frame, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        const int expected = c.expected >= 0 ? c.expected : before + int(c.dx * ratio);
        QVERIFY2(std::abs(page->leftField()->value() - expected) <= 2,
                 qPrintable(QStringLiteral("%1: %2, expected %3")
                                .arg(c.name)
                                .arg(page->leftField()->value())
                                .arg(expected)));
        QVERIFY2(std::abs(page->topField()->value() - kLogoTop) <= 1,
                 qPrintable(QString::number(page->topField()->value())));
        QTRY_VERIFY_WITH_TIMEOUT(frame->GetWatermarkRect() != at, 20000);
    }
    // Dragged back to the left edge, the logo is drawn there.
    QTRY_VERIFY_WITH_TIMEOUT(
        isRed(previewPicture().pixel(kLogo / 2, kLogoTop + kLogo / 2)) &&
            !isRed(previewPicture().pixel(kLogoLeft + kLogo + 10, kLogoTop + kLogo / 2)),
        20000);
    editor()->form()->btnCancel->click();
    QTRY_VERIFY(!editor()->isVisible());
}

// A task whose watermark file is no picture: the run log names the file
// and why, the page shows nothing more than its path; the preview keeps
// playing; OK keeps every other edit and the task's watermark as it was.
void EditorWatermarkTest::undrawableFileIsLoggedAndOtherEditsKept() {
    const QString broken = path(QStringLiteral("broken-logo.png"));
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("this is no picture");
    file.close();
    const QRegularExpression logged(QStringLiteral("^image watermark %1 cannot be drawn: .+")
                                        .arg(QRegularExpression::escape(broken)));
    QTest::ignoreMessage(QtWarningMsg, logged);
    VERIFY_NOTHING_WRONG(openEditorOn(QStringLiteral("broken"), [&](TaskItem* task) {
        task->SetImageWatermarkEnabled(true);
        task->SetImageWatermarkPath(broken);
        task->SetImageWatermarkLeft(10);
        task->SetImageWatermarkTop(10);
    }));
    ImageWatermarkPage* page = form()->imageWatermarkPage;
    form()->tabWidget->setCurrentIndex(MyVideoEditorDialogClass::PAGE_IMAGE_WATERMARK);
    QTRY_VERIFY(page->isVisible());
    QCOMPARE(page->GetImgWatermark().path, broken);
    // Browse starts in the folder of the task's file.
    QCOMPARE(page->browseFolder(), QFileInfo(broken).absolutePath());
    for (const QLabel* label : page->findChildren<QLabel*>()) {
        QVERIFY2(!label->isVisible() || !label->text().contains(QStringLiteral("broken-logo")),
                 qPrintable(label->text()));
    }
    form()->effectBrightnessSlider->setValue(30);
    form()->SimplesCropSizeWidth->setValue(200);
    QVERIFY(!previewPicture().isNull());
    QCOMPARE(editor()->GetPlayer()->GetState(), int(AVBased::PLAYER_PLAYING));

    editor()->form()->btnOK->click();
    QTRY_VERIFY(!editor()->isVisible());
    TaskItem* task = view()->GetTask(0);
    QCOMPARE(task->GetBrightness(), 30);
    QCOMPARE(task->GetCropRect().right - task->GetCropRect().left, 200.0f);
    QVERIFY(task->IsImageWatermarkEnabled());
    QCOMPARE(task->GetImageWatermarkPath(), broken);

    // Opened again, the file is logged again; a good file chosen in its
    // place is taken without a word.
    QTest::ignoreMessage(QtWarningMsg, logged);
    VERIFY_NOTHING_WRONG(openEditorOn(QStringLiteral("mended"), [&](TaskItem* t) {
        t->SetImageWatermarkEnabled(true);
        t->SetImageWatermarkPath(broken);
    }));
    QVERIFY(page->takeChosenFile(m_logo));
    QCOMPARE(page->GetImgWatermark().path, QDir::toNativeSeparators(m_logo));
    editor()->form()->btnCancel->click();
    QTRY_VERIFY(!editor()->isVisible());
}

IMPORT_TEST(EditorWatermarkTest)
#include "EditorWatermarkTest.moc"
