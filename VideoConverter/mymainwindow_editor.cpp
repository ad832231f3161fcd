// The hand-over between the task list and the video editor: Edit checks the
// task and the profile, opens the task's source on the editor's player and
// loads every setting; OK writes them back into the task field by field and
// refreshes its trimmed length and split parts; Cancel writes nothing. Also
// the previews' height and the editor's audio-only switch.
#include <QDebug>
#include <QMessageBox>
#include <QTabWidget>
#include <QToolButton>
#include <cmath>

#include "AVBased/player.h"
#include "AVBased/profile.h"
#include "CAppSettings.h"
#include "MyVideoEditorDialogClass.h"
#include "PlayerEditorOutputFrame.h"
#include "PlayerView.h"
#include "PreviewGeometry.h"
#include "SplitDialogClass.h"
#include "TaskItem.h"
#include "TrimTimes.h"
#include "VideoEditorDialog.h"
#include "messageutils.h"
#include "mymainwindow.h"
#include "ui_mymainwindow.h"

namespace {

constexpr uint32_t kToTheEnd = 0xFFFFFFFFu;

// Profiles the editor cannot serve: stream copies and multi-track outputs.
bool refusesEditing(AVBased::IProfile* profile) {
    AVBased::IProfileFormat* format = profile != nullptr ? profile->GetFormat() : nullptr;
    const int type = format != nullptr ? format->GetProfileType() : AVBased::PROFILE_TYPE_NORMAL;
    return type == AVBased::PROFILE_TYPE_REMUX || type == AVBased::PROFILE_TYPE_MULTI_TRACK ||
           type == AVBased::PROFILE_TYPE_NO_EDIT;
}

}  // namespace

void MyMainWindow::connectEditorDialog() {
    connect(ui->editButton, &QToolButton::clicked, this, &MyMainWindow::on_editButton_clicked);
    connect(m_pEditorDialog, &QDialog::accepted, this, &MyMainWindow::EditDialogOK);
    connect(m_pEditorDialog, &QDialog::rejected, this, &MyMainWindow::EditDialogCancel);
    connect(m_pEditorDialog, &VideoEditorDialog::textWatermarkApplyToAll, this,
            &MyMainWindow::VideoEditorTextWatermarkApplyToAll);
    connect(m_pEditorDialog, &VideoEditorDialog::imgWatermarkApplyToAll, this,
            &MyMainWindow::VideoEditorImgWatermarkApplyToAll);
    connect(m_pEditorDialog, &VideoEditorDialog::effectApplyToAll, this,
            &MyMainWindow::VideoEditorEffectApplyToAll);
    connect(m_pEditorDialog, &VideoEditorDialog::cropApplyToAll, this,
            &MyMainWindow::VideoEditorCropApplyToAll);
    connect(m_pEditorDialog, &VideoEditorDialog::audioApplyToAll, this,
            &MyMainWindow::VideoEditorAudioApplyToAll);
    connect(m_pEditorDialog, &VideoEditorDialog::resizePrivewSignal, this,
            &MyMainWindow::updateEditorFormSize);
    connect(m_pEditorDialog, &VideoEditorDialog::callProfileSettingDialog, this,
            &MyMainWindow::on_profileSettingsButton_clicked);
}

void MyMainWindow::on_editButton_clicked() {
    qDebug("%s", Q_FUNC_INFO);
    TaskItem* task = m_pSelectedItem;
    if (task == nullptr || !task->IsEditable() || m_pEditorDialog == nullptr) {
        return;
    }
    if (refusesEditing(m_pProfile)) {
        QMessageBox box(QMessageBox::NoIcon, productTitle(),
                        tr("Editing feature is not applicable to the current profile.",
                           "编辑功能不适用于当前配置。"),
                        QMessageBox::Ok, this);
        box.exec();
        return;
    }
    VideoEditorDialog* editor = m_pEditorDialog;
    MainUiPlayerClose();
    // The previews start empty (the editor's player was closed when it last
    // closed): a task without pictures shows none, and nothing of the task
    // edited before.
    editor->ClearPreviews();
    // A source that cannot be opened still opens the editor, without a
    // picture.
    SetPlayerAVSource(editor->GetPlayer());
    const int width = static_cast<int>(std::trunc(task->m_dSourceVideoWidth));
    const int height = static_cast<int>(std::trunc(task->m_dSourceVideoHeight));
    enableSAAImmediately(task);
    const bool video = task->HasVideo();
    editor->SetEditEnabled(video);
    editor->setWindowModality(Qt::ApplicationModal);
    editor->GetOutputFrame()->ClearNativePaint();
    editor->showNormal();

    if (video) {
        editor->SetVideoSize(static_cast<unsigned>(std::max(width, 0)),
                             static_cast<unsigned>(std::max(height, 0)),
                             task->GetSourcePixelAspect());
    }
    editor->SetStartTime(task->GetStartTime());
    editor->SetDuration(task->GetDuration());
    editor->SetTrim(static_cast<uint32_t>(task->GetTrimStart()),
                    task->GetTrimEnd() < 0 ? kToTheEnd : static_cast<uint32_t>(task->GetTrimEnd()),
                    task->GetTrimStartFeature(), task->GetTrimEndFeature());
    if (video) {
        const CropRectF crop = task->GetCropRect();
        editor->SetCrop(crop.left, crop.top, crop.right, crop.bottom, task->IsCropKeepAspect());
    }
    editor->SetEffect(task->GetBrightness(), task->GetContrast(), task->GetSaturation(),
                      task->GetEffectId(), task->IsDeinterlace(), task->IsMirror(),
                      task->IsVerticalFlip(), task->IsRotate90Dir1(), task->IsRotate90Dir2(),
                      task->Get3DDepth(), task->Get3DType());
    editor->ParseBoolToEffect(task->IsMirror(), task->IsVerticalFlip(), task->IsRotate90Dir1(),
                              task->IsRotate90Dir2());
    if (video) {
        editor->SetAudioEdit(
            task->IsAudioEditEnabled(), task->IsAudioReplace(), task->IsAudioRemove(),
            task->GetAudioReplaceFile(), task->IsAudioReplaceLoop(), task->IsAudioFadeEnabled(),
            task->GetAudioFadeIn(), task->GetAudioFadeOut(), task->GetAudioVolume());
        VideoEditorDialog::ImageWatermark image;
        image.enabled = task->IsImageWatermarkEnabled();
        image.path = task->GetImageWatermarkPath();
        image.left = task->GetImageWatermarkLeft();
        image.top = task->GetImageWatermarkTop();
        image.width = task->GetImageWatermarkWidth();
        image.height = task->GetImageWatermarkHeight();
        editor->SetImgWatermark(image);
        VideoEditorDialog::TextWatermark text;
        text.enabled = task->IsTextWatermarkEnabled();
        text.text = task->GetTextWatermarkText();
        text.left = task->GetTextWatermarkLeft();
        text.top = task->GetTextWatermarkTop();
        text.fontSize = task->GetTextWatermarkFontSize();
        text.alpha = task->GetTextWatermarkAlpha();
        text.red = task->GetTextWatermarkRed();
        text.green = task->GetTextWatermarkGreen();
        text.blue = task->GetTextWatermarkBlue();
        text.fontFamily = task->GetTextWatermarkFontFamily();
        text.italic = task->GetTextWatermarkItalic();
        text.bold = task->GetTextWatermarkBold();
        text.underline = task->GetTextWatermarkUnderline();
        text.strikeout = task->GetTextWatermarkStrikeout();
        editor->SetTextWaterMark(text);
        editor->SetSubtitle(task->IsSubtitleEnabled(), task->GetSubtitleFile());
    }

    task->SetPlaying(true);
    editor->SetCurrentTask(task);
    editor->ParseCropWidthAndHeightMinimum(width, height);
    ReadProfileSizeInfoForCrop();
    editor->InitEditor();
    updateEditorFormSize();
}

void MyMainWindow::EditDialogOK() {
    qDebug("%s", Q_FUNC_INFO);
    m_pEditorDialog->ClosePlayer();
    // The task the editor worked on; a task removed meanwhile is null here.
    TaskItem* task = m_pEditorDialog->GetCurrentTask();
    m_pEditorDialog->SetCurrentTask(nullptr);
    if (task == nullptr) {
        return;
    }
    const VideoEditorDialog::Trim trim = m_pEditorDialog->GetTrim();
    task->SetTrimStart(static_cast<int>(trim.startMs));
    task->SetTrimEnd(static_cast<int>(trim.endMs));
    task->SetTrimStartFeature(trim.startFeature);
    task->SetTrimEndFeature(trim.endFeature);
    task->SetTrimmedLengthText(TrimTimes::TrimmedLengthText(
        trim.startMs, trim.endMs, task->GetStartTime(), task->GetDuration()));
    SetVideoEditorEffectInfo(task);
    if (task->HasVideo()) {
        float left = 0, top = 0, right = 0, bottom = 0;
        bool fit = true;
        m_pEditorDialog->GetCrop(left, top, right, bottom, fit);
        task->SetCropRectF(CropRectF{left, top, right, bottom});
        task->SetCropKeepAspect(fit);
        SetVideoEditorAudioInfo(task);
        SetVideoEditorImgWatermarkInfo(task);
        SetVideoEditorTextWatermarkInfo(task);
        bool subtitles = false;
        QString file;
        m_pEditorDialog->GetSubtitle(subtitles, file);
        task->SetSubtitleEnabled(subtitles);
        task->SetSubtitleFile(file);
    }
    task->SetPlaying(false);
    if (task->IsSplitEnabled()) {
        // The parts follow the new trim.
        switch (task->GetSplitMode()) {
            case SplitDialogClass::SPLIT_BY_NUMBER:
                task->SetSplitSegments(
                    SplitDialogClass::SegmentsByNumber(task, task->GetSplitCount()));
                break;
            case SplitDialogClass::SPLIT_BY_TIME:
                task->SetSplitSegments(SplitDialogClass::SegmentsByTime(
                    task, task->GetSplitTime().msecsSinceStartOfDay()));
                break;
            default:
                break;
        }
    }
    ui->TaskTreeView->viewport()->update();
}

void MyMainWindow::EditDialogCancel() {
    qDebug("%s", Q_FUNC_INFO);
    m_pEditorDialog->ClosePlayer();
    TaskItem* task = m_pEditorDialog->GetCurrentTask();
    m_pEditorDialog->SetCurrentTask(nullptr);
    if (task != nullptr) {
        task->SetPlaying(false);
    }
    // The row drops the bold of the task being edited now, not at the
    // list's next repaint.
    ui->TaskTreeView->viewport()->update();
}

void MyMainWindow::updateEditorFormSize() {
    qDebug("%s", Q_FUNC_INFO);
    TaskItem* task = m_pSelectedItem;
    if (task == nullptr || m_pEditorDialog == nullptr) {
        return;
    }
    const int kind = task->GetKind();
    const int height = PreviewGeometry::PreviewHeight(
        m_pEditorDialog->GetPlayerView()->width(),
        kind == TaskItem::KIND_AUDIO_FILE || kind == TaskItem::KIND_VIDEO_FILE_13,
        task->GetSourceShownWidth(), task->m_dSourceVideoHeight);
    m_pEditorDialog->SetPreviewHeight(height);
}

void MyMainWindow::CheckProfileForEditor() {
    qDebug("%s", Q_FUNC_INFO);
    if (g_appSettings.GetProductTag() == QLatin1String("videotoaudio")) {
        return;
    }
    AVBased::IProfileFormat* format = m_pProfile != nullptr ? m_pProfile->GetFormat() : nullptr;
    if (format == nullptr) {
        return;
    }
    if (format->GetStreamKind() == AVBased::PROFILE_STREAMS_AUDIO_ONLY) {
        emit sendForbiddenFunctionForAudioProfile(false, true);
    } else {
        emit sendForbiddenFunctionForAudioProfile(true, true);
    }
}

void MyMainWindow::SetVideoEditorEffectInfo(TaskItem* task) {
    const VideoEditorDialog::EffectValues v = m_pEditorDialog->GetEffect();
    task->SetBrightness(v.brightness);
    task->SetContrast(v.contrast);
    task->SetSaturation(v.saturation);
    task->SetEffectId(v.effectId);
    task->SetDeinterlace(v.deinterlace);
    task->SetMirror(v.mirror);
    task->SetVerticalFlip(v.vertical);
    task->SetRotate90Dir1(v.turnLeft);
    task->SetRotate90Dir2(v.turnRight);
    task->Set3DDepth(v.depth3D);
    task->Set3DType(v.type3D);
}

void MyMainWindow::SetVideoEditorAudioInfo(TaskItem* task) {
    const VideoEditorDialog::AudioValues v = m_pEditorDialog->GetAudioEdit();
    task->SetAudioEditEnabled(v.enabled);
    task->SetAudioReplace(v.replace);
    task->SetAudioRemove(v.remove);
    task->SetAudioReplaceFile(v.file);
    task->SetAudioReplaceLoop(v.loop);
    task->SetAudioFadeEnabled(v.fade);
    task->SetAudioFadeIn(v.fadeIn);
    task->SetAudioFadeOut(v.fadeOut);
    task->SetAudioVolume(v.volume);
}

void MyMainWindow::SetVideoEditorImgWatermarkInfo(TaskItem* task) {
    const VideoEditorDialog::ImageWatermark w = m_pEditorDialog->GetImgWatermark();
    task->SetImageWatermarkEnabled(w.enabled);
    task->SetImageWatermarkPath(w.path);
    task->SetImageWatermarkLeft(w.left);
    task->SetImageWatermarkTop(w.top);
    task->SetImageWatermarkWidth(w.width);
    task->SetImageWatermarkHeight(w.height);
}

void MyMainWindow::SetVideoEditorTextWatermarkInfo(TaskItem* task) {
    const VideoEditorDialog::TextWatermark w = m_pEditorDialog->GetTextWaterMark();
    task->SetTextWatermarkEnabled(w.enabled);
    task->SetTextWatermarkText(w.text);
    task->SetTextWatermarkLeft(w.left);
    task->SetTextWatermarkTop(w.top);
    task->SetTextWatermarkFontSize(w.fontSize);
    task->SetTextWatermarkAlpha(w.alpha);
    task->SetTextWatermarkRed(w.red);
    task->SetTextWatermarkGreen(w.green);
    task->SetTextWatermarkBlue(w.blue);
    task->SetTextWatermarkFontFamily(w.fontFamily);
    task->SetTextWatermarkItalic(w.italic);
    task->SetTextWatermarkBold(w.bold);
    task->SetTextWatermarkUnderline(w.underline);
    task->SetTextWatermarkStrikeout(w.strikeout);
}
