// VideoEditorDialog: the video editor of one task. Two previews side by side
// (the source with the crop frame, the output as it will be converted), the
// trim bar and the playback row under them, and the pages Trim, Crop, Text
// Watermark, Image/Video Watermark, Effect, Audio Editor and Subtitle. The
// main window creates it once, loads a task's settings through the setters,
// shows it, and on OK reads every value back into the task.
//
// The code is split by concern: this file's .cpp (construction, opening
// and closing, keys, tabs, the main reset), crop/ (crop controls), trim/
// (playback and trim), effects/ (effects, flips, 3D), audio/ (audio and
// subtitles), preview/ (the per-frame pipeline), watermark/ (the two
// watermark pages, their preview step and their marker).
//
// Threads: everything runs in the GUI thread except the player's two
// callbacks. The video callback runs the whole preview pipeline in the
// player's thread: it reads the edit settings from a snapshot the GUI
// thread keeps under a lock (copied once per frame), the effects under the
// effects lock, the volume from an atomic mirror of the volume slider; it
// never touches a widget.
//
// Ownership: the main window owns the dialog (Qt parent). The dialog owns
// the form, the effects processor and its lock, the watermark step, the
// image converter, the crop/pan object and the subtitle painter; the player belongs to the
// original preview (PlayerView). The AV manager is borrowed.
#pragma once

#include <QString>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>

#include "AVBased/player.h"
#include "AVBased/videodriver.h"
#include "EditSettingsSnapshot.h"
#include "MyWidget.h"
#include "ScreenFit.h"
#include "WatermarkSettings.h"

class CEffectsProc;
class MyVideoEditorDialogClass;
class PlayerEditorOutputFrame;
class PlayerView;
class QTimer;
class TaskItem;
class WatermarkPreviewStep;
namespace AVBased {
class IAVManager;
class IAVSource;
class IImageConverter;
class IRawVideoFrame;
class IRawVideoFrameCropPan;
class ISubtitlePainter;
}  // namespace AVBased
namespace TarvoBased {
class CXMutex;
}

// Which trim point a trim-feature query stores.
enum EM_TRIM_TYPE { TRIM_TYPE_NONE = 0, TRIM_TYPE_START = 1, TRIM_TYPE_END = 2 };

class VideoEditorDialog : public MyWidget, public ScreenFit::Yielding {
    Q_OBJECT
public:
    // The trim points as the main window stores them.
    struct Trim {
        uint32_t startMs = 0;
        int64_t endMs = -1;  // -1: to the end
        int startFeature = 0;
        int endFeature = 0;
    };
    struct EffectValues {
        int brightness = 0;
        int contrast = 0;
        int saturation = 0;
        int effectId = 0;
        bool deinterlace = false;
        bool mirror = false;
        bool vertical = false;
        bool turnLeft = false;
        bool turnRight = false;
        int depth3D = 80;
        int type3D = 0;
        bool operator==(const EffectValues& o) const {
            return brightness == o.brightness && contrast == o.contrast &&
                   saturation == o.saturation && effectId == o.effectId &&
                   deinterlace == o.deinterlace && mirror == o.mirror && vertical == o.vertical &&
                   turnLeft == o.turnLeft && turnRight == o.turnRight && depth3D == o.depth3D &&
                   type3D == o.type3D;
        }
    };
    struct AudioValues {
        bool enabled = false;
        bool replace = true;
        bool remove = false;
        QString file;
        bool loop = true;
        bool fade = false;
        int fadeIn = 0;
        int fadeOut = 0;
        double volume = 1.0;
    };
    // The watermarks as the task holds them, in pixels of the edited
    // picture.
    using ImageWatermark = ImageWatermarkSettings;
    using TextWatermark = TextWatermarkSettings;

    // The preview volume slider's range, percent.
    static constexpr int kVolumeMaximum = 400;

    explicit VideoEditorDialog(QWidget* parent);
    ~VideoEditorDialog() override;

    // Keeps manager (not owned) and makes the effects processor, its lock
    // and the subtitle painter.
    void SetAVManager(AVBased::IAVManager* manager);
    AVBased::IAVManager* GetAVManager() const { return m_pAVManager; }
    // Applies the skin's "edit.css".
    void updateSkin();

    AVBased::IPlayer* GetPlayer() const;
    PlayerView* GetPlayerView() const { return m_pOriginalPreview; }
    PlayerEditorOutputFrame* GetOutputFrame() const { return m_pOutputPreview; }
    // Both previews get this fixed height, but no more than they gave up to
    // while the editor is shown (yieldHeight).
    void SetPreviewHeight(int height);
    // ScreenFit::Yielding: where the editor does not fit into its screen's
    // available area, the previews give up what it lacks, down to a height
    // of their own, and stay that low until the editor is hidden: the main
    // window sets their height again whenever the editor is resized.
    int yieldHeight(int pixels) override;
    // With false only the Trim page stays usable.
    void SetEditEnabled(bool enabled);
    bool IsEditEnabled() const { return m_bEditEnabled; }
    // The source's size in pixels (the crop and the watermarks count in
    // them) and the shape of its pixels, width to height: the previews
    // show the picture as it is seen.
    void SetVideoSize(unsigned width, unsigned height, double pixelAspect = 1.0);
    void SetStartTime(double seconds) { m_dStartOffset = seconds; }
    void SetDuration(double seconds) { m_dDuration = seconds; }
    double GetStartTime() const { return m_dStartOffset; }
    double GetDuration() const { return m_dDuration; }

    // Trim points in milliseconds of the source; an end of 0xFFFFFFFF runs to
    // the end.
    void SetTrim(uint32_t startMs, uint32_t endMs, int startFeature, int endFeature);
    Trim GetTrim() const;

    // Crop in source pixels and the output mode (fit true: Fit).
    void SetCrop(float left, float top, float right, float bottom, bool fit);
    void GetCrop(float& left, float& top, float& right, float& bottom, bool& fit) const;
    // The crop as fractions of the current task's picture.
    void GetCropRatio(double& top, double& left, double& bottom, double& right, bool& fit) const;
    // The crop rectangle in source pixels (the crop frame's).
    void GetCropRect(float& left, float& top, float& right, float& bottom) const;
    void SetCropRect(float left, float top, float right, float bottom);
    float GetMinimumCropWidth() const { return m_fMinCropWidth; }
    float GetMinimumCropHeight() const { return m_fMinCropHeight; }
    double GetOutputAspect() const { return m_dOutputAspect; }
    void ResetCropRatioLock();

    void SetEffect(int brightness, int contrast, int saturation, int effectId, bool deinterlace,
                   bool mirror, bool vertical, bool turnLeft, bool turnRight, int depth3D,
                   int type3D);
    EffectValues GetEffect() const;
    int GetFlipRotateState() const { return m_nFlipRotateState; }

    void SetAudioEdit(bool enabled, bool replace, bool remove, const QString& file, bool loop,
                      bool fade, int fadeIn, int fadeOut, double volume);
    AudioValues GetAudioEdit() const;
    // With ask and audio editing on: turns it off and answers false.
    bool UncheckAudioEditor(bool ask);

    void SetSubtitle(bool enabled, const QString& file);
    void GetSubtitle(bool& enabled, QString& file) const;

    // The watermark pages' values; set after SetVideoSize (the sliders range
    // over the source picture).
    void SetImgWatermark(const ImageWatermark& watermark);
    ImageWatermark GetImgWatermark() const;
    void SetTextWaterMark(const TextWatermark& watermark);
    TextWatermark GetTextWaterMark() const;

    // The task being edited; the main window sets it after loading.
    void SetCurrentTask(TaskItem* task) { m_pCurrentTask = task; }
    TaskItem* GetCurrentTask() const { return m_pCurrentTask; }

    // Per-opening reset; plays one second later when shown.
    void InitEditor();
    // Stops and closes the player, drops a play still due from the opening
    // and lets both previews' pictures go; the editor is ready for the next
    // task.
    void ClosePlayer();
    // Both previews empty, as before their first picture: nothing of a task
    // edited before shows. Only while the player is closed.
    void ClearPreviews();
    // Sets source on the player and opens it.
    bool OpenPlayer(AVBased::IAVSource* source);
    // Closes the editor when its task is item or, withChildren, lies below it.
    void removeItem(TaskItem* item, bool withChildren);

    // The form (tests and the main window's sizing read it).
    MyVideoEditorDialogClass* form() const { return ui; }

signals:
    void textWatermarkApplyToAll();
    void imgWatermarkApplyToAll();
    void effectApplyToAll();
    void cropApplyToAll();
    void audioApplyToAll();
    void resizePrivewSignal();
    void callProfileSettingDialog();
    void cropControlEditFinishedSignal();

public slots:
    void reject() override;
    void forceRepaint();
    void ForBiddenTrim();
    void ForBiddenAudioEditor();
    void ForBiddenFunctionForAudioProfile(bool video, bool settings);
    void ParseEffectToBool();
    void ParseBoolToEffect(bool mirror, bool vertical, bool turnLeft, bool turnRight);
    void ParseBoolToEffect(bool mirror, bool vertical, bool turnLeft);
    void ParseBoolToEffect(bool mirror, bool vertical);
    void ParseBoolToEffect(bool mirror);
    void ParseCropWidthAndHeightMinimum(int width, int height);
    void ParsePlayerCurrentTrimFeatureValue(int32_t& first, int32_t& second);
    void UpdateCurrentItemTrimFeatureValue(EM_TRIM_TYPE type);
    void UpdatePlayTime();
    void UpdateTrimTime();
    void UpdatePlayOrPauseButtonUI(AVBased::PlayerState state);
    void resetCurrentSizeAndRatioInfo(int width, int height, QString label);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    // Playback and trim.
    void on_playButton_clicked();
    void on_pauseButton_clicked();
    void on_stopButton_clicked();
    void on_btnNextFrame_clicked();
    void on_btnPreFrame_clicked();
    void on_trimStartButton_clicked();
    void on_trimEndButton_clicked();
    void on_trimStartSetButton_clicked();
    void on_trimEndSetButton_clicked();
    void on_trimStartLineEdit_returnPressed();
    void on_trimStartLineEdit_editingFinished();
    void on_trimEndLineEdit_returnPressed();
    void on_trimEndLineEdit_editingFinished();
    void on_trimStartLineEdit_cursorPositionChanged(int, int);
    void on_trimEndLineEdit_cursorPositionChanged(int, int);
    void on_trimResetButton_clicked();
    void on_trimBar_valueChanged(int value);
    void on_trimBar_sliderMoved(int value);
    void on_trimBar_sliderReleased();
    void UpdateEditor();
    void AutoPlayOrPause();

    // Crop.
    void on_cropByMouseControl();
    void on_cropLeftLineEdit_textEdited(const QString& text);
    void on_cropTopLineEdit_textEdited(const QString& text);
    void on_cropWidthLineEdit_textEdited(const QString& text);
    void on_cropHeightLineEdit_textEdited(const QString& text);
    void on_SimplespinBoxLeft_valueChanged(int value);
    void on_SimplespinBoxTop_valueChanged(int value);
    void on_SimplesCropSizeWidth_valueChanged(int value);
    void on_SimplesCropSizeHeight_valueChanged(int value);
    void cropSliderPressed();
    void cropSliderReleased();
    void cropSliderValueChanged(int value);
    void cropSliderMoved(int value);
    void on_LockButton_clicked();
    void on_RatioComboBox_currentIndexChanged(int index);
    void on_OutputModecomboBox_currentIndexChanged(int index);
    void on_SimplescBOutputMode_currentIndexChanged(int index);
    void on_cropResetButton_clicked();
    void on_SimplesCropReset_clicked();
    void on_CropaplytoallButton_clicked();
    void on_SimplesCropaplytoall_clicked();
    void on_SimplesChangeMode_clicked();
    void on_ExportChangeMode_clicked();
    void on_LinkProfileSettingButton_clicked();

    // Effects, flips and 3D.
    void on_effectComboBox_activated(int index);
    void on_effectBrightnessSlider_valueChanged(int value);
    void on_effectBrightnessSpinBox_valueChanged(int value);
    void on_effectContrastSlider_valueChanged(int value);
    void on_effectContrastSpinBox_valueChanged(int value);
    void on_effectSaturationSlider_valueChanged(int value);
    void on_effectSaturationSpinBox_valueChanged(int value);
    void on_effectDeinteraceCheckBox_stateChanged(int state);
    void on_mirrowButton_clicked();
    void on_verReverseButton_clicked();
    void on_turnLeftButton_clicked();
    void on_turnRightButton_clicked();
    void on_effectResetButton_clicked();
    void on_effectApplyToAllButton_clicked();
    void on_cmb3DType_currentIndexChanged(int type);
    void on_slder3DDepth_valueChanged(int value);
    void on_spB3DDepth_valueChanged(int value);
    void on_Link3DPageButton_clicked();

    // Audio and subtitles.
    void on_AudioEditorGroupBox_clicked(bool checked);
    void on_rbtAudioReplace_clicked(bool checked);
    void on_rbtAudioRemove_clicked(bool checked);
    void on_gBAudioFade_clicked(bool checked);
    void on_audioReplaceBrowseButton_clicked();
    void on_AudioResetButton_clicked();
    void on_AudioApplytoAllButton_clicked();
    void on_effectVolumeSlider_valueChanged(int value);
    void on_cbSubTitle_clicked(bool checked);
    void on_btnBrowseSubtitleFiles_clicked();

    // The dialog.
    void on_tabWidget_currentChanged(int index);
    void on_mainResetButton_clicked();

private:
    // The player's callbacks (player's threads).
    static int ProcessPreviewFrame(void* user, AVBased::IRawVideoFrame* frame);
    static void ProcessPreviewSound(void* user, int16_t* samples, int byteCount, int sampleRate,
                                    int channels, int reserved);
    int processFrame(AVBased::IRawVideoFrame* frame);
    void DrawCropFrame(AVBased::IVideoDriver* driver, const EditSnapshot& settings);
    // The red box around the marked watermark on the output preview, and
    // the box, picture size and picture place the output frame's drags
    // need; picture is where the edited picture of width x height lies.
    void DrawWatermarkMarker(AVBased::IVideoDriver* driver, const EditSnapshot& settings,
                             const AVBased::RectF& picture, int width, int height);

    void retranslate();
    void connectCropSliders();
    // Copies what the frame step reads into the snapshot.
    void refreshSnapshot();

    // Crop.
    void UpdateCropUI(bool fromMouse = false);
    void applyLeftOrTop(bool left, int value);
    void applyWidthOrHeight(bool width, int value);
    void showRatioText(bool fitRatio);
    void resetCrop();
    void setLockTexts();

    // Playback and trim.
    // Seeks to the start point when rewind: the trim start, where what is
    // kept begins (the task's start when untrimmed).
    void reSeekToStartPoint(bool rewind);
    uint32_t startPointMs() const;
    // Where what is kept ends, in milliseconds of the source: the trim end,
    // or the task's end (a DVD chapter ends inside its title); -1 for a
    // task of unknown length.
    int64_t endPointMs() const;
    // The bar, the time and the player at the start point, the player
    // showing its picture.
    void standAtStartPoint();
    // The play time label: played seconds / the task's length.
    void showPlayTime(uint64_t playedSeconds);
    // The source time of the trim bar's position, in milliseconds.
    uint32_t trimBarSourceMs() const;
    // While stopped or paused, the player shows its picture again, so that
    // both previews draw it with the edits as they are now.
    void showStillPictureAgain();
    // Stopped, the previews show the edits made since they last drew.
    void showEditsWhileStopped();
    void handleSeek();
    void showPlay();
    void showPause();
    void setTrimFromEntry(bool start);
    bool trimFeature(int32_t& first, int32_t& second);
    AVBased::IPlayerAdvanced* advancedPlayer() const { return m_pPlayerAdvanced; }

    // Effects.
    void pressFlipRotate(int button);
    void setEffectValue(int which, int value);

    // Watermarks.
    void connectWatermarks();
    void refreshWatermarks();
    // The output frame's two marker switches, kept in the snapshot too.
    void setWatermarkMarkers(bool text, bool image);

    // Audio and subtitles.
    void updateAudioControls();
    void loadSubtitleFile(const QString& path);
    void resetAudio();

    MyVideoEditorDialogClass* ui = nullptr;
    PlayerView* m_pOriginalPreview = nullptr;
    PlayerEditorOutputFrame* m_pOutputPreview = nullptr;
    AVBased::IPlayerAdvanced* m_pPlayerAdvanced = nullptr;
    AVBased::IAVManager* m_pAVManager = nullptr;
    TaskItem* m_pCurrentTask = nullptr;

    AVBased::ColorRGBA m_cropFrameColor;
    AVBased::ColorRGBA m_backgroundColor;
    unsigned m_nSourceWidth = 0;
    unsigned m_nSourceHeight = 0;
    double m_dPixelAspect = 1.0;
    double m_dStartOffset = 0.0;
    double m_dDuration = 0.0;

    // Playback and trim.
    QTimer* m_pPlayTimeTimer = nullptr;
    QTimer* m_pEditorTimer = nullptr;
    // The play an opening starts a second later; one at a time, so that an
    // earlier opening's never reaches the next task.
    QTimer* m_pAutoPlayTimer = nullptr;
    int m_nTrimStartFeature = 0;
    int m_nTrimEndFeature = 0;
    bool m_bTrimLabelsDue = true;
    bool m_bClickSeekPending = false;
    bool m_bDragging = false;
    bool m_bRewindOnPlay = true;
    // While the player plays from Play, pictures from this source time on
    // are not drawn (the end point; -1: none, also after a seek to or past
    // it): they are not in the output, and the editor timer stops the
    // player on its next tick.
    std::atomic<int64_t> m_nPlayEndMs{-1};
    int m_nTrimBarPosition = 0;
    int m_nLastSeekPosition = 0;
    uint64_t m_nPlayedSeconds = 0;
    bool m_bEditEnabled = true;
    // The tallest the previews may be while the editor is shown: what they
    // gave up to fit the screen.
    int m_nPreviewCeiling = std::numeric_limits<int>::max();
    // The edits the stopped player's picture was last shown with.
    uint64_t m_nStillSnapshotVersion = 0;
    EffectValues m_stillEffects;

    // Crop.
    float m_cropAtOpen[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_fMinCropWidth = 32.0f;
    float m_fMinCropHeight = 32.0f;
    double m_dOutputAspect = 0.0;
    QString m_strOutputRatio;

    // Effects: the processor, the lock its setter groups and the frame step
    // take, the flip/rotate state and its four flags.
    std::unique_ptr<CEffectsProc> m_pEffectsProc;
    std::unique_ptr<TarvoBased::CXMutex> m_pEffectsLock;
    int m_nFlipRotateState = 0;
    bool m_bMirror = false;
    bool m_bVerticalFlip = false;
    bool m_bRotateDir1 = false;
    bool m_bRotateDir2 = false;

    // The preview's watermark step (player's thread after construction).
    std::unique_ptr<WatermarkPreviewStep> m_pWatermarks;

    // The frame step's tools (player's thread after construction).
    AVBased::IImageConverter* m_pImageConverter = nullptr;
    AVBased::IRawVideoFrameCropPan* m_pCropPan = nullptr;
    AVBased::ISubtitlePainter* m_pSubtitlePainter = nullptr;
    // Guards the painter: files are loaded in the GUI thread.
    std::mutex m_subtitleLock;

    EditSettingsSnapshot m_snapshot;
    std::atomic<int> m_nVolumePercent{100};
};
