// Pictures of the video editor at work in the real main window, for a
// person to look at: a clip is added, Edit opens the editor, the crop frame
// is dragged with the mouse, the brightness raised, the trim set, each page
// pictured, OK pressed and the task converted; the converted file's picture
// is saved beside them. Runs only when TARVO_SCREENSHOTS names a folder to
// write into (under an X server, e.g. scripts/xserver-run.sh); otherwise it is skipped.
// TARVO_SCREENSHOTS_LANGUAGE = zh_CN switches the window to Chinese first
// (the pictures' names then end in "_zh_CN").
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "ConversionDialog.h"
#include "ConversionWait.h"
#include "ImportFixtures.h"
#include "ImportTestRegistry.h"
#include "MyVideoEditorDialogClass.h"
#include "PlayerView.h"
#include "TaskItemTreeView.h"
#include "TestSupport.h"
#include "VideoEditorDialog.h"
#include "mymainwindow.h"

class EditorScreenshots : public QObject {
    Q_OBJECT
private slots:
    void takePictures();

private:
    void save(QWidget* window, const QString& name);
    void drag(QWidget* widget, QPoint from, QPoint to);

    QString m_folder;
    QString m_suffix;
};

void EditorScreenshots::save(QWidget* window, const QString& name) {
    // Frames drawn with the last change (a loaded machine is slow).
    QTest::qWait(1000);
    const QPixmap picture = QGuiApplication::platformName() == QStringLiteral("xcb")
                                ? window->screen()->grabWindow(0, window->x(), window->y(),
                                                               window->width(), window->height())
                                : window->grab();
    QVERIFY(picture.save(QStringLiteral("%1/%2%3.png").arg(m_folder, name, m_suffix)));
}

void EditorScreenshots::drag(QWidget* widget, QPoint from, QPoint to) {
    QTest::mouseMove(widget, from);
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, from);
    const int steps = 8;
    for (int i = 1; i <= steps; ++i) {
        const QPoint p = from + (to - from) * i / steps;
        QMouseEvent move(QEvent::MouseMove, p, widget->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &move);
        QTest::qWait(20);
    }
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, to);
}

void EditorScreenshots::takePictures() {
    m_folder = qEnvironmentVariable("TARVO_SCREENSHOTS");
    if (m_folder.isEmpty()) {
        QSKIP("TARVO_SCREENSHOTS names no folder");
    }
    QVERIFY2(QDir().mkpath(m_folder), qPrintable(m_folder));
    TestSupport::TempDir media;
    const QString folder = QString::fromStdString(media.path());
    const QString clip = folder + QStringLiteral("/Holiday.mp4");
    QVERIFY(ImportFixtures::runFfmpeg({"-f", "lavfi", "-i",
                                       "testsrc2=size=640x360:rate=25:duration=8", "-f", "lavfi",
                                       "-i", "sine=frequency=440:duration=8", "-c:v", "libx264",
                                       "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", clip}));
    BoxAnswerer boxes;
    auto window = std::make_unique<MyMainWindow>(nullptr, nullptr);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const QString language = qEnvironmentVariable("TARVO_SCREENSHOTS_LANGUAGE");
    if (!language.isEmpty() && language != QLatin1String("en_US")) {
        m_suffix = QLatin1Char('_') + language;
        for (QAction* action : window->findChildren<QAction*>()) {
            if (action->data().toString() == language) {
                window->switchLanguage(action);
            }
        }
    }
    window->importTaskList({clip});
    auto* view = window->findChild<TaskItemTreeView*>(QStringLiteral("TaskTreeView"));
    QTRY_COMPARE_WITH_TIMEOUT(view->GetTaskCount(), 1, 30000);
    view->SelectRow(0);
    window->shouldSelectItem();
    save(window.get(), QStringLiteral("editor_0_main"));

    window->on_editButton_clicked();
    auto* editor = window->findChild<VideoEditorDialog*>();
    QTRY_VERIFY(editor->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(editor));
    MyVideoEditorDialogClass* ui = editor->form();
    QTest::qWait(1500);
    save(editor, QStringLiteral("editor_1_trim_page"));

    // Trim from 2 s to 6 s with the fields of the Trim page.
    ui->trimEndLineEdit->setText(QStringLiteral("00:00:06:000"));
    emit ui->trimEndLineEdit->returnPressed();
    ui->trimStartLineEdit->setText(QStringLiteral("00:00:02:000"));
    emit ui->trimStartLineEdit->returnPressed();
    save(editor, QStringLiteral("editor_2_trimmed"));

    // The crop frame's top-left handle dragged inwards, its bottom-right
    // handle too.
    ui->tabWidget->setCurrentIndex(MyVideoEditorDialogClass::PAGE_CROP);
    PlayerView* original = editor->GetPlayerView();
    const AVBased::RectF shown = original->GetDisplayRect();
    const QPoint topLeft(int(shown.left) + 1, int(shown.top) + 1);
    const QPoint bottomRight(int(shown.right) - 2, int(shown.bottom) - 2);
    drag(original, topLeft, topLeft + QPoint(60, 30));
    drag(original, bottomRight, bottomRight - QPoint(40, 20));
    save(editor, QStringLiteral("editor_3_crop_page"));
    // The crop page's expert mode, then back to the simple one.
    QTest::mouseClick(ui->SimplesChangeMode, Qt::LeftButton);
    save(editor, QStringLiteral("editor_3_crop_page_expert"));
    QTest::mouseClick(ui->ExportChangeMode, Qt::LeftButton);

    ui->tabWidget->setCurrentIndex(MyVideoEditorDialogClass::PAGE_EFFECT);
    ui->effectBrightnessSlider->setValue(45);
    save(editor, QStringLiteral("editor_4_effect_page"));
    // The longest effect's name in the closed effect list, then none again.
    ui->effectComboBox->setCurrentIndex(2);
    save(editor, QStringLiteral("editor_4_effect_chosen"));
    ui->effectComboBox->setCurrentIndex(0);
    for (int page :
         {MyVideoEditorDialogClass::PAGE_TEXT_WATERMARK,
          MyVideoEditorDialogClass::PAGE_IMAGE_WATERMARK, MyVideoEditorDialogClass::PAGE_AUDIO,
          MyVideoEditorDialogClass::PAGE_SUBTITLE}) {
        ui->tabWidget->setCurrentIndex(page);
        save(editor, QStringLiteral("editor_5_page_%1").arg(page));
    }

    ui->btnOK->click();
    QTRY_VERIFY(!editor->isVisible());
    save(window.get(), QStringLiteral("editor_6_after_ok"));
    auto* output = window->findChild<QComboBox*>(QStringLiteral("outputComboBox"));
    output->insertItem(0, folder + QStringLiteral("/out"));
    output->setCurrentIndex(0);
    window->on_converterButton_clicked();
    auto* conversion = window->findChild<ConversionDialog*>();
    VERIFY_NOTHING_WRONG(ConversionWait::untilShown(conversion, 30000));
    VERIFY_NOTHING_WRONG(ConversionWait::untilCompleted(conversion, 180000));
    save(conversion, QStringLiteral("editor_7_converted"));
    QVERIFY(ImportFixtures::runFfmpeg(
        {"-ss", "1", "-i", folder + QStringLiteral("/out/Holiday.mp4"), "-frames:v", "1",
         m_folder + QStringLiteral("/editor_8_output_frame%1.png").arg(m_suffix)}));
    conversion->on_startButton_clicked();
}

IMPORT_TEST(EditorScreenshots)
#include "EditorScreenshots.moc"
