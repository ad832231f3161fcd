// Pictures of the watermark pages and of the output preview they drive, for
// a person to look at: a picture watermark with transparency and a Chinese
// text watermark over a test picture. Runs only when TARVO_SCREENSHOTS
// names a folder to write into (under an X server, e.g. scripts/xserver-run.sh).
#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include "EngineHandles.h"
#include "ImageWatermarkPage.h"
#include "TextWatermarkPage.h"
#include "WatermarkPreviewStep.h"
#include "avbase_crawvideoframe.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;

// A picture the player could hand over: colour bars with a grey floor.
QImage sourcePicture() {
    QImage picture(kWidth, kHeight, QImage::Format_RGB32);
    const QColor bars[] = {Qt::white, Qt::yellow, Qt::cyan, Qt::green, Qt::magenta, Qt::blue};
    QPainter painter(&picture);
    for (int i = 0; i < 6; ++i) {
        painter.fillRect(i * kWidth / 6, 0, kWidth / 6 + 1, kHeight * 2 / 3, bars[i]);
    }
    painter.fillRect(0, kHeight * 2 / 3, kWidth, kHeight / 3, QColor(60, 60, 60));
    return picture;
}

// A logo with transparent corners.
QString logoFile(const QString& folder) {
    QImage logo(96, 96, QImage::Format_ARGB32);
    logo.fill(Qt::transparent);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(220, 20, 20));
    painter.setPen(QPen(Qt::white, 4));
    painter.drawEllipse(4, 4, 88, 88);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 28, QFont::Bold));
    painter.drawText(logo.rect(), Qt::AlignCenter, QStringLiteral("TV"));
    painter.end();
    const QString path = folder + QStringLiteral("/logo.png");
    logo.save(path);
    return path;
}

// The output preview: the source picture through the preview's watermark
// step with the pages' values, and the red markers around both boxes.
QImage outputPreview(const ImageWatermarkSettings& image, const TextWatermarkSettings& text) {
    QImage picture = sourcePicture();
    AVBased::CRawVideoFrame frame(false, AVBased::PIXEL_FORMAT_RGB32, kWidth, kHeight, true);
    AVBased::VideoPlaneDesc* plane = frame.GetPlaneDesc(0);
    plane->data = picture.bits();
    plane->pitch = picture.bytesPerLine();
    EngineHandles::ManagerPtr manager = EngineHandles::makeManager();
    WatermarkPreviewStep step(manager.get());
    AVBased::IRawVideoFrame* shown = &frame;
    step.Apply(image, text, shown);
    int lineBytes = 0, pitch = 0, lines = 0;
    const uint8_t* data = shown->GetPlane(0, &lineBytes, &pitch, &lines);
    QImage out = QImage(data, kWidth, kHeight, pitch, QImage::Format_RGB32).copy();
    QPainter painter(&out);
    painter.setPen(QColor(255, 0, 0));
    painter.drawRect(WatermarkPreviewStep::ImageBox(image).adjusted(0, 0, -1, -1));
    painter.drawRect(step.TextBox(text).adjusted(0, 0, -1, -1));
    return out;
}

}  // namespace

class WatermarkShowcase : public QObject {
    Q_OBJECT

private slots:
    void pagesAndOutputPreview() {
        const QString folder = qEnvironmentVariable("TARVO_SCREENSHOTS");
        if (folder.isEmpty()) {
            QSKIP("TARVO_SCREENSHOTS names no folder");
        }
        QDir().mkpath(folder);
        ImageWatermarkSettings image;
        image.enabled = true;
        image.path = logoFile(folder);
        image.left = 500;
        image.top = 20;
        image.width = 96;
        image.height = 96;
        TextWatermarkSettings text;
        text.enabled = true;
        text.text = QString::fromUtf8("\xE8\xA7\x86\xE9\xA2\x91\xE8\xBD\xAC\xE6\x8D\xA2 Tarvo");
        text.left = 30;
        text.top = 260;
        text.fontSize = 48;
        text.alpha = 200;
        text.red = 255;
        text.green = 255;
        text.blue = 0;
        text.fontFamily = QStringLiteral("WenQuanYi Micro Hei");
        text.bold = 1;

        QWidget window;
        window.setWindowTitle(QStringLiteral("Watermarks"));
        auto* tabs = new QTabWidget;
        auto* textPage = new TextWatermarkPage;
        auto* imagePage = new ImageWatermarkPage;
        tabs->addTab(textPage, QStringLiteral("Text Watermark"));
        tabs->addTab(imagePage, QStringLiteral("Image/Video Watermark"));
        textPage->SetTextWaterMark(text, kWidth, kHeight);
        imagePage->SetImgWatermark(image, kWidth, kHeight);
        auto* preview = new QLabel;
        preview->setPixmap(QPixmap::fromImage(
            outputPreview(imagePage->GetImgWatermark(), textPage->GetTextWaterMark())));
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(new QLabel(QStringLiteral("Output Preview")));
        layout->addWidget(preview);
        layout->addWidget(tabs);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.grab().save(folder + QStringLiteral("/watermark_text_page.png")));
        tabs->setCurrentIndex(1);
        QTest::qWait(50);
        QVERIFY(window.grab().save(folder + QStringLiteral("/watermark_image_page.png")));
    }
};

QTEST_MAIN(WatermarkShowcase)
#include "WatermarkShowcase.moc"
