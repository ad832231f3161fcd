// The Browse button beside the output folder box: the chosen folder becomes
// the box's current entry (listed once), the status line measures it, and a
// folder that cannot be written is refused with its message.
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "DispatchFixtures.h"
#include "ImportFixtures.h"
#include "ImportTestRegistry.h"
#include "TaskItemTreeView.h"
#include "TestSupport.h"
#include "mymainwindow.h"

// Drives one real main window through its output folder box, with each folder dialog answered by a
// helper instead of a person. The window, the temporary folder and the box answerer are made once
// and shared, so an entry that one test adds is still listed when the next one runs. Tests that
// look for a change, or for none, therefore compare with a state they read at their own start.
// Every press of a browse button goes through browse(), which leaves the dialog's title and start
// folder in two members for the checks that follow.
class OutputFolderTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void chosenFolderBecomesCurrentOnce();
    void cancelAndRefusalChangeNothing();
    void sameAsSourceStartsBesideTheSelectedTask();
    void panelBrowseButtonAsksToo();

private:
    QString path(const QString& relative) const {
        return QString::fromStdString(m_folder->path()) + QLatin1Char('/') + relative;
    }
    QComboBox* outputs() const {
        return m_window->findChild<QComboBox*>(QStringLiteral("outputComboBox"));
    }
    // The texts are copied in list order, so comparing two results catches an entry that was
    // added, removed, renamed or moved.
    QStringList entries() const {
        QStringList texts;
        for (int entry = 0; entry < outputs()->count(); ++entry) {
            texts.append(outputs()->itemText(entry));
        }
        return texts;
    }
    // Presses button and answers the folder dialog with answer (typed as a
    // user would), or cancels it when answer is empty.
    void browse(QAbstractButton* button, const QString& answer);

    std::unique_ptr<TestSupport::TempDir> m_folder;
    std::unique_ptr<MyMainWindow> m_window;
    std::unique_ptr<BoxAnswerer> m_boxes;
    // Both are overwritten by each browse(), so they describe the latest dialog only.
    QString m_dialogTitle;
    QString m_dialogStart;
};

void OutputFolderTest::initTestCase() {
    m_folder = std::make_unique<TestSupport::TempDir>();
    m_boxes = std::make_unique<BoxAnswerer>();
    m_window = std::make_unique<MyMainWindow>(nullptr, nullptr);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void OutputFolderTest::cleanupTestCase() {
    // The window goes first, while the answerer and the folder still exist. Left to the
    // destructor, members go in reverse order of declaration, and the answerer would go before the
    // window.
    m_window.reset();
    m_boxes.reset();
    m_folder.reset();
}

void OutputFolderTest::browse(QAbstractButton* button, const QString& answer) {
    // The click is handed over as a callable so that the helper makes it; the title and start
    // folder are read once the helper has returned.
    const ImportFixtures::FileDialogSeen seen =
        ImportFixtures::answerFileDialog(answer, [button] { button->click(); });
    m_dialogTitle = seen.title;
    m_dialogStart = seen.startFolder;
}

void OutputFolderTest::chosenFolderBecomesCurrentOnce() {
    auto* button = m_window->findChild<QToolButton*>(QStringLiteral("browseToolButton"));
    const QString chosen = path("chosen");
    QVERIFY(QDir().mkpath(chosen));
    const int before = outputs()->count();

    browse(button, chosen);
    QCOMPARE(m_dialogTitle, QStringLiteral("Output folder"));
    QCOMPARE(outputs()->count(), before + 1);
    // A new folder is put at the top of the list, not at its end.
    QCOMPARE(outputs()->itemText(0), chosen);
    QCOMPARE(outputs()->currentText(), chosen);
    const QString status =
        m_window->findChild<QLabel*>(QStringLiteral("lbDiskSpace"))->text().trimmed();
    // The label alone has 16 characters, so the trimmed text needs at least 17: a bare label
    // fails, while the measured amount, which differs by machine, is left open.
    QVERIFY2(status.size() > QStringLiteral("Free disk space:").size(), qPrintable(status));

    // Chosen again after another entry was made current: no second entry,
    // the listed one becomes current.
    // The dialog starts in the current entry's folder.
    outputs()->setCurrentIndex(1);
    // The chosen folder sits at index 0, so index 1 is the entry that was first before. It must
    // name a real folder, as the dialog's start is compared with it below.
    const QString other = outputs()->currentText();
    QVERIFY(other != sameAsSourceText());
    browse(button, chosen);
    QCOMPARE(m_dialogStart, QDir(other).absolutePath());
    QCOMPARE(outputs()->count(), before + 1);
    QCOMPARE(outputs()->currentText(), chosen);

    // A folder whose name differs only in letter case is another folder.
    const QString upper = path("CHOSEN");
    QVERIFY(QDir().mkpath(upper));
    browse(button, upper);
    // With 2 entries at the start, the count goes 3, 3 and now 4.
    QCOMPARE(outputs()->count(), before + 2);
    QCOMPARE(outputs()->currentText(), upper);
}

void OutputFolderTest::cancelAndRefusalChangeNothing() {
    auto* button = m_window->findChild<QToolButton*>(QStringLiteral("browseToolButton"));
    const QStringList before = entries();
    const QString current = outputs()->currentText();

    browse(button, QString());
    // A title shows that the dialog did open, so the unchanged list comes from the cancel and not
    // from a dead button.
    QVERIFY(!m_dialogTitle.isEmpty());
    QCOMPARE(entries(), before);
    QCOMPARE(outputs()->currentText(), current);

    // A folder nobody can write into.
    m_boxes->clear();
    // On Linux even root cannot create files here, so the refusal does not depend on who runs the
    // test.
    browse(button, QStringLiteral("/proc"));
    QTRY_COMPARE(m_boxes->seen().size(), 1);
    QCOMPARE(m_boxes->seen().first().text,
             QStringLiteral("Output directory is unwritable, please select another folder."));
    QCOMPARE(entries(), before);
    QCOMPARE(outputs()->currentText(), current);
}

void OutputFolderTest::sameAsSourceStartsBesideTheSelectedTask() {
    auto* button = m_window->findChild<QToolButton*>(QStringLiteral("browseToolButton"));
    const int same = outputs()->findText(sameAsSourceText());
    QVERIFY(same >= 0);
    QVERIFY(DispatchFixtures::copyClip(1, path("source/a.mp4")));
    m_window->importTaskList({path("source/a.mp4")});
    auto* view = m_window->findChild<TaskItemTreeView*>(QStringLiteral("TaskTreeView"));
    QCOMPARE(view->GetTaskCount(), 1);
    view->SelectRow(0);
    m_window->shouldSelectItem();
    // With this entry current the box names no folder, so the start folder has to come from the
    // selected task.
    outputs()->setCurrentIndex(same);

    browse(button, QString());
    QCOMPARE(m_dialogStart, path("source"));
    m_window->on_clearButton_clicked();
}

void OutputFolderTest::panelBrowseButtonAsksToo() {
    // The search is limited to this widget's children, so a button of the same name elsewhere in
    // the window is not picked up.
    auto* panelButton = m_window->findChild<QWidget*>(QStringLiteral("wLiftWidget"))
                            ->findChild<QToolButton*>(QStringLiteral("btnBrowse"));
    QVERIFY(panelButton != nullptr);
    const QString chosen = path("from panel");
    QVERIFY(QDir().mkpath(chosen));
    browse(panelButton, chosen);
    QCOMPARE(outputs()->currentText(), chosen);
}

IMPORT_TEST(OutputFolderTest)
#include "OutputFolderTest.moc"
