// The Audio Editor and Subtitle pages and the preview volume: the audio
// settings travel to the task only, except the volume, which also scales the
// preview's sound; a subtitle file goes into the subtitle painter at once
// and shows in the output preview while its box is checked.
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <cmath>

#include "AVBased/subtitle.h"
#include "CAppSettings.h"
#include "MyVideoEditorDialogClass.h"
#include "TaskItem.h"
#include "VideoEditorDialog.h"
#include "messageutils.h"

namespace {

// The three groups of the replacement sound's filter, as one line.
QString soundFilter() {
    // The groups are joined by blanks, not by ";;", so the file dialog offers them as a single
    // filter entry instead of three.
    const QString gap(61, QLatin1Char(' '));
    return QStringLiteral(
               "*.mp3 *.aac *.ac3 *.ts *.tp *.trp *.m2ts *.mpg *.mpeg *.vob *.m4v "
               "*.mov *.mp4 *.mkv") +
           gap +
           QStringLiteral(
               "*.mp3 *.flv *.avi *.divx *.3gp *.mwv *.wma *.m4a *.mp2 *.mpa *.aac "
               "*.wav *.au *mp2") +
           gap +
           QStringLiteral(
               "*.ac3 *.flac *.ape *.ogg *.8svx *.aiff *.aif *.caf *.dts *.smv *.tta "
               "*.voc *.goa");
}

// The folder of path when it names one; otherwise fallback.
QString startFolder(const QString& path, const QString& fallback) {
    // Only an empty path leads to the fallback; whether the folder still exists is not checked
    // here.
    return path.isEmpty() ? fallback : QFileInfo(path).absolutePath();
}

}  // namespace

void VideoEditorDialog::SetAudioEdit(bool enabled, bool replace, bool remove, const QString& file,
                                     bool loop, bool fade, int fadeIn, int fadeOut, double volume) {
    ui->AudioEditorGroupBox->setChecked(enabled);
    // One of the two radio buttons is always on (unticking the one that is
    // on does nothing): a task that asks for neither, as a new task does,
    // shows Replace, as the page starts, not the last task's choice.
    (remove && !replace ? ui->rbtAudioRemove : ui->rbtAudioReplace)->setChecked(true);
    ui->audioReplaceAudioPathLineEdit->setText(file);
    ui->audioReplaceLoopCheckBox->setChecked(loop);
    // setChecked() does not emit clicked(), so the handler is called by hand. It reads the radio
    // buttons, which therefore have to be set before it.
    on_AudioEditorGroupBox_clicked(enabled);
    // The factor becomes whole percent with the fraction cut off: 1.5 gives 150.
    const int percent = static_cast<int>(std::trunc(volume * 100.0));
    ui->effectVolumeSlider->setValue(percent);
    // setValue() emits valueChanged() only when the value really changes, so this call brings the
    // mirror and the label up to date in either case. The value is read back because the slider
    // keeps it within its own range.
    on_effectVolumeSlider_valueChanged(ui->effectVolumeSlider->value());
    ui->gBAudioFade->setChecked(fade);
    ui->spBFadeIn->setValue(fadeIn);
    ui->spBFadeOut->setValue(fadeOut);
}

// Reads the widgets, not the task, so it returns what the page shows at the moment. The volume
// goes back from percent to a factor: 150 on the slider gives 1.5.
VideoEditorDialog::AudioValues VideoEditorDialog::GetAudioEdit() const {
    AudioValues v;
    v.enabled = ui->AudioEditorGroupBox->isChecked();
    v.replace = ui->rbtAudioReplace->isChecked();
    v.remove = ui->rbtAudioRemove->isChecked();
    v.file = ui->audioReplaceAudioPathLineEdit->text();
    v.loop = ui->audioReplaceLoopCheckBox->isChecked();
    v.fade = ui->gBAudioFade->isChecked();
    v.fadeIn = ui->spBFadeIn->value();
    v.fadeOut = ui->spBFadeOut->value();
    v.volume = ui->effectVolumeSlider->value() / 100.0;
    return v;
}

// Returns false only when it has just unticked the group box; with ask false, or with the box
// already off, it changes nothing and returns true.
bool VideoEditorDialog::UncheckAudioEditor(bool ask) {
    if (ask && ui->AudioEditorGroupBox->isChecked()) {
        ui->AudioEditorGroupBox->setChecked(false);
        updateAudioControls();
        return false;
    }
    return true;
}

void VideoEditorDialog::updateAudioControls() {
    // The path, its browse button and the loop box matter only for a replacement sound, so they
    // need both the group box and Replace. Call this after changing either one by code, since no
    // clicked() handler runs then.
    const bool path = ui->AudioEditorGroupBox->isChecked() && ui->rbtAudioReplace->isChecked();
    ui->audioReplaceAudioPathLineEdit->setEnabled(path);
    ui->audioReplaceBrowseButton->setEnabled(path);
    ui->audioReplaceLoopCheckBox->setEnabled(path);
}

void VideoEditorDialog::on_AudioEditorGroupBox_clicked(bool checked) {
    // Remove and Fade exclude each other, yet both can be set while the group box is off.
    // Switching the box on settles it without a message: Fade stays and Replace takes over from
    // Remove.
    if (checked && ui->rbtAudioRemove->isChecked() && ui->gBAudioFade->isChecked()) {
        ui->rbtAudioReplace->setChecked(true);
    }
    updateAudioControls();
}

void VideoEditorDialog::on_rbtAudioReplace_clicked(bool checked) {
    ui->audioReplaceAudioPathLineEdit->setEnabled(checked);
    ui->audioReplaceBrowseButton->setEnabled(checked);
    ui->audioReplaceLoopCheckBox->setEnabled(checked);
}

void VideoEditorDialog::on_rbtAudioRemove_clicked(bool checked) {
    // This condition and the one below are opposites, so a click runs exactly one block: either
    // Remove holds and the path controls go grey, or Fade is on and the choice falls back to
    // Replace.
    if (!checked || !ui->gBAudioFade->isChecked()) {
        ui->audioReplaceAudioPathLineEdit->setEnabled(false);
        ui->audioReplaceBrowseButton->setEnabled(false);
        ui->audioReplaceLoopCheckBox->setEnabled(false);
    }
    if (checked && ui->gBAudioFade->isChecked()) {
        Tarvo::Utililty_Qt::notifyUser(
            tr("Audio Remove and Audio Fade can not be applied simultaneously, please cancel "
               "either.",
               "无法同时应用移除音频和音频淡入淡出，请取消其中之一。"),
            QString(), QMessageBox::Ok, QMessageBox::Warning, QString());
        ui->rbtAudioReplace->setChecked(true);
        updateAudioControls();
    }
}

void VideoEditorDialog::on_gBAudioFade_clicked(bool checked) {
    // No conflict is reported while the group box is off; on_AudioEditorGroupBox_clicked() deals
    // with it later. As in on_rbtAudioRemove_clicked(), the newer choice gives way, which here is
    // Fade.
    if (checked && ui->AudioEditorGroupBox->isChecked() && ui->rbtAudioRemove->isChecked()) {
        Tarvo::Utililty_Qt::notifyUser(
            tr("Audio Remove and Audio Fade can not be applied simultaneously, please cancel "
               "either.",
               "无法同时应用移除音频和音频淡入淡出，请取消其中之一。"),
            QString(), QMessageBox::Ok, QMessageBox::Warning, QString());
        ui->gBAudioFade->setChecked(false);
    }
}

void VideoEditorDialog::on_audioReplaceBrowseButton_clicked() {
    // The dialog starts at the file stored in the task, not at the text in the line edit, which
    // may differ from it.
    const QString current =
        m_pCurrentTask != nullptr ? m_pCurrentTask->GetAudioReplaceFile() : QString();
    const QString chosen = QFileDialog::getOpenFileName(
        this, tr("Open", "打开"), startFolder(current, g_appSettings.GetUserMusicPath()),
        soundFilter());
    // A cancelled dialog returns an empty string, and the old path then stays.
    if (!chosen.isEmpty()) {
        ui->audioReplaceAudioPathLineEdit->setText(QDir::toNativeSeparators(chosen));
    }
}

void VideoEditorDialog::resetAudio() {
    // Off, Replace, no file, loop on, no fade, volume 1.0. Going through SetAudioEdit() also puts
    // the preview's volume back to 100%.
    SetAudioEdit(false, true, false, QString(), true, false, 0, 0, 1.0);
}

void VideoEditorDialog::on_AudioResetButton_clicked() {
    resetAudio();
}

void VideoEditorDialog::on_AudioApplytoAllButton_clicked() {
    emit audioApplyToAll();
}

void VideoEditorDialog::on_effectVolumeSlider_valueChanged(int value) {
    // The player's sound thread reads the mirror, never the slider.
    m_nVolumePercent.store(value);
    ui->effectVolumePercentLabel->setText(QString::number(value) + QStringLiteral("%"));
}

void VideoEditorDialog::SetSubtitle(bool enabled, const QString& file) {
    ui->cbSubTitle->setChecked(enabled);
    ui->lineEditSubTitlePath->setText(file);
    // The handler takes the path from the line edit, so the text has to be set before this call.
    on_cbSubTitle_clicked(enabled);
}

void VideoEditorDialog::GetSubtitle(bool& enabled, QString& file) const {
    enabled = ui->cbSubTitle->isChecked();
    file = ui->lineEditSubTitlePath->text().trimmed();
}

void VideoEditorDialog::loadSubtitleFile(const QString& path) {
    // The lock is held for the whole load, so any other code that takes it waits until the file is
    // read.
    std::lock_guard<std::mutex> lock(m_subtitleLock);
    if (m_pSubtitlePainter == nullptr) {
        return;
    }
    // An empty path is the request to unload. A failed load is only logged; the caller is not
    // told.
    if (path.isEmpty()) {
        m_pSubtitlePainter->Unload();
    } else if (!m_pSubtitlePainter->Load(path.toUtf8().constData())) {
        qWarning("%s: %s cannot be loaded", Q_FUNC_INFO, qUtf8Printable(path));
    }
}

void VideoEditorDialog::on_cbSubTitle_clicked(bool checked) {
    ui->frameSubTitle->setEnabled(checked);
    const QString path = ui->lineEditSubTitlePath->text().trimmed();
    if (checked && !path.isEmpty()) {
        loadSubtitleFile(path);
    } else if (!checked) {
        loadSubtitleFile(QString());
    }
    // Comes after the painter has changed, whichever branch was taken.
    refreshSnapshot();
}

void VideoEditorDialog::on_btnBrowseSubtitleFiles_clicked() {
    const QString current =
        m_pCurrentTask != nullptr ? m_pCurrentTask->GetSubtitleFile() : QString();
    const QString chosen = QFileDialog::getOpenFileName(
        this, tr("Open", "打开"), startFolder(current, g_appSettings.GetUserDocumentsPath()),
        QStringLiteral("*.srt *.ssa *.ass"));
    if (chosen.isEmpty()) {
        return;
    }
    ui->lineEditSubTitlePath->setText(QDir::toNativeSeparators(chosen));
    // Setting the text by code does not run on_cbSubTitle_clicked(), so the file is loaded here,
    // with the path as the dialog gave it.
    loadSubtitleFile(chosen);
}
