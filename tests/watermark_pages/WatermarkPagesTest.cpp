// The editor's Text Watermark and Image/Video Watermark pages: a task's
// values shown and read back (transparency in steps of 2.5, the size list,
// styles, the 64-pixel floor), fields and sliders in step, the output
// preview's drags through the slider slots, the switch and the watermark
// file refused with its message.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "ImageWatermarkPage.h"
#include "SliderField.h"
#include "TextWatermarkPage.h"

namespace {

template <class W>
W* child(QWidget* page, const char* name) {
    W* widget = page->findChild<W*>(QString::fromLatin1(name));
    if (widget == nullptr) {
        qFatal("no child %s", name);
    }
    return widget;
}

TextWatermarkSettings textSettings() {
    TextWatermarkSettings s;
    s.enabled = true;
    s.text = QString::fromUtf8("Tarvo \xE4\xB8\xAD\xE6\x96\x87");
    s.left = 12;
    s.top = 34;
    s.fontSize = 48;
    s.alpha = 250;
    s.red = 255;
    s.green = 0;
    s.blue = 0;
    s.fontFamily = QStringLiteral("DejaVu Sans");
    s.bold = 1;
    s.underline = 1;
    return s;
}

// The text of the next modal message box, answered with OK.
QString answerNextBox(const std::function<void()>& action) {
    QString text;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box != nullptr) {
            text = box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    timer.start();
    action();
    timer.stop();
    return text;
}

}  // namespace

class WatermarkPagesTest : public QObject {
    Q_OBJECT

private slots:
    void textValuesComeBackAsGiven() {
        TextWatermarkPage page;
        page.SetTextWaterMark(textSettings(), 640, 360);
        const TextWatermarkSettings back = page.GetTextWaterMark();
        const TextWatermarkSettings given = textSettings();
        QCOMPARE(back.enabled, true);
        QCOMPARE(back.text, given.text);
        QCOMPARE(back.left, given.left);
        QCOMPARE(back.top, given.top);
        QCOMPARE(back.fontSize, 48);
        QCOMPARE(back.alpha, 250);
        QCOMPARE(QColor(back.red, back.green, back.blue), QColor(Qt::red));
        QCOMPARE(back.bold, 1);
        QCOMPARE(back.italic, 0);
        QCOMPARE(back.underline, 1);
        QCOMPARE(back.strikeout, 0);
        QCOMPARE(child<QSlider>(&page, "textWatermarkLeftSlider")->maximum(), 640);
        QCOMPARE(child<QSlider>(&page, "textWatermarkTopSlider")->value(), 34);
    }

    // The task's alpha (0 to 255) shown as 0 to 100 and read back x 2.5.
    void textAlphaInSteps_data() {
        QTest::addColumn<int>("alpha");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("back");
        QTest::newRow("250") << 250 << 100 << 250;
        QTest::newRow("task default 255") << 255 << 100 << 250;
        QTest::newRow("128") << 128 << 51 << 127;
        QTest::newRow("0") << 0 << 0 << 0;
    }
    void textAlphaInSteps() {
        QFETCH(int, alpha);
        QFETCH(int, shown);
        QFETCH(int, back);
        TextWatermarkPage page;
        TextWatermarkSettings s = textSettings();
        s.alpha = alpha;
        page.SetTextWaterMark(s, 640, 360);
        QCOMPARE(child<QSlider>(&page, "textWatermarkAlphaSlider")->value(), shown);
        QCOMPARE(child<QLineEdit>(&page, "textWatermarkAlphaLineEdit")->text().toInt(), shown);
        QCOMPARE(page.GetTextWaterMark().alpha, back);
    }

    void textSizeAndStyle_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("italic");
        QTest::addColumn<int>("bold");
        QTest::addColumn<int>("style");
        QTest::newRow("no size: 36, regular") << 0 << "36" << 0 << 0 << 0;
        QTest::newRow("72 italic") << 72 << "72" << 1 << 0 << 1;
        QTest::newRow("20 bold italic") << 20 << "20" << 1 << 1 << 3;
    }
    void textSizeAndStyle() {
        QFETCH(int, size);
        QFETCH(QString, shown);
        QFETCH(int, italic);
        QFETCH(int, bold);
        QFETCH(int, style);
        TextWatermarkPage page;
        TextWatermarkSettings s = textSettings();
        s.fontSize = size;
        s.italic = italic;
        s.bold = bold;
        page.SetTextWaterMark(s, 640, 360);
        QCOMPARE(child<QComboBox>(&page, "textWatermarkSizeComboBox")->currentText(), shown);
        QCOMPARE(child<QComboBox>(&page, "textWatermarkStyleComboBox")->currentIndex(), style);
        const TextWatermarkSettings back = page.GetTextWaterMark();
        QCOMPARE(back.fontSize, shown.toInt());
        QCOMPARE(back.italic, italic);
        QCOMPARE(back.bold, bold);
    }

    void textSizeFieldNeverHoldsLessThanOne() {
        TextWatermarkPage page;
        auto* size = child<QComboBox>(&page, "textWatermarkSizeComboBox");
        size->setEditText(QString());
        QCOMPARE(size->currentText(), QStringLiteral("0"));
        size->setEditText(QStringLiteral("40"));
        QCOMPARE(page.GetTextWaterMark().fontSize, 40);
    }

    // A custom colour (not in the list) survives the page.
    void textCustomColourComesBack() {
        TextWatermarkPage page;
        TextWatermarkSettings s = textSettings();
        s.red = 17;
        s.green = 34;
        s.blue = 51;
        page.SetTextWaterMark(s, 640, 360);
        const TextWatermarkSettings back = page.GetTextWaterMark();
        QCOMPARE(QColor(back.red, back.green, back.blue), QColor(17, 34, 51));
    }

    void switchEnablesThePage() {
        TextWatermarkPage text;
        ImageWatermarkPage image;
        QSignalSpy textOn(&text, &TextWatermarkPage::enabledChanged);
        QSignalSpy imageOn(&image, &ImageWatermarkPage::enabledChanged);
        QVERIFY(!child<QLineEdit>(&text, "textWatermarkTextLineEdit")->isEnabled());
        QVERIFY(!child<QToolButton>(&image, "imgWatermarkBrowseButton")->isEnabled());
        child<QCheckBox>(&text, "textWatermarkCheckBox")->setChecked(true);
        child<QCheckBox>(&image, "imgWatermarkEnableCheckBox")->setChecked(true);
        QVERIFY(child<QLineEdit>(&text, "textWatermarkTextLineEdit")->isEnabled());
        QVERIFY(child<QSlider>(&text, "textWatermarkAlphaSlider")->isEnabled());
        QVERIFY(child<QToolButton>(&image, "imgWatermarkBrowseButton")->isEnabled());
        QVERIFY(child<QSlider>(&image, "imgWatermarkHeightSlider")->isEnabled());
        QCOMPARE(textOn.count(), 1);
        QCOMPARE(textOn.last().at(0).toBool(), true);
        QCOMPARE(imageOn.last().at(0).toBool(), true);
    }

    void imageValuesComeBackAsGiven() {
        ImageWatermarkPage page;
        ImageWatermarkSettings s;
        s.enabled = true;
        s.path = QStringLiteral("/pictures/logo.png");
        s.left = 10;
        s.top = 20;
        s.width = 100;
        s.height = 80;
        page.SetImgWatermark(s, 640, 360);
        const ImageWatermarkSettings back = page.GetImgWatermark();
        QCOMPARE(back.enabled, true);
        QCOMPARE(back.path, s.path);
        QCOMPARE(back.left, s.left);
        QCOMPARE(back.top, s.top);
        QCOMPARE(back.width, s.width);
        QCOMPARE(back.height, s.height);
        QCOMPARE(child<QSlider>(&page, "imgWatermarkWidthSlider")->maximum(), 640);
        QCOMPARE(child<QSlider>(&page, "imgWatermarkHeightSlider")->maximum(), 360);
        QCOMPARE(child<QSlider>(&page, "imgWatermarkHeightSlider")->value(), 80);
    }

    // Width and height never go below 64, from the field or the slider.
    void imageSizeFloor_data() {
        QTest::addColumn<bool>("slider");
        QTest::addColumn<int>("typed");
        QTest::addColumn<int>("shown");
        QTest::newRow("field 10") << false << 10 << 64;
        QTest::newRow("field 200") << false << 200 << 200;
        QTest::newRow("slider 5") << true << 5 << 64;
        QTest::newRow("slider 300") << true << 300 << 300;
    }
    void imageSizeFloor() {
        QFETCH(bool, slider);
        QFETCH(int, typed);
        QFETCH(int, shown);
        ImageWatermarkPage page;
        page.SetImgWatermark(ImageWatermarkSettings(), 640, 360);
        auto* edit = child<QLineEdit>(&page, "imgWatermarkWidthLineEdit");
        auto* bar = child<QSlider>(&page, "imgWatermarkWidthSlider");
        if (slider) {
            bar->setValue(typed);
        } else {
            edit->setText(QString::number(typed));
        }
        QCOMPARE(edit->text(), QString::number(shown));
        QCOMPARE(bar->value(), shown);
        QCOMPARE(page.GetImgWatermark().width, static_cast<uint16_t>(shown));
    }

    // The output preview's drags arrive at the slider slots and reach the
    // fields and the values read back.
    void dragsReachTheFields() {
        TextWatermarkPage text;
        text.SetTextWaterMark(textSettings(), 640, 360);
        text.leftField()->onSliderValueChanged(200);
        text.topField()->onSliderValueChanged(0);
        QCOMPARE(child<QLineEdit>(&text, "textWatermarkLeftLineEdit")->text(),
                 QStringLiteral("200"));
        QCOMPARE(child<QSlider>(&text, "textWatermarkLeftSlider")->value(), 200);
        QCOMPARE(text.GetTextWaterMark().left, int16_t(200));
        QCOMPARE(text.GetTextWaterMark().top, int16_t(0));
        ImageWatermarkPage image;
        image.SetImgWatermark(ImageWatermarkSettings(), 640, 360);
        image.widthField()->onSliderValueChanged(150);
        image.heightField()->onSliderValueChanged(30);
        image.leftField()->onSliderValueChanged(640);
        QCOMPARE(image.GetImgWatermark().width, uint16_t(150));
        QCOMPARE(image.GetImgWatermark().height, uint16_t(64));
        QCOMPARE(image.GetImgWatermark().left, int16_t(640));
    }

    // A chosen name: a picture is taken; a folder or a file the check
    // refuses is named as no valid picture and the field keeps its file.
    // Browse starts in the folder of the watermark file the task holds,
    // whatever file the page shows meanwhile; without one, in the pictures
    // folder.
    void browseStartsAtTheTasksFile() {
        QTemporaryDir dir;
        const QString chosen = dir.filePath(QStringLiteral("new.png"));
        QImage(8, 8, QImage::Format_ARGB32).save(chosen);
        QString taskFile;
        ImageWatermarkPage page;
        page.SetPicturesFolder(QStringLiteral("/home/user/Pictures"));
        page.SetTaskFile([&taskFile] { return taskFile; });
        QCOMPARE(page.browseFolder(), QStringLiteral("/home/user/Pictures"));
        QVERIFY(page.takeChosenFile(chosen));
        QCOMPARE(page.browseFolder(), QStringLiteral("/home/user/Pictures"));
        taskFile = QStringLiteral("/media/logos/old.png");
        QCOMPARE(page.browseFolder(), QStringLiteral("/media/logos"));
        ImageWatermarkSettings s;
        s.enabled = true;
        s.path = taskFile;
        page.SetImgWatermark(s, 640, 360);
        QVERIFY(page.takeChosenFile(chosen));
        QCOMPARE(page.browseFolder(), QStringLiteral("/media/logos"));
    }

    void chosenFile() {
        QTemporaryDir dir;
        const QString picture = dir.filePath(QStringLiteral("logo.png"));
        const QString text = dir.filePath(QStringLiteral("notes.txt"));
        QImage(8, 8, QImage::Format_ARGB32).save(picture);
        QFile file(text);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
        file.close();
        ImageWatermarkPage page;
        page.SetPicturesFolder(QStringLiteral("/home/user/Pictures"));
        QCOMPARE(page.browseFolder(), QStringLiteral("/home/user/Pictures"));
        page.SetFileCheck([](const QString& path) {
            return path.endsWith(QLatin1String(".txt")) ? QStringLiteral("no picture") : QString();
        });
        QVERIFY(page.takeChosenFile(picture));
        auto* path = child<QLineEdit>(&page, "imgWatermarkImgPathLineEdit");
        QCOMPARE(path->text(), picture);
        const QString message = QStringLiteral(
            "The selected file is not a valid picture file, please choose another one.");
        for (const QString& refused : {dir.path(), text}) {
            bool taken = true;
            QCOMPARE(answerNextBox([&] { taken = page.takeChosenFile(refused); }), message);
            QVERIFY(!taken);
            QCOMPARE(path->text(), picture);
        }
        QVERIFY(!page.takeChosenFile(QString()));
        QCOMPARE(path->text(), picture);
    }
};

QTEST_MAIN(WatermarkPagesTest)
#include "WatermarkPagesTest.moc"
