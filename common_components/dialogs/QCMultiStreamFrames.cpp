#include "QCMultiStreamFrames.h"

#include <QCheckBox>
#include <QEvent>

#include "AVBased/avbase_types.h"
#include "AVBased/profile.h"
#include "QCMultiStreamChoices.h"
#include "QCMultiStreamInfo.h"
#include "QCMultiStreamManager.h"
#include "ui_QCMultiStreamFrameAudio.h"
#include "ui_QCMultiStreamFrameSubtitle.h"
#include "ui_QCMultiStreamFrameVideo.h"

namespace {

QString utf8(const char* text) {
    return text != nullptr ? QString::fromUtf8(text) : QString();
}

// The record's settings are read only with a profile to offer choices.
AVBased::IProfile* profileOf(QCMultiStreamManager* manager) {
    return manager != nullptr ? manager->GetProfile() : nullptr;
}

// The "Check" and "Encode" boxes of an audio or subtitle row and the frame
// of its settings, which is open when the stream is re-encoded.
struct TrackBoxes {
    QCheckBox* enable;
    QCheckBox* encode;
    QWidget* settings;

    void show(const QCMultiStreamInfo* info, QCMultiStreamManager* manager) const {
        enable->setChecked(info->IsEnabled());
        encode->setEnabled(info->IsEnabled());
        encode->setChecked(info->IsEncode());
        encode->setVisible(manager->IsEncodeChoice(info));
        enableClicked(info->IsEnabled());
    }
    void enableClicked(bool checked) const {
        encode->setEnabled(checked);
        settings->setEnabled(encode->isChecked() && encode->isEnabled());
    }
    void setChecked(bool checked) const {
        enable->setChecked(checked);
        enableClicked(checked);
    }
    void save(QCMultiStreamInfo* info) const {
        info->SetEnabled(enable->isChecked());
        info->SetEncode(encode->isChecked());
    }
};

}  // namespace

// ---- Video -------------------------------------------------------------------

QCMultiStreamFrameVideo::QCMultiStreamFrameVideo(QWidget* parent)
    : QFrame(parent), ui(new Ui_QCMultiStreamFrameVideo) {
    ui->setupUi(this);
    ui->frameParmeVideo->setEnabled(false);
}

QCMultiStreamFrameVideo::~QCMultiStreamFrameVideo() = default;

void QCMultiStreamFrameVideo::SetStreamInfo(QCMultiStreamInfo* info,
                                            QCMultiStreamManager* manager) {
    AVBased::IProfile* profile = profileOf(manager);
    if (info == nullptr || profile == nullptr) {
        return;
    }
    m_pInfo = info;
    showStreamName();
    ui->cbVideoEncode->setEnabled(true);
    ui->cbVideoEncode->setChecked(info->IsEncode());
    ui->frameParmeVideo->setEnabled(info->IsEncode());
    ui->cbVideoEncode->setVisible(manager->IsEncodeChoice(info));
    using Choices = QCMultiStreamChoices;
    Choices::FillComboBox(Choices::VIDEO_CODEC, profile->GetVideoCodecChoices(), ui->cmbVideoCodec,
                          info->videoCodec);
    Choices::FillComboBox(Choices::VIDEO_BITRATE, profile->GetVideoBitrateChoices(),
                          ui->cmbVideoBitrate, info->videoBitrate);
    Choices::FillComboBox(Choices::VIDEO_SIZE, profile->GetSizeChoices(), ui->cmbVideoSize,
                          info->videoSize);
    Choices::FillComboBox(Choices::VIDEO_FRAME_RATE, profile->GetFrameRateChoices(),
                          ui->cmbVideoFrameRate, info->videoFrameRate);
}

void QCMultiStreamFrameVideo::showStreamName() {
    const AVBased::StreamInfo* stream = m_pInfo != nullptr ? m_pInfo->GetStreamInfo() : nullptr;
    if (stream == nullptr) {
        return;
    }
    ui->labelVideoStreamName->setText(tr("Video  %1  %2x%3", "视频  %1  %2x%3")
                                          .arg(utf8(stream->codec), QString::number(stream->width),
                                               QString::number(stream->height)));
}

void QCMultiStreamFrameVideo::SaveStreamInfo() {
    if (m_pInfo == nullptr) {
        return;
    }
    using Choices = QCMultiStreamChoices;
    m_pInfo->videoCodec = Choices::ComboValue(ui->cmbVideoCodec, m_pInfo->videoCodec);
    m_pInfo->videoSize = Choices::ComboValue(ui->cmbVideoSize, m_pInfo->videoSize);
    m_pInfo->videoBitrate = Choices::ComboValue(ui->cmbVideoBitrate, m_pInfo->videoBitrate);
    m_pInfo->videoFrameRate = Choices::ComboValue(ui->cmbVideoFrameRate, m_pInfo->videoFrameRate);
    m_pInfo->SetEnabled(true);
    m_pInfo->SetEncode(ui->cbVideoEncode->isChecked());
}

void QCMultiStreamFrameVideo::on_cbVideoEncode_clicked(bool checked) {
    ui->frameParmeVideo->setEnabled(checked);
}

void QCMultiStreamFrameVideo::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange && ui != nullptr) {
        ui->retranslateUi(this);
        showStreamName();
    }
    QFrame::changeEvent(event);
}

// ---- Audio -------------------------------------------------------------------

QCMultiStreamFrameAudio::QCMultiStreamFrameAudio(QWidget* parent)
    : QFrame(parent), ui(new Ui_QCMultiStreamFrameAudio) {
    ui->setupUi(this);
    ui->frameParmeAudio->setEnabled(false);
}

QCMultiStreamFrameAudio::~QCMultiStreamFrameAudio() = default;

void QCMultiStreamFrameAudio::SetStreamInfo(QCMultiStreamInfo* info,
                                            QCMultiStreamManager* manager) {
    AVBased::IProfile* profile = profileOf(manager);
    if (info == nullptr || profile == nullptr) {
        return;
    }
    m_pInfo = info;
    showStreamName();
    TrackBoxes{ui->cbAudioEnable, ui->cbAudioEncode, ui->frameParmeAudio}.show(info, manager);
    using Choices = QCMultiStreamChoices;
    Choices::FillComboBox(Choices::AUDIO_CODEC, profile->GetAudioCodecChoices(), ui->cmbAudioCodec,
                          info->audioCodec);
    Choices::FillComboBox(Choices::AUDIO_BITRATE, profile->GetAudioBitrateChoices(),
                          ui->cmbAudioBitrate, info->audioBitrate);
    Choices::FillComboBox(Choices::AUDIO_SAMPLE_RATE, profile->GetSampleRateChoices(),
                          ui->cmbAudioSampleRate, info->audioSampleRate);
    Choices::FillComboBox(Choices::AUDIO_CHANNELS, profile->GetChannelChoices(),
                          ui->cmbAudioChannels, info->audioChannels);
}

void QCMultiStreamFrameAudio::showStreamName() {
    const AVBased::StreamInfo* stream = m_pInfo != nullptr ? m_pInfo->GetStreamInfo() : nullptr;
    if (stream == nullptr) {
        return;
    }
    ui->labelAudioStreamName->setText(
        tr("Audio  %1  %2 Channles  %3", "音频  %1  %2 声道  %3")
            .arg(utf8(stream->codec), QString::number(stream->channels), utf8(stream->language)));
}

void QCMultiStreamFrameAudio::SaveStreamInfo() {
    if (m_pInfo == nullptr) {
        return;
    }
    using Choices = QCMultiStreamChoices;
    m_pInfo->audioCodec = Choices::ComboValue(ui->cmbAudioCodec, m_pInfo->audioCodec);
    m_pInfo->audioSampleRate =
        Choices::ComboValue(ui->cmbAudioSampleRate, m_pInfo->audioSampleRate);
    m_pInfo->audioChannels = Choices::ComboValue(ui->cmbAudioChannels, m_pInfo->audioChannels);
    m_pInfo->audioBitrate = Choices::ComboValue(ui->cmbAudioBitrate, m_pInfo->audioBitrate);
    TrackBoxes{ui->cbAudioEnable, ui->cbAudioEncode, ui->frameParmeAudio}.save(m_pInfo);
}

void QCMultiStreamFrameAudio::SetStreamChecked(bool checked) {
    TrackBoxes{ui->cbAudioEnable, ui->cbAudioEncode, ui->frameParmeAudio}.setChecked(checked);
}

void QCMultiStreamFrameAudio::on_cbAudioEnable_clicked(bool checked) {
    TrackBoxes{ui->cbAudioEnable, ui->cbAudioEncode, ui->frameParmeAudio}.enableClicked(checked);
}

void QCMultiStreamFrameAudio::on_cbAudioEncode_clicked(bool checked) {
    ui->frameParmeAudio->setEnabled(checked);
}

void QCMultiStreamFrameAudio::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange && ui != nullptr) {
        ui->retranslateUi(this);
        showStreamName();
    }
    QFrame::changeEvent(event);
}

// ---- Subtitles ---------------------------------------------------------------

QCMultiStreamFrameSubtitle::QCMultiStreamFrameSubtitle(QWidget* parent)
    : QFrame(parent), ui(new Ui_QCMultiStreamFrameSubtitle) {
    ui->setupUi(this);
    ui->frameParmeSubtitle->setEnabled(false);
    fillCodecBox();
}

QCMultiStreamFrameSubtitle::~QCMultiStreamFrameSubtitle() = default;

void QCMultiStreamFrameSubtitle::fillCodecBox() {
    ui->cmbSubtitleCodec->clear();
    ui->cmbSubtitleCodec->addItem(tr("DVD Subtitle", "DVD 字幕"));
}

void QCMultiStreamFrameSubtitle::SetStreamInfo(QCMultiStreamInfo* info,
                                               QCMultiStreamManager* manager) {
    if (info == nullptr || manager == nullptr) {
        return;
    }
    m_pInfo = info;
    showStreamName();
    TrackBoxes{ui->cbSubtitleEnable, ui->cbSubtitleEncode, ui->frameParmeSubtitle}.show(info,
                                                                                        manager);
}

void QCMultiStreamFrameSubtitle::showStreamName() {
    const AVBased::StreamInfo* stream = m_pInfo != nullptr ? m_pInfo->GetStreamInfo() : nullptr;
    if (stream == nullptr) {
        return;
    }
    ui->labelSubtitleStreamName->setText(tr("Subtitles-%1", "字幕-%1").arg(utf8(stream->language)));
}

void QCMultiStreamFrameSubtitle::SaveStreamInfo() {
    if (m_pInfo == nullptr) {
        return;
    }
    TrackBoxes{ui->cbSubtitleEnable, ui->cbSubtitleEncode, ui->frameParmeSubtitle}.save(m_pInfo);
}

void QCMultiStreamFrameSubtitle::SetStreamChecked(bool checked) {
    TrackBoxes{ui->cbSubtitleEnable, ui->cbSubtitleEncode, ui->frameParmeSubtitle}.setChecked(
        checked);
}

void QCMultiStreamFrameSubtitle::on_cbSubtitleEnable_clicked(bool checked) {
    TrackBoxes{ui->cbSubtitleEnable, ui->cbSubtitleEncode, ui->frameParmeSubtitle}.enableClicked(
        checked);
}

void QCMultiStreamFrameSubtitle::on_cbSubtitleEncode_clicked(bool checked) {
    ui->frameParmeSubtitle->setEnabled(checked);
}

void QCMultiStreamFrameSubtitle::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange && ui != nullptr) {
        ui->retranslateUi(this);
        fillCodecBox();
        showStreamName();
    }
    QFrame::changeEvent(event);
}
