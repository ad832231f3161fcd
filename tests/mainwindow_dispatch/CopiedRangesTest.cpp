// Ranges copied from the main window as a user copies them: a chapter of a
// Blu-ray title (of one clip or of several) or of a DVD title (PAL or NTSC,
// in closed or open groups of pictures) checked alone in the loaded disc's
// list, a long NTSC DVD title checked whole, chapters of a DVD title of
// several VOB files and that title whole, media files trimmed, each with
// "MKV Lossless Copy" or "MP4 Lossless Copy" (CopiedRanges.h). Every copy
// finishes, begins with the key picture at or before its range's start and
// ends with the range's last picture.
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>
#include <memory>

#include "BDItem.h"
#include "BlurayFixtures.h"
#include "ConversionDialog.h"
#include "ConversionWait.h"
#include "CopiedRanges.h"
#include "DiscFixtures.h"
#include "DispatchFixtures.h"
#include "ImportFixtures.h"
#include "ImportTestRegistry.h"
#include "TaskItem.h"
#include "TaskItemTreeView.h"
#include "TestSupport.h"
#include "mymainwindow.h"

using CopiedRanges::Source;

class CopiedRangesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void copiesBeginWithTheKeyPictureAtOrBeforeTheirRangeAndEndWithIt();

private:
    QString path(const QString& relative) const {
        return QString::fromStdString(m_folder->path()) + QLatin1Char('/') + relative;
    }
    TaskItemTreeView* view() const {
        return m_window->findChild<TaskItemTreeView*>(QStringLiteral("TaskTreeView"));
    }
    ConversionDialog* dialog() const { return m_window->findChild<ConversionDialog*>(); }
    // Loads the source of c as the user does and leaves checked only what
    // c copies: a chapter of a disc's title, a DVD's whole title, or the
    // file with its trim.
    // The task that makes the output; null (with *wrong saying why) when
    // the list does not offer it.
    TaskItem* checkRange(const CopiedRanges::Case& c, QString* wrong);
    // Converts what is checked into out; "" when the batch completed with
    // its one row finished, else what the window showed.
    QString copyInto(const QString& out);

    std::unique_ptr<TestSupport::TempDir> m_folder;
    std::unique_ptr<MyMainWindow> m_window;
    std::unique_ptr<BoxAnswerer> m_boxes;
};

void CopiedRangesTest::initTestCase() {
    if (!BlurayFixtures::toolsAvailable() || !DiscFixtures::toolsAvailable()) {
        QSKIP("the disc tools are missing");
    }
    m_folder = std::make_unique<TestSupport::TempDir>();
    m_boxes = std::make_unique<BoxAnswerer>();
    m_window = std::make_unique<MyMainWindow>(nullptr, nullptr);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void CopiedRangesTest::cleanup() {
    if (dialog() != nullptr && dialog()->isVisible()) {
        dialog()->on_startButton_clicked();
        QTRY_VERIFY(!dialog()->isVisible());
    }
    m_window->on_clearButton_clicked();
    m_boxes->clear();
}

void CopiedRangesTest::cleanupTestCase() {
    if (m_window) {
        QVERIFY(DispatchFixtures::useProfile(*m_window, 10001001));
    }
    m_window.reset();
    m_boxes.reset();
    m_folder.reset();
}

TaskItem* CopiedRangesTest::checkRange(const CopiedRanges::Case& c, QString* wrong) {
    m_window->on_clearButton_clicked();
    if (CopiedRanges::isFile(c.source)) {
        const QString made = QString::fromStdString(CopiedRanges::countedFile(c.source));
        const QString file = path(QFileInfo(made).fileName());
        if (made.isEmpty() || (!QFileInfo::exists(file) && !QFile::copy(made, file))) {
            *wrong = QStringLiteral("the counted file could not be made");
            return nullptr;
        }
        m_window->importTaskList({file});
        if (view()->GetTaskCount() != 1) {
            *wrong = QStringLiteral("the file did not become a task");
            return nullptr;
        }
        TaskItem* task = view()->GetTask(0);
        task->SetTrimStart(qRound(CopiedRanges::fileTime(c.from, c.source) * 1000));
        task->SetTrimEnd(qRound(CopiedRanges::fileTime(c.to, c.source) * 1000));
        return task;
    }
    const bool dvd = CopiedRanges::isDvd(c.source);
    const QString disc = QString::fromStdString(dvd ? CopiedRanges::dvdFolder(c.source)
                                                    : BlurayFixtures::countedDisc());
    if (disc.isEmpty()) {
        *wrong = QStringLiteral("the test disc could not be made");
        return nullptr;
    }
    ImportFixtures::answerFileDialog(disc, [this] { m_window->LoadDiscFolder(); });
    if (view()->GetTaskCount() < 1) {
        *wrong = QStringLiteral("the disc was not loaded: ") + m_boxes->texts();
        return nullptr;
    }
    // A DVD's one title; the Blu-ray title of one clip or of three.
    TaskItem* title = nullptr;
    for (int t = 0; t < view()->GetTask(0)->ChildCount(); ++t) {
        TaskItem* candidate = view()->GetTask(0)->Child(t);
        const auto* bluray = dynamic_cast<BDItem*>(candidate);
        const int clips = c.source == Source::BlurayOneClip ? 1 : 3;
        if (dvd || (bluray != nullptr && bluray->getClipCount() == clips)) {
            title = candidate;
            break;
        }
    }
    if (title == nullptr || title->ChildCount() < c.firstChapter) {
        *wrong = QStringLiteral("no title with chapter %1 is listed").arg(c.firstChapter);
        return nullptr;
    }
    // A title checked whole is one task; its chapters show checked with it.
    TaskItem* range = c.firstChapter > 0 ? title->Child(c.firstChapter - 1) : title;
    for (TaskItem* item : view()->GetTask(0)->GetDescendants()) {
        item->SetChecked(item == range || item->Parent() == range);
    }
    return range;
}

QString CopiedRangesTest::copyInto(const QString& out) {
    ImportFixtures::selectOutputFolder(
        m_window->findChild<QComboBox*>(QStringLiteral("outputComboBox")), out);
    m_window->on_converterButton_clicked();
    QString wrong = ConversionWait::untilShown(dialog(), 30000);
    if (wrong.isEmpty()) {
        wrong = ConversionWait::untilCompleted(dialog(), 180000);
    }
    if (!wrong.isEmpty()) {
        return wrong + QStringLiteral("; boxes: ") + m_boxes->texts();
    }
    auto* rows = dialog()->findChild<QAbstractItemView*>(QStringLiteral("conversionTreeView"));
    const QAbstractItemModel* model = rows->model();
    if (model->rowCount() != 1 ||
        model->index(0, 3).data().toString() != QStringLiteral("Finished")) {
        return ConversionWait::stateOf(dialog());
    }
    return QString();
}

void CopiedRangesTest::copiesBeginWithTheKeyPictureAtOrBeforeTheirRangeAndEndWithIt() {
    int n = 0;
    for (const CopiedRanges::Case& c : CopiedRanges::cases()) {
        if (!c.byWindow) {
            continue;
        }
        QString wrong;
        TaskItem* task = checkRange(c, &wrong);
        QVERIFY2(task != nullptr, qPrintable(QStringLiteral("%1: %2").arg(c.name, wrong)));
        QVERIFY2(DispatchFixtures::useProfile(*m_window, c.profile), c.name);
        const QString out = path(QStringLiteral("out%1").arg(++n));
        QVERIFY(QDir().mkpath(out));
        wrong = copyInto(out);
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(c.name, wrong)));
        const QString written = task->GetWrittenOutputPath();
        const std::string problem = CopiedRanges::problem(written.toStdString(), c);
        QVERIFY2(
            problem.empty(),
            qPrintable(
                QStringLiteral("%1: %2 %3").arg(c.name, written, QString::fromStdString(problem))));
        dialog()->on_startButton_clicked();
        QTRY_VERIFY(!dialog()->isVisible());
    }
}

IMPORT_TEST(CopiedRangesTest)
#include "CopiedRangesTest.moc"
