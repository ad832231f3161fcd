// Blu-ray discs through the real main window (the "ultimate" product) on
// the disc written at test time: a folder and an image loaded from the File
// menu's dialogs become a title-mode root with the titles and chapters the
// loader offers and a file-mode root; the stream boxes follow a selected
// title; discs that cannot be loaded are refused with their message, and
// a load cancelled while the titles are built adds nothing; a title of two
// clips converts with the chosen sound; a disc copies whole.
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>
#include <memory>

#include "AVBased/profile.h"
#include "BDItem.h"
#include "BlurayFixtures.h"
#include "AVBased/converter.h"
#include "ConversionDialog.h"
#include "ConversionItem.h"
#include "ConversionItemModel.h"
#include "ConversionWait.h"
#include "DiscFixtures.h"
#include "ImportFixtures.h"
#include "ImportTestRegistry.h"
#include "QCMultiStream.h"
#include "RunLogLines.h"
#include "TaskItemTreeView.h"
#include "TestSupport.h"
#include "mymainwindow.h"
#include "profileListFrame.h"
#include "profile_node_manager.h"

using ImportFixtures::answerFileDialog;

namespace {

// The box's entries, blanks and all.
QStringList entriesOf(const QComboBox* box) {
    QStringList entries;
    for (int i = 0; i < box->count(); ++i) {
        entries.append(box->itemText(i));
    }
    return entries;
}

// Seconds of the media file at path as ffprobe reads its container; -1 when
// it cannot.
double durationOf(const QString& path) {
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                 QStringLiteral("format=duration"), QStringLiteral("-of"),
                 QStringLiteral("default=nw=1:nk=1"), path});
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0) {
        return -1;
    }
    bool ok = false;
    const double seconds = probe.readAllStandardOutput().trimmed().toDouble(&ok);
    return ok ? seconds : -1;
}

// Whether the box's entry can be chosen.
bool entryEnabled(const QComboBox* box, int entry) {
    return bool(box->model()->flags(box->model()->index(entry, 0)) & Qt::ItemIsEnabled);
}

int profileIdOf(AVBased::IProfile* profile) {
    return profile != nullptr && profile->GetInfo() != nullptr ? profile->GetInfo()->GetID() : 0;
}

}  // namespace

class MainWindowBlurayTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void folderAndImageBecomeTitlesAndChapters();
    void fileModeShowsTheOtherRoot();
    void multiTrackSettingsByRowKind();
    void streamBoxesFollowTheSelectedTitle();
    void soundTracksOfEachDiscKind();
    void discsThatCannotBeLoadedAreRefused();
    void cancelWhileTheTitlesAreBuilt();
    void titleOfTwoClipsConvertsWithTheChosenSound();
    void fullDiscCopyOfAFolder();
    void fullDiscCopyOfACutClipIsRefused();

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
    BDItem* root(int row) const { return dynamic_cast<BDItem*>(view()->GetTask(row)); }
    // Makes the first profile whose output has extension (".mkv"), or the
    // profile of that id, the current one; false when there is none.
    bool chooseProfile(const char* extension, int id = 0) {
        auto* panel = m_window->findChild<ProfileListFrame*>();
        ProfileNodeManager* manager = panel->nodeManager();
        for (LnkData& link : manager->links()) {
            AVBased::IProfile* profile = manager->loadProfile(link);
            if (profile == nullptr) {
                continue;
            }
            const bool found = id != 0 ? link.ID == id
                                       : QString::fromUtf8(profile->GetFormat()->GetExtension()) ==
                                             QLatin1String(extension);
            profile->Release();
            if (found) {
                emit panel->selectLnkData(link);
                return true;
            }
        }
        return false;
    }
    void loadFolder(const QString& folder) {
        answerFileDialog(folder, [this] { m_window->LoadDiscFolder(); });
    }
    void loadFile(const QString& file) {
        answerFileDialog(file, [this] { m_window->LoadDiscFiles(); });
    }
    void setOutputFolder(const QString& folder) {
        QDir().mkpath(folder);
        ImportFixtures::selectOutputFolder(box("outputComboBox"), folder);
    }
    // The texts of the boxes seen, each with its informative text.
    QString boxTexts() const { return m_boxes->texts(); }

    std::unique_ptr<TestSupport::TempDir> m_folder;
    std::unique_ptr<MyMainWindow> m_window;
    std::unique_ptr<BoxAnswerer> m_boxes;
    QString m_disc;
    QString m_image;
    int m_profileAtStart = 0;
};

void MainWindowBlurayTest::initTestCase() {
    if (!BlurayFixtures::toolsAvailable()) {
        QSKIP("ffmpeg or genisoimage is missing");
    }
    m_folder = std::make_unique<TestSupport::TempDir>();
    m_boxes = std::make_unique<BoxAnswerer>();
    m_disc = QString::fromStdString(BlurayFixtures::discFolder());
    m_image = QString::fromStdString(BlurayFixtures::discImage());
    QVERIFY2(!m_disc.isEmpty() && !m_image.isEmpty(), "the test disc could not be written");
    m_window = std::make_unique<MyMainWindow>(nullptr, nullptr);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_profileAtStart = profileIdOf(m_window->currentProfile());
}

void MainWindowBlurayTest::cleanup() {
    if (m_window) {
        // Whatever profile a case chose, the next starts with the window's own.
        if (m_profileAtStart != 0 && profileIdOf(m_window->currentProfile()) != m_profileAtStart) {
            QVERIFY(chooseProfile(nullptr, m_profileAtStart));
        }
        // A case that failed while the conversion window was open leaves it
        // idle and closed for the next.
        if (auto* conversion = m_window->findChild<ConversionDialog*>()) {
            conversion->close();
        }
        m_window->on_clearButton_clicked();
        m_boxes->clear();
    }
}

void MainWindowBlurayTest::cleanupTestCase() {
    m_window.reset();
    m_boxes.reset();
    m_folder.reset();
}

void MainWindowBlurayTest::folderAndImageBecomeTitlesAndChapters() {
    loadFolder(m_disc);
    loadFile(m_image);
    QCOMPARE(boxTexts(), QString());
    QCOMPARE(view()->GetTaskCount(), 2);
    QCOMPARE(m_window->bdRootPairs().size(), 2);
    const QString paths[] = {QDir::toNativeSeparators(m_disc + QStringLiteral("/BDMV")),
                             QDir::toNativeSeparators(m_image)};
    for (int row = 0; row < 2; ++row) {
        BDItem* disc = root(row);
        QVERIFY(disc != nullptr);
        QCOMPARE(disc->GetKind(), int(TaskItem::KIND_BD_TITLE_MODE_DISC));
        QCOMPARE(m_window->itemSourcePaths().value(disc), paths[row]);
        QVERIFY(!disc->IsCheckable());
        // The duplicate play list and the short loop are not offered.
        QCOMPARE(disc->ChildCount(), 2);
        const struct {
            const char* name;
            double length;
            int chapters;
        } titles[] = {{"Title001(Main Title)", BlurayFixtures::kTitle1Length,
                       BlurayFixtures::kTitle1Chapters},
                      {"Title002", BlurayFixtures::kTitle2Length, BlurayFixtures::kTitle2Chapters}};
        for (int t = 0; t < 2; ++t) {
            auto* title = static_cast<BDItem*>(disc->Child(t));
            QCOMPARE(title->GetTaskName(), QString::fromLatin1(titles[t].name));
            QVERIFY(qAbs(title->GetDuration() - titles[t].length) < 0.1);
            QCOMPARE(title->IsChecked(), t == 0);
            QCOMPARE(title->ChildCount(), titles[t].chapters);
        }
        auto* first = static_cast<BDItem*>(disc->Child(0));
        QCOMPARE(first->getClipCount(), 2);
        QCOMPARE(first->GetDurationText(), QStringLiteral("00:00:07"));
        // Chapter 3 starts with clip 2 and lasts 2 s.
        auto* third = static_cast<BDItem*>(first->Child(2));
        QCOMPARE(third->GetTaskName(), QStringLiteral("Chapter1_3"));
        QVERIFY(qAbs(third->GetDuration() - 2.0) < 0.1);
        QCOMPARE(third->getClipCount(), 1);
        // A disc loaded from an image is not copied whole.
        QCOMPARE(disc->IsFullDiscCopy(), row == 0);
        // The file-mode root of the same disc waits beside it; every clip is
        // shorter than 10 s, so it lists no stream file.
        TaskItem* fileRoot = m_window->bdRootPairs().key(disc);
        QVERIFY(fileRoot != nullptr);
        QCOMPARE(fileRoot->GetKind(), int(TaskItem::KIND_BD_FILE_MODE_DISC));
        QCOMPARE(fileRoot->ChildCount(), 0);
    }
    QCOMPARE(m_window->selectedItem(), root(1)->Child(0));
}

void MainWindowBlurayTest::fileModeShowsTheOtherRoot() {
    loadFolder(m_disc);
    TaskItem* titleRoot = root(0);
    auto* mode = m_window->findChild<QToolButton*>(QStringLiteral("fileModeButton"));
    QVERIFY(mode != nullptr);
    mode->click();
    QCOMPARE(view()->GetTaskCount(), 1);
    QCOMPARE(view()->GetTask(0)->GetKind(), int(TaskItem::KIND_BD_FILE_MODE_DISC));
    mode->click();
    QCOMPARE(view()->GetTask(0), titleRoot);
    // Deleting the shown root deletes both roots of the disc.
    view()->SelectTask(titleRoot);
    m_window->on_deleteButton_clicked();
    QCOMPARE(view()->GetTaskCount(), 0);
    QVERIFY(m_window->bdRootPairs().isEmpty());
    QVERIFY(m_window->taskItems().isEmpty());
}

// With a multi-track profile, Settings opens the per-stream window for the
// selected row unless it is a DVD root or a Blu-ray root in title mode,
// for which the user is asked to select a task; a Blu-ray root in file mode
// opens the window.
void MainWindowBlurayTest::multiTrackSettingsByRowKind() {
    QVERIFY(chooseProfile(nullptr, 10001901));
    QCOMPARE(m_window->currentProfile()->GetFormat()->GetProfileType(),
             int(AVBased::PROFILE_TYPE_MULTI_TRACK));
    loadFolder(m_disc);
    auto* settings = m_window->findChild<QToolButton*>(QStringLiteral("profileSettingsButton"));
    auto* streams = m_window->findChild<QCMultiStream*>();
    QVERIFY(settings != nullptr && streams != nullptr);
    const QString selectFirst = QStringLiteral("Please select a task on list before setting.");
    auto* mode = m_window->findChild<QToolButton*>(QStringLiteral("fileModeButton"));
    const struct {
        const char* name;
        bool fileMode;
        bool root;
        bool opens;
    } rows[] = {
        {"title-mode root", false, true, false},
        {"title", false, false, true},
        {"file-mode root", true, true, true},
    };
    for (const auto& row : rows) {
        if (mode->isChecked() != row.fileMode) {
            mode->click();
        }
        TaskItem* chosen = row.root ? view()->GetTask(0) : view()->GetTask(0)->Child(0);
        QVERIFY2(chosen != nullptr, row.name);
        ImportFixtures::clickTask(view(), chosen);
        QTRY_COMPARE(m_window->selectedItem(), chosen);
        m_boxes->clear();
        QTest::mouseClick(settings, Qt::LeftButton);
        if (row.opens) {
            QTRY_VERIFY2(streams->isVisible(), row.name);
            QCOMPARE(boxTexts(), QString());
            streams->reject();
            QTRY_VERIFY(!streams->isVisible());
        } else {
            QTRY_COMPARE(boxTexts(), selectFirst);
            QVERIFY2(!streams->isVisible(), row.name);
        }
    }
    if (mode->isChecked()) {
        mode->click();
    }
}

// The boxes list the title's streams; a choice is stored in the title and
// comes back when it is selected again. A PGS subtitle is offered where the
// output holds it (Matroska) and shown disabled, saying why, where it does
// not (MP4): a choice of it falls back to none.
void MainWindowBlurayTest::streamBoxesFollowTheSelectedTitle() {
    QVERIFY(chooseProfile(".mkv"));
    loadFolder(m_disc);
    auto* title = static_cast<BDItem*>(root(0)->Child(0));
    QCOMPARE(m_window->selectedItem(), title);
    // The streams' language text as written, padded to 12, the codec padded
    // to 6, and the id; subtitles counted from [0].
    QCOMPARE(entriesOf(box("audioComboBox")),
             (QStringList{"eng         ac3    0x1100", "fra         ac3    0x1101"}));
    QCOMPARE(entriesOf(box("subtitleComboBox")), (QStringList{"None", "[0]eng          0x1200"}));
    box("audioComboBox")->showPopup();
    ImportFixtures::keepScreen(QStringLiteral("bluray_audio_entries"));
    box("audioComboBox")->hidePopup();
    QVERIFY(box("audioComboBox")->isEnabled());
    QVERIFY(!box("videoComboBox")->isVisible());
    QVERIFY(entryEnabled(box("subtitleComboBox"), 1));
    box("audioComboBox")->setCurrentIndex(1);
    box("subtitleComboBox")->setCurrentIndex(1);
    QCOMPARE(title->getCurAudioStreamId(), BlurayFixtures::kFrenchPid);
    QCOMPARE(title->getCurSubtitleStreamId(), BlurayFixtures::kSubtitlePid);
    // The root shows disabled boxes; the title's choice comes back.
    view()->SelectTask(root(0));
    QVERIFY(!box("audioComboBox")->isEnabled());
    view()->SelectTask(title);
    QCOMPARE(box("audioComboBox")->currentIndex(), 1);
    QCOMPARE(box("subtitleComboBox")->currentIndex(), 1);

    QVERIFY(chooseProfile(".mp4"));
    QVERIFY(!entryEnabled(box("subtitleComboBox"), 1));
    QVERIFY(box("subtitleComboBox")
                ->itemData(1, Qt::ToolTipRole)
                .toString()
                .contains(QStringLiteral("cannot hold this subtitle")));
    QCOMPARE(box("subtitleComboBox")->currentIndex(), 0);
    QCOMPARE(title->GetCurrentSubtitle(), -1);
    QCOMPARE(title->getCurAudioStreamId(), BlurayFixtures::kFrenchPid);
}

// The test discs both carry English stereo and French mono AC-3 sound: a
// DVD title's audio box lists its tracks' descriptions, a Blu-ray title's
// its streams' language, codec and id. The boxes of either title fit their
// row at the window's first size: none is drawn over the next control.
void MainWindowBlurayTest::soundTracksOfEachDiscKind() {
    const QString dvd = QString::fromStdString(DiscFixtures::dvdFolder());
    QVERIFY(!dvd.isEmpty());
    loadFolder(m_disc);
    loadFolder(dvd);
    QCOMPARE(view()->GetTaskCount(), 2);
    QStringList seen[2];
    for (int disc = 0; disc < 2; ++disc) {
        TaskItem* title = view()->GetTask(disc)->Child(0);
        ImportFixtures::clickTask(view(), title);
        QCOMPARE(m_window->selectedItem(), title);
        seen[disc] = entriesOf(box("audioComboBox"));
        QWidget* row[] = {
            m_window->findChild<QWidget*>(QStringLiteral("subtitleLabel")), box("subtitleComboBox"),
            m_window->findChild<QWidget*>(QStringLiteral("cbxForcesubtitles")),
            m_window->findChild<QWidget*>(QStringLiteral("audioLabel")), box("audioComboBox")};
        for (QWidget* widget : row) {
            QVERIFY(widget != nullptr);
        }
        // The first control that reaches into its neighbour, if any.
        const auto overlap = [&]() -> QString {
            for (int i = 0; i + 1 < 5; ++i) {
                const QRect left(row[i]->mapTo(m_window.get(), QPoint()), row[i]->size());
                const QRect right(row[i + 1]->mapTo(m_window.get(), QPoint()), row[i + 1]->size());
                if (left.right() >= right.left()) {
                    return row[i]->objectName() + QLatin1String(" reaches into ") +
                           row[i + 1]->objectName();
                }
            }
            return QString();
        };
        // The row is laid out again once the new entries have reached it:
        // judge the row it settles to.
        static_cast<void>(QTest::qWaitFor([&] { return overlap().isEmpty(); }, 10000));
        const QString fault = overlap();
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
    QCOMPARE(seen[0], (QStringList{"eng         ac3    0x1100", "fra         ac3    0x1101"}));
    QCOMPARE(seen[1], (QStringList{"English ac3 2ch", "French ac3 1ch"}));
}

void MainWindowBlurayTest::discsThatCannotBeLoadedAreRefused() {
    struct Case {
        const char* name;
        QString path;
        const char* says;
    };
    // The box says that the disc could not be loaded; the run log says why.
    const Case cases[] = {
        {"empty BDMV", QString::fromStdString(BlurayFixtures::emptyDisc()),
         "its BDMV folder holds no index.bdmv"},
        {"AACS disc", QString::fromStdString(BlurayFixtures::encryptedDisc("AACS")),
         "Failed to load! The Disc or file is protected!"},
        {"BD+ disc", QString::fromStdString(BlurayFixtures::encryptedDisc("BD+")),
         "Failed to load! The Disc or file is protected!"},
    };
    for (const Case& c : cases) {
        QVERIFY2(!c.path.isEmpty(), c.name);
        m_boxes->clear();
        RunLogLines log;
        m_window->importBDDVDTask(c.path);
        if (QString::fromLatin1(c.says).startsWith(QLatin1String("Failed to load!"))) {
            QVERIFY2(boxTexts().contains(QLatin1String(c.says)), qPrintable(c.name + boxTexts()));
        } else {
            QCOMPARE(boxTexts(), QStringLiteral("Source disc can not be loaded."));
            QVERIFY2(log.contains(QLatin1String(c.says)) && log.contains(c.path),
                     qPrintable(c.name + log.text()));
        }
        QCOMPARE(view()->GetTaskCount(), 0);
        QVERIFY(m_window->loadProgress() == nullptr);
        QVERIFY(m_window->bdRootPairs().isEmpty());
    }
    // A damaged play list costs its title; a title missing a clip, or
    // with a clip that cannot be read, is left out without a box (the run
    // log names it with the reason), and the titles after it keep their
    // numbers; the rest loads.
    const QString unreadable = QString::fromStdString(BlurayFixtures::unreadableClipDisc());
    const struct {
        QString path;
        double length;
        const char* name;  // of the title listed
        QString logged;    // the reason logged, "" none
    } partial[] = {
        {QString::fromStdString(BlurayFixtures::damagedPlaylistDisc()),
         BlurayFixtures::kTitle1Length, "Title001(Main Title)", ""},
        {QString::fromStdString(BlurayFixtures::missingClipDisc()), BlurayFixtures::kTitle2Length,
         "Title002", "The title of the play list 00000.mpls"},
        {QString::fromStdString(BlurayFixtures::missingClipInfoDisc(true)),
         BlurayFixtures::kTitle2Length, "Title002", "00001.clpi"},
        {unreadable, BlurayFixtures::kTitle2Length, "Title002",
         QStringLiteral("The clip file \"%1/BDMV/STREAM/00002.m2ts\" cannot be read: "
                        "Invalid data")
             .arg(unreadable)}};
    for (const auto& p : partial) {
        m_boxes->clear();
        RunLogLines log;
        m_window->importBDDVDTask(p.path);
        QCOMPARE(boxTexts(), QString());
        if (!p.logged.isEmpty()) {
            // The disc is named by its BDMV folder.
            const QString line =
                QStringLiteral("title 001 of %1/BDMV is not listed: ").arg(p.path);
            QVERIFY2(log.contains(line) && log.contains(p.logged), qPrintable(log.text()));
        }
        QCOMPARE(view()->GetTaskCount(), 1);
        QCOMPARE(root(0)->ChildCount(), 1);
        QCOMPARE(root(0)->Child(0)->GetTaskName(), QString::fromLatin1(p.name));
        QVERIFY(root(0)->Child(0)->IsChecked());
        QVERIFY(qAbs(root(0)->Child(0)->GetDuration() - p.length) < 0.1);
        m_window->on_clearButton_clicked();
    }
}

// The user cancels the load while the titles are built: nothing is added
// and the user is told; the disc loads whole the next time (what the
// cancelled build held is released once).
void MainWindowBlurayTest::cancelWhileTheTitlesAreBuilt() {
    QVERIFY(ImportFixtures::cancelDiscLoadAt(
        m_window.get(), QStringLiteral("Analyzing Blu-ray Disc chapter information..."),
        [this] { m_window->importBDDVDTask(m_disc); }));
    QCOMPARE(view()->GetTaskCount(), 0);
    QVERIFY(m_window->bdRootPairs().isEmpty());
    QVERIFY2(boxTexts().contains(QLatin1String("You have canceled the operation!")),
             qPrintable(boxTexts()));

    m_boxes->clear();
    loadFolder(m_disc);
    QCOMPARE(view()->GetTaskCount(), 1);
    QCOMPARE(root(0)->ChildCount(), 2);
    QCOMPARE(boxTexts(), QString());
}

void MainWindowBlurayTest::titleOfTwoClipsConvertsWithTheChosenSound() {
    QVERIFY(chooseProfile(".mp4"));
    loadFolder(m_disc);
    auto* title = static_cast<BDItem*>(root(0)->Child(0));
    view()->SelectTask(title);
    box("audioComboBox")->setCurrentIndex(1);
    setOutputFolder(path("out"));
    m_window->callConverterProcess();
    auto* conversion = m_window->findChild<ConversionDialog*>();
    QVERIFY(conversion != nullptr);
    QCOMPARE(conversion->taskCount(), 1);
    // The title's own timeline names, clip by clip, the French sound.
    QFile timeline(title->GetTaskFullPath());
    QVERIFY(timeline.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(timeline.readAll());
    QCOMPARE(text.count(QStringLiteral("astreamid=%1").arg(BlurayFixtures::kFrenchPid)), 2);
    QVERIFY2(text.contains(QStringLiteral("00002.m2ts")), qPrintable(text));
    m_window->callConverterDialog();
    VERIFY_NOTHING_WRONG(ConversionWait::untilCompleted(conversion, 120000));
    const QString output = path("out/") + title->GetTaskDstName() + QStringLiteral(".mp4");
    QVERIFY2(QFileInfo::exists(output), qPrintable(output + QStringLiteral(" is missing: ") +
                                                   ConversionWait::stateOf(conversion)));
    conversion->close();
    // One file of the two clips' length.
    const double seconds = durationOf(output);
    QVERIFY2(qAbs(seconds - BlurayFixtures::kTitle1Length) < 0.3,
             qPrintable(QString::number(seconds)));
}

void MainWindowBlurayTest::fullDiscCopyOfAFolder() {
    loadFolder(m_disc);
    setOutputFolder(path("copies"));
    auto* copy = m_window->findChild<QToolButton*>(QStringLiteral("btnCopyAndBurn"));
    view()->SelectTask(root(0)->Child(0));
    QVERIFY(copy->isEnabled());
    m_window->doFullDiscCopyOnly();
    auto* conversion = m_window->findChild<ConversionDialog*>();
    QCOMPARE(conversion->taskCount(), 1);
    VERIFY_NOTHING_WRONG(ConversionWait::untilCompleted(conversion, 120000));
    // Every file of the disc, byte for byte, below the copy's folder.
    QDirIterator found(path("copies"), {QStringLiteral("BDMV")}, QDir::Dirs,
                       QDirIterator::Subdirectories);
    const QString copied = found.hasNext() ? found.next() : QString();
    QVERIFY2(!copied.isEmpty() && !copied.contains(QStringLiteral("partial")),
             qPrintable(QStringLiteral("no BDMV folder copied: ") + copied + QStringLiteral("; ") +
                        ConversionWait::stateOf(conversion)));
    const QString source = m_disc + QStringLiteral("/BDMV");
    QDirIterator files(source, QDir::Files, QDirIterator::Subdirectories);
    int compared = 0;
    while (files.hasNext()) {
        const QString file = files.next();
        QFile a(file);
        QFile b(copied + file.mid(source.size()));
        QVERIFY2(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly), qPrintable(file));
        QVERIFY2(a.readAll() == b.readAll(), qPrintable(file));
        ++compared;
    }
    QVERIFY(compared >= 8);
    conversion->close();
}

// A disc whose first clip file was cut in half: its copy task fails as an
// incomplete disc, the clip named in the reason, and nothing is written.
void MainWindowBlurayTest::fullDiscCopyOfACutClipIsRefused() {
    const QString cut = path("cut disc");
    QVERIFY(BlurayFixtures::copyDisc(m_disc.toStdString(), cut.toStdString()));
    const QString clip = cut + QStringLiteral("/BDMV/STREAM/00001.m2ts");
    QVERIFY(QFile::resize(clip, QFileInfo(clip).size() / 2));
    loadFolder(cut);
    QVERIFY2(root(0) != nullptr, qPrintable(boxTexts()));
    const QString out = path("cut copies");
    setOutputFolder(out);
    view()->SelectTask(root(0)->Child(0));
    m_window->doFullDiscCopyOnly();
    auto* conversion = m_window->findChild<ConversionDialog*>();
    QCOMPARE(conversion->taskCount(), 1);
    auto* list = conversion->findChild<QTreeView*>(QStringLiteral("conversionTreeView"));
    auto* model = qobject_cast<ConversionItemModel*>(list->model());
    QVERIFY(model != nullptr);
    QCOMPARE(model->items().size(), 1);
    const ConversionItem* row = model->items().at(0);
    VERIFY_NOTHING_WRONG(ConversionWait::untilCompleted(conversion, 60000));
    QVERIFY2(row->failed(), "the copy of the cut disc was made");
    QCOMPARE(row->failure(), int(AVBased::CONVERT_FAILURE_DISC_INCOMPLETE));
    QVERIFY2(row->failureDetail().contains(QStringLiteral("its clip file 00001.m2ts holds")),
             qPrintable(row->failureDetail()));
    QVERIFY2(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty(),
             qPrintable(QDir(out).entryList(QDir::AllEntries | QDir::Hidden).join(' ')));
    conversion->close();
}

IMPORT_TEST(MainWindowBlurayTest)
#include "MainWindowBlurayTest.moc"
