// The video editor in the real main window, over the real player: what it
// plays is what the output keeps, and where play ends it stands at the
// start of what is kept. Played to the task's end, it stops at the task's
// start and both previews show the picture the trim bar and the time say,
// not the last one played; with a trim it plays from the trim start to the
// trim end and stands at the trim start, also when opened again; on a DVD
// chapter it keeps to the chapter, though the title plays on beyond it.
// Green rises with time in the clips, so the level of a picture tells its
// time.
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "AVBased/player.h"
#include "DiscFixtures.h"
#include "EditorFixtures.h"
#include "ImportFixtures.h"
#include "ImportTestRegistry.h"
#include "MyVideoEditorDialogClass.h"
#include "NothingWrong.h"
#include "PlayerEditorOutputFrame.h"
#include "PlayerView.h"
#include "TaskItem.h"
#include "TaskItemTreeView.h"
#include "TestSupport.h"
#include "TrimBar.h"
#include "VideoEditorDialog.h"
#include "mymainwindow.h"

namespace {

// The green of the picture's centre, -1 without a picture.
int centreGreen(const QImage& picture) {
    if (picture.isNull()) {
        return -1;
    }
    return qGreen(picture.pixel(picture.width() / 2, picture.height() / 2));
}

// A clip of seconds whose green is greenAtStart + perSecond x t.
bool makeRisingClip(const QString& path, double seconds, int greenAtStart, int perSecond) {
    return ImportFixtures::runFfmpeg(
        {"-f", "lavfi", "-i",
         QStringLiteral("nullsrc=s=%1x%2:r=25:d=%3,geq=r='128':g='%4+%5*T':b='110'")
             .arg(EditorFixtures::kWidth)
             .arg(EditorFixtures::kHeight)
             .arg(seconds)
             .arg(greenAtStart)
             .arg(perSecond),
         "-c:v", "libx264", "-crf", "12", "-pix_fmt", "yuv420p", path});
}

// What the editor showed while it played, until it stopped by itself: the
// output preview's green and the player's position, sampled.
struct Played {
    std::vector<int> greens;
    std::vector<uint32_t> positions;
    int lowestGreen() const { return *std::min_element(greens.begin(), greens.end()); }
    int highestGreen() const { return *std::max_element(greens.begin(), greens.end()); }
    uint32_t earliest() const { return *std::min_element(positions.begin(), positions.end()); }
    uint32_t latest() const { return *std::max_element(positions.begin(), positions.end()); }
};

}  // namespace

class EditorEndOfPlayTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void playedToTheEndShowsTheStart();
    void playKeepsToTheTrim();
    void dvdChapterPlaysItsOwnRange();

private:
    QString path(const QString& relative) const {
        return QString::fromStdString(m_folder->path()) + QLatin1Char('/') + relative;
    }
    TaskItemTreeView* view() const {
        return m_window->findChild<TaskItemTreeView*>(QStringLiteral("TaskTreeView"));
    }
    VideoEditorDialog* editor() const { return m_window->findChild<VideoEditorDialog*>(); }
    // Clicks task's row and the Edit button; "" when the editor shows.
    [[nodiscard]] QString openEditorOn(TaskItem* task);
    // Imports clip and opens the editor on it; "" when the editor shows.
    [[nodiscard]] QString openEditorOnClip(const QString& clip);
    // Samples what the editor shows while its player plays, from now until
    // the player stops by itself; "" when it played and stopped.
    [[nodiscard]] QString sampleUntilStopped(Played& played);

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

void EditorEndOfPlayTest::cleanup() {
    if (editor() != nullptr && editor()->isVisible()) {
        editor()->form()->btnCancel->click();
    }
    m_window->on_clearButton_clicked();
}

void EditorEndOfPlayTest::cleanupTestCase() {
    m_window.reset();
    m_boxes.reset();
    m_folder.reset();
}

QString EditorEndOfPlayTest::openEditorOn(TaskItem* task) {
    ImportFixtures::clickTask(view(), task);
    if (!QTest::qWaitFor([&] { return m_window->selectedItem() == task; }, 10000)) {
        return QStringLiteral("the clicked row was not selected");
    }
    auto* edit = m_window->findChild<QToolButton*>(QStringLiteral("editButton"));
    if (!QTest::qWaitFor([&] { return edit->isEnabled(); }, 10000)) {
        return QStringLiteral("Edit stayed disabled");
    }
    QTest::mouseClick(edit, Qt::LeftButton);
    if (!QTest::qWaitFor([&] { return editor()->isVisible(); }, 10000) ||
        !QTest::qWaitForWindowExposed(editor())) {
        return QStringLiteral("the editor did not show");
    }
    return QString();
}

QString EditorEndOfPlayTest::openEditorOnClip(const QString& clip) {
    m_window->importTaskList({clip});
    if (!QTest::qWaitFor([&] { return view()->GetTaskCount() == 1; }, 30000)) {
        return clip + QStringLiteral(" was not imported: ") + m_boxes->texts();
    }
    return openEditorOn(view()->GetTask(0));
}

QString EditorEndOfPlayTest::sampleUntilStopped(Played& played) {
    AVBased::IPlayer* player = editor()->GetPlayer();
    // A picture left from before (another task's, or one shown before a
    // stop) is no picture of this play.
    const qint64 before = editor()->GetOutputFrame()->GetFrameImage().cacheKey();
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        if (player->GetState() != AVBased::PLAYER_PLAYING) {
            return;
        }
        played.positions.push_back(player->GetPosition());
        const QImage shown = editor()->GetOutputFrame()->GetFrameImage();
        if (!shown.isNull() && shown.cacheKey() != before) {
            played.greens.push_back(centreGreen(shown));
        }
    });
    sampler.start(5);
    if (!QTest::qWaitFor([&] { return !played.greens.empty(); }, 10000)) {
        return QStringLiteral("the editor showed nothing playing (state %1)")
            .arg(player->GetState());
    }
    MyVideoEditorDialogClass* ui = editor()->form();
    if (!QTest::qWaitFor([&] { return player->GetState() == AVBased::PLAYER_STOPPED; }, 30000) ||
        !QTest::qWaitFor([&] { return ui->playButton->isVisible() && ui->pauseButton->isHidden(); },
                         10000)) {
        return QStringLiteral("the editor did not stop by itself (state %1, position %2)")
            .arg(player->GetState())
            .arg(player->GetPosition());
    }
    return QString();
}

void EditorEndOfPlayTest::playedToTheEndShowsTheStart() {
    constexpr int kGreenAtStart = 20;
    constexpr int kGreenPerSecond = 50;
    const QString clip = path(QStringLiteral("rising.mp4"));
    QVERIFY(makeRisingClip(clip, 4, kGreenAtStart, kGreenPerSecond));
    VERIFY_NOTHING_WRONG(openEditorOnClip(clip));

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
}

// A trim of 3 to 6 s of an 8 s clip: Play after Stop, and the editor opened
// again, play from 3 s to 6 s and show no picture outside them; stopped at
// the trim end, the editor stands at 3 s, pictures, bar and time. The trim
// stays as set.
void EditorEndOfPlayTest::playKeepsToTheTrim() {
    constexpr int kGreenAtStart = 20;
    constexpr int kGreenPerSecond = 25;
    // A picture is a green level; the limits allow a few frames of coding
    // noise (a quarter second).
    constexpr int kNoise = 6;
    const int atTrimStart = kGreenAtStart + 3 * kGreenPerSecond;
    const int atTrimEnd = kGreenAtStart + 6 * kGreenPerSecond;
    const QString clip = path(QStringLiteral("rising8.mp4"));
    QVERIFY(makeRisingClip(clip, 8, kGreenAtStart, kGreenPerSecond));
    VERIFY_NOTHING_WRONG(openEditorOnClip(clip));
    MyVideoEditorDialogClass* ui = editor()->form();
    AVBased::IPlayer* player = editor()->GetPlayer();
    QVERIFY(player != nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(player->GetState(), int(AVBased::PLAYER_PLAYING), 10000);
    EditorFixtures::typeTrim(editor(), QStringLiteral("00:00:03:000"),
                             QStringLiteral("00:00:06:000"));
    QTest::mouseClick(ui->stopButton, Qt::LeftButton);
    QCOMPARE(player->GetState(), int(AVBased::PLAYER_STOPPED));

    const auto standsAtTrimStart = [&](const QString& when) {
        QCOMPARE(player->GetState(), int(AVBased::PLAYER_STOPPED));
        const int bar = int(ui->trimBar->startRatio() * ui->trimBar->maximum());
        QVERIFY2(std::abs(ui->trimBar->sliderPosition() - bar) <= 1,
                 qPrintable(QStringLiteral("%1: the bar stands at %2, the trim start at %3")
                                .arg(when)
                                .arg(ui->trimBar->sliderPosition())
                                .arg(bar)));
        QCOMPARE(ui->playTimeLabel->text(), QStringLiteral("00:00:03/00:00:08"));
        const std::function<QImage()> previews[] = {
            [&] { return editor()->GetPlayerView()->GetFrameImage(); },
            [&] { return editor()->GetOutputFrame()->GetFrameImage(); }};
        for (const auto& shown : previews) {
            QTRY_VERIFY2_WITH_TIMEOUT(
                std::abs(centreGreen(shown()) - atTrimStart) <= kNoise,
                qPrintable(QStringLiteral("%1: the %2 preview's green is %3, not %4")
                               .arg(when, &shown == previews ? "original" : "output")
                               .arg(centreGreen(shown()))
                               .arg(atTrimStart)),
                10000);
        }
    };
    standsAtTrimStart(QStringLiteral("stopped"));
    if (QTest::currentTestFailed()) {
        return;
    }

    // Played with the Play button, then by itself when opened again.
    for (int round = 0; round < 2; ++round) {
        const QString when = round == 0 ? QStringLiteral("played") : QStringLiteral("reopened");
        if (round == 0) {
            QTest::mouseClick(ui->playButton, Qt::LeftButton);
        } else {
            ui->btnOK->click();
            QTRY_VERIFY(!editor()->isVisible());
            VERIFY_NOTHING_WRONG(openEditorOn(view()->GetTask(0)));
        }
        Played played;
        VERIFY_NOTHING_WRONG(sampleUntilStopped(played));
        QVERIFY2(played.earliest() + 100 >= 3000 && played.earliest() < 3300,
                 qPrintable(QStringLiteral("%1: played from %2 ms").arg(when).arg(played.earliest())));
        QVERIFY2(played.latest() > 5500,
                 qPrintable(QStringLiteral("%1: played up to %2 ms").arg(when).arg(played.latest())));
        QVERIFY2(played.lowestGreen() >= atTrimStart - kNoise &&
                     played.highestGreen() <= atTrimEnd + kNoise,
                 qPrintable(QStringLiteral("%1: greens from %2 to %3 shown, the trim keeps %4 to %5")
                                .arg(when)
                                .arg(played.lowestGreen())
                                .arg(played.highestGreen())
                                .arg(atTrimStart)
                                .arg(atTrimEnd)));
        standsAtTrimStart(when);
        if (QTest::currentTestFailed()) {
            return;
        }
        if (round == 0) {
            ImportFixtures::keepScreen(QStringLiteral("editor_stopped_at_the_trim_start"));
        }
        const VideoEditorDialog::Trim trim = editor()->GetTrim();
        QCOMPARE(trim.startMs, 3000u);
        QCOMPARE(trim.endMs, int64_t(6000));
    }
}

// The second of three chapters of a 9 s DVD title: the editor plays it and
// stops at its end, its time never beyond the chapter's length, and stands
// at its start.
void EditorEndOfPlayTest::dvdChapterPlaysItsOwnRange() {
    using DiscFixtures::kRisingGreenAtStart;
    using DiscFixtures::kRisingGreenPerSecond;
    constexpr int kNoise = 6;
    const QString disc = QString::fromStdString(DiscFixtures::risingDvdFolder());
    QVERIFY2(!disc.isEmpty(), "the disc could not be authored");
    ImportFixtures::answerFileDialog(disc, [this] { m_window->LoadDiscFolder(); });
    QTRY_COMPARE_WITH_TIMEOUT(view()->GetTaskCount(), 1, 30000);
    TaskItem* title = view()->GetTask(0)->Child(0);
    QVERIFY(title != nullptr && title->ChildCount() == 3);
    TaskItem* chapter = title->Child(1);
    const double start = chapter->GetStartTime();
    const double end = start + chapter->GetDuration();
    // The chapter lies inside the title, seconds from either end.
    QVERIFY2(start > 1.5 && end < DiscFixtures::kRisingTitleLength - 1.5,
             qPrintable(QStringLiteral("the chapter runs from %1 s to %2 s").arg(start).arg(end)));
    const int atStart = kRisingGreenAtStart + int(start * kRisingGreenPerSecond);
    const int atEnd = kRisingGreenAtStart + int(end * kRisingGreenPerSecond);
    VERIFY_NOTHING_WRONG(openEditorOn(chapter));
    MyVideoEditorDialogClass* ui = editor()->form();
    const QString length = ui->playTimeLabel->text().section(QLatin1Char('/'), 1);

    // The time label while it plays, as the user reads it.
    QStringList times;
    QTimer reader;
    QObject::connect(&reader, &QTimer::timeout, [&] {
        if (times.isEmpty() || times.last() != ui->playTimeLabel->text()) {
            times.append(ui->playTimeLabel->text());
        }
    });
    reader.start(20);
    Played played;
    VERIFY_NOTHING_WRONG(sampleUntilStopped(played));
    reader.stop();
    const uint32_t startMs = uint32_t(start * 1000);
    QVERIFY2(played.earliest() + 100 >= startMs && played.earliest() < startMs + 300,
             qPrintable(QStringLiteral("played from %1 ms, the chapter starts at %2 ms")
                            .arg(played.earliest())
                            .arg(startMs)));
    QVERIFY2(played.latest() + 500 > end * 1000,
             qPrintable(QStringLiteral("played up to %1 ms").arg(played.latest())));
    QVERIFY2(played.lowestGreen() >= atStart - kNoise && played.highestGreen() <= atEnd + kNoise,
             qPrintable(QStringLiteral("greens from %1 to %2 shown, the chapter holds %3 to %4")
                            .arg(played.lowestGreen())
                            .arg(played.highestGreen())
                            .arg(atStart)
                            .arg(atEnd)));
    for (const QString& time : times) {
        QVERIFY2(time.section(QLatin1Char('/'), 1) == length &&
                     time.section(QLatin1Char('/'), 0, 0) <= length,
                 qPrintable(times.join(QStringLiteral(", "))));
    }
    QCOMPARE(ui->playTimeLabel->text(), QStringLiteral("00:00:00/") + length);
    QTRY_VERIFY_WITH_TIMEOUT(
        std::abs(centreGreen(editor()->GetOutputFrame()->GetFrameImage()) - atStart) <= kNoise,
        10000);
    ImportFixtures::keepScreen(QStringLiteral("editor_dvd_chapter_played"));
}

IMPORT_TEST(EditorEndOfPlayTest)
#include "EditorEndOfPlayTest.moc"
