#include "MyVideoEditorDialogClass.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "ImageWatermarkPage.h"
#include "PlayerEditorOutputFrame.h"
#include "PlayerView.h"
#include "TextWatermarkPage.h"
#include "TrimBar.h"

namespace {

constexpr int kTrimEditWidth = 115;
constexpr int kSideMargin = 20;
constexpr int kLockButtonSide = 23;
constexpr int kPercentLabelWidth = 36;
constexpr int kOutputModeWidth = 100;
constexpr int kLinkButtonWidth = 35;
constexpr int kLinkButtonHeight = 30;
constexpr int kDepthMinimum = 20;
constexpr int kDepthMaximum = 100;
constexpr int kDepthDefault = 80;
constexpr int kSubtitleBrowseWidth = 55;
constexpr int kSubtitleBrowseHeight = 23;
constexpr int kOkRowRightMargin = 25;
constexpr int kParmSetSpacing = 3;
constexpr int kFadeMaximum = 100;
// Characters the closed effect list holds: its longest entry.
constexpr int kEffectContentsLength = 24;

template <class T>
T* named(QWidget* parent, const char* name) {
    T* widget = new T(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QToolButton* toolButton(QWidget* parent, const char* name) {
    QToolButton* button = named<QToolButton>(parent, name);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QSlider* horizontalSlider(QWidget* parent, const char* name, bool focus = true) {
    QSlider* slider = named<QSlider>(parent, name);
    slider->setOrientation(Qt::Horizontal);
    if (!focus) {
        slider->setFocusPolicy(Qt::NoFocus);
    }
    return slider;
}

QHBoxLayout* row(QWidget* parent = nullptr) {
    auto* layout = new QHBoxLayout(parent);
    return layout;
}

}  // namespace

void MyVideoEditorDialogClass::setupUi(QWidget* form) {
    if (form->objectName().isEmpty()) {
        form->setObjectName(QStringLiteral("MyVideoEditorDialogClass"));
    }
    form->resize(kWidth, kHeight);
    auto* layout = new QVBoxLayout(form);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* labels = row();
    originalLabel = named<QLabel>(form, "originalLabel");
    outputLabel = named<QLabel>(form, "outputLabel");
    for (QLabel* label : {originalLabel, outputLabel}) {
        label->setFixedHeight(20);
        label->setAlignment(Qt::AlignCenter);
        labels->addWidget(label);
    }
    layout->addLayout(labels);
    layout->addWidget(buildPreviews(form));
    layout->addWidget(buildButtonBar(form));

    frame = named<QFrame>(form, "frame");
    frame->setFrameShape(QFrame::StyledPanel);
    auto* frameLayout = new QVBoxLayout(frame);
    tabWidget = named<QTabWidget>(frame, "tabWidget");
    tabWidget->setTabPosition(QTabWidget::North);
    tabWidget->setTabShape(QTabWidget::Rounded);
    tabWidget->setElideMode(Qt::ElideNone);
    tabWidget->setFocusPolicy(Qt::NoFocus);
    tabWidget->setStyleSheet(QString());
    tabWidget->addTab(buildTrimPage(), QString());
    tabWidget->addTab(buildCropPage(), QString());
    textWatermarkPage = new TextWatermarkPage;
    textWatermark = textWatermarkPage;
    tabWidget->addTab(textWatermark, QString());
    imageWatermarkPage = new ImageWatermarkPage;
    imageVideoWatermark = imageWatermarkPage;
    tabWidget->addTab(imageVideoWatermark, QString());
    tabWidget->addTab(buildEffectPage(), QString());
    tabWidget->addTab(buildAudioPage(), QString());
    tabWidget->addTab(buildSubtitlePage(), QString());
    frameLayout->addWidget(tabWidget);
    layout->addWidget(frame);

    auto* buttons = row();
    buttons->setContentsMargins(0, 0, kOkRowRightMargin, 0);
    buttons->addStretch();
    btnOK = named<QPushButton>(form, "btnOK");
    btnCancel = named<QPushButton>(form, "btnCancel");
    for (QPushButton* button : {btnOK, btnCancel}) {
        button->setFocusPolicy(Qt::NoFocus);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);

    retranslateUi(form);
    tabWidget->setCurrentIndex(PAGE_IMAGE_WATERMARK);
    CropModestackedWidget->setCurrentIndex(0);
}

QWidget* MyVideoEditorDialogClass::buildPreviews(QWidget* form) {
    editorPlayerFrame = named<QFrame>(form, "editorPlayerFrame");
    editorPlayerFrame->setFrameShape(QFrame::NoFrame);
    auto* column = new QVBoxLayout(editorPlayerFrame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* previews = row();
    previews->setSpacing(2);
    originalPlayer = named<PlayerView>(editorPlayerFrame, "originalPlayer");
    outputFrame = named<PlayerEditorOutputFrame>(editorPlayerFrame, "outputFrame");
    previews->addWidget(originalPlayer);
    previews->addWidget(outputFrame);
    column->addLayout(previews);
    trimBar = named<TrimBar>(editorPlayerFrame, "trimBar");
    trimBar->setOrientation(Qt::Horizontal);
    column->addWidget(trimBar);
    return editorPlayerFrame;
}

QWidget* MyVideoEditorDialogClass::buildButtonBar(QWidget* form) {
    playerControlFrame = named<QFrame>(form, "playerControlFrame");
    playerControlFrame->setFocusPolicy(Qt::StrongFocus);
    auto* bar = row(playerControlFrame);
    playButton = toolButton(playerControlFrame, "playButton");
    pauseButton = toolButton(playerControlFrame, "pauseButton");
    stopButton = toolButton(playerControlFrame, "stopButton");
    btnPreFrame = toolButton(playerControlFrame, "btnPreFrame");
    btnNextFrame = toolButton(playerControlFrame, "btnNextFrame");
    trimStartButton = toolButton(playerControlFrame, "trimStartButton");
    trimEndButton = toolButton(playerControlFrame, "trimEndButton");
    mirrowButton = toolButton(playerControlFrame, "mirrowButton");
    verReverseButton = toolButton(playerControlFrame, "verReverseButton");
    turnLeftButton = toolButton(playerControlFrame, "turnLeftButton");
    turnRightButton = toolButton(playerControlFrame, "turnRightButton");
    Link3DPageButton = toolButton(playerControlFrame, "Link3DPageButton");
    mainResetButton = toolButton(playerControlFrame, "mainResetButton");
    for (QToolButton* button :
         {playButton, pauseButton, stopButton, btnPreFrame, btnNextFrame, trimStartButton,
          trimEndButton, mirrowButton, verReverseButton, turnLeftButton, turnRightButton,
          Link3DPageButton, mainResetButton}) {
        bar->addWidget(button);
    }
    bar->addStretch();
    playTimeLabel = named<QLabel>(playerControlFrame, "playTimeLabel");
    effectVolumeLabel = named<QLabel>(playerControlFrame, "effectVolumeLabel");
    effectVolumePercentLabel = named<QLabel>(playerControlFrame, "effectVolumePercentLabel");
    effectVolumePercentLabel->setMinimumWidth(kPercentLabelWidth);
    effectVolumeSlider = horizontalSlider(playerControlFrame, "effectVolumeSlider", false);
    for (QWidget* widget :
         {static_cast<QWidget*>(playTimeLabel), static_cast<QWidget*>(effectVolumeLabel),
          static_cast<QWidget*>(effectVolumePercentLabel),
          static_cast<QWidget*>(effectVolumeSlider)}) {
        bar->addWidget(widget);
    }
    return playerControlFrame;
}

QWidget* MyVideoEditorDialogClass::buildTrimPage() {
    trim = named<QWidget>(nullptr, "trim");
    auto* line = row(trim);
    trimStartLabel = named<QLabel>(trim, "trimStartLabel");
    trimStartLineEdit = named<QLineEdit>(trim, "trimStartLineEdit");
    trimStartLineEdit->setFixedWidth(kTrimEditWidth);
    trimStartLineEdit->setFocusPolicy(Qt::ClickFocus);
    trimStartSetButton = toolButton(trim, "trimStartSetButton");
    trimEndLabel = named<QLabel>(trim, "trimEndLabel");
    trimEndLineEdit = named<QLineEdit>(trim, "trimEndLineEdit");
    trimEndLineEdit->setFixedWidth(kTrimEditWidth);
    trimEndLineEdit->setFocusPolicy(Qt::StrongFocus);
    trimEndSetButton = toolButton(trim, "trimEndSetButton");
    trimLengthLabel = named<QLabel>(trim, "trimLengthLabel");
    trimLengthShowLabel = named<QLabel>(trim, "trimLengthShowLabel");
    trimResetButton = toolButton(trim, "trimResetButton");
    line->addWidget(trimStartLabel);
    line->addWidget(trimStartLineEdit);
    line->addWidget(trimStartSetButton);
    line->addStretch();
    line->addWidget(trimEndLabel);
    line->addWidget(trimEndLineEdit);
    line->addWidget(trimEndSetButton);
    line->addStretch();
    line->addWidget(trimLengthLabel);
    line->addWidget(trimLengthShowLabel);
    line->addWidget(trimResetButton);
    line->addStretch();
    return trim;
}

QWidget* MyVideoEditorDialogClass::buildCropPage() {
    crop = named<QWidget>(nullptr, "crop");
    crop->setStyleSheet(QString());
    auto* layout = new QVBoxLayout(crop);
    layout->setContentsMargins(0, 0, 0, 0);
    CropModestackedWidget = named<QStackedWidget>(crop, "CropModestackedWidget");
    CropModestackedWidget->addWidget(buildSimpleCrop());
    CropModestackedWidget->addWidget(buildExpertCrop());
    layout->addWidget(CropModestackedWidget);
    return crop;
}

QWidget* MyVideoEditorDialogClass::buildSimpleCrop() {
    SimpleMode = named<QWidget>(nullptr, "SimpleMode");
    auto* line = row(SimpleMode);
    line->setContentsMargins(kSideMargin, 0, kSideMargin, 0);
    SimplelbLift = named<QLabel>(SimpleMode, "SimplelbLift");
    SimplespinBoxLeft = named<QSpinBox>(SimpleMode, "SimplespinBoxLeft");
    SimplelbTop = named<QLabel>(SimpleMode, "SimplelbTop");
    SimplespinBoxTop = named<QSpinBox>(SimpleMode, "SimplespinBoxTop");
    SimplelbCropSize = named<QLabel>(SimpleMode, "SimplelbCropSize");
    SimplesCropSizeWidth = named<QSpinBox>(SimpleMode, "SimplesCropSizeWidth");
    lbx = named<QLabel>(SimpleMode, "lbx");
    SimplesCropSizeHeight = named<QSpinBox>(SimpleMode, "SimplesCropSizeHeight");
    SimpleslbOutputMode = named<QLabel>(SimpleMode, "SimpleslbOutputMode");
    SimplescBOutputMode = named<QComboBox>(SimpleMode, "SimplescBOutputMode");
    SimplescBOutputMode->setFocusPolicy(Qt::NoFocus);
    SimplespinBoxLeft->setRange(0, 2000);
    SimplespinBoxTop->setRange(0, 2000);
    SimplesCropSizeWidth->setRange(0, 5000);
    SimplesCropSizeHeight->setRange(0, 5000);
    for (QSpinBox* box :
         {SimplespinBoxLeft, SimplespinBoxTop, SimplesCropSizeWidth, SimplesCropSizeHeight}) {
        box->setFocusPolicy(Qt::NoFocus);
    }
    line->addWidget(SimplelbLift);
    line->addWidget(SimplespinBoxLeft);
    line->addWidget(SimplelbTop);
    line->addWidget(SimplespinBoxTop);
    line->addWidget(SimplelbCropSize);
    line->addWidget(SimplesCropSizeWidth);
    line->addWidget(lbx);
    line->addWidget(SimplesCropSizeHeight);
    line->addWidget(SimpleslbOutputMode);
    line->addWidget(SimplescBOutputMode);
    line->addStretch();
    auto* column = new QVBoxLayout();
    SimplesChangeMode = toolButton(SimpleMode, "SimplesChangeMode");
    SimplesCropaplytoall = toolButton(SimpleMode, "SimplesCropaplytoall");
    SimplesCropReset = toolButton(SimpleMode, "SimplesCropReset");
    column->addWidget(SimplesChangeMode);
    column->addWidget(SimplesCropaplytoall);
    column->addWidget(SimplesCropReset);
    line->addLayout(column);
    return SimpleMode;
}

QWidget* MyVideoEditorDialogClass::buildExpertCrop() {
    ExpertMode = named<QWidget>(nullptr, "ExpertMode");
    auto* line = row(ExpertMode);
    line->setContentsMargins(kSideMargin, 0, kSideMargin, 0);

    OperationsetGroup = named<QGroupBox>(ExpertMode, "OperationsetGroup");
    auto* operation = new QVBoxLayout(OperationsetGroup);
    auto* lockRow = row();
    LockButton = toolButton(OperationsetGroup, "LockButton");
    LockButton->setFixedSize(kLockButtonSide, kLockButtonSide);
    LockButton->setCheckable(true);
    LocktextLable = named<QLabel>(OperationsetGroup, "LocktextLable");
    operatiomratiolable = named<QLabel>(OperationsetGroup, "operatiomratiolable");
    RatioComboBox = named<QComboBox>(OperationsetGroup, "RatioComboBox");
    RatioComboBox->setFocusPolicy(Qt::NoFocus);
    lockRow->addWidget(LockButton);
    lockRow->addWidget(LocktextLable);
    lockRow->addStretch();
    lockRow->addWidget(operatiomratiolable);
    lockRow->addWidget(RatioComboBox);
    operation->addLayout(lockRow);
    auto* grid = new QGridLayout();
    const auto cropRow = [&](int r, int c, QLabel*& label, const char* labelName, QSlider*& slider,
                             const char* sliderName, QLineEdit*& edit, const char* editName) {
        label = named<QLabel>(OperationsetGroup, labelName);
        slider = horizontalSlider(OperationsetGroup, sliderName, false);
        edit = named<QLineEdit>(OperationsetGroup, editName);
        grid->addWidget(label, r, c * 3);
        grid->addWidget(slider, r, c * 3 + 1);
        grid->addWidget(edit, r, c * 3 + 2);
    };
    cropRow(0, 0, cropLeftLabel, "cropLeftLabel", cropLeftSlider, "cropLeftSlider",
            cropLeftLineEdit, "cropLeftLineEdit");
    cropRow(0, 1, cropWidthLabel, "cropWidthLabel", cropWidthSlider, "cropWidthSlider",
            cropWidthLineEdit, "cropWidthLineEdit");
    cropRow(1, 0, cropTopLabel, "cropTopLabel", cropTopSlider, "cropTopSlider", cropTopLineEdit,
            "cropTopLineEdit");
    cropRow(1, 1, cropHeightLabel, "cropHeightLabel", cropHeightSlider, "cropHeightSlider",
            cropHeightLineEdit, "cropHeightLineEdit");
    cropWidthSlider->setPageStep(10);
    cropWidthSlider->setTracking(true);
    operation->addLayout(grid);
    line->addWidget(OperationsetGroup, 1);

    OutputSetGroup = named<QGroupBox>(ExpertMode, "OutputSetGroup");
    auto* output = new QGridLayout(OutputSetGroup);
    outputsize = named<QLabel>(OutputSetGroup, "outputsize");
    Resolutionlable = named<QLabel>(OutputSetGroup, "Resolutionlable");
    outputmode = named<QLabel>(OutputSetGroup, "outputmode");
    OutputModecomboBox = named<QComboBox>(OutputSetGroup, "OutputModecomboBox");
    OutputModecomboBox->setMinimumWidth(kOutputModeWidth);
    OutputModecomboBox->setFocusPolicy(Qt::NoFocus);
    outputstate = named<QLabel>(OutputSetGroup, "outputstate");
    Resolutionratiolable = named<QLabel>(OutputSetGroup, "Resolutionratiolable");
    LinkProfileSettingButton = named<QPushButton>(OutputSetGroup, "LinkProfileSettingButton");
    LinkProfileSettingButton->setFixedWidth(kLinkButtonWidth);
    LinkProfileSettingButton->setMaximumHeight(kLinkButtonHeight);
    LinkProfileSettingButton->setFocusPolicy(Qt::NoFocus);
    output->addWidget(outputsize, 0, 0);
    output->addWidget(Resolutionlable, 0, 1);
    output->addWidget(LinkProfileSettingButton, 0, 2);
    output->addWidget(outputmode, 1, 0);
    output->addWidget(OutputModecomboBox, 1, 1);
    output->addWidget(outputstate, 2, 0);
    output->addWidget(Resolutionratiolable, 2, 1);
    line->addWidget(OutputSetGroup);

    auto* column = new QVBoxLayout();
    ExportChangeMode = toolButton(ExpertMode, "ExportChangeMode");
    CropaplytoallButton = toolButton(ExpertMode, "CropaplytoallButton");
    cropResetButton = toolButton(ExpertMode, "cropResetButton");
    column->addWidget(ExportChangeMode);
    column->addWidget(CropaplytoallButton);
    column->addWidget(cropResetButton);
    line->addLayout(column);
    return ExpertMode;
}

QWidget* MyVideoEditorDialogClass::buildEffectPage() {
    effect = named<QWidget>(nullptr, "effect");
    auto* line = row(effect);

    gBEffectSelect = named<QGroupBox>(effect, "gBEffectSelect");
    auto* select = new QVBoxLayout(gBEffectSelect);
    widget3D = named<QWidget>(gBEffectSelect, "widget3D");
    auto* rows3D = new QVBoxLayout(widget3D);
    rows3D->setContentsMargins(0, 0, 0, 0);
    auto* typeRow = row();
    btn3DType = toolButton(widget3D, "btn3DType");
    cmb3DType = named<QComboBox>(widget3D, "cmb3DType");
    cmb3DType->setFocusPolicy(Qt::NoFocus);
    typeRow->addWidget(btn3DType);
    typeRow->addWidget(cmb3DType);
    rows3D->addLayout(typeRow);
    auto* depthRow = row();
    btn3DDepth = toolButton(widget3D, "btn3DDepth");
    slder3DDepth = horizontalSlider(widget3D, "slder3DDepth");
    slder3DDepth->setRange(kDepthMinimum, kDepthMaximum);
    slder3DDepth->setValue(kDepthDefault);
    spB3DDepth = named<QSpinBox>(widget3D, "spB3DDepth");
    spB3DDepth->setRange(kDepthMinimum, kDepthMaximum);
    spB3DDepth->setValue(kDepthDefault);
    depthRow->addWidget(btn3DDepth);
    depthRow->addWidget(slder3DDepth);
    depthRow->addWidget(spB3DDepth);
    rows3D->addLayout(depthRow);
    select->addWidget(widget3D);
    effectlineframe = named<QFrame>(gBEffectSelect, "effectlineframe");
    effectlineframe->setFrameShape(QFrame::HLine);
    effectlineframe->setFixedHeight(2);
    select->addWidget(effectlineframe);
    widget_2 = named<QWidget>(gBEffectSelect, "widget_2");
    auto* effectRow = row(widget_2);
    effectRow->setContentsMargins(0, 0, 0, 0);
    btnEffect = toolButton(widget_2, "btnEffect");
    effectComboBox = named<QComboBox>(widget_2, "effectComboBox");
    effectComboBox->setFocusPolicy(Qt::NoFocus);
    effectComboBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    effectComboBox->setMinimumContentsLength(kEffectContentsLength);
    effectRow->addWidget(btnEffect);
    effectRow->addWidget(effectComboBox, 1);
    select->addWidget(widget_2);
    effectDeinteraceCheckBox = named<QCheckBox>(gBEffectSelect, "effectDeinteraceCheckBox");
    effectDeinteraceCheckBox->setFocusPolicy(Qt::NoFocus);
    select->addWidget(effectDeinteraceCheckBox);
    select->addStretch();
    line->addWidget(gBEffectSelect);

    gBEffectParmSet = named<QGroupBox>(effect, "gBEffectParmSet");
    auto* parms = new QGridLayout(gBEffectParmSet);
    parms->setVerticalSpacing(kParmSetSpacing);
    const auto parmRow = [&](int r, QToolButton*& button, const char* buttonName, QSlider*& slider,
                             const char* sliderName, QSpinBox*& box, const char* boxName,
                             QLabel*& low, const char* lowName, QLabel*& middle,
                             const char* middleName, QLabel*& high, const char* highName) {
        button = toolButton(gBEffectParmSet, buttonName);
        slider = horizontalSlider(gBEffectParmSet, sliderName);
        box = named<QSpinBox>(gBEffectParmSet, boxName);
        box->setRange(-100, 100);
        low = named<QLabel>(gBEffectParmSet, lowName);
        middle = named<QLabel>(gBEffectParmSet, middleName);
        high = named<QLabel>(gBEffectParmSet, highName);
        parms->addWidget(button, r * 2, 0);
        parms->addWidget(slider, r * 2, 1);
        parms->addWidget(box, r * 2, 2);
        auto* scale = row();
        scale->setContentsMargins(0, 0, 0, 0);
        scale->addWidget(low);
        scale->addStretch();
        scale->addWidget(middle);
        scale->addStretch();
        scale->addWidget(high);
        parms->addLayout(scale, r * 2 + 1, 1);
    };
    parmRow(0, btnBrightness, "btnBrightness", effectBrightnessSlider, "effectBrightnessSlider",
            effectBrightnessSpinBox, "effectBrightnessSpinBox", label_22, "label_22", label_23,
            "label_23", label_24, "label_24");
    parmRow(1, btnContrast, "btnContrast", effectContrastSlider, "effectContrastSlider",
            effectContrastSpinBox, "effectContrastSpinBox", label_27, "label_27", label_26,
            "label_26", label_25, "label_25");
    parmRow(2, btnSaturation, "btnSaturation", effectSaturationSlider, "effectSaturationSlider",
            effectSaturationSpinBox, "effectSaturationSpinBox", label_30, "label_30", label_29,
            "label_29", label_28, "label_28");
    line->addWidget(gBEffectParmSet, 1);

    auto* column = new QVBoxLayout();
    column->setContentsMargins(kSideMargin, 0, kSideMargin, 0);
    effectApplyToAllButton = toolButton(effect, "effectApplyToAllButton");
    effectResetButton = toolButton(effect, "effectResetButton");
    column->addWidget(effectApplyToAllButton);
    column->addWidget(effectResetButton);
    column->addStretch();
    line->addLayout(column);
    return effect;
}

QWidget* MyVideoEditorDialogClass::buildAudioPage() {
    audioEditor = named<QWidget>(nullptr, "audioEditor");
    auto* line = row(audioEditor);
    AudioEditorGroupBox = named<QGroupBox>(audioEditor, "AudioEditorGroupBox");
    AudioEditorGroupBox->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    AudioEditorGroupBox->setCheckable(true);
    AudioEditorGroupBox->setChecked(false);
    AudioEditorGroupBox->setFlat(false);
    AudioEditorGroupBox->setFocusPolicy(Qt::NoFocus);
    auto* group = new QVBoxLayout(AudioEditorGroupBox);
    rbtAudioReplace = named<QRadioButton>(AudioEditorGroupBox, "rbtAudioReplace");
    group->addWidget(rbtAudioReplace);
    auto* pathRow = row();
    audioReplaceAudioPathLineEdit =
        named<QLineEdit>(AudioEditorGroupBox, "audioReplaceAudioPathLineEdit");
    audioReplaceAudioPathLineEdit->setReadOnly(true);
    audioReplaceBrowseButton = toolButton(AudioEditorGroupBox, "audioReplaceBrowseButton");
    audioReplaceLoopCheckBox = named<QCheckBox>(AudioEditorGroupBox, "audioReplaceLoopCheckBox");
    audioReplaceLoopCheckBox->setFocusPolicy(Qt::NoFocus);
    pathRow->addWidget(audioReplaceAudioPathLineEdit, 1);
    pathRow->addWidget(audioReplaceBrowseButton);
    pathRow->addWidget(audioReplaceLoopCheckBox);
    group->addLayout(pathRow);
    rbtAudioRemove = named<QRadioButton>(AudioEditorGroupBox, "rbtAudioRemove");
    group->addWidget(rbtAudioRemove);
    line->addWidget(AudioEditorGroupBox, 1);

    gBAudioFade = named<QGroupBox>(audioEditor, "gBAudioFade");
    gBAudioFade->setCheckable(true);
    gBAudioFade->setChecked(false);
    auto* fades = new QGridLayout(gBAudioFade);
    fades->setContentsMargins(kSideMargin, fades->contentsMargins().top(), kSideMargin,
                              fades->contentsMargins().bottom());
    btnFadeIn = named<QToolButton>(gBAudioFade, "btnFadeIn");
    spBFadeIn = named<QSpinBox>(gBAudioFade, "spBFadeIn");
    spBFadeIn->setRange(0, kFadeMaximum);
    spBFadeIn->setValue(0);
    label = named<QLabel>(gBAudioFade, "label");
    btnFadeOut = named<QToolButton>(gBAudioFade, "btnFadeOut");
    spBFadeOut = named<QSpinBox>(gBAudioFade, "spBFadeOut");
    spBFadeOut->setRange(0, kFadeMaximum);
    label_2 = named<QLabel>(gBAudioFade, "label_2");
    fades->addWidget(btnFadeIn, 0, 0);
    fades->addWidget(spBFadeIn, 0, 1);
    fades->addWidget(label, 0, 2);
    fades->addWidget(btnFadeOut, 1, 0);
    fades->addWidget(spBFadeOut, 1, 1);
    fades->addWidget(label_2, 1, 2);
    line->addWidget(gBAudioFade);

    auto* column = new QVBoxLayout();
    column->setContentsMargins(kSideMargin, 0, kSideMargin, 0);
    AudioApplytoAllButton = toolButton(audioEditor, "AudioApplytoAllButton");
    AudioResetButton = toolButton(audioEditor, "AudioResetButton");
    column->addWidget(AudioApplytoAllButton);
    column->addWidget(AudioResetButton);
    column->addStretch();
    line->addLayout(column);
    return audioEditor;
}

QWidget* MyVideoEditorDialogClass::buildSubtitlePage() {
    pageSubTitle = named<QWidget>(nullptr, "pageSubTitle");
    auto* column = new QVBoxLayout(pageSubTitle);
    cbSubTitle = named<QCheckBox>(pageSubTitle, "cbSubTitle");
    label_3 = named<QLabel>(pageSubTitle, "label_3");
    frameSubTitle = named<QFrame>(pageSubTitle, "frameSubTitle");
    auto* pathRow = row(frameSubTitle);
    pathRow->setContentsMargins(0, 0, 0, 0);
    lineEditSubTitlePath = named<QLineEdit>(frameSubTitle, "lineEditSubTitlePath");
    btnBrowseSubtitleFiles = named<QToolButton>(frameSubTitle, "btnBrowseSubtitleFiles");
    btnBrowseSubtitleFiles->setMinimumSize(kSubtitleBrowseWidth, kSubtitleBrowseHeight);
    pathRow->addWidget(lineEditSubTitlePath, 1);
    pathRow->addWidget(btnBrowseSubtitleFiles);
    column->addWidget(cbSubTitle);
    column->addWidget(label_3);
    column->addWidget(frameSubTitle);
    column->addStretch();
    return pageSubTitle;
}
