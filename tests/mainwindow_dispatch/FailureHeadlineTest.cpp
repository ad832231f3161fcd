// A failed task's row in the conversion window says what happened, over
// the real converter: the state column's few words and the sentence of
// its tool tip follow the failure the converter reports (a source that is
// there but holds nothing to convert; a disc refused for a whole-disc copy
// because a file of it is missing; a source whose second half is damaged; a
// DVD title whose VOB file holds random bytes), never the words of another
// failure.
#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>
#include <memory>

#include "BlurayFixtures.h"
#include "ConversionDialog.h"
#include "ConversionItemModel.h"
#include "ConversionWait.h"
#include "DiscFixtures.h"
#include "ImportFixtures.h"
#include "ImportTestRegistry.h"
#include "RunLogLines.h"
#include "TaskItem.h"
#include "TaskItemTreeView.h"
#include "TestSupport.h"
#include "mymainwindow.h"

namespace {

// The headlines of the failures these cases meet, and of those they must
// not be mistaken for.
const char kNothingToConvert[] =
    "The source holds no pictures or sound to convert in the chosen range.";
const char kDiscNotWhole[] =
    "The disc is not whole: a file it needs is missing, damaged or cut short, so it was not "
    "copied.";
const char kMissingSource[] = "The source file is missing or cannot be read.";
const char kCutSource[] = "The source file ends before its stated length";
const char kDamagedSource[] = "The source file is damaged: part of it cannot be decoded.";

// Overwrites path from byte from to its end with random bytes of seed;
// false when the file cannot be written.
bool overwriteWithNoise(const QString& path, qint64 from, quint32 seed) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.seek(from)) {
        return false;
    }
    QByteArray noise(int(file.size() - from), '\0');
    QRandomGenerator random(seed);
    for (char& byte : noise) {
        byte = char(random.bounded(256));
    }
    return file.write(noise) == noise.size();
}

// A row's state column and tool tip once its task has ended.
struct RowEnd {
    QString state;
    QString why;
};

}  // namespace

class FailureHeadlineTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void sourcesWithNothingToConvertSaySo();
    void incompleteDiscRefusedForACopySaysSo();
    void damagedSourceSaysWhereItIsDamaged();
    void damagedDvdTitleNamesItsFile();

private:
    QString path(const QString& relative) const {
        return QString::fromStdString(m_folder->path()) + QLatin1Char('/') + relative;
    }
    TaskItemTreeView* view() const {
        return m_window->findChild<TaskItemTreeView*>(QStringLiteral("TaskTreeView"));
    }
    ConversionDialog* conversion() const { return m_window->findChild<ConversionDialog*>(); }
    QToolButton* button(const char* name) const {
        return m_window->findChild<QToolButton*>(QLatin1String(name));
    }
    void setOutputFolder(const QString& folder) {
        QDir().mkpath(folder);
        ImportFixtures::selectOutputFolder(
            m_window->findChild<QComboBox*>(QStringLiteral("outputComboBox")), folder);
    }
    // Waits until the conversion window shows and its batch has ended, and
    // reads its first rows rows into ended; "" when it showed that many,
    // else what the wait was for and what the window showed.
    [[nodiscard]] QString endedRows(int rows, QList<RowEnd>* ended);
    // Confirms the ended batch with the start button, which closes the
    // window.
    void confirm();
    // Keeps a picture of the window with the tool tip of row shown.
    void keepScreenWithTip(int row, const QString& name);

    std::unique_ptr<TestSupport::TempDir> m_folder;
    std::unique_ptr<MyMainWindow> m_window;
    std::unique_ptr<BoxAnswerer> m_boxes;
};

IMPORT_TEST(FailureHeadlineTest)

void FailureHeadlineTest::initTestCase() {
    m_folder = std::make_unique<TestSupport::TempDir>();
    m_boxes = std::make_unique<BoxAnswerer>();
    m_window = std::make_unique<MyMainWindow>(nullptr, nullptr);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void FailureHeadlineTest::cleanup() {
    if (conversion() != nullptr && conversion()->isVisible()) {
        conversion()->findChild<QToolButton*>(QStringLiteral("cancelButton"))->click();
    }
    m_window->on_clearButton_clicked();
    m_boxes->clear();
}

void FailureHeadlineTest::cleanupTestCase() {
    m_window.reset();
    m_boxes.reset();
    m_folder.reset();
}

QString FailureHeadlineTest::endedRows(int rows, QList<RowEnd>* ended) {
    ended->clear();
    if (conversion() == nullptr) {
        return QStringLiteral("the main window has no conversion window");
    }
    QString wrong = ConversionWait::untilShown(conversion(), 30000);
    if (wrong.isEmpty()) {
        wrong = ConversionWait::untilCompleted(conversion(), 120000);
    }
    if (!wrong.isEmpty()) {
        return wrong;
    }
    auto* list = conversion()->findChild<QAbstractItemView*>(QStringLiteral("conversionTreeView"));
    QAbstractItemModel* model = list->model();
    if (model->rowCount() < rows) {
        return QStringLiteral("%1 rows waited for, the batch ended with %2 (%3)")
            .arg(rows)
            .arg(model->rowCount())
            .arg(ConversionWait::stateOf(conversion()));
    }
    for (int row = 0; row < rows; ++row) {
        ended->append({model->index(row, 3).data().toString(),
                       model->index(row, 1).data(Qt::ToolTipRole).toString()});
    }
    return QString();
}

void FailureHeadlineTest::keepScreenWithTip(int row, const QString& name) {
    auto* list = conversion()->findChild<QAbstractItemView*>(QStringLiteral("conversionTreeView"));
    const QModelIndex index = list->model()->index(row, 1);
    QToolTip::showText(list->viewport()->mapToGlobal(list->visualRect(index).center()),
                       index.data(Qt::ToolTipRole).toString(), list->viewport());
    ImportFixtures::keepScreen(name);
    QToolTip::hideText();
}

void FailureHeadlineTest::confirm() {
    QTest::mouseClick(conversion()->findChild<QToolButton*>(QStringLiteral("startButton")),
                      Qt::LeftButton);
    QTRY_VERIFY(!conversion()->isVisible());
}

// A 44-byte WAV holds no sound and a 1x1 AVI no picture: both files are
// there, and neither row may say the source is missing.
void FailureHeadlineTest::sourcesWithNothingToConvertSaySo() {
    const QString wav = path("src/silence.wav");
    const QString avi = path("src/dot.avi");
    QVERIFY(QDir().mkpath(path("src")));
    QVERIFY(ImportFixtures::runFfmpeg({"-f", "lavfi", "-i", "anullsrc=r=44100:cl=mono", "-t", "0",
                                       "-c:a", "pcm_s16le", "-fflags", "+bitexact", "-map_metadata",
                                       "-1", wav}));
    QCOMPARE(QFileInfo(wav).size(), qint64(44));
    QVERIFY(ImportFixtures::runFfmpeg({"-f", "rawvideo", "-pix_fmt", "bgr24", "-s", "1x1", "-r",
                                       "25", "-i", "/dev/null", "-c:v", "rawvideo", avi}));
    m_window->importTaskList({wav, avi});
    QCOMPARE(view()->GetTaskCount(), 2);
    setOutputFolder(path("out"));
    QTest::mouseClick(button("converterButton"), Qt::LeftButton);
    QList<RowEnd> rows;
    VERIFY_NOTHING_WRONG(endedRows(2, &rows));
    for (const RowEnd& row : rows) {
        QCOMPARE(row.state, QStringLiteral("Error: empty"));
        QVERIFY2(row.why.startsWith(QLatin1String(kNothingToConvert)), qPrintable(row.why));
        QVERIFY2(!row.why.contains(QLatin1String(kMissingSource)), qPrintable(row.why));
    }
    keepScreenWithTip(0, QStringLiteral("failure_nothing_to_convert"));
    confirm();
    QVERIFY(QDir(path("out")).entryList(QDir::Files).isEmpty());
}

// A Blu-ray whose clip information file (and its backup) is gone loads
// without that title; its copy as a whole is refused before anything is
// written, and says the disc is not whole, not that a file ends early.
void FailureHeadlineTest::incompleteDiscRefusedForACopySaysSo() {
    if (!BlurayFixtures::toolsAvailable()) {
        QSKIP("ffmpeg or genisoimage is missing");
    }
    const QString disc = QString::fromStdString(BlurayFixtures::missingClipInfoDisc(true));
    QVERIFY2(!disc.isEmpty(), "the test disc could not be written");
    {
        RunLogLines log;
        ImportFixtures::answerFileDialog(disc, [this] { m_window->LoadDiscFolder(); });
        QCOMPARE(view()->GetTaskCount(), 1);
        QVERIFY2(log.contains(QLatin1String("title 001 of")) &&
                     log.contains(QLatin1String("is not listed")),
                 qPrintable(log.text()));
    }
    QCOMPARE(m_boxes->texts(), QString());
    setOutputFolder(path("copies"));
    ImportFixtures::clickTask(view(), view()->GetTask(0)->Child(0));
    QTRY_VERIFY(button("btnCopyAndBurn")->isEnabled());
    QTest::mouseClick(button("btnCopyAndBurn"), Qt::LeftButton);
    QList<RowEnd> rows;
    VERIFY_NOTHING_WRONG(endedRows(1, &rows));
    QCOMPARE(rows[0].state, QStringLiteral("Error: incomplete"));
    QVERIFY2(rows[0].why.startsWith(QLatin1String(kDiscNotWhole)), qPrintable(rows[0].why));
    QVERIFY2(rows[0].why.contains(QLatin1String("00001.clpi")), qPrintable(rows[0].why));
    QVERIFY2(!rows[0].why.contains(QLatin1String(kCutSource)), qPrintable(rows[0].why));
    keepScreenWithTip(0, QStringLiteral("failure_disc_incomplete"));
    confirm();
    QVERIFY(QDir(path("copies")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

// A clip whose second half is overwritten with random bytes: the row says
// the source is damaged, and where, not that it is missing or cut short.
void FailureHeadlineTest::damagedSourceSaysWhereItIsDamaged() {
    const QString clip = path("src/damaged.mp4");
    QVERIFY(QDir().mkpath(path("src")));
    QVERIFY(ImportFixtures::runFfmpeg(
        {"-f", "lavfi", "-i", "testsrc2=s=160x120:r=25:d=4", "-f", "lavfi", "-i",
         "sine=frequency=440:sample_rate=44100:duration=4", "-c:v", "libx264", "-g", "25",
         "-c:a", "aac", "-movflags", "+faststart", clip}));
    QVERIFY(overwriteWithNoise(clip, QFileInfo(clip).size() / 2, 20261213));
    m_window->importTaskList({clip});
    QCOMPARE(view()->GetTaskCount(), 1);
    setOutputFolder(path("damaged out"));
    QTest::mouseClick(button("converterButton"), Qt::LeftButton);
    QList<RowEnd> rows;
    VERIFY_NOTHING_WRONG(endedRows(1, &rows));
    QCOMPARE(rows[0].state, QStringLiteral("Error: source damaged"));
    QVERIFY2(rows[0].why.startsWith(QLatin1String(kDamagedSource)), qPrintable(rows[0].why));
    QVERIFY2(rows[0].why.contains(QLatin1String("is damaged at 00:00:0")), qPrintable(rows[0].why));
    QVERIFY2(!rows[0].why.contains(QLatin1String(kMissingSource)), qPrintable(rows[0].why));
    confirm();
    QVERIFY(QDir(path("damaged out")).entryList(QDir::Files).isEmpty());
}

// A DVD whose first title set's VOB file holds random bytes (its
// information files intact): its titles are listed with their lengths, and
// converting the first fails saying the source is damaged, naming that VOB
// file and what is wrong with it, not that the source is missing.
void FailureHeadlineTest::damagedDvdTitleNamesItsFile() {
    const QString disc = path("damaged dvd");
    QVERIFY2(DiscFixtures::copyDvdFolder(disc.toStdString()), "the test DVD could not be made");
    const QString vob = disc + QStringLiteral("/VIDEO_TS/VTS_01_1.VOB");
    QVERIFY(overwriteWithNoise(vob, 0, 20261214));
    ImportFixtures::answerFileDialog(disc, [this] { m_window->LoadDiscFolder(); });
    QCOMPARE(view()->GetTaskCount(), 1);
    TaskItem* title = view()->GetTask(0)->Child(0);
    QVERIFY(title != nullptr);
    QVERIFY2(qAbs(title->GetDuration() - DiscFixtures::kTitle1Length) < 0.5,
             qPrintable(QString::number(title->GetDuration())));
    for (TaskItem* item : view()->GetTask(0)->GetDescendants()) {
        item->SetChecked(item == title);
    }
    setOutputFolder(path("dvd out"));
    QTest::mouseClick(button("converterButton"), Qt::LeftButton);
    QList<RowEnd> rows;
    VERIFY_NOTHING_WRONG(endedRows(1, &rows));
    QCOMPARE(rows[0].state, QStringLiteral("Error: source damaged"));
    QVERIFY2(rows[0].why.startsWith(QLatin1String(kDamagedSource)), qPrintable(rows[0].why));
    QVERIFY2(rows[0].why.contains(vob + QStringLiteral("\" is damaged")), qPrintable(rows[0].why));
    QVERIFY2(rows[0].why.contains(QLatin1String("no MPEG program stream")),
             qPrintable(rows[0].why));
    QVERIFY2(!rows[0].why.contains(QLatin1String(kMissingSource)), qPrintable(rows[0].why));
    keepScreenWithTip(0, QStringLiteral("failure_damaged_dvd"));
    confirm();
    QVERIFY(QDir(path("dvd out")).entryList(QDir::Files).isEmpty());
}

#include "FailureHeadlineTest.moc"
