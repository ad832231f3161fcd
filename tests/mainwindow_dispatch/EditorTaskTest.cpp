// The video editor and its task in the real main window, over the real
// player and AV manager: a task shorter than a second reads 00:00:01 in the
// task list and in the editor's time, not 00:00:00; and the editor closes
// when the file of the task it edits vanishes (not when another task's
// does). The editor is opened with the Edit button.
#include <QAbstractItemModel>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>
#include <cstdlib>
#include <memory>

#include "AVBased/player.h"
#include "EditorFixtures.h"
#include "ImportFixtures.h"
#include "ImportTestRegistry.h"
#include "MyVideoEditorDialogClass.h"
#include "TaskItem.h"
#include "TaskItemTreeView.h"
#include "TestSupport.h"
#include "VideoEditorDialog.h"
#include "mymainwindow.h"

class EditorTaskTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void shortTaskReadsOneSecond();
    void editorClosesWhenItsSourceVanishes_data();
    void editorClosesWhenItsSourceVanishes();

private:
    QString path(const QString& relative) const {
        return QString::fromStdString(m_folder->path()) + QLatin1Char('/') + relative;
    }
    TaskItemTreeView* view() const {
        return m_window->findChild<TaskItemTreeView*>(QStringLiteral("TaskTreeView"));
    }
    VideoEditorDialog* editor() const { return m_window->findChild<VideoEditorDialog*>(); }
    // What the task list shows in row's column.
    QString shown(int row, int column) const {
        QAbstractItemModel* model = view()->model();
        return model->data(model->index(row, column)).toString();
    }
    // Imports copies of the clip named as names and waits for their rows.
    void importCopies(const QString& clip, const QStringList& names);
    // Selects row and presses the Edit button.
    void editRow(int row);

    std::unique_ptr<TestSupport::TempDir> m_folder;
    std::unique_ptr<MyMainWindow> m_window;
    std::unique_ptr<BoxAnswerer> m_boxes;
    QString m_clip;
};

void EditorTaskTest::initTestCase() {
    m_folder = std::make_unique<TestSupport::TempDir>();
    m_boxes = std::make_unique<BoxAnswerer>();
    m_clip = path("gradient.mp4");
    QVERIFY2(EditorFixtures::makeGradientClip(m_clip), "ffmpeg could not make the clip");
    m_window = std::make_unique<MyMainWindow>(nullptr, nullptr);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QVERIFY(editor() != nullptr);
}

void EditorTaskTest::cleanupTestCase() {
    m_window.reset();
    m_boxes.reset();
    m_folder.reset();
}

void EditorTaskTest::cleanup() {
    if (editor()->isVisible()) {
        editor()->form()->btnCancel->click();
        QTRY_VERIFY(!editor()->isVisible());
    }
    m_window->on_clearButton_clicked();
    m_boxes->clear();
}

void EditorTaskTest::importCopies(const QString& clip, const QStringList& names) {
    QStringList copies;
    for (const QString& name : names) {
        const QString copy = path(QStringLiteral("src/%1").arg(name));
        QVERIFY(ImportFixtures::copyTo(clip, copy));
        copies << copy;
    }
    const int before = view()->GetTaskCount();
    m_window->importTaskList(copies);
    QTRY_COMPARE_WITH_TIMEOUT(view()->GetTaskCount(), before + int(names.size()), 30000);
}

void EditorTaskTest::editRow(int row) {
    view()->SelectRow(row);
    m_window->shouldSelectItem();
    auto* edit = m_window->findChild<QToolButton*>(QStringLiteral("editButton"));
    QVERIFY(edit != nullptr);
    QTRY_VERIFY(edit->isEnabled());
    QTest::mouseClick(edit, Qt::LeftButton);
    QTRY_VERIFY(editor()->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(editor()));
}

// A clip of 0.98 s (49 pictures at 50 a second): the list's duration and
// trimmed length read 00:00:01, the editor's time reads 00:00:01 as the
// task's length when it opens, while it plays and after it stopped at the
// end; a trim to half a second keeps the list at 00:00:01.
void EditorTaskTest::shortTaskReadsOneSecond() {
    const QString clip = path("short.mp4");
    QVERIFY(ImportFixtures::runFfmpeg({"-f", "lavfi", "-i",
                                       "testsrc2=size=160x120:rate=50", "-frames:v", "49",
                                       "-c:v", "libx264", "-pix_fmt", "yuv420p", clip}));
    importCopies(clip, {QStringLiteral("short.mp4")});
    TaskItem* task = view()->GetTask(0);
    QVERIFY2(task->GetDuration() > 0.9 && task->GetDuration() < 1.0,
             qPrintable(QString::number(task->GetDuration())));
    QCOMPARE(shown(0, TaskItem::COLUMN_DURATION), QStringLiteral("00:00:01"));
    QCOMPARE(shown(0, TaskItem::COLUMN_TRIMMED_LENGTH), QStringLiteral("00:00:01"));

    editRow(0);
    QLabel* time = editor()->form()->playTimeLabel;
    QVERIFY2(time->text().endsWith(QStringLiteral("/00:00:01")), qPrintable(time->text()));
    // It plays a second after it opened, reaches the end and stops.
    QTRY_COMPARE_WITH_TIMEOUT(editor()->GetPlayer()->GetState(), int(AVBased::PLAYER_PLAYING),
                              10000);
    QTRY_VERIFY_WITH_TIMEOUT(editor()->GetPlayer()->GetState() != AVBased::PLAYER_PLAYING, 20000);
    QCOMPARE(time->text(), QStringLiteral("00:00:00/00:00:01"));

    // Half a second kept.
    MyVideoEditorDialogClass* ui = editor()->form();
    ui->trimEndLineEdit->setText(QStringLiteral("00:00:00:500"));
    QTest::keyClick(ui->trimEndLineEdit, Qt::Key_Return);
    editor()->form()->btnOK->click();
    QTRY_VERIFY(!editor()->isVisible());
    QVERIFY2(std::abs(task->GetTrimEnd() - 500) <= 1, qPrintable(QString::number(task->GetTrimEnd())));
    QCOMPARE(shown(0, TaskItem::COLUMN_TRIMMED_LENGTH), QStringLiteral("00:00:01"));
}

// Two tasks, the editor open on one of them; one file is deleted. The
// editor closes when its own task's file went, and stays open on its task
// when the other's went; either way only the vanished task leaves the list.
void EditorTaskTest::editorClosesWhenItsSourceVanishes_data() {
    QTest::addColumn<int>("edited");
    QTest::addColumn<int>("deleted");
    QTest::newRow("its own file") << 1 << 1;
    QTest::newRow("the other file") << 1 << 0;
    QTest::newRow("its own file, the first row") << 0 << 0;
}

void EditorTaskTest::editorClosesWhenItsSourceVanishes() {
    QFETCH(int, edited);
    QFETCH(int, deleted);
    const QStringList names = {QStringLiteral("first.mp4"), QStringLiteral("second.mp4")};
    importCopies(m_clip, names);
    editRow(edited);
    QTRY_COMPARE_WITH_TIMEOUT(editor()->GetPlayer()->GetState(), int(AVBased::PLAYER_PLAYING),
                              10000);
    const QString kept = names.at(1 - deleted);
    m_boxes->clear();

    QVERIFY(QFile::remove(path(QStringLiteral("src/%1").arg(names.at(deleted)))));
    QTRY_COMPARE_WITH_TIMEOUT(view()->GetTaskCount(), 1, 20000);
    QCOMPARE(view()->GetTask(0)->GetTaskName(), kept);
    QTRY_COMPARE_WITH_TIMEOUT(m_boxes->seen().size(), 1, 10000);
    QCOMPARE(m_boxes->seen().first().text,
             QStringLiteral("The source file \"%1\" doesn't exist.").arg(names.at(deleted)));
    if (deleted == edited) {
        QTRY_VERIFY_WITH_TIMEOUT(!editor()->isVisible(), 10000);
        QVERIFY(editor()->GetCurrentTask() == nullptr);
        // The editor is ready for the task that is left.
        editRow(0);
        QCOMPARE(editor()->GetCurrentTask(), view()->GetTask(0));
    } else {
        QTest::qWait(500);
        QVERIFY(editor()->isVisible());
        QCOMPARE(editor()->GetCurrentTask(), view()->GetTask(0));
        QCOMPARE(editor()->GetCurrentTask()->GetTaskName(), kept);
    }
}

IMPORT_TEST(EditorTaskTest)
#include "EditorTaskTest.moc"
