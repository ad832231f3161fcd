// The options as the main window keeps them: the stored values reach the
// dialog and the preview pane at start-up, OK hands the dialog's values to
// the window, which stores them at exit and gives them to the next run's
// dialog, and Cancel hands nothing over.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include "CAppSettings.h"
#include "GpuOptionsTest.h"
#include "MessageBoxRecorder.h"
#include "OptionDialog.h"
#include "PreviewFrame.h"
#include "WindowLookup.h"
#include "WindowSandbox.h"
#include "mymainwindow.h"
#include "usersettings.h"

using WindowLookup::child;
using WindowLookup::processors;

namespace {

// The mode starts at -1, which no comparison here expects, so a getter that wrote nothing would be
// noticed.
struct CpuChoice {
    int mode = -1;
    unsigned count = 0;
};

CpuChoice cpuOf(OptionDialog* dialog) {
    CpuChoice choice;
    dialog->getCPUUseMode(&choice.mode, &choice.count);
    return choice;
}

}  // namespace

// Qt Test runs the slots in the order they are declared. The stored values come first because that
// test expects an empty store, while each window writes its options when it goes.
class MainWindowOptionsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::MoviesLocation));
        m_boxes = new MessageBoxRecorder(this);
    }

    // Each window lives in a block of its own, because the options are written when it is
    // destroyed. The first block changes them, the second reads the store, the third starts a new
    // window on it and cancels.
    void storedValuesReachTheDialogAndOkStoresTheNewOnes() {
        QTemporaryDir snapshots;
        // Declared outside the blocks: the folder is deleted with this object, and its path is
        // still compared in the last window.
        QVERIFY(snapshots.isValid());
        {
            // An empty store: the defaults.
            MyMainWindow window(nullptr, nullptr);
            auto* dialog = window.findChild<OptionDialog*>();
            QVERIFY(dialog != nullptr);
            QCOMPARE(dialog->getNameFileMode(), 0);
            QCOMPARE(dialog->getSnapFormat(), 2);
            QCOMPARE(dialog->getSnapSavePath(), g_appSettings.GetUserPicturesPath());
            QVERIFY(!dialog->getSnapDeinterlace());
            QCOMPARE(cpuOf(dialog).mode, 0);
            // Taken from the machine, so the default holds whatever the number of processors.
            QCOMPARE(cpuOf(dialog).count, static_cast<unsigned>(processors()));
            QCOMPARE(dialog->getProcessCount(), 4);

            // The user changes every page and presses OK.
            child<QToolButton>(&window, "optionButton")->click();
            QVERIFY(dialog->isVisible());
            QVERIFY(dialog->isModal());
            child<QRadioButton>(dialog, "overWriteRadioButton")->click();
            auto* format = child<QComboBox>(dialog, "formatComboBox");
            // Looked up by text, so the test does not depend on the order of the formats. A
            // missing entry would give -1, which selects nothing, and the format check after OK
            // would fail.
            format->setCurrentIndex(format->findText(QStringLiteral("PNG")));
            child<QCheckBox>(dialog, "cbSnapShotDeinterlace")->setChecked(true);
            QVERIFY(dialog->takeChosenSnapFolder(snapshots.path()));
            // This product has no updates: the group is hidden, its values
            // are handed over all the same.
            QVERIFY(!child<QWidget>(dialog, "gbUpdateSetting")->isVisible());
            child<QRadioButton>(dialog, "rbCustomCores")->click();
            // The lists count from one: index 0 here is one core, and index 1 in the next list is
            // two processes. They come back below as CPUCount 1 and ProcessCount 2.
            child<QComboBox>(dialog, "cboxCustomCores")->setCurrentIndex(0);
            child<QComboBox>(dialog, "cboxMaxProcesses")->setCurrentIndex(1);
            child<QPushButton>(dialog, "okButton")->click();
            QVERIFY(!dialog->isVisible());

            // The preview pane takes the snapshot values at once.
            auto* preview = child<PreviewFrame>(&window, "playerFrame");
            // Checked while the window still lives, so the values came through OK and not through
            // the store.
            QCOMPARE(preview->GetSnapshotFormat(), 1);
            QCOMPARE(preview->GetSnapshotPath(), snapshots.path());
            QVERIFY(preview->GetSnapshotDeinterlace());
            QCOMPARE(g_appSettings.m_nUpdateActMode, 2);
            QCOMPARE(g_appSettings.m_nUpdateDays, 7);
        }
        // Written when the window went.
        {
            // Opened only after the window's block has ended; before that the new values would not
            // be there yet.
            std::unique_ptr<QSettings> store = openUserSettings();
            store->beginGroup(QStringLiteral("Settings"));
            // The choices made above as numbers: overwriting is 1, PNG is 1 and custom cores are
            // mode 2.
            QCOMPARE(store->value(QStringLiteral("nameFileMode")).toInt(), 1);
            QCOMPARE(store->value(QStringLiteral("snapFormat")).toInt(), 1);
            QCOMPARE(store->value(QStringLiteral("snapSavePath")).toString(), snapshots.path());
            QVERIFY(store->value(QStringLiteral("snapDeinterlace")).toBool());
            QCOMPARE(store->value(QStringLiteral("CPUUseMode")).toInt(), 2);
            QCOMPARE(store->value(QStringLiteral("CPUCount")).toUInt(), 1u);
            QCOMPARE(store->value(QStringLiteral("ProcessCount")).toUInt(), 2u);
            store->endGroup();
            // These keys carry their group in the name, so the Settings group must be closed
            // first; inside it they would be looked up below Settings.
            QCOMPARE(store->value(QStringLiteral("Update/updateActMode")).toInt(), 2);
            QCOMPARE(store->value(QStringLiteral("Update/updateDays")).toInt(), 7);
        }
        // The next run's dialog shows them; Cancel changes nothing.
        {
            MyMainWindow window(nullptr, nullptr);
            auto* dialog = window.findChild<OptionDialog*>();
            QCOMPARE(dialog->getNameFileMode(), 1);
            QCOMPARE(child<QComboBox>(dialog, "formatComboBox")->currentText(),
                     QStringLiteral("PNG"));
            QCOMPARE(dialog->getSnapSavePath(), snapshots.path());
            QVERIFY(dialog->getSnapDeinterlace());
            QCOMPARE(cpuOf(dialog).mode, 2);
            QCOMPARE(cpuOf(dialog).count, 1u);
            QCOMPARE(dialog->getProcessCount(), 2);
            int mode = -1;
            // Only the mode is wanted here, so null is passed in place of the days.
            dialog->getUpdateActMode(&mode, nullptr);
            QCOMPARE(mode, 2);
            QCOMPARE(child<PreviewFrame>(&window, "playerFrame")->GetSnapshotFormat(), 1);

            child<QToolButton>(&window, "optionButton")->click();
            // Each of the three controls is moved away from its stored value, so a Cancel that
            // handed them over would show in the getters: they must still say 1, 2 and true.
            child<QRadioButton>(dialog, "skipRadioButton")->click();
            child<QRadioButton>(dialog, "rbAllCores")->click();
            child<QCheckBox>(dialog, "cbSnapShotDeinterlace")->setChecked(false);
            child<QPushButton>(dialog, "cancelButton")->click();
            QCOMPARE(dialog->getNameFileMode(), 1);
            QCOMPARE(cpuOf(dialog).mode, 2);
            QVERIFY(dialog->getSnapDeinterlace());
        }
        // The second window is gone by now and has written its options as well, so this also
        // catches a cancelled value that reaches the store only at exit.
        std::unique_ptr<QSettings> store = openUserSettings();
        QCOMPARE(store->value(QStringLiteral("Settings/nameFileMode")).toInt(), 1);
        QCOMPARE(store->value(QStringLiteral("Settings/CPUUseMode")).toInt(), 2);
        QVERIFY(store->value(QStringLiteral("Settings/snapDeinterlace")).toBool());
        QVERIFY(m_boxes->texts().isEmpty());
    }

    // This build's configuration names no home page: the acceleration
    // page's "Learn more ..." has nothing to open, and a click on it does
    // nothing (no box; the label hands nothing to the desktop).
    void learnMoreWithoutAnAddressDoesNothing() {
        // The rest holds only without a home page, so a configuration that names one fails here
        // first.
        QVERIFY(g_appSettings.GetHomePageURL().empty());
        MyMainWindow window(nullptr, nullptr);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* dialog = window.findChild<OptionDialog*>();
        QTest::mouseClick(child<QToolButton>(&window, "optionButton"), Qt::LeftButton);
        QTRY_VERIFY(dialog->isVisible());
        auto* pages = child<QListWidget>(dialog, "listWidget");
        // The exact match has to give one item; the size check below also keeps first() from being
        // called on an empty list.
        const QList<QListWidgetItem*> acceleration =
            pages->findItems(QStringLiteral("Acceleration"), Qt::MatchExactly);
        QCOMPARE(acceleration.size(), 1);
        // The items are drawn on the list's viewport, and visualItemRect gives its place in the
        // viewport's coordinates, so the click must go there and not to the list itself.
        QTest::mouseClick(pages->viewport(), Qt::LeftButton, Qt::NoModifier,
                          pages->visualItemRect(acceleration.first()).center());
        auto* link = child<QLabel>(dialog, "labelLearnMore");
        QTRY_VERIFY(link->isVisible());
        QCOMPARE(link->text().contains(QStringLiteral("Learn more ...")), true);
        // With this off the label does not open a link itself but emits linkActivated, which is
        // what the spy counts.
        QVERIFY(!link->openExternalLinks());
        // The spy records only what is emitted after it is made, so it has to stand before the
        // click.
        QSignalSpy activated(link, &QLabel::linkActivated);
        m_boxes->clear();
        // On the link's first letters.
        QTest::mouseClick(link, Qt::LeftButton, Qt::NoModifier,
                          QPoint(link->contentsRect().left() + link->fontMetrics().height() / 2,
                                 link->height() / 2));
        // The click reached the link, which has no address to open.
        QCOMPARE(activated.size(), 1);
        // The outer first() is the first emission, the inner one its argument, the link's target.
        // The count checked above makes sure there is one.
        QVERIFY(!activated.first().first().toString().contains(QStringLiteral("://")));
        // Nothing comes of it: no box, the dialog stays as it was.
        QCoreApplication::processEvents();
        QVERIFY2(m_boxes->texts().isEmpty(), qPrintable(m_boxes->texts().join(" | ")));
        QVERIFY(dialog->isVisible());
        child<QPushButton>(dialog, "cancelButton")->click();
        QVERIFY(!dialog->isVisible());
    }

    // The mask adds 1 for decoding, 2 for encoding with the first capability and 4 for encoding
    // with the second. Everything on gives 1 + 2 + 4 = 7. A capability without its switch adds
    // nothing, so decoding alone stays 1 even with both present, and encoding without a capability
    // gives 0.
    void gpuOptionMask_data() {
        QTest::addColumn<bool>("decode");
        QTest::addColumn<bool>("encode");
        QTest::addColumn<bool>("first");
        QTest::addColumn<bool>("second");
        QTest::addColumn<int>("mask");
        QTest::newRow("decode only, both capabilities") << true << false << true << true << 1;
        QTest::newRow("encode with the second") << false << true << false << true << 4;
        QTest::newRow("encode with the first") << false << true << true << false << 2;
        QTest::newRow("everything") << true << true << true << true << 7;
        QTest::newRow("nothing") << false << false << true << true << 0;
        QTest::newRow("encode without capability") << false << true << false << false << 0;
    }

    void gpuOptionMask() {
        QFETCH(bool, decode);
        QFETCH(bool, encode);
        QFETCH(bool, first);
        QFETCH(bool, second);
        QFETCH(int, mask);
        QCOMPARE(gpuEnabledMask(decode, encode, first, second), mask);
    }

private:
    // Owned by the test object, its parent, and so never deleted by hand.
    MessageBoxRecorder* m_boxes = nullptr;
};

int main(int argc, char* argv[]) {
    // Outside the sandbox no test is run here: the call's result becomes the exit code.
    if (!inWindowSandbox()) {
        return runInWindowSandbox(argc, argv);
    }
    // Qt needs the application object before any widget is made, and both suites make windows.
    QApplication app(argc, argv);
    if (!prepareProgram()) {
        return 1;
    }
    MainWindowOptionsTest test;
    GpuOptionsTest gpu;
    // A bitwise or evaluates both sides, so each suite runs even if the other has failures; a
    // logical or could skip one. The result is 0 only when both are: 1 and 2 failures give 3, 1
    // and 1 give 1, so it is no count.
    return QTest::qExec(&test, argc, argv) | QTest::qExec(&gpu, argc, argv);
}

#include "MainWindowOptionsTest.moc"
