// The main window's stream choice: the audio, video and subtitle boxes of
// the input bar show the streams of the selected media-file task (DVD
// titles: mymainwindow_streams_dvd.cpp) and write
// the user's choice back into it, switching the streams of the source the
// preview has open at once; and the multi-stream settings' "apply to all".
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QFontMetrics>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>

#include "AVBased/avsource.h"
#include "BDItem.h"
#include "DVDItem.h"
#include "PreviewFrame.h"
#include "QCMultiStream.h"
#include "QCMultiStreamInfo.h"
#include "TaskItem.h"
#include "TaskItemTreeView.h"
#include "VideoItem.h"
#include "mymainwindow.h"
#include "sysutils_sync.h"
#include "ui_mymainwindow.h"

namespace {

constexpr int kLanguageWidth = 12;
constexpr int kCodecWidth = 6;
// Room around the longest entry, in widths of "x".
constexpr int kDropDownMarginX = 7;
constexpr int kIconTextGap = 4;

QString hexId(int id) {
    QString text;
    text.setNum(id, 16);
    return text;
}

QString utf8(const char* text) {
    return text != nullptr ? QString::fromUtf8(text) : QString();
}

int idOf(const AVBased::StreamInfo* stream) {
    return stream != nullptr ? stream->id : -1;
}

// saved when it is an entry of a box with count entries, else the first.
int clampChoice(int saved, int count) {
    return saved >= 0 && saved < count ? saved : 0;
}

// saved when it is a subtitle of count, else none.
int clampSubtitle(int saved, int count) {
    return saved >= 0 && saved < count ? saved : -1;
}

// The least width of a stream box: a few characters of its entry beside the
// arrow. A box is as wide as its entries where its row has room; a row too
// narrow for them (a title's subtitles and sound tracks beside the forced
// subtitles box) shrinks the boxes to this instead of drawing one over its
// neighbour. The drop-down list still shows the entries whole.
int leastBoxWidth(const QComboBox& box) {
    constexpr int kLeastCharacters = 5;
    QStyleOptionComboBox option;
    option.initFrom(&box);
    const QFontMetrics metrics = box.fontMetrics();
    const QSize text(metrics.horizontalAdvance(QLatin1Char('x')) * kLeastCharacters,
                     metrics.height());
    return box.style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, &box).width();
}

}  // namespace

void MyMainWindow::connectStreamControls() {
    // Each box follows its entries (see setDropDownWidth) as far as its row
    // has room.
    for (QComboBox* box : {ui->audioComboBox, ui->videoComboBox, ui->subtitleComboBox}) {
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        box->setMinimumWidth(leastBoxWidth(*box));
    }
    // Entries drawn by the style sheet's item rules: a subtitle the output
    // cannot carry shows greyed (mymainwindow_subtitlefit.cpp).
    ui->subtitleComboBox->setItemDelegate(new QStyledItemDelegate(ui->subtitleComboBox));
    // currentIndexChanged(int): the overload the slots are named after.
    connect(ui->audioComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MyMainWindow::on_audioComboBox_currentIndexChanged);
    connect(ui->videoComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MyMainWindow::on_videoComboBox_currentIndexChanged);
    connect(ui->subtitleComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MyMainWindow::on_subtitleComboBox_currentIndexChanged);
    connect(ui->cbxForcesubtitles, &QCheckBox::clicked, this,
            &MyMainWindow::on_cbxForcesubtitles_clicked);
    connect(m_pMultiStreamDialog, &QCMultiStream::SigApplyToAll, this,
            &MyMainWindow::SltMultiStreamSettingApplyToAll);
}

// ---- Filling the boxes -----------------------------------------------------

QString MyMainWindow::audioEntryText(const AVBased::StreamInfo& stream) {
    const QString language = utf8(stream.language);
    if (language.isEmpty()) {
        return hexId(stream.id);
    }
    return QStringLiteral("%1%2 0x%3")
        .arg(language.leftJustified(kLanguageWidth), utf8(stream.codec).leftJustified(kCodecWidth),
             hexId(stream.id));
}

QString MyMainWindow::videoEntryText(int position, const AVBased::StreamInfo& stream) {
    const QString language = utf8(stream.language);
    if (language.isEmpty()) {
        return hexId(stream.id);
    }
    return tr("[%1]%2 0x%3", "[%1]%2 0x%3")
        .arg(QString::number(position), language.leftJustified(kLanguageWidth), hexId(stream.id));
}

QString MyMainWindow::subtitleEntryText(int position, const AVBased::StreamInfo& stream,
                                        bool untaggedNamed) {
    QString language = utf8(stream.language);
    if (untaggedNamed && language.isEmpty()) {
        // A media file's subtitle without a language: "English", with its
        // codec when it names one; none for a codec named "".
        if (stream.codec == nullptr) {
            language = QStringLiteral("English");
        } else if (stream.codec[0] != '\0') {
            language = QStringLiteral("English(%1)").arg(utf8(stream.codec));
        }
    }
    return tr("[%1]%2 0x%3", "[%1]%2 0x%3")
        .arg(QString::number(position), language.leftJustified(kLanguageWidth), hexId(stream.id));
}

void MyMainWindow::updateUIInfoForMKV() {
    auto* item = dynamic_cast<VideoItem*>(m_pSelectedItem);
    if (item == nullptr || !item->IsVideoFileKind()) {
        return;
    }
    qDebug("%s", Q_FUNC_INFO);
    const int savedAudio = item->GetCurrentAudio();
    const int savedVideo = item->GetCurrentVideo();
    const int savedSubtitle = item->GetCurrentSubtitle();
    const AVBased::MovieInfo* movie = item->GetCurMovieInfo();
    const StreamSelection selection = item->GetCurrentStreamSelection();

    // The boxes are refilled with their signals blocked: the change handlers
    // would otherwise store (and switch the open source to) every passing
    // index of the refill. The saved choice is applied once at the end.
    item->SetCurrentAudio(fillAudioBox(movie, selection, savedAudio));
    {
        QComboBox* box = ui->videoComboBox;
        const QSignalBlocker blocker(box);
        box->clear();
        for (int i = 0; i < selection.GetVideoStreamCount(); ++i) {
            if (const AVBased::StreamInfo* stream =
                    VideoItem::StreamAt(movie, selection.GetVideoStreamIndex(i))) {
                box->addItem(videoEntryText(i, *stream));
            }
        }
        box->setEnabled(box->count() > 0);
        const int current = box->count() > 0 ? clampChoice(savedVideo, box->count()) : -1;
        box->setCurrentIndex(current);
        item->SetCurrentVideo(current);
        setDropDownWidth(box);
    }
    const int subtitle = fillSubtitleBox(movie, selection, savedSubtitle, true);
    item->SetCurrentSubtitle(subtitle);
    if (subtitle != savedSubtitle) {
        applyToOpenSource(item);
    }
    updateCbxForcedsubtilteState();
}

int MyMainWindow::fillAudioBox(const AVBased::MovieInfo* movie, const StreamSelection& selection,
                               int saved) {
    QComboBox* box = ui->audioComboBox;
    const QSignalBlocker blocker(box);
    box->clear();
    for (int i = 0; i < selection.GetAudioStreamCount(); ++i) {
        if (const AVBased::StreamInfo* stream =
                VideoItem::StreamAt(movie, selection.GetAudioStreamIndex(i))) {
            box->addItem(audioEntryText(*stream));
        }
    }
    box->setEnabled(box->count() > 0);
    const int current = box->count() > 0 ? clampChoice(saved, box->count()) : -1;
    box->setCurrentIndex(current);
    setDropDownWidth(box);
    return current;
}

int MyMainWindow::fillSubtitleBox(const AVBased::MovieInfo* movie, const StreamSelection& selection,
                                  int saved, bool untaggedNamed) {
    QComboBox* box = ui->subtitleComboBox;
    const QSignalBlocker blocker(box);
    box->clear();
    box->addItem(tr("None", "无"));
    for (int i = 0; i < selection.GetSubtitleStreamCount(); ++i) {
        if (const AVBased::StreamInfo* stream =
                VideoItem::StreamAt(movie, selection.GetSubtitleStreamIndex(i))) {
            box->addItem(subtitleEntryText(i, *stream, untaggedNamed));
            if (!outputTakesSubtitle(*stream)) {
                markSubtitleOutOfReach(box, box->count() - 1);
            }
        }
    }
    box->setEnabled(true);
    int current = clampSubtitle(saved, box->count() - 1);
    if (current >= 0 &&
        !(box->model()->flags(box->model()->index(current + 1, 0)) & Qt::ItemIsEnabled)) {
        current = -1;  // the output could not carry it: none is what comes out
    }
    box->setCurrentIndex(current + 1);
    setDropDownWidth(box);
    return current;
}

void MyMainWindow::setDropDownWidth(QComboBox* box) {
    // The closed box is as wide as its longest entry where the bar has room
    // (AdjustToContents) and shrinks to leastBoxWidth where it has not; the
    // list shows every entry whole.
    if (QAbstractItemView* view = box->view()) {
        view->window()->setFixedWidth(reComputerComboBoxContentsWidth(box));
    }
}

int MyMainWindow::reComputerComboBoxContentsWidth(QComboBox* box) {
    const QFontMetrics metrics(box->font());
    const int x = metrics.horizontalAdvance(QLatin1Char('x'));
    int widest = 0;
    for (int i = 0; i < box->count(); ++i) {
        const int text = metrics.boundingRect(box->itemText(i)).width();
        const QIcon icon = box->itemIcon(i);
        const int width = icon.isNull() ? text : box->iconSize().width() + text + kIconTextGap;
        widest = qMax(widest, width);
    }
    if (box->count() == 0) {
        widest = kDropDownMarginX * x;
    }
    return qMax(widest + kDropDownMarginX * x, box->width());
}

void MyMainWindow::updateCbxForcedsubtilteState() {
    if (m_pSelectedItem == nullptr) {
        return;
    }
    ui->cbxForcesubtitles->setChecked(m_pSelectedItem->IsForceSubtitles());
    ui->cbxForcesubtitles->setEnabled(ui->subtitleComboBox->currentIndex() > 0);
}

// ---- The user's choice -----------------------------------------------------

template <class Item>
void MyMainWindow::storeAudioChoice(Item* item) {
    const int index = qMax(0, ui->audioComboBox->currentIndex());
    if (index != item->GetCurrentAudio()) {
        item->SetCurrentAudio(index);
        applyToOpenSource(item);
    }
}

template <class Item>
void MyMainWindow::storeSubtitleChoice(Item* item) {
    const int entry = ui->subtitleComboBox->currentIndex();
    const int index = entry < 0 ? -1 : entry - 1;
    if (index != item->GetCurrentSubtitle()) {
        item->SetCurrentSubtitle(index);
        applyToOpenSource(item);
    }
}

void MyMainWindow::on_audioComboBox_currentIndexChanged(int) {
    if (auto* bd = dynamic_cast<BDItem*>(m_pSelectedItem)) {
        changeAudioForBDItem(bd);
        return;
    }
    if (auto* dvd = dynamic_cast<DVDItem*>(m_pSelectedItem)) {
        changeAudioForDVDItem(dvd);
        return;
    }
    auto* item = dynamic_cast<VideoItem*>(m_pSelectedItem);
    if (item != nullptr && m_bMKV) {
        changeAudioForMKVItem(item);
    }
}

void MyMainWindow::on_videoComboBox_currentIndexChanged(int) {
    auto* item = dynamic_cast<VideoItem*>(m_pSelectedItem);
    if (item != nullptr && m_bMKV) {
        changeVideoForMKVItem(item);
    }
}

void MyMainWindow::on_subtitleComboBox_currentIndexChanged(int) {
    if (auto* bd = dynamic_cast<BDItem*>(m_pSelectedItem)) {
        changeSubtitleForBDItem(bd);
    }
    if (auto* dvd = dynamic_cast<DVDItem*>(m_pSelectedItem)) {
        changeSubtitleForDVDItem(dvd);
    }
    auto* item = dynamic_cast<VideoItem*>(m_pSelectedItem);
    if (item != nullptr && m_bMKV) {
        changeSubtitleForMKVItem(item);
    }
    // The forced box follows the choice for every kind of task: it is
    // enabled exactly while a subtitle is chosen.
    updateCbxForcedsubtilteState();
}

void MyMainWindow::on_cbxForcesubtitles_clicked(bool checked) {
    if (m_pSelectedItem == nullptr) {
        return;
    }
    m_pSelectedItem->m_bForceSubtitles = checked;
    if (m_pSelectedItem == ui->playerFrame->GetCurPlayTask()) {
        enableSAAImmediately(m_pSelectedItem);
    }
}

void MyMainWindow::changeAudioForMKVItem(VideoItem* item) {
    storeAudioChoice(item);
}

void MyMainWindow::changeVideoForMKVItem(VideoItem* item) {
    const int index = qMax(0, ui->videoComboBox->currentIndex());
    if (index != item->GetCurrentVideo()) {
        item->SetCurrentVideo(index);
        applyToOpenSource(item);
    }
}

void MyMainWindow::changeSubtitleForMKVItem(VideoItem* item) {
    storeSubtitleChoice(item);
}

void MyMainWindow::changeAudioForBDItem(BDItem* item) {
    storeAudioChoice(item);
}

void MyMainWindow::changeSubtitleForBDItem(BDItem* item) {
    storeSubtitleChoice(item);
}

void MyMainWindow::applyToOpenSource(TaskItem* item) {
    // A task that is only selected keeps its choice for its next opening.
    if (item == m_pSelectedItem && item == ui->playerFrame->GetCurPlayTask()) {
        enableSAAImmediately(item);
    }
}

void MyMainWindow::enableSAAImmediately(TaskItem* item) {
    if (auto* bd = dynamic_cast<BDItem*>(item)) {
        switchBDTracks(bd);
        return;
    }
    if (auto* dvd = dynamic_cast<DVDItem*>(item)) {
        switchDVDTracks(dvd);
        return;
    }
    auto* video = dynamic_cast<VideoItem*>(item);
    if (video == nullptr || !video->IsVideoFileKind() || !m_bMKV ||
        video->GetAVSource() == nullptr) {
        return;
    }
    const int subtitle = idOf(video->GetSubtitleStreamInfo());
    const int audio = idOf(video->GetAudioStreamInfo());
    const int videoId = idOf(video->GetVideoStreamInfo());
    // The player reads the source on its own threads.
    TarvoBased::CXMutexLocker lock(video->GetMutex());
    AVBased::IChangeTrack* tracks = trackSwitchOf(video->GetAVSource());
    if (tracks == nullptr) {
        return;
    }
    tracks->SetSubtitleStreamID(subtitle);
    tracks->SetAudioStreamID(audio);
    tracks->SetVideoStreamID(videoId);
}

AVBased::IChangeTrack* MyMainWindow::trackSwitchOf(AVBased::IAVSource* source) {
    return source != nullptr ? static_cast<AVBased::IChangeTrack*>(
                                   source->GetInterface(AVBased::SOURCE_INTERFACE_CHANGE_TRACK))
                             : nullptr;
}

// ---- Apply to all ------------------------------------------------------------

void MyMainWindow::SltMultiStreamSettingApplyToAll() {
    if (m_pSelectedItem == nullptr) {
        return;
    }
    const auto split = [](const QList<QCMultiStreamInfo*>& all, QList<QCMultiStreamInfo*>& video,
                          QList<QCMultiStreamInfo*>& audio) {
        for (QCMultiStreamInfo* info : all) {
            if (info == nullptr) {
                continue;
            }
            if (info->GetStreamType() == AVBased::STREAM_TYPE_VIDEO) {
                video.append(info);
            } else if (info->GetStreamType() == AVBased::STREAM_TYPE_AUDIO) {
                audio.append(info);
            }
        }
    };
    QList<QCMultiStreamInfo*> fromVideo;
    QList<QCMultiStreamInfo*> fromAudio;
    split(m_pSelectedItem->GetStreamInfoList(), fromVideo, fromAudio);
    const bool merge = m_pSelectedItem->IsMergeTracks();

    TaskItemTreeView* view = ui->TaskTreeView;
    for (int row = 0; row < view->GetTaskCount(); ++row) {
        TaskItem* task = view->GetTask(row);
        if (task == nullptr || task == m_pSelectedItem) {
            continue;
        }
        QList<QCMultiStreamInfo*> toVideo;
        QList<QCMultiStreamInfo*> toAudio;
        split(task->GetStreamInfoList(), toVideo, toAudio);
        for (int i = 0; i < qMin(fromVideo.size(), toVideo.size()); ++i) {
            const QCMultiStreamInfo* from = fromVideo.at(i);
            QCMultiStreamInfo* to = toVideo.at(i);
            to->videoCodec = from->videoCodec;
            to->videoSize = from->videoSize;
            to->videoBitrate = from->videoBitrate;
            to->videoFrameRate = from->videoFrameRate;
            to->SetEnabled(from->IsEnabled());
            to->SetEncode(from->IsEncode());
        }
        for (int i = 0; i < qMin(fromAudio.size(), toAudio.size()); ++i) {
            const QCMultiStreamInfo* from = fromAudio.at(i);
            QCMultiStreamInfo* to = toAudio.at(i);
            to->audioCodec = from->audioCodec;
            to->audioSampleRate = from->audioSampleRate;
            to->audioChannels = from->audioChannels;
            to->audioBitrate = from->audioBitrate;
            to->SetEnabled(from->IsEnabled());
            to->SetEncode(from->IsEncode());
        }
        task->SetMergeTracks(merge);
    }
}
