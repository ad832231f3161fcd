// The video editor in the real main window, over the real player, AV
// manager and converter: a task is edited (trim, crop, colour, a named
// effect, flips and turns, 3D, volume), the editor's output preview is
// caught while it plays, OK hands the edits to the task, the task is
// converted, and the converted picture agrees with the preview (PSNR over
// the picture, both scaled to one small size); a trimmed task lasts its
// trimmed length. The clip is smooth colour gradients, so scaling and
// compression leave the pictures comparable.
#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "AVBased/player.h"
#include "ConversionDialog.h"
#include "ConversionWait.h"
#include "DispatchFixtures.h"
#include "EditorFixtures.h"
#include "ImportFixtures.h"
#include "ImportTestRegistry.h"
#include "MyVideoEditorDialogClass.h"
#include "PlayerEditorOutputFrame.h"
#include "PlayerView.h"
#include "PreviewGeometry.h"
#include "TaskItem.h"
#include "TaskItemTreeView.h"
#include "TestSupport.h"
#include "TrimBar.h"
#include "VideoEditorDialog.h"
#include "mymainwindow.h"

namespace {

using EditorFixtures::kHeight;
using EditorFixtures::kSeconds;
using EditorFixtures::kWidth;
using EditorFixtures::makeGradientClip;
using EditorFixtures::probe;
using EditorFixtures::psnr;

struct Edit {
    const char* name;
    std::function<void(VideoEditorDialog&)> apply;
};

const std::vector<Edit>& edits() {
    static const std::vector<Edit> all = {
        {"unedited", [](VideoEditorDialog&) {}},
        {"crop",
         [](VideoEditorDialog& e) {
             // The crop page's number boxes: 160 x 120 from (40, 40), every
             // margin of its own width (the right one 120, the bottom 80).
             e.form()->tabWidget->setCurrentIndex(MyVideoEditorDialogClass::PAGE_CROP);
             // The left and top edges move alone, the size follows them.
             e.form()->SimplespinBoxLeft->setValue(40);
             e.form()->SimplespinBoxTop->setValue(40);
             e.form()->SimplesCropSizeWidth->setValue(160);
             e.form()->SimplesCropSizeHeight->setValue(120);
         }},
        {"crop, brightness and turn",
         [](VideoEditorDialog& e) {
             e.form()->SimplespinBoxLeft->setValue(81);
             e.form()->SimplespinBoxTop->setValue(21);
             e.form()->SimplesCropSizeWidth->setValue(203);
             e.form()->SimplesCropSizeHeight->setValue(151);
             e.form()->effectBrightnessSlider->setValue(30);
             e.form()->turnRightButton->click();
         }},
        {"brightness",
         [](VideoEditorDialog& e) { e.form()->effectBrightnessSlider->setValue(40); }},
        {"contrast and saturation",
         [](VideoEditorDialog& e) {
             e.form()->effectContrastSlider->setValue(-50);
             e.form()->effectSaturationSlider->setValue(60);
         }},
        {"gray",
         [](VideoEditorDialog& e) {
             e.form()->effectComboBox->setCurrentIndex(3);
             emit e.form()->effectComboBox->activated(3);
         }},
        {"invert",
         [](VideoEditorDialog& e) {
             e.form()->effectComboBox->setCurrentIndex(5);
             emit e.form()->effectComboBox->activated(5);
         }},
        {"mirror", [](VideoEditorDialog& e) { e.form()->mirrowButton->click(); }},
        {"vertical flip", [](VideoEditorDialog& e) { e.form()->verReverseButton->click(); }},
        {"turn left", [](VideoEditorDialog& e) { e.form()->turnLeftButton->click(); }},
        {"red/blue 3D",
         [](VideoEditorDialog& e) {
             e.form()->cmb3DType->setCurrentIndex(1);
             e.form()->slder3DDepth->setValue(60);
         }},
    };
    return all;
}

}  // namespace

class EditorOutputTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void previewEqualsOutput_data();
    void previewEqualsOutput();
    void trimmedTaskLastsItsTrimmedLength();
    void previewVolumeIsTheOutputsVolume();
    void cropAppliesToAllInProportion();
    void cancelWritesNothingBack();
    void effectToAllCopiesTheFlipsAndCancelKeepsThem();
    void trimStartPictureIsTheOutputsFirst();

private:
    QString path(const QString& relative) const {
        return QString::fromStdString(m_folder->path()) + QLatin1Char('/') + relative;
    }
    TaskItemTreeView* view() const {
        return m_window->findChild<TaskItemTreeView*>(QStringLiteral("TaskTreeView"));
    }
    ConversionDialog* dialog() const { return m_window->findChild<ConversionDialog*>(); }
    VideoEditorDialog* editor() const { return m_window->findChild<VideoEditorDialog*>(); }
    // Imports a copy of the clip (or of source) named name and opens the
    // editor on it; "" when it opened, else what went wrong.
    [[nodiscard]] QString openEditorOn(const QString& name, const QString& source = QString());
    // The picture part of the output preview while the editor plays; "" when
    // there was one, else what was missing.
    [[nodiscard]] QString previewPicture(QImage& shown);
    // The output preview once it differs from before (unless null), after
    // a few more frames; "" when it came, else what was missing.
    [[nodiscard]] QString editedPreviewPicture(const QImage& before, QImage& shown);
    // Presses OK, converts into folder and confirms the finished batch; ""
    // when all went so, else what did not.
    [[nodiscard]] QString acceptAndConvert(const QString& folder);

    std::unique_ptr<TestSupport::TempDir> m_folder;
    std::unique_ptr<MyMainWindow> m_window;
    std::unique_ptr<BoxAnswerer> m_boxes;
    QString m_clip;
};

void EditorOutputTest::initTestCase() {
    m_folder = std::make_unique<TestSupport::TempDir>();
    m_boxes = std::make_unique<BoxAnswerer>();
    m_clip = path("gradient.mp4");
    QVERIFY2(makeGradientClip(m_clip), "ffmpeg could not make the clip");
    m_window = std::make_unique<MyMainWindow>(nullptr, nullptr);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QVERIFY(editor() != nullptr);
}

void EditorOutputTest::cleanupTestCase() {
    m_window.reset();
    m_boxes.reset();
    m_folder.reset();
}

QString EditorOutputTest::openEditorOn(const QString& name, const QString& source) {
    m_window->on_clearButton_clicked();
    const QString from = source.isEmpty() ? m_clip : source;
    const QString copy = path(QStringLiteral("src/%1.%2").arg(name, QFileInfo(from).suffix()));
    if (!ImportFixtures::copyTo(from, copy)) {
        return QStringLiteral("could not copy ") + from;
    }
    m_window->importTaskList({copy});
    if (!QTest::qWaitFor([&] { return view()->GetTaskCount() == 1; }, 30000)) {
        return copy + QStringLiteral(" was not imported within 30 s: ") + m_boxes->texts();
    }
    view()->SelectRow(0);
    m_window->shouldSelectItem();
    m_window->on_editButton_clicked();
    if (!QTest::qWaitFor([&] { return editor()->isVisible(); }, 30000) ||
        !QTest::qWaitForWindowExposed(editor())) {
        return QStringLiteral("the editor did not show within 30 s");
    }
    return QString();
}

QString EditorOutputTest::previewPicture(QImage& shown) {
    VideoEditorDialog* e = editor();
    if (!QTest::qWaitFor([&] { return e->GetPlayer()->GetState() == int(AVBased::PLAYER_PLAYING); },
                         10000)) {
        return QStringLiteral("the editor's player did not play within 10 s (state %1)")
            .arg(e->GetPlayer()->GetState());
    }
    if (!QTest::qWaitFor([&] { return !e->GetOutputFrame()->GetFrameImage().isNull(); }, 10000)) {
        return QStringLiteral("the output preview showed no picture within 10 s");
    }
    shown = e->GetOutputFrame()->GetFrameImage();
    return QString();
}

QString EditorOutputTest::editedPreviewPicture(const QImage& before, QImage& shown) {
    const QString wrong = previewPicture(shown);
    if (!wrong.isEmpty()) {
        return wrong;
    }
    // Pictures made before the edit may still be queued on a busy machine:
    // wait for the first edited one.
    // (Coding noise aside: every edit changes the picture far more.)
    if (!before.isNull() &&
        !QTest::qWaitFor(
            [&] { return psnr(editor()->GetOutputFrame()->GetFrameImage(), before) < 30; },
            20000)) {
        return QStringLiteral("the output preview did not change with the edit within 20 s");
    }
    // Frames drawn with every edit in place.
    QTest::qWait(600);
    shown = editor()->GetOutputFrame()->GetFrameImage();
    return QString();
}

QString EditorOutputTest::acceptAndConvert(const QString& folder) {
    editor()->form()->btnOK->click();
    if (!QTest::qWaitFor([&] { return !editor()->isVisible(); }, 10000)) {
        return QStringLiteral("the editor stayed open once accepted");
    }
    auto* output = m_window->findChild<QComboBox*>(QStringLiteral("outputComboBox"));
    output->insertItem(0, folder);
    output->setCurrentIndex(0);
    m_window->on_converterButton_clicked();
    return ConversionWait::untilConfirmed(dialog(), 180000);
}

void EditorOutputTest::previewEqualsOutput_data() {
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(edits().size()); ++i) {
        QTest::newRow(edits()[i].name) << i;
    }
}

void EditorOutputTest::previewEqualsOutput() {
    QFETCH(int, index);
    const Edit& edit = edits()[index];
    const QString name = QStringLiteral("case%1").arg(index);
    VERIFY_NOTHING_WRONG(openEditorOn(name));
    QImage before;
    if (index != 0) {
        VERIFY_NOTHING_WRONG(previewPicture(before));
    }
    edit.apply(*editor());
    QImage preview;
    VERIFY_NOTHING_WRONG(editedPreviewPicture(before, preview));
    QVERIFY(!preview.isNull());
    const bool stretch = editor()->form()->OutputModecomboBox->currentIndex() == 1;
    const double aspect = editor()->GetOutputAspect();
    // The edited picture's shape: the crop's, turned with a quarter turn.
    float l = 0, t = 0, r = 0, b = 0;
    bool fit = true;
    editor()->GetCrop(l, t, r, b, fit);
    double w = r - l;
    double h = b - t;
    const VideoEditorDialog::EffectValues values = editor()->GetEffect();
    if (values.turnLeft || values.turnRight) {
        std::swap(w, h);
    }

    const QString out = path(QStringLiteral("out%1").arg(index));
    VERIFY_NOTHING_WRONG(acceptAndConvert(out));
    const QString converted = out + QLatin1Char('/') + name + QStringLiteral(".mp4");
    const QString still = path(QStringLiteral("still%1.png").arg(index));
    QVERIFY(ImportFixtures::runFfmpeg({"-ss", "2", "-i", converted, "-frames:v", "1", still}));
    const QImage output(still);
    QVERIFY(!output.isNull());
    const QImage shown = probe(preview, aspect, stretch, w, h);
    const QImage made = probe(output, double(output.height()) / output.width(), stretch, w, h);
    const double db = psnr(shown, made);
    const QString keep = qEnvironmentVariable("TARVO_SCREENSHOTS");
    if (!keep.isEmpty()) {
        // Both pictures, for a person to compare.
        const QString kept = keep + QStringLiteral("/compare_case%1_").arg(index);
        shown.save(kept + QStringLiteral("preview.png"));
        made.save(kept + QStringLiteral("output.png"));
        preview.save(kept + QStringLiteral("preview_whole.png"));
        output.save(kept + QStringLiteral("output_whole.png"));
    }
    QVERIFY2(db >= 35, qPrintable(QStringLiteral("%1 dB, picture %2 x %3 from (%4, %5)")
                                      .arg(db, 0, 'f', 1)
                                      .arg(w)
                                      .arg(h)
                                      .arg(l)
                                      .arg(t)));
}

void EditorOutputTest::trimmedTaskLastsItsTrimmedLength() {
    VERIFY_NOTHING_WRONG(openEditorOn(QStringLiteral("trimmed")));
    EditorFixtures::typeTrim(editor(), QStringLiteral("00:00:01:000"), QStringLiteral("00:00:03:000"));
    const QString out = path(QStringLiteral("trimmed"));
    VERIFY_NOTHING_WRONG(acceptAndConvert(out));
    TaskItem* task = view()->GetTask(0);
    QCOMPARE(task->GetTrimStart(), 1000);
    QCOMPARE(task->GetTrimEnd(), 3000);
    const double seconds = DispatchFixtures::mediaSeconds(out + QStringLiteral("/trimmed.mp4"));
    QVERIFY2(std::fabs(seconds - 2.0) < 0.15, qPrintable(QString::number(seconds)));
}

// The volume slider under the previews scales the preview's sound and, after
// OK, the converted sound by the same factor.
void EditorOutputTest::previewVolumeIsTheOutputsVolume() {
    VERIFY_NOTHING_WRONG(openEditorOn(QStringLiteral("quieter")));
    editor()->form()->effectVolumeSlider->setValue(50);
    const QString out = path(QStringLiteral("quieter"));
    VERIFY_NOTHING_WRONG(acceptAndConvert(out));
    QCOMPARE(view()->GetTask(0)->GetAudioVolume(), 0.5);
    const double before = DispatchFixtures::soundLevel(m_clip, 0.5, 2);
    const double after = DispatchFixtures::soundLevel(out + QStringLiteral("/quieter.mp4"), 0.5, 2);
    QVERIFY(before > 0.05);
    QVERIFY2(std::fabs(after / before - 0.5) < 0.05, qPrintable(QString::number(after / before)));
}

// Crop's "apply to all": the same proportions on every task with video,
// whatever its size; a sound-only task keeps its own (none).
void EditorOutputTest::cropAppliesToAllInProportion() {
    const QString big = path(QStringLiteral("big.mp4"));
    const QString sound = path(QStringLiteral("sound.m4a"));
    QVERIFY(
        ImportFixtures::runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=640x480:rate=10:duration=1",
                                   "-pix_fmt", "yuv420p", big}));
    QVERIFY(ImportFixtures::runFfmpeg(
        {"-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-c:a", "aac", sound}));
    VERIFY_NOTHING_WRONG(openEditorOn(QStringLiteral("small")));
    m_window->importTaskList({big, sound});
    QTRY_COMPARE_WITH_TIMEOUT(view()->GetTaskCount(), 3, 30000);
    view()->GetTask(1)->SetChecked(false);  // top-level tasks take it checked or not
    const CropRectF soundBefore = view()->GetTask(2)->GetCropRect();
    MyVideoEditorDialogClass* ui = editor()->form();
    ui->tabWidget->setCurrentIndex(MyVideoEditorDialogClass::PAGE_CROP);
    ui->SimplespinBoxLeft->setValue(80);
    ui->SimplespinBoxTop->setValue(40);
    ui->SimplesCropSizeWidth->setValue(160);
    ui->SimplesCropSizeHeight->setValue(120);
    ui->SimplesCropaplytoall->click();
    const CropRectF bigCrop = view()->GetTask(1)->GetCropRect();
    QCOMPARE(bigCrop.left, 160.0f);
    QCOMPARE(bigCrop.top, 80.0f);
    QCOMPARE(bigCrop.right, 480.0f);
    QCOMPARE(bigCrop.bottom, 320.0f);
    const CropRectF soundCrop = view()->GetTask(2)->GetCropRect();
    QCOMPARE(soundCrop.left, soundBefore.left);
    QCOMPARE(soundCrop.right, soundBefore.right);
    QCOMPARE(soundCrop.bottom, soundBefore.bottom);
    // The edited task is one of all: it has it even when the editor is
    // cancelled.
    editor()->form()->btnCancel->click();
    QTRY_VERIFY(!editor()->isVisible());
    const CropRectF own = view()->GetTask(0)->GetCropRect();
    QCOMPARE(own.left, 80.0f);
    QCOMPARE(own.right, 240.0f);
}

void EditorOutputTest::cancelWritesNothingBack() {
    VERIFY_NOTHING_WRONG(openEditorOn(QStringLiteral("cancelled")));
    TaskItem* task = view()->GetTask(0);
    const CropRectF before = task->GetCropRect();
    MyVideoEditorDialogClass* ui = editor()->form();
    ui->SimplesCropSizeWidth->setValue(200);
    ui->effectBrightnessSlider->setValue(30);
    ui->mirrowButton->click();
    ui->effectVolumeSlider->setValue(250);
    QTest::keyClick(editor(), Qt::Key_Escape);
    QTRY_VERIFY(!editor()->isVisible());
    QCOMPARE(task->GetCropRect().right, before.right);
    QCOMPARE(task->GetBrightness(), 0);
    QVERIFY(!task->IsMirror());
    QCOMPARE(task->GetAudioVolume(), 1.0);
    QVERIFY(!task->IsPlaying());
}

// "Apply effect to all tasks" copies the Effect page into every task at
// once, the edited one too, the mirror, flip and turns with the effect;
// Cancel writes nothing, so it takes nothing back. Each task opened again
// shows the effect on a mirrored picture: brighter to the left, where the
// clip's red rises to the right.
void EditorOutputTest::effectToAllCopiesTheFlipsAndCancelKeepsThem() {
    VERIFY_NOTHING_WRONG(openEditorOn(QStringLiteral("edited")));
    const QString other = path(QStringLiteral("src/other.mp4"));
    QVERIFY(ImportFixtures::copyTo(m_clip, other));
    m_window->importTaskList({other});
    QTRY_COMPARE_WITH_TIMEOUT(view()->GetTaskCount(), 2, 30000);
    constexpr int kGray = 3;
    MyVideoEditorDialogClass* ui = editor()->form();
    ui->tabWidget->setCurrentIndex(MyVideoEditorDialogClass::PAGE_EFFECT);
    ui->mirrowButton->click();
    const int mirrored = editor()->GetFlipRotateState();
    QVERIFY(mirrored != 0);
    ui->effectComboBox->setCurrentIndex(kGray);
    emit ui->effectComboBox->activated(kGray);
    ui->effectApplyToAllButton->click();
    ui->btnCancel->click();
    QTRY_VERIFY(!editor()->isVisible());

    const bool stretch = ui->OutputModecomboBox->currentIndex() == 1;
    // Gray, and the left of the picture brighter than its right.
    const auto grayMirrored = [&](const QImage& shown) {
        if (shown.isNull()) {
            return false;
        }
        const QImage box = probe(shown, editor()->GetOutputAspect(), stretch, kWidth, kHeight);
        const QRgb left = box.pixel(4, box.height() / 2);
        const QRgb right = box.pixel(box.width() - 5, box.height() / 2);
        const auto gray = [](QRgb c) {
            return std::abs(qRed(c) - qGreen(c)) < 12 && std::abs(qGreen(c) - qBlue(c)) < 12;
        };
        return gray(left) && gray(right) && qGray(left) > qGray(right) + 20;
    };
    for (int row = 0; row < 2; ++row) {
        TaskItem* task = view()->GetTask(row);
        QCOMPARE(task->GetEffectId(), kGray);
        QVERIFY2(task->IsMirror(), qPrintable(QStringLiteral("row %1 not mirrored").arg(row)));
        QVERIFY(!task->IsVerticalFlip() && !task->IsRotate90Dir1() && !task->IsRotate90Dir2());
        view()->SelectRow(row);
        m_window->shouldSelectItem();
        m_window->on_editButton_clicked();
        QTRY_VERIFY(editor()->isVisible());
        QImage shown;
        VERIFY_NOTHING_WRONG(previewPicture(shown));
        QTRY_VERIFY2_WITH_TIMEOUT(
            grayMirrored(editor()->GetOutputFrame()->GetFrameImage()),
            qPrintable(QStringLiteral("row %1 shows no mirrored gray picture").arg(row)), 10000);
        QCOMPARE(editor()->GetFlipRotateState(), mirrored);
        ui->btnCancel->click();
        QTRY_VERIFY(!editor()->isVisible());
    }
}

// The picture the editor shows at the trim start is the converted file's
// first, on a source whose time stamps do not start at zero (an MPEG
// transport stream starts at 1.4 s): the editor's positions, the task's
// trim points and the converter's cut count from one origin. Green rises
// with time, so a cut in the wrong place shows in the level.
void EditorOutputTest::trimStartPictureIsTheOutputsFirst() {
    const QString source = path(QStringLiteral("rising.ts"));
    QVERIFY(ImportFixtures::runFfmpeg(
        {"-f", "lavfi", "-i",
         QString("nullsrc=s=%1x%2:r=25:d=%3,geq=r='40+170*X/W':g='20+50*T':b='110'")
             .arg(kWidth)
             .arg(kHeight)
             .arg(kSeconds),
         "-c:v", "libx264", "-crf", "12", "-pix_fmt", "yuv420p", source}));
    VERIFY_NOTHING_WRONG(openEditorOn(QStringLiteral("rising"), source));
    MyVideoEditorDialogClass* ui = editor()->form();
    AVBased::IPlayer* player = editor()->GetPlayer();
    QTRY_COMPARE_WITH_TIMEOUT(player->GetState(), int(AVBased::PLAYER_PLAYING), 10000);
    ui->pauseButton->click();
    EditorFixtures::typeTrim(editor(), QStringLiteral("00:00:02:000"), QStringLiteral("00:00:03:000"));
    // A click on the bar at the trim start seeks there.
    const double duration = editor()->GetDuration();
    QVERIFY(duration > 3.5);
    const int atStart = int(std::lround(ui->trimBar->startRatio() * ui->trimBar->maximum()));
    if (ui->trimBar->value() == atStart) {
        ui->trimBar->setValue(atStart - 1);
    }
    ui->trimBar->setValue(atStart);
    const uint32_t target = editor()->GetTrim().startMs;
    QTRY_VERIFY_WITH_TIMEOUT(std::abs(int64_t(player->GetPosition()) - target) < 60, 10000);
    const bool stretch = ui->OutputModecomboBox->currentIndex() == 1;
    // The mean green of a picture's probe: 20 + 50 x 2 s at the trim start;
    // a frame is 2 levels.
    const auto greenOf = [&](const QImage& picture, double aspect) {
        const QImage box = probe(picture, aspect, stretch, kWidth, kHeight);
        double green = 0;
        for (int row = 0; row < box.height(); ++row) {
            for (int col = 0; col < box.width(); ++col) {
                green += qGreen(box.pixel(col, row));
            }
        }
        return green / (box.width() * box.height());
    };
    // The preview shows the picture of the trim start once it is drawn.
    const auto previewAtStart = [&] {
        const QImage picture = editor()->GetOutputFrame()->GetFrameImage();
        return !picture.isNull() && std::fabs(greenOf(picture, editor()->GetOutputAspect()) - 120) < 8;
    };
    QTRY_VERIFY_WITH_TIMEOUT(previewAtStart(), 20000);
    const QImage preview = editor()->GetOutputFrame()->GetFrameImage();

    const QString out = path(QStringLiteral("rising"));
    VERIFY_NOTHING_WRONG(acceptAndConvert(out));
    const QString converted = out + QStringLiteral("/rising.mp4");
    const double seconds = DispatchFixtures::mediaSeconds(converted);
    QVERIFY2(std::fabs(seconds - 1.0) < 0.15, qPrintable(QString::number(seconds)));
    const QString still = path(QStringLiteral("rising_first.png"));
    QVERIFY(ImportFixtures::runFfmpeg({"-i", converted, "-frames:v", "1", still}));
    const QImage output(still);
    QVERIFY(!output.isNull());
    const double outputAspect = double(output.height()) / output.width();
    const double green = greenOf(output, outputAspect);
    QVERIFY2(std::fabs(green - 120) < 8, qPrintable(QString::number(green)));
    const QImage shown = probe(preview, editor()->GetOutputAspect(), stretch, kWidth, kHeight);
    const QImage made = probe(output, outputAspect, stretch, kWidth, kHeight);
    const double db = psnr(shown, made);
    QVERIFY2(db >= 35, qPrintable(QString::number(db)));
}

IMPORT_TEST(EditorOutputTest)
#include "EditorOutputTest.moc"
