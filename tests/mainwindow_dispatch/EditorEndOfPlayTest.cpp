// The video editor in the real main window, over the real player: when it
// has played the task to its end it stops at the task's start, and both
// previews show the picture the trim bar and the time say (the start), not
// the last one played. Green rises with time in the clip, so the level of
// a picture tells its time.
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "AVBased/player.h"
#include "EditorFixtures.h"
#include "ImportFixtures.h"
#include "ImportTestRegistry.h"
#include "MyVideoEditorDialogClass.h"
#include "PlayerEditorOutputFrame.h"
#include "PlayerView.h"
#include "TaskItemTreeView.h"
#include "TestSupport.h"
#include "TrimBar.h"
#include "VideoEditorDialog.h"
#include "mymainwindow.h"

namespace {

constexpr double kSeconds = 4;
// The clip's green at t seconds.
constexpr int kGreenAtStart = 20;
constexpr int kGreenPerSecond = 50;

// The green of the picture's centre, -1 without a picture.
int centreGreen(const QImage& picture) {
    if (picture.isNull()) {
        return -1;
    }
    return qGreen(picture.pixel(picture.width() / 2, picture.height() / 2));
}

}  // namespace

class EditorEndOfPlayTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void playedToTheEndShowsTheStart();

private:
    QString path(const QString& relative) const {
        return QString::fromStdString(m_folder->path()) + QLatin1Char('/') + relative;
    }
    TaskItemTreeView* view() const {
        return m_window->findChild<TaskItemTreeView*>(QStringLiteral("TaskTreeView"));
    }
    VideoEditorDialog* editor() const { return m_window->findChild<VideoEditorDialog*>(); }

    std::unique_ptr<TestSupport::TempDir> m_folder;
    std::unique_ptr<MyMainWindow> m_window;
    std::unique_ptr<BoxAnswerer> m_boxes;
};

void EditorEndOfPlayTest::initTestCase() {
    m_folder = std::make_unique<TestSupport::TempDir>();
    m_boxes = std::make_unique<BoxAnswerer>();
    m_window = std::make_unique<MyMainWindow>(nullptr, nullptr);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QVERIFY(editor() != nullptr);
}

void EditorEndOfPlayTest::cleanupTestCase() {
    if (editor() != nullptr && editor()->isVisible()) {
        editor()->form()->btnCancel->click();
    }
    m_window.reset();
    m_boxes.reset();
    m_folder.reset();
}

void EditorEndOfPlayTest::playedToTheEndShowsTheStart() {
    const QString clip = path(QStringLiteral("rising.mp4"));
    QVERIFY(ImportFixtures::runFfmpeg(
        {"-f", "lavfi", "-i",
         QStringLiteral("nullsrc=s=%1x%2:r=25:d=%3,geq=r='128':g='%4+%5*T':b='110'")
             .arg(EditorFixtures::kWidth)
             .arg(EditorFixtures::kHeight)
             .arg(kSeconds)
             .arg(kGreenAtStart)
             .arg(kGreenPerSecond),
         "-c:v", "libx264", "-crf", "12", "-pix_fmt", "yuv420p", clip}));
    m_window->importTaskList({clip});
    QTRY_COMPARE_WITH_TIMEOUT(view()->GetTaskCount(), 1, 30000);
    ImportFixtures::clickTask(view(), view()->GetTask(0));
    QTRY_COMPARE(m_window->selectedItem(), view()->GetTask(0));
    auto* edit = m_window->findChild<QToolButton*>(QStringLiteral("editButton"));
    QTRY_VERIFY(edit->isEnabled());
    QTest::mouseClick(edit, Qt::LeftButton);
    QTRY_VERIFY(editor()->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(editor()));

    MyVideoEditorDialogClass* ui = editor()->form();
    AVBased::IPlayer* player = editor()->GetPlayer();
    QVERIFY(player != nullptr);
    const int late = kGreenAtStart + kGreenPerSecond * 3;
    const int early = kGreenAtStart + kGreenPerSecond / 2;
    const auto atStart = [](const QImage& picture) {
        const int green = centreGreen(picture);
        return green >= 0 && green < kGreenAtStart + kGreenPerSecond / 2;
    };
    // The editor plays by itself when it opens, then once more with its
    // Play button; each time it plays to the end, the last pictures shown
    // being those of the end.
    for (int round = 0; round < 2; ++round) {
        const QString when = round == 0 ? QStringLiteral("opened") : QStringLiteral("played again");
        if (round > 0) {
            QTest::mouseClick(ui->playButton, Qt::LeftButton);
        }
        QTRY_COMPARE_WITH_TIMEOUT(player->GetState(), int(AVBased::PLAYER_PLAYING), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(centreGreen(editor()->GetOutputFrame()->GetFrameImage()) > late,
                                 30000);
        QTRY_VERIFY_WITH_TIMEOUT(ui->playButton->isVisible() && !ui->pauseButton->isVisible(),
                                 30000);
        QCOMPARE(player->GetState(), int(AVBased::PLAYER_STOPPED));

        // The bar and the time are at the start, and so are both pictures.
        QCOMPARE(ui->trimBar->value(), 0);
        QCOMPARE(ui->trimBar->sliderPosition(), 0);
        QCOMPARE(ui->playTimeLabel->text(), QStringLiteral("00:00:00/00:00:04"));
        QTRY_VERIFY2_WITH_TIMEOUT(
            atStart(editor()->GetPlayerView()->GetFrameImage()),
            qPrintable(QStringLiteral("%1: the original preview's green is %2, not below %3")
                           .arg(when)
                           .arg(centreGreen(editor()->GetPlayerView()->GetFrameImage()))
                           .arg(early)),
            10000);
        QTRY_VERIFY2_WITH_TIMEOUT(
            atStart(editor()->GetOutputFrame()->GetFrameImage()),
            qPrintable(QStringLiteral("%1: the output preview's green is %2, not below %3")
                           .arg(when)
                           .arg(centreGreen(editor()->GetOutputFrame()->GetFrameImage()))
                           .arg(early)),
            10000);
        if (round == 1) {
            ImportFixtures::keepScreen(QStringLiteral("editor_played_to_the_end"));
        }
    }
    // The next Play starts from there.
    QTest::mouseClick(ui->playButton, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(player->GetState(), int(AVBased::PLAYER_PLAYING), 10000);
    QVERIFY2(player->GetPosition() < 2000, qPrintable(QString::number(player->GetPosition())));
    ui->btnCancel->click();
    QTRY_VERIFY(!editor()->isVisible());
}

IMPORT_TEST(EditorEndOfPlayTest)
#include "EditorEndOfPlayTest.moc"
