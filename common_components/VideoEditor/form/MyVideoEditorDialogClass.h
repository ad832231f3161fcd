// MyVideoEditorDialogClass: the form of the video editor. The two previews
// side by side with the trim bar under them, the playback and transform
// button bar, the tab widget with the editing pages (Trim, Crop, Text
// Watermark, Image/Video Watermark, Effect, Audio Editor, Subtitle) and the
// OK and Cancel buttons. It only builds widgets and sets their texts; the
// editor fills ranges, validators and values at run time and finds every
// widget by its object name. The two watermark pages are widgets of their
// own (watermark/), named "textWatermark" and "imageVideoWatermark".
//
// Texts are translated in the context "MyVideoEditorDialogClass".
// GUI thread only.
#pragma once

class ColorListEditor;
class ImageWatermarkPage;
class PlayerEditorOutputFrame;
class PlayerView;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class QWidget;
class TextWatermarkPage;
class TrimBar;

class MyVideoEditorDialogClass {
public:
    static constexpr int kWidth = 1224;
    static constexpr int kHeight = 507;
    // Tab indexes.
    enum Page {
        PAGE_TRIM = 0,
        PAGE_CROP = 1,
        PAGE_TEXT_WATERMARK = 2,
        PAGE_IMAGE_WATERMARK = 3,
        PAGE_EFFECT = 4,
        PAGE_AUDIO = 5,
        PAGE_SUBTITLE = 6,
    };

    // Builds the form into form (named "MyVideoEditorDialogClass" when it has
    // no name) and applies the texts.
    void setupUi(QWidget* form);
    // The texts again, for a language change. Every combo list is filled
    // anew; the caller keeps the current entries it needs.
    void retranslateUi(QWidget* form);

    // Previews and trim bar.
    QLabel* originalLabel;
    QLabel* outputLabel;
    QFrame* editorPlayerFrame;
    PlayerView* originalPlayer;
    PlayerEditorOutputFrame* outputFrame;
    TrimBar* trimBar;

    // Button bar.
    QFrame* playerControlFrame;
    QToolButton* playButton;
    QToolButton* pauseButton;
    QToolButton* stopButton;
    QToolButton* btnPreFrame;
    QToolButton* btnNextFrame;
    QToolButton* trimStartButton;
    QToolButton* trimEndButton;
    QToolButton* mirrowButton;
    QToolButton* verReverseButton;
    QToolButton* turnLeftButton;
    QToolButton* turnRightButton;
    QToolButton* Link3DPageButton;
    QToolButton* mainResetButton;
    QLabel* playTimeLabel;
    QLabel* effectVolumeLabel;
    QLabel* effectVolumePercentLabel;
    QSlider* effectVolumeSlider;

    QFrame* frame;
    QTabWidget* tabWidget;

    // Trim page.
    QWidget* trim;
    QLabel* trimStartLabel;
    QLineEdit* trimStartLineEdit;
    QToolButton* trimStartSetButton;
    QLabel* trimEndLabel;
    QLineEdit* trimEndLineEdit;
    QToolButton* trimEndSetButton;
    QLabel* trimLengthLabel;
    QLabel* trimLengthShowLabel;
    QToolButton* trimResetButton;

    // Crop page: simple and advanced.
    QWidget* crop;
    QStackedWidget* CropModestackedWidget;
    QWidget* SimpleMode;
    QLabel* SimplelbLift;
    QSpinBox* SimplespinBoxLeft;
    QLabel* SimplelbTop;
    QSpinBox* SimplespinBoxTop;
    QLabel* SimplelbCropSize;
    QSpinBox* SimplesCropSizeWidth;
    QLabel* lbx;
    QSpinBox* SimplesCropSizeHeight;
    QLabel* SimpleslbOutputMode;
    QComboBox* SimplescBOutputMode;
    QToolButton* SimplesChangeMode;
    QToolButton* SimplesCropaplytoall;
    QToolButton* SimplesCropReset;
    QWidget* ExpertMode;
    QGroupBox* OperationsetGroup;
    QToolButton* LockButton;
    QLabel* LocktextLable;
    QLabel* operatiomratiolable;
    QComboBox* RatioComboBox;
    QLabel* cropLeftLabel;
    QSlider* cropLeftSlider;
    QLineEdit* cropLeftLineEdit;
    QLabel* cropWidthLabel;
    QSlider* cropWidthSlider;
    QLineEdit* cropWidthLineEdit;
    QLabel* cropTopLabel;
    QSlider* cropTopSlider;
    QLineEdit* cropTopLineEdit;
    QLabel* cropHeightLabel;
    QSlider* cropHeightSlider;
    QLineEdit* cropHeightLineEdit;
    QGroupBox* OutputSetGroup;
    QLabel* outputsize;
    QLabel* Resolutionlable;
    QLabel* outputmode;
    QComboBox* OutputModecomboBox;
    QLabel* outputstate;
    QLabel* Resolutionratiolable;
    QPushButton* LinkProfileSettingButton;
    QToolButton* ExportChangeMode;
    QToolButton* CropaplytoallButton;
    QToolButton* cropResetButton;

    // Watermark pages (the same widgets as pages and as tabs).
    TextWatermarkPage* textWatermarkPage;
    ImageWatermarkPage* imageWatermarkPage;
    QWidget* textWatermark;
    QWidget* imageVideoWatermark;

    // Effect page.
    QWidget* effect;
    QGroupBox* gBEffectSelect;
    QWidget* widget3D;
    QToolButton* btn3DType;
    QComboBox* cmb3DType;
    QToolButton* btn3DDepth;
    QSlider* slder3DDepth;
    QSpinBox* spB3DDepth;
    QFrame* effectlineframe;
    QWidget* widget_2;
    QToolButton* btnEffect;
    QComboBox* effectComboBox;
    QCheckBox* effectDeinteraceCheckBox;
    QGroupBox* gBEffectParmSet;
    QToolButton* btnBrightness;
    QSlider* effectBrightnessSlider;
    QSpinBox* effectBrightnessSpinBox;
    QToolButton* btnContrast;
    QSlider* effectContrastSlider;
    QSpinBox* effectContrastSpinBox;
    QToolButton* btnSaturation;
    QSlider* effectSaturationSlider;
    QSpinBox* effectSaturationSpinBox;
    QLabel* label_22;
    QLabel* label_23;
    QLabel* label_24;
    QLabel* label_25;
    QLabel* label_26;
    QLabel* label_27;
    QLabel* label_28;
    QLabel* label_29;
    QLabel* label_30;
    QToolButton* effectApplyToAllButton;
    QToolButton* effectResetButton;

    // Audio Editor page.
    QWidget* audioEditor;
    QGroupBox* AudioEditorGroupBox;
    QRadioButton* rbtAudioReplace;
    QLineEdit* audioReplaceAudioPathLineEdit;
    QToolButton* audioReplaceBrowseButton;
    QCheckBox* audioReplaceLoopCheckBox;
    QRadioButton* rbtAudioRemove;
    QGroupBox* gBAudioFade;
    QToolButton* btnFadeIn;
    QSpinBox* spBFadeIn;
    QLabel* label;
    QToolButton* btnFadeOut;
    QSpinBox* spBFadeOut;
    QLabel* label_2;
    QToolButton* AudioApplytoAllButton;
    QToolButton* AudioResetButton;

    // Subtitle page.
    QWidget* pageSubTitle;
    QCheckBox* cbSubTitle;
    QLabel* label_3;
    QFrame* frameSubTitle;
    QLineEdit* lineEditSubTitlePath;
    QToolButton* btnBrowseSubtitleFiles;

    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    QWidget* buildPreviews(QWidget* form);
    QWidget* buildButtonBar(QWidget* form);
    QWidget* buildTrimPage();
    QWidget* buildCropPage();
    QWidget* buildSimpleCrop();
    QWidget* buildExpertCrop();
    QWidget* buildEffectPage();
    QWidget* buildAudioPage();
    QWidget* buildSubtitlePage();
};
