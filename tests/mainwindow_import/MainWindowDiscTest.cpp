// DVDs through the real main window (the "ultimate" product) on the disc
// authored at test time: a folder and an image loaded from the File menu's
// dialogs become a root with its titles and chapters; the stream boxes
// follow a selected title; discs that cannot be loaded are refused with
// their message while the window goes on; a title converts through the
// dispatch with the chosen sound track; a disc copies whole; a title plays
// in the preview pane with its chosen subpicture; the "Import" sound plays
// once a disc opened, whether its rows could be built or not.
#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressDialog>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "AVBased/player.h"
#include "BlurayFixtures.h"
#include "ConversionDialog.h"
#include "ConversionWait.h"
#include "DVDItem.h"
#include "DiscFixtures.h"
#include "FatFuseMount.h"
#include "PlayerView.h"
#include "PreviewFrame.h"
#include "ImportFixtures.h"
#include "ImportTestRegistry.h"
#include "RunLogLines.h"
#include "TaskItemTreeView.h"
#include "TestSupport.h"
#include "messageutils.h"
#include "mymainwindow.h"
#include "soundplayer.h"

using ImportFixtures::answerFileDialog;

namespace {

QStringList entriesOf(const QComboBox* box) {
    QStringList entries;
    for (int i = 0; i < box->count(); ++i) {
        entries.append(box->itemText(i));
    }
    return entries;
}

// The colour the pane shows at a point of the picture given in the video's
// own pixels.
QColor shownAt(PreviewFrame* pane, int x, int y) {
    const QImage picture = pane->GetView()->GetFrameImage();
    if (picture.isNull()) {
        return QColor();
    }
    return picture.pixelColor(x * picture.width() / DiscFixtures::kVideoWidth,
                              y * picture.height() / DiscFixtures::kVideoHeight);
}

bool whitish(const QColor& c) {
    return c.isValid() && c.red() > 200 && c.green() > 200 && c.blue() > 200;
}

// The disc's plain background (0x203050), give or take the encoder.
bool background(const QColor& c) {
    return c.isValid() && qAbs(c.red() - 0x20) < 24 && qAbs(c.green() - 0x30) < 24 &&
           qAbs(c.blue() - 0x50) < 24;
}

QPoint centreOf(const DiscFixtures::Box& box) {
    return QPoint(box.x + box.w / 2, box.y + box.h / 2);
}

}  // namespace

class MainWindowDiscTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void folderAndImageBecomeTitlesAndChapters();
    void streamBoxesFollowTheSelectedTitle();
    void discsThatCannotBeLoadedAreRefused();
    void damagedTitleSetAsksAndLoadsTheRest();
    void theImportSoundPlaysOnceTheDiscOpened_data();
    void theImportSoundPlaysOnceTheDiscOpened();
    void titleConvertsWithTheChosenSound();
    void fullDiscCopyOfAFolder();
    void fullDiscCopyTakesTheCheckedFoldersNotTheImage();
    void fullDiscCopyOntoFatThroughFuseLeavesNoProbe();
    void imageInAFileListKeepsItsPlace();
    void imagesAloneAreImportedAsAnyList();
    void titlePlaysInThePreviewPane();

private:
    QString path(const QString& relative) const {
        return QString::fromStdString(m_folder->path()) + QLatin1Char('/') + relative;
    }
    TaskItemTreeView* view() const {
        return m_window->findChild<TaskItemTreeView*>(QStringLiteral("TaskTreeView"));
    }
    QComboBox* box(const char* name) const {
        return m_window->findChild<QComboBox*>(QLatin1String(name));
    }
    DVDItem* root(int row) const { return dynamic_cast<DVDItem*>(view()->GetTask(row)); }
    // Loads a folder through File > Load from folder.
    void loadFolder(const QString& folder) {
        answerFileDialog(folder, [this] { m_window->LoadDiscFolder(); });
    }
    void loadFile(const QString& file) {
        answerFileDialog(file, [this] { m_window->LoadDiscFiles(); });
    }
    // Makes folder the output box's current entry.
    void setOutputFolder(const QString& folder) {
        QDir().mkpath(folder);
        ImportFixtures::selectOutputFolder(box("outputComboBox"), folder);
    }
    // What the window's message boxes said, joined.
    QString boxTexts() const { return m_boxes->texts(); }

    std::unique_ptr<TestSupport::TempDir> m_folder;
    std::unique_ptr<MyMainWindow> m_window;
    std::unique_ptr<BoxAnswerer> m_boxes;
    QString m_disc;
    QString m_image;
};

void MainWindowDiscTest::initTestCase() {
    m_folder = std::make_unique<TestSupport::TempDir>();
    m_boxes = std::make_unique<BoxAnswerer>();
    m_disc = QString::fromStdString(DiscFixtures::dvdFolder());
    m_image = QString::fromStdString(DiscFixtures::dvdImage());
    QVERIFY2(!m_disc.isEmpty() && !m_image.isEmpty(), "the test disc could not be authored");
    m_window = std::make_unique<MyMainWindow>(nullptr, nullptr);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void MainWindowDiscTest::cleanup() {
    // A case that failed while the conversion window was open leaves it
    // idle and closed for the next.
    if (auto* conversion = m_window->findChild<ConversionDialog*>()) {
        conversion->close();
    }
    m_window->on_clearButton_clicked();
    m_boxes->clear();
}

void MainWindowDiscTest::cleanupTestCase() {
    m_window.reset();
    m_boxes.reset();
    m_folder.reset();
}

void MainWindowDiscTest::folderAndImageBecomeTitlesAndChapters() {
    loadFolder(m_disc);
    loadFile(m_image);
    QCOMPARE(boxTexts(), QString());
    QCOMPARE(view()->GetTaskCount(), 2);
    const QString videoFolder = QDir::toNativeSeparators(m_disc + QStringLiteral("/VIDEO_TS"));
    const QString paths[] = {videoFolder, QDir::toNativeSeparators(m_image)};
    for (int row = 0; row < 2; ++row) {
        DVDItem* disc = root(row);
        QVERIFY(disc != nullptr);
        QCOMPARE(disc->GetKind(), int(TaskItem::KIND_DVD_DISC));
        QCOMPARE(disc->GetTaskName(), paths[row]);
        QCOMPARE(m_window->itemSourcePaths().value(disc), paths[row]);
        QVERIFY(!disc->IsCheckable());
        // Title 3 lasts 1.5 s and is not listed.
        QCOMPARE(disc->ChildCount(), 2);
        TaskItem* title = disc->Child(0);
        QCOMPARE(title->GetTaskName(), QStringLiteral("Title01"));
        QCOMPARE(title->GetDurationText(), QStringLiteral("00:00:09"));
        QVERIFY(title->IsChecked());
        QVERIFY(!disc->Child(1)->IsChecked());
        QCOMPARE(title->ChildCount(), 3);
        QCOMPARE(title->Child(1)->GetTaskName(), QStringLiteral("Chapter1_2"));
        // Time code 2 s and 28 frames, where the encoder's second GOP began:
        // 88 pictures, shown at 30000/1001 a second.
        QCOMPARE(title->Child(1)->GetTrimStart(), 2936);
        // A disc loaded from an image is not copied whole.
        QCOMPARE(disc->IsFullDiscCopy(), row == 0);
    }
    // The last disc's first checked title is selected.
    QCOMPARE(m_window->selectedItem(), root(1)->Child(0));
}

void MainWindowDiscTest::streamBoxesFollowTheSelectedTitle() {
    loadFolder(m_disc);
    auto* title = static_cast<DVDItem*>(root(0)->Child(0));
    QCOMPARE(m_window->selectedItem(), title);
    QCOMPARE(entriesOf(box("audioComboBox")), (QStringList{"English ac3 2ch", "French ac3 1ch"}));
    QCOMPARE(entriesOf(box("subtitleComboBox")), (QStringList{"None", "[1]English", "[2]French"}));
    QVERIFY(box("audioComboBox")->isEnabled());
    box("audioComboBox")->setCurrentIndex(1);
    box("subtitleComboBox")->setCurrentIndex(2);
    QCOMPARE(title->GetCurrentAudio(), 1);
    QCOMPARE(title->GetCurrentSubtitle(), 1);
    // The root shows disabled boxes; the title's choice comes back.
    view()->SelectTask(root(0));
    QVERIFY(!box("audioComboBox")->isEnabled());
    view()->SelectTask(title);
    QCOMPARE(box("audioComboBox")->currentIndex(), 1);
    QCOMPARE(box("subtitleComboBox")->currentText(), QStringLiteral("[2]French"));
}

// A disc that cannot be loaded is refused with the box that says so; the
// run log names it and says why, as the importers found.
void MainWindowDiscTest::discsThatCannotBeLoadedAreRefused() {
    m_folder->mkdir("empty/VIDEO_TS");
    m_folder->mkdir("plain");
    QVERIFY(DiscFixtures::copyDvdFolder(path("scrambled").toStdString()));
    QVERIFY(DiscFixtures::markScrambled(path("scrambled/VIDEO_TS/VTS_01_1.VOB").toStdString()) > 0);
    QVERIFY(DiscFixtures::copyDvdFolder(path("damaged").toStdString()));
    for (const char* file : {"VIDEO_TS.IFO", "VIDEO_TS.BUP"}) {
        QVERIFY(DiscFixtures::truncateFile(
            path(QStringLiteral("damaged/VIDEO_TS/") + file).toStdString(), 300));
    }
    const QString noVideo = QString::fromStdString(DiscFixtures::imageWithoutVideo());
    const QString cutBluray = QString::fromStdString(
        BlurayFixtures::cutImage(BlurayFixtures::kImageCutInFileSystem));
    QVERIFY(!noVideo.isEmpty() && !cutBluray.isEmpty());
    // The box of a source that could not be opened, as the shipped
    // configuration (no support address) words it.
    const QString notLoaded = QStringLiteral("Source disc can not be loaded.");
    struct Case {
        const char* name;
        QString path;
        QString disc;  // the disc the log names; "" for a disc that opened
        QStringList logged;
    };
    const Case cases[] = {
        {"empty VIDEO_TS", path("empty"), path("empty/VIDEO_TS"), {"is empty"}},
        {"damaged VIDEO_TS.IFO", path("damaged"), path("damaged/VIDEO_TS"),
         {"VIDEO_TS.IFO of", "cannot be read: the file and its backup are damaged"}},
        {"folder without a disc", path("plain"), path("plain"),
         {"it is no DVD or Blu-ray folder, IFO file or disc image"}},
        {"image without VIDEO_TS", noVideo, noVideo,
         {"holds no VIDEO_TS folder", "is not a Blu-ray disc"}},
        {"Blu-ray image cut short", cutBluray, cutBluray,
         {"is a Blu-ray disc image (it holds a BDMV folder), not a DVD-Video image",
          "is a Blu-ray disc image that cannot be read", "the image is cut short"}},
        {"scrambled disc", path("scrambled"), QString(), {}},
    };
    for (const Case& c : cases) {
        m_boxes->clear();
        RunLogLines log;
        // Through the file or folder dialog, as a user loads a disc.
        if (QFileInfo(c.path).isFile()) {
            loadFile(c.path);
        } else {
            loadFolder(c.path);
        }
        QCOMPARE(m_boxes->seen().size(), 1);
        if (!c.disc.isEmpty()) {
            QCOMPARE(boxTexts(), notLoaded);
            QCOMPARE(m_boxes->seen().first().icon, QMessageBox::Warning);
            QCOMPARE(m_boxes->seen().first().title, productTitle());
            QVERIFY2(log.contains(QDir::toNativeSeparators(c.disc)),
                     qPrintable(c.name + QLatin1Char(' ') + log.text()));
        } else {
            QVERIFY2(boxTexts().contains(QStringLiteral("Failed to load! The Disc or file is "
                                                        "protected!")),
                     qPrintable(c.name + QLatin1Char(' ') + boxTexts()));
        }
        for (const QString& piece : c.logged) {
            QVERIFY2(log.contains(piece), qPrintable(c.name + QLatin1Char(' ') + log.text()));
        }
        // A disc that could not be read at all is told in the support error
        // box: its second line names the folder whose files to attach.
        QCOMPARE(boxTexts().contains(QStringLiteral("2: Please attach all files")),
                 c.disc.isEmpty());
        QCOMPARE(view()->GetTaskCount(), 0);
        QVERIFY(m_window->loadProgress() == nullptr);
    }
    // The window goes on: a readable disc loads after them.
    m_window->importBDDVDTask(m_disc);
    QCOMPARE(view()->GetTaskCount(), 1);
}

void MainWindowDiscTest::theImportSoundPlaysOnceTheDiscOpened_data() {
    QTest::addColumn<QString>("disc");      // a folder or an image
    QTest::addColumn<QString>("cancelAt");  // the stage whose label cancels; "" none
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("says");  // what the boxes say, in part; "" none
    QTest::addColumn<bool>("sounds");
    const QString protectedDisc = QStringLiteral("Failed to load! The Disc or file is protected!");
    const QString cancelled = QStringLiteral("You have canceled the operation!");
    const QString notLoaded = QStringLiteral("Source disc can not be loaded.");
    QTest::newRow("DVD loaded") << m_disc << QString() << 1 << QString() << true;
    QTest::newRow("scrambled DVD") << path("scrambled") << QString() << 0 << protectedDisc << true;
    QTest::newRow("DVD cancelled while its rows are built")
        << m_disc << QStringLiteral("Analyzing DVD chapter information...") << 0 << cancelled
        << true;
    QTest::newRow("Blu-ray loaded") << QString::fromStdString(BlurayFixtures::discFolder())
                                    << QString() << 1 << QString() << true;
    QTest::newRow("AACS Blu-ray") << QString::fromStdString(BlurayFixtures::encryptedDisc("AACS"))
                                  << QString() << 0 << protectedDisc << true;
    QTest::newRow("Blu-ray cancelled while its rows are built")
        << QString::fromStdString(BlurayFixtures::discFolder())
        << QStringLiteral("Analyzing Blu-ray Disc chapter information...") << 0 << cancelled
        << true;
    QTest::newRow("empty VIDEO_TS") << path("empty") << QString() << 0 << notLoaded << false;
    QTest::newRow("folder without a disc") << path("plain") << QString() << 0 << notLoaded << false;
}

// The "Import" sound plays once the disc opened and the window came to
// build its rows, also where none could be built (a protected disc, a load
// cancelled meanwhile); a disc that could not be opened makes no sound.
void MainWindowDiscTest::theImportSoundPlaysOnceTheDiscOpened() {
    QFETCH(QString, disc);
    QFETCH(QString, cancelAt);
    QFETCH(int, rows);
    QFETCH(QString, says);
    QFETCH(bool, sounds);
    QVERIFY2(!disc.isEmpty(), "the disc could not be made");
    if (!QFileInfo::exists(path("scrambled"))) {
        QVERIFY(DiscFixtures::copyDvdFolder(path("scrambled").toStdString()));
        QVERIFY(DiscFixtures::markScrambled(path("scrambled/VIDEO_TS/VTS_01_1.VOB").toStdString()) >
                0);
        QVERIFY(QDir().mkpath(path("empty/VIDEO_TS")));
        QVERIFY(QDir().mkpath(path("plain")));
    }
    // What the window plays, recorded; back to playing nothing after, as
    // the suite's main has it.
    QStringList played;
    setSoundSink([&played](const QString& sound) { played.append(sound); });
    struct Silence {
        ~Silence() {
            setSoundSink([](const QString&) {});
        }
    } silence;
    if (cancelAt.isEmpty()) {
        loadFolder(disc);
    } else {
        QVERIFY(
            ImportFixtures::cancelDiscLoadAt(m_window.get(), cancelAt, [&] { loadFolder(disc); }));
    }
    QCOMPARE(view()->GetTaskCount(), rows);
    QVERIFY2(says.isEmpty() ? boxTexts().isEmpty() : boxTexts().contains(says),
             qPrintable(boxTexts()));
    QCOMPARE(played, sounds ? QStringList{soundFilePath(QStringLiteral("Import"))} : QStringList());
}

void MainWindowDiscTest::damagedTitleSetAsksAndLoadsTheRest() {
    QVERIFY(DiscFixtures::copyDvdFolder(path("damaged").toStdString()));
    for (const char* file : {"VTS_01_0.IFO", "VTS_01_0.BUP"}) {
        QVERIFY(DiscFixtures::truncateFile(
            path(QStringLiteral("damaged/VIDEO_TS/") + file).toStdString(), 64));
    }
    // Cancel at the bad-sector question: nothing is loaded.
    m_boxes->queue(QMessageBox::Cancel);
    m_window->importBDDVDTask(path("damaged"));
    QVERIFY(boxTexts().contains(QStringLiteral("Bad sectors!")));
    QVERIFY(boxTexts().contains(QStringLiteral("Source disc can not be loaded")));
    QCOMPARE(view()->GetTaskCount(), 0);
    // Yes: the disc loads without the damaged title set; its one other title
    // lasts 1.5 s and is too short to be listed.
    m_boxes->clear();
    m_boxes->queue(QMessageBox::Yes);
    RunLogLines log;
    m_window->importBDDVDTask(path("damaged"));
    QCOMPARE(view()->GetTaskCount(), 1);
    QCOMPARE(root(0)->ChildCount(), 0);
    // The titles of the damaged set are left out without a box of their
    // own; the run log names them, with the reason.
    QCOMPARE(m_boxes->seen().size(), 1);
    QVERIFY(boxTexts().contains(QStringLiteral("Bad sectors!")));
    QVERIFY2(log.contains(QStringLiteral("title Title01 of ")) &&
                 log.contains(QStringLiteral(
                     "is not listed: the information of title set 1 cannot be read (VTS_01_0.IFO")) &&
                 log.contains(QStringLiteral("title Title02 of ")),
             qPrintable(log.text()));
}

void MainWindowDiscTest::titleConvertsWithTheChosenSound() {
    loadFolder(m_disc);
    auto* first = root(0)->Child(0);
    auto* second = static_cast<DVDItem*>(root(0)->Child(1));
    first->SetChecked(false);
    for (int i = 0; i < first->ChildCount(); ++i) {
        first->Child(i)->SetChecked(false);
    }
    second->SetChecked(true);
    view()->SelectTask(second);
    box("audioComboBox")->setCurrentIndex(1);
    setOutputFolder(path("out"));
    m_window->callConverterProcess();
    auto* conversion = m_window->findChild<ConversionDialog*>();
    QVERIFY(conversion != nullptr);
    QCOMPARE(conversion->taskCount(), 1);
    const QString seix = QString::fromUtf8(conversion->timelineFilePath(0));
    QFile timeline(seix);
    QVERIFY(timeline.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(timeline.readAll());
    QVERIFY2(text.contains(QStringLiteral("movieid=2")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("astreamid=129")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("DVDImporter")), qPrintable(text));
    m_window->callConverterDialog();
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(path("out/Title02.mp4")), 60000);
    conversion->close();
}

void MainWindowDiscTest::fullDiscCopyOfAFolder() {
    loadFolder(m_disc);
    setOutputFolder(path("copies"));
    auto* copy = m_window->findChild<QToolButton*>(QStringLiteral("btnCopyAndBurn"));
    view()->SelectTask(root(0)->Child(0));
    QVERIFY(copy->isEnabled());
    m_window->doFullDiscCopyOnly();
    auto* conversion = m_window->findChild<ConversionDialog*>();
    QCOMPARE(conversion->taskCount(), 1);
    // Named after the folder holding VIDEO_TS, every file byte for byte.
    const QString copied = path("copies/disc/VIDEO_TS");
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(copied + QStringLiteral("/VTS_01_1.VOB")), 60000);
    for (const QFileInfo& file :
         QDir(m_disc + QStringLiteral("/VIDEO_TS")).entryInfoList(QDir::Files)) {
        QFile a(file.absoluteFilePath());
        QFile b(copied + QLatin1Char('/') + file.fileName());
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QVERIFY2(a.readAll() == b.readAll(), qPrintable(file.fileName()));
    }
    conversion->close();
}

// The copy's look at whether the output folder takes files leaves nothing
// there, also on FAT through FUSE (fusefat), whose files carry no mark that
// would prove a file left by its name alone the program's own: whatever the
// copy itself comes to there, the folder holds nothing but the copy.
void MainWindowDiscTest::fullDiscCopyOntoFatThroughFuseLeavesNoProbe() {
    TestSupport::FatFuseMount fat;
    if (!fat.unavailable().empty()) {
        QSKIP(fat.unavailable().c_str());
    }
    const QString out = QString::fromStdString(fat.folder());
    loadFolder(m_disc);
    setOutputFolder(out);
    view()->SelectTask(root(0)->Child(0));
    m_window->doFullDiscCopyOnly();
    auto* conversion = m_window->findChild<ConversionDialog*>();
    QCOMPARE(conversion->taskCount(), 1);
    const QString ended = ConversionWait::untilCompleted(conversion, 120000);
    const QStringList there =
        QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    conversion->close();
    QVERIFY2(ended.isEmpty(), qPrintable(ended));
    for (const QString& name : there) {
        QVERIFY2(name == QLatin1String("disc"),
                 qPrintable(QStringLiteral("left in the output folder: ") + there.join(", ")));
    }
}

void MainWindowDiscTest::fullDiscCopyTakesTheCheckedFoldersNotTheImage() {
    // An image (which is not copied whole) and two folders in the list.
    QVERIFY(DiscFixtures::copyDvdFolder(path("second").toStdString()));
    loadFile(m_image);
    loadFolder(m_disc);
    loadFolder(path("second"));
    QCOMPARE(view()->GetTaskCount(), 3);
    setOutputFolder(path("selected"));
    auto* copy = m_window->findChild<QToolButton*>(QStringLiteral("btnCopyAndBurn"));
    auto* conversion = m_window->findChild<ConversionDialog*>();
    // The first folder's chapter clicked, then the copy button.
    TaskItem* chapter = root(1)->Child(0)->Child(1);
    ImportFixtures::clickTask(view(), chapter);
    QCOMPARE(m_window->selectedItem(), chapter);
    QVERIFY(copy->isEnabled());
    ImportFixtures::keepScreen(QStringLiteral("full_copy_selected_folder"));
    QTest::mouseClick(copy, Qt::LeftButton);
    // The image is named as not copied whole.
    QCOMPARE(boxTexts(), QStringLiteral("A disc loaded from an image file cannot be copied "
                                        "whole:<br>") +
                             QDir::toNativeSeparators(m_image));
    QCOMPARE(conversion->taskCount(), 2);
    VERIFY_NOTHING_WRONG(ConversionWait::untilCompleted(conversion, 120000));
    QVERIFY(QFileInfo::exists(path("selected/disc/VIDEO_TS/VTS_01_1.VOB")));
    QVERIFY(QFileInfo::exists(path("selected/second/VIDEO_TS/VTS_01_1.VOB")));
    // Both folders, each under its own name; the image is left out.
    QCOMPARE(QDir(path("selected")).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
             (QStringList{"disc", "second"}));
    conversion->close();
}

// An image among the files of an import is loaded at its place in the
// list, and the last task is selected.
void MainWindowDiscTest::imageInAFileListKeepsItsPlace() {
    QVERIFY(ImportFixtures::copyMedia(ImportFixtures::Media::Mp4, path("list/a.mp4")));
    QVERIFY(ImportFixtures::copyMedia(ImportFixtures::Media::Avi, path("list/b.avi")));
    m_window->importTaskList({path("list/a.mp4"), m_image, path("list/b.avi")});
    QCOMPARE(boxTexts(), QString());
    QCOMPARE(view()->GetTaskCount(), 3);
    QCOMPARE(view()->GetTask(0)->GetTaskName(), QStringLiteral("a.mp4"));
    QCOMPARE(view()->GetTask(1)->GetKind(), int(TaskItem::KIND_DVD_DISC));
    QCOMPARE(view()->GetTask(2)->GetTaskName(), QStringLiteral("b.avi"));
    QCOMPARE(m_window->selectedItem(), view()->GetTask(2));
}

// A list of images alone is imported as any list is: under the "Loading
// files..." progress, remembered as the folder the next files are added
// from, and with the last task selected.
void MainWindowDiscTest::imagesAloneAreImportedAsAnyList() {
    QVERIFY(ImportFixtures::copyMedia(ImportFixtures::Media::Mp4, path("alone/a.mp4")));
    m_window->importTaskList({path("alone/a.mp4")});
    const QString imageFolder = QFileInfo(m_image).absolutePath();
    QStringList progressShown;
    QTimer watcher;
    connect(&watcher, &QTimer::timeout, this, [&] {
        for (auto* progress : m_window->findChildren<QProgressDialog*>()) {
            if (progress->isVisible() && !progressShown.contains(progress->labelText())) {
                progressShown.append(progress->labelText());
            }
        }
    });
    watcher.start(5);
    m_window->importTaskList({m_image});
    watcher.stop();
    QCOMPARE(boxTexts(), QString());
    QCOMPARE(view()->GetTaskCount(), 2);
    QVERIFY2(progressShown.contains(QStringLiteral("Loading files...")),
             qPrintable(progressShown.join(QStringLiteral(" | "))));
    QCOMPARE(m_window->selectedItem(), view()->GetTask(1));
    const ImportFixtures::FileDialogSeen seen =
        answerFileDialog(QString(), [this] { m_window->on_addVideoButton_clicked(); });
    QCOMPARE(seen.startFolder, imageFolder);
}

IMPORT_TEST(MainWindowDiscTest)
#include "MainWindowDiscTest.moc"

void MainWindowDiscTest::titlePlaysInThePreviewPane() {
    loadFolder(m_disc);
    auto* pane = m_window->findChild<PreviewFrame*>(QStringLiteral("playerFrame"));
    QVERIFY(pane != nullptr);
    if (pane->GetPlayer() == nullptr) {
        QSKIP("the player library is not beside the program");
    }
    auto* title = static_cast<DVDItem*>(root(0)->Child(0));
    view()->SelectTask(title);
    box("subtitleComboBox")->setCurrentIndex(1);  // [1]English, the left box
    auto* play = m_window->findChild<QToolButton*>(QStringLiteral("playButton"));
    QTRY_VERIFY_WITH_TIMEOUT(play->isEnabled(), 30000);
    play->click();
    QCOMPARE(pane->GetPlayer()->GetState(), int(AVBased::PLAYER_PLAYING));
    QVERIFY(title->GetAVSource() != nullptr);
    QCOMPARE(m_window->discItemSources().value(title), title->GetAVSource());
    const QPoint english = centreOf(DiscFixtures::kEnglishBox);
    const QPoint french = centreOf(DiscFixtures::kFrenchBox);
    QTRY_VERIFY_WITH_TIMEOUT(whitish(shownAt(pane, english.x(), english.y())), 10000);
    QVERIFY(background(shownAt(pane, french.x(), french.y())));

    // Another title of the disc: its own source replaces the first title's.
    auto* second = static_cast<DVDItem*>(root(0)->Child(1));
    view()->SelectTask(second);
    QTRY_VERIFY_WITH_TIMEOUT(play->isEnabled(), 30000);
    play->click();
    QCOMPARE(pane->GetPlayer()->GetState(), int(AVBased::PLAYER_PLAYING));
    QVERIFY(second->GetAVSource() != nullptr);
    QVERIFY(title->GetAVSource() == nullptr);
    QCOMPARE(m_window->discItemSources().size(), 1);
    // A chapter plays from its start in its title's source.
    DVDItem* chapter = static_cast<DVDItem*>(title->Child(1));
    view()->SelectTask(chapter);
    QTRY_VERIFY_WITH_TIMEOUT(play->isEnabled(), 30000);
    play->click();
    QCOMPARE(pane->GetPlayer()->GetState(), int(AVBased::PLAYER_PLAYING));
    QVERIFY(chapter->GetAVSource() != nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(pane->GetPlayer()->GetPosition() >= 2900, 10000);
    // Clearing the list closes the player before the source goes.
    m_window->on_clearButton_clicked();
    QCOMPARE(pane->GetPlayer()->GetState(), int(AVBased::PLAYER_NO_SOURCE));
    QVERIFY(m_window->discItemSources().isEmpty());
}
