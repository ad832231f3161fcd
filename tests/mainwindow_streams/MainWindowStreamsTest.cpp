// The real main window in this process: the stream boxes of the selected
// media-file task, the profile picked in the chooser, tasks whose source
// file vanishes and the free-disk-space warnings.
#include "MainWindowStreamsTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QToolButton>
#include <QtTest>

#include "AVBased/avsource.h"
#include "AVBased/profile.h"
#include "CustomFileInfo.h"
#include "MCustomFileInfoWatcher.h"
#include "MCustomFileInfoWatcherEngine.h"
#include "NothingWrong.h"
#include "RunLogLines.h"
#include "OptionDialog.h"
#include "PreviewFrame.h"
#include "ProfileTask.h"
#include "TaskItemTreeView.h"
#include "VideoItem.h"
#include "diskspace.h"
#include "mymainwindow.h"
#include "profileConfig.h"
#include "profileListFrame.h"
#include "profilePopFrame.h"
#include "profile_node_manager.h"
#include "profileSettings.h"
#include "QCMultiStream.h"
#include "QCMultiStreamInfo.h"
#include "ConversionDialog.h"

namespace {

constexpr int kImportTimeoutMs = 30000;
// A vanished file is noticed within a poll and handled in the GUI thread.
constexpr int kVanishTimeoutMs = 5000;
constexpr int kQuietMs = 1000;

QStringList entries(const QComboBox* box) {
    QStringList texts;
    for (int i = 0; i < box->count(); ++i) {
        texts << box->itemText(i);
    }
    return texts;
}

QString hex(int id) {
    return QString::number(id, 16);
}

int profileIdOf(AVBased::IProfile* profile) {
    return profile != nullptr && profile->GetInfo() != nullptr ? profile->GetInfo()->GetID() : 0;
}

// The stream of movie at the position a selection list gives.
const AVBased::StreamInfo& streamAt(const VideoItem* item, int position) {
    return item->GetCurMovieInfo()->streams[position];
}

// The id of the audio stream the source delivers next.
int deliveredAudioId(AVBased::IAVSource* source) {
    AVBased::ReadFrameResult result;
    if (!source->ReadFrame(&result, AVBased::STREAM_TYPE_AUDIO, -1)) {
        return -2;
    }
    return result.streamId;
}

// Whether a control of the stream row is enabled as the row's own filling
// leaves it: in this product (files and discs) a file's streams are chosen
// in its properties, and the row as a whole is disabled while a file is
// selected.
bool enabledInRow(const QWidget* control) {
    const QWidget* row = control->parentWidget();
    while (row != nullptr && row->objectName() != QLatin1String("inputFrame")) {
        row = row->parentWidget();
    }
    return row != nullptr && control->isEnabledTo(row);
}

}  // namespace

void MainWindowStreamsTest::initTestCase() {
    QVERIFY(m_media.isValid());
    QVERIFY(m_files.make(m_media.path()));
    // The default output folder exists, as on a desktop.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::MoviesLocation));
    m_boxes = new MessageBoxRecorder(this);
    m_window = new MyMainWindow(nullptr, nullptr);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void MainWindowStreamsTest::cleanupTestCase() {
    delete m_window;
    m_window = nullptr;
}

void MainWindowStreamsTest::init() {
    m_window->on_clearButton_clicked();
    QCOMPARE(m_window->taskItems().size(), 0);
    m_boxes->clear();
}

QString MainWindowStreamsTest::importFiles(const QStringList& paths, int count) {
    m_window->importTaskList(paths);
    if (QTest::qWaitFor([&] { return m_window->taskItems().size() == count; }, kImportTimeoutMs)) {
        return QString();
    }
    return QStringLiteral("%1 tasks waited for, %2 in the list after %3 s; boxes: %4")
        .arg(count)
        .arg(m_window->taskItems().size())
        .arg(kImportTimeoutMs / 1000)
        .arg(m_boxes->texts().join(QStringLiteral(" | ")));
}

bool MainWindowStreamsTest::selectRow(int row) {
    m_window->findChild<TaskItemTreeView*>(QStringLiteral("TaskTreeView"))->SelectRow(row);
    return m_window->selectedItem() != nullptr;
}

LnkData* MainWindowStreamsTest::findLink(const std::function<bool(AVBased::IProfile*)>& test) {
    ProfileNodeManager* manager = m_window->findChild<ProfileListFrame*>()->nodeManager();
    for (LnkData& link : manager->links()) {
        AVBased::IProfile* profile = manager->loadProfile(link);
        if (profile == nullptr) {
            continue;
        }
        const bool found = test(profile);
        profile->Release();
        if (found) {
            return &link;
        }
    }
    return nullptr;
}

void MainWindowStreamsTest::streamBoxesShowTheMkvsStreams() {
    VERIFY_NOTHING_WRONG(importFiles(QStringList{m_files.twoAudioMkv}, 1));
    QVERIFY(selectRow(0));
    auto* item = dynamic_cast<VideoItem*>(m_window->selectedItem());
    QVERIFY(item != nullptr);
    const StreamSelection streams = item->GetCurrentStreamSelection();
    QCOMPARE(streams.GetAudioStreamCount(), 2);
    QCOMPARE(streams.GetVideoStreamCount(), 1);
    QCOMPARE(streams.GetSubtitleStreamCount(), 2);
    const int english = streamAt(item, streams.GetAudioStreamIndex(0)).id;
    const int untagged = streamAt(item, streams.GetAudioStreamIndex(1)).id;
    const int video = streamAt(item, streams.GetVideoStreamIndex(0)).id;
    const int german = streamAt(item, streams.GetSubtitleStreamIndex(0)).id;
    const int unknown = streamAt(item, streams.GetSubtitleStreamIndex(1)).id;

    auto* audioBox = m_window->findChild<QComboBox*>(QStringLiteral("audioComboBox"));
    auto* videoBox = m_window->findChild<QComboBox*>(QStringLiteral("videoComboBox"));
    auto* subtitleBox = m_window->findChild<QComboBox*>(QStringLiteral("subtitleComboBox"));
    auto* forced = m_window->findChild<QCheckBox*>(QStringLiteral("cbxForcesubtitles"));
    // Language padded to 12, codec padded to 6, then the id in hexadecimal;
    // a stream without language by its id alone.
    QCOMPARE(entries(audioBox),
             (QStringList{QStringLiteral("eng         aac    0x") + hex(english), hex(untagged)}));
    QCOMPARE(entries(videoBox), QStringList(hex(video)));
    // Subtitles count from [0]; an untagged one is named "English" with its
    // codec.
    QCOMPARE(
        entries(subtitleBox),
        (QStringList{QStringLiteral("None"), QStringLiteral("[0]ger          0x") + hex(german),
                     QStringLiteral("[1]English(subrip) 0x") + hex(unknown)}));
    QCOMPARE(audioBox->currentIndex(), 0);
    QCOMPARE(videoBox->currentIndex(), 0);
    QCOMPARE(subtitleBox->currentIndex(), 0);
    QVERIFY(enabledInRow(audioBox));
    QVERIFY(!enabledInRow(forced));
    QVERIFY(!m_window->findChild<QWidget*>(QStringLiteral("inputFrame"))->isEnabled());
    // Each drop-down list is wide enough for its longest entry.
    for (QComboBox* box : {audioBox, videoBox, subtitleBox}) {
        const int width = m_window->reComputerComboBoxContentsWidth(box);
        QCOMPARE(box->view()->window()->width(), width);
        QVERIFY(width >= box->width());
        for (const QString& text : entries(box)) {
            QVERIFY(width > box->fontMetrics().boundingRect(text).width());
        }
    }
}

void MainWindowStreamsTest::aChoiceIsStoredInTheTask() {
    VERIFY_NOTHING_WRONG(importFiles(QStringList{m_files.twoAudioMkv}, 1));
    QVERIFY(selectRow(0));
    auto* item = dynamic_cast<VideoItem*>(m_window->selectedItem());
    QVERIFY(item != nullptr);
    auto* audioBox = m_window->findChild<QComboBox*>(QStringLiteral("audioComboBox"));
    auto* subtitleBox = m_window->findChild<QComboBox*>(QStringLiteral("subtitleComboBox"));
    auto* forced = m_window->findChild<QCheckBox*>(QStringLiteral("cbxForcesubtitles"));

    audioBox->setCurrentIndex(1);
    QCOMPARE(item->GetCurrentAudio(), 1);
    QCOMPARE(item->GetAudioStreamInfo()->id,
             streamAt(item, item->GetCurrentStreamSelection().GetAudioStreamIndex(1)).id);
    subtitleBox->setCurrentIndex(2);
    QCOMPARE(item->GetCurrentSubtitle(), 1);
    QVERIFY(enabledInRow(forced));
    subtitleBox->setCurrentIndex(0);
    QCOMPARE(item->GetCurrentSubtitle(), -1);
    QVERIFY(!enabledInRow(forced));
    QCOMPARE(item->GetCurrentVideo(), 0);
}

// A subtitle the chosen profile's output cannot carry (AVI holds none, an
// audio file no picture) is shown disabled, saying why, and a choice of it
// falls back to none; a profile that carries it offers it again.
void MainWindowStreamsTest::subtitlesTheOutputCannotCarryAreNotOffered() {
    VERIFY_NOTHING_WRONG(importFiles(QStringList{m_files.twoAudioMkv}, 1));
    QVERIFY(selectRow(0));
    auto* item = dynamic_cast<VideoItem*>(m_window->selectedItem());
    QVERIFY(item != nullptr);
    auto* subtitleBox = m_window->findChild<QComboBox*>(QStringLiteral("subtitleComboBox"));
    auto* panel = m_window->findChild<ProfileListFrame*>();
    const auto extensionIs = [](const char* extension) {
        return [extension](AVBased::IProfile* p) {
            return QString::fromUtf8(p->GetFormat()->GetExtension()) == QLatin1String(extension);
        };
    };
    const auto entryEnabled = [subtitleBox](int entry) {
        return bool(subtitleBox->model()->flags(subtitleBox->model()->index(entry, 0)) &
                    Qt::ItemIsEnabled);
    };
    LnkData* mkv = findLink(extensionIs(".mkv"));
    LnkData* avi = findLink(extensionIs(".avi"));
    LnkData* mp3 = findLink(extensionIs(".mp3"));
    QVERIFY(mkv != nullptr && avi != nullptr && mp3 != nullptr);
    const int before = profileIdOf(m_window->currentProfile());

    emit panel->selectLnkData(*mkv);
    subtitleBox->setCurrentIndex(1);
    QCOMPARE(item->GetCurrentSubtitle(), 0);
    for (LnkData* cannot : {avi, mp3}) {
        emit panel->selectLnkData(*cannot);
        QCOMPARE(subtitleBox->count(), 3);
        QVERIFY(entryEnabled(0));
        for (int entry : {1, 2}) {
            QVERIFY(!entryEnabled(entry));
            QVERIFY(subtitleBox->itemData(entry, Qt::ToolTipRole)
                        .toString()
                        .contains(QStringLiteral("cannot hold this subtitle")));
        }
        QCOMPARE(subtitleBox->currentIndex(), 0);
        QCOMPARE(item->GetCurrentSubtitle(), -1);
    }
    emit panel->selectLnkData(*mkv);
    QVERIFY(entryEnabled(1) && entryEnabled(2));
    QVERIFY(subtitleBox->itemData(1, Qt::ToolTipRole).toString().isEmpty());
    subtitleBox->setCurrentIndex(2);
    QCOMPARE(item->GetCurrentSubtitle(), 1);

    for (LnkData& link : panel->nodeManager()->links()) {
        if (link.ID == before) {
            emit panel->selectLnkData(link);
            break;
        }
    }
}

void MainWindowStreamsTest::eachTaskKeepsItsChoice() {
    VERIFY_NOTHING_WRONG(importFiles(QStringList{m_files.twoAudioMkv, m_files.videoOnlyMkv}, 2));
    auto* audioBox = m_window->findChild<QComboBox*>(QStringLiteral("audioComboBox"));
    auto* subtitleBox = m_window->findChild<QComboBox*>(QStringLiteral("subtitleComboBox"));
    QVERIFY(selectRow(0));
    auto* first = dynamic_cast<VideoItem*>(m_window->selectedItem());
    audioBox->setCurrentIndex(1);
    subtitleBox->setCurrentIndex(1);

    // A task without audio: an empty, disabled audio box.
    QVERIFY(selectRow(1));
    auto* second = dynamic_cast<VideoItem*>(m_window->selectedItem());
    QVERIFY(second != nullptr && second != first);
    QCOMPARE(audioBox->count(), 0);
    QVERIFY(!enabledInRow(audioBox));
    QCOMPARE(second->GetCurrentAudio(), -1);
    QCOMPARE(entries(subtitleBox), QStringList(QStringLiteral("None")));
    QCOMPARE(first->GetCurrentAudio(), 1);
    QCOMPARE(first->GetCurrentSubtitle(), 0);

    // Back on the first task, its choice shows again and the audio box is
    // filled and enabled within its row again.
    QVERIFY(selectRow(0));
    QVERIFY(enabledInRow(audioBox));
    QCOMPARE(audioBox->currentIndex(), 1);
    QCOMPARE(subtitleBox->currentIndex(), 1);
    QCOMPARE(first->GetCurrentAudio(), 1);
    QCOMPARE(first->GetCurrentSubtitle(), 0);
}

void MainWindowStreamsTest::theOpenSourceSwitchesAtOnce() {
    VERIFY_NOTHING_WRONG(importFiles(QStringList{m_files.twoAudioMkv, m_files.plainMp4}, 2));
    QVERIFY(selectRow(0));
    auto* item = dynamic_cast<VideoItem*>(m_window->selectedItem());
    QVERIFY(item != nullptr);
    const StreamSelection streams = item->GetCurrentStreamSelection();
    const int english = streamAt(item, streams.GetAudioStreamIndex(0)).id;
    const int untagged = streamAt(item, streams.GetAudioStreamIndex(1)).id;
    QVERIFY(m_window->CreateAVSourceByVideoItem(item));
    AVBased::IAVSource* source = item->GetAVSource();
    QVERIFY(source != nullptr);
    auto* preview = m_window->findChild<PreviewFrame*>(QStringLiteral("playerFrame"));
    auto* audioBox = m_window->findChild<QComboBox*>(QStringLiteral("audioComboBox"));
    QCOMPARE(deliveredAudioId(source), english);

    // Only stored while the preview has another task open.
    preview->SetCurPlayTask(nullptr);
    audioBox->setCurrentIndex(1);
    QCOMPARE(item->GetCurrentAudio(), 1);
    QCOMPARE(deliveredAudioId(source), english);

    // Switched at once on the task the preview has open.
    audioBox->setCurrentIndex(0);
    preview->SetCurPlayTask(item);
    audioBox->setCurrentIndex(1);
    QCOMPARE(deliveredAudioId(source), untagged);
    audioBox->setCurrentIndex(0);
    QCOMPARE(deliveredAudioId(source), english);
    preview->SetCurPlayTask(nullptr);
}

void MainWindowStreamsTest::streamSettingsApplyToAllTasks() {
    VERIFY_NOTHING_WRONG(
        importFiles(QStringList{m_files.twoAudioMkv, m_files.plainMp4, m_files.videoOnlyMkv}, 3));
    // In this product (no MXF flag) the import gives a media file no
    // per-stream records: it converts by its chosen streams.
    for (TaskItem* task : m_window->taskItems()) {
        QVERIFY(task->GetStreamInfoList().isEmpty());
        QVERIFY(!task->IsMultiStream() && !task->IsMergeTracksAvailable());
    }
    // The records an MXF product's import gives: one per stream, in the
    // movie's order.
    for (TaskItem* task : m_window->taskItems()) {
        auto* item = dynamic_cast<VideoItem*>(task);
        const AVBased::MovieInfo* movie = item->GetCurMovieInfo();
        for (uint32_t i = 0; i < movie->streamCount; ++i) {
            auto* record = new QCMultiStreamInfo(&movie->streams[i]);
            record->SetSourceType(QCMultiStreamInfo::SOURCE_MEDIA_FILE);
            item->AddStreamInfo(record);
        }
    }
    QVERIFY(selectRow(0));
    TaskItem* source = m_window->selectedItem();
    const QList<QCMultiStreamInfo*> records = source->GetStreamInfoList();
    for (QCMultiStreamInfo* record : records) {
        record->videoCodec = QStringLiteral("h264");
        record->videoSize = QStringLiteral("320*240");
        record->audioCodec = QStringLiteral("mp3");
        record->audioBitrate = QStringLiteral("128");
        record->subtitleText = QStringLiteral("burn");
        record->SetEncode(true);
        record->SetEnabled(record->GetStreamType() != AVBased::STREAM_TYPE_AUDIO ||
                           record == records.at(2));
    }
    source->SetMergeTracks(true);

    emit m_window->findChild<QCMultiStream*>()->SigApplyToAll();
    TaskItem* plain = m_window->taskItems().at(1);
    QCOMPARE(plain->GetStreamInfoList().size(), 2);
    for (QCMultiStreamInfo* record : plain->GetStreamInfoList()) {
        QVERIFY(record->IsEncode());
        if (record->GetStreamType() == AVBased::STREAM_TYPE_VIDEO) {
            QCOMPARE(record->videoCodec, QStringLiteral("h264"));
            QCOMPARE(record->videoSize, QStringLiteral("320*240"));
            QVERIFY(record->audioCodec.isEmpty());
            QVERIFY(record->IsEnabled());
        } else {
            // The first audio record takes the first audio record's values.
            QCOMPARE(record->audioCodec, QStringLiteral("mp3"));
            QCOMPARE(record->audioBitrate, QStringLiteral("128"));
            QVERIFY(record->videoCodec.isEmpty());
            QVERIFY(!record->IsEnabled());
        }
        QVERIFY(record->subtitleText.isEmpty());
    }
    QVERIFY(plain->IsMergeTracks());
    QVERIFY(m_window->taskItems().at(2)->IsMergeTracks());
    QCOMPARE(m_window->taskItems().at(2)->GetStreamInfoList().at(0)->videoCodec,
             QStringLiteral("h264"));
}

void MainWindowStreamsTest::aVanishedSourceIsReportedOnce() {
    const QString copy = m_media.filePath(QStringLiteral("copy.mp4"));
    QFile::remove(copy);
    QVERIFY(QFile::copy(m_files.plainMp4, copy));
    // The same file twice (two imports) and another task that stays.
    VERIFY_NOTHING_WRONG(importFiles(QStringList{copy}, 1));
    VERIFY_NOTHING_WRONG(importFiles(QStringList{m_files.twoAudioMkv}, 2));
    VERIFY_NOTHING_WRONG(importFiles(QStringList{copy}, 3));
    auto* view = m_window->findChild<TaskItemTreeView*>(QStringLiteral("TaskTreeView"));
    const QList<TaskItem*> imported = {view->GetTask(0), view->GetTask(1), view->GetTask(2)};
    QVERIFY(selectRow(2));
    m_boxes->clear();

    // The first task of the file leaves the list, told once; the path was
    // watched once, so the other task of it stays, in its place after the
    // task that was between them.
    QVERIFY(QFile::remove(copy));
    QTRY_COMPARE_WITH_TIMEOUT(m_window->taskItems().size(), 2, kVanishTimeoutMs);
    const QStringList told(QStringLiteral("The source file \"copy.mp4\" doesn't exist."));
    QTRY_COMPARE_WITH_TIMEOUT(m_boxes->texts(), told, kVanishTimeoutMs);
    QTest::qWait(kQuietMs);
    QCOMPARE(m_boxes->texts(), told);
    QCOMPARE(view->GetTaskCount(), 2);
    QCOMPARE(view->GetTask(0), imported.at(1));
    QCOMPARE(view->GetTask(1), imported.at(2));
    QCOMPARE(m_window->taskItems(), (QList<TaskItem*>{imported.at(1), imported.at(2)}));
    QCOMPARE(view->GetTask(0)->GetTaskName(), QFileInfo(m_files.twoAudioMkv).fileName());
    QCOMPARE(view->GetTask(1)->GetTaskName(), QStringLiteral("copy.mp4"));
    // The deletion forgets every task's record of that path.
    QCOMPARE(m_window->itemSourcePaths().size(), 1);
    QVERIFY(!m_window->itemSourcePaths().values().contains(copy));

    // The file back and gone again: no longer watched, nothing happens.
    QVERIFY(QFile::copy(m_files.plainMp4, copy));
    QVERIFY(QFile::remove(copy));
    QTest::qWait(kQuietMs);
    QCOMPARE(m_window->taskItems().size(), 2);
    QCOMPARE(m_boxes->texts(), told);
}

void MainWindowStreamsTest::theLastVanishedTaskEmptiesTheList() {
    const QString copy = m_media.filePath(QStringLiteral("last.mkv"));
    QFile::remove(copy);
    QVERIFY(QFile::copy(m_files.twoAudioMkv, copy));
    VERIFY_NOTHING_WRONG(importFiles(QStringList{copy}, 1));
    QVERIFY(selectRow(0));
    auto* item = dynamic_cast<VideoItem*>(m_window->selectedItem());
    QVERIFY(m_window->CreateAVSourceByVideoItem(item));
    m_boxes->clear();

    QVERIFY(QFile::remove(copy));
    QTRY_COMPARE_WITH_TIMEOUT(m_window->taskItems().size(), 0, kVanishTimeoutMs);
    const QStringList told(QStringLiteral("The source file \"last.mkv\" doesn't exist."));
    QTRY_COMPARE_WITH_TIMEOUT(m_boxes->texts(), told, kVanishTimeoutMs);
    QTest::qWait(kQuietMs);
    QCOMPARE(m_boxes->texts(), told);
    QVERIFY(m_window->selectedItem() == nullptr);
    QCOMPARE(m_window->findChild<TaskItemTreeView*>(QStringLiteral("TaskTreeView"))->GetTaskCount(),
             0);
}

void MainWindowStreamsTest::aChangedSourceStays() {
    const QString copy = m_media.filePath(QStringLiteral("changed.mp4"));
    QFile::remove(copy);
    QVERIFY(QFile::copy(m_files.plainMp4, copy));
    VERIFY_NOTHING_WRONG(importFiles(QStringList{copy}, 1));
    QFile file(copy);
    QVERIFY(file.open(QIODevice::Append));
    file.write(QByteArray(1024, '\0'));
    file.close();
    QTest::qWait(kQuietMs);
    QCOMPARE(m_window->taskItems().size(), 1);
    QVERIFY(m_boxes->texts().isEmpty());
}

void MainWindowStreamsTest::aPickReplacesTheProfileOnlyOnAnotherID() {
    auto* panel = m_window->findChild<ProfileListFrame*>();
    QVERIFY(panel != nullptr);
    ProfileNodeManager* manager = panel->nodeManager();
    auto* popButton = m_window->findChild<ProfilePopFrame*>(QStringLiteral("profilePopFrame"));
    AVBased::IProfile* before = m_window->currentProfile();
    const int currentId = profileIdOf(before);
    LnkData* same = nullptr;
    LnkData* other = nullptr;
    for (LnkData& link : manager->links()) {
        if (link.ID == currentId && same == nullptr) {
            same = &link;
        } else if (link.ID != currentId && link.ID / 10000 != 1 && link.ID / 10000 != 2 &&
                   other == nullptr) {
            other = &link;
        }
    }
    QVERIFY(same != nullptr && other != nullptr);

    // The same ID: the current object (with whatever was set in it) stays.
    before->GetVideo()->SetBitrate(1234);
    emit panel->selectLnkData(*same);
    QCOMPARE(m_window->currentProfile(), before);
    QCOMPARE(m_window->currentProfile()->GetVideo()->GetBitrate(), 1234);
    QCOMPARE(popButton->text(), same->Name);

    emit panel->selectLnkData(*other);
    QVERIFY(m_window->currentProfile() != nullptr);
    QCOMPARE(profileIdOf(m_window->currentProfile()), other->ID);
    QCOMPARE(popButton->text(), other->Name);
    QVERIFY(m_boxes->texts().isEmpty());

    emit panel->selectLnkData(*same);
    QCOMPARE(profileIdOf(m_window->currentProfile()), currentId);
}

void MainWindowStreamsTest::aProfileThatCannotLoadChangesNothing() {
    auto* panel = m_window->findChild<ProfileListFrame*>();
    AVBased::IProfile* before = m_window->currentProfile();
    auto* popButton = m_window->findChild<ProfilePopFrame*>(QStringLiteral("profilePopFrame"));
    const QString shown = popButton->text();
    LnkData missing;
    missing.ID = 10009999;
    missing.BaseID = 10009999;
    emit panel->selectLnkData(missing);
    QCOMPARE(m_boxes->texts(), QStringList(QStringLiteral("profile file load error.")));
    QCOMPARE(m_window->currentProfile(), before);
    QCOMPARE(popButton->text(), shown);

    // A damaged file: the box says only that; why is the run log's.
    const QString damaged =
        panel->nodeManager()->getProfileConfig()->getCustomDir() + QStringLiteral("10009998.xml");
    QFile file(damaged);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<Profile ID=\"10009998\"><Video");
    file.close();
    LnkData broken;
    broken.ID = 10009998;
    broken.BaseID = 10009998;
    m_boxes->clear();
    RunLogLines log;
    emit panel->selectLnkData(broken);
    QFile::remove(damaged);
    QCOMPARE(m_boxes->texts(), QStringList(QStringLiteral("profile file load error.")));
    QVERIFY2(log.contains(QStringLiteral("the profile 10009998 cannot be loaded: ")),
             qPrintable(log.text()));
    QCOMPARE(m_window->currentProfile(), before);
}

void MainWindowStreamsTest::theProfileTypeDecidesTheControls() {
    auto* panel = m_window->findChild<ProfileListFrame*>();
    ProfileNodeManager* manager = panel->nodeManager();
    auto* merge = m_window->findChild<QCheckBox*>(QStringLiteral("cbMerge"));
    auto* settings = m_window->findChild<QToolButton*>(QStringLiteral("profileSettingsButton"));
    // The first link of each profile type in the library.
    QMap<int, LnkData*> byType;
    for (LnkData& link : manager->links()) {
        AVBased::IProfile* profile = manager->loadProfile(link);
        if (profile == nullptr) {
            continue;
        }
        const int type = profile->GetFormat()->GetProfileType();
        if (!byType.contains(type)) {
            byType.insert(type, &link);
        }
        profile->Release();
    }
    QVERIFY(byType.contains(AVBased::PROFILE_TYPE_NORMAL));
    QVERIFY(byType.contains(AVBased::PROFILE_TYPE_REMUX));

    emit panel->selectLnkData(*byType.value(AVBased::PROFILE_TYPE_REMUX));
    QVERIFY(!merge->isEnabled());
    QVERIFY(!merge->isChecked());
    QVERIFY(!settings->isEnabled());
    emit panel->selectLnkData(*byType.value(AVBased::PROFILE_TYPE_NORMAL));
    QVERIFY(merge->isEnabled());
    QVERIFY(settings->isEnabled());
    if (byType.contains(AVBased::PROFILE_TYPE_MULTI_TRACK)) {
        emit panel->selectLnkData(*byType.value(AVBased::PROFILE_TYPE_MULTI_TRACK));
        QVERIFY(!merge->isEnabled());
        QVERIFY(settings->isEnabled());
    }
}

void MainWindowStreamsTest::theDescriptorDescribesTheSelectedTask() {
    VERIFY_NOTHING_WRONG(importFiles(QStringList{m_files.twoAudioMkv, m_files.videoOnlyMkv}, 2));
    QVERIFY(selectRow(0));
    SingleProfileTask* descriptor = SingleProfileTask::instance();
    descriptor->setProfile(m_window->currentProfile());
    QVERIFY(descriptor->profile != nullptr);
    QVERIFY(descriptor->profile != m_window->currentProfile());
    QCOMPARE(profileIdOf(descriptor->profile), profileIdOf(m_window->currentProfile()));
    descriptor->profile->Release();
    descriptor->profile = nullptr;
    QVERIFY(descriptor->hasVideo);
    QCOMPARE(descriptor->taskName, QFileInfo(m_files.twoAudioMkv).fileName());
    QCOMPARE(QString::fromUtf8(descriptor->media.vcodec), QStringLiteral("mpeg4"));
    QCOMPARE(descriptor->media.width, 160);
    QCOMPARE(descriptor->media.height, 120);
    QCOMPARE(descriptor->media.fps, 10.0);
    QCOMPARE(QString::fromUtf8(descriptor->media.acodec), QStringLiteral("aac"));
    QCOMPARE(descriptor->media.sampleRate, 44100);
    QCOMPARE(descriptor->media.channels, 1);
    QVERIFY2(qAbs(descriptor->selectedDuration - 2.0) < 0.05,
             qPrintable(QString::number(descriptor->selectedDuration)));
    QVERIFY(descriptor->freeSpace > 0);

    // The next task: no audio to describe.
    QVERIFY(descriptor->selectNextTask());
    QCOMPARE(m_window->selectedItem()->GetTaskName(), QFileInfo(m_files.videoOnlyMkv).fileName());
    QCOMPARE(descriptor->taskName, QFileInfo(m_files.videoOnlyMkv).fileName());
    QVERIFY(descriptor->media.acodec == nullptr);
    QCOMPARE(descriptor->media.channels, 0);
    QVERIFY(descriptor->hasVideo);
}

void MainWindowStreamsTest::aFullOutputFolderPausesAndWarns() {
    const QString output =
        m_window->findChild<QComboBox*>(QStringLiteral("outputComboBox"))->currentText();
    QVERIFY2(QFileInfo(output).isDir(), qPrintable(output));
    // The window measures its output folder's file system on its own.
    MCustomFileInfoWatcher* watcher = m_window->fileInfoWatcher();
    QTRY_VERIFY_WITH_TIMEOUT(watcher->isWatching(), 10000);
    QVERIFY(watcher->engine()->isRunning());
    QCOMPARE(watcher->engine()->entries().size(), 1);
    QCOMPARE(watcher->engine()->entries().at(0).path(), output);

    // A folder that is both the output and the snapshot folder: the
    // snapshot warning, then the pause and the output warning.
    auto* options = m_window->findChild<OptionDialog*>();
    const QString snapshots = options->getSnapSavePath();
    options->setSnapSavePath(output);
    QSignalSpy paused(m_window, &MyMainWindow::sendPromptlySuspendTaskSignal);
    emit watcher->suspendtask(CustomFileInfo(output));
    QTRY_COMPARE(m_boxes->texts().size(), 2);
    QCOMPARE(paused.count(), 1);
    const QString drive = findDriveOfPath(output);
    QVERIFY(m_boxes->texts().at(0).contains(QStringLiteral("snapshot output path")));
    QVERIFY(m_boxes->texts().at(1).contains(QStringLiteral("video output path")));
    for (const QString& text : m_boxes->texts()) {
        QVERIFY2(text.contains(output.toHtmlEscaped()) && text.contains(drive.toHtmlEscaped()),
                 qPrintable(text));
    }

    // Another folder: nothing.
    options->setSnapSavePath(snapshots);
    m_boxes->clear();
    emit watcher->canceltask(CustomFileInfo(m_media.path()));
    QTest::qWait(200);
    QVERIFY(m_boxes->texts().isEmpty());
    QCOMPARE(paused.count(), 1);
}

void MainWindowStreamsTest::theSettingsDialogsProfileBecomesCurrent() {
    VERIFY_NOTHING_WRONG(importFiles(QStringList{m_files.twoAudioMkv}, 1));
    QVERIFY(selectRow(0));
    auto* panel = m_window->findChild<ProfileListFrame*>();
    LnkData* normal = findLink([](AVBased::IProfile* profile) {
        return profile->GetFormat()->GetProfileType() == AVBased::PROFILE_TYPE_NORMAL;
    });
    QVERIFY(normal != nullptr);
    emit panel->selectLnkData(*normal);
    AVBased::IProfile* before = m_window->currentProfile();
    auto* dialog = m_window->findChild<frmProfileSettings*>();
    QVERIFY(dialog != nullptr);

    m_window->findChild<QToolButton*>(QStringLiteral("profileSettingsButton"))->click();
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->isModal());
    SingleProfileTask* descriptor = SingleProfileTask::instance();
    AVBased::IProfile* edited = descriptor->profile;
    QVERIFY(edited != nullptr && edited != before);
    QCOMPARE(descriptor->taskName, QFileInfo(m_files.twoAudioMkv).fileName());
    // While the dialog shows, the chooser's picks are the dialog's.
    LnkData* other = findLink(
        [&](AVBased::IProfile* profile) { return profile->GetInfo()->GetID() != normal->ID; });
    QVERIFY(other != nullptr);
    emit panel->selectLnkData(*other);
    QCOMPARE(m_window->currentProfile(), before);

    // Cancel gives the task back the profile it was opened with: what was
    // written into it meanwhile goes. The descriptor's profile is the
    // current one whatever ends the dialog.
    const int bitrate = edited->GetVideo()->GetBitrate();
    edited->GetVideo()->SetBitrate(777);
    dialog->reject();
    QCOMPARE(m_window->currentProfile(), descriptor->profile);
    QCOMPARE(m_window->currentProfile()->GetVideo()->GetBitrate(), bitrate);
    QCOMPARE(m_window->currentProfile()->GetInfo()->GetID(), normal->ID);

    // Accepted, the edited profile is current, and a second round hands
    // out a new clone of it.
    m_window->findChild<QToolButton*>(QStringLiteral("profileSettingsButton"))->click();
    edited = descriptor->profile;
    edited->GetVideo()->SetBitrate(777);
    dialog->accept();
    QCOMPARE(m_window->currentProfile(), edited);
    m_window->findChild<QToolButton*>(QStringLiteral("profileSettingsButton"))->click();
    QVERIFY(descriptor->profile != edited);
    QCOMPARE(descriptor->profile->GetVideo()->GetBitrate(), 777);
    dialog->accept();
    QCOMPARE(m_window->currentProfile(), descriptor->profile);
}

void MainWindowStreamsTest::anAcceptedConversionMakesTheProfileRecent() {
    ProfileNodeManager* manager = m_window->findChild<ProfileListFrame*>()->nodeManager();
    const int current = profileIdOf(m_window->currentProfile());
    const auto recentOfCurrent = [&] {
        int count = 0;
        for (const LnkData& link : manager->links()) {
            count += link.ID / 10000 == 2 && link.BaseID == current ? 1 : 0;
        }
        return count;
    };
    QCOMPARE(recentOfCurrent(), 0);
    m_window->findChild<ConversionDialog*>()->accept();
    QCOMPARE(recentOfCurrent(), 1);
    // Once per profile, however often it is converted with.
    m_window->findChild<ConversionDialog*>()->accept();
    QCOMPARE(recentOfCurrent(), 1);
}

void MainWindowStreamsTest::theEditorIsToldTheOutputSize() {
    VERIFY_NOTHING_WRONG(importFiles(QStringList{m_files.twoAudioMkv, m_files.audioM4a}, 2));
    auto* panel = m_window->findChild<ProfileListFrame*>();
    QSignalSpy sizes(m_window, &MyMainWindow::sentSizeAndRatioToEditorDialog);
    const auto lastSize = [&] {
        const QList<QVariant> last = sizes.takeLast();
        return QStringLiteral("%1x%2%3")
            .arg(last.at(0).toInt())
            .arg(last.at(1).toInt())
            .arg(last.at(2).toString());
    };

    LnkData* audioOnly = findLink([](AVBased::IProfile* profile) {
        return profile->GetFormat()->GetStreamKind() == AVBased::PROFILE_STREAMS_AUDIO_ONLY;
    });
    QVERIFY(audioOnly != nullptr);
    emit panel->selectLnkData(*audioOnly);
    QVERIFY(selectRow(0));
    m_window->ReadProfileSizeInfoForCrop();
    QCOMPARE(lastSize(), QStringLiteral("0x0"));

    LnkData* original = findLink([](AVBased::IProfile* profile) {
        return profile->GetFormat()->GetStreamKind() != AVBased::PROFILE_STREAMS_AUDIO_ONLY &&
               profile->GetFormat()->GetProfileType() == AVBased::PROFILE_TYPE_NORMAL &&
               profile->GetVideo() != nullptr && profile->GetVideo()->GetWidth() == 0;
    });
    QVERIFY(original != nullptr);
    {
        emit panel->selectLnkData(*original);
        QVERIFY(selectRow(0));
        m_window->ReadProfileSizeInfoForCrop();
        QCOMPARE(lastSize(), QStringLiteral("160x120 (Original)"));
        // A task without video is shown at a fixed size.
        QVERIFY(selectRow(1));
        QCOMPARE(m_window->selectedItem()->GetKind(), int(TaskItem::KIND_AUDIO_FILE));
        m_window->ReadProfileSizeInfoForCrop();
        QCOMPARE(lastSize(), QStringLiteral("600x480 (Original)"));
    }

    LnkData* automatic = findLink([](AVBased::IProfile* profile) {
        return profile->GetFormat()->GetStreamKind() != AVBased::PROFILE_STREAMS_AUDIO_ONLY &&
               profile->GetVideo() != nullptr && profile->GetVideo()->GetWidth() == -1;
    });
    QVERIFY(automatic != nullptr);
    {
        emit panel->selectLnkData(*automatic);
        QVERIFY(selectRow(0));
        m_window->ReadProfileSizeInfoForCrop();
        QVERIFY(!sizes.isEmpty());
        const QList<QVariant> last = sizes.takeLast();
        QVERIFY(last.at(0).toInt() > 0 && last.at(1).toInt() > 0);
        QCOMPARE(last.at(2).toString(), QStringLiteral(" (Auto)"));
        std::unique_ptr<QObject> answer(m_window->AutoDeviceProfileForEditor());
        QVERIFY(answer != nullptr);
        QCOMPARE(answer->property("width").toInt(), last.at(0).toInt());
    }
}
