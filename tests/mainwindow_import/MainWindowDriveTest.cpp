// Optical drives through the real main window, with a stand-in for the
// computer's drives whose "mounted discs" are copies of the DVD and the
// Blu-ray disc written at test time: the disc pop-up and the File menu's drive submenus list the
// drives with their labels and follow discs that come and go; a drive's
// disc loads its titles (mounted first when nobody had), a second import of
// it is refused, clearing the list waits for a Blu-ray title's parts whose
// source is still being opened, an empty drive cannot be chosen; batches from a drive run
// one task at a time or, saving beside the source, are refused; eject asks
// the drive of the entry and tells why a refused eject failed, without
// offering to end the programs that use the disc.
//
// Run with TARVO_DRIVE_SHOTS=<folder> under an X server, the screenshot
// case saves pictures of the disc pop-up from the tool bar and from the
// getting-started panel (drives with the DVD, none, and the Blu-ray disc).
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "BDItem.h"
#include "BlurayFixtures.h"
#include "CEjectCDRom.h"
#include "ConversionDialog.h"
#include "DVDItem.h"
#include "DiscFixtures.h"
#include "FakeOpticalDrives.h"
#include "ImportFixtures.h"
#include "ImportTestRegistry.h"
#include "LiftWidget.h"
#include "TaskItemTreeView.h"
#include "TestSupport.h"
#include "mymainwindow.h"

namespace {

// One line per entry of a menu: its text, "(off)" when disabled, "-" for
// a separator.
QStringList linesOf(const QMenu* menu) {
    QStringList lines;
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator()) {
            lines.append(QStringLiteral("-"));
        } else {
            lines.append(action->text() +
                         (action->isEnabled() ? QString() : QStringLiteral(" (off)")));
        }
    }
    return lines;
}

QAction* actionNamed(const QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
        if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

// Runs open, which shows a pop-up menu modally; once it shows, seen(menu)
// runs and the menu closes. False when no pop-up showed.
bool whilePoppedUp(const std::function<void()>& open, const std::function<void(QMenu*)>& seen) {
    bool shown = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr || !menu->isVisible()) {
            return;
        }
        watch.stop();
        shown = true;
        seen(menu);
        menu->close();
    });
    watch.start(20);
    open();
    return shown;
}

}  // namespace

class MainWindowDriveTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void discMenuListsTheDrives();
    void menusFollowDiscsThatComeAndGo();
    void driveWithADvdLoadsItsTitles();
    void driveWithABlurayLoadsItsTitles();
    void clearWaitsForBlurayPartsBeingOpened();
    void discNobodyMountedIsMountedFirst();
    void batchesFromADrive();
    void ejectAsksTheDriveAndTellsAFailure();
    void aDiscInUseIsToldWithoutEndingItsPrograms();
    void besideADiscInADriveMeansTheVideosFolder();
    void screenshots();

private:
    QString path(const QString& relative) const {
        return QString::fromStdString(m_folder->path()) + QLatin1Char('/') + relative;
    }
    TaskItemTreeView* view() const {
        return m_window->findChild<TaskItemTreeView*>(QStringLiteral("TaskTreeView"));
    }
    QString boxTexts() const {
        QStringList texts;
        for (const BoxAnswerer::Seen& seen : m_boxes->seen()) {
            texts.append(seen.text);
        }
        return texts.join(QStringLiteral(" | "));
    }
    // The File menu's drive submenus, rebuilt as opening the menu does.
    void openFileMenu() { m_window->on_updateCDRomMenu(); }
    // The disc of the drive entry, loaded already, once more from the
    // menu and from its folder: refused each time, nothing added.
    void importAgainIsRefused(const QString& entry, const QString& folder);

    std::unique_ptr<TestSupport::TempDir> m_folder;
    std::unique_ptr<MyMainWindow> m_window;
    std::unique_ptr<BoxAnswerer> m_boxes;
    std::unique_ptr<FakeOpticalDrives> m_drives;
    QString m_mount;   // a copy of the DVD: the mounted disc of drive sr0
    QString m_bluray;  // a copy of the Blu-ray disc, for drive sr3 when a case adds it
};

void MainWindowDriveTest::initTestCase() {
    m_folder = std::make_unique<TestSupport::TempDir>();
    m_boxes = std::make_unique<BoxAnswerer>();
    m_mount = path(QStringLiteral("media/MOVIE"));
    QVERIFY2(DiscFixtures::copyDvdFolder(m_mount.toStdString()),
             "the test disc could not be authored");
    if (BlurayFixtures::toolsAvailable()) {
        const std::string disc = BlurayFixtures::discFolder();
        m_bluray = path(QStringLiteral("media/HOLIDAY"));
        QVERIFY2(!disc.empty() && BlurayFixtures::copyDisc(disc, m_bluray.toStdString()),
                 "the test Blu-ray disc could not be written");
    }
    m_window = std::make_unique<MyMainWindow>(nullptr, nullptr);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void MainWindowDriveTest::init() {
    m_drives = std::make_unique<FakeOpticalDrives>();
    m_drives->add(QStringLiteral("/dev/sr0"), m_mount, QStringLiteral("MOVIE"));
    m_drives->add(QStringLiteral("/dev/sr1"), QString(), QString(), false);
}

void MainWindowDriveTest::cleanup() {
    m_window->on_clearButton_clicked();
    m_boxes->clear();
    m_drives.reset();
}

void MainWindowDriveTest::cleanupTestCase() {
    m_window.reset();
    m_boxes.reset();
    m_folder.reset();
}

void MainWindowDriveTest::importAgainIsRefused(const QString& entry, const QString& folder) {
    const int tasks = view()->GetTaskCount();
    for (int way = 0; way < 2; ++way) {
        m_boxes->clear();
        if (way == 0) {
            openFileMenu();
            QAction* action = actionNamed(m_window->loadDiscMenu(), entry);
            QVERIFY(action != nullptr);
            action->trigger();
        } else {
            m_window->importBDDVDTask(folder);
        }
        QCOMPARE(boxTexts(),
                 QStringLiteral("The disc is already imported, please don't import again."));
        QCOMPARE(view()->GetTaskCount(), tasks);
    }
}

void MainWindowDriveTest::discMenuListsTheDrives() {
    m_drives->add(QStringLiteral("/dev/sr2"), path(QStringLiteral("media/SHOW")),
                  QStringLiteral("SHOW"));
    const QStringList expected = {
        m_mount + QStringLiteral("/MOVIE"),      QStringLiteral("/dev/sr1/NO-DISC (off)"),
        path(QStringLiteral("media/SHOW/SHOW")), QStringLiteral("-"),
        QStringLiteral("Load IFO/ISO"),          QStringLiteral("Load from folder")};
    // From the tool bar's disc button, twice: each drive shows once.
    auto* button = m_window->findChild<QToolButton*>(QStringLiteral("btnCDROM"));
    for (int opening = 0; opening < 2; ++opening) {
        QStringList seen;
        QVERIFY(whilePoppedUp([button] { button->click(); },
                              [&seen](QMenu* menu) { seen = linesOf(menu); }));
        QCOMPARE(seen, expected);
    }
    // From the getting-started panel, shown while the list is empty.
    auto* stack = m_window->findChild<QStackedWidget*>(QStringLiteral("stackedWidget"));
    QCOMPARE(stack->currentIndex(), 0);
    auto* panel = m_window->findChild<LiftWidget*>();
    auto* load = panel->findChild<QToolButton*>(QStringLiteral("btnLoadDisc"));
    QVERIFY(load->isVisible());
    QStringList seen;
    QPoint at;
    QVERIFY(whilePoppedUp([load] { load->click(); },
                          [&](QMenu* menu) {
                              seen = linesOf(menu);
                              at = menu->pos();
                          }));
    QCOMPARE(seen, expected);
    // Just below the button.
    QCOMPARE(at.y(), load->mapToGlobal(QPoint(0, load->height())).y());

    // The File menu's submenus: every drive to load from, the discs to eject.
    openFileMenu();
    QCOMPARE(linesOf(m_window->loadDiscMenu()),
             (QStringList{m_mount + QStringLiteral("/MOVIE"), "/dev/sr1/NO-DISC (off)",
                          path(QStringLiteral("media/SHOW/SHOW"))}));
    QCOMPARE(
        linesOf(m_window->ejectDiscMenu()),
        (QStringList{m_mount + QStringLiteral("/MOVIE"), path(QStringLiteral("media/SHOW/SHOW"))}));
    // An empty drive carries no entry, so choosing it does nothing.
    QAction* empty = actionNamed(m_window->loadDiscMenu(), QStringLiteral("/dev/sr1/NO-DISC"));
    QVERIFY(empty != nullptr);
    QVERIFY(empty->data().toString().isEmpty());
    m_window->choiceCDRomPath(empty);
    QCOMPARE(view()->GetTaskCount(), 0);
    QCOMPARE(boxTexts(), QString());
}

void MainWindowDriveTest::menusFollowDiscsThatComeAndGo() {
    openFileMenu();
    QCOMPARE(m_window->ejectDiscMenu()->actions().size(), 1);
    // The disc of sr0 is taken out; another one goes into sr1.
    m_drives->clear();
    m_drives->add(QStringLiteral("/dev/sr0"), QString(), QString(), false);
    m_drives->add(QStringLiteral("/dev/sr1"), path(QStringLiteral("media/NEW")),
                  QStringLiteral("NEW"));
    openFileMenu();
    QCOMPARE(linesOf(m_window->loadDiscMenu()),
             (QStringList{"/dev/sr0/NO-DISC (off)", path(QStringLiteral("media/NEW/NEW"))}));
    QCOMPARE(linesOf(m_window->ejectDiscMenu()),
             (QStringList{path(QStringLiteral("media/NEW/NEW"))}));
    // No drive at all.
    m_drives->clear();
    openFileMenu();
    QCOMPARE(linesOf(m_window->loadDiscMenu()), QStringList{"NO-ROM (off)"});
    QCOMPARE(linesOf(m_window->ejectDiscMenu()), QStringList{"NO-ROM (off)"});
    QStringList seen;
    auto* button = m_window->findChild<QToolButton*>(QStringLiteral("btnCDROM"));
    QVERIFY(whilePoppedUp([button] { button->click(); },
                          [&seen](QMenu* menu) { seen = linesOf(menu); }));
    QCOMPARE(seen, (QStringList{"NO-ROM (off)", "-", "Load IFO/ISO", "Load from folder"}));
}

void MainWindowDriveTest::driveWithADvdLoadsItsTitles() {
    openFileMenu();
    QAction* drive = actionNamed(m_window->loadDiscMenu(), m_mount + QStringLiteral("/MOVIE"));
    QVERIFY(drive != nullptr);
    drive->trigger();
    QCOMPARE(boxTexts(), QString());
    QCOMPARE(view()->GetTaskCount(), 1);
    auto* disc = dynamic_cast<DVDItem*>(view()->GetTask(0));
    QVERIFY(disc != nullptr);
    const QString videoFolder = QDir::toNativeSeparators(m_mount + QStringLiteral("/VIDEO_TS"));
    QCOMPARE(disc->getDiscPath(), videoFolder);
    QCOMPARE(disc->ChildCount(), 2);
    QCOMPARE(disc->Child(0)->GetTaskName(), QStringLiteral("Title01"));
    QVERIFY(m_window->isItemFromCDROM(disc->Child(0)));
    QVERIFY(m_window->isItemFromCDROM(disc->Child(0)->Child(1)));
    QString label;
    QVERIFY(m_window->CheckWeatherLoadFromCDROM(videoFolder, label));
    QCOMPARE(label, QStringLiteral("MOVIE"));

    // The same disc again, from the menu or its folder: refused.
    importAgainIsRefused(m_mount + QStringLiteral("/MOVIE"), videoFolder);
    if (QTest::currentTestFailed()) {
        return;
    }
    // The same disc copied to the hard disk is no drive's: it loads.
    const QString copy = path(QStringLiteral("harddisk"));
    QVERIFY(DiscFixtures::copyDvdFolder(copy.toStdString()));
    m_boxes->clear();
    m_window->importBDDVDTask(copy);
    QCOMPARE(view()->GetTaskCount(), 2);
    QVERIFY(!m_window->isItemFromCDROM(view()->GetTask(1)->Child(0)));
    QVERIFY(!m_window->CheckWeatherLoadFromCDROM(copy, label));
}

void MainWindowDriveTest::driveWithABlurayLoadsItsTitles() {
    if (m_bluray.isEmpty()) {
        QSKIP("ffmpeg or genisoimage is missing");
    }
    m_drives->add(QStringLiteral("/dev/sr3"), m_bluray, QStringLiteral("HOLIDAY"));
    const QString entry = m_bluray + QStringLiteral("/HOLIDAY");
    openFileMenu();
    QAction* drive = actionNamed(m_window->loadDiscMenu(), entry);
    QVERIFY(drive != nullptr && drive->isEnabled());
    drive->trigger();
    QCOMPARE(boxTexts(), QString());
    QCOMPARE(view()->GetTaskCount(), 1);
    auto* disc = dynamic_cast<BDItem*>(view()->GetTask(0));
    QVERIFY(disc != nullptr);
    QCOMPARE(disc->GetKind(), int(TaskItem::KIND_BD_TITLE_MODE_DISC));
    const QString bdmv = QDir::toNativeSeparators(m_bluray + QStringLiteral("/BDMV"));
    QCOMPARE(disc->getDiscPath(), bdmv);
    QCOMPARE(disc->ChildCount(), 2);
    QCOMPARE(disc->Child(0)->GetTaskName(), QStringLiteral("Title001(Main Title)"));
    QCOMPARE(disc->Child(0)->ChildCount(), BlurayFixtures::kTitle1Chapters);
    TaskItem* fileRoot = m_window->bdRootPairs().key(disc);
    QVERIFY(fileRoot != nullptr);
    // Every part of both roots comes from the drive.
    for (TaskItem* item : {static_cast<TaskItem*>(disc), disc->Child(0), disc->Child(0)->Child(2),
                           disc->Child(1), fileRoot}) {
        QVERIFY2(m_window->isItemFromCDROM(item), qPrintable(item->GetTaskName()));
    }
    QString label;
    QVERIFY(m_window->CheckWeatherLoadFromCDROM(bdmv, label));
    QCOMPARE(label, QStringLiteral("HOLIDAY"));

    importAgainIsRefused(entry, bdmv);
    if (QTest::currentTestFailed()) {
        return;
    }
    // The disc on the hard disk is no drive's: it loads beside it.
    m_boxes->clear();
    m_window->importBDDVDTask(QString::fromStdString(BlurayFixtures::discFolder()));
    QCOMPARE(boxTexts(), QString());
    QCOMPARE(view()->GetTaskCount(), 2);
    QVERIFY(!m_window->isItemFromCDROM(view()->GetTask(1)->Child(0)));

    // A batch holding a title from the drive runs one task at a time.
    auto* conversion = m_window->findChild<ConversionDialog*>();
    conversion->setMaxProcessCount(3);
    QDir().mkpath(path(QStringLiteral("out")));
    ImportFixtures::selectOutputFolder(
        m_window->findChild<QComboBox*>(QStringLiteral("outputComboBox")),
        path(QStringLiteral("out")));
    m_window->callConverterProcess();
    QCOMPARE(conversion->taskCount(), 2);
    QCOMPARE(conversion->converterProcessCount(), 1);
    conversion->ClearTasks();

    // Eject, with either root of each disc shown: both roots of the drive's
    // disc go, the hard-disk disc stays.
    auto* mode = m_window->findChild<QToolButton*>(QStringLiteral("fileModeButton"));
    for (const bool fileMode : {false, true}) {
        if (fileMode) {
            // The disc goes back into the drive.
            m_drives->clear();
            m_drives->add(QStringLiteral("/dev/sr3"), m_bluray, QStringLiteral("HOLIDAY"));
            m_window->invokCDROM(entry);
            QCOMPARE(view()->GetTaskCount(), 2);
            mode->click();
        }
        // The drive's disc: the row whose root was loaded from its BDMV.
        TaskItem* shown = nullptr;
        for (int row = 0; row < view()->GetTaskCount(); ++row) {
            if (m_window->itemSourcePaths().value(view()->GetTask(row)) == bdmv) {
                shown = view()->GetTask(row);
            }
        }
        QVERIFY(shown != nullptr);
        QCOMPARE(shown->GetKind(), int(fileMode ? TaskItem::KIND_BD_FILE_MODE_DISC
                                                : TaskItem::KIND_BD_TITLE_MODE_DISC));
        TaskItem* hidden = m_window->bdRootPairs().contains(shown)
                               ? m_window->bdRootPairs().value(shown)
                               : m_window->bdRootPairs().key(shown);
        QVERIFY(hidden != nullptr);
        m_drives->ejected.clear();
        openFileMenu();
        QAction* eject = actionNamed(m_window->ejectDiscMenu(), entry);
        QVERIFY(eject != nullptr);
        // The shown root leaves the view as a row, whichever root of the
        // pair the eject happens to take first.
        QSignalSpy rowsGone(view()->model(), &QAbstractItemModel::rowsRemoved);
        eject->trigger();
        QCOMPARE(rowsGone.count(), 1);
        QCOMPARE(m_drives->ejected, QStringList{"/dev/sr3"});
        QCOMPARE(boxTexts(), QString());
        QCOMPARE(view()->GetTaskCount(), 1);
        QVERIFY(!m_window->taskItems().contains(shown));
        QVERIFY(!m_window->taskItems().contains(hidden));
        QCOMPARE(m_window->bdRootPairs().size(), 1);
        QVERIFY(!m_window->itemSourcePaths().values().contains(bdmv));
        // The rest of the list is still whole.
        QCOMPARE(view()->GetTask(0)->GetKind(), int(fileMode ? TaskItem::KIND_BD_FILE_MODE_DISC
                                                             : TaskItem::KIND_BD_TITLE_MODE_DISC));
    }
    mode->click();
}

void MainWindowDriveTest::clearWaitsForBlurayPartsBeingOpened() {
    if (m_bluray.isEmpty()) {
        QSKIP("ffmpeg or genisoimage is missing");
    }
    m_drives->add(QStringLiteral("/dev/sr3"), m_bluray, QStringLiteral("HOLIDAY"));
    m_window->invokCDROM(m_bluray + QStringLiteral("/HOLIDAY"));
    QCOMPARE(view()->GetTaskCount(), 1);
    auto* title = static_cast<BDItem*>(view()->GetTask(0)->Child(0));
    QVERIFY(m_window->CreateImportByTaskItem(title));
    QVERIFY(m_window->CreateAVSourceByTaskItem(title));
    QVERIFY(m_window->discItemSources().contains(title));
    // A chapter of the previewed title is still getting its source: the
    // timeline ends that from its own thread a moment later.
    auto* chapter = static_cast<BDItem*>(title->Child(1));
    chapter->setSourceState(BDItem::SOURCE_OPENING);
    std::atomic<bool> opened{false};
    std::thread timeline([chapter, &opened] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        chapter->endOpening();
        opened = true;
    });
    m_window->on_clearButton_clicked();
    // The items are gone only after the chapter's opening ended.
    const bool waited = opened.load();
    timeline.join();
    QVERIFY(waited);
    QCOMPARE(view()->GetTaskCount(), 0);
    QVERIFY(m_window->discItemSources().isEmpty());
}

void MainWindowDriveTest::discNobodyMountedIsMountedFirst() {
    const QString later = path(QStringLiteral("media/LATER"));
    QVERIFY(DiscFixtures::copyDvdFolder(later.toStdString()));
    m_drives->add(QStringLiteral("/dev/sr2"), QString(), QStringLiteral("LATER"));
    // The mount is refused: the user is told, nothing loads.
    openFileMenu();
    QAction* drive = actionNamed(m_window->loadDiscMenu(), QStringLiteral("/dev/sr2/LATER"));
    QVERIFY(drive != nullptr && drive->isEnabled());
    drive->trigger();
    QCOMPARE(m_drives->mounted, QStringList{"/dev/sr2"});
    QVERIFY2(boxTexts().contains(QStringLiteral("The disc in /dev/sr2 cannot be read")),
             qPrintable(boxTexts()));
    QCOMPARE(view()->GetTaskCount(), 0);
    // Mounted: its titles load from where it was mounted.
    m_boxes->clear();
    m_drives->mountTarget = later;
    openFileMenu();
    actionNamed(m_window->loadDiscMenu(), QStringLiteral("/dev/sr2/LATER"))->trigger();
    QCOMPARE(boxTexts(), QString());
    QCOMPARE(view()->GetTaskCount(), 1);
    QCOMPARE(static_cast<DVDItem*>(view()->GetTask(0))->getDiscPath(),
             QDir::toNativeSeparators(later + QStringLiteral("/VIDEO_TS")));
}

void MainWindowDriveTest::batchesFromADrive() {
    const QString copy = path(QStringLiteral("harddisk2"));
    QVERIFY(DiscFixtures::copyDvdFolder(copy.toStdString()));
    auto* conversion = m_window->findChild<ConversionDialog*>();
    auto* output = m_window->findChild<QComboBox*>(QStringLiteral("outputComboBox"));
    conversion->setMaxProcessCount(3);
    QDir().mkpath(path(QStringLiteral("out")));

    // A disc from the hard disk: as many tasks at once as the options say.
    m_window->importBDDVDTask(copy);
    ImportFixtures::selectOutputFolder(output, path(QStringLiteral("out")));
    m_window->callConverterProcess();
    QCOMPARE(conversion->taskCount(), 1);
    QCOMPARE(conversion->converterProcessCount(), 3);
    conversion->ClearTasks();
    m_window->on_clearButton_clicked();

    // From a drive: one at a time.
    m_window->invokCDROM(m_mount + QStringLiteral("/MOVIE"));
    QCOMPARE(view()->GetTaskCount(), 1);
    ImportFixtures::selectOutputFolder(output, path(QStringLiteral("out")));
    m_window->callConverterProcess();
    QCOMPARE(conversion->taskCount(), 1);
    QCOMPARE(conversion->converterProcessCount(), 1);
    conversion->ClearTasks();
    m_window->on_clearButton_clicked();

    // Saving beside a source that lies in a drive: the batch is refused,
    // the task from the hard disk added before it thrown away too.
    m_window->importBDDVDTask(copy);
    m_window->invokCDROM(m_mount + QStringLiteral("/MOVIE"));
    QCOMPARE(view()->GetTaskCount(), 2);
    m_boxes->clear();
    output->setCurrentIndex(output->findText(sameAsSourceText()));
    QVERIFY(output->currentIndex() >= 0);
    m_window->callConverterProcess();
    QVERIFY2(boxTexts().contains(QStringLiteral("Some source files are from optical drive. "
                                                "Please change the Output folder.")),
             qPrintable(boxTexts()));
    QCOMPARE(conversion->taskCount(), 0);
}

void MainWindowDriveTest::ejectAsksTheDriveAndTellsAFailure() {
    m_window->invokCDROM(m_mount + QStringLiteral("/MOVIE"));
    QCOMPARE(view()->GetTaskCount(), 1);

    // A refused eject is told with its reason.
    struct Case {
        EjectStatus status;
        const char* says;
    } refusals[] = {
        {EjectStatus::Busy, "The disc in /dev/sr0 is in use."},
        {EjectStatus::NotPermitted, "You are not allowed to eject the disc in /dev/sr0."},
    };
    for (const Case& c : refusals) {
        m_boxes->clear();
        m_drives->ejected.clear();
        m_drives->ejectAnswer = EjectResult{c.status, QStringLiteral("the system's words")};
        openFileMenu();
        QAction* entry = actionNamed(m_window->ejectDiscMenu(), m_mount + QStringLiteral("/MOVIE"));
        QVERIFY(entry != nullptr);
        entry->trigger();
        QCOMPARE(m_drives->ejected, QStringList{"/dev/sr0"});
        QVERIFY2(boxTexts().contains(QLatin1String(c.says)), qPrintable(boxTexts()));
        QVERIFY(boxTexts().contains(QStringLiteral("the system's words")));
    }

    // Ejected: the disc's tasks went first, and the drive is empty now.
    m_window->invokCDROM(m_mount + QStringLiteral("/MOVIE"));
    QCOMPARE(view()->GetTaskCount(), 1);
    m_boxes->clear();
    m_drives->ejected.clear();
    m_drives->ejectAnswer = EjectResult{EjectStatus::Ejected, QString()};
    openFileMenu();
    actionNamed(m_window->ejectDiscMenu(), m_mount + QStringLiteral("/MOVIE"))->trigger();
    QCOMPARE(m_drives->ejected, QStringList{"/dev/sr0"});
    QCOMPARE(boxTexts(), QString());
    QCOMPARE(view()->GetTaskCount(), 0);
    QVERIFY(m_window->itemSourcePaths().isEmpty());
    openFileMenu();
    QCOMPARE(linesOf(m_window->ejectDiscMenu()), QStringList{"NO-ROM (off)"});
}

// A program works in the disc's folder and the drive refuses the eject as
// busy: the command tells so, shows no list of programs to end, ends none
// and asks the drive once.
void MainWindowDriveTest::aDiscInUseIsToldWithoutEndingItsPrograms() {
    QProcess user;
    user.setWorkingDirectory(m_mount);
    user.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    QVERIFY(user.waitForStarted(30000));
    int listsShown = 0;
    QTimer watcher;
    connect(&watcher, &QTimer::timeout, this, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* list = qobject_cast<CEjectCDRom*>(widget);
            if (list != nullptr && list->isVisible()) {
                ++listsShown;
                list->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
            }
        }
    });
    watcher.start(20);
    m_drives->ejectAnswer = EjectResult{EjectStatus::Busy, QStringLiteral("the system's words")};
    openFileMenu();
    QAction* entry = actionNamed(m_window->ejectDiscMenu(), m_mount + QStringLiteral("/MOVIE"));
    QVERIFY(entry != nullptr);
    entry->trigger();
    watcher.stop();
    QCOMPARE(listsShown, 0);
    QCOMPARE(m_drives->ejected, QStringList{"/dev/sr0"});
    QVERIFY2(boxTexts().contains(QStringLiteral("The disc in /dev/sr0 is in use.")),
             qPrintable(boxTexts()));
    QCOMPARE(user.state(), QProcess::Running);
    user.kill();
    QVERIFY(user.waitForFinished(30000));
}

void MainWindowDriveTest::besideADiscInADriveMeansTheVideosFolder() {
    const QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    QVERIFY(QDir().mkpath(videos));
    m_window->invokCDROM(m_mount + QStringLiteral("/MOVIE"));
    QCOMPARE(view()->GetTaskCount(), 1);
    auto* output = m_window->findChild<QComboBox*>(QStringLiteral("outputComboBox"));
    output->setCurrentIndex(output->findText(sameAsSourceText()));
    QVERIFY(output->currentIndex() >= 0);
    view()->SelectTask(view()->GetTask(0)->Child(0));
    m_window->doFullDiscCopyOnly();
    auto* conversion = m_window->findChild<ConversionDialog*>();
    QCOMPARE(conversion->taskCount(), 1);
    // The drive's folder is writable here, as no real disc is: the copy
    // still goes to the videos folder, named after the disc's folder.
    QTRY_VERIFY_WITH_TIMEOUT(
        QFileInfo::exists(videos + QStringLiteral("/MOVIE/VIDEO_TS/VTS_01_1.VOB")), 60000);
    const QStringList beside = QDir(m_mount).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Only the disc's own folders (VIDEO_TS, AUDIO_TS): no copy named after it.
    QVERIFY2(!beside.contains(QStringLiteral("MOVIE")), qPrintable(beside.join(' ')));
    conversion->close();
}

void MainWindowDriveTest::screenshots() {
    const QString folder = qEnvironmentVariable("TARVO_DRIVE_SHOTS");
    if (folder.isEmpty() || QGuiApplication::platformName() != QStringLiteral("xcb")) {
        QSKIP("pictures are taken with TARVO_DRIVE_SHOTS under an X server");
    }
    // One drive holds the DVD, one is empty, one holds the Blu-ray disc.
    if (!m_bluray.isEmpty()) {
        m_drives->add(QStringLiteral("/dev/sr3"), m_bluray, QStringLiteral("HOLIDAY"));
    }
    m_window->resize(1100, 720);
    QTest::qWait(300);
    const auto grab = [this, &folder](const QString& name) {
        QTest::qWait(300);
        const QRect frame = m_window->frameGeometry();
        m_window->screen()
            ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height() + 120)
            .save(folder + QLatin1Char('/') + name);
    };
    auto* load = m_window->findChild<LiftWidget*>()->findChild<QToolButton*>("btnLoadDisc");
    QVERIFY(whilePoppedUp([load] { load->click(); },
                          [&grab](QMenu*) { grab(QStringLiteral("drives_panel_button.png")); }));
    m_window->invokCDROM(m_mount + QStringLiteral("/MOVIE"));
    if (!m_bluray.isEmpty()) {
        m_window->invokCDROM(m_bluray + QStringLiteral("/HOLIDAY"));
    }
    auto* button = m_window->findChild<QToolButton*>(QStringLiteral("btnCDROM"));
    QVERIFY(whilePoppedUp([button] { button->click(); },
                          [&grab](QMenu*) { grab(QStringLiteral("drives_toolbar_menu.png")); }));
    grab(QStringLiteral("drives_loaded.png"));
    // File > Eject discs, its submenu open.
    QMenu* file = m_window->menuBar()->actions().at(0)->menu();
    QVERIFY(whilePoppedUp([file] { file->exec(file->parentWidget()->mapToGlobal(QPoint(5, 45))); },
                          [&grab](QMenu* menu) {
                              menu->setActiveAction(actionNamed(menu, "Eject discs"));
                              QTest::keyClick(menu, Qt::Key_Right);
                              grab(QStringLiteral("drives_file_eject.png"));
                          }));
}

IMPORT_TEST(MainWindowDriveTest)
#include "MainWindowDriveTest.moc"
