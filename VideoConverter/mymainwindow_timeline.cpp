// The edit timeline of a conversion task: each output file reaches the
// converter as a timeline of the batch's "SimpleEditImporter", one item per
// task (several with "Merge into one file"), carrying the task's edits, and
// written into its row's ".seix" file once its last task was added.
#include <QDebug>
#include <cmath>
#include <QFileInfo>

#include <string>

#include "AVBased/avimporter.h"
#include "AVBased/avmanager.h"
#include "AVBased/avproc.h"
#include "AVBased/profile.h"
#include "AVBased/timeline.h"
#include "CEffectsProc.h"
#include "ConversionDialog.h"
#include "TarvoErrors.h"
#include "TarvoRuntime.h"
#include "TaskItem.h"
#include "TaskOutputProfile.h"
#include "mediavalues.h"
#include "mymainwindow.h"

namespace {

constexpr double kBytesPerMiB = 1048576.0;
constexpr double kBytesPerGiB = 1073741824.0;
// Placement value the timeline's overlays carry at the place the compositor
// keeps unused.
constexpr int32_t kTimelineOverlayMark = 1;

// A filter effect with its parameters as decimal texts, attached to the item.
void addFilter(AVBased::ISimpleEditTimeLine* timeline, int index, const char* name,
               const QList<QPair<const char*, QByteArray>>& parameters) {
    std::vector<const char*> names;
    std::vector<const char*> values;
    for (const auto& parameter : parameters) {
        names.push_back(parameter.first);
        values.push_back(parameter.second.constData());
    }
    names.push_back(nullptr);
    values.push_back(nullptr);
    AVBased::SEEffectHandle effect =
        parameters.isEmpty()
            ? timeline->CreateFilterEffect(index, name, nullptr, nullptr)
            : timeline->CreateFilterEffect(index, name, names.data(), values.data());
    if (effect == nullptr || !timeline->AddItemEffect(index, effect)) {
        qWarning("%s: effect %s refused: %s", Q_FUNC_INFO, name, GetTarvoException()->GetMessage());
    }
}

void addOverlay(AVBased::ISimpleEditTimeLine* timeline, int index, const QByteArray& url,
                const char* html, const AVBased::OverlayItemInfo& placement) {
    AVBased::SEEffectHandle overlay =
        timeline->CreateOverlayEffect(index, url.constData(), html, &placement);
    if (overlay == nullptr || !timeline->AddItemOverlay(index, overlay)) {
        qWarning("%s: overlay %s refused: %s", Q_FUNC_INFO, url.constData(),
                 GetTarvoException()->GetMessage());
    }
}

QByteArray number(int value) {
    return QByteArray::number(value);
}

}  // namespace

void MyMainWindow::releaseBatchImporter() {
    if (m_pBatchImporter != nullptr) {
        m_pBatchImporter->Free();
        m_pBatchImporter = nullptr;
    }
    m_openTimelinePath.clear();
    m_bOpenTimelineUnsaved = false;
}

void MyMainWindow::saveOpenTimeline() {
    if (!m_bOpenTimelineUnsaved || m_pBatchImporter == nullptr) {
        return;
    }
    m_bOpenTimelineUnsaved = false;
    auto* timeline = static_cast<AVBased::ISimpleEditTimeLine*>(
        m_pBatchImporter->GetInterface(AVBased::IMPORTER_INTERFACE_TIMELINE));
    if (timeline == nullptr || !timeline->SaveToFile(m_openTimelinePath.constData())) {
        qWarning("%s: the timeline %s could not be written: %s", Q_FUNC_INFO,
                 m_openTimelinePath.constData(), GetTarvoException()->GetMessage());
    }
}

bool MyMainWindow::AddConversionItemWithTimeLine(TaskItem* task, AVBased::SEItemInfo record,
                                                 double sourceDuration, const QString& destination,
                                                 AVBased::IProfile* profile, bool splitBySize,
                                                 bool merge, const AVBased::SEItemFormat* media,
                                                 bool /*frameRateUnset*/) {
    qDebug("%s", Q_FUNC_INFO);
    if (task == nullptr || profile == nullptr) {
        return false;
    }
    // The first task of a batch always starts a timeline; so does a merged
    // task when no timeline of this batch is open (the tasks before it were
    // passed over or refused).
    if (m_pConversionDialog->taskCount() == 0 || m_openTimelinePath.isEmpty()) {
        merge = false;
    }
    if (m_pBatchImporter == nullptr && m_pAVManager != nullptr) {
        m_pBatchImporter = m_pAVManager->CreateImporter(AVBased::IMPORTER_SIMPLE_EDIT);
    }
    if (m_pBatchImporter == nullptr) {
        qWarning("%s: no edit importer: %s", Q_FUNC_INFO, GetTarvoException()->GetMessage());
        return false;
    }
    auto* timeline = static_cast<AVBased::ISimpleEditTimeLine*>(
        m_pBatchImporter->GetInterface(AVBased::IMPORTER_INTERFACE_TIMELINE));
    if (timeline == nullptr) {
        return false;
    }

    if (!merge) {
        // A timeline left open by an earlier task of this batch is complete.
        saveOpenTimeline();
        m_openTimelinePath.clear();
        m_pBatchImporter->Reset(0);
        if (splitBySize) {
            TaskOutputProfile::SetPerFileSize(profile, task->GetSplitSize() * kBytesPerMiB);
        }
        if (!task->IsSplitEnabled() && m_bAutoSplit) {
            TaskOutputProfile::SetPerFileSize(profile, m_dAutoSplitSizeGB * kBytesPerGiB);
        }
        // The row's source length and start: a media file's whole length
        // from 0; a disc item's trimmed stretch of its title.
        double length = sourceDuration;
        double start = 0.0;
        if (task->IsDVDKind() || task->IsBDKind()) {
            start = std::floor(record.trimStart / 1000.0);
            length = record.trimEnd >= 0 ? (record.trimEnd - record.trimStart) / 1000.0
                                         : task->GetDuration() - record.trimStart / 1000.0;
        }
        const bool hasVideo = task->HasVideo();
        const bool removeAudio = hasVideo && task->IsAudioEditEnabled() && task->IsAudioRemove();
        const QByteArray destinationUtf8 = destination.toUtf8();
        if (!m_pConversionDialog->AddConversionItem(m_pBatchImporter, &record, length,
                                                    destinationUtf8.constData(), profile, hasVideo,
                                                    removeAudio, start)) {
            qWarning("%s: the task was refused: %s", Q_FUNC_INFO,
                     GetTarvoException()->GetMessage());
            // Nothing of a refused task may stay in the timeline.
            m_pBatchImporter->Reset(0);
            return false;
        }
        m_openTimelinePath =
            m_pConversionDialog->timelineFilePath(m_pConversionDialog->taskCount() - 1);
    } else if (timeline->InsertItem2(-1, &record) == -1) {
        qWarning("%s: the item was refused: %s", Q_FUNC_INFO, GetTarvoException()->GetMessage());
        return false;
    }
    m_bOpenTimelineUnsaved = true;

    const int index = timeline->GetItemCount() - 1;
    writeTimelineEdits(task, index, media);
    if (m_bLastOfMerge) {
        saveOpenTimeline();
    }
    return true;
}

void MyMainWindow::writeTimelineEdits(TaskItem* task, int index,
                                      const AVBased::SEItemFormat* media) {
    auto* timeline = static_cast<AVBased::ISimpleEditTimeLine*>(
        m_pBatchImporter->GetInterface(AVBased::IMPORTER_INTERFACE_TIMELINE));
    if (timeline == nullptr || index < 0) {
        return;
    }
    if ((task->IsVideoFileKind() || task->IsDVDKind()) && media != nullptr) {
        timeline->SetItemSourceInfo(index, media);
    }
    if (task->IsAudioReplace() && task->IsAudioEditEnabled()) {
        timeline->ReplaceItemAudio(index, task->GetAudioReplaceFile().toUtf8().constData(), 0,
                                   task->IsAudioReplaceLoop());
    }
    if (task->IsAudioFadeEnabled()) {
        timeline->SetItemAudioFade(index, task->GetAudioFadeIn() * 1000,
                                   task->GetAudioFadeOut() * 1000);
    }
    if (task->GetBrightness() != 0 || task->GetContrast() != 0 || task->GetSaturation() != 0) {
        addFilter(timeline, index, AVBased::AVPROC_BRIGHTNESS_CONTRAST,
                  {{AVBased::AVPROC_PROP_BRIGHTNESS, number(task->GetBrightness())},
                   {AVBased::AVPROC_PROP_CONTRAST, number(task->GetContrast())},
                   {AVBased::AVPROC_PROP_SATURATION, number(task->GetSaturation())}});
    }
    if (task->GetEffectId() != 0) {
        if (const char* name = GetEffectName(task->GetEffectId())) {
            addFilter(timeline, index, name, {});
        }
    }
    timeline->SetItemDeinterlace(index, task->IsDeinterlace());
    timeline->SetItemVolume(index, task->GetAudioVolume());
    if (task->IsMirror() || task->IsVerticalFlip()) {
        addFilter(timeline, index, AVBased::AVPROC_REVERSE,
                  {{AVBased::AVPROC_PROP_MIRROR, number(task->IsMirror() ? 1 : 0)},
                   {AVBased::AVPROC_PROP_VERTICAL, number(task->IsVerticalFlip() ? 1 : 0)}});
    }
    if (task->IsRotate90Dir1() || task->IsRotate90Dir2()) {
        addFilter(
            timeline, index, AVBased::AVPROC_ROTATE90,
            {{AVBased::AVPROC_PROP_ROTATE_DIRECTION, number(task->IsRotate90Dir1() ? 1 : 2)}});
    }
    if (task->Get3DType() == 1 || task->Get3DType() == 2) {
        addFilter(timeline, index, AVBased::AVPROC_2D_TO_3D,
                  {{AVBased::AVPROC_PROP_2D_3D_DEPTH, number(task->Get3DDepth())},
                   {AVBased::AVPROC_PROP_2D_3D_TYPE, number(task->Get3DType())}});
    }
    if (task->IsImageWatermarkEnabled() && !task->GetImageWatermarkPath().isEmpty()) {
        AVBased::OverlayItemInfo placement;
        placement.reserved2 = kTimelineOverlayMark;
        placement.left = task->GetImageWatermarkLeft();
        placement.top = task->GetImageWatermarkTop();
        placement.width = task->GetImageWatermarkWidth();
        placement.height = task->GetImageWatermarkHeight();
        addOverlay(timeline, index, task->GetImageWatermarkPath().toUtf8(), nullptr, placement);
    }
    if (task->IsTextWatermarkEnabled() && !task->GetTextWatermarkText().isEmpty()) {
        AVBased::OverlayItemInfo placement;
        placement.textLayer = 1;
        placement.reserved2 = kTimelineOverlayMark;
        placement.left = task->GetTextWatermarkLeft();
        placement.top = task->GetTextWatermarkTop();
        const std::string html = makeFontHtml(
            task->GetTextWatermarkFontSize(), task->GetTextWatermarkAlpha(),
            task->GetTextWatermarkRed(), task->GetTextWatermarkGreen(),
            task->GetTextWatermarkBlue(), task->GetTextWatermarkFontFamily().toUtf8().toStdString(),
            task->GetTextWatermarkItalic() != 0, task->GetTextWatermarkBold() != 0,
            task->GetTextWatermarkUnderline() != 0, task->GetTextWatermarkStrikeout() != 0,
            task->GetTextWatermarkText().toUtf8().toStdString());
        addOverlay(timeline, index, QByteArray(AVBased::HTML_TEXT_LAYER_URL), html.c_str(),
                   placement);
    }
    if (task->IsSubtitleEnabled()) {
        const QString subtitle = task->GetSubtitleFile();
        if (!subtitle.isEmpty() && QFileInfo::exists(subtitle)) {
            timeline->SetItemSubtitle(index, subtitle.toUtf8().constData());
        } else {
            qDebug("SubTitle Files do not exists.");
        }
    }
}
