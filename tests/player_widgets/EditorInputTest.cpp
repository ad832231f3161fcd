// The video editor under a person's mouse and keyboard, over the scripted
// player: the pointer's and the keys' events go through the window system's
// road (delivered to whatever lies under the pointer or has the focus, and
// passed on to the window when a widget leaves them), and the points of a
// drag stay where they were on the screen, as a real pointer's do.
// - A watermark dragged on the output preview follows the pointer and the
//   window stays put.
// - The crop page's number fields take typed numbers, Backspace and the
//   arrow keys.
#define QTEST_QPA_MOUSE_HANDLING
#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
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
    void cropFieldsTakeKeys_data();
    void cropFieldsTakeKeys();

private:
    // Shows the picture once more through the player, as the next frame.
    void present() { QCOMPARE(m_player->present(m_picture.frame.get()), 1); }
    // The output preview's picture, where the layout puts it.
    QImage outputPicture() const;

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
    return image.copy(QRect(QPoint(int(p.left), int(p.top)),
                            QPoint(int(p.right) - 1, int(p.bottom) - 1)));
}

// The image and the text watermark, each dragged on the output preview by
// its box: the page's left and top move by the pointer's distance in
// picture pixels, the window stays where it was, and the next frame shows
// the watermark at its new place.
void EditorInputTest::watermarkDragMovesTheWatermarkNotTheWindow_data() {
    QTest::addColumn<bool>("image");
    QTest::addColumn<QPoint>("by");
    QTest::newRow("image, right and down") << true << QPoint(53, 29);
    QTest::newRow("image, left and up") << true << QPoint(-43, -26);
    QTest::newRow("text, right and down") << false << QPoint(47, 23);
}

void EditorInputTest::watermarkDragMovesTheWatermarkNotTheWindow() {
    QFETCH(bool, image);
    QFETCH(QPoint, by);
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
    QVERIFY2(std::abs(left->value() - expectedLeft) <= 2,
             qPrintable(QStringLiteral("left %1, expected %2").arg(left->value()).arg(expectedLeft)));
    QVERIFY2(std::abs(top->value() - expectedTop) <= 2,
             qPrintable(QStringLiteral("top %1, expected %2").arg(top->value()).arg(expectedTop)));
    present();
    const QRect moved = frame->GetWatermarkRect();
    QVERIFY2((moved.topLeft() - (box.topLeft() + by)).manhattanLength() <= 3,
             qPrintable(QStringLiteral("box at %1,%2").arg(moved.left()).arg(moved.top())));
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

// The simple crop page's four number fields, each clicked and typed into
// as a person does (the keys go to the window, which hands them to the
// field with the focus): the crop follows what the field ends with, and the
// arrow keys step the number or move the cursor, never flipping the
// picture.
void EditorInputTest::cropFieldsTakeKeys_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("keys");  // "<" Backspace, "^" Up, "v" Down, "[" Left, "]" Right
    QTest::addColumn<QRect>("crop");
    QTest::newRow("left typed") << "SimplespinBoxLeft" << "37\n" << QRect(37, 0, 283, 240);
    QTest::newRow("top typed, Backspace")
        << "SimplespinBoxTop" << "118<\n" << QRect(0, 11, 320, 229);
    QTest::newRow("width typed, arrows")
        << "SimplesCropSizeWidth" << "203\n^^vvvvv[]" << QRect(0, 0, 200, 240);
    QTest::newRow("height typed, cursor moved")
        << "SimplesCropSizeHeight" << "17[5]\n" << QRect(0, 0, 320, 157);
}

void EditorInputTest::cropFieldsTakeKeys() {
    QFETCH(QString, field);
    QFETCH(QString, keys);
    QFETCH(QRect, crop);
    MyVideoEditorDialogClass* ui = m_editor->form();
    ui->tabWidget->setCurrentIndex(MyVideoEditorDialogClass::PAGE_CROP);
    m_editor->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_editor.get()));
    auto* box = ui->SimpleMode->findChild<QSpinBox*>(field);
    QVERIFY(box != nullptr);
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(8, box->height() / 2));
    QWindow* window = m_editor->windowHandle();
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    for (const QChar c : keys) {
        switch (c.toLatin1()) {
            case '<':
                QTest::keyClick(window, Qt::Key_Backspace);
                break;
            case '^':
                QTest::keyClick(window, Qt::Key_Up);
                break;
            case 'v':
                QTest::keyClick(window, Qt::Key_Down);
                break;
            case '[':
                QTest::keyClick(window, Qt::Key_Left);
                break;
            case ']':
                QTest::keyClick(window, Qt::Key_Right);
                break;
            case '\n':
                QTest::keyClick(window, Qt::Key_Return);
                break;
            default:
                QTest::keyClick(window, c.toLatin1());
                break;
        }
    }
    float l = 0, t = 0, r = 0, b = 0;
    bool fit = true;
    m_editor->GetCrop(l, t, r, b, fit);
    QCOMPARE(QRectF(QPointF(l, t), QPointF(r, b)), QRectF(crop));
    QCOMPARE(box->value(), field.contains(QStringLiteral("Left"))  ? crop.left()
                           : field.contains(QStringLiteral("Top")) ? crop.top()
                           : field.contains(QStringLiteral("Width")) ? crop.width()
                                                                     : crop.height());
    QCOMPARE(m_editor->GetFlipRotateState(), 0);
    QVERIFY(m_editor->isVisible());
}

PLAYER_TEST(EditorInputTest)
#include "EditorInputTest.moc"
