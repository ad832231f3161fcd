// The video editor under a person's mouse and keyboard, over the scripted
// player: the pointer's and the keys' events go through the window system's
// road (delivered to whatever lies under the pointer or has the focus, and
// passed on to the window when a widget leaves them), and the points of a
// drag stay where they were on the screen, as a real pointer's do.
// - A watermark dragged on the output preview follows the pointer and the
//   window stays put.
// - The crop page's number fields take no keyboard focus; their arrows
//   step them.
// - The crop frame on the original preview is dragged by its edges, its
//   corners and its inside: the crop, its fields and both previews follow,
//   playing or stopped.
// - The trim bar's two handles are dragged: the trim points, their fields
//   and the picture the player is asked for follow, the handles in order.
// - Play, pressed while the player stands paused where the bar was
//   clicked, plays what the trim keeps: from the trim start when it stands
//   outside the trim, on from where it stands inside.
// - Stopped, the previews still show each edit as it is made.
#define QTEST_QPA_MOUSE_HANDLING
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QToolButton>
#include <QTabWidget>
#include <QtTest>
#include <cmath>
#include <memory>

#include "AVBased/avmanager.h"
#include "FakePlayer.h"
#include "ImageWatermarkPage.h"
#include "MyVideoEditorDialogClass.h"
#include "PlayerEditorOutputFrame.h"
#include "PlayerTestRegistry.h"
#include "PlayerView.h"
#include "PreviewGeometry.h"
#include "SliderField.h"
#include "TestPictures.h"
#include "TextWatermarkPage.h"
#include "TrimBar.h"
#include "TrimTimes.h"
#include "VideoEditorDialog.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

struct ManagerDeleter {
    void operator()(AVBased::IAVManager* m) const {
        if (m != nullptr) {
            m->Free();
        }
    }
};

// A person's drag: the pointer rests on from, the left button goes down,
// the pointer moves in steps to to and the button comes up. The points are
// taken on the screen where they lay when the drag began: should the widget
// move meanwhile, the pointer does not move with it.
void dragOnScreen(QWidget* w, QPoint from, QPoint to) {
    const QPoint a = w->mapToGlobal(from);
    const QPoint b = w->mapToGlobal(to);
    QTest::mouseMove(w, from);
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, from);
    constexpr int kSteps = 8;
    for (int i = 1; i <= kSteps; ++i) {
        QTest::mouseMove(w, w->mapFromGlobal(a + (b - a) * i / kSteps));
    }
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, w->mapFromGlobal(b));
}

// A logo of pure blue, which the gradient never shows (its blue is 128).
bool isLogo(const QColor& c) {
    return c.blue() > 220 && c.red() < 40 && c.green() < 40;
}

}  // namespace

class EditorInputTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void watermarkDragMovesTheWatermarkNotTheWindow_data();
    void watermarkDragMovesTheWatermarkNotTheWindow();
    void cropFieldsTakeNoFocus_data();
    void cropFieldsTakeNoFocus();
    void cropFrameDrag_data();
    void cropFrameDrag();
    void trimHandlesDrag();
    void playFromWhereThePlayerStands_data();
    void playFromWhereThePlayerStands();
    void editsShowWhileStopped_data();
    void editsShowWhileStopped();

private:
    // Shows the picture once more through the player, as the next frame.
    void present() { QCOMPARE(m_player->present(m_picture.frame.get()), 1); }
    // The output preview's picture, where the layout puts it.
    QImage outputPicture() const;
    // The original preview's widget point of a point of the source picture.
    QPoint originalPoint(double x, double y) const;
    // The crop in source pixels.
    QRectF crop() const;

    std::unique_ptr<AVBased::IAVManager, ManagerDeleter> m_manager;
    std::unique_ptr<VideoEditorDialog> m_editor;
    FakePlayer* m_player = nullptr;
    TestFrame m_picture;
    std::unique_ptr<QTemporaryDir> m_folder;
};

// An editor opened on a task of a kWidth x kHeight gradient, playing (it
// starts one second after it opens), the picture presented once.
void EditorInputTest::init() {
    m_folder = std::make_unique<QTemporaryDir>();
    m_manager.reset(CreateAVManager(nullptr, 0));
    QVERIFY(m_manager != nullptr);
    m_editor = std::make_unique<VideoEditorDialog>(nullptr);
    m_editor->SetAVManager(m_manager.get());
    m_player = FakePlayer::last();
    m_player->SetAVSource(FakePlayer::anySource());
    QVERIFY(m_player->Open(2, 44100, 3, 0, 3));
    m_picture = makeFrame(kWidth, kHeight, kWidth * 4, true, gradientColor);
    m_player->setPicture(m_picture.frame.get());

    m_editor->SetVideoSize(kWidth, kHeight);
    m_editor->SetStartTime(2.5);
    m_editor->SetDuration(37.6);
    m_editor->SetCrop(0, 0, kWidth, kHeight, true);
    m_editor->ParseCropWidthAndHeightMinimum(kWidth, kHeight);
    m_editor->resetCurrentSizeAndRatioInfo(kWidth, kHeight, QString());
    m_editor->SetPreviewHeight(300);
    m_editor->move(200, 150);
    m_editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_editor.get()));
    QTRY_VERIFY(m_editor->GetPlayerView()->width() > 100);
    m_editor->InitEditor();
    QTRY_COMPARE(m_player->GetState(), int(AVBased::PLAYER_PLAYING));
    present();
}

void EditorInputTest::cleanup() {
    m_editor.reset();  // before the manager goes
    m_manager.reset();
    m_folder.reset();
}

QImage EditorInputTest::outputPicture() const {
    const QImage image = m_editor->GetOutputFrame()->GetFrameImage();
    const QSize view = m_editor->GetPlayerView()->size();
    float l = 0, t = 0, r = 0, b = 0;
    bool fit = true;
    m_editor->GetCrop(l, t, r, b, fit);
    const PreviewGeometry::OutputLayout layout = PreviewGeometry::LayoutOutput(
        view.width(), view.height(), m_editor->GetOutputAspect(), !fit, r - l, b - t);
    const AVBased::RectF& p = layout.target;
    return image.copy(
        QRect(QPoint(int(p.left), int(p.top)), QPoint(int(p.right) - 1, int(p.bottom) - 1)));
}

QPoint EditorInputTest::originalPoint(double x, double y) const {
    const AVBased::RectF d = m_editor->GetPlayerView()->GetDisplayRect();
    return QPoint(int(std::lround(d.left + x * (d.right - d.left) / kWidth)),
                  int(std::lround(d.top + y * (d.bottom - d.top) / kHeight)));
}

QRectF EditorInputTest::crop() const {
    float l = 0, t = 0, r = 0, b = 0;
    bool fit = true;
    m_editor->GetCrop(l, t, r, b, fit);
    return QRectF(QPointF(l, t), QPointF(r, b));
}

// The image and the text watermark, each dragged on the output preview by
// its box, playing or stopped: the page's left and top move by the
// pointer's distance in picture pixels, the window stays where it was, and
// the next frame (stopped: the picture shown again) has the watermark at
// its new place.
void EditorInputTest::watermarkDragMovesTheWatermarkNotTheWindow_data() {
    QTest::addColumn<bool>("image");
    QTest::addColumn<QPoint>("by");
    QTest::addColumn<bool>("stopped");
    QTest::newRow("image, right and down") << true << QPoint(53, 29) << false;
    QTest::newRow("image, left and up") << true << QPoint(-43, -26) << false;
    QTest::newRow("text, right and down") << false << QPoint(47, 23) << false;
    QTest::newRow("image, stopped") << true << QPoint(61, 37) << true;
}

void EditorInputTest::watermarkDragMovesTheWatermarkNotTheWindow() {
    QFETCH(bool, image);
    QFETCH(QPoint, by);
    QFETCH(bool, stopped);
    MyVideoEditorDialogClass* ui = m_editor->form();
    SliderField* left = nullptr;
    SliderField* top = nullptr;
    if (image) {
        const QString logo = m_folder->filePath(QStringLiteral("logo.png"));
        QImage blue(48, 40, QImage::Format_RGB32);
        blue.fill(QColor(0, 0, 255));
        QVERIFY(blue.save(logo));
        ui->tabWidget->setCurrentIndex(MyVideoEditorDialogClass::PAGE_IMAGE_WATERMARK);
        ImageWatermarkPage* page = ui->imageWatermarkPage;
        auto* on = page->findChild<QCheckBox*>(QStringLiteral("imgWatermarkEnableCheckBox"));
        QTest::mouseClick(on, Qt::LeftButton, Qt::NoModifier, QPoint(8, on->height() / 2));
        QVERIFY(on->isChecked());
        QVERIFY(page->takeChosenFile(logo));
        page->widthField()->set(48);
        page->heightField()->set(40);
        left = page->leftField();
        top = page->topField();
    } else {
        ui->tabWidget->setCurrentIndex(MyVideoEditorDialogClass::PAGE_TEXT_WATERMARK);
        TextWatermarkPage* page = ui->textWatermarkPage;
        auto* on = page->findChild<QCheckBox*>(QStringLiteral("textWatermarkCheckBox"));
        QTest::mouseClick(on, Qt::LeftButton, Qt::NoModifier, QPoint(8, on->height() / 2));
        QVERIFY(on->isChecked());
        page->findChild<QLineEdit*>(QStringLiteral("textWatermarkTextLineEdit"))
            ->setText(QStringLiteral("Tarvo"));
        left = page->leftField();
        top = page->topField();
    }
    left->set(90);
    top->set(70);
    present();
    if (stopped) {
        QTest::mouseClick(ui->stopButton, Qt::LeftButton);
        QCOMPARE(m_player->GetState(), int(AVBased::PLAYER_STOPPED));
    }
    PlayerEditorOutputFrame* frame = m_editor->GetOutputFrame();
    const QRect box = frame->GetWatermarkRect();
    QVERIFY(box.width() > 10);
    const double rx = frame->GetHorizontalRatio();
    const double ry = frame->GetVerticalRatio();
    const QPoint window = m_editor->pos();

    dragOnScreen(frame, box.center(), box.center() + by);

    QCOMPARE(m_editor->pos(), window);
    const int expectedLeft = 90 + int(std::lround(by.x() * rx));
    const int expectedTop = 70 + int(std::lround(by.y() * ry));
    QVERIFY2(
        std::abs(left->value() - expectedLeft) <= 2,
        qPrintable(QStringLiteral("left %1, expected %2").arg(left->value()).arg(expectedLeft)));
    QVERIFY2(std::abs(top->value() - expectedTop) <= 2,
             qPrintable(QStringLiteral("top %1, expected %2").arg(top->value()).arg(expectedTop)));
    // The next frame, or, stopped, the picture the editor shows again.
    if (!stopped) {
        present();
    }
    const auto boxFollowed = [&] {
        return (frame->GetWatermarkRect().topLeft() - (box.topLeft() + by)).manhattanLength() <= 3;
    };
    QTRY_VERIFY2(boxFollowed(), qPrintable(QStringLiteral("box at %1,%2")
                                               .arg(frame->GetWatermarkRect().left())
                                               .arg(frame->GetWatermarkRect().top())));
    if (image) {
        // The logo is drawn at its new place and no longer at the old one
        // (the old box's corner the drag left behind).
        const QImage shown = outputPicture();
        const double sx = shown.width() / double(kWidth);
        const double sy = shown.height() / double(kHeight);
        const QPoint now(int((left->value() + 24) * sx), int((top->value() + 20) * sy));
        const QPoint before(int((by.x() > 0 ? 90 + 3 : 90 + 45) * sx),
                            int((by.y() > 0 ? 70 + 3 : 70 + 37) * sy));
        QVERIFY2(isLogo(shown.pixelColor(now)), qPrintable(shown.pixelColor(now).name()));
        QVERIFY2(!isLogo(shown.pixelColor(before)), qPrintable(shown.pixelColor(before).name()));
    }
}

// The simple crop page's four number fields take no keyboard focus: a
// field clicked as a person does keeps none, and what is then typed (the
// keys go to the window) changes no crop and flips no picture; the field's
// own arrow, clicked, steps the number and the crop follows it.
void EditorInputTest::cropFieldsTakeNoFocus_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("up");  // the field's up arrow, else its down arrow
    QTest::addColumn<QRect>("crop");
    QTest::newRow("left") << "SimplespinBoxLeft" << true << QRect(1, 0, 319, 240);
    QTest::newRow("top") << "SimplespinBoxTop" << true << QRect(0, 1, 320, 239);
    QTest::newRow("width") << "SimplesCropSizeWidth" << false << QRect(0, 0, 319, 240);
    QTest::newRow("height") << "SimplesCropSizeHeight" << false << QRect(0, 0, 320, 239);
}

void EditorInputTest::cropFieldsTakeNoFocus() {
    QFETCH(QString, field);
    QFETCH(bool, up);
    QFETCH(QRect, crop);
    MyVideoEditorDialogClass* ui = m_editor->form();
    ui->tabWidget->setCurrentIndex(MyVideoEditorDialogClass::PAGE_CROP);
    m_editor->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_editor.get()));
    auto* box = ui->SimpleMode->findChild<QSpinBox*>(field);
    QVERIFY(box != nullptr);
    const auto cropNow = [this] {
        float l = 0, t = 0, r = 0, b = 0;
        bool fit = true;
        m_editor->GetCrop(l, t, r, b, fit);
        return QRectF(QPointF(l, t), QPointF(r, b));
    };
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(8, box->height() / 2));
    QVERIFY(!box->hasFocus());
    QWindow* window = m_editor->windowHandle();
    for (const char c : {'3', '7'}) {
        QTest::keyClick(window, c);
    }
    QTest::keyClick(window, Qt::Key_Return);
    QCOMPARE(cropNow(), QRectF(0, 0, kWidth, kHeight));
    QCOMPARE(m_editor->GetFlipRotateState(), 0);

    QStyleOptionSpinBox option;
    option.initFrom(box);
    option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    const QRect arrow = box->style()->subControlRect(
        QStyle::CC_SpinBox, &option, up ? QStyle::SC_SpinBoxUp : QStyle::SC_SpinBoxDown, box);
    QVERIFY(arrow.isValid());
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, arrow.center());
    QVERIFY(!box->hasFocus());
    QCOMPARE(cropNow(), QRectF(crop));
    QCOMPARE(box->value(), field.contains(QStringLiteral("Left"))    ? crop.left()
                           : field.contains(QStringLiteral("Top"))   ? crop.top()
                           : field.contains(QStringLiteral("Width")) ? crop.width()
                                                                     : crop.height());
    QVERIFY(m_editor->isVisible());
}

// The crop frame dragged on the original preview with the mouse: by an
// edge, a corner or its inside, by uneven distances, while playing or
// after Stop. The crop follows the pointer (in source pixels, as far as the
// pointer's whole screen pixels allow), the simple page's fields show it,
// the output preview shows that part of the picture (the gradient's red
// tells the column, its green the row), and the original preview shows the
// whole picture, shaded outside the crop.
void EditorInputTest::cropFrameDrag_data() {
    QTest::addColumn<QRect>("start");   // the crop before the drag
    QTest::addColumn<QPointF>("grab");  // in source pixels
    QTest::addColumn<QPointF>("by");    // in source pixels
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<QRectF>("expected");
    const QRect whole(0, 0, kWidth, kHeight);
    QTest::newRow("left edge") << whole << QPointF(1, 120) << QPointF(40, 0) << false
                               << QRectF(QPointF(40, 0), QPointF(320, 240));
    QTest::newRow("right edge") << whole << QPointF(318, 130) << QPointF(-8, 0) << false
                                << QRectF(QPointF(0, 0), QPointF(312, 240));
    QTest::newRow("bottom edge") << whole << QPointF(100, 238) << QPointF(0, -28) << false
                                 << QRectF(QPointF(0, 0), QPointF(320, 212));
    QTest::newRow("top-left corner") << whole << QPointF(1, 1) << QPointF(50, 30) << false
                                     << QRectF(QPointF(50, 30), QPointF(320, 240));
    QTest::newRow("bottom-right corner") << whole << QPointF(318, 238) << QPointF(-24, -40) << false
                                         << QRectF(QPointF(0, 0), QPointF(296, 200));
    QTest::newRow("inside") << QRect(20, 10, 200, 160) << QPointF(120, 90) << QPointF(37, 21)
                            << false << QRectF(QPointF(57, 31), QPointF(257, 191));
    QTest::newRow("inside, stopped")
        << QRect(20, 10, 200, 160) << QPointF(120, 90) << QPointF(37, 21) << true
        << QRectF(QPointF(57, 31), QPointF(257, 191));
    QTest::newRow("top edge, stopped") << whole << QPointF(200, 1) << QPointF(0, 44) << true
                                       << QRectF(QPointF(0, 44), QPointF(320, 240));
}

void EditorInputTest::cropFrameDrag() {
    QFETCH(QRect, start);
    QFETCH(QPointF, grab);
    QFETCH(QPointF, by);
    QFETCH(bool, stopped);
    QFETCH(QRectF, expected);
    MyVideoEditorDialogClass* ui = m_editor->form();
    ui->tabWidget->setCurrentIndex(MyVideoEditorDialogClass::PAGE_CROP);
    m_editor->SetCrop(start.left(), start.top(), start.left() + start.width(),
                      start.top() + start.height(), true);
    present();
    if (stopped) {
        QTest::mouseClick(ui->stopButton, Qt::LeftButton);
        QCOMPARE(m_player->GetState(), int(AVBased::PLAYER_STOPPED));
    }
    PlayerView* original = m_editor->GetPlayerView();
    const QPoint from = originalPoint(grab.x(), grab.y());
    const QPoint to = originalPoint(grab.x() + by.x(), grab.y() + by.y());
    dragOnScreen(original, from, to);
    if (!stopped) {
        present();  // the next frame
    }

    // The crop, within what whole screen pixels can say.
    const AVBased::RectF d = original->GetDisplayRect();
    const double pixel = std::max(kWidth / double(d.right - d.left), 1.0);
    const QRectF got = crop();
    const QString text = QStringLiteral("crop %1,%2 - %3,%4")
                             .arg(got.left())
                             .arg(got.top())
                             .arg(got.right())
                             .arg(got.bottom());
    QVERIFY2(std::abs(got.left() - expected.left()) <= pixel + 1 &&
                 std::abs(got.top() - expected.top()) <= pixel + 1 &&
                 std::abs(got.right() - expected.right()) <= pixel + 1 &&
                 std::abs(got.bottom() - expected.bottom()) <= pixel + 1,
             qPrintable(text));
    QCOMPARE(ui->SimplespinBoxLeft->value(), int(got.left()));
    QCOMPARE(ui->SimplespinBoxTop->value(), int(got.top()));
    QCOMPARE(ui->SimplesCropSizeWidth->value(), int(got.width()));
    QCOMPARE(ui->SimplesCropSizeHeight->value(), int(got.height()));

    // The output preview: the crop's first and last columns and rows.
    QTRY_VERIFY(!m_editor->GetOutputFrame()->GetFrameImage().isNull());
    const auto columnOf = [](const QColor& c) { return c.red() * (kWidth - 1) / 255.0; };
    const auto rowOf = [](const QColor& c) { return c.green() * (kHeight - 1) / 255.0; };
    const auto outputShows = [&] {
        const QImage shown = outputPicture();
        const int midX = shown.width() / 2;
        const int midY = shown.height() / 2;
        return std::abs(columnOf(shown.pixelColor(1, midY)) - got.left()) <= 4 &&
               std::abs(columnOf(shown.pixelColor(shown.width() - 2, midY)) - got.right()) <= 4 &&
               std::abs(rowOf(shown.pixelColor(midX, 1)) - got.top()) <= 4 &&
               std::abs(rowOf(shown.pixelColor(midX, shown.height() - 2)) - got.bottom()) <= 4;
    };
    QTRY_VERIFY2(outputShows(), qPrintable(text));

    // The original preview: the picture, bright inside the crop and shaded
    // six pixels outside each edge that leaves room.
    const auto originalShows = [&] {
        const QImage view = original->grab().toImage();
        const auto at = [&](double x, double y) { return view.pixelColor(originalPoint(x, y)); };
        const auto bright = [&](double x, double y) {
            return near(at(x, y), gradientColor(int(x), int(y), kWidth, kHeight), 30);
        };
        const auto shaded = [&](double x, double y) {
            const QColor c = at(x, y);
            const QColor g = gradientColor(int(x), int(y), kWidth, kHeight);
            return c.blue() < g.blue() * 0.7;
        };
        const QPointF centre = got.center();
        bool ok = bright(centre.x(), centre.y());
        if (got.left() >= 12) {
            ok = ok && shaded(got.left() - 6, centre.y()) && bright(got.left() + 6, centre.y());
        }
        if (got.top() >= 12) {
            ok = ok && shaded(centre.x(), got.top() - 6) && bright(centre.x(), got.top() + 6);
        }
        if (kWidth - got.right() >= 12) {
            ok = ok && shaded(got.right() + 6, centre.y()) && bright(got.right() - 6, centre.y());
        }
        if (kHeight - got.bottom() >= 12) {
            ok = ok && shaded(centre.x(), got.bottom() + 6) && bright(centre.x(), got.bottom() - 6);
        }
        return ok;
    };
    QTRY_VERIFY2(originalShows(), qPrintable(text));
}

// The trim bar's handles dragged with the mouse, one after the other, to
// uneven places (fractions of the bar's groove), the start pushed past the
// end and the end past the start: each handle stops at the other, the trim
// points read back in milliseconds of the source (the task starts 2.5 s
// into it and lasts 37.6 s), the Trim page's fields show them, and on
// release the player is asked for the picture at the dragged handle.
void EditorInputTest::trimHandlesDrag() {
    const QString start = m_folder->filePath(QStringLiteral("start.png"));
    const QString end = m_folder->filePath(QStringLiteral("end.png"));
    QImage handle(9, TrimBar::kHeight, QImage::Format_RGB32);
    handle.fill(QColor(255, 140, 0));
    QVERIFY(handle.save(start) && handle.save(end));
    // The handles' pictures, as the skin's style sheet names them.
    m_editor->setStyleSheet(
        QStringLiteral("TrimBar { qproperty-trimPos: 0; qproperty-trimStart: \"%1\";"
                       " qproperty-trimEnd: \"%2\"; }")
            .arg(start, end));
    MyVideoEditorDialogClass* ui = m_editor->form();
    TrimBar* bar = ui->trimBar;
    // Placed on the groove by the bar's next paint.
    QTRY_VERIFY(!bar->startHandleRect().isNull() &&
                bar->startHandleRect().right() >= bar->grooveRect().left());

    struct Step {
        bool startHandle;
        double to;  // fraction of the groove
        double start, end;
    } const steps[] = {
        {false, 0.71, 0.0, 0.71},                              // the end handle in
        {true, 0.23, 0.23, 0.71},                              // the start handle in
        {true, 0.9, 0.71, 0.71},                               // the start stops at the end
        {true, 0.37, 0.37, 0.71},  {false, 0.05, 0.37, 0.37},  // the end stops at the start
        {false, 0.86, 0.37, 0.86},
    };
    const double offset = m_editor->GetStartTime();
    const double duration = m_editor->GetDuration();
    for (const Step& s : steps) {
        const QString step =
            QStringLiteral("%1 handle to %2")
                .arg(s.startHandle ? QStringLiteral("start") : QStringLiteral("end"))
                .arg(s.to);
        const QRect grabbed = s.startHandle ? bar->startHandleRect() : bar->endHandleRect();
        const QRect groove = bar->grooveRect();
        const QPoint to(groove.left() + int(s.to * groove.width()), grabbed.center().y());
        const size_t seeks = m_player->seeks.size();
        dragOnScreen(bar, grabbed.center(), to);

        QVERIFY2(std::abs(bar->startRatio() - s.start) <= 0.02,
                 qPrintable(step + QStringLiteral(": start %1").arg(bar->startRatio())));
        QVERIFY2(std::abs(bar->endRatio() - s.end) <= 0.02,
                 qPrintable(step + QStringLiteral(": end %1").arg(bar->endRatio())));
        // Milliseconds into the task, as the fields show them, and of the
        // source, as the task keeps them (within a millisecond of cutting).
        const int64_t startInTask = int64_t(std::trunc(duration * bar->startRatio() * 1000));
        const int64_t endInTask = int64_t(std::trunc(duration * bar->endRatio() * 1000));
        QCOMPARE(ui->trimStartLineEdit->text(), TrimTimes::ClockText(startInTask));
        QCOMPARE(ui->trimEndLineEdit->text(), TrimTimes::ClockText(endInTask));
        QCOMPARE(ui->trimLengthShowLabel->text(), TrimTimes::ClockText(endInTask - startInTask));
        const VideoEditorDialog::Trim trim = m_editor->GetTrim();
        const int64_t startMs = startInTask + int64_t(offset * 1000);
        const int64_t endMs = endInTask + int64_t(offset * 1000);
        QVERIFY2(
            std::abs(int64_t(trim.startMs) - startMs) <= 1 && std::abs(trim.endMs - endMs) <= 1,
            qPrintable(step + QStringLiteral(": trim %1 - %2").arg(trim.startMs).arg(trim.endMs)));
        QVERIFY2(m_player->seeks.size() > seeks, qPrintable(step));
        const int64_t shown = m_player->seeks.back();
        QVERIFY2(std::abs(shown - (s.startHandle ? startMs : endMs)) <= 1,
                 qPrintable(step + QStringLiteral(": the player was asked for %1").arg(shown)));
    }
}

// After Stop the player shows no new pictures; an edit made then (a button,
// a key, a typed number) is drawn on the output preview all the same: the
// editor has the player show its picture again.
// The trim keeps 10 s to 20 s of the task (12.5 s to 22.5 s of the source).
// Paused, the bar clicked at a fraction of its groove (the player is asked
// for that picture), then Play pressed: the player plays from the trim
// start when it stood before the trim or past its end, and from where it
// stood inside the trim.
void EditorInputTest::playFromWhereThePlayerStands_data() {
    QTest::addColumn<double>("clicked");
    QTest::addColumn<bool>("fromTrimStart");
    QTest::newRow("before the trim") << 0.1 << true;
    QTest::newRow("inside the trim") << 0.4 << false;
    QTest::newRow("past the trim") << 0.8 << true;
}

void EditorInputTest::playFromWhereThePlayerStands() {
    QFETCH(double, clicked);
    QFETCH(bool, fromTrimStart);
    MyVideoEditorDialogClass* ui = m_editor->form();
    ui->tabWidget->setCurrentIndex(MyVideoEditorDialogClass::PAGE_TRIM);
    // Typed as a person types them: the end first, so that the start never
    // lies past it.
    for (QLineEdit* field : {ui->trimEndLineEdit, ui->trimStartLineEdit}) {
        const bool start = field == ui->trimStartLineEdit;
        QTest::mouseClick(field, Qt::LeftButton);
        field->selectAll();
        QTest::keyClicks(field,
                         start ? QStringLiteral("00:00:10:000") : QStringLiteral("00:00:20:000"));
        QTest::keyClick(field, Qt::Key_Return);
    }
    const VideoEditorDialog::Trim trim = m_editor->GetTrim();
    QCOMPARE(trim.startMs, 12500u);
    QCOMPARE(trim.endMs, int64_t(22500));

    QTest::mouseClick(ui->pauseButton, Qt::LeftButton);
    QCOMPARE(m_player->GetState(), int(AVBased::PLAYER_PAUSED));
    TrimBar* bar = ui->trimBar;
    const QRect groove = bar->grooveRect();
    const QPoint at(groove.left() + int(clicked * groove.width()), groove.center().y());
    QVERIFY(!bar->startHandleRect().contains(at) && !bar->endHandleRect().contains(at));
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, at);
    // The player stands at the clicked place (a pixel of the groove is
    // about 0.1 s of the task).
    const int64_t stands = 2500 + int64_t(clicked * 37600);
    QVERIFY2(std::abs(int64_t(m_player->GetPosition()) - stands) < 400,
             qPrintable(QStringLiteral("the player stands at %1 ms").arg(m_player->GetPosition())));
    const uint32_t before = m_player->GetPosition();
    QCOMPARE(m_player->GetState(), int(AVBased::PLAYER_PAUSED));

    QTest::mouseClick(ui->playButton, Qt::LeftButton);
    QCOMPARE(m_player->GetState(), int(AVBased::PLAYER_PLAYING));
    const uint32_t from = fromTrimStart ? trim.startMs : before;
    QCOMPARE(m_player->GetPosition(), from);
    QVERIFY(ui->pauseButton->isVisible() && ui->playButton->isHidden());
}

void EditorInputTest::editsShowWhileStopped_data() {
    QTest::addColumn<QString>("edit");
    QTest::newRow("mirror button") << "mirror";
    QTest::newRow("Up key flips") << "up";
    QTest::newRow("brightness typed") << "brightness";
}

void EditorInputTest::editsShowWhileStopped() {
    QFETCH(QString, edit);
    MyVideoEditorDialogClass* ui = m_editor->form();
    QTest::mouseClick(ui->stopButton, Qt::LeftButton);
    QCOMPARE(m_player->GetState(), int(AVBased::PLAYER_STOPPED));
    const QImage before = outputPicture();
    const QPoint probe(before.width() / 8, before.height() / 8);  // near the top left
    const QColor was = before.pixelColor(probe);
    QVERIFY2(was.red() < 80 && was.green() < 80, qPrintable(was.name()));
    if (edit == QLatin1String("mirror")) {
        QTest::mouseClick(ui->mirrowButton, Qt::LeftButton);
    } else if (edit == QLatin1String("up")) {
        m_editor->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_editor.get()));
        QTest::keyClick(m_editor->windowHandle(), Qt::Key_Up);
    } else {
        ui->tabWidget->setCurrentIndex(MyVideoEditorDialogClass::PAGE_EFFECT);
        QSpinBox* box = ui->effectBrightnessSpinBox;
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(8, box->height() / 2));
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, QStringLiteral("80"));
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(ui->effectBrightnessSlider->value(), 80);
    }
    // Mirrored, the top left shows the right's red; flipped, the bottom's
    // green; brighter, all of it is lighter.
    const auto changed = [&] {
        const QColor now = outputPicture().pixelColor(probe);
        if (edit == QLatin1String("mirror")) {
            return now.red() > 180 && now.green() < 80;
        }
        if (edit == QLatin1String("up")) {
            return now.green() > 180 && now.red() < 80;
        }
        return now.blue() > was.blue() + 60;
    };
    QTRY_VERIFY2(changed(), qPrintable(outputPicture().pixelColor(probe).name()));
}

PLAYER_TEST(EditorInputTest)
#include "EditorInputTest.moc"
