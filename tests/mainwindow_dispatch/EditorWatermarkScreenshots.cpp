// Pictures of the editor's watermarks in the real main window, for a person
// to look at: a clip is added, Edit opens the editor, the Image/Video
// Watermark page gets a picture with transparent corners whose box is then
// dragged on the output preview with the mouse, the Text Watermark page a
// Chinese text; OK is pressed, the task converted, and a picture of the
// converted file saved beside them. Runs only when TARVO_SCREENSHOTS names
// a folder to write into (under an X server, e.g. scripts/xserver-run.sh); otherwise it
// is skipped.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTabWidget>
#include <QtTest>
#include <memory>

#include "ColorListEditor.h"
#include "ConversionDialog.h"
#include "ConversionWait.h"
#include "ImageWatermarkPage.h"
#include "ImportFixtures.h"
#include "ImportTestRegistry.h"
#include "MyVideoEditorDialogClass.h"
#include "PlayerEditorOutputFrame.h"
#include "SliderField.h"
#include "TaskItemTreeView.h"
#include "TestSupport.h"
#include "TextWatermarkPage.h"
#include "VideoEditorDialog.h"
#include "mymainwindow.h"

namespace {

// A red disc with a white ring on a transparent square.
bool makeLogo(const QString& path) {
    QImage logo(96, 96, QImage::Format_ARGB32);
    logo.fill(Qt::transparent);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 6));
    painter.setBrush(QColor(220, 20, 30));
    painter.drawEllipse(QRectF(5, 5, 86, 86));
    painter.end();
    return logo.save(path);
}

}  // namespace

class EditorWatermarkScreenshots : public QObject {
    Q_OBJECT
private slots:
    void takePictures();

private:
    void save(QWidget* window, const QString& name);

    QString m_folder;
};

void EditorWatermarkScreenshots::save(QWidget* window, const QString& name) {
    // Frames drawn with the last change (a loaded machine is slow).
    QTest::qWait(1000);
    // The whole screen under an X server (the window manager's frame and
    // any box above the window included).
    const QPixmap picture = QGuiApplication::platformName() == QStringLiteral("xcb")
                                ? window->screen()->grabWindow(0)
                                : window->grab();
    QVERIFY(picture.save(QStringLiteral("%1/%2.png").arg(m_folder, name)));
}

void EditorWatermarkScreenshots::takePictures() {
    m_folder = qEnvironmentVariable("TARVO_SCREENSHOTS");
    if (m_folder.isEmpty()) {
        QSKIP("TARVO_SCREENSHOTS names no folder");
    }
    TestSupport::TempDir media;
    const QString folder = QString::fromStdString(media.path());
    const QString clip = folder + QStringLiteral("/Harbour.mp4");
    QVERIFY(ImportFixtures::runFfmpeg({"-f", "lavfi", "-i",
                                       "testsrc2=size=640x360:rate=25:duration=8", "-f", "lavfi",
                                       "-i", "sine=frequency=440:duration=8", "-c:v", "libx264",
                                       "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", clip}));
    const QString logo = folder + QStringLiteral("/logo.png");
    QVERIFY(makeLogo(logo));
    BoxAnswerer boxes;
    auto window = std::make_unique<MyMainWindow>(nullptr, nullptr);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->importTaskList({clip});
    auto* view = window->findChild<TaskItemTreeView*>(QStringLiteral("TaskTreeView"));
    QTRY_COMPARE_WITH_TIMEOUT(view->GetTaskCount(), 1, 30000);
    view->SelectRow(0);
    window->shouldSelectItem();
    window->on_editButton_clicked();
    auto* editor = window->findChild<VideoEditorDialog*>();
    QTRY_VERIFY(editor->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(editor));
    MyVideoEditorDialogClass* ui = editor->form();
    QTest::qWait(1500);

    // The picture: switched on with a click, the file as Browse hands it
    // over, 96 x 96 at (20, 20).
    ui->tabWidget->setCurrentIndex(MyVideoEditorDialogClass::PAGE_IMAGE_WATERMARK);
    ImageWatermarkPage* image = ui->imageWatermarkPage;
    auto* imageOn = image->findChild<QCheckBox*>(QStringLiteral("imgWatermarkEnableCheckBox"));
    QTest::mouseClick(imageOn, Qt::LeftButton, Qt::NoModifier, QPoint(8, imageOn->height() / 2));
    QVERIFY(imageOn->isChecked());
    QVERIFY(image->takeChosenFile(logo));
    image->widthField()->set(96);
    image->heightField()->set(96);
    image->leftField()->set(20);
    image->topField()->set(20);
    save(editor, QStringLiteral("watermark_1_image_page"));

    // Its box dragged on the output preview, 80 to the right, 40 down.
    PlayerEditorOutputFrame* frame = editor->GetOutputFrame();
    QTRY_VERIFY(frame->GetWatermarkRect().width() > 0);
    const QPoint from = frame->GetWatermarkRect().center();
    const QPoint to = from + QPoint(80, 40);
    const auto mouse = [frame](QEvent::Type type, QPoint p, Qt::MouseButton button,
                               Qt::MouseButtons buttons) {
        QMouseEvent event(type, p, frame->mapToGlobal(p), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(frame, &event);
    };
    // Hovering the box shows the hand; pressing there starts the move.
    mouse(QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
    QCOMPARE(frame->cursor().shape(), Qt::PointingHandCursor);
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= 8; ++i) {
        mouse(QEvent::MouseMove, from + (to - from) * i / 8, Qt::NoButton, Qt::LeftButton);
        QTest::qWait(20);
    }
    mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    QVERIFY(image->leftField()->value() > 20);
    save(editor, QStringLiteral("watermark_2_image_dragged"));

    // The text: Chinese and Latin, yellow, 48 points, 80 % opaque.
    ui->tabWidget->setCurrentIndex(MyVideoEditorDialogClass::PAGE_TEXT_WATERMARK);
    TextWatermarkPage* text = ui->textWatermarkPage;
    auto* textOn = text->findChild<QCheckBox*>(QStringLiteral("textWatermarkCheckBox"));
    QTest::mouseClick(textOn, Qt::LeftButton, Qt::NoModifier, QPoint(8, textOn->height() / 2));
    QVERIFY(textOn->isChecked());
    text->findChild<QLineEdit*>(QStringLiteral("textWatermarkTextLineEdit"))
        ->setText(QString::fromUtf8("\xE8\xA7\x86\xE9\xA2\x91\xE8\xBD\xAC\xE6\x8D\xA2 Tarvo"));
    auto* size = text->findChild<QComboBox*>(QStringLiteral("textWatermarkSizeComboBox"));
    size->setCurrentIndex(size->findText(QStringLiteral("48")));
    text->findChild<ColorListEditor*>(QStringLiteral("textWatermarkColorComboBox"))
        ->setColor(QColor(255, 230, 0));
    text->findChild<QSlider*>(QStringLiteral("textWatermarkAlphaSlider"))->setValue(80);
    text->leftField()->set(40);
    text->topField()->set(260);
    save(editor, QStringLiteral("watermark_3_text_page"));
    frame->GetFrameImage().save(m_folder + QStringLiteral("/watermark_4_output_preview.png"));

    ui->btnOK->click();
    QTRY_VERIFY(!editor->isVisible());
    auto* output = window->findChild<QComboBox*>(QStringLiteral("outputComboBox"));
    output->insertItem(0, folder + QStringLiteral("/out"));
    output->setCurrentIndex(0);
    window->on_converterButton_clicked();
    auto* conversion = window->findChild<ConversionDialog*>();
    VERIFY_NOTHING_WRONG(ConversionWait::untilShown(conversion, 30000));
    VERIFY_NOTHING_WRONG(ConversionWait::untilCompleted(conversion, 180000));
    save(conversion, QStringLiteral("watermark_5_converted"));
    QVERIFY(ImportFixtures::runFfmpeg(
        {"-ss", "2", "-i", folder + QStringLiteral("/out/Harbour.mp4"), "-frames:v", "1",
         m_folder + QStringLiteral("/watermark_6_output_frame.png")}));
    conversion->on_startButton_clicked();
}

IMPORT_TEST(EditorWatermarkScreenshots)
#include "EditorWatermarkScreenshots.moc"
