// The stream choice of a selected DVD title or chapter: the audio box lists
// the title's audio tracks by their descriptions, the subtitle box its
// subpictures counted from 1; a choice is written into the item as the
// track's number and switched at once on the source the preview has open.
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QLabel>
#include <QSignalBlocker>

#include "AVBased/avsource.h"
#include "DVDItem.h"
#include "mymainwindow.h"
#include "sysutils_sync.h"
#include "ui_mymainwindow.h"

// Fills the subtitle and audio boxes from a DVD title's tracks and carries a choice from a box
// into the item and on to the open source. An audio entry's position is its track number; the
// subtitle box starts with "None", so its entry n stands for subpicture n - 1, and -1 means none.
// The change methods store a new number and call applyToOpenSource, which reaches switchDVDTracks
// only for the selected item that is also playing. There the stored choice is looked up again and
// set under the item's mutex.
void MyMainWindow::updateUIInfoForDVD() {
    auto* item = dynamic_cast<DVDItem*>(m_pSelectedItem);
    if (item == nullptr || !item->IsDVDKind()) {
        return;
    }
    qDebug("updateUIInfoForDVD");
    updatePlayFrameUIForBDDVD(item->GetKind());
    ui->inputFrame->show();
    ui->subtitleLabel->show();
    ui->subtitleComboBox->show();
    ui->audioLabel->show();
    ui->audioComboBox->show();
    ui->videoLabel->hide();
    ui->videoComboBox->hide();
    // A whole disc returns before the item or the entries are touched, so its stored choice stays
    // as it is.
    if (item->GetKind() == TaskItem::KIND_DVD_DISC) {
        ui->subtitleComboBox->setEnabled(false);
        ui->cbxForcesubtitles->hide();
        ui->cbxForcesubtitles->setEnabled(false);
        ui->audioComboBox->setEnabled(false);
        return;
    }
    ui->subtitleComboBox->setEnabled(true);
    ui->cbxForcesubtitles->show();
    ui->audioComboBox->setEnabled(true);
    ui->videoComboBox->setEnabled(false);
    const AVBased::DVDTitle* title = item->getTitle();
    const int savedSubtitle = item->GetCurrentSubtitle();
    const int savedAudio = item->GetCurrentAudio();
    // The cap bounds the index into the title's subtitles; without a title the count is 0 and only
    // "None" is listed.
    const int subtitles =
        title != nullptr ? qMin(title->subtitleCount, AVBased::DVD_MAX_SUBTITLE_STREAMS) : 0;
    const int audios =
        title != nullptr ? qMin(title->audioCount, AVBased::DVD_MAX_AUDIO_STREAMS) : 0;

    // Refilled with their signals blocked, as the media-file boxes are; the
    // saved choice is applied once at the end.
    {
        QComboBox* box = ui->subtitleComboBox;
        const QSignalBlocker blocker(box);
        box->clear();
        box->addItem(tr("None", "无"));
        for (int i = 0; i < subtitles; ++i) {
            const char* language = title->subtitles[i].language;
            box->addItem(QStringLiteral("[%1]%2").arg(i + 1).arg(
                QString::fromUtf8(language != nullptr ? language : "").trimmed()));
        }
        // Of 2 subtitles, a saved 1 selects entry 2, labelled [2]; a saved 2 is out of range and
        // selects "None".
        const int current = savedSubtitle >= 0 && savedSubtitle < subtitles ? savedSubtitle : -1;
        item->SetCurrentSubtitle(current);
        box->setCurrentIndex(current + 1);
        setDropDownWidth(box);
    }
    {
        QComboBox* box = ui->audioComboBox;
        const QSignalBlocker blocker(box);
        box->clear();
        for (int i = 0; i < audios; ++i) {
            const char* description = title->audios[i].description;
            box->addItem(QString::fromUtf8(description != nullptr ? description : "").trimmed());
        }
        // Comes after the refill because the width is measured from the entries.
        setDropDownWidth(box);
        if (box->count() == 0) {
            box->setEnabled(false);
            item->SetCurrentAudio(-1);
        } else {
            // There is no "None" for sound, so a saved number out of range falls back to the first
            // track.
            const int current = savedAudio >= 0 && savedAudio < audios ? savedAudio : 0;
            box->setCurrentIndex(current);
            item->SetCurrentAudio(current);
        }
    }
    // Needed here because the blocked signals kept the subtitle handler from running; it reads the
    // index set above.
    updateCbxForcedsubtilteState();
}

void MyMainWindow::changeAudioForDVDItem(DVDItem* item) {
    // An empty box gives -1, the same number the refill stores for a title without audio.
    const int number = ui->audioComboBox->currentIndex();
    if (number != item->GetCurrentAudio()) {
        item->SetCurrentAudio(number);
        applyToOpenSource(item);
    }
}

void MyMainWindow::changeSubtitleForDVDItem(DVDItem* item) {
    const int entry = ui->subtitleComboBox->currentIndex();
    // Entry 3 gives 2 and "None" gives -1; a box with no current entry also gives -1 instead of
    // -2.
    const int number = entry < 0 ? -1 : entry - 1;
    if (number != item->GetCurrentSubtitle()) {
        item->SetCurrentSubtitle(number);
        applyToOpenSource(item);
    }
}

void MyMainWindow::switchDVDTracks(DVDItem* item) {
    if (item->GetAVSource() == nullptr) {
        return;
    }
    const AVBased::DVDSubtitleInfo* subtitle = item->getCurrentSubtitleInfo();
    int subtitleId = subtitle != nullptr ? subtitle->id : -1;
    // The forced mark travels as a bit within the stream id, so it is added only to a real id.
    if (subtitleId >= 0 && item->IsForceSubtitles()) {
        subtitleId |= AVBased::STREAM_ID_FORCED_BIT;
    }
    // The player reads the source on its own threads.
    TarvoBased::CXMutexLocker lock(item->GetMutex());
    // Fetched again under the lock, since the source may have gone between the first check and
    // getting the mutex.
    AVBased::IAVSource* source = item->GetAVSource();
    if (source == nullptr) {
        return;
    }
    // The cast relies on the requested interface constant, so the two must be changed together.
    auto* control = static_cast<AVBased::IDVDControl*>(
        source->GetInterface(AVBased::SOURCE_INTERFACE_DVD_CONTROL));
    if (control == nullptr) {
        return;
    }
    control->SetSubtitleStreamID(subtitleId);
    // Sound is switched by track number, not by stream id; without a current track the source's
    // sound is left alone.
    if (item->getCurrentAudioInfo() != nullptr) {
        control->SetAudioTrack(item->GetCurrentAudio());
    }
}
