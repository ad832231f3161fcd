// The video editor dialog over the scripted player: the keys (Space does
// nothing, Left/Right mirror, Up/Down flip, Escape cancels), the effect
// list's width, the crop fields' limits and the ratio lock, the trim bar's
// handles kept in order, the output preview drawing a presented picture
// cropped, flipped and placed as Fit and Stretch ask, and the preview
// sound's volume.
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QComboBox>
#include <QSignalSpy>
#include <QtTest>
#include <memory>
#include <vector>

#include "AVBased/avmanager.h"
#include "FakePlayer.h"
#include "MyVideoEditorDialogClass.h"
#include "PlayerEditorOutputFrame.h"
#include "PlayerTestRegistry.h"
#include "PlayerView.h"
#include "PreviewGeometry.h"
#include "TestPictures.h"
#include "TrimBar.h"
#include "VideoEditorDialog.h"

namespace {

struct ManagerDeleter {
    void operator()(AVBased::IAVManager* m) const {
        if (m != nullptr) {
            m->Free();
        }
    }
};

// The colour the output preview shows at a point of the picture given as
// fractions of the picture's own rectangle.
QColor shownAt(VideoEditorDialog& editor, double fx, double fy, bool stretch, double cropWidth,
               double cropHeight) {
    const QImage image = editor.GetOutputFrame()->GetFrameImage();
    const QSize view = editor.GetPlayerView()->size();
    const PreviewGeometry::OutputLayout l = PreviewGeometry::LayoutOutput(
        view.width(), view.height(), editor.GetOutputAspect(), stretch, cropWidth, cropHeight);
    const int x = int(l.picture.x + fx * l.picture.width);
    const int y = int(l.picture.y + fy * l.picture.height);
    return image.isNull() ? QColor() : image.pixelColor(x, y);
}

}  // namespace

class VideoEditorDialogTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        m_editor = std::make_unique<VideoEditorDialog>(nullptr);
        m_player = FakePlayer::last();
        QVERIFY(m_player != nullptr);
        m_player->Open(2, 44100, 3, 0, 3);
    }
    void cleanup() { m_editor.reset(); }

    void keys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("open");
        QTest::newRow("Space does nothing") << int(Qt::Key_Space) << 0 << true;
        QTest::newRow("Left mirrors") << int(Qt::Key_Left) << 1 << true;
        QTest::newRow("Right mirrors") << int(Qt::Key_Right) << 1 << true;
        QTest::newRow("Up flips") << int(Qt::Key_Up) << 5 << true;
        QTest::newRow("Down flips") << int(Qt::Key_Down) << 5 << true;
        QTest::newRow("Escape cancels") << int(Qt::Key_Escape) << 0 << false;
    }
    void keys() {
        QFETCH(int, key);
        QFETCH(int, state);
        QFETCH(bool, open);
        m_editor->SetVideoSize(320, 240);
        m_editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_editor.get()));
        QSignalSpy rejected(m_editor.get(), &QDialog::rejected);
        const int plays = m_player->plays.load();
        QTest::keyClick(m_editor.get(), Qt::Key(key));
        QCOMPARE(m_editor->GetFlipRotateState(), state);
        QCOMPARE(m_editor->isVisible(), open);
        QCOMPARE(rejected.count(), open ? 0 : 1);
        QCOMPARE(m_player->plays.load(), plays);  // Space never plays or pauses
        const VideoEditorDialog::EffectValues v = m_editor->GetEffect();
        QCOMPARE(v.mirror, state == 1);
        QCOMPARE(v.vertical, state == 5);
    }

    // The effect list is sized by its minimum contents length, whatever
    // its entries hold; that length holds each of its own entries.
    void effectListIsSizedByItsMinimumContentsLength() {
        QComboBox* effects = m_editor->form()->effectComboBox;
        QCOMPARE(effects->sizeAdjustPolicy(), QComboBox::AdjustToMinimumContentsLengthWithIcon);
        const QSize hint = effects->sizeHint();
        for (int i = 0; i < effects->count(); ++i) {
            QVERIFY2(effects->fontMetrics().horizontalAdvance(effects->itemText(i)) < hint.width(),
                     qPrintable(effects->itemText(i)));
        }
        effects->addItem(QString(60, QLatin1Char('W')));
        QCOMPARE(effects->sizeHint(), hint);
        effects->removeItem(effects->count() - 1);
        QCOMPARE(effects->count(), 7);
    }

    // Arrows pressed while typing in a field stay with the field: the
    // expert crop fields and the trim times are line edits, which leave Up
    // and Down unused.
    void arrowsInATextFieldLeaveThePictureAlone() {
        open(640, 480);
        MyVideoEditorDialogClass* ui = showExpertCrop();
        m_editor->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_editor.get()));
        for (QLineEdit* field : {ui->cropLeftLineEdit, ui->trimStartLineEdit}) {
            QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier,
                              QPoint(2, field->height() / 2));
            QTRY_VERIFY(field->hasFocus());
            field->setCursorPosition(0);
            for (const Qt::Key key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right,
                                      Qt::Key_Left, Qt::Key_Left}) {
                QTest::keyClick(m_editor->windowHandle(), key);
                QCOMPARE(m_editor->GetFlipRotateState(), 0);
            }
            QCOMPARE(field->cursorPosition(), 0);
        }
        // Off a text field the arrows still turn the picture.
        ui->trimStartLineEdit->clearFocus();
        QTest::keyClick(m_editor->windowHandle(), Qt::Key_Up);
        QCOMPARE(m_editor->GetFlipRotateState(), 5);
    }

    // The crop fields of a 1920 x 1080 source: the smallest crop is
    // 186 x 248, so the left edge may go to 1734 at most.
    void cropFieldLimits() {
        open(1920, 1080);
        QCOMPARE(m_editor->GetMinimumCropWidth(), 186.0f);
        QCOMPARE(m_editor->GetMinimumCropHeight(), 248.0f);
        MyVideoEditorDialogClass* ui = showExpertCrop();

        type(ui->cropLeftLineEdit, "1800");
        QCOMPARE(ui->cropLeftLineEdit->toolTip(), QString("The limit max value is 1734"));
        float l = 0, t = 0, r = 0, b = 0;
        bool fit = false;
        m_editor->GetCrop(l, t, r, b, fit);
        QVERIFY2(l < 1734, qPrintable(QString::number(l)));

        type(ui->cropWidthLineEdit, "50");
        QCOMPARE(ui->cropWidthLineEdit->toolTip(), QString("The limit min value is 186"));
        m_editor->GetCrop(l, t, r, b, fit);
        QCOMPARE(r - l, 186.0f);
    }

    // 1280 x 1024 locked to 16:9: a width of 1000 gives a height of 562.5,
    // the field shows 562.
    void ratioLock() {
        open(1280, 1024);
        MyVideoEditorDialogClass* ui = showExpertCrop();
        if (!ui->LockButton->isChecked()) {
            ui->LockButton->click();
        }
        QVERIFY(ui->LockButton->isChecked());
        QVERIFY(ui->RatioComboBox->isEnabled());
        QCOMPARE(ui->LocktextLable->text(), QString("Keep Ratio"));
        ui->RatioComboBox->setCurrentIndex(2);
        float l = 0, t = 0, r = 0, b = 0;
        bool fit = false;
        m_editor->GetCrop(l, t, r, b, fit);
        // Choosing a ratio starts again from the whole picture.
        QCOMPARE(r - l, 1280.0f);
        QCOMPARE(b - t, 720.0f);

        type(ui->cropWidthLineEdit, "1000");
        m_editor->GetCrop(l, t, r, b, fit);
        QCOMPARE(r - l, 1000.0f);
        QCOMPARE(b - t, 562.5f);
        QCOMPARE(ui->cropHeightLineEdit->text(), QString("562"));
    }

    void trimHandlesStayInOrder() {
        TrimBar bar(Qt::Horizontal);
        bar.resize(400, TrimBar::kHeight);
        struct Step {
            bool start;
            double to;
            double expectedStart, expectedEnd;
        } const steps[] = {
            {false, 0.4, 0.0, 0.4},  // end moved left
            {true, 0.6, 0.4, 0.4},   // start cannot pass the end
            {false, 0.2, 0.4, 0.4},  // nor the end the start
            {true, -1, 0.0, 0.4},    // nor leave the bar
            {false, 2, 0.0, 1.0},
        };
        for (const Step& s : steps) {
            s.start ? bar.setStartRatio(s.to) : bar.setEndRatio(s.to);
            QCOMPARE(bar.startRatio(), s.expectedStart);
            QCOMPARE(bar.endRatio(), s.expectedEnd);
        }
    }

    // A 320 x 240 picture (red, green / blue, white quadrants) presented by
    // the player reaches the output preview cropped, flipped and placed.
    void outputPreview_data() {
        QTest::addColumn<QRect>("crop");
        QTest::addColumn<int>("flipKey");
        QTest::addColumn<bool>("stretch");
        QTest::addColumn<QColor>("topLeft");
        QTest::addColumn<QColor>("bottomRight");
        QTest::newRow("as it is") << QRect(0, 0, 320, 240) << 0 << false << QColor(Qt::red)
                                  << QColor(Qt::white);
        QTest::newRow("mirrored") << QRect(0, 0, 320, 240) << int(Qt::Key_Left) << false
                                  << QColor(Qt::green) << QColor(Qt::blue);
        QTest::newRow("flipped") << QRect(0, 0, 320, 240) << int(Qt::Key_Up) << false
                                 << QColor(Qt::blue) << QColor(Qt::green);
        QTest::newRow("right half")
            << QRect(160, 0, 160, 240) << 0 << false << QColor(Qt::green) << QColor(Qt::white);
        QTest::newRow("right half stretched")
            << QRect(160, 0, 160, 240) << 0 << true << QColor(Qt::green) << QColor(Qt::white);
    }
    void outputPreview() {
        QFETCH(QRect, crop);
        QFETCH(int, flipKey);
        QFETCH(bool, stretch);
        QFETCH(QColor, topLeft);
        QFETCH(QColor, bottomRight);
        std::unique_ptr<AVBased::IAVManager, ManagerDeleter> manager(CreateAVManager(nullptr, 0));
        QVERIFY(manager != nullptr);
        m_editor->SetAVManager(manager.get());
        open(320, 240);
        m_editor->resetCurrentSizeAndRatioInfo(320, 240, QString());
        m_editor->SetCrop(crop.left(), crop.top(), crop.left() + crop.width(),
                          crop.top() + crop.height(), !stretch);
        m_editor->form()->OutputModecomboBox->setCurrentIndex(stretch ? 1 : 0);
        if (flipKey != 0) {
            QTest::keyClick(m_editor.get(), Qt::Key(flipKey));
        }
        TestFrame picture = makeQuadrantFrame(320, 240, 320 * 4 + 16, true);
        m_player->present(picture.frame.get());
        QTRY_VERIFY(!m_editor->GetOutputFrame()->GetFrameImage().isNull());
        const double w = crop.width();
        const double h = crop.height();
        const QColor tl = shownAt(*m_editor, 0.1, 0.1, stretch, w, h);
        const QColor br = shownAt(*m_editor, 0.9, 0.9, stretch, w, h);
        QVERIFY2(near(tl, topLeft, 40), qPrintable(tl.name()));
        QVERIFY2(near(br, bottomRight, 40), qPrintable(br.name()));
        // Outside the picture (Fit of a tall crop in a 4:3 area): black.
        if (!stretch && crop.width() < 320) {
            const QColor side = shownAt(*m_editor, -0.2, 0.5, stretch, w, h);
            QVERIFY2(near(side, Qt::black, 10), qPrintable(side.name()));
        }
        m_editor->hide();
        m_editor.reset();  // before the manager goes
    }

    // The preview's sound follows the volume slider (scaled in the player's
    // thread from the slider's mirrored value), and the audio page hands
    // the factor back.
    void volumeScalesThePreviewSound_data() {
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("expected");
        QTest::newRow("unchanged") << 100 << 1000;
        QTest::newRow("half") << 50 << 500;
        QTest::newRow("double") << 200 << 2000;
        QTest::newRow("clipped") << 400 << 4000;
        QTest::newRow("silent") << 0 << 0;
    }
    void volumeScalesThePreviewSound() {
        QFETCH(int, percent);
        QFETCH(int, expected);
        m_editor->form()->effectVolumeSlider->setValue(percent);
        QCOMPARE(m_editor->form()->effectVolumePercentLabel->text(), QString("%1%").arg(percent));
        std::vector<int16_t> samples(256, 1000);
        samples[1] = 30000;
        m_player->playSamples(samples);
        QCOMPARE(int(samples[0]), expected);
        QCOMPARE(int(samples[1]), percent >= 200 ? 32767 : 30000 * percent / 100);
        QCOMPARE(m_editor->GetAudioEdit().volume, percent / 100.0);
    }

private:
    void open(int width, int height) {
        m_editor->SetVideoSize(width, height);
        m_editor->SetCrop(0, 0, width, height, true);
        m_editor->ParseCropWidthAndHeightMinimum(width, height);
        m_editor->SetPreviewHeight(300);
        m_editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_editor.get()));
        QTRY_VERIFY(m_editor->GetPlayerView()->width() > 100);
        m_editor->SetCrop(0, 0, width, height, true);
        m_editor->InitEditor();
    }
    // The crop page with its fields (the expert mode).
    MyVideoEditorDialogClass* showExpertCrop() {
        MyVideoEditorDialogClass* ui = m_editor->form();
        ui->tabWidget->setCurrentIndex(MyVideoEditorDialogClass::PAGE_CROP);
        ui->SimplesChangeMode->click();
        return ui;
    }
    // Types text into a field, replacing what it held, as a user does.
    void type(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    std::unique_ptr<VideoEditorDialog> m_editor;
    FakePlayer* m_player = nullptr;
};

PLAYER_TEST(VideoEditorDialogTest)
#include "VideoEditorDialogTest.moc"
