// The stream choice of a selected Blu-ray title, chapter or stream file: the
// audio and subtitle boxes list its streams as a media file's are listed
// (language, codec and id; subtitles counted from 0); a title's streams are
// those of all its clips. A choice is written into the item and switched at once on the
// source the preview has open; a root only shows the boxes, disabled.
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QLabel>

#include "AVBased/avsource.h"
#include "BDItem.h"
#include "StreamSelection.h"
#include "mymainwindow.h"
#include "sysutils_sync.h"
#include "ui_mymainwindow.h"

void MyMainWindow::updateUIInfoForBD() {
    auto* item = dynamic_cast<BDItem*>(m_pSelectedItem);
    if (item == nullptr || !item->IsBDKind()) {
        return;
    }
    qDebug("updateUIInfoForBD");
    updatePlayFrameUIForBDDVD(item->GetKind());
    ui->inputFrame->show();
    ui->subtitleLabel->show();
    ui->subtitleComboBox->show();
    ui->cbxForcesubtitles->show();
    ui->audioLabel->show();
    ui->audioComboBox->show();
    ui->videoLabel->hide();
    ui->videoComboBox->hide();
    const int kind = item->GetKind();
    if (kind == TaskItem::KIND_BD_FILE_MODE_DISC || kind == TaskItem::KIND_BD_TITLE_MODE_DISC) {
        // The boxes keep the previous task's entries, disabled.
        ui->subtitleComboBox->setEnabled(false);
        ui->cbxForcesubtitles->setEnabled(false);
        ui->audioComboBox->setEnabled(false);
        return;
    }
    ui->subtitleComboBox->setEnabled(true);
    ui->audioComboBox->setEnabled(true);
    const int savedAudio = item->GetCurrentAudio();
    const int savedSubtitle = item->GetCurrentSubtitle();
    const AVBased::MovieInfo* movie = item->getCurMovieInfo();
    const StreamSelection selection = item->GetCurStreamSelection();
    item->SetCurrentAudio(fillAudioBox(movie, selection, savedAudio));
    const int subtitle = fillSubtitleBox(movie, selection, savedSubtitle, false);
    item->SetCurrentSubtitle(subtitle);
    if (subtitle != savedSubtitle) {
        applyToOpenSource(item);
    }
    updateCbxForcedsubtilteState();
}

void MyMainWindow::switchBDTracks(BDItem* item) {
    if (item->getAVSource() == nullptr) {
        return;
    }
    int subtitle = item->getCurSubtitleStreamId();
    const int audio = item->getCurAudioStreamId();
    TarvoBased::CXMutexLocker lock(item->GetMutex());
    AVBased::IChangeTrack* tracks = trackSwitchOf(item->getAVSource());
    if (tracks == nullptr) {
        return;
    }
    if (item->IsForceSubtitles() && subtitle >= 0) {
        subtitle |= AVBased::STREAM_ID_FORCED_BIT;
    }
    tracks->SetSubtitleStreamID(subtitle);
    tracks->SetAudioStreamID(audio);
}
