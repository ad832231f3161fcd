// The task list's "Destination File" column holds the task's destination
// name: unique at import, as typed, and after a batch the name written (the
// Rename rule's number included). Another profile, folder or file-exists
// rule changes nothing in it; the next batch starts from it. The Open
// button selects the file the last batch wrote, also when a file took the
// planned name while the task converted.
#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QtTest>
#include <memory>

#include "ConversionDialog.h"
#include "ConversionWait.h"
#include "DispatchFixtures.h"
#include "ImportFixtures.h"
#include "ImportTestRegistry.h"
#include "OptionDialog.h"
#include "RecordingFileManager.h"
#include "TaskItem.h"
#include "TaskItemTreeView.h"
#include "TestSupport.h"
#include "mymainwindow.h"

using DispatchFixtures::filesBelow;

namespace {

constexpr int kMp4Profile = 10001001;
constexpr int kAviProfile = 10001004;

}  // namespace

class DestinationColumnTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void columnHoldsTheNameWritten();
    void fileMadeUnderThePlannedNameMeanwhileStays();

private:
    QString path(const QString& relative) const {
        return QString::fromStdString(m_folder->path()) + QLatin1Char('/') + relative;
    }
    TaskItemTreeView* view() const {
        return m_window->findChild<TaskItemTreeView*>(QStringLiteral("TaskTreeView"));
    }
    ConversionDialog* dialog() const { return m_window->findChild<ConversionDialog*>(); }
    // What the list shows in the first task's "Destination File" cell, once
    // what was queued for the window has run.
    QString shown() const {
        QCoreApplication::processEvents();
        return view()->model()->data(view()->model()->index(0, TaskItem::COLUMN_DESTINATION))
            .toString();
    }
    // What the Open button shows: the folder and the file it selects.
    QPair<QString, QString> openShows() {
        RecordingFileManager files;
        setFileManager(&files);
        QTest::mouseClick(m_window->findChild<QAbstractButton*>(QStringLiteral("openButton")),
                          Qt::LeftButton);
        setFileManager(nullptr);
        return files.shown.value(0);
    }
    // The options' file-exists rule chosen and the options accepted.
    void chooseRule(const char* button) {
        auto* options = m_window->findChild<OptionDialog*>();
        options->findChild<QRadioButton*>(QLatin1String(button))->setChecked(true);
        options->findChild<QAbstractButton*>(QStringLiteral("okButton"))->click();
    }
    // Converts to the end and confirms; "" when the batch completed.
    [[nodiscard]] QString convert() {
        m_window->on_converterButton_clicked();
        const QString wrong = ConversionWait::untilShown(dialog(), 30000);
        if (!wrong.isEmpty()) {
            return wrong;
        }
        const QString notDone = ConversionWait::untilCompleted(dialog(), 180000);
        if (notDone.isEmpty()) {
            dialog()->on_startButton_clicked();
        }
        return notDone;
    }

    std::unique_ptr<TestSupport::TempDir> m_folder;
    std::unique_ptr<MyMainWindow> m_window;
    std::unique_ptr<BoxAnswerer> m_boxes;
};

void DestinationColumnTest::initTestCase() {
    m_folder = std::make_unique<TestSupport::TempDir>();
    m_boxes = std::make_unique<BoxAnswerer>();
    QVERIFY2(DispatchFixtures::copyClip(1, path("src/bbb.mp4")), "ffmpeg could not make the media");
    m_window = std::make_unique<MyMainWindow>(nullptr, nullptr);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QVERIFY(DispatchFixtures::useProfile(*m_window, kMp4Profile));
}

void DestinationColumnTest::cleanupTestCase() {
    if (m_window) {
        chooseRule("renameRadioButton");
        QVERIFY(DispatchFixtures::useProfile(*m_window, kMp4Profile));
        m_window->on_clearButton_clicked();
    }
    m_window.reset();
    m_boxes.reset();
    m_folder.reset();
}

void DestinationColumnTest::columnHoldsTheNameWritten() {
    const QString out = path("out");
    QDir().mkpath(out);
    ImportFixtures::selectOutputFolder(
        m_window->findChild<QComboBox*>(QStringLiteral("outputComboBox")), out);
    chooseRule("renameRadioButton");
    m_window->importTaskList({path("src/bbb.mp4")});
    QCOMPARE(view()->GetTaskCount(), 1);
    QCOMPARE(shown(), QString("bbb"));

    // Written as shown; the column keeps the name written, bbb.mp4 taken
    // or not.
    VERIFY_NOTHING_WRONG(convert());
    QCOMPARE(filesBelow(out), QStringList({"bbb.mp4"}));
    QCOMPARE(shown(), QString("bbb"));
    // The next batch renames around it: the column reads the new name.
    VERIFY_NOTHING_WRONG(convert());
    QCOMPARE(filesBelow(out), QStringList({"bbb(0).mp4", "bbb.mp4"}));
    QCOMPARE(shown(), QString("bbb(0)"));
    view()->SelectRow(0);
    m_window->shouldSelectItem();
    QCOMPARE(openShows(), qMakePair(out, out + "/bbb(0).mp4"));
    ImportFixtures::keepScreen(QStringLiteral("destination_column_numbered"));

    // Another format, another rule, another list: the column stays.
    QVERIFY(DispatchFixtures::useProfile(*m_window, kAviProfile));
    QCOMPARE(shown(), QString("bbb(0)"));
    chooseRule("overWriteRadioButton");
    QCOMPARE(shown(), QString("bbb(0)"));
    chooseRule("renameRadioButton");
    QCOMPARE(shown(), QString("bbb(0)"));
    ImportFixtures::keepScreen(QStringLiteral("destination_column_other_profile"));
    // The next batch starts from it: bbb(0).avi is free.
    VERIFY_NOTHING_WRONG(convert());
    QCOMPARE(filesBelow(out), QStringList({"bbb(0).avi", "bbb(0).mp4", "bbb.mp4"}));
    QCOMPARE(shown(), QString("bbb(0)"));
    QCOMPARE(openShows(), qMakePair(out, out + "/bbb(0).avi"));

    // Another folder: the column stays; Open shows that folder, where the
    // last batch wrote nothing.
    const QString other = path("other");
    QDir().mkpath(other);
    ImportFixtures::selectOutputFolder(
        m_window->findChild<QComboBox*>(QStringLiteral("outputComboBox")), other);
    QCOMPARE(shown(), QString("bbb(0)"));
    QCOMPARE(openShows(), qMakePair(other, QString()));

    // A name typed into the cell stands as typed; "ccc.avi" is taken there,
    // and the batch writes the next number, which the column then reads.
    QVERIFY(ImportFixtures::writeText(other + "/ccc.avi", "not a video"));
    QVERIFY(view()->model()->setData(view()->model()->index(0, TaskItem::COLUMN_DESTINATION),
                                     QStringLiteral("ccc")));
    QCOMPARE(shown(), QString("ccc"));
    VERIFY_NOTHING_WRONG(convert());
    QCOMPARE(filesBelow(other), QStringList({"ccc(0).avi", "ccc.avi"}));
    QCOMPARE(shown(), QString("ccc(0)"));
}

// The user writes a file under the output's planned name while the task
// converts (the batch held meanwhile): the file stays as the user wrote it,
// the output takes the next free name, the column reads that name and the
// Open button selects the output, not the user's file.
void DestinationColumnTest::fileMadeUnderThePlannedNameMeanwhileStays() {
    m_window->on_clearButton_clicked();
    const QString out = path("meanwhile");
    QDir().mkpath(out);
    QVERIFY2(DispatchFixtures::copySlowClip(path("src/slow.mp4")),
             "ffmpeg could not make the media");
    ImportFixtures::selectOutputFolder(
        m_window->findChild<QComboBox*>(QStringLiteral("outputComboBox")), out);
    chooseRule("renameRadioButton");
    QVERIFY(DispatchFixtures::useProfile(*m_window, kMp4Profile));
    m_window->importTaskList({path("src/slow.mp4")});
    QCOMPARE(view()->GetTaskCount(), 1);
    QCOMPARE(shown(), QString("slow"));

    m_window->on_converterButton_clicked();
    VERIFY_NOTHING_WRONG(ConversionWait::untilShown(dialog(), 30000));
    auto* start = dialog()->findChild<QAbstractButton*>(QStringLiteral("startButton"));
    QVERIFY2(start->text() == QLatin1String("Pause"),
             qPrintable(ConversionWait::stateOf(dialog())));
    start->click();
    QVERIFY2(start->text() == QLatin1String("Continue"),
             qPrintable(ConversionWait::stateOf(dialog())));
    QFile user(out + "/slow.mp4");
    QVERIFY2(user.open(QIODevice::WriteOnly | QIODevice::NewOnly),
             "something took the output's name before the user did");
    QCOMPARE(user.write("the user's"), qint64(10));
    user.close();
    start->click();
    const QString notDone = ConversionWait::untilCompleted(dialog(), 180000);
    VERIFY_NOTHING_WRONG(notDone);
    dialog()->on_startButton_clicked();

    QVERIFY(user.open(QIODevice::ReadOnly));
    QCOMPARE(user.readAll(), QByteArray("the user's"));
    QCOMPARE(filesBelow(out), QStringList({"slow(0).mp4", "slow.mp4"}));
    const double seconds = DispatchFixtures::mediaSeconds(out + "/slow(0).mp4");
    QVERIFY2(qAbs(seconds - 8) < 0.15, qPrintable(QString::number(seconds)));
    QCOMPARE(shown(), QString("slow(0)"));
    ImportFixtures::keepScreen(QStringLiteral("destination_column_written_meanwhile"));
    view()->SelectRow(0);
    m_window->shouldSelectItem();
    QCOMPARE(openShows(), qMakePair(out, out + "/slow(0).mp4"));
}

IMPORT_TEST(DestinationColumnTest)
#include "DestinationColumnTest.moc"
