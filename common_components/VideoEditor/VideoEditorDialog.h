// VideoEditorDialog: the video editor of one task (trim, crop, effects,
// watermarks, audio, subtitles). So far it is the window the main window
// creates at start-up, hands the AV manager and connects; its pages and
// processors are not built yet.
//
// Owned by the main window (Qt parent), deleted by its Release. GUI thread.
#pragma once

#include <QString>

#include "MyWidget.h"

class TaskItem;
namespace AVBased {
class IAVManager;
}

class VideoEditorDialog : public MyWidget {
    Q_OBJECT
public:
    explicit VideoEditorDialog(QWidget* parent);
    ~VideoEditorDialog() override;

    // Keeps manager (not owned).
    void SetAVManager(AVBased::IAVManager* manager) { m_pAVManager = manager; }
    AVBased::IAVManager* GetAVManager() const { return m_pAVManager; }
    void ResetCropRatioLock();
    // Closes the editor when its task is item or lies below it.
    void removeItem(TaskItem* item, bool withChildren);
    // Applies the skin's "edit.css".
    void updateSkin();

signals:
    void textWatermarkApplyToAll();
    void imgWatermarkApplyToAll();
    void effectApplyToAll();
    void cropApplyToAll();
    void audioApplyToAll();
    void resizePrivewSignal();
    void callProfileSettingDialog();

public slots:
    void ForBiddenFunctionForAudioProfile(bool audioOnly, bool noEdit);
    void forceRepaint();
    void resetCurrentSizeAndRatioInfo(int width, int height, QString ratio);

private:
    AVBased::IAVManager* m_pAVManager = nullptr;
};
